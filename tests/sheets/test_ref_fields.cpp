/*
 * Tests fields that show or take values from other tables: browse fields and grids bound to
 * another sheet's data, copy fields across single and repeated tables, check boxes that exclude
 * each other, and the picture editor. Value, Put and ValueOf read and write the data sets
 * directly, with Put lifting a column's read-only flag for the write. CopyCombinations adds copy
 * fields at run time for source and target kinds the sample has none of. PictureEditor writes
 * image files of a chosen format and size. DriveEditor uses a zero-delay timer to act inside the
 * modal editor that a double click opens.
 */
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"
#include "sheets/binding/field_binding.h"
#include "sheets/binding/image_edit_form.h"
#include "sheets/ref_fields.h"

namespace {

using RefFields = SheetFixture;

// Reads the column from the data set's current row.
QVariant Value(TSheetData* d, const char* column) {
    return d->DataSet.FieldByName(QString::fromLatin1(column))->Value();
}

// Sets a column of the current row, or of the row with that record number.
void Put(TSheetData* d, const char* column, const QVariant& v, int detailNum = 0) {
    // A failed ASSERT inside this void helper ends only the helper; the calling test goes on
    // running.
    if (detailNum > 0)
        ASSERT_TRUE(d->DataSet.Locate("DetailNum1", detailNum));
    TField* f = d->DataSet.FieldByName(QString::fromLatin1(column));
    // The flag is lifted only for this write and restored before Post, so tests can set columns
    // the sheet keeps read-only, while the field keeps its flag for the code under test.
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    d->DataSet.Edit();
    f->SetValue(v);
    f->ReadOnly = ro;
    d->DataSet.Post();
}

QVariant ValueOf(TSheetData* d, int detailNum, const char* column) {
    const TField* n = d->DataSet.FieldByName("DetailNum1");
    const TField* f = d->DataSet.FieldByName(QString::fromLatin1(column));
    // Walks the rows in View instead of moving the cursor, so reading a value does not change the
    // current record (checked at 725).
    for (TRow* row : d->DataSet.View())
        if (row->Value(n->Index()).toInt() == detailNum)
            return row->Value(f->Index());
    // A missing row returns a string, not a null, so a test expecting a null or a number fails
    // rather than passing by accident.
    return QVariant("(no row)");
}

// ---- browse fields ------------------------------------------------------------------------------

TEST_F(RefFields, BrowseFieldFollowsTheSheetsRecordInItsSource) {
    // Two parcels get codes ending in 1 and 2 ("43010400100%1" with 2 gives "430104001002"), each
    // with a matching record in the points table.
    for (int n : {1, 2}) {
        Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDDM) values (1, ?, ?)",
                     {n, QString("43010400100%1").arg(n)});
        Rec->Execute("insert into toSheetJZD (RecID, DetailNum1) values (1, ?)", {n});
    }
    Load(101);
    Show(1012);
    TSheetData* source = DataOf("toSheetZDJBXX");
    TInSheet* s = Show(1013);
    TCustomField* zddm = s->FieldByID(101301);
    auto* edit = dynamic_cast<TDBEdit*>(TSheetBinder::ControlOf(*zddm));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->DataSource(), &source->DataSource);
    EXPECT_EQ(edit->DataField(), "ZDDM");
    EXPECT_TRUE(edit->isReadOnly());
    // Both tables are on their last record after loading, so the field first shows parcel 2's
    // code.
    EXPECT_EQ(zddm->GetText(), "430104001002");
    // Moving the points table to its first row moves the source to record 1 as well, so the browse
    // field follows the sheet's record number.
    s->MainData()->DataSet.First();
    EXPECT_EQ(source->CurDetailNum, 1);
    EXPECT_EQ(zddm->GetText(), "430104001001");
    EXPECT_EQ(edit->text(), "430104001001");
    // The source sheet's own column keeps its flags, and its change handling is its sheet's:
    // that sheet is not shown now. (The switch read the tables again: the field is looked up
    // in the rows read.)
    const TField* sourceColumn = source->DataSet.FieldByName("ZDDM");
    EXPECT_FALSE(sourceColumn->ReadOnly);
    EXPECT_FALSE(sourceColumn->OnChange);

    // Without its source table the control shows nothing.
    zddm->SourcePhyName = "toSheetNoSuchTable";
    // Rebinding to a fresh control after pointing the field at a table that does not exist must
    // leave it unbound and clear the text "old".
    TDBEdit other(Containers.back().get());
    other.setText("old");
    BindField(*zddm, &other, *Binder);
    EXPECT_EQ(other.DataSource(), nullptr);
    EXPECT_EQ(other.text(), "");
}

TEST_F(RefFields, BrowseDetailGridShowsTheSourceColumnsReadOnly) {
    // Two rows written into the source table give the grid rows Z1/10 and Z2/20.
    for (int n : {1, 2})
        Rec->Execute(
            "insert into toSheetDYTDQDD102202 (RecID, DetailNum1, SeniorDetailNum, ZDDM, MJ) "
            "values (1, ?, 0, ?, ?)",
            {n, QString("Z%1").arg(n), n * 10});
    Rec->Execute("insert into toSheetDYSQS (RecID, DYRMC) values (1, ?)",
                 {QString::fromUtf8("抵押人甲")});
    Load(102);
    TInSheet* s = Show(1024);
    auto* grid = dynamic_cast<TDBGrid*>(TSheetBinder::ControlOf(*s->FieldByID(102404)));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->DataSource(), &DataOf("toSheetDYTDQDD102202")->DataSource);
    QStringList names;
    for (const TGridColumn& c : grid->Columns()) {
        names << c.FieldName;
        EXPECT_TRUE(c.ReadOnly) << c.FieldName.toStdString();
    }
    // Every column is read-only, both in the column list and in the model's item flags, and the
    // columns appear in this order.
    EXPECT_EQ(names, QStringList({"ZDDM", "ZL", "MJ"}));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(s->FieldByID(102402)->GetText(), QString::fromUtf8("抵押人甲"));
}

// ---- copy fields --------------------------------------------------------------------------------

// Copy fields for the combinations the sample has none of, added to shown sheets.
class CopyCombinations : public SheetFixture {
  protected:
    TCopyField* AddCopy(int sheetID, const QString& column, const QString& own,
                        const QString& source, const QString& sourceColumn, int seniorID = 0) {
        TInSheet* s = Show(sheetID);
        auto* f = static_cast<TCopyField*>(s->AddField("TCopyField", column));
        f->InSheetPhyName = own;
        f->SourcePhyName = source;
        f->SourceFieldName = sourceColumn;
        f->SetDataIndex(Ctrl->IndexOfDataUpper(own));
        f->InFieldID = 999001;
        f->InFieldTypeID = 109;
        f->SeniorInFieldID = seniorID;
        return f;
    }
};

// A repeated source copied into a single record takes the current source record's value, and
// never replaces what the clerk typed.
TEST_F(CopyCombinations, ACopyNeverReplacesTypedInput) {
    // The parcels have areas 100 and 300.
    Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDMJ) values (1, 1, 100)");
    Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDMJ) values (1, 2, 300)");
    Load(101);
    TCopyField* copy = AddCopy(1015, "YJJE", "toSheetCRJK", "toSheetZDJBXX", "ZDMJ");
    TSheetData* d = DataOf("toSheetCRJK");
    copy->Calculate(true);
    // The first calculation copies 300 because the source's current record is the last parcel.
    // After First, the cases below read parcel 1.
    EXPECT_EQ(Value(d, "YJJE").toDouble(), 300);  // the current parcel is the last one
    DataOf("toSheetZDJBXX")->DataSet.First();
    const struct {
        QVariant Before, Default;
        std::optional<double> Source;
        QVariant After;
    } cases[] = {
        {QVariant(), QVariant(), 100.0, 100.0},
        {50.0, QVariant(), 100.0, 50.0},  // typed by the user
        {7.0, 7.0, 100.0, 100.0},         // still the default
        {QVariant(), QVariant(), std::nullopt, QVariant()},
    };
    for (const auto& c : cases) {
        // The cases run in order. A value equal to DefaultValue counts as untouched and is
        // replaced (7 becomes 100); a value that differs counts as typed and is kept (50); a null
        // source leaves a null target.
        Put(DataOf("toSheetZDJBXX"), "ZDMJ", c.Source ? QVariant(*c.Source) : QVariant());
        copy->DefaultValue = c.Default;
        Put(d, "YJJE", c.Before);
        copy->Calculate(true);
        EXPECT_EQ(Value(d, "YJJE"), c.After) << c.Before.toString().toStdString();
    }
}

TEST_F(CopyCombinations, EachSourceAndOwnKind) {
    // Parcel areas 100, 200 and null, and KZDX null, 5 and null. Record 2's 5 plays a typed value,
    // and record 3 has a blank source.
    for (int n : {1, 2, 3}) {
        Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDMJ) values (1, ?, ?)",
                     {n, n == 3 ? QVariant() : QVariant(n * 100)});
        Rec->Execute("insert into toSheetJZD (RecID, DetailNum1, KZDX) values (1, ?, ?)",
                     {n, n == 2 ? QVariant(5) : QVariant()});
    }
    Rec->Execute("insert into toSheetCRJK (RecID, CRDJ) values (1, 12.5)");
    Rec->Execute("insert into toSheetTDDJSQS (RecID, ZL) values (1, ?)",
                 {QString::fromUtf8("坐落一")});
    Load(101);
    TSheetData* jzd = DataOf("toSheetJZD");

    // Both repeated: by record number; a typed value and a blank source stay out.
    TCopyField* kzdx = AddCopy(1013, "KZDX", "toSheetJZD", "toSheetZDJBXX", "ZDMJ");
    jzd->DataSet.Locate("DetailNum1", 2);
    ASSERT_EQ(jzd->CurDetailNum, 2);
    kzdx->Calculate(true);
    // Records are paired by number: 1 takes 100, 2 keeps its 5, and 3 stays null because its
    // source is null.
    EXPECT_EQ(ValueOf(jzd, 1, "KZDX").toDouble(), 100);
    EXPECT_EQ(ValueOf(jzd, 2, "KZDX").toDouble(), 5);
    EXPECT_TRUE(ValueOf(jzd, 3, "KZDX").isNull());
    EXPECT_EQ(jzd->DataSet.FieldByName("DetailNum1")->AsInteger(), 2);  // back on its record

    // A single source into every row of a repeated table.
    AddCopy(1013, "KZDY", "toSheetJZD", "toSheetCRJK", "CRDJ")->Calculate(true);
    for (int n : {1, 2, 3})
        EXPECT_EQ(ValueOf(jzd, n, "KZDY").toDouble(), 12.5) << n;

    // Both single.
    AddCopy(1015, "SKDW", "toSheetCRJK", "toSheetTDDJSQS", "ZL")->Calculate(true);
    EXPECT_EQ(Value(DataOf("toSheetCRJK"), "SKDW").toString(), QString::fromUtf8("坐落一"));
}

TEST_F(CopyCombinations, UnderAnotherKindTheRowsOfAnEmptyTableAreCopied) {
    // Business 103 gets payments 10, null and 30 while its area table is empty.
    Rec->Execute("insert into toSheetBGZD (RecID, DetailNum1) values (1, 1)");
    Rec->Execute("insert into toSheetBJJK (RecID) values (1)");
    int n = 0;
    for (const QVariant& v : {QVariant(10), QVariant(), QVariant(30)})
        Rec->Execute(
            "insert into toSheetBJJKD103306 (RecID, DetailNum1, SeniorDetailNum, JKJE) values "
            "(1, ?, 0, ?)",
            {++n, v});
    Load(103);
    TSheetData* own = DataOf("toSheetBGZDD103208");
    // The own table starts empty, so the three rows below can only come from the copy.
    ASSERT_TRUE(own->IsEmpty);
    // MJ of the area table (kind 116, field 103208) from the payments.
    TCopyField* f = AddCopy(1032, "MJ", "toSheetBGZDD103208", "toSheetBJJKD103306", "JKJE", 103208);
    // The copy makes one own row per source row, including a row for the null payment, so the
    // count is 3.
    f->Calculate(false);
    ASSERT_EQ(own->DataSet.RecordCount(), 3);  // a blank source row makes an empty row
    EXPECT_EQ(ValueOf(own, 1, "MJ").toDouble(), 10);
    EXPECT_TRUE(ValueOf(own, 2, "MJ").isNull());
    EXPECT_EQ(ValueOf(own, 3, "MJ").toDouble(), 30);
    // Again: the rows are there now, and the values in them stay.
    Put(own, "MJ", 99.0, 1);
    f->Calculate(false);
    EXPECT_EQ(own->DataSet.RecordCount(), 3);
    EXPECT_EQ(ValueOf(own, 1, "MJ").toDouble(), 99);
}

// ---- check fields -------------------------------------------------------------------------------

TEST_F(RefFields, CheckBoxesOfAGroupBoxExcludeEachOther) {
    Load(102);
    TInSheet* s = Show(1021);
    TSheetData* d = s->MainData();
    // The first calculation made every empty box 0.
    for (const char* c : {"YBDY", "ZGEDY", "ZJGCDY"})
        EXPECT_EQ(Value(d, c).toString(), "0") << c;
    // The window is shown and activated first, because Qt only gives keyboard focus to widgets in
    // the active window, and click() follows focus as a user's click would.
    QWidget* window = TSheetBinder::ContainerOf(*s);
    window->show();
    QApplication::setActiveWindow(window);
    const auto box = [&](int id) {
        return dynamic_cast<TDBCheckBox*>(TSheetBinder::ControlOf(*s->FieldByID(id)));
    };
    const auto click = [](QCheckBox* b) {
        b->setFocus();
        b->click();
    };
    // Ticking a second box in the group sets its column to 1, resets the other to 0 and unticks
    // it. A ticked box's text is its caption, and an unticked box's text is empty.
    click(box(102104));
    EXPECT_EQ(Value(d, "YBDY").toString(), "1");
    click(box(102105));
    EXPECT_EQ(Value(d, "ZGEDY").toString(), "1");
    EXPECT_EQ(Value(d, "YBDY").toString(), "0");
    EXPECT_FALSE(box(102104)->isChecked());
    EXPECT_EQ(s->FieldByID(102105)->GetText(), QString::fromUtf8("最高额抵押"));
    EXPECT_EQ(s->FieldByID(102104)->GetText(), "");
    // Unticking clears nothing else.
    click(box(102105));
    EXPECT_EQ(Value(d, "ZGEDY").toString(), "0");
    EXPECT_TRUE(s->Modified);
}

// ---- picture fields -----------------------------------------------------------------------------

class PictureEditor : public SheetFixture {
  protected:
    // A picture file padded with zeros to the given size.
    QString PictureFile(const QString& name, qint64 size = 0, const char* format = "BMP") {
        // Draws an 8×6 red image in the given format and pads it with zero bytes only when size is
        // larger than the encoded image. The file name is given separately, so the extension and
        // the content can disagree.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        if (size > bytes.size())
            bytes.append(QByteArray(size - bytes.size(), '\0'));
        const QString path = Temp.Path(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    TSheetData* Picture() {
        // Loads business 104 and shows sheet 1041, whose table holds the picture column ZJZP.
        Load(104);
        Show(1041);
        return DataOf("toSheetCXSQ");
    }
};

TEST_F(PictureEditor, ChosenFilesAreCheckedByTypeAndSize) {
    // 500K is 500 × 1024 = 512000 bytes: a file of exactly that size is accepted, and one more
    // byte is refused.
    const QString big = "文件超出系统规定的最大值500K,不能添加到系统中";
    const QString unknown = "选择的文件不是可识别的文件！";
    const struct {
        QString Path;
        bool Jpeg, Accepted;
        QString Message;
    } cases[] = {
        {PictureFile("a.bmp"), false, true, ""},
        {PictureFile("exact.bmp", 512000), false, true, ""},
        {PictureFile("over.bmp", 512001), false, false, big},
        {PictureFile("b.jpg", 0, "JPG"), false, false, unknown},
        {PictureFile("c.JPG", 0, "JPG"), true, true, ""},
        {PictureFile("d.png", 0, "PNG"), true, false, unknown},
        {PictureFile("e.bmpx"), false, false, unknown},
        {Temp.Path("missing.bmp"), false, false, unknown},
    };
    // A .bmp name whose content is not a picture; it is checked at 859.
    QFile garbage(Temp.Path("g.bmp"));
    garbage.open(QIODevice::WriteOnly);
    garbage.write("no picture");
    garbage.close();
    for (const auto& c : cases) {
        Prompts->Records.clear();
        TInSheetImageEditForm form;
        form.JpegAllowed = c.Jpeg;
        EXPECT_EQ(form.LoadPicture(c.Path), c.Accepted) << c.Path.toStdString();
        // A refusal leaves no chosen file.
        EXPECT_EQ(form.ChosenFile(), c.Accepted ? c.Path : QString());
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(Prompts->Records.isEmpty());
        } else {
            ASSERT_EQ(Prompts->Records.size(), 1);
            EXPECT_EQ(Prompts->Records[0].Kind, "info");
            EXPECT_TRUE(Prompts->Records[0].Text.endsWith(c.Message));
        }
    }
    TInSheetImageEditForm form;
    EXPECT_FALSE(form.LoadPicture(garbage.fileName()));
    EXPECT_EQ(Prompts->Texts().last(), unknown);
    Prompts->Records.clear();
    form.LoadPicture(Temp.Path("over.bmp"));
    // The size message starts with "文件", then the path, a carriage return, and the limit text.
    EXPECT_EQ(Prompts->Texts().last(), "文件" + Temp.Path("over.bmp") + "\r" + big);
}

TEST_F(PictureEditor, SavingStoresTheLastGoodChoiceOrTheClearing) {
    TSheetData* d = Picture();
    const QString good = PictureFile("good.bmp");
    QFile file(good);
    file.open(QIODevice::ReadOnly);
    const QByteArray goodBytes = file.readAll();
    // The value put into ZJZP before each case, to tell an untouched column apart from a new
    // picture or a clearing.
    const QByteArray old = QByteArray("old picture");
    enum TStep { kLoad, kRefuse, kClear };
    const struct {
        QList<TStep> Steps;
        QByteArray Stored;  // empty: the column is cleared
    } cases[] = {
        {{kLoad}, goodBytes},
        {{kClear, kLoad}, goodBytes},
        {{kLoad, kClear}, {}},
        {{kLoad, kRefuse}, old},         // the refused choice forgot the good one
        {{kClear, kLoad, kRefuse}, {}},  // a clear made before still applies
        {{}, old},
    };
    for (const auto& c : cases) {
        Put(d, "ZJZP", old);
        TInSheetImageEditForm form;
        form.Bind(&d->DataSource, "ZJZP");
        for (TStep step : c.Steps) {
            if (step == kLoad)
                form.LoadPicture(good);
            else if (step == kRefuse)
                form.LoadPicture(Temp.Path("none.png"));
            else
                form.ClearPicture();
        }
        ASSERT_TRUE(form.SaveAndClose());
        // SaveAndClose must leave the data set in Browse, with nothing left in edit.
        EXPECT_EQ(d->DataSet.State(), TDataSetState::Browse);
        EXPECT_EQ(Value(d, "ZJZP").toByteArray(), c.Stored) << c.Steps.size();
    }
}

// Zooming in multiplies by 1.25 and zooming out by 0.75, within 10% to 1000%. 800 × 1.25 = 1000
// lands on the bound and is taken; 900 × 1.25 = 1125 is out of range, so the zoom stays at 900; 12
// × 0.75 = 9 is below 10, so it stays at 12; 14 × 0.75 = 10.5 is taken.
TEST_F(PictureEditor, ZoomStaysBetweenTenAndAThousandPercent) {
    TInSheetImageEditForm form;
    form.LoadPicture(PictureFile("z.bmp"));
    EXPECT_EQ(form.ZoomMode(), TInSheetImageEditForm::TZoomMode::WholePicture);
    const struct {
        double From;
        bool In;
        double To;
    } cases[] = {{100, true, 125},    {900, true, 900}, {800, true, 1000},
                 {125, false, 93.75}, {12, false, 12},  {14, false, 10.5}};
    for (const auto& c : cases) {
        form.SetZoomPercent(c.From);
        c.In ? form.ZoomIn() : form.ZoomOut();
        EXPECT_DOUBLE_EQ(form.ZoomPercent(), c.To) << c.From;
    }
    // Actual size counts as 100%, so zooming in from it gives 125 and switches the mode to
    // Percent.
    form.SetActualSize();
    form.ZoomIn();
    EXPECT_EQ(form.ZoomMode(), TInSheetImageEditForm::TZoomMode::Percent);
    EXPECT_DOUBLE_EQ(form.ZoomPercent(), 125);
}

// Runs `drive` on the picture editor once it is shown modally; the editor is closed after it.
void DriveEditor(std::function<void(TInSheetImageEditForm*)> drive) {
    // The timer fires inside the modal editor's event loop, once the editor is shown. The lambda
    // holds drive by value, and the by-reference lambdas passed in are still valid because the
    // modal call that opens the editor blocks until it closes.
    QTimer::singleShot(0, [drive] {
        auto* form = qobject_cast<TInSheetImageEditForm*>(QApplication::activeModalWidget());
        // When no picture editor is active, the test records a failure and closes whatever modal
        // widget is up, so the test cannot hang.
        if (!form) {
            ADD_FAILURE() << "no picture editor";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        drive(form);
        // Rejected afterwards only if drive left it open.
        if (form->isVisible())
            form->reject();
    });
}

TEST_F(PictureEditor, DoubleClickOpensTheEditorOnTheFieldsColumn) {
    Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1) values (1, 1)");
    const struct {
        int Biz, Sheet, Field;
        bool JpegControl;
    } cases[] = {{101, 1012, 101220, true}, {104, 1041, 104103, false}};
    for (const auto& c : cases) {
        Load(c.Biz);
        TInSheet* s = Show(c.Sheet);
        TCustomField* f = s->FieldByID(c.Field);
        ASSERT_STREQ(f->ClassName(), "TImageField");
        const QString file =
            c.JpegControl ? PictureFile("photo.jpg", 0, "JPG") : PictureFile("photo.bmp");
        // Starts as the opposite of the expected value, so the check at 961 fails if the editor
        // never opened.
        bool allowed = !c.JpegControl;
        DriveEditor([&](TInSheetImageEditForm* form) {
            allowed = form->JpegAllowed;
            EXPECT_TRUE(form->SaveAction->isEnabled());
            form->LoadPicture(file);
            form->SaveAndClose();
        });
        QTest::mouseDClick(TSheetBinder::ControlOf(*f), Qt::LeftButton);
        EXPECT_EQ(allowed, c.JpegControl) << c.Field;
        // Loading and saving in the editor filled the field's own column.
        EXPECT_FALSE(f->OwnColumn()->IsNull()) << c.Field;
        // A read-only field's editor offers no change.
        f->SetReadOnly(true);
        DriveEditor([](TInSheetImageEditForm* form) {
            EXPECT_FALSE(form->LoadAction->isEnabled());
            EXPECT_FALSE(form->SaveAction->isEnabled());
        });
        // Runs with the field still read-only, before the next case loads another business.
        f->Calculate(true);
    }
}

}  // namespace
