// The documents window beside the input window of the same case, as the clerk goes between
// them: each with its own working copies, the sheet's check boxes adding and removing
// documents with their pages, and numbers taken meanwhile by the other window.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/sort_form.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "impdoc/imp_docs.h"
#include "impdoc/windows/imp_doc_form.h"
#include "in_sheet_window_fixture.h"
#include "platform/db/database.h"
#include "workspace/act_items.h"
#include "workspace/imp_doc_panel.h"
#include "workspace/in_sheet_edit_form.h"
#include "workspace_fixture.h"

namespace {

class DocumentsBesideSheets : public InSheetWindowFixture {
  protected:
    void SetUp() override {
        InSheetWindowFixture::SetUp();
        RegisterCaseActions();
        RegisterImpDocForm();
        SetCurReportFile(Temp.Path("case.mdb"));
        UserID = 7;
        // The mortgage application, with its box "已提交土地权属证书" of the land certificate.
        OpenWindow(102, [this](TInSheetEditForm* form) { Host.AddMDIChild(form); });
        ASSERT_TRUE(Find("抵押登记申请书"));
        Form->Tree()->setCurrentItem(Find("抵押登记申请书"));
        ASSERT_EQ(Current()->InSheetID, 1021);
        // Its required inputs, so that "存盘" saves it.
        Current()->FieldByID(102101)->WriteText("张三");
        Current()->FieldByID(102103)->WriteText("某某银行");
        Form->Notify(TInSheetEditForm::kSaveAllQuiet, 1);
        Prompts->Records.clear();
    }
    void TearDown() override {
        Prompts->DefaultAnswer = "no";
        Host.Area.closeAllSubWindows();
        InSheetWindowFixture::TearDown();
    }
    // "填写要件" of the input window: the documents window, in the frame beside it.
    TImpDocForm* OpenDocuments() {
        Form->Action("ImpDocBtn")->trigger();
        for (QObject* w : Host.MDIChildren())
            if (auto* docs = qobject_cast<TImpDocForm*>(w))
                return docs;
        return nullptr;
    }
    // The sheet's box of the land certificate, clicked, and the sheet saved ("存盘").
    void TickCertificate(bool ticked) {
        auto* box = Form->findChild<QCheckBox*>("ckYTJTDZ");
        ASSERT_TRUE(box);
        if (box->isChecked() != ticked)
            box->click();
        Form->Action("SaveBtn")->trigger();
        ASSERT_EQ(Form->Controller()->ModifiedCount, 0)
            << Prompts->Texts().join("\n").toStdString();
    }
    QString Image(const QString& name, int w = 40, int h = 30) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkYellow);
        img.save(Temp.Path(name));
        return Temp.Path(name);
    }
    QStringList Column(const QString& sql) const {
        const TRecordSet rs = Data->RecConn()->QueryNative(sql);
        QStringList out;
        for (int r = 0; r < rs.RowCount(); ++r)
            out << rs.Value(r, 0).toString();
        return out;
    }
    TImpDocCtrls* RowNamed(TImpDocForm* docs, const QString& name) const {
        for (TImpDocCtrls* r : docs->Rows())
            if (r->Name() == name)
                return r;
        return nullptr;
    }

    TFakeHost Host;
};

}  // namespace

// Each window fetches pages into a working folder of its own: the panel's "刷新" throws away
// its copies only, and a page the documents window turned meanwhile is saved turned.
TEST_F(DocumentsBesideSheets, ThePanelsRefreshLeavesThePageTheDocumentsWindowTurned) {
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("a.jpg")});
    ASSERT_TRUE(docs->Save());
    docs->close();

    TImpDocPanel* panel = Form->DocPanel();
    ASSERT_EQ(panel->Tree()->topLevelItemCount(), 1);
    panel->ShowDocument(panel->Tree()->topLevelItem(0));
    ASSERT_EQ(panel->PageList()->count(), 1);

    docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->MakeCurrent(docs->Rows().first());
    docs->EditImage(TImageOperation::Rotate90);
    panel->RefreshButton()->click();
    Prompts->Records.clear();
    EXPECT_TRUE(docs->Save()) << Prompts->Texts().join("\n").toStdString();
    EXPECT_EQ(QImage(Temp.Path("case/R1_1_1_a.jpg")).size(), QSize(30, 40));
    EXPECT_FALSE(docs->Action("SaveBtn")->isEnabled());
}

// Pages belong to their document: clearing the sheet's box takes them and their files along,
// and ticking it again gives a document without pages.
TEST_F(DocumentsBesideSheets, ClearingADocumentsBoxTakesItsPagesAlong) {
    TickCertificate(true);
    EXPECT_EQ(Column("select ImpDocName from toRecImpDoc"), QStringList{"国有土地使用证"});
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    TImpDocCtrls* row = RowNamed(docs, "国有土地使用证");
    ASSERT_TRUE(row && row->Checked());
    docs->MakeCurrent(row);
    docs->AddPages({Image("土地证.jpg")});
    ASSERT_TRUE(docs->Save());
    docs->close();
    ASSERT_TRUE(QFileInfo::exists(Temp.Path("case/R1_1_1_土地证.jpg")));

    TickCertificate(false);
    EXPECT_TRUE(Column("select ImpDocNum from toRecImpDoc").isEmpty());
    EXPECT_TRUE(Column("select ImpDocNum from toRecImpDocPage").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/R1_1_1_土地证.jpg")));

    TickCertificate(true);
    EXPECT_EQ(Column("select ImpDocName from toRecImpDoc"), QStringList{"国有土地使用证"});
    EXPECT_TRUE(Column("select ImpDocNum from toRecImpDocPage").isEmpty());
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join("\n").toStdString();
}

// The documents window was open when the sheet's box added document 1: the document added in
// the window takes the next number as it is saved, and stays the current one.
TEST_F(DocumentsBesideSheets, ANumberTakenMeanwhileByTheSheetIsNotTakenAgain) {
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    TickCertificate(true);
    docs->NewPrivateDoc();
    docs->AddPages({Image("a.jpg")});
    Prompts->Records.clear();
    ASSERT_TRUE(docs->Save()) << Prompts->Texts().join("\n").toStdString();
    EXPECT_EQ(Column("select ImpDocNum || ':' || ImpDocName from toRecImpDoc order by ImpDocNum"),
              QStringList({"1:国有土地使用证", "2:新增要件1"}));
    EXPECT_EQ(Column("select ImpDocStorageLoc from toRecImpDocPage"),
              QStringList{"case\\R1_2_1_a.jpg"});
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/R1_2_1_a.jpg")));
    ASSERT_TRUE(docs->CurrentDoc());
    EXPECT_EQ(docs->CurrentDoc()->ImpDocName, "新增要件1");
    EXPECT_EQ(docs->PageList()->count(), 1);
}

// A report file that refuses the rows is told in a sentence; the statement goes to the log.
TEST_F(DocumentsBesideSheets, ARefusedSaveIsToldWithoutItsStatement) {
    Data->RecConn()->ExecuteNative(
        "create trigger refuse before insert on toRecImpDocPage begin "
        "select raise(abort, 'refused by the test'); end");
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("a.jpg")});
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    Prompts->Records.clear();
    EXPECT_FALSE(docs->Save());
    qInstallMessageHandler(previous);
    ASSERT_EQ(Prompts->Texts().size(), 1);
    EXPECT_EQ(Prompts->Texts()[0], "要件保存失败：报件文件不能写入。详细原因已记入日志。");
    EXPECT_TRUE(logged.join("\n").contains("refused by the test"))
        << logged.join("\n").toStdString();
    // Nothing of it was kept, and the window still holds the page to save.
    EXPECT_TRUE(Column("select ImpDocNum from toRecImpDoc").isEmpty());
    EXPECT_TRUE(docs->Action("SaveBtn")->isEnabled());
    EXPECT_EQ(docs->PageList()->count(), 1);
}

// After the order of the pages is confirmed, the documents window stays the one in front.
TEST_F(DocumentsBesideSheets, ThePageOrderKeepsTheDocumentsWindowInFront) {
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("a.jpg"), Image("b.jpg")});
    ASSERT_TRUE(docs->Save());
    docs->Rows().first()->CheckBox()->setFocus();
    ASSERT_EQ(Host.Area.activeSubWindow()->widget(), docs);
    const TOrderDialogRunner previous = SetOrderDialogRunner([](TSortFormEx& form) {
        form.Prepare();
        form.SortBox()->setCurrentRow(1);
        form.MoveUp();
        form.Confirm();
        return true;
    });
    docs->SetPageOrder();
    SetOrderDialogRunner(previous);
    EXPECT_EQ(docs->FileNameEdit()->text(), "b.jpg");
    ASSERT_TRUE(Host.Area.activeSubWindow());
    EXPECT_EQ(Host.Area.activeSubWindow()->widget(), docs);
}
