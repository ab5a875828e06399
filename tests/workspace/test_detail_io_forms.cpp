/*
 * Drives the detail grid's import and export buttons on the boundary-point sheet of the second
 * parcel. It checks the grid, the saved case file and the prompts the clerk sees. The fixture
 * opens window 101 with two parcel records and shows the second one's point sheet. It also points
 * the program folder at a temporary directory, so the import settings file starts absent and is
 * written there. Each test queues answers for file dialogs and questions in Prompts, clicks a
 * button through Click, and lets a lambda work the modal dialog. Saving goes through the window's
 * quiet save-all notice for case 1, after which case.mdb is reopened and queried.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "controls/qx_db_buttons.h"
#include "data/app_path.h"
#include "data/data_main.h"
#include "in_sheet_window_fixture.h"
#include "platform/db/database.h"
#include "platform/office/office_renderer.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/sheet_data.h"
#include "workspace/detail_io_forms.h"
#include "workspace/in_sheet_edit_form.h"

namespace {

// The input window on a case of two parcels, showing the boundary points of the second; the
// grid's import and export buttons are clicked as a clerk clicks them.
class DetailButtons : public InSheetWindowFixture {
  protected:
    // The order matters: the parcel records must exist before ShowPoints can select 宗地乙, and
    // Points is fetched only after that sheet is on screen.
    void SetUp() override {
        InSheetWindowFixture::SetUp();
        OpenWindow(101);
        AddRecords("宗地", {"宗地甲", "宗地乙"});
        ShowPoints("宗地乙");
        // Points is the controller's data object for the detail table TOSHEETJZDD101306, found by
        // its upper-case name; tests read and append through its DataSet.
        Points =
            Form->Controller()->Data(Form->Controller()->IndexOfDataUpper("TOSHEETJZDD101306"));
        ASSERT_TRUE(Points);
        // The import settings are kept in the program folder: this test's own.
        OldAppPath = AppPath();
        // AppPath is saved before it is changed so TearDown can restore it, and Prompts is cleared
        // last so nothing from setup appears in the tests' expected text lists.
        SetAppPath(Temp.Path());
        Prompts->Records.clear();
    }
    void TearDown() override {
        // An empty OldAppPath leaves the folder untouched, as happens when SetUp returned on a
        // failed assertion before saving it.
        if (!OldAppPath.isEmpty())
            SetAppPath(OldAppPath);
        InSheetWindowFixture::TearDown();
    }
    void ShowPoints(const char* parcelName) {
        // The sheet-ID assertion marks a fatal failure if the tree led to another sheet than 1013.
        ShowSheetOf(QString::fromUtf8(parcelName), "界址点成果表");
        ASSERT_EQ(Sheet()->InSheetID, 1013);
    }
    TInSheet* Sheet() const { return Current(); }
    TqxDBTextBtn* Button(TqxDBTextBtnStyle style) const {
        // Returns the first sheet button whose style matches, or null when there is none, which
        // Click reports as a failure.
        return SheetButton<TqxDBTextBtn>(
            [style](TqxDBTextBtn* b) { return b->qxBtnStyle == style; });
    }
    // Clicks a button, with `drive` working the dialog of type D it opens.
    template <class D>
    bool Click(TqxDBTextBtnStyle style, std::function<void(D&)> drive) {
        // A missing button returns false without clicking; a disabled one fails the expectation
        // but is still clicked. The result is DriveModal's, which the tests read as false when no
        // dialog of type D opened, as when an overwrite is refused.
        TqxDBTextBtn* button = Button(style);
        EXPECT_TRUE(button && button->isEnabled());
        if (!button)
            return false;
        return DriveModal<D>([button] { button->click(); }, drive);
    }
    QStringList PointNames() {
        QStringList names;
        // The loop runs from First to Eof, so it leaves the cursor past the last row; callers that
        // read a row afterwards must move the cursor again.
        for (Points->DataSet.First(); !Points->DataSet.Eof(); Points->DataSet.Next())
            names << Points->DataSet.FieldByName("JZDH")->AsString();
        return names;
    }
    static void Tick(TImpDetailForm& form, const QString& caption, const QString& column) {
        // Finds the grid row whose column 0 equals caption, writes the file column number into
        // column 1 and checks column 2; a missing caption adds a non-fatal failure and returns.
        QTableWidget* grid = form.ColumnGrid();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == caption) {
                grid->item(r, 1)->setText(column);
                grid->item(r, 2)->setCheckState(Qt::Checked);
                return;
            }
        ADD_FAILURE() << "no row " << caption.toStdString();
    }

    // This is the second parcel's point data at SetUp; its rows follow the parcel shown, as the
    // first test's last check relies on.
    TSheetData* Points = nullptr;
    QString OldAppPath;
};

TEST_F(DetailButtons, ImportFillsTheParcelShownAndTheSaveWritesIt) {
    Temp.Write("points.txt", QString("点号;X坐标;Y坐标\r\nJ1;3512345.12;40512345.5\r\n"
                                     "界址二;3512346;40512346.25\r\n")
                                 .toUtf8());
    // The prompts stub takes answers in order: the missing file first, then the real one, before
    // the settings dialog opens.
    Prompts->Answers = {Temp.Path("nothing.txt"), Temp.Path("points.txt")};
    const bool driven =
        Click<TImpDetailFromTextForm>(TqxDBTextBtnStyle::qxbsImpdata, [&](auto& form) {
            // No settings yet: no separator and no column chosen.
            EXPECT_FALSE(form.CommaCheck()->isChecked() || form.SemiCheck()->isChecked() ||
                         form.OtherCheck()->isChecked());
            EXPECT_FALSE(form.OtherEdit()->isEnabled());
            // OK with no separator is refused with a prompt and the dialog stays open; the test
            // then supplies what the check asked for.
            form.OkButton()->click();
            EXPECT_EQ(Prompts->Texts().last(), "没有指定分隔符号，无法导入！");
            form.SemiCheck()->setChecked(true);
            // Start row 2 skips the header line 点号;X坐标;Y坐标, so two rows are imported, not three.
            form.StartEdit()->setValue(2);
            Tick(form, "界址点号", "1");
            Tick(form, "X坐标", "2");
            Tick(form, "Y坐标", "3");
            form.OkButton()->click();
            EXPECT_FALSE(form.isVisible());
        });
    ASSERT_TRUE(driven);
    // A name that is not there is told and the file dialog comes again.
    EXPECT_EQ(Prompts->Texts().value(1), "选择的文件不存在,请重新选择！");
    EXPECT_EQ(Prompts->Texts().last(), "导入结束，共导入2行数据！");
    EXPECT_EQ(PointNames(), QStringList({"J1", "界址二"}));
    // The parcel's point count follows the import: two rows give 2.
    EXPECT_EQ(Sheet()->FieldByID(101317)->OwnColumn()->AsInteger(), 2);  // 界址点数

    // The quiet save for case 1 writes the sheet data into case.mdb without asking anything.
    Form->Notify(TInSheetEditForm::kSaveAllQuiet, 1);
    auto check = TDatabase::Open(Temp.Path("case.mdb"));
    // Ordering by DetailNum1 puts J1 in row 0 and 界址二 in row 1, the file's order.
    const TRecordSet rows = check->Query(
        "select SeniorDetailNum, JZDH, XZB from toSheetJZDD101306 order by DetailNum1");
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Value(0, 0).toInt(), 2);  // the second parcel's
    EXPECT_EQ(rows.Value(1, 1).toString(), "界址二");
    // The stored X 3512345.12 is compared within EXPECT_DOUBLE_EQ's four-ULP tolerance.
    EXPECT_DOUBLE_EQ(rows.Value(0, 2).toDouble(), 3512345.12);

    // The next import starts from what was chosen; the first parcel still has no points.
    Prompts->Answers = {Temp.Path("points.txt")};
    QStringList mapped;
    // This lambda clicks no OK; it only reads back the separator, start row and ticked rows the
    // dialog restored.
    Click<TImpDetailFromTextForm>(TqxDBTextBtnStyle::qxbsImpdata, [&](auto& form) {
        EXPECT_TRUE(form.SemiCheck()->isChecked());
        EXPECT_EQ(form.StartEdit()->value(), 2);
        for (int r = 0; r < form.ColumnGrid()->rowCount(); ++r)
            if (form.ColumnGrid()->item(r, 2)->checkState() == Qt::Checked)
                mapped << form.ColumnGrid()->item(r, 0)->text() + "=" +
                              form.ColumnGrid()->item(r, 1)->text();
    });
    EXPECT_EQ(mapped, QStringList({"界址点号=1", "X坐标=2", "Y坐标=3"}));
    // kImpTextIni is the settings file the first import wrote into the temporary program folder.
    EXPECT_TRUE(QFile::exists(Temp.Path(kImpTextIni)));
    // Showing the first parcel swaps Points' rows to that parcel, which no import touched.
    ShowPoints("宗地甲");
    EXPECT_EQ(PointNames(), QStringList());
}

// More points than a small integer counts: the parcel's 界址点数 holds them and the save
// writes them all.
TEST_F(DetailButtons, AParcelOfMorePointsThanASmallIntegerCountsIsImportedAndSaved) {
    // 32768 is one past 32767, the largest signed 16-bit value, so a count held in 16 bits would
    // wrap.
    constexpr int kPoints = 32768;
    QByteArray text;
    // There is no header line; row i is Ji with X and Y shifted by i and written with three
    // decimals, e.g. J1;3512346.125;40512346.500.
    for (int i = 1; i <= kPoints; ++i)
        text += QString("J%1;%2;%3\r\n")
                    .arg(i)
                    .arg(3512345.125 + i, 0, 'f', 3)
                    .arg(40512345.5 + i, 0, 'f', 3)
                    .toUtf8();
    Temp.Write("many.txt", text);
    Prompts->Answers = {Temp.Path("many.txt")};
    ASSERT_TRUE(Click<TImpDetailFromTextForm>(TqxDBTextBtnStyle::qxbsImpdata, [&](auto& form) {
        form.SemiCheck()->setChecked(true);
        Tick(form, "界址点号", "1");
        Tick(form, "X坐标", "2");
        Tick(form, "Y坐标", "3");
        form.OkButton()->click();
    }));
    EXPECT_EQ(Prompts->Texts().last(), QString("导入结束，共导入%1行数据！").arg(kPoints));
    EXPECT_EQ(Sheet()->FieldByID(101317)->OwnColumn()->AsInteger(), kPoints);  // 界址点数
    // Prompts are cleared so the check below sees only what the save said; any message fails the
    // test and prints all texts joined by |.
    Prompts->Records.clear();
    Form->Notify(TInSheetEditForm::kSaveAllQuiet, 1);
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join('|').toStdString();
    auto check = TDatabase::Open(Temp.Path("case.mdb"));
    EXPECT_EQ(check->Query("select count(*) from toSheetJZDD101306").Value(0, 0).toInt(), kPoints);
    // JZDS in the parcel table must hold the full 32768.
    EXPECT_EQ(check->Query("select JZDS from toSheetJZD where DetailNum1 = 2").Value(0, 0).toInt(),
              kPoints);
}

TEST_F(DetailButtons, TheImportDialogRefusesBadColumnsAndListsTheWorksheets) {
    QString error;
    // The workbook has one sheet named 界址点 with a header row and two points; error gets the reason
    // on failure.
    ASSERT_TRUE(WriteXlsxTable(Temp.Path("book.xlsx"), "界址点", {"点号", "X", "Y"},
                               {{"J1", "3512345.5", "40512345"}, {"J2", "3512346", "40512346"}},
                               &error))
        << error.toStdString();
    Prompts->Answers = {Temp.Path("book.xlsx")};
    const bool driven =
        Click<TImpDetailFromExcelForm>(TqxDBTextBtnStyle::qxbsImpdata, [&](auto& form) {
            EXPECT_EQ(form.windowTitle(), "导入Excel配置");
            EXPECT_EQ(form.SheetBox()->currentText(), "界址点");
            // Cell (0,1) is the file column of the first grid row; each edit of it is validated at
            // once.
            QTableWidgetItem* column = form.ColumnGrid()->item(0, 1);
            // A file column is a whole number from 1 to 1000; a refused one is taken back.
            for (const char* bad : {"0", "1001", "二"}) {
                // Records are cleared on each pass so the text list holds only this value's
                // prompt.
                Prompts->Records.clear();
                column->setText(QString::fromUtf8(bad));
                EXPECT_EQ(Prompts->Texts(), QStringList({"列序号应为1至1000的正整数"})) << bad;
                EXPECT_EQ(column->text(), "");
            }
            // 1000 is the upper bound itself and is kept.
            column->setText("1000");
            EXPECT_EQ(column->text(), "1000");
            // The checks of "确定" in their order; the dialog stays open on each.
            form.EndEdit()->setValue(1);
            form.StartEdit()->setValue(3);
            form.OkButton()->click();
            EXPECT_EQ(Prompts->Texts().last(), "结束行不能小于起始行！");
            // The start box clamps 0 to its minimum 1; with end 0 the row check no longer fires
            // and the next OK reaches the column check.
            form.StartEdit()->setValue(0);
            EXPECT_EQ(form.StartEdit()->value(), 1);  // a start below 1 becomes 1
            form.EndEdit()->setValue(0);
            form.SelectNoneButton()->click();
            form.OkButton()->click();
            EXPECT_EQ(Prompts->Texts().last(), "请选择要导入的列！");
            // Row 1 ticked with an empty column cell trips the third check, whose text names that
            // row's caption.
            form.ColumnGrid()->item(1, 2)->setCheckState(Qt::Checked);
            form.ColumnGrid()->item(1, 1)->setText("");
            form.OkButton()->click();
            EXPECT_EQ(Prompts->Texts().last(),
                      "请指定" + form.ColumnGrid()->item(1, 0)->text() + "列与Exce对应的列");
            EXPECT_TRUE(form.isVisible());
        });
    EXPECT_TRUE(driven);
    // OK was never accepted, so no row reached the data set.
    EXPECT_EQ(PointNames(), QStringList());  // cancelled: nothing imported
}

TEST_F(DetailButtons, FormulaCellsImportTheirResultsAndOneWithoutAResultIsToldByItsCell) {
    // Each missing tool skips the test where it is needed: LibreOffice for the .xls case, python3
    // with openpyxl for the .xlsx case.
    if (!TOfficeRenderer::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The converter's cache is kept in the temporary folder.
    TOfficeRenderer::SetCacheFolder(Temp.Path("office-cache"));
    // LibreOffice writes the legacy workbook; the X of the point is a formula whose result,
    // 100.125, the file keeps.
    const QByteArray fods =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"界址点\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>J1</text:p></table:table-cell>"
        "<table:table-cell table:formula=\"of:=100+0.125\" office:value-type=\"float\" "
        "office:value=\"100.125\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"200.5\"/>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document>";
    QByteArray xls;
    QString error;
    // ConvertFile turns the flat ODF text into Excel 97 bytes in xls; on failure error holds the
    // reason.
    ASSERT_TRUE(TOfficeRenderer::ConvertFile(fods, "fods", "xls:MS Excel 97", "xls", &xls, &error))
        << error.toStdString();
    Temp.Write("points.xls", xls);
    // Each import clears prompts, queues the file name, maps file columns 1 to 3 onto name, X and
    // Y and clicks OK once.
    auto import = [&](const QString& file) {
        Prompts->Records.clear();
        Prompts->Answers = {file};
        return Click<TImpDetailFromExcelForm>(TqxDBTextBtnStyle::qxbsImpdata, [&](auto& form) {
            Tick(form, "界址点号", "1");
            Tick(form, "X坐标", "2");
            Tick(form, "Y坐标", "3");
            form.OkButton()->click();
        });
    };
    ASSERT_TRUE(import(Temp.Path("points.xls")));
    // The Excel import's closing message ends with 。 where the text import's ends with ！.
    EXPECT_EQ(Prompts->Texts().last(), "导入结束，共导入1行数据。");
    ASSERT_EQ(PointNames(), QStringList{"J1"});
    // PointNames left the cursor past the end, so the first row is made current before its
    // coordinates are read.
    Points->DataSet.First();
    EXPECT_DOUBLE_EQ(Points->DataSet.FieldByName("XZB")->AsFloat(), 100.125);
    EXPECT_DOUBLE_EQ(Points->DataSet.FieldByName("YZB")->AsFloat(), 200.5);

    // openpyxl writes formulas without calculating them: the cell is named, nothing is taken.
    const TProgramRun made =
        RunProgram("/usr/bin/python3", {"-c",
                                        "import sys, openpyxl\n"
                                        "wb = openpyxl.Workbook()\n"
                                        "ws = wb.active\n"
                                        "ws.append(['J2', '=100+0.125', 300])\n"
                                        "wb.save(sys.argv[1])\n",
                                        Temp.Path("points.xlsx")});
    if (made.Code != 0)
        GTEST_SKIP() << "python3 with openpyxl is not available: " << made.Err.toStdString();
    // The dialog is still driven and confirmed, so Click returns true even though the data is then
    // rolled back.
    ASSERT_TRUE(import(Temp.Path("points.xlsx")));
    const QString told = Prompts->Texts().last();
    EXPECT_TRUE(told.contains("单元格B1是公式，文件中没有保存它的计算结果")) << told.toStdString();
    EXPECT_TRUE(told.contains("本次导入的数据已全部撤销")) << told.toStdString();
    // The failed import is undone completely, leaving only J1 from the first import.
    EXPECT_EQ(PointNames(), QStringList{"J1"});
}

TEST_F(DetailButtons, ExportWritesTheChosenColumnsInTheChosenOrder) {
    // An empty grid has nothing to export.
    Prompts->Answers = {Temp.Path("none.txt")};
    // On an empty grid the export prompts and opens no dialog.
    Button(TqxDBTextBtnStyle::qxbsExpData)->click();
    EXPECT_EQ(Prompts->Texts(), QStringList({"明细表数据为空，无法导出！"}));

    // Two points get a name and X only; Y is left unset and is not exported below.
    for (const auto& [name, x] : {std::pair{"J1", 3512345.12}, std::pair{"界址二", 3512346.0}}) {
        Points->DataSet.Append();
        Points->DataSet.FieldByName("JZDH")->SetValue(QString::fromUtf8(name));
        Points->DataSet.FieldByName("XZB")->SetValue(x);
        Points->DataSet.Post();
    }
    Points->DataSet.First();
    Points->DataSet.Next();  // the second row is current
    Prompts->Records.clear();
    Prompts->Answers = {Temp.Path("points")};  // no extension: a text file
    const bool driven = Click<TExpDetailForm>(TqxDBTextBtnStyle::qxbsExpData, [&](auto& form) {
        EXPECT_TRUE(form.CommaRadio()->isChecked());
        form.OkButton()->click();
        EXPECT_EQ(Prompts->Texts().last(), "请选择要导出的列！");
        // AddAll adds every source column; a second call adds no duplicates, so both lists end the
        // same length.
        form.AddAll();
        form.AddAll();  // twice gives each column once
        ASSERT_EQ(form.ObjList()->count(), form.SrcList()->count());
        // Keep X坐标 and 界址点号, X坐标 first.
        while (form.ObjList()->count() > 0 && form.ObjList()->item(0)->text() != "界址点号") {
            form.ObjList()->setCurrentRow(0);
            form.RemoveSelected();
        }
        while (form.ObjList()->count() > 2) {
            form.ObjList()->setCurrentRow(2);
            form.RemoveSelected();
        }
        ASSERT_EQ(form.ObjList()->item(1)->text(), "X坐标");
        form.ObjList()->setCurrentRow(1);
        // MoveChosen(-1) moves the selected X坐标 up one place, giving X坐标 then 界址点号.
        form.MoveChosen(-1);
        // Choosing the other separator enables its edit; OK with it empty is refused with its own
        // prompt.
        form.OtherRadio()->setChecked(true);
        EXPECT_TRUE(form.OtherEdit()->isEnabled());
        form.OkButton()->click();
        EXPECT_EQ(Prompts->Texts().last(), "没有指定分隔符号，无法导出！");
        form.OtherEdit()->setText("|");
        form.OkButton()->click();
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(driven);
    EXPECT_EQ(Prompts->Texts().last(), "明细导出完成！");
    EXPECT_EQ(Points->DataSet.FieldByName("JZDH")->AsString(), "界址二");  // still current
    QFile out(Temp.Path("points.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Every line, header included, ends with the separator and CRLF, and 3512346.0 is written as
    // 3512346.
    EXPECT_EQ(QString::fromUtf8(out.readAll()),
              "X坐标|界址点号|\r\n3512345.12|J1|\r\n3512346|界址二|\r\n");

    // An existing file is kept when the clerk says no; a workbook has no separators.
    Prompts->Answers = {Temp.Path("points.txt"), "no"};
    EXPECT_FALSE(Click<TExpDetailForm>(TqxDBTextBtnStyle::qxbsExpData, [](auto&) {}));
    EXPECT_EQ(Prompts->Texts().last(), "指定文件已经存在，是否覆盖已有文件？");
    // A .xlsx name picks a workbook export, in which the dialog's separator group box is hidden.
    Prompts->Answers = {Temp.Path("points.xlsx")};
    EXPECT_TRUE(Click<TExpDetailForm>(TqxDBTextBtnStyle::qxbsExpData, [](auto& form) {
        EXPECT_FALSE(form.template findChild<QGroupBox*>()->isVisible());
    }));
}

}  // namespace
