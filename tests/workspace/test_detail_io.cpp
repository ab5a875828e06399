/*
 * Tests importing and exporting rows of the boundary-point grid, field 101306 of sheet 1013. SetUp
 * loads business 101, adds a parcel to group 11, shows the sheet, points it at that parcel's
 * record and takes the grid's data and columns. Options builds import options from an ini file the
 * test never writes: it selects the given captions and maps each to its 1-based position in the
 * list. Rows reads each row's values as strings, by caption, so the table can be compared before
 * and after. The tests cover round trips, refused files that must leave rows and MaxDetailNum
 * unchanged, row ranges, questions, cancelling, message timing, dialog checks and stored settings.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

#include "engine_fixture.h"
#include "platform/settings/ini_file.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "sheets/fields.h"
#include "sheets/sheet.h"
#include "sheets/sheet_data.h"
#include "workspace/detail_io.h"

namespace {

// The boundary-point sheet of business 101: a detail grid with number and text columns.
class DetailIo : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load(101);
        // The boundary points belong to a parcel: its record comes first.
        ASSERT_EQ(Ctrl->AddGroupRecord(Ctrl->Group(11), 0, "宗地甲"), 1);
        Sheet = Show(1013);
        ASSERT_TRUE(Sheet);
        // The sheet shows the parcel's record, as the tree does when it is chosen.
        ASSERT_TRUE(Ctrl->LocateDetailRecord(Ctrl->RecordGroupDetails.value(1013), 1));
        Field = Sheet->FieldByID(101306);
        ASSERT_TRUE(Field && Field->Data());
        Data = Field->Data();
        Columns = DetailColumns(*Field);
    }

    // An unknown caption records a test failure and returns an empty column instead of stopping.
    TDetailColumn Col(const QString& caption) const {
        for (const TDetailColumn& c : Columns)
            if (c.Caption == caption)
                return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return {};
    }

    // Options that map the captions to file columns 1, 2, ...
    TImportOptions Options(bool text, const QStringList& captions) const {
        TImportOptions o = LoadImportOptions(Temp.Path("none.ini"), "JZDB", text, Columns);
        o.Comma = text;
        // -1 is used for text files and 0 for a workbook's first sheet. The dialog checks show
        // that -1 with a workbook is refused.
        o.SheetIndex = text ? -1 : 0;
        for (TImportColumn& c : o.Columns) {
            const int i = captions.indexOf(c.Caption);
            c.Selected = i >= 0;
            // A caption not in the list gets indexOf -1, which leaves it unselected with
            // FileColumn 0. "X坐标" at index 1 gets file column 2.
            c.FileColumn = i + 1;
        }
        return o;
    }

    QList<QStringList> Rows(const QStringList& captions) {
        QList<QStringList> rows;
        TClientDataSet& ds = Data->DataSet;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList r;
            for (const QString& c : captions)
                r << ds.FieldByName(Col(c).FieldName)->AsString();
            rows << r;
        }
        return rows;
    }

    TInSheet* Sheet = nullptr;
    TCustomField* Field = nullptr;
    TSheetData* Data = nullptr;
    QList<TDetailColumn> Columns;
};

const QStringList kCaptions = {"界址点号", "X坐标", "Y坐标", "说明"};

}  // namespace

// The grid field itself and fields of another table are left out; the remaining columns keep the
// sheet's order.
TEST_F(DetailIo, ColumnsAreTheOtherFieldsOfTheDetailTableInSheetOrder) {
    QStringList captions;
    for (const TDetailColumn& c : Columns)
        captions << c.Caption;
    EXPECT_FALSE(captions.contains("界址点坐标"));  // the grid itself
    EXPECT_FALSE(captions.contains("宗地代码"));    // another table's field
    EXPECT_LT(captions.indexOf("界址点号"), captions.indexOf("X坐标"));
    EXPECT_LT(captions.indexOf("X坐标"), captions.indexOf("说明"));
}

TEST_F(DetailIo, TextAndWorkbookRoundTripsKeepChineseTextAndNumbers) {
    // Each line ends with a separator, and J2's description is blank. StartRow 2 skips the caption
    // line.
    const QStringList file = {"界址点号,X坐标,Y坐标,说明,", "J1,3512345.123,40512345.5,东侧界址,",
                              "J2,3512346,40512346.25,,", "界址三,3512347.75,40512347,北 侧,"};
    Temp.Write("in.txt", file.join("\r\n").toUtf8());
    TImportOptions o = Options(true, kCaptions);
    o.StartRow = 2;
    ASSERT_EQ(CheckImportOptions(o, Temp.Path("in.txt")), "");
    const TImportResult r = ImportDetailRows(*Field, Temp.Path("in.txt"), o);
    EXPECT_EQ(r.Imported, 3);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(Prompts->Texts().last(), "导入结束，共导入3行数据！")
        << Prompts->Texts().last().toStdString();
    const QList<QStringList> imported = Rows(kCaptions);
    ASSERT_EQ(imported.size(), 3);
    EXPECT_EQ(imported[0], (QStringList{"J1", "3512345.123", "40512345.5", "东侧界址"}));
    EXPECT_EQ(imported[2][0], "界址三");
    // The parcel's count and bounds of its points follow the import.
    TClientDataSet& parcel = Sheet->FieldByID(101317)->Data()->DataSet;
    EXPECT_EQ(parcel.FieldByName("JZDS")->AsInteger(), 3);
    EXPECT_EQ(parcel.FieldByName("XMAX")->AsFloat(), 3512347.75);

    QList<TDetailColumn> chosen;
    for (const QString& c : kCaptions)
        chosen << Col(c);
    QString error;
    ASSERT_TRUE(ExportDetailRows(*Data, Temp.Path("out.txt"), chosen, ",", &error));
    QFile out(Temp.Path("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray written = out.readAll();
    // The export writes the captions first, keeps the trailing separator and uses CRLF line ends.
    EXPECT_TRUE(written.startsWith(QString("界址点号,X坐标,Y坐标,说明,\r\nJ1,").toUtf8()));
    ASSERT_TRUE(ExportDetailRows(*Data, Temp.Path("out.xlsx"), chosen, ",", &error))
        << error.toStdString();

    // Both files imported again give the same rows once more.
    for (const char* name : {"out.txt", "out.xlsx"}) {
        TImportOptions again = Options(QString(name).endsWith("txt"), kCaptions);
        again.StartRow = 2;
        ASSERT_EQ(CheckImportOptions(again, Temp.Path(name)), "") << name;
        EXPECT_EQ(ImportDetailRows(*Field, Temp.Path(name), again).Imported, 3) << name;
    }
    const QList<QStringList> all = Rows(kCaptions);
    // Three imports of three rows make nine, and each later block of three equals the first
    // import. The parcel count rises to 9.
    ASSERT_EQ(all.size(), 9);
    EXPECT_EQ(all.mid(3, 3), imported);
    EXPECT_EQ(all.mid(6, 3), imported);
    EXPECT_EQ(parcel.FieldByName("JZDS")->AsInteger(), 9);
}

TEST_F(DetailIo, BadInputRefusesTheImportAndKeepsTheTable) {
    // One good row is imported first, so each refused import can be checked against an existing
    // table.
    Temp.Write("ok.txt", "J0,1,2\r\n");
    TImportOptions o = Options(true, {"界址点号", "X坐标", "Y坐标"});
    ASSERT_EQ(ImportDetailRows(*Field, Temp.Path("ok.txt"), o).Imported, 1);
    const QList<QStringList> before = Rows({"界址点号", "X坐标"});
    const int maxDetail = Data->MaxDetailNum;
    struct Case {
        const char* Name;
        QByteArray Content;
        QString Expected;  // in the message
    } cases[] = {
        {"text_in_number.txt", "J1,1,2\r\nJ2,东,3\r\n", "第2行第2列"},
        {"past_the_end.txt", "J1,1,2\r\nJ2,1\r\n", "第2行第3列"},
        {"utf16.txt", QByteArray("\xFF\xFE", 2) + QByteArray("J\0001\0", 4), "编码"},
        {"damaged.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(64, 'z'), "已损坏"},
    };
    // Each case must fail, must leave its named fragment in the last message, and must leave the
    // rows and MaxDetailNum as they were, so nothing is half imported.
    for (const Case& c : cases) {
        Prompts->Records.clear();
        Temp.Write(c.Name, c.Content);
        TImportOptions run =
            Options(QString(c.Name).endsWith("txt"), {"界址点号", "X坐标", "Y坐标"});
        const TImportResult r = ImportDetailRows(*Field, Temp.Path(c.Name), run);
        EXPECT_TRUE(r.Failed) << c.Name;
        ASSERT_FALSE(Prompts->Texts().isEmpty()) << c.Name;
        EXPECT_TRUE(Prompts->Texts().last().contains(c.Expected))
            << c.Name << ": " << Prompts->Texts().last().toStdString();
        EXPECT_EQ(Rows({"界址点号", "X坐标"}), before) << c.Name;
        EXPECT_EQ(Data->MaxDetailNum, maxDetail) << c.Name;
    }
}

// Rows 2 to 11 hold J1 to J10, row 12 is blank and row 13 holds J12. With end row 0, reading stops
// at the blank; the question is answered no, leaving 10 rows.
TEST_F(DetailIo, WorkbookEndRowZeroStopsAtTheFirstEmptyColumnA) {
    std::vector<QStringList> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back({QString("J%1").arg(i), QString::number(i)});
    rows.push_back({"", ""});
    rows.push_back({"J12", "12"});
    QString error;
    // Captions in row 1 of the writer; the rows follow from row 2.
    ASSERT_TRUE(WriteXlsxTable(Temp.Path("ten.xlsx"), "s", {"点号", "X"}, rows, &error));
    TImportOptions o = Options(false, {"界址点号", "X坐标"});
    o.StartRow = 2;
    Prompts->Answers = {"no"};
    const TImportResult r = ImportDetailRows(*Field, Temp.Path("ten.xlsx"), o);
    EXPECT_EQ(r.Imported, 10);
    EXPECT_TRUE(Prompts->Texts().contains("第12为空，是否继续？"));
}

TEST_F(DetailIo, TextImportFromStartRowToEndAndItsQuestions) {
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << (i == 6 ? QString() : QString("J%1;%2").arg(i).arg(i));
    Temp.Write("ten.txt", lines.join("\r\n").toUtf8());
    TImportOptions o = Options(true, {"界址点号", "X坐标"});
    o.Comma = false;
    o.Semi = true;
    o.StartRow = 3;
    ASSERT_EQ(CheckImportOptions(o, Temp.Path("ten.txt")), "");
    EXPECT_EQ(ImportDetailRows(*Field, Temp.Path("ten.txt"), o).Imported, 7);  // 3..10 but 6
    EXPECT_TRUE(Prompts->Texts().contains("第6行没有数据，是否继续？"));
    EXPECT_EQ(Rows({"界址点号"}).first().first(), "J3");

    Prompts->Records.clear();
    // An end row past the last line imports the same 7 rows and closes with the end-of-file
    // message instead.
    o.EndRow = 12;
    EXPECT_EQ(ImportDetailRows(*Field, Temp.Path("ten.txt"), o).Imported, 7);
    EXPECT_EQ(Prompts->Texts().last(), "已读到文件尾，共导入7行数据。");
}

TEST_F(DetailIo, CancellingKeepsOnlyWholeRows) {
    QStringList lines;
    for (int i = 1; i <= 50; ++i)
        lines << QString("J%1,%2").arg(i).arg(i);
    Temp.Write("fifty.txt", lines.join("\r\n").toUtf8());
    TImportOptions o = Options(true, {"界址点号", "X坐标"});
    // The callback returns false once 20 rows are done, which cancels. Exactly 20 whole rows
    // remain, the last being J20.
    const TImportResult r = ImportDetailRows(*Field, Temp.Path("fifty.txt"), o,
                                             [](int done, int) { return done < 20; });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Imported, 20);
    const QList<QStringList> rows = Rows({"界址点号", "X坐标"});
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(rows.last(), (QStringList{"J20", "20"}));
}

// The closing message of an import, and that of a refused one, come once the grid shows the
// rows again and the parcel's totals are computed.
TEST_F(DetailIo, TheClosingMessageComesWithTheGridAndTotalsUpToDate) {
    // Takes a snapshot of the grid state and the parcel count each time a message is shown.
    // Expecting "shown 2" twice means both closing messages come after the grid is re-enabled, and
    // the refused file leaves the count at 2.
    struct TWatching : TScriptedPrompts {
        std::function<QString()> Look;
        QStringList Seen;
        void Message(TPromptKind kind, const QString& text, const QString& caption) override {
            Seen << Look();
            TScriptedPrompts::Message(kind, text, caption);
        }
    };
    auto watching = std::make_unique<TWatching>();
    TWatching* w = watching.get();
    TClientDataSet& parcel = Sheet->FieldByID(101317)->Data()->DataSet;
    w->Look = [&] {
        return QString("%1 %2")
            .arg(Data->DataSet.ControlsDisabled() ? "disabled" : "shown")
            .arg(parcel.FieldByName("JZDS")->AsInteger());
    };
    // SetPrompts hands back the prompts it replaced; they are restored at the end.
    auto previous = SetPrompts(std::move(watching));
    Temp.Write("good.txt", "J1,1\r\nJ2,2\r\n");
    Temp.Write("bad.txt", "J3,3\r\nJ4,四\r\n");
    ImportDetailRows(*Field, Temp.Path("good.txt"), Options(true, {"界址点号", "X坐标"}));
    ImportDetailRows(*Field, Temp.Path("bad.txt"), Options(true, {"界址点号", "X坐标"}));
    EXPECT_EQ(w->Seen, QStringList({"shown 2", "shown 2"}));
    SetPrompts(std::move(previous));
}

TEST_F(DetailIo, OkChecksOfTheImportDialog) {
    Temp.Write("two.txt", "a,b,c\r\nJ1,1,\r\n");
    struct Case {
        std::function<void(TImportOptions&)> Change;
        bool Text;
        QString Message;
    } cases[] = {
        {[](TImportOptions& o) { o.SheetIndex = -1; }, false, "请选择工作表！"},
        {[](TImportOptions& o) { o.Comma = false; }, true, "没有指定分隔符号，无法导入！"},
        {[](TImportOptions& o) {
             o.Comma = false;
             o.Other = true;
         },
         true, "没有指定分隔符号，无法导入！"},
        {[](TImportOptions& o) { o.EndRow = -1; }, true, "导入的起始行和结束行都不能小于零！"},
        {[](TImportOptions& o) {
             o.StartRow = 2;
             o.EndRow = 1;
         },
         true, "结束行不能小于起始行！"},
        {[](TImportOptions& o) { o.StartRow = 3; }, true, "起始行不能大于文件的总行数2"},
        {[](TImportOptions& o) { o.Columns[0].FileColumn = 0; }, true,
         "请指定" + QString("界址点号") + "列与文本文件中的哪一列对应"},
        {[](TImportOptions& o) { o.Columns[0].FileColumn = 0; }, false,
         "请指定" + QString("界址点号") + "列与Exce对应的列"},
        // "J1,1," has two separators and a blank after the last: two columns, three allowed.
        {[](TImportOptions& o) {
             o.StartRow = 2;
             o.Columns[0].FileColumn = 4;
         },
         true, "对应列不能超过文本文件起始行的总列数2"},
        {[](TImportOptions& o) {
             o.StartRow = 2;
             o.Columns[0].FileColumn = 3;
         },
         true, ""},
        {[](TImportOptions& o) {
             for (TImportColumn& c : o.Columns)
                 c.Selected = false;
         },
         true, "请选择要导入的列！"},
    };
    for (const Case& c : cases) {
        TImportOptions o = Options(c.Text, {"界址点号"});
        // Moves the selected column to the front while keeping the others in order, so Columns[0]
        // is "界址点号" in every case.
        std::stable_partition(o.Columns.begin(), o.Columns.end(),
                              [](const TImportColumn& x) { return x.Selected; });
        c.Change(o);
        EXPECT_EQ(CheckImportOptions(o, Temp.Path("two.txt")), c.Message);
    }
    // Only the whole numbers 1 to 1000 are accepted as column numbers.
    for (const char* bad : {"0", "1001", "x", ""})
        EXPECT_EQ(CheckFileColumnText(bad), "列序号应为1至1000的正整数") << bad;
    EXPECT_EQ(CheckFileColumnText("1000"), "");
    EXPECT_EQ(CheckExportChoice(true, "", 2), "没有指定分隔符号，无法导出！");
    EXPECT_EQ(CheckExportChoice(false, "", 0), "请选择要导出的列！");
}

TEST_F(DetailIo, SettingsAreStoredWhenRowsOrColumnCountChangeAndReadBack) {
    const QString ini = Temp.Path("InSheetImpText.ini");
    // A missing ini is created empty, and no section is found, so no separator is set.
    TImportOptions o = LoadImportOptions(ini, "JZDB", true, Columns);
    EXPECT_FALSE(o.SectionFound);
    EXPECT_TRUE(QFile::exists(ini));  // made empty when missing
    EXPECT_TRUE(o.Separators().isEmpty());
    for (TImportColumn& c : o.Columns)
        if (c.Caption == "X坐标" || c.Caption == "说明") {
            c.Selected = true;
            c.FileColumn = c.Caption == "X坐标" ? 2 : 7;
        }
    o.StartRow = 2;
    o.Semi = true;
    ASSERT_TRUE(StoreImportOptions(ini, "JZDB", o));
    TImportOptions back = LoadImportOptions(ini, "JZDB", true, Columns);
    EXPECT_TRUE(back.SectionFound);
    EXPECT_EQ(back.StartRow, 2);
    EXPECT_TRUE(back.Semi);
    EXPECT_FALSE(back.Comma);
    for (const TImportColumn& c : back.Columns) {
        if (c.Caption == "X坐标")
            EXPECT_EQ(c.FileColumn, 2);
        else if (c.Caption == "说明")
            EXPECT_EQ(c.FileColumn, 7);
        else
            EXPECT_FALSE(c.Selected) << c.Caption.toStdString();
    }
    // A new separator alone is not stored; another start row is.
    back.Semi = false;
    back.Comma = true;
    ASSERT_TRUE(StoreImportOptions(ini, "JZDB", back));
    EXPECT_TRUE(LoadImportOptions(ini, "JZDB", true, Columns).Semi);
    back.StartRow = 4;
    ASSERT_TRUE(StoreImportOptions(ini, "JZDB", back));
    const TImportOptions last = LoadImportOptions(ini, "JZDB", true, Columns);
    EXPECT_EQ(last.StartRow, 4);
    EXPECT_TRUE(last.Comma);
    // Each selected column is stored under "ImpCol" plus its 1-based position in Columns, as
    // caption, "_" and file column. X坐标 mapped to column 2 gives "X坐标_2".
    EXPECT_EQ(TIniFile(ini).ReadString("JZDB", "ImpCol" + QString::number([&] {
                                                   for (int i = 0; i < Columns.size(); ++i)
                                                       if (Columns[i].Caption == "X坐标")
                                                           return i + 1;
                                                   return 0;
                                               }())),
              "X坐标_2");
}
