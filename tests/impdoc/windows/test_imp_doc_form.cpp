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
    TImpDocForm* Open(quint64 rights = kDocRights, int userID = 7, int biz = 101,
                      const QString& report = QString()) {
        Rec.reset();
        const QString file = report.isEmpty() ? Temp.Path("case.mdb") : report;
        Data = std::make_unique<TDataMain>();
        Data->ConnectMain(Config->Path("Filora.MDB"));
        Data->ConnectRec(file);
        SetCurReportFile(file);
        Form = new TImpDocForm();
        Form->RecData().UserID = userID;
        TRecItem* item = Form->RecData().AddItem(1);
        item->BizID = biz;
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
    // Parcels (the records of group 11) of the case, before the window opens.
    void AddParcels(const QStringList& names) {
        TInSheetCtrl ctrl(*Main, *Rec);
        ctrl.BizID = 101;
        ctrl.RecItem = {1, 101, 101, kAllRights};
        ctrl.WriteOnSwitch = false;
        ASSERT_EQ(ctrl.Load(), kLoadOk);
        for (const QString& name : names)
            ASSERT_GT(ctrl.AddGroupRecord(ctrl.Group(11), 0, name), 0);
    }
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
    AddParcels({"宗地甲", "宗地乙"});
    Open();
    QTreeWidget* tree = Form->GroupTree();
    ASSERT_TRUE(Form->Action("TreeListBtn")->isVisible());
    EXPECT_TRUE(tree->isVisible());
    // The case's own documents are shown first; a document made on a parcel belongs to it.
    ASSERT_EQ(tree->currentItem()->text(0), "普通要件");
    EXPECT_TRUE(Form->CurRecordGUID().isEmpty());
    ASSERT_TRUE(
        Form->SelectGroupNode(tree->findItems("宗地乙", Qt::MatchExactly | Qt::MatchRecursive)[0]));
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
        const QString folder = w->Pages()->Folder() + "/";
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

namespace {

// A scripted service that also keeps the filter of the file dialogs, and what a callback sees
// while a question is asked.
class TWatchingPrompts : public TScriptedPrompts {
  public:
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons,
                      const QString& caption) override {
        if (WhileAsked)
            Seen << WhileAsked();
        return TScriptedPrompts::Ask(kind, text, buttons, caption);
    }
    QStringList OpenFiles(const QString& caption, const QString& folder,
                          const QString& filter) override {
        Filters << filter;
        return TScriptedPrompts::OpenFiles(caption, folder, filter);
    }
    std::function<QString()> WhileAsked;
    QStringList Seen;
    QStringList Filters;
};

// Puts a service in place for the life of the guard.
struct TUsePrompts {
    explicit TUsePrompts(std::unique_ptr<TPrompts> prompts)
        : Previous(SetPrompts(std::move(prompts))) {}
    ~TUsePrompts() { SetPrompts(std::move(Previous)); }
    std::unique_ptr<TPrompts> Previous;
};

// The rows of the window as "number:name" of the checked ones, in the order shown.
QStringList Numbered(const TImpDocForm& form) {
    QStringList out;
    for (TImpDocCtrls* r : form.Rows())
        if (r->Checked())
            out << r->NumberText() + ":" + r->Name();
    return out;
}

}  // namespace

// Rows ticked out of order and a document added at the top keep, once saved, the numbers
// they showed: the number shown is the document's place in the list of the file.
TEST_F(ImpDocWindow, TheNumberShownIsTheNumberSaved) {
    Open();
    Form->Rows()[4]->CheckBox()->click();
    Form->Rows()[1]->CheckBox()->click();
    Form->NewPrivateDoc();
    const QStringList shown = Numbered(*Form);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith("1:新增要件")) << shown.join(" ").toStdString();
    ASSERT_TRUE(Form->Save());
    EXPECT_EQ(Numbered(*Form), shown);
    Prompts->DefaultAnswer = "no";
    Form->close();
    delete Form;
    Open();
    EXPECT_EQ(Numbered(*Form), shown);
}

// What the tool bar offers follows what is shown: nothing to add pages to once the current
// document is deleted, no percent without a picture, and the file dialog of "添加页" opens on
// every file and knows PDF.
TEST_F(ImpDocWindow, TheCommandsFollowWhatIsShown) {
    Open();
    auto watching = std::make_unique<TWatchingPrompts>();
    TWatchingPrompts* prompts = watching.get();
    const TUsePrompts use(std::move(watching));
    Form->NewPrivateDoc();
    Temp.Write("说明.txt", "text");
    prompts->Answers = {Image("a.jpg") + "\n" + Temp.Path("说明.txt")};
    Form->Action("NewPageBtn")->trigger();
    ASSERT_EQ(prompts->Filters.size(), 1);
    EXPECT_TRUE(prompts->Filters[0].startsWith("所有文件 (*);;"))
        << prompts->Filters[0].toStdString();
    EXPECT_TRUE(prompts->Filters[0].contains("*.pdf"));
    ASSERT_EQ(Form->PageList()->count(), 2);
    Form->ShowPage(1);
    EXPECT_FALSE(Form->PercentEdit()->text().isEmpty());
    Form->ShowPage(2);
    EXPECT_TRUE(Form->PercentEdit()->text().isEmpty());

    prompts->Answers = {"yes"};
    Form->CurrentRow()->CheckBox()->click();
    EXPECT_FALSE(Form->CurrentDoc());
    EXPECT_FALSE(Form->Action("NewPageBtn")->isEnabled());
}

// The highlight of the group tree stays on the node shown while the clerk is asked whether to
// save, and there when the clerk stays.
TEST_F(ImpDocWindow, TheGroupTreeAsksBeforeItsHighlightMoves) {
    AddParcels({"宗地甲"});
    Open();
    QTreeWidget* tree = Form->GroupTree();
    ASSERT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->currentItem()->text(0), "普通要件");
    QApplication::processEvents();
    auto watching = std::make_unique<TWatchingPrompts>();
    TWatchingPrompts* prompts = watching.get();
    const TUsePrompts use(std::move(watching));
    prompts->WhileAsked = [tree] { return tree->currentItem()->text(0); };
    Form->NewPrivateDoc();
    QTreeWidgetItem* parcel = tree->findItems("宗地甲", Qt::MatchExactly | Qt::MatchRecursive)[0];
    prompts->Answers = {"cancel"};
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(parcel).center());
    EXPECT_EQ(prompts->Texts(), QStringList{"要件内容发生改变，是否存盘？"});
    EXPECT_EQ(prompts->Seen, QStringList{"普通要件"});
    EXPECT_EQ(tree->currentItem()->text(0), "普通要件");
    EXPECT_EQ(Form->Docs()->Docs().size(), 1u);

    prompts->Answers = {"no"};
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(parcel).center());
    EXPECT_EQ(prompts->Seen, QStringList({"普通要件", "普通要件"}));
    EXPECT_EQ(tree->currentItem()->text(0), "宗地甲");
    EXPECT_TRUE(Form->Docs()->Docs().empty());
}

TEST_F(ImpDocWindow, AGroupOfRecordsWithoutItsDisplaySheetIsTold) {
    Main->Execute("update tcGroupDisplayField set GroupID = -11 where GroupID = 11");
    Open();
    Main->Execute("update tcGroupDisplayField set GroupID = 11 where GroupID = -11");
    EXPECT_EQ(Prompts->Texts(), QStringList{"表单分组加载出错，未配置关联组的显示表单！"});
    EXPECT_FALSE(Form->Action("TreeListBtn")->isVisible());
    EXPECT_EQ(Form->GroupTree()->topLevelItemCount(), 0);
}

namespace {

TSheetCells ExportedCells(TImpDocForm& form, const QString& file) {
    TSheetCells cells;
    const QString error = form.ExportDocList(file);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QString problem;
    auto book = TWorkbook::Open(file, &problem);
    EXPECT_TRUE(book) << problem.toStdString();
    if (book)
        EXPECT_TRUE(book->ReadSheet(0, &cells, &problem)) << problem.toStdString();
    return cells;
}

}  // namespace

// A document that a sheet's check box put on the list is one copy in the list as in the
// window; a business whose first group holds no records lists the case's documents.
TEST_F(ImpDocWindow, TheListShowsWhatTheWindowShows) {
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) values (1, 1, 10103, "
        "'国有建设用地使用权出让合同')");
    Open();
    ASSERT_EQ(Form->Rows().first()->Count(), 1);
    TSheetCells cells = ExportedCells(*Form, Temp.Path("101.xlsx"));
    EXPECT_EQ(cells.Cell(2, 2), "要件份数");
    EXPECT_EQ(cells.Cell(3, 1), "国有建设用地使用权出让合同");
    EXPECT_EQ(cells.Cell(3, 2), "1");
    Prompts->DefaultAnswer = "no";
    Form->close();
    delete Form;

    // Business 103 begins with a tab group.
    Open(kDocRights, 7, 103);
    cells = ExportedCells(*Form, Temp.Path("103.xlsx"));
    EXPECT_EQ(cells.Cell(2, 0), "要件编号");
    EXPECT_EQ(cells.Cell(3, 0), "1");
    EXPECT_EQ(cells.Cell(3, 1), "国有建设用地使用权出让合同");
}

// A file whose page number stood before the batch moves past the pages that stood before; one
// whose number was free keeps it.
TEST_F(ImpDocWindow, ABatchShiftsOnlyThePagesThatStoodBefore) {
    Open();
    Temp.Write("批/身份证明（正本-1）_甲.jpg", "1");
    Temp.Write("批/身份证明（正本-2）_乙.jpg", "2");
    Prompts->Answers = {Temp.Path("批/身份证明（正本-1）_甲.jpg") + "\n" +
                        Temp.Path("批/身份证明（正本-2）_乙.jpg")};
    Form->Action("AddMultiDocBtn")->trigger();
    Temp.Write("批/身份证明（正本-1）_新.jpg", "new");
    Temp.Write("批/身份证明（正本-3）_丙.jpg", "3");
    Prompts->Records.clear();
    Prompts->Answers = {Temp.Path("批/身份证明（正本-1）_新.jpg") + "\n" +
                            Temp.Path("批/身份证明（正本-3）_丙.jpg"),
                        "yes"};
    Form->Action("AddMultiDocBtn")->trigger();
    EXPECT_EQ(Prompts->Records.size(), 2);  // the files, and the page that stood before
    QStringList pages;
    const TRecordSet rs = Data->RecConn()->QueryNative(
        "select ImpDocPage || ':' || ImpDocStorageLoc from toRecImpDocPage order by ImpDocPage");
    for (int r = 0; r < rs.RowCount(); ++r)
        pages << rs.Value(r, 0).toString();
    EXPECT_EQ(pages, QStringList({"1:case\\R1_1_1_身份证明（正本-1）_甲.jpg",
                                  "2:case\\R1_1_2_身份证明（正本-2）_乙.jpg",
                                  "3:case\\R1_1_3_身份证明（正本-3）_丙.jpg",
                                  "4:case\\R1_1_4_身份证明（正本-1）_新.jpg"}));
}

// A name too long for the file system is shortened when stored, keeping its page's prefix and
// its extension, and the pages added with it are stored too.
TEST_F(ImpDocWindow, ALongFileNameIsStoredShortened) {
    Open();
    Form->NewPrivateDoc();
    const QString longName = QString(80, QChar(0x5B97)) + ".jpg";  // 宗… 244 bytes
    ASSERT_GT(longName.toUtf8().size(), 230);
    const QString path = Image(longName);
    ASSERT_TRUE(QFileInfo::exists(path));
    Form->AddPages({path, Image("b.jpg")});
    ASSERT_EQ(Form->PageList()->count(), 2);
    Prompts->Records.clear();
    ASSERT_TRUE(Form->Save()) << Prompts->Texts().join("\n").toStdString();
    const QStringList stored = QDir(Temp.Path("case")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.contains("R1_1_2_b.jpg"));
    const QString shortened = stored.filter("R1_1_1_").value(0);
    EXPECT_TRUE(shortened.endsWith(".jpg"));
    EXPECT_LE(shortened.toUtf8().size(), 200);
    EXPECT_TRUE(shortened.startsWith("R1_1_1_" + QString(40, QChar(0x5B97))));
    Form->ShowPage(1);
    EXPECT_EQ(Form->Viewer()->Kind(), TPageViewer::TPageKind::Image);
}

// The pictures the scan-and-bind window keeps for a document belong to that window of that
// report file: they go when it closes, and another case with the same numbers never sees them.
TEST_F(ImpDocWindow, ScansOfOneCaseAreNeverOfferedInAnother) {
    Open();
    Form->NewPrivateDoc();
    ASSERT_TRUE(Form->Save());
    QFile::copy(Temp.Path("case.mdb"), Temp.Path("other.mdb"));
    QString folder;
    int listed = -1;
    const auto bind = [&](const QStringList& add) {
        listed = -1;
        QTimer::singleShot(0, [&, add] {
            auto* w = qobject_cast<TScanDocForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            listed = w->ImageList()->count();
            folder = w->Pages()->Folder();
            w->AppendImages(add);
            w->close();
        });
        Form->ScanAndBind();
    };
    bind({Image("p1.jpg")});
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    Prompts->DefaultAnswer = "no";
    Form->close();
    delete Form;

    Open(kDocRights, 7, 101, Temp.Path("other.mdb"));
    Form->MakeCurrent(Form->Rows().first());
    bind({});
    EXPECT_EQ(listed, 0);
}
