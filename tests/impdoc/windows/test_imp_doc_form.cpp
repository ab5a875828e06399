// The documents window as the clerk uses it: rows of the business's document types, checking
// and unchecking, pages added, shown, deleted and saved, rights and the order dialog.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "controls/sort_form.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "engine_fixture.h"
#include "impdoc/scan_pages.h"
#include "impdoc/views/associated_program.h"
#include "impdoc/views/page_printing.h"
#include "impdoc/views/page_viewer.h"
#include "impdoc/windows/imp_doc_form.h"
#include "impdoc/windows/scan_doc_form.h"
#include "platform/scan/scanner.h"
#include "platform/spreadsheet/workbook.h"
#include "sheets/groups.h"

namespace {

constexpr quint64 kDocRights = quint64(1) << 11;  // right 12: the documents may be changed

class ImpDocWindow : public EngineFixture {
  protected:
    TImpDocForm* Open(quint64 rights = kDocRights, int userID = 7) {
        Rec.reset();
        Data = std::make_unique<TDataMain>();
        Data->ConnectMain(Config->Path("Filora.MDB"));
        Data->ConnectRec(Temp.Path("case.mdb"));
        SetCurReportFile(Temp.Path("case.mdb"));
        Form = new TImpDocForm();
        Form->RecData().UserID = userID;
        TRecItem* item = Form->RecData().AddItem(1);
        item->BizID = 101;
        item->Rights = rights;
        item->DispName = "案卷.mdb";
        EXPECT_EQ(Form->Setup(208), 0);
        Form->show();
        return Form;
    }
    void TearDown() override {
        if (Form) {
            Prompts->DefaultAnswer = "no";
            Form->close();
            delete Form;
        }
        Data.reset();
        EngineFixture::TearDown();
    }
    QString Image(const QString& name, Qt::GlobalColor colour = Qt::red) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        img.save(Temp.Path(name));
        return Temp.Path(name);
    }
    int Count(const QString& sql) { return Data->RecConn()->Query(sql).Value(0, 0).toInt(); }
    QStringList Names() const {
        QStringList out;
        for (TImpDocCtrls* r : Form->Rows())
            out << QString("%1%2").arg(r->Checked() ? "+" : "-", r->Name());
        return out;
    }

    TScopedPrompts Prompts;
    std::unique_ptr<TDataMain> Data;
    TImpDocForm* Form = nullptr;
};

TEST_F(ImpDocWindow, TypesShowUncheckedAndCheckingOneCreatesItsDocument) {
    Open();
    EXPECT_EQ(Form->windowTitle(), "要件-当前案卷案卷.mdb");
    ASSERT_EQ(Form->Rows().size(), 8);
    for (TImpDocCtrls* r : Form->Rows()) {
        EXPECT_FALSE(r->Checked());
        EXPECT_FALSE(r->Active());
        EXPECT_FALSE(r->CountEdit()->isEnabled());
    }
    TImpDocCtrls* third = Form->Rows()[2];
    third->CheckBox()->click();
    EXPECT_EQ(third->ImpDocNum, 1);
    EXPECT_EQ(Form->CurrentRow(), third);
    EXPECT_TRUE(Form->Action("NewPageBtn")->isEnabled());
    EXPECT_TRUE(Form->Action("SaveBtn")->isEnabled());
    ASSERT_TRUE(Form->Save());
    EXPECT_EQ(Data->RecConn()
                  ->Query("select ImpDocName & ':' & ImpDocID & ':' & AppendDes from toRecImpDoc")
                  .Value(0, 0)
                  .toString(),
              "国有建设用地使用权出让合同:10103:原件和复印件");
    // The document's row comes first now; the types not taken follow, unchecked.
    EXPECT_EQ(Names().first(), "+国有建设用地使用权出让合同");
    EXPECT_EQ(Names().size(), 8);
}

TEST_F(ImpDocWindow, PagesAreAddedShownDeletedAndSaved) {
    Open();
    Form->NewPrivateDoc();
    EXPECT_EQ(Form->CurrentRow()->Name(), "新增要件1");
    Form->AddPages({Image("a.jpg", Qt::red), Image("b.bmp", Qt::green), Image("c.jpg", Qt::blue)});
    ASSERT_EQ(Form->PageList()->count(), 3);
    EXPECT_EQ(Form->PageEdit()->text(), "3");
    EXPECT_EQ(Form->FileNameEdit()->text(), "c.jpg");
    EXPECT_EQ(Form->Viewer()->Kind(), TPageViewer::TPageKind::Image);

    Form->ShowPage(2);
    EXPECT_EQ(Form->FileNameEdit()->text(), "b.bmp");
    EXPECT_TRUE(Form->Action("PriorBtn")->isEnabled());
    Prompts->Answers = {"yes"};
    Form->DeletePage();
    // The page after the deleted one takes its place.
    EXPECT_EQ(Form->PageList()->count(), 2);
    EXPECT_EQ(Form->FileNameEdit()->text(), "c.jpg");
    EXPECT_EQ(Form->PageEdit()->text(), "2");

    Form->PageEdit()->setText("9");
    QTest::keyClick(Form->PageEdit(), Qt::Key_Return);
    EXPECT_EQ(Prompts->Texts().last(), "请输入合法的页码！");

    ASSERT_TRUE(Form->Save());
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 2);
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/R1_1_1_a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/R1_1_3_c.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/R1_1_2_b.bmp")));
    EXPECT_FALSE(Form->Action("SaveBtn")->isEnabled());

    // The only page of a document deleted: nothing to show, nothing to move to.
    Form->NewPrivateDoc();
    Form->AddPages({Image("d.jpg")});
    Prompts->Answers = {"yes"};
    Form->DeletePage();
    EXPECT_EQ(Form->PageList()->count(), 0);
    EXPECT_TRUE(Form->PageEdit()->text().isEmpty());
    for (const char* name : {"FirstBtn", "PriorBtn", "NextBtn", "LastBtn", "DelPageBtn"})
        EXPECT_FALSE(Form->Action(name)->isEnabled()) << name;
}

TEST_F(ImpDocWindow, UncheckingAsksAndClosingWithoutSavingKeepsTheFile) {
    Open();
    Form->NewPrivateDoc();
    Form->AddPages({Image("a.jpg")});
    ASSERT_TRUE(Form->Save());
    TImpDocCtrls* row = Form->Rows().first();

    Prompts->Answers = {"no"};
    row->CheckBox()->click();
    EXPECT_TRUE(row->Checked());
    EXPECT_EQ(Prompts->Texts().last(), "是否删除选中的要件？");

    Prompts->Answers = {"yes"};
    row->CheckBox()->click();
    EXPECT_FALSE(row->Checked());
    EXPECT_EQ(row->ImpDocNum, 0);
    // Not saved: closing is asked and cancelled, then answered No.
    Prompts->Answers = {"cancel"};
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Prompts->Texts().last(), "要件内容发生改变，是否存盘？");
    Prompts->Answers = {"no"};
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 1);
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/R1_1_1_a.jpg")));
}

TEST_F(ImpDocWindow, ViewOnlyAndOtherUsersDocuments) {
    Open();
    Form->NewPrivateDoc();
    Form->AddPages({Image("a.jpg")});
    ASSERT_TRUE(Form->Save());
    Prompts->DefaultAnswer = "no";
    Form->close();
    delete Form;
    Form = nullptr;

    // Another user may look but not delete.
    Open(kDocRights, 8);
    TImpDocCtrls* row = Form->Rows().first();
    row->CheckBox()->click();
    EXPECT_TRUE(row->Checked());
    EXPECT_EQ(Prompts->Texts().last(), "您没有权限删除该要件！");
    Form->MakeCurrent(row);
    Form->DeletePage();
    EXPECT_EQ(Prompts->Texts().last(), "您没有权限删除该要件页！");
    Form->close();
    delete Form;
    Form = nullptr;

    // Without right 12 only the documents of the case show, read-only, and pages still show.
    Open(0);
    ASSERT_EQ(Form->Rows().size(), 1);
    row = Form->Rows().first();
    EXPECT_TRUE(row->NameEdit()->isReadOnly());
    for (const char* name :
         {"NewPrvBtn", "AddMultiDocBtn", "SetDispOrderBtn", "SetPageDispOrderBtn", "NewPageBtn"})
        EXPECT_FALSE(Form->Action(name)->isEnabled()) << name;
    Form->MakeCurrent(row);
    EXPECT_EQ(Form->PageList()->count(), 1);
    EXPECT_EQ(Form->Viewer()->Kind(), TPageViewer::TPageKind::Image);
}

TEST_F(ImpDocWindow, TheOrderDialogPutsDocumentsInTheOrderChosen) {
    Open();
    for (int i = 0; i < 3; ++i)
        Form->NewPrivateDoc();
    ASSERT_TRUE(Form->Save());
    const TOrderDialogRunner previous = SetOrderDialogRunner([](TSortFormEx& form) {
        form.Prepare();
        form.SortBox()->setCurrentRow(2);
        form.MoveUp();
        form.MoveUp();
        form.Confirm();
        return true;
    });
    Form->SetDocOrder();
    SetOrderDialogRunner(previous);
    EXPECT_EQ(Names().mid(0, 3), QStringList({"+新增要件3", "+新增要件1", "+新增要件2"}));
}

}  // namespace

namespace {

TEST_F(ImpDocWindow, AnImageOperationStoresThePageAnewAtTheNextSave) {
    Open();
    Form->NewPrivateDoc();
    Form->AddPages({Image("a.bmp")});
    ASSERT_TRUE(Form->Save());
    EXPECT_FALSE(Form->Action("SaveBtn")->isEnabled());
    Form->EditImage(TImageOperation::Rotate90);
    EXPECT_EQ(Form->Viewer()->CurrentImage().size(), QSize(30, 40));
    EXPECT_TRUE(Form->Action("SaveBtn")->isEnabled());
    EXPECT_EQ(QImage(Temp.Path("case/R1_1_1_a.bmp")).size(), QSize(40, 30));
    ASSERT_TRUE(Form->Save());
    EXPECT_EQ(QImage(Temp.Path("case/R1_1_1_a.bmp")).size(), QSize(30, 40));
    EXPECT_EQ(Count("select ImpDocContentID from toRecImpDocPage"), 2);
}

}  // namespace

namespace {

TEST_F(ImpDocWindow, TheGroupTreeShowsEachParcelsDocumentsAndTheCasesOwn) {
    {
        TInSheetCtrl ctrl(*Main, *Rec);
        ctrl.BizID = 101;
        ctrl.RecItem = {1, 101, 101, kAllRights};
        ctrl.WriteOnSwitch = false;
        ASSERT_EQ(ctrl.Load(), kLoadOk);
        TInsheetGroup* parcels = ctrl.Group(11);
        ASSERT_EQ(ctrl.AddGroupRecord(parcels, 0, "宗地甲"), 1);
        ASSERT_EQ(ctrl.AddGroupRecord(parcels, 0, "宗地乙"), 2);
    }
    Open();
    QTreeWidget* tree = Form->GroupTree();
    ASSERT_TRUE(Form->Action("TreeListBtn")->isVisible());
    EXPECT_TRUE(tree->isVisible());
    // The last parcel is chosen first; a document made there belongs to it.
    ASSERT_EQ(tree->currentItem()->text(0), "宗地乙");
    EXPECT_FALSE(Form->CurRecordGUID().isEmpty());
    Form->NewPrivateDoc();
    ASSERT_TRUE(Form->Save());

    QTreeWidgetItem* first = tree->findItems("宗地甲", Qt::MatchExactly | Qt::MatchRecursive)[0];
    ASSERT_TRUE(Form->SelectGroupNode(first));
    EXPECT_EQ(Form->Docs()->Docs().size(), 0u);
    Form->NewPrivateDoc();
    // Unsaved: the clerk is asked before the next parcel shows, and says yes.
    Prompts->Answers = {"yes"};
    QTreeWidgetItem* own = tree->findItems("普通要件", Qt::MatchExactly)[0];
    ASSERT_TRUE(Form->SelectGroupNode(own));
    EXPECT_EQ(Prompts->Texts().last(), "要件内容发生改变，是否存盘？");
    EXPECT_EQ(Form->Docs()->Docs().size(), 0u);
    EXPECT_EQ(Count("select count(*) from toRecImpDoc where RecordGUID is not null"), 2);
    EXPECT_EQ(Count("select count(distinct RecordGUID) from toRecImpDoc"), 2);

    // "输出要件列表" lists each parcel's documents under it, whichever node is chosen, and
    // opens the workbook with the desktop's program; the case's own documents are left out.
    QStringList opened;
    TProgramLauncher previous =
        SetProgramLauncher([&](const QString& program, const QStringList& args, int, bool) {
            if (program != u"xdg-mime")
                opened << args.value(0);
            return TLaunchResult{true, true, 0, program == u"xdg-mime" ? "calc.desktop\n" : ""};
        });
    Form->Action("BtnExportImpDocs")->trigger();
    SetProgramLauncher(std::move(previous));
    ASSERT_EQ(opened.size(), 1) << Prompts->Texts().join("\n").toStdString();
    QString error;
    auto book = TWorkbook::Open(opened[0], &error);
    ASSERT_TRUE(book) << error.toStdString();
    TSheetCells cells;
    ASSERT_TRUE(book->ReadSheet(0, &cells, &error));
    EXPECT_EQ(cells.Cell(2, 0), "宗地");
    EXPECT_EQ(cells.Cell(3, 0), "宗地甲");
    EXPECT_EQ(cells.Cell(4, 0), "宗地乙");
    EXPECT_EQ(cells.Cell(4, 1), "2");
    EXPECT_EQ(cells.Cell(5, 0), "");
    QFile::remove(opened[0]);
}

}  // namespace

namespace {

TEST_F(ImpDocWindow, ADamagedPageIsToldAndTheWindowGoesOn) {
    Open();
    Form->NewPrivateDoc();
    Temp.Write("broken.jpg", "not a picture");
    Temp.Write("broken.pdf", "%PDF-1.4 not really");
    Form->AddPages({Temp.Path("broken.jpg"), Temp.Path("broken.pdf"), Image("good.jpg")});
    Prompts->Records.clear();
    Form->ShowPage(1);
    Form->ShowPage(2);
    EXPECT_EQ(Prompts->Texts(), QStringList({"该要件对应的文件已不存在或不可访问！",
                                             "该要件对应的文件已不存在或不可访问！"}));
    Form->ShowPage(3);
    EXPECT_EQ(Form->Viewer()->Kind(), TPageViewer::TPageKind::Image);
    EXPECT_EQ(Form->FileNameEdit()->text(), "good.jpg");
}

}  // namespace

namespace {

TEST_F(ImpDocWindow, PrintingTheDocumentPrintsItsPicturesEachAsAJob) {
    Open();
    EXPECT_TRUE(QDir().mkpath(Temp.Path("out")));
    const TPrinterDialog previous = SetPrinterDialog([this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Temp.Path("out/页.pdf"));
        return true;
    });
    Form->PrintCurrent();
    EXPECT_EQ(Prompts->Texts(), QStringList{"未选择打印的要件！"});
    Form->NewPrivateDoc();
    Temp.Write("说明.pdf", "%PDF-1.4");
    Form->AddPages({Image("a.jpg"), Temp.Path("说明.pdf"), Image("b.bmp")});
    Prompts->Records.clear();
    Prompts->Answers = {"yes"};
    Form->PrintCurrent();
    SetPrinterDialog(previous);
    ASSERT_FALSE(Prompts->Texts().isEmpty());
    EXPECT_EQ(Prompts->Texts().first(),
              "以下格式的文件不支持打印：\n\rR1_1_2_说明.pdf\n\r是否继续？");
    EXPECT_EQ(QDir(Temp.Path("out")).entryList(QDir::Files).size(), 2);
}

}  // namespace

namespace {

// SANE's "test" back end with one device (or none), configured in the test's folder.
void ConfigureTestScanner(const TTempFolder& temp, bool device) {
    ConfigureSane(temp, device ? "test\n" : "",
                  "number_of_devices 1\nmode Gray\ndepth 8\nbr_x 80.0\nbr_y 100.0\n");
}

}  // namespace

TEST_F(ImpDocWindow, ScanningAddsEveryPageOfTheFeederToTheCurrentDocument) {
    {
        TScanner probe;
        if (!probe.LibraryLoaded())
            GTEST_SKIP() << "the SANE library is not installed";
    }
    const QString oldAppPath = AppPath();
    SetAppPath(Temp.Path());
    Open();
    ConfigureTestScanner(Temp, true);
    Form->Action("ScanBtn")->trigger();
    EXPECT_EQ(Prompts->Texts(), QStringList({"没有选中要添加的要件项！"}));
    Prompts->Records.clear();

    Form->NewPrivateDoc();
    Form->AddPages({Image("a.jpg")});
    bool noticeShown = false;
    QTimer::singleShot(0, [&] {
        noticeShown = qobject_cast<TImpDocScanForm*>(QApplication::activeModalWidget());
    });
    Form->Action("ScanBtn")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join("\n").toStdString();
    // The test device's feeder holds ten sheets; they follow the page already there.
    ASSERT_EQ(Form->PageList()->count(), 11);
    EXPECT_EQ(Form->FileNameEdit()->text(), "S11.jpg");
    const TImpDoc* doc = Form->Docs()->Docs().back().get();
    EXPECT_EQ(doc->Pages[1]->FileName, QString("R1_%1_2_S2.jpg").arg(doc->ImpDocNum));
    ASSERT_TRUE(Form->Save());
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 11);

    // The scanner chosen is kept for the next scans.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    Form->Action("SelTWAINBtn")->trigger();
    EXPECT_EQ(DefaultScanner(AppPath()), "test:0");

    // A feeder that breaks down on its third sheet: told, and the two sheets before are in.
    ConfigureSane(Temp, "filorafault\n", QByteArray(), "ok,ok,fail");
    Prompts->Records.clear();
    Form->Action("ScanBtn")->trigger();
    EXPECT_EQ(Prompts->Texts(), QStringList({"找不到扫描仪!请确定扫描仪已正确连接并已准备好"}));
    EXPECT_EQ(Form->PageList()->count(), 13);
    EXPECT_EQ(Form->FileNameEdit()->text(), "S13.jpg");

    ConfigureTestScanner(Temp, false);
    Prompts->Records.clear();
    Form->Action("ScanBtn")->trigger();
    EXPECT_EQ(Prompts->Texts(), QStringList({"扫描仪输入设备还没有配置，请先配置扫描仪"}));
    UnconfigureSane();
    if (!oldAppPath.isEmpty())
        SetAppPath(oldAppPath);
}

namespace {

QStringList ListTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int Shade(const QString& path) {
    const QImage image(path);
    return image.isNull() ? -1 : qGray(image.pixel(image.width() / 2, image.height() / 2));
}

}  // namespace

// "高速扫描": three sheets scanned on both sides come back numbered as the turned stack
// arrives, are bound into one PDF and stored as the document's next page.
TEST_F(ImpDocWindow, ScanAndBindStoresBothSidesOfTheSheetsAsOnePdfPage) {
    {
        TScanner probe;
        if (!probe.LibraryLoaded())
            GTEST_SKIP() << "the SANE library is not installed";
    }
    const QString oldAppPath = AppPath();
    SetAppPath(Temp.Path());
    // Each pass of the feeder gives three sheets, shaded 0x40, 0x60, 0x80 in feeding order.
    ConfigureSane(Temp, "filorafault\n", QByteArray(), "ok,ok,ok");
    Open();
    Form->NewPrivateDoc();
    Form->AddPages({Image("a.jpg")});
    ASSERT_TRUE(Form->Save());
    const int num = Form->CurrentDoc()->ImpDocNum;

    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TScanDocForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        driven = true;
        EXPECT_EQ(w->windowTitle(), "业务文档处理工具");
        EXPECT_EQ(w->ScannerBox()->count(), 1);
        w->TwoSidedButton()->setChecked(true);
        Prompts->Answers = {"yes"};  // the stack turned over
        w->NewScan();
        EXPECT_EQ(Prompts->Texts(),
                  QStringList({"如果要继续扫描另一面，请将文件翻转放好后，然后再继续扫描。\r    "
                               "请确认是否继续扫描另一面。"}));
        QStringList names;
        for (int n = 1; n <= 6; ++n)
            names << QString("新增要件%1_%2.jpg").arg(num).arg(n);
        EXPECT_EQ(ListTexts(w->ImageList()), names);
        // Fronts 1, 3, 5; the backs of the last sheet first: 6, 4, 2.
        const QString folder = Temp.Path(QString("RecJpgPdf/1/%1/").arg(num));
        QList<int> shades;
        for (int n = 1; n <= 6; ++n)
            shades << Shade(folder + QString("新增要件%1_%2.jpg").arg(num).arg(n));
        EXPECT_EQ(shades, QList<int>({0x40, 0x80, 0x60, 0x60, 0x80, 0x40}));
        // Bound at once, as "扫描成PDF" asks; the store button waits for the clerk.
        EXPECT_EQ(ListTexts(w->FileList()), QStringList{QString("新增要件%1.pdf").arg(num)});
        EXPECT_TRUE(w->Action("StoreBtn")->isEnabled());
        EXPECT_TRUE(w->Store());
        EXPECT_FALSE(w->Action("StoreBtn")->isEnabled());
        w->close();
    });
    Form->ScanAndBind();
    ASSERT_TRUE(driven);
    UnconfigureSane();
    const TImpDoc* doc = Form->CurrentDoc();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Pages.size(), 2u);
    EXPECT_EQ(doc->Pages[1]->FileName, QString("R1_%1_2_新增要件%1.pdf").arg(num));
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 2);
    EXPECT_EQ(Form->PageList()->count(), 2);
    QFile stored(Temp.Path(QString("case/R1_%1_2_新增要件%1.pdf").arg(num)));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().startsWith("%PDF-"));
    if (!oldAppPath.isEmpty())
        SetAppPath(oldAppPath);
}

// The window without a case: pictures brought in and numbered on, what cannot be bound told,
// a new start asked first, the pop-up commands written back to the files.
TEST(ScanDocForm, PicturesAreBroughtInNumberedBoundAndEdited) {
    TScopedPrompts prompts;
    TTempFolder temp;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(temp.Path("一.jpg"));
    picture.save(temp.Path("二.jpg"));
    temp.Write("说明.png", "png");
    QDir().mkpath(temp.Path("pics"));

    TScanDocForm w;
    EXPECT_FALSE(w.Action("StoreBtn")->isVisible());
    prompts->Answers = {temp.Path("pics")};
    w.AppendImages({temp.Path("一.jpg"), temp.Path("说明.png")});
    w.AppendImages({temp.Path("二.jpg")});
    EXPECT_EQ(ListTexts(w.ImageList()), QStringList({"1_1.jpg", "2_2.png", "3_3.jpg"}));
    EXPECT_TRUE(w.Pages()->BaseName().startsWith("Temp_"));

    // The unchecked picture stays out; the PNG is told; the name typed is the PDF's.
    w.ImageList()->item(2)->setCheckState(Qt::Unchecked);
    w.CustomNameBox()->setChecked(true);
    prompts->Records.clear();
    prompts->Answers = {"宗地图"};
    const QString pdf = w.Bind();
    EXPECT_EQ(pdf, temp.Path("pics/宗地图.pdf"));
    EXPECT_EQ(prompts->Texts(),
              QStringList({"PDF名称", TScanBindPages::SkippedText({temp.Path("pics/2_2.png")})}));
    for (int i = 0; i < w.ImageList()->count(); ++i)
        w.ImageList()->item(i)->setCheckState(Qt::Unchecked);
    prompts->Records.clear();
    EXPECT_TRUE(w.Bind().isEmpty());
    EXPECT_EQ(prompts->Texts(), QStringList({"请选择要装订的图片"}));

    // Turned and deleted from the pop-up menu, at once in the file.
    w.ImageList()->setCurrentRow(0);
    w.EditShownImage(TImageOperation::Rotate90);
    EXPECT_EQ(QImage(temp.Path("pics/1_1.jpg")).size(), QSize(20, 40));
    prompts->Records.clear();
    prompts->Answers = {"yes"};
    w.DeleteShownImage();
    EXPECT_EQ(prompts->Texts(), QStringList({"删除操作不可恢复，请确认是否真的要删除该页！"}));
    EXPECT_EQ(ListTexts(w.ImageList()), QStringList({"2_2.png", "3_3.jpg"}));

    // A new start asks, and "否" keeps everything.
    prompts->Records.clear();
    prompts->Answers = {"no"};
    w.NewImages({temp.Path("一.jpg")});
    EXPECT_EQ(prompts->Texts(), QStringList({"该操作要清空当前选中要件所对应的所有JPG图像及PDF"
                                             "文件，请确认是否继续执行该操作！"}));
    EXPECT_EQ(ListTexts(w.ImageList()).size(), 2);
    prompts->Answers = {"yes"};
    w.NewImages({temp.Path("一.jpg")});
    // The PNG is no JPG and stays; numbering goes on after it.
    EXPECT_EQ(ListTexts(w.ImageList()), QStringList({"2_2.png", "3_3.jpg"}));
    EXPECT_FALSE(QFile::exists(pdf));

    const struct {
        const char* Text;
        const char* Message;
    } percents[] = {
        {"abc", "abc 不是一个有效的正整数！"}, {"1001", "取值范围为0-1000！"}, {"250", ""}};
    for (const auto& p : percents) {
        prompts->Records.clear();
        w.SetPercentText(p.Text);
        EXPECT_EQ(prompts->Texts().join(""), QString::fromUtf8(p.Message)) << p.Text;
    }
}
