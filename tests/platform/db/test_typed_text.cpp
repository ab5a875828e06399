// The rule for typed text on the forms and column types that the sheets do not offer: the
// sheets' tests run the same rule through their edits, grid cells and fields.
#include <gtest/gtest.h>

#include <QDateTime>
#include <optional>

#include "platform/db/client_data_set.h"
#include "platform/db/typed_text.h"

namespace {

TEST(TypedText, ValuesOfEachColumnType) {
    TClientDataSet ds;
    ds.CreateDataSet({{"Name", {adVarWChar, 6, 0, 0}},
                      {"Note", {adLongVarWChar, 0, 0, 0}},
                      {"Code", {adVarWChar, 10, 0, 0}},
                      {"Count", {adInteger, 4, 10, 0}},
                      {"Area", {adDouble, 8, 15, 0}},
                      {"Born", {adDate, 8, 0, 0}},
                      {"Flag", {adBoolean, 2, 0, 0}}});
    ds.FieldByName("Code")->EditMask = "9999-99-99;1;_";
    const struct {
        const char* Column;
        QString Typed;
        std::optional<QString> Stored;  // as the column's text; none: null or refused
        bool Refused = false;
    } cases[] = {
        // Six GBK bytes: a Chinese character takes two, one beyond the basic plane four.
        {"Name", "ab中", "ab中"},
        {"Name", "abc中文", "abc中"},
        {"Name", "😀😀", "😀"},
        {"Name", "-", "-"},
        {"Note", " \n\t", std::nullopt},
        // A masked text column: the empty mask is no value, a filled one is kept as it is.
        {"Code", "    -  -  ", std::nullopt},
        {"Code", "--", std::nullopt},
        {"Code", "2024-03-01", "2024-03-01"},
        {"Count", "1e3", "1000"},
        {"Count", "-7", "-7"},
        {"Count", "七", std::nullopt, true},
        {"Area", "-0.5", "-0.5"},
        {"Area", "inf", std::nullopt, true},
        {"Area", "nan", std::nullopt, true},
        {"Born", "2024-03-01 13:05", "2024-03-01 13:05:00"},
        {"Born", "2024-03-01 13:05:09", "2024-03-01 13:05:09"},
        // The mask of a date and time with the time left out.
        {"Born", "2024-03-01 :", "2024-03-01"},
        {"Born", "--", std::nullopt},
        {"Born", "2024-03", std::nullopt, true},
        {"Flag", "-1", "True"},
        {"Flag", "TRUE", "True"},
        {"Flag", "0", "False"},
        {"Flag", "yes", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const TField& column = *ds.FieldByName(c.Column);
        const TTypedValue v = TypedValue(column, c.Typed);
        const std::string label = std::string(c.Column) + " / \"" + c.Typed.toStdString() + "\"";
        EXPECT_EQ(!v.Ok(), c.Refused) << label << ": " << v.Error.toStdString();
        if (c.Refused)
            EXPECT_TRUE(v.Error.contains(c.Typed)) << label << ": " << v.Error.toStdString();
        if (c.Stored)
            EXPECT_EQ(FieldValueText(v.Value, column.DataType()), *c.Stored) << label;
        else
            EXPECT_TRUE(v.Value.isNull()) << label;
    }
}

}  // namespace
