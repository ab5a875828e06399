/*
 * Builds and drives a read-only view of a case's documents, split between two parents: a tree part
 * with a refresh button and the document list, and a preview part with a page list, zoom buttons
 * and a page viewer. Prepare creates the TImpDocCase and lists its documents. Choosing a tree node
 * runs ShowDocument, which fills the page list, emits PreviewWanted and shows page 1. ShowPage and
 * OpenShownPage look the shown document up again through ShownDocNum_ instead of keeping a pointer
 * to it. While Docs_ is null, every public entry returns without doing anything.
 */
#include "workspace/imp_doc_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "impdoc/imp_docs.h"
#include "impdoc/views/associated_program.h"
#include "impdoc/views/file_icon_cache.h"
#include "impdoc/views/page_viewer.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"

namespace {

// Each tree node keeps its document number under this role; ShowDocument passes it to Docs_->Doc
// to find the document.
constexpr int kRoleDocNum = Qt::UserRole + 1;

}  // namespace

// The QObject parent is treeParent, while the preview widgets belong to previewParent. The icon
// cache is built in the initializer list because the viewer below takes its raw pointer.
TImpDocPanel::TImpDocPanel(QWidget* treeParent, QWidget* previewParent)
    : QObject(treeParent), Icons_(std::make_unique<TFileIconCache>()) {
    TreePart_ = new QWidget(treeParent);
    TreePart_->setObjectName(QStringLiteral("ImpDocPanel"));
    auto* left = new QVBoxLayout(TreePart_);
    left->setContentsMargins(0, 2, 0, 0);
    left->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("要件列表"), TreePart_), 1);
    Refresh_ = new QPushButton(QStringLiteral("刷新"), TreePart_);
    Refresh_->setObjectName(QStringLiteral("cxButton1"));
    head->addWidget(Refresh_);
    left->addLayout(head);
    Tree_ = new QTreeWidget(TreePart_);
    Tree_->setObjectName(QStringLiteral("ImpDocTree"));
    Tree_->setHeaderHidden(true);
    left->addWidget(Tree_, 1);

    PreviewPart_ = new QWidget(previewParent);
    PreviewPart_->setObjectName(QStringLiteral("ImpPagePanel"));
    auto* right = new QVBoxLayout(PreviewPart_);
    right->setContentsMargins(0, 0, 0, 0);
    Caption_ = new QLabel(QStringLiteral("该要件没有附件。"), PreviewPart_);
    right->addWidget(Caption_);
    auto* zoom = new QHBoxLayout;
    auto* split = new QSplitter(Qt::Horizontal, PreviewPart_);
    PageList_ = new QListWidget(split);
    PageList_->setObjectName(QStringLiteral("PageList"));
    PageList_->setIconSize(QSize(16, 16));
    Viewer_ = new TPageViewer(split, Icons_.get());
    split->setStretchFactor(1, 1);
    // The page list starts at 180 px and the viewer at 600 px. Stretch factor 1 on index 1 gives
    // any extra width to the viewer.
    split->setSizes({180, 600});
    // Each entry ties an object name and a caption to a TPageViewer slot through a member pointer;
    // the loop below connects the button's click straight to that slot.
    const struct {
        const char* Name;
        const char* Caption;
        void (TPageViewer::*Run)();
    } buttons[] = {{"ViewBtn1", "放大", &TPageViewer::ZoomIn},
                   {"ViewBtn2", "缩小", &TPageViewer::ZoomOut},
                   {"ViewBtn3", "实际尺寸", &TPageViewer::ActualSize},
                   {"ViewBtn4", "整页显示", &TPageViewer::FitPage}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.Caption), PreviewPart_);
        button->setObjectName(QString::fromLatin1(b.Name));
        connect(button, &QPushButton::clicked, Viewer_, b.Run);
        zoom->addWidget(button);
    }
    zoom->addStretch(1);
    right->addLayout(zoom);
    right->addWidget(split, 1);
    // The preview stays hidden until ShowDocument shows it.
    PreviewPart_->hide();

    connect(Refresh_, &QPushButton::clicked, this, &TImpDocPanel::Refresh);
    connect(Tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { ShowDocument(node); });
    // Only selection changes made while the tree has focus show a document, such as moves with the
    // keyboard. Changes made from code while focus is elsewhere do not.
    connect(Tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node && Tree_->hasFocus())
            ShowDocument(node);
    });
    // List rows are 0-based and ShowPage takes 1-based page numbers, so row 0 shows page 1.
    connect(PageList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowPage(PageList_->row(item) + 1); });
    connect(PageList_, &QListWidget::itemDoubleClicked, this, [this] { OpenShownPage(); });
    connect(Viewer_, &TPageViewer::OpenRequested, this, [this] { OpenShownPage(); });
}

// The working copies fetched for the preview are removed when the panel goes.
TImpDocPanel::~TImpDocPanel() {
    if (Docs_)
        Docs_->RemoveWorkingCopies();
}

void TImpDocPanel::Prepare(TDatabase& recConn, TDatabase& mainConn, int recID, int bizID,
                           int userID, const QString& reportFile) {
    // This replaces any earlier case. A nonzero Prepare result leaves Docs_ null, so the panel
    // stays empty and every later call returns early.
    Docs_ = std::make_unique<TImpDocCase>(recConn, mainConn,
                                          TImpDocCase::TCase{recID, bizID, userID, reportFile});
    if (Docs_->Prepare() != 0) {
        Docs_.reset();
        return;
    }
    ListDocuments();
}

void TImpDocPanel::FollowRecConn(TDatabase* recConn) {
    if (!Docs_)
        return;
    if (recConn)
        Docs_->Reconnect(*recConn, recConn->FileName());
    else
        Docs_->Disconnect();
}

void TImpDocPanel::ListDocuments() {
    Tree_->clear();
    if (!Docs_)
        return;
    // A database error while loading leaves the tree cleared and empty, and does not propagate.
    try {
        Docs_->Load(TImpDocScope::All());
    } catch (const EDatabaseError&) {
        return;
    }
    for (const auto& d : Docs_->Docs()) {
        // The caption is the name followed by the page count, e.g. a document with 3 pages reads
        // "name(3)".
        auto* node = new QTreeWidgetItem(
            QStringList{d->ImpDocName + u'(' + QString::number(d->Pages.size()) + u')'});
        node->setData(0, kRoleDocNum, d->ImpDocNum);
        Tree_->addTopLevelItem(node);
    }
}

void TImpDocPanel::Refresh() {
    if (!Docs_)
        return;
    // The working copies are dropped before reloading, so the pages shown next are fetched again.
    Docs_->RemoveWorkingCopies();
    ListDocuments();
    // The first document is selected and shown. With no documents, the page list and the viewer
    // are cleared.
    if (Tree_->topLevelItemCount() > 0) {
        Tree_->setCurrentItem(Tree_->topLevelItem(0));
        ShowDocument(Tree_->topLevelItem(0));
    } else {
        PageList_->clear();
        Viewer_->Clear();
    }
}

void TImpDocPanel::Relist() {
    if (!Docs_)
        return;
    // When the preview is showing, a relist acts as a refresh. Otherwise only the tree is rebuilt
    // and the preview stays hidden.
    if (PreviewPart_->isVisible()) {
        Refresh();
        return;
    }
    Docs_->RemoveWorkingCopies();
    ListDocuments();
}

void TImpDocPanel::ShowDocument(QTreeWidgetItem* node) {
    if (!Docs_ || !node)
        return;
    // The node's number is looked up in the current load of the case. A number that is no longer
    // there yields null, and nothing is shown.
    const TImpDoc* doc = Docs_->Doc(node->data(0, kRoleDocNum).toInt());
    if (!doc)
        return;
    ShownDocNum_ = doc->ImpDocNum;
    PageList_->clear();
    QStringList failed;
    // Each page is fetched once here so that failures can be collected into one warning. Pages
    // that fail are still listed, so list rows keep matching page numbers.
    for (const auto& p : doc->Pages) {
        if (Docs_->FetchPageFile(*p).isEmpty())
            failed.append(p->FileName);
        PageList_->addItem(new QListWidgetItem(Icons_->IconOf(p->FileName), p->ShownName()));
    }
    if (!failed.isEmpty())
        ShowWarning(FetchFailedText(failed));
    // The "no attachments" caption shows only for a document without pages.
    Caption_->setVisible(doc->Pages.empty());
    // The signal goes out before the preview is shown, so the window can swap the sheet panel out
    // first.
    emit PreviewWanted();
    PreviewPart_->show();
    ShowPage(1);
}

void TImpDocPanel::ShowPage(int n) {
    TImpDoc* doc = Docs_ ? Docs_->Doc(ShownDocNum_) : nullptr;
    if (!doc || doc->Pages.empty()) {
        PageList_->clear();
        Viewer_->Clear();
        return;
    }
    const int count = static_cast<int>(doc->Pages.size());
    // A number out of range falls back to page 1, e.g. n = 5 with 3 pages shows page 1.
    if (n < 1 || n > count)
        n = 1;
    // The page is remembered on the document, so that OpenShownPage opens the same page.
    doc->CurrentPage = n;
    PageList_->setCurrentRow(n - 1);
    const TImpDocPage& page = *doc->Pages[static_cast<size_t>(n - 1)];
    const QString working = Docs_->FetchPageFile(page);
    // An empty path (the fetch failed) or a refusal from the viewer clears the viewer and tells
    // the user.
    if (working.isEmpty() || !Viewer_->Show(working, page.ShownName())) {
        Viewer_->Clear();
        ShowInfo(kPageMissingText);
        return;
    }
    // Image pages are reset to actual size and then fitted to the page.
    if (Viewer_->Kind() == TPageViewer::TPageKind::Image) {
        Viewer_->ActualSize();
        Viewer_->FitPage();
    }
}

void TImpDocPanel::OpenShownPage() {
    TImpDoc* doc = Docs_ ? Docs_->Doc(ShownDocNum_) : nullptr;
    if (!doc || doc->Pages.empty())
        return;
    // The remembered page is clamped to the page range, e.g. 0 becomes 1, and 7 becomes 3 for a
    // 3-page document.
    const int n = std::clamp(doc->CurrentPage, 1, static_cast<int>(doc->Pages.size()));
    const TImpDocPage& page = *doc->Pages[static_cast<size_t>(n - 1)];
    const QString working = Docs_->FetchPageFile(page);
    // When the fetch fails, the path from WorkingFile is still handed to the associated program.
    // Any error text that comes back is shown.
    const QString error =
        OpenWithAssociatedProgram(working.isEmpty() ? Docs_->WorkingFile(page) : working);
    if (!error.isEmpty())
        ShowInfo(QStringLiteral("错误：") + error);
}
