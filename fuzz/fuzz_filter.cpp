// Sets an ADO filter and a sort order on a small in-memory data set and walks the rows that
// remain. The input is the filter text, then optionally a line feed and the sort text. A
// filter or sort that does not parse raises EDatabaseError, which is an expected answer.
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/db/client_data_set.h"
#include "platform/db/db_error.h"

namespace {

void Fill(TClientDataSet& ds) {
    ds.CreateDataSet({{"Name", {adVarWChar, 50, 0, 0}},
                      {"RecID", {adInteger, 0, 0, 0}},
                      {"Amount", {adDouble, 0, 0, 0}},
                      {"Paid", {adCurrency, 0, 0, 0}},
                      {"Born", {adDate, 0, 0, 0}},
                      {"Done", {adBoolean, 0, 0, 0}},
                      {"Big", {adBigInt, 0, 0, 0}},
                      {"Full Name", {adVarWChar, 20, 0, 0}}});
    struct TRowValues {
        const char* Name;
        QVariant RecID, Amount, Born, Done;
    };
    const TRowValues rows[] = {
        {"北京", 1, 2.5, QDateTime(QDate(2020, 2, 29), QTime(12, 0)), true},
        {"abc", 2, -1e300, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false},
        {"", QVariant(), QVariant(), QVariant(), QVariant()},
        {"O'Brien%_*", -2147483647 - 1, 0.0, QDateTime(QDate(100, 1, 1), QTime(0, 0)), true},
        {nullptr, 7, 1e-9, QVariant(), false},
    };
    for (const TRowValues& r : rows) {
        ds.Append();
        if (r.Name)
            ds.FieldByName("Name")->SetValue(QString::fromUtf8(r.Name));
        ds.FieldByName("RecID")->SetValue(r.RecID);
        ds.FieldByName("Amount")->SetValue(r.Amount);
        ds.FieldByName("Paid")->SetValue(r.Amount);
        ds.FieldByName("Born")->SetValue(r.Born);
        ds.FieldByName("Done")->SetValue(r.Done);
        ds.FieldByName("Big")->SetValue(r.RecID);
        ds.FieldByName("Full Name")->SetValue(r.Name ? QString::fromUtf8(r.Name) : QString());
        ds.Post();
    }
}

int Walk(TClientDataSet& ds) {
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++n;
    if (n != ds.RecordCount())
        __builtin_trap();  // the walk and the count disagree
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString filter = split < 0 ? input : input.left(split);
    const QString sort = split < 0 ? QString() : input.mid(split + 1);

    TClientDataSet ds;
    Fill(ds);
    const int all = Walk(ds);
    try {
        ds.SetFilter(filter);
        ds.SetFiltered(true);
    } catch (const EDatabaseError&) {
    }
    const int filtered = Walk(ds);
    if (filtered > all)
        __builtin_trap();
    try {
        ds.SetSort(sort);
    } catch (const EDatabaseError&) {
    }
    if (Walk(ds) != filtered)
        __builtin_trap();  // sorting neither adds nor drops rows
    ds.SetFiltered(false);
    if (Walk(ds) != all)
        __builtin_trap();
    return 0;
}
