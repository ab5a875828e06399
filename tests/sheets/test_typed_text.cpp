// A typed value has one way into a column, whatever it is typed into: an edit of a sheet, a
// cell of a sheet's grid, or a field's WriteText (the command line and the text buttons). One
// table of cases runs through each of them on a record that is not the first, and always over
// a value typed before, so that a way that stores something else fails here. Each way takes the
// kinds of column it has: the sample's sheets have no boolean edit or cell and no date cell.
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <optional>

#include "platform/db/db_error.h"
#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"

namespace {

enum class TKind { Text, Integer, Decimal, Date, Boolean };

struct TTypedCase {
    TKind Kind;
    QString Typed;
    std::optional<QString> Stored;  // as the column's text; none: the column is null
    bool Refused = false;           // with a message; the column keeps what it held
    // An edit's date mask, emptied before the text is typed, has cleared the column already.
    bool EmptiedInAnEdit = false;
};

const TTypedCase kCases[] = {
    {TKind::Text, "划拨", "划拨"},
    {TKind::Text, " 作价 出资 ", " 作价 出资 "},
    {TKind::Text, "", std::nullopt},
    {TKind::Text, "   ", std::nullopt},
    // The text columns hold 20 GBK bytes; no character is split.
    {TKind::Text, "国有建设用地使用权出让", "国有建设用地使用权出"},
    {TKind::Text, "a国有建设用地使用权出让", "a国有建设用地使用权"},
    {TKind::Integer, "39", "39"},
    {TKind::Integer, " 40 ", "40"},
    {TKind::Integer, "", std::nullopt},
    {TKind::Integer, "3a", "7", true},
    {TKind::Decimal, "1200.5", "1200.5"},
    {TKind::Decimal, "", std::nullopt},
    {TKind::Decimal, "12a", "3.5", true},
    {TKind::Decimal, "1,200", "3.5", true},
    {TKind::Date, "2024-03-01", "2024-03-01"},
    {TKind::Date, "    -  -  ", std::nullopt},
    {TKind::Date, "2024-02-30", "2020-01-02", true, true},
    {TKind::Boolean, "1", "True"},
    {TKind::Boolean, "false", "False"},
    {TKind::Boolean, "", std::nullopt},
    {TKind::Boolean, "是", "True", true},
};

// What each case is typed over.
QString PreviousText(TKind kind) {
    switch (kind) {
        case TKind::Text:
            return "旧值";
        case TKind::Integer:
            return "7";
        case TKind::Decimal:
            return "3.5";
        case TKind::Date:
            return "2020-01-02";
        case TKind::Boolean:
            return "true";
    }
    return {};
}

struct TOutcome {
    QVariant Value;
    bool Refused = false;
};

// The parcel group of business 101 with two parcels; the second one is shown, so that its
// records are not the first of their tables.
class TypedText : public SheetFixture {
  protected:
    void SetUp() override {
        SheetFixture::SetUp();
        Load(101);
        Parcels = Ctrl->Group(11);
        ASSERT_EQ(Ctrl->AddGroupRecord(Parcels, 0, "宗地甲"), 1);
        ASSERT_EQ(Ctrl->AddGroupRecord(Parcels, 0, "宗地乙"), 2);
    }
    TInSheet* OnScreen(int sheetID) {
        if (TInsheetGroupDetail* d = Parcels->DetailOfSheet(sheetID))
            EXPECT_TRUE(Ctrl->LocateDetailRecord(d, 2));
        TInSheet* s = Show(sheetID);
        QWidget* window = TSheetBinder::ContainerOf(*s)->window();
        window->show();
        QApplication::setActiveWindow(window);
        return s;
    }
    // The column a field writes, on the record it writes.
    static TField* ColumnOf(TInSheet* s, int fieldID) {
        TCustomField* f = s->FieldByID(fieldID);
        return f ? f->OwnColumn() : nullptr;
    }

    // Types into an edit as a clerk does: click, delete what it holds, type (Chinese through
    // the input method; into a mask only the digits), Tab away.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->home(false);
        QString keys = text;
        if (!edit->inputMask().isEmpty())
            keys.removeIf([](QChar c) { return !c.isDigit(); });
        if (std::all_of(keys.begin(), keys.end(), [](QChar c) { return c.unicode() < 128; })) {
            QTest::keyClicks(edit, keys);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(keys);
            QApplication::sendEvent(edit, &commit);
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // Types into the edit of a field, or into the edit of its combo box.
    TOutcome ByControl(TInSheet* s, int fieldID, const QString& previous, const QString& typed) {
        QWidget* control = TSheetBinder::ControlOf(*s->FieldByID(fieldID));
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (auto* box = qobject_cast<QComboBox*>(control))
            edit = box->lineEdit();
        EXPECT_TRUE(edit) << fieldID;
        if (!edit)
            return {};
        TypeInto(edit, previous);
        Prompts->Records.clear();
        TypeInto(edit, typed);
        return {ColumnOf(s, fieldID)->Value(), !Prompts->Records.isEmpty()};
    }

    // Writes a cell of a grid's second row as its editor does when it closes.
    TOutcome ByCell(TDBGrid* grid, const QString& column, const QString& previous,
                    const QString& typed) {
        TDataSetModel* m = grid->Model();
        int c = 0;
        while (c < m->columnCount() && m->FieldOf(c)->FieldName() != column)
            ++c;
        EXPECT_LT(c, m->columnCount()) << column.toStdString();
        const QModelIndex cell = m->index(1, c);
        EXPECT_TRUE(m->flags(cell) & Qt::ItemIsEditable) << column.toStdString();
        EXPECT_TRUE(m->setData(cell, previous, Qt::EditRole)) << column.toStdString();
        Prompts->Records.clear();
        m->setData(cell, typed, Qt::EditRole);
        EXPECT_EQ(grid->Link().DataSet()->RecNo(), 2);
        return {m->FieldOf(c)->Value(), !Prompts->Records.isEmpty()};
    }

    TOutcome ByWriteText(TInSheet* s, int fieldID, const QString& previous, const QString& typed) {
        TCustomField* f = s->FieldByID(fieldID);
        f->WriteText(previous);
        bool refused = false;
        try {
            f->WriteText(typed);
        } catch (const EDatabaseError&) {
            refused = true;
        }
        return {f->OwnColumn()->Value(), refused};
    }

    // Runs every case of a kind through one way and compares with the table.
    template <typename TWay>
    void Expect(const char* way, TKind kind, TField* column, TWay&& write) {
        for (const TTypedCase& c : kCases) {
            if (c.Kind != kind)
                continue;
            const TOutcome out = write(PreviousText(kind), c.Typed);
            const std::string label = std::string(way) + " / " + column->FieldName().toStdString() +
                                      " / \"" + c.Typed.toStdString() + "\"";
            EXPECT_EQ(out.Refused, c.Refused)
                << label << " " << Prompts->Texts().join(' ').toStdString();
            if (c.Stored && !(c.EmptiedInAnEdit && std::string(way) == "edit")) {
                EXPECT_EQ(FieldValueText(out.Value, column->DataType()), *c.Stored) << label;
                EXPECT_FALSE(out.Value.isNull()) << label;
            } else {
                EXPECT_TRUE(!out.Value.isValid() || out.Value.isNull())
                    << label << ": " << out.Value.toString().toStdString();
            }
        }
    }

    TInsheetGroup* Parcels = nullptr;
};

// The parcel's nature (a combo box of 20 bytes), its area, the start of its term of use, and
// the projection zone of its boundary points.
TEST_F(TypedText, AnEditOfASheetStoresWhatTheTableSays) {
    TInSheet* parcel = OnScreen(1012);
    const int record = parcel->MainData()->DataSet.FieldByName("DetailNum1")->AsInteger();
    EXPECT_EQ(record, 2);
    const std::pair<TKind, int> fields[] = {
        {TKind::Text, 101206}, {TKind::Decimal, 101208}, {TKind::Date, 101211}};
    for (const auto& [kind, id] : fields) {
        Expect("edit", kind, ColumnOf(parcel, id),
               [&, id = id](const QString& before, const QString& typed) {
                   return ByControl(parcel, id, before, typed);
               });
    }
    EXPECT_EQ(parcel->MainData()->DataSet.FieldByName("DetailNum1")->AsInteger(), record);
    TInSheet* points = OnScreen(1013);
    Expect("edit", TKind::Integer, ColumnOf(points, 101303),
           [&](const QString& before, const QString& typed) {
               return ByControl(points, 101303, before, typed);
           });
    // The first parcel kept nothing of it.
    TClientDataSet& parcels = DataOf("toSheetZDJBXX")->DataSet;
    ASSERT_TRUE(parcels.Locate("DetailNum1", 1));
    EXPECT_EQ(parcels.FieldByName("QLXZ")->AsString(), "出让");  // its default
    for (const char* column : {"ZDMJ", "SYQQSRQ"})
        EXPECT_TRUE(parcels.FieldByName(column)->IsNull()) << column;
}

// The boundary points of the parcel (their X coordinates) and the documents received with the
// application (the kind of copy, 20 bytes, and the number of pages).
TEST_F(TypedText, ACellOfASheetsGridStoresWhatTheTableSays) {
    TInSheet* points = OnScreen(1013);
    TSheetData* d = DataOf("toSheetJZDD101306");
    for (const char* name : {"J1", "J2", "J3"}) {
        d->DataSet.Append();
        d->DataSet.FieldByName("JZDH")->SetValue(name);
        d->DataSet.FieldByName("XZB")->SetValue(1.5);
        d->DataSet.Post();
    }
    auto* grid = dynamic_cast<TDBGrid*>(TSheetBinder::ControlOf(*points->FieldByID(101306)));
    ASSERT_TRUE(grid);
    Expect("cell", TKind::Decimal, d->DataSet.FieldByName("XZB"),
           [&](const QString& before, const QString& typed) {
               return ByCell(grid, "XZB", before, typed);
           });
    // The rows around it kept theirs.
    d->DataSet.CheckBrowseMode();
    for (const int row : {1, 3}) {
        d->DataSet.SetRecNo(row);
        EXPECT_EQ(d->DataSet.FieldByName("XZB")->AsFloat(), 1.5) << row;
    }
    TInSheet* application = OnScreen(1011);
    TSheetData* documents = DataOf("toSheetTDDJSQSD101111");
    for (const char* name : {"申请书", "身份证明", "出让合同"}) {
        documents->DataSet.Append();
        documents->DataSet.FieldByName("CLMC")->SetValue(name);
        documents->DataSet.Post();
    }
    auto* list = dynamic_cast<TDBGrid*>(TSheetBinder::ControlOf(*application->FieldByID(101111)));
    ASSERT_TRUE(list);
    for (const auto& [kind, column] : {std::pair{TKind::Text, "CLLX"}, {TKind::Integer, "YS"}}) {
        Expect("cell", kind, documents->DataSet.FieldByName(column),
               [&, column = column](const QString& before, const QString& typed) {
                   return ByCell(list, column, before, typed);
               });
    }
}

TEST_F(TypedText, AFieldsWriteTextStoresWhatTheTableSays) {
    TInSheet* parcel = OnScreen(1012);
    const std::pair<TKind, int> fields[] = {
        {TKind::Text, 101206}, {TKind::Decimal, 101208}, {TKind::Date, 101211}};
    for (const auto& [kind, id] : fields) {
        Expect("WriteText", kind, ColumnOf(parcel, id),
               [&, id = id](const QString& before, const QString& typed) {
                   return ByWriteText(parcel, id, before, typed);
               });
    }
    EXPECT_EQ(parcel->MainData()->DataSet.FieldByName("DetailNum1")->AsInteger(), 2);
    TInSheet* points = OnScreen(1013);
    Expect("WriteText", TKind::Integer, ColumnOf(points, 101303),
           [&](const QString& before, const QString& typed) {
               return ByWriteText(points, 101303, before, typed);
           });
    TInSheet* payment = OnScreen(1015);
    Expect("WriteText", TKind::Boolean, ColumnOf(payment, 101508),
           [&](const QString& before, const QString& typed) {
               return ByWriteText(payment, 101508, before, typed);
           });
}

}  // namespace
