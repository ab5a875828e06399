/*
 * Window for filling in or viewing a case's sheets. On the left are the sheet tree and, below it,
 * the document panel's tree; on the right, either a stack of scroll boxes (one per shown sheet,
 * with an optional tab bar) or the document preview. InitInSheet creates the controller for the
 * first case, holds its writes, wires the binder's callbacks, loads and creates the boxes.
 * BuildSheetTree then builds nodes whose three roles carry a kind, an int and a key map, and
 * ShowTreeNode acts on the kind. Registry_ maps sheet indexes to tree nodes for SheetAfterSave,
 * and Building_ keeps selection handlers quiet while nodes are rebuilt.
 */
#include "workspace/in_sheet_edit_form.h"

#include "impdoc/batch.h"
#include "sheets/kinds.h"
#include "workspace/imp_doc_panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "controls/mdi_host.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "workspace/detail_io_forms.h"
#include "workspace/phrase_form.h"
#include "workspace/report_file.h"
#include "workspace/sheet_dialogs.h"

namespace {

// The kind of a node, which also picks its icon.
constexpr int kRoleImage = Qt::UserRole;
// An int whose meaning depends on the kind: the sheet index for sheet nodes, the position for
// group nodes, the detail number for row nodes, and 0 for record nodes.
constexpr int kRoleData = Qt::UserRole + 1;
// A QVariantMap of group and record keys such as GroupID, DetailNum1 and GroupSeniorID.
constexpr int kRoleKey = Qt::UserRole + 2;

// Small drawn icons for the node kinds: a sheet (grey when view-only, with lines when it has
// data), a folder for groups, a card for records, a line for rows, tabs for tab groups.
QIcon NodeIcon(int image) {
    // Icons are cached by kind in a function-local static, so each kind is painted once.
    static QHash<int, QIcon> cache;
    if (cache.contains(image))
        return cache.value(image);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case kNodeSheetViewEmpty:
        case kNodeSheetEditEmpty:
        case kNodeSheetViewData:
        case kNodeSheetEditData: {
            // Sheet kinds are read as bit flags, the same flags SheetStateIcon builds. Bit 1 gives
            // the blue pen for editable sheets (grey otherwise), and bit 2 draws the data lines at
            // y = 4, 7 and 10.
            const bool editable = image & 1;
            const bool data = image & 2;
            p.setPen(editable ? QColor(0x2d, 0x6c, 0xb5) : QColor(0x88, 0x88, 0x88));
            p.setBrush(Qt::white);
            p.drawRect(3, 1, 10, 13);
            if (data)
                for (int y = 4; y <= 11; y += 3)
                    p.drawLine(5, y, 11, y);
            break;
        }
        case kNodeTreeGroup:
            p.setPen(QColor(0xb0, 0x80, 0x20));
            p.setBrush(QColor(0xf5, 0xd0, 0x6a));
            p.drawRect(1, 4, 14, 10);
            p.drawRect(1, 2, 6, 3);
            break;
        case kNodeGroupRecord:
            p.setPen(QColor(0x2e, 0x7d, 0x32));
            p.setBrush(QColor(0xc8, 0xe6, 0xc9));
            p.drawRoundedRect(1, 3, 14, 10, 2, 2);
            break;
        case kNodeSheetRow:
            p.setPen(QColor(0x55, 0x55, 0x55));
            p.drawLine(3, 8, 13, 8);
            p.drawEllipse(QPointF(3, 8), 1.5, 1.5);
            break;
        // The tab-group icon is also drawn for kNodeTabGroup and for any kind not listed above.
        default:
            p.setPen(QColor(0x6a, 0x1b, 0x9a));
            p.setBrush(QColor(0xe1, 0xbe, 0xe7));
            p.drawRect(1, 5, 14, 9);
            p.drawRect(2, 2, 5, 3);
            p.drawRect(8, 2, 5, 3);
            break;
    }
    p.end();
    cache.insert(image, QIcon(pm));
    return cache.value(image);
}

// A scroll area that scrolls 20 pixels a wheel step, as the sheet boxes do.
class TSheetBox : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

  protected:
    void wheelEvent(QWheelEvent* e) override {
        QScrollBar* bar = verticalScrollBar();
        // The size of the delta is ignored: every wheel event moves 20 px, down for a negative y
        // delta and up otherwise.
        bar->setValue(bar->value() + (e->angleDelta().y() < 0 ? 20 : -20));
        e->accept();
    }
};

}  // namespace

TInSheetEditForm::TInSheetEditForm(QWidget* parent) : QWidget(parent) {
    // Closing the window deletes it, so the destructor runs right after closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    ChildMenu_ = menuBar->addMenu(QStringLiteral("填表"));
    layout->setMenuBar(menuBar);
    ToolBar_ = new QToolBar(QStringLiteral("工具条"), this);
    ToolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar_);

    Splitter_ = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, Splitter_);
    Tree_ = new QTreeWidget(left);
    Tree_->setObjectName(QStringLiteral("InSheetGroupTree"));
    Tree_->setHeaderHidden(true);
    Tree_->setMinimumWidth(180);
    // The case's documents below the sheet tree; their pages show in place of the sheet.
    DocPanel_ = new TImpDocPanel(left, Splitter_);
    // The document tree stays hidden until CreateSheetBoxes prepares the panel.
    DocPanel_->TreePart()->hide();
    SheetPanel_ = new QWidget(Splitter_);
    SheetPanel_->setObjectName(QStringLiteral("InSheetPanel"));
    SheetPanel_->setFocusPolicy(Qt::StrongFocus);
    auto* right = new QVBoxLayout(SheetPanel_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    Tabs_ = new QTabBar(SheetPanel_);
    Tabs_->setObjectName(QStringLiteral("InSheetTab"));
    Tabs_->setExpanding(false);
    Tabs_->hide();
    Boxes_ = new QStackedWidget(SheetPanel_);
    right->addWidget(Tabs_);
    right->addWidget(Boxes_, 1);
    Splitter_->setStretchFactor(1, 1);
    Splitter_->setStretchFactor(2, 1);
    Splitter_->setSizes({240, 860, 860});
    // Choosing a document swaps the sheet panel for the preview. ShowTreeNode swaps them back.
    connect(DocPanel_, &TImpDocPanel::PreviewWanted, this, [this] {
        SheetPanel_->hide();
        DocPanel_->PreviewPart()->show();
    });
    layout->addWidget(Splitter_, 1);

    CreateActions();
    // Building_ stops nodes being shown while the tree is cleared and refilled. ShownBySelection_
    // marks the node just shown through selection, so the itemClicked of the same click does not
    // show it a second time.
    connect(Tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        CloseSheetSearch();
        if (!Building_ && now) {
            ShowTreeNode(now);
            ShownBySelection_ = now;
        }
    });
    // A click on the node already selected shows it again (after a tab or a search moved on).
    connect(Tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The first click after a selection change only clears the mark. A later click on the same
        // node shows it again.
        if (item != ShownBySelection_ && !Building_)
            ShowTreeNode(item);
        ShownBySelection_ = nullptr;
    });
    connect(Tabs_, &QTabBar::currentChanged, this, [this](int i) { TabChanged(i); });
}

TInSheetEditForm::~TInSheetEditForm() {
    // The window is listed only when hosted (see UpdateCaption), so it is unlisted under the same
    // condition.
    if (MDIHost())
        UnregisterWindow(kWindowListName, this);
    // The controller's sheets own fields bound to controls in the boxes: they go first.
    Ctrl_.reset();
}

void TInSheetEditForm::CreateActions() {
    struct TDef {
        const char* Name;
        const char* Caption;
        int Tag;
        bool Visible;
    };
    // Actions whose tag is at least 1000 are also registered in Commands_, which InitInSheet hands
    // to the binder. Only the actions marked true are visible at start.
    const TDef defs[] = {
        {"SaveBtn", "存盘", 1000, true},
        {"SaveAllBtn", "全部存盘", 1001, true},
        {"PhraseBtn", "取惯用语", 1002, false},
        {"FileBtn", "编辑文件", 1181, false},
        {"FileClearBtn", "清除文件", 1182, false},
        {"PrintBtn", "打印", 202, true},
        {"AutoPrintBtn", "自动打印", 205, false},
        {"ImpDocBtn", "填写要件", 208, true},
        {"TreeListBtn", "树状列表", 0, true},
        {"PriorRecBtn", "上一案卷", 0, true},
        {"NextRecBtn", "下一案卷", 0, true},
        {"GetLastDataBtn", "取上一表单内容", 0, false},
        {"dxBtnRefreshTree", "刷新", 0, true},
        {"dxBtnDisplayFieldInfo", "显示字段信息", 0, false},
        {"AddRecBtn", "增加记录", 0, false},
        {"ModRecNameBtn", "修改记录名称", 0, false},
        {"DelRecBtn", "删除记录", 0, false},
        {"AddMultiSheetBtn", "增加表单", 0, false},
        {"DelMultiSheetBtn", "删除表单", 0, false},
        {"PrePageBtn", "上一页", 0, false},
        {"NextPageBtn", "下一页", 0, false},
    };
    for (const TDef& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        a->setVisible(d.Visible);
        Actions_.insert(QLatin1String(d.Name), a);
        if (d.Tag >= 1000)
            Commands_.Add(a, d.Tag);
        ChildMenu_->addAction(a);
        // GetLastDataBtn goes into the menu only, never onto the toolbar.
        if (QLatin1String(d.Name) != u"GetLastDataBtn")
            ToolBar_->addAction(a);
    }
    Action("SaveBtn")->setShortcut(QKeySequence::Save);
    Action("TreeListBtn")->setCheckable(true);
    Action("TreeListBtn")->setChecked(true);
    // The toggle hides or shows the main splitter's first widget, the left pane holding both
    // trees.
    connect(Action("TreeListBtn"), &QAction::toggled, this,
            [this](bool on) { Splitter_->widget(0)->setVisible(on); });
    connect(Action("PrintBtn"), &QAction::triggered, this, [this] { RunTagAction(kActPrint); });
    connect(Action("AutoPrintBtn"), &QAction::triggered, this,
            [this] { RunTagAction(kActAutoPrint); });
    connect(Action("ImpDocBtn"), &QAction::triggered, this, [this] { RunTagAction(kActImpDoc); });
    // ChangeRec ignores an index out of range, and CreateSheetBoxes disables these buttons at the
    // first and last case.
    connect(Action("PriorRecBtn"), &QAction::triggered, this,
            [this] { ChangeRec(CaseIndex_ - 1); });
    connect(Action("NextRecBtn"), &QAction::triggered, this, [this] { ChangeRec(CaseIndex_ + 1); });
    connect(Action("GetLastDataBtn"), &QAction::triggered, this, [this] {
        if (Ctrl_)
            Ctrl_->CopyLastDataCurrent();
    });
    connect(Action("dxBtnRefreshTree"), &QAction::triggered, this,
            [this] { BuildSheetTree(true); });
    connect(Action("dxBtnDisplayFieldInfo"), &QAction::triggered, this,
            [this] { DisplayFieldInfo(); });
    connect(Action("AddRecBtn"), &QAction::triggered, this, [this] { AddRec(); });
    connect(Action("ModRecNameBtn"), &QAction::triggered, this, [this] { ModRecName(); });
    connect(Action("DelRecBtn"), &QAction::triggered, this, [this] { DelRec(); });
    connect(Action("AddMultiSheetBtn"), &QAction::triggered, this, [this] { AddMultiSheet(); });
    connect(Action("DelMultiSheetBtn"), &QAction::triggered, this, [this] { DelMultiSheet(); });
    connect(Action("PrePageBtn"), &QAction::triggered, this, [this] { PrevPage(); });
    connect(Action("NextPageBtn"), &QAction::triggered, this, [this] { NextPage(); });
}

// ---- set-up
// ---------------------------------------------------------------------------------------------

int TInSheetEditForm::Setup(int) {
    // The argument is ignored.
    return InitInSheet();
}

void TInSheetEditForm::UpdateCaption() {
    // A case index past the end gives no item, and so the view-only title. Bit 2 of the case's
    // rights, as BitOf reads it, must equal 1 for the edit title.
    const TRecItem* item = RecData_.Count() > CaseIndex_ ? RecData_.Items(CaseIndex_) : nullptr;
    const bool mayEdit = item && BitOf(2, item->Rights) == 1;
    const QString base = mayEdit ? QStringLiteral("填表") : QStringLiteral("查阅表单");
    ChildMenu_->setTitle(base);
    const QString caption = item && !item->DispName.isEmpty()
                                ? base + QStringLiteral("-当前案卷:") + item->DispName
                                : base;
    setWindowTitle(caption);
    // The window is re-registered so that the window list shows the new caption.
    if (MDIHost()) {
        UnregisterWindow(kWindowListName, this);
        RegisterWindow(kWindowListName, caption, this);
    }
}

int TInSheetEditForm::InitInSheet() {
    TDataMain* dm = TDataMain::Instance();
    // The result codes are: 1 when the data module, a connection or any case is missing; 5 when no
    // sheet gets a box; Load's own result when it is not kLoadOk; 0 otherwise.
    if (!dm || !dm->MainConn() || !dm->RecConn() || RecData_.Count() == 0)
        return 1;
    Ctrl_ = std::make_unique<TInSheetCtrl>(*dm->MainConn(), *dm->RecConn());
    // What the window writes on its own lasts only when the clerk saves.
    Ctrl_->HoldWrites(true);
    // Changes to the report file's connection are passed to FollowRecConn.
    RecWatch_ = std::make_unique<TRecConnWatch>([this](TDatabase* rec) { FollowRecConn(rec); });
    InstallImpDocHooks(*Ctrl_, [] { return CurReportFile(); });
    Binder_ = &TSheetBinder::Attach(*Ctrl_);
    const TRecItem* item = RecData_.Items(0);
    CaseIndex_ = 0;
    Ctrl_->BizID = item->BizID;
    // The owner biz ID falls back to the case's own BizID when it is not positive, e.g. OwnerBizID
    // 0 with BizID 7 gives 7.
    Ctrl_->RecItem = {item->RecID, item->BizID,
                      item->OwnerBizID > 0 ? item->OwnerBizID : item->BizID, item->Rights};
    Binder_->Commands = &Commands_;
    // The binder asks for the page widget of a sheet's scroll box. A sheet without a box (one not
    // shown) gets null.
    Binder_->OnContainerFor = [this](TInSheet* sheet) -> QWidget* {
        const int i = Ctrl_->IndexOfSheet(sheet);
        QScrollArea* box = SheetBoxes_.value(i);
        return box ? box->widget() : nullptr;
    };
    // Save-all here and each sheet's save (set in CreateSheetBoxes) both go through
    // BeforeFirstSave, so an unnamed report file is named before anything is saved.
    Ctrl_->OnBeforeSaveAll = [this](TInSheetCtrl*, bool& allow) { allow = BeforeFirstSave(); };
    Ctrl_->OnSelectPhrase = [this](TCustomField* field) {
        if (field)
            ShowPhraseDialog(*field, Ctrl_->RecItem.RecID, Ctrl_->BizID, this);
    };
    Binder_->OnEditDisplayFields = [](TCustomSheet* sheet, int fieldID, QString& list) {
        return SelectDetailFields(sheet, fieldID, list);
    };
    Binder_->OnSearchDataSet = [](TClientDataSet* ds) { ShowSheetSearch(ds); };
    Binder_->OnExportDetail = [this](TCustomField& field) { ExportDetail(field, this); };
    Binder_->OnImportDetail = [this](TCustomField& field) { ImportDetail(field, this); };
    Binder_->OnImpDocRel = [this](int impDocID, const QString& name, const QString& caption) {
        if (const TImpDocRelOpener open = ImpDocRelOpener())
            open(this, RecData_, impDocID, name, caption);
    };
    Binder_->OnSelectField = [this](int mode, const QString& table, QString& text) {
        TSelectForm form(this);
        form.Mode = mode;
        form.TableName = table;
        form.Load();
        if (form.exec() != QDialog::Accepted)
            return false;
        text = form.Result;
        return true;
    };
    // The caption is set before Load, so the title names the case even when loading fails.
    UpdateCaption();
    const int loaded = Ctrl_->Load();
    if (loaded != kLoadOk)
        return loaded;
    CreateSheetBoxes(true);
    // When ShowsSheet rejects every sheet, no box exists and the window reports 5.
    if (SheetBoxes_.isEmpty())
        return 5;
    return 0;
}

bool TInSheetEditForm::ShowsSheet(const TInSheet* sheet) const {
    // A sheet is hidden only when it is read-only, has no data and ShowEmptyViewOnly_ is off.
    return ShowEmptyViewOnly_ || !sheet->ReadOnly || sheet->HasData();
}

// Only InitInSheet passes true. ChangeRec passes false, which keeps the boxes already made and
// only refreshes the case buttons and the left pane's visibility.
void TInSheetEditForm::CreateSheetBoxes(bool createBoxes) {
    if (createBoxes) {
        for (int i = 0; i < Ctrl_->SheetCount(); ++i) {
            TInSheet* sheet = Ctrl_->Sheet(i);
            if (!ShowsSheet(sheet))
                continue;
            sheet->OnSaved = [this](TCustomSheet* s) { SheetAfterSave(s); };
            sheet->OnBeforeSave = [this](TCustomSheet*, bool& allow) { allow = BeforeFirstSave(); };
            auto* box = new TSheetBox(Boxes_);
            box->setObjectName(QStringLiteral("SheetBox%1").arg(sheet->InSheetID));
            box->setWidgetResizable(false);
            auto* page = new QWidget();
            page->setObjectName(QStringLiteral("DesBox"));
            box->setWidget(page);
            Boxes_->addWidget(box);
            // Boxes are keyed by controller sheet index, so hidden sheets leave gaps, and
            // SheetBoxes_.value() gives null for them.
            SheetBoxes_.insert(i, box);
        }
    }
    const bool several = RecData_.Count() > 1;
    Action("PriorRecBtn")->setVisible(several);
    Action("NextRecBtn")->setVisible(several);
    Action("PriorRecBtn")->setEnabled(CaseIndex_ > 0);
    Action("NextRecBtn")->setEnabled(CaseIndex_ + 1 < RecData_.Count());
    Action("GetLastDataBtn")->setVisible(false);
    Splitter_->widget(0)->setVisible(!SheetBoxes_.isEmpty());
    // The document panel is prepared only while building boxes and only when ImpDocBtn is visible,
    // which it is at start.
    if (createBoxes && Action("ImpDocBtn")->isVisible() && RecData_.Count() > CaseIndex_) {
        const TRecItem* item = RecData_.Items(CaseIndex_);
        DocPanel_->Prepare(Ctrl_->RecConn(), Ctrl_->MainConn(), item->RecID, item->BizID,
                           RecData_.UserID, CurReportFile());
        DocPanel_->TreePart()->show();
    }
    SheetPanel_->setFocus();
}

// ---- the tree
// -------------------------------------------------------------------------------------------

int TInSheetEditForm::SheetStateIcon(const TInSheet* sheet) const {
    // The values range from 0 to 3: +1 when editable, +2 when the sheet has data. An editable
    // sheet with data gives 3; a read-only empty one gives 0.
    return (sheet->ReadOnly ? 0 : 1) | (sheet->HasData() ? 2 : 0);
}

// A negative insertAt appends the node; otherwise it is inserted at that child index of parent.
QTreeWidgetItem* TInSheetEditForm::AddNode(QTreeWidgetItem* parent, const QString& caption,
                                           int image, int data, const QVariantMap& key,
                                           int insertAt) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, kRoleImage, image);
    node->setData(0, kRoleData, data);
    node->setData(0, kRoleKey, key);
    node->setIcon(0, NodeIcon(image));
    if (!parent)
        Tree_->addTopLevelItem(node);
    else if (insertAt >= 0)
        parent->insertChild(insertAt, node);
    else
        parent->addChild(node);
    return node;
}

// Each registry entry at or below node (with itself) or strictly below it (without) is found by
// walking its ancestors. Callers run this before deleting nodes, so that SheetAfterSave never
// reaches a freed item.
void TInSheetEditForm::ForgetNodesUnder(QTreeWidgetItem* node, bool itself) {
    for (auto it = Registry_.begin(); it != Registry_.end(); ++it)
        it->removeIf([node, itself](QTreeWidgetItem* n) {
            for (QTreeWidgetItem* p = itself ? n : n->parent(); p; p = p->parent())
                if (p == node)
                    return true;
            return false;
        });
}

void TInSheetEditForm::SetNodeImage(QTreeWidgetItem* node, int image) {
    node->setData(0, kRoleImage, image);
    node->setIcon(0, NodeIcon(image));
}

// Group nodes look for the nearest node, themselves included, flagged GroupIsInRecordNode; other
// nodes look for the nearest one with a non-empty DetailNum1. The found node's own DetailNum1 is
// used, else its parent's, else 0. For example, an in-record group without DetailNum1 takes its
// parent record's number.
int TInSheetEditForm::NodeDetailNum(QTreeWidgetItem* node) const {
    if (!node)
        return 0;
    const int image = node->data(0, kRoleImage).toInt();
    QTreeWidgetItem* found = nullptr;
    if (image == kNodeTreeGroup || image == kNodeTabGroup) {
        for (QTreeWidgetItem* n = node; n; n = n->parent())
            if (n->data(0, kRoleKey)
                    .toMap()
                    .value(QStringLiteral("GroupIsInRecordNode"))
                    .toBool()) {
                found = n;
                break;
            }
    } else {
        for (QTreeWidgetItem* n = node; n; n = n->parent())
            if (!n->data(0, kRoleKey)
                     .toMap()
                     .value(QStringLiteral("DetailNum1"))
                     .toString()
                     .isEmpty()) {
                found = n;
                break;
            }
    }
    if (!found)
        return 0;
    const QVariant own = found->data(0, kRoleKey).toMap().value(QStringLiteral("DetailNum1"));
    if (own.isValid())
        return own.toInt();
    return found->parent() ? found->parent()
                                 ->data(0, kRoleKey)
                                 .toMap()
                                 .value(QStringLiteral("DetailNum1"))
                                 .toInt()
                           : 0;
}

// The GroupID in the node's key picks the group. A key without GroupID passes 0.
TInsheetGroup* TInSheetEditForm::NodeGroup(QTreeWidgetItem* node) const {
    return node ? Ctrl_->Group(
                      node->data(0, kRoleKey).toMap().value(QStringLiteral("GroupID")).toInt())
                : nullptr;
}

// keepPosition remembers the current node's index in pre-order and reselects whatever node holds
// that index after the rebuild. Otherwise the first sheet node or tab group is selected.
void TInSheetEditForm::BuildSheetTree(bool keepPosition) {
    if (!Ctrl_)
        return;
    int keep = -1;
    if (keepPosition && Tree_->currentItem()) {
        int i = 0;
        for (QTreeWidgetItemIterator it(Tree_); *it; ++it, ++i)
            if (*it == Tree_->currentItem())
                keep = i;
    }
    Building_ = true;
    Tree_->clear();
    Registry_.clear();
    // Only top-level groups start the tree: those with no senior group and a position that is not
    // negative. FillGroupNode adds their children.
    for (int id : Ctrl_->GroupOrder) {
        TInsheetGroup* g = Ctrl_->Group(id);
        if (!g || g->SeniorGroupID > 0 || g->Position < 0)
            continue;
        QTreeWidgetItem* node =
            AddNode(nullptr, g->GroupName,
                    g->GroupTypeID == kGroupTree ? kNodeTreeGroup : kNodeTabGroup, g->Position, {});
        FillGroupNode(node, g);
    }
    for (int i = 0; i < Ctrl_->SheetCount(); ++i) {
        TInSheet* sheet = Ctrl_->Sheet(i);
        // Members of tab groups are reachable as sheets of their own too.
        if (Ctrl_->RecordGroupDetails.contains(sheet->InSheetID) || !ShowsSheet(sheet))
            continue;
        // The node's data is the sheet index, and the node is registered so that SheetAfterSave
        // can update it.
        QTreeWidgetItem* node = AddNode(nullptr, sheet->InSheetName, SheetStateIcon(sheet), i, {});
        Registry_[i].append(node);
        if (IsMultiRecordKind(sheet->InSheetTypeID))
            AddSheetRecordNodes(node, sheet);
    }
    Tree_->expandAll();
    Building_ = false;
    QTreeWidgetItem* select = nullptr;
    int i = 0;
    for (QTreeWidgetItemIterator it(Tree_); *it; ++it, ++i) {
        const int image = (*it)->data(0, kRoleImage).toInt();
        // With a kept position, the node at that pre-order index wins. Without one, the first
        // sheet node or tab group is chosen.
        if (keep >= 0 ? i == keep
                      : (!select && (image <= kNodeSheetEditData || image == kNodeTabGroup)))
            select = *it;
    }
    if (select) {
        Tree_->setCurrentItem(select);
        ShowTreeNode(select);
    }
}

// The key is set first because NodeDetailNum below reads GroupIsInRecordNode from it. Tab groups
// stop here, since their sheets appear as tabs through LoadGroupTabs.
void TInSheetEditForm::FillGroupNode(QTreeWidgetItem* node, TInsheetGroup* group) {
    QVariantMap key{{QStringLiteral("GroupID"), group->GroupID},
                    {QStringLiteral("GroupIsInRecordNode"), group->GroupIsInRecordNode},
                    {QStringLiteral("GroupIsDisplaySingleNode"), group->GroupIsDisplaySingleNode},
                    {QStringLiteral("GroupTypeID"), group->GroupTypeID}};
    node->setData(0, kRoleKey, key);
    if (group->GroupTypeID == kGroupTabs)
        return;
    // Old children leave the registry before they are deleted, because this runs again after
    // AddRec and DelRec.
    ForgetNodesUnder(node, false);
    qDeleteAll(node->takeChildren());
    // Only records whose GroupSeniorID equals the enclosing record's detail number are kept, so a
    // nested group lists just the rows under its own parent record.
    const int senior = NodeDetailNum(node);
    QList<std::pair<int, int>> rows;  // DetailNum1, GroupSeniorID
    for (const auto& record : Ctrl_->GroupRecords(group))
        if (record.second == senior)
            rows.append(record);
    QList<QTreeWidgetItem*> records;
    // A group with no records but GroupAlwaysList set gets no record nodes at all.
    if (!rows.isEmpty() || group->GroupAlwaysList) {
        for (const auto& [num, gs] : rows) {
            int field = 0;
            QString text;
            Ctrl_->GetGroupRecordText(group, num, field, text);
            records << AddNode(node, text, kNodeGroupRecord, 0,
                               {{QStringLiteral("DetailNum1"), num},
                                {QStringLiteral("GroupSeniorID"), gs},
                                {QStringLiteral("DisInFieldID"), field}});
        }
    } else {
        // A group without records gets its first record at once.
        const int num = Ctrl_->AddGroupRecord(group, senior, QString());
        // The new record's node is captioned with AddRecordHint, and its key holds the number
        // AddGroupRecord returned.
        records << AddNode(node, group->AddRecordHint, kNodeGroupRecord, 0,
                           {{QStringLiteral("DetailNum1"), num},
                            {QStringLiteral("GroupSeniorID"), senior},
                            {QStringLiteral("DisInFieldID"), group->DisplayInFieldID}});
    }
    // Sheets placed outside record nodes go once under the group node. Sheets placed inside record
    // nodes are repeated under every record node.
    if (!group->Details.empty()) {
        AddGroupSheets(node, group, false);
        for (QTreeWidgetItem* r : records)
            AddGroupSheets(r, group, true);
    }
    for (TInsheetGroup* child : group->Children) {
        if (child->Position < 0)
            continue;
        // A child group goes before the first non-record child whose data value is at least the
        // child's Position; -1 appends it. For example, with children whose data values are 1 and
        // 4 and a Position of 3, it goes before the 4.
        const auto place = [&](QTreeWidgetItem* parent) {
            int at = -1;
            for (int c = 0; c < parent->childCount(); ++c) {
                QTreeWidgetItem* k = parent->child(c);
                if (k->data(0, kRoleImage).toInt() != kNodeGroupRecord &&
                    k->data(0, kRoleData).toInt() >= child->Position) {
                    at = c;
                    break;
                }
            }
            QTreeWidgetItem* sub =
                AddNode(parent, child->GroupName,
                        child->GroupTypeID == kGroupTree ? kNodeTreeGroup : kNodeTabGroup,
                        child->Position, {}, at);
            FillGroupNode(sub, child);
        };
        // Child groups flagged as in-record are repeated under every record node.
        if (child->GroupIsInRecordNode)
            for (QTreeWidgetItem* r : records)
                place(r);
        else
            place(node);
    }
    // A single record, when GroupIsDisplaySingleNode is false, is folded into the group node. Its
    // key is merged in (the record's values win), its children move up into its place and its node
    // is deleted. NodeDetailNum then finds DetailNum1 on the group itself.
    if (records.size() == 1 && !group->GroupIsDisplaySingleNode) {
        QTreeWidgetItem* only = records.first();
        QVariantMap merged = node->data(0, kRoleKey).toMap();
        const QVariantMap recordKey = only->data(0, kRoleKey).toMap();
        for (auto it = recordKey.begin(); it != recordKey.end(); ++it)
            merged.insert(it.key(), it.value());
        node->setData(0, kRoleKey, merged);
        const int at = node->indexOfChild(only);
        const QList<QTreeWidgetItem*> kids = only->takeChildren();
        for (int k = 0; k < kids.size(); ++k)
            node->insertChild(at + k, kids[k]);
        // The registry holds sheet nodes only, and those were moved rather than deleted, so
        // nothing needs forgetting here.
        delete node->takeChild(node->indexOfChild(only));
    }
}

void TInSheetEditForm::AddGroupSheets(QTreeWidgetItem* node, TInsheetGroup* group,
                                      bool inRecordNode) {
    // Members are skipped when they have no sheet, belong to the other placement, are listed in
    // ListGroupDetails, or hold a sheet that is not shown.
    for (const auto& m : group->Details) {
        if (m->SheetIndex < 0 || m->SheetIsInRecordNode != inRecordNode ||
            Ctrl_->ListGroupDetails.contains(m->InSheetID))
            continue;
        TInSheet* sheet = Ctrl_->Sheet(m->SheetIndex);
        if (!ShowsSheet(sheet))
            continue;
        QTreeWidgetItem* n =
            AddNode(node, sheet->InSheetName, SheetStateIcon(sheet), m->SheetIndex,
                    {{QStringLiteral("SheetIsInRecordNode"), m->SheetIsInRecordNode},
                     {QStringLiteral("SheetIsRelation"), m->SheetIsRelation ? -1 : 0}});
        Registry_[m->SheetIndex].append(n);
        // Relation sheets get no row nodes.
        if (!m->SheetIsRelation && (IsMultiRecordKind(sheet->InSheetTypeID)))
            AddSheetRecordNodes(n, sheet);
    }
}

// One row node is added for each row that is not deleted, captioned "记录n" with data n and sorted
// by detail number. With no main data or no kDetailNum field, nothing is added.
void TInSheetEditForm::AddSheetRecordNodes(QTreeWidgetItem* node, TInSheet* sheet) {
    TSheetData* d = sheet->MainData();
    if (!d)
        return;
    QList<int> numbers;
    const TField* num = d->DataSet.FindField(kDetailNum);
    if (!num)
        return;
    for (const auto& row : d->DataSet.Store().Rows)
        if (row->Status != TUpdateStatus::Deleted)
            numbers << row->Value(num->Index()).toInt();
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers)
        AddNode(node, QStringLiteral("记录%1").arg(n), kNodeSheetRow, n, {});
}

// ---- showing nodes
// ---------------------------------------------------------------------------------------

void TInSheetEditForm::ShowSheetBox(int sheetIndex) {
    QScrollArea* box = SheetBoxes_.value(sheetIndex);
    // Sheets without a box (the hidden ones) are not shown.
    if (!box)
        return;
    TInSheet* sheet = Ctrl_->Sheet(sheetIndex);
    // The container is bound the first time the sheet is shown, and only when the sheet has none
    // yet.
    if (!TSheetBinder::ContainerOf(*sheet))
        TSheetBinder::SetContainer(*sheet, box->widget());
    Ctrl_->SetCurrentSheet(sheetIndex);
    if (!sheet->BuildNotes.isEmpty())
        box->widget()->setToolTip(sheet->BuildNotes.join(u'\n'));
    // The box does not resize its widget, so the page is set to its minimum size and the box
    // scrolls over it.
    box->widget()->resize(box->widget()->minimumSize());
    Boxes_->setCurrentWidget(box);
    Boxes_->show();
    Binder_->PrepareGrids(*sheet, box->widget());
}

void TInSheetEditForm::ShowTreeNode(QTreeWidgetItem* node) {
    if (!node || !Ctrl_)
        return;
    const int image = node->data(0, kRoleImage).toInt();
    const QVariantMap key = node->data(0, kRoleKey).toMap();
    const bool parentIsRecord =
        node->parent() && node->parent()->data(0, kRoleImage).toInt() == kNodeGroupRecord;
    UpdateRecButtons(node);
    // Choosing any tree node brings the sheet panel back in place of the document preview.
    DocPanel_->PreviewPart()->hide();
    SheetPanel_->show();
    // For a relation sheet, the detail record matching the node's record number is located. If it
    // is missing, the record is created under the nearest GroupSeniorID and located again.
    // Database errors are shown; EAbort is silent.
    if (image <= kNodeSheetEditData) {
        Action("dxBtnDisplayFieldInfo")->setVisible(parentIsRecord);
        Tabs_->hide();
        const int index = node->data(0, kRoleData).toInt();
        TInSheet* sheet = Ctrl_->Sheet(index);
        TSheetData* main = sheet->MainData();
        if (key.value(QStringLiteral("SheetIsRelation")).toInt() != 0) {
            TInsheetGroupDetail* member = Ctrl_->RecordGroupDetails.value(sheet->InSheetID);
            const int num = NodeDetailNum(node);
            if (member && !Ctrl_->LocateDetailRecord(member, num)) {
                int groupSenior = 0;
                // The walk goes up to the nearest node whose key has GroupSeniorID; 0 is used when
                // there is none.
                for (QTreeWidgetItem* n = node; n; n = n->parent())
                    if (n->data(0, kRoleKey).toMap().contains(QStringLiteral("GroupSeniorID"))) {
                        groupSenior = n->data(0, kRoleKey)
                                          .toMap()
                                          .value(QStringLiteral("GroupSeniorID"))
                                          .toInt();
                        break;
                    }
                try {
                    Ctrl_->PutGroupRecord(member, QString(), QVariant(), true, num, groupSenior);
                } catch (const EDatabaseError& e) {
                    ShowError(e.Message());
                } catch (const EAbort&) {
                    // A check that refused the row has shown its message.
                }
                Ctrl_->LocateDetailRecord(member, num);
            }
            // A multi-record relation sheet is filtered to the node's record number.
            if (main && (IsMultiRecordKind(sheet->InSheetTypeID))) {
                main->CurDetailNum = num;
                main->FilterDetails();
            }
        } else if (main && main->MaxDetailNum > 0 && (IsMultiRecordKind(sheet->InSheetTypeID))) {
            main->DataSet.Locate(kDetailNum, main->MaxDetailNum);
            main->CurDetailNum = main->MaxDetailNum;
            main->FilterDetails();
        }
        ShowSheetBox(index);
    } else if (image == kNodeTreeGroup || image == kNodeGroupRecord) {
        Action("dxBtnDisplayFieldInfo")->setVisible(image == kNodeGroupRecord);
        Tabs_->hide();
        // Group and record nodes show no sheet: the stack is hidden.
        Boxes_->hide();
    } else if (image == kNodeSheetRow) {
        Action("dxBtnDisplayFieldInfo")->setVisible(false);
        Tabs_->hide();
        // A row node's parent is its sheet node, whose data is the sheet index. The row node's own
        // data is the detail number.
        const int index = node->parent()->data(0, kRoleData).toInt();
        TInSheet* sheet = Ctrl_->Sheet(index);
        ShowSheetBox(index);
        const int row = node->data(0, kRoleData).toInt();
        sheet->GotoVersion(row);
        // The details are filtered only when the sheet has more than one row node.
        if (node->parent()->childCount() > 1 && sheet->MainData())
            sheet->MainData()->FilterDetails();
        // A versions sheet is editable only at its latest version; with versions 1 to 3, choosing
        // 2 makes it read-only.
        if (sheet->InSheetTypeID == kSheetVersions && sheet->MainData())
            sheet->SetEditable(row == sheet->MainData()->MaxDetailNum);
    } else if (image == kNodeTabGroup) {
        Action("dxBtnDisplayFieldInfo")->setVisible(parentIsRecord);
        TInsheetGroup* group = NodeGroup(node);
        if (!group)
            return;
        // Tabs are rebuilt only for a different group. The same group under another record keeps
        // its tabs, and TabChanged re-syncs the record.
        if (group->GroupID != TabGroup_) {
            TabGroup_ = group->GroupID;
            LoadGroupTabs(group);
        }
        // TabChanged uses this record number to sync relation members.
        TabRecord_ = NodeDetailNum(node);
        Tabs_->show();
        if (Tabs_->count() > 0) {
            // After LoadGroupTabs the index is -1, so setting 0 emits currentChanged and reaches
            // TabChanged. When a tab is already current no signal comes, so TabChanged is called
            // directly.
            if (Tabs_->currentIndex() < 0)
                Tabs_->setCurrentIndex(0);
            else
                TabChanged(Tabs_->currentIndex());
        } else {
            Boxes_->hide();
        }
    }
}

void TInSheetEditForm::LoadGroupTabs(TInsheetGroup* group) {
    // The signal is blocked so that removing and adding tabs never calls TabChanged while TabList_
    // is half built. The bar is left at -1 for ShowTreeNode to pick tab 0.
    const QSignalBlocker block(Tabs_);
    while (Tabs_->count() > 0)
        Tabs_->removeTab(0);
    TabList_.clear();
    for (const auto& m : group->Details) {
        if (m->SheetIndex < 0 || !ShowsSheet(Ctrl_->Sheet(m->SheetIndex)))
            continue;
        TInSheet* sheet = Ctrl_->Sheet(m->SheetIndex);
        const int t = Tabs_->addTab(NodeIcon(SheetStateIcon(sheet)), sheet->InSheetName);
        Q_UNUSED(t);
        // TabList_ runs parallel to the tabs, holding each tab's sheet index and InSheetID.
        TabList_.append({m->SheetIndex, sheet->InSheetID});
    }
    Tabs_->setCurrentIndex(-1);
}

void TInSheetEditForm::TabChanged(int index) {
    // Ignores the -1 sent by an empty or cleared bar, and any index beyond the list.
    if (index < 0 || index >= TabList_.size())
        return;
    const int sheetIndex = TabList_[index].first;
    TInsheetGroup* group = Ctrl_->Group(TabGroup_);
    if (group)
        if (TInsheetGroupDetail* m = group->DetailOfSheet(TabList_[index].second);
            m && m->SheetIsRelation)
            Ctrl_->SyncRelationRecords(m, TabRecord_);
    ShowSheetBox(sheetIndex);
    // Page buttons follow the tab's position; with 3 tabs, index 2 disables "下一页".
    Action("PrePageBtn")->setEnabled(index > 0);
    Action("NextPageBtn")->setEnabled(index + 1 < Tabs_->count());
}

void TInSheetEditForm::PrevPage() {
    if (Tabs_->currentIndex() > 0)
        Tabs_->setCurrentIndex(Tabs_->currentIndex() - 1);
}

void TInSheetEditForm::NextPage() {
    if (Tabs_->currentIndex() >= 0 && Tabs_->currentIndex() + 1 < Tabs_->count())
        Tabs_->setCurrentIndex(Tabs_->currentIndex() + 1);
}

// Every record and page button is hidden first; only the ones that fit the node's kind are shown
// again.
void TInSheetEditForm::UpdateRecButtons(QTreeWidgetItem* node) {
    const int image = node ? node->data(0, kRoleImage).toInt() : -1;
    const auto show = [this](const char* name, bool on) {
        Action(QLatin1String(name))->setVisible(on);
    };
    for (const char* n : {"PrePageBtn", "NextPageBtn", "AddRecBtn", "DelRecBtn", "ModRecNameBtn",
                          "AddMultiSheetBtn", "DelMultiSheetBtn"})
        show(n, false);
    show("SaveBtn", image <= kNodeSheetEditData || image == kNodeSheetRow);
    if (image >= 0 && image <= kNodeSheetEditData) {
        TInSheet* sheet = Ctrl_->Sheet(node->data(0, kRoleData).toInt());
        const bool relation =
            node->data(0, kRoleKey).toMap().value(QStringLiteral("SheetIsRelation")).toInt() != 0;
        // AddMultiSheetBtn shows for editable sheets that are not relations and are either
        // versions sheets or records sheets that allow new rows.
        show("AddMultiSheetBtn",
             !sheet->ReadOnly && !relation &&
                 (sheet->InSheetTypeID == kSheetVersions ||
                  (sheet->InSheetTypeID == kSheetRecords && sheet->AllowAddRows)));
    } else if (image == kNodeTreeGroup) {
        show("SaveBtn", false);
        // AddRecBtn shows only when the group's key holds a GroupTypeID of 0.
        show("AddRecBtn",
             node->data(0, kRoleKey).toMap().value(QStringLiteral("GroupTypeID")).toInt() == 0);
    } else if (image == kNodeGroupRecord) {
        show("SaveBtn", false);
        show("DelRecBtn", true);
        show("ModRecNameBtn", true);
    } else if (image == kNodeSheetRow) {
        TInSheet* sheet = Ctrl_->Sheet(node->parent()->data(0, kRoleData).toInt());
        show("DelMultiSheetBtn",
             !sheet->ReadOnly && sheet->InSheetTypeID == kSheetRecords && sheet->AllowAddRows);
    } else if (image == kNodeTabGroup) {
        show("SaveBtn", false);
        show("PrePageBtn", true);
        show("NextPageBtn", true);
    }
}

// ---- record operations
// -------------------------------------------------------------------------------

void TInSheetEditForm::AddRec() {
    // Works on the selected group node. A group without display fields is refused, and an empty
    // name cancels.
    QTreeWidgetItem* node = Tree_->currentItem();
    TInsheetGroup* group = NodeGroup(node);
    if (!group)
        return;
    if (group->DisplayFields.isEmpty()) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单,不能增加记录！"));
        return;
    }
    const QString name = AskRecordName(QStringLiteral("请填写") + group->AddRecordHint +
                                       QStringLiteral("的名称:  "));
    if (name.isEmpty())
        return;
    // Everything is saved first. The group node is then refilled under Building_, so no node is
    // shown mid-rebuild.
    Ctrl_->SaveAll(false);
    Ctrl_->AddGroupRecord(group, NodeDetailNum(node), name);
    Building_ = true;
    FillGroupNode(node, group);
    Building_ = false;
    Tree_->expandAll();
}

void TInSheetEditForm::ModRecName() {
    QTreeWidgetItem* node = Tree_->currentItem();
    // Works on a record node, so the group comes from its parent.
    TInsheetGroup* group = node ? NodeGroup(node->parent()) : nullptr;
    if (!group)
        return;
    if (group->DisplayFields.isEmpty()) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单！"));
        return;
    }
    const QString name =
        AskRecordName(QStringLiteral("请填写") + group->AddRecordHint + QStringLiteral("的名称："),
                      node->text(0));
    // A cancelled or unchanged name does nothing, and the caption changes only when the controller
    // accepts the new text.
    if (name.isEmpty() || name == node->text(0))
        return;
    const QVariantMap key = node->data(0, kRoleKey).toMap();
    if (Ctrl_->SetGroupRecordText(group, key.value(QStringLiteral("DetailNum1")).toInt(),
                                  key.value(QStringLiteral("DisInFieldID")).toString(), name))
        node->setText(0, name);
}

void TInSheetEditForm::DelRec() {
    QTreeWidgetItem* node = Tree_->currentItem();
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    // The selected node is a record; its parent names the group.
    TInsheetGroup* group = NodeGroup(parent);
    if (!group)
        return;
    if (Prompts().Ask(TPromptKind::Warning,
                      QStringLiteral("确实要删除\"") + node->text(0) +
                          QStringLiteral("\"节点下所有关联表单吗？"),
                      TPromptButtons::YesCancel) != TPromptAnswer::Yes)
        return;
    // When the controller refuses, the tree is left as it is.
    if (!Ctrl_->DeleteGroupRecord(
            group, node->data(0, kRoleKey).toMap().value(QStringLiteral("DetailNum1")).toInt()))
        return;
    Building_ = true;
    // The node leaves the registry before it is deleted.
    ForgetNodesUnder(node, true);
    delete parent->takeChild(parent->indexOfChild(node));
    int records = 0;
    for (int c = 0; c < parent->childCount(); ++c)
        records += parent->child(c)->data(0, kRoleImage).toInt() == kNodeGroupRecord;
    // When one record is left and the group does not show single records, the group is refilled so
    // that the record folds into it. Two records with one deleted leave one, which triggers the
    // refill.
    if (records == 1 && !group->GroupIsDisplaySingleNode)
        FillGroupNode(parent, group);
    Building_ = false;
    Tree_->expandAll();
    // The deleted node may have handed the selection to its parent already: show it anyway,
    // so that the buttons are those of the node now selected.
    Tree_->setCurrentItem(parent);
    if (Tree_->currentItem())
        ShowTreeNode(Tree_->currentItem());
}

void TInSheetEditForm::AddMultiSheet() {
    QTreeWidgetItem* node = Tree_->currentItem();
    if (!node)
        return;
    TInSheet* sheet = Ctrl_->Sheet(node->data(0, kRoleData).toInt());
    TSheetData* main = sheet->MainData();
    if (!main)
        return;
    bool hasRowNodes = false;
    for (int c = 0; c < node->childCount(); ++c)
        hasRowNodes |= node->child(c)->data(0, kRoleImage).toInt() == kNodeSheetRow;
    try {
        // A row is appended only when the sheet already has row nodes or no rows at all; otherwise
        // the current row is posted. The save that follows lets SheetAfterSave rebuild the row
        // nodes.
        if (hasRowNodes || main->DataSet.IsEmpty())
            sheet->AppendRecord(-1);
        // The row is added on purpose, empty as it is.
        main->DataSet.Post();
        sheet->SetModified(true);
        ReportSave(sheet->Save());
    } catch (const EAbort&) {
        // The check that refused the new record has shown its message.
    }
}

// Works on a row node. The sheet index comes from the parent node and the detail number from the
// row itself.
void TInSheetEditForm::DelMultiSheet() {
    QTreeWidgetItem* node = Tree_->currentItem();
    if (!node || !node->parent())
        return;
    if (Prompts().Ask(TPromptKind::Warning,
                      QStringLiteral("是否确定删除\"") + node->text(0) + QStringLiteral("\"节点？"),
                      TPromptButtons::YesCancel) != TPromptAnswer::Yes)
        return;
    TInSheet* sheet = Ctrl_->Sheet(node->parent()->data(0, kRoleData).toInt());
    // The sheet is saved only when DeleteDetail reports that it deleted the row.
    if (sheet->DeleteDetail(node->data(0, kRoleData).toInt()))
        ReportSave(sheet->Save());
}

void TInSheetEditForm::DisplayFieldInfo() {
    // The walk climbs to the nearest record node. Its parent gives the group, and its DisInFieldID
    // picks the field, shown as "[sheet].[caption]".
    QTreeWidgetItem* record = Tree_->currentItem();
    while (record && record->data(0, kRoleImage).toInt() != kNodeGroupRecord)
        record = record->parent();
    TInsheetGroup* group = record ? NodeGroup(record->parent()) : nullptr;
    if (!group || group->DisplayFields.isEmpty()) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单！"));
        return;
    }
    QString sheetName, caption;
    Ctrl_->GetDisplayFieldInfo(
        group, record->data(0, kRoleKey).toMap().value(QStringLiteral("DisInFieldID")).toString(),
        sheetName, caption);
    Prompts().Message(TPromptKind::Information,
                      QStringLiteral("[") + sheetName + QStringLiteral("].[") + caption + u']',
                      QStringLiteral("显示字段信息"));
}

// ---- saving, cases and closing
// ----------------------------------------------------------------------------

void TInSheetEditForm::ReportSave(const TSaveResult& saved) {
    // An empty text means there is nothing to tell.
    if (!saved.Text.isEmpty())
        ShowWarning(saved.Text);
}

void TInSheetEditForm::SheetAfterSave(TCustomSheet* s) {
    const int index = Ctrl_->IndexOfSheet(s);
    auto* sheet = static_cast<TInSheet*>(s);
    // Every tree node of the saved sheet is updated. Row children of multi-record, non-relation
    // nodes are rebuilt under Building_, so removing a selected row node shows nothing. The
    // has-data flag and icon are then refreshed.
    for (QTreeWidgetItem* node : Registry_.value(index)) {
        if ((IsMultiRecordKind(sheet->InSheetTypeID)) &&
            node->data(0, kRoleKey).toMap().value(QStringLiteral("SheetIsRelation")).toInt() == 0) {
            Building_ = true;
            for (int c = node->childCount() - 1; c >= 0; --c)
                if (node->child(c)->data(0, kRoleImage).toInt() == kNodeSheetRow)
                    delete node->takeChild(c);
            AddSheetRecordNodes(node, sheet);
            node->setExpanded(true);
            Building_ = false;
        }
        // The has-data flag follows whether the main data set still has rows, which sets bit 2 of
        // the icon.
        sheet->NoteHasData(sheet->MainData() && !sheet->MainData()->DataSet.IsEmpty());
        SetNodeImage(node, SheetStateIcon(sheet));
    }
}

bool TInSheetEditForm::BeforeFirstSave() {
    // This runs only while NewFlag_ is set and a current case exists. The cancel marker refuses
    // the save; otherwise the chosen name becomes the case's DispName and the caption is updated.
    if (!NewFlag_ || RecData_.Count() <= CaseIndex_)
        return true;
    TRecItem* item = RecData_.Items(CaseIndex_);
    QString disp = item->DispName;
    const QString result = SaveReportFileAs(disp, NewFlag_);
    if (result == kSaveCancelledMarker)
        return false;
    // A non-empty result is added to the recent files.
    if (!result.isEmpty())
        AddRecentFile(result);
    item->DispName = disp;
    UpdateCaption();
    SheetPanel_->setFocus();
    return true;
}

void TInSheetEditForm::FollowRecConn(TDatabase* rec) {
    DocPanel_->FollowRecConn(rec);
    // The controller is gone when the window closes; a file closed meanwhile (between the
    // old name and the new) is nothing to follow.
    if (rec && Ctrl_)
        Ctrl_->Reconnect(*rec);
}

void TInSheetEditForm::ChangeRec(int index) {
    // When the controller refuses the new record, the current case stays as it was. Otherwise the
    // caption, the case buttons and the tree follow the new case.
    if (index < 0 || index >= RecData_.Count() || !Ctrl_)
        return;
    SheetPanel_->setFocus();
    const TRecItem* item = RecData_.Items(index);
    if (!Ctrl_->SetRecord({item->RecID, item->BizID,
                           item->OwnerBizID > 0 ? item->OwnerBizID : item->BizID, item->Rights}))
        return;
    CaseIndex_ = index;
    UpdateCaption();
    CreateSheetBoxes(false);
    BuildSheetTree();
}

bool TInSheetEditForm::RunTagAction(int tag) {
    if (RecData_.Count() <= CaseIndex_)
        return false;
    // The action runs on a one-case copy of RecData_ that holds only the current case. It returns
    // false when there is no case or the action cannot be created.
    TRecData data;
    data.UserID = RecData_.UserID;
    data.RecMode = RecData_.RecMode;
    data.RecMode2 = RecData_.RecMode2;
    data.Tag = RecData_.Tag;
    data.AddItem(0)->Assign(RecData_.Items(CaseIndex_));
    if (!data.CreateAction(tag))
        return false;
    return data.Execute();
}

bool TInSheetEditForm::HasUnsavedChanges() {
    SheetPanel_->setFocus();
    // Reports whether any sheet is modified, after focus has moved to the sheet panel.
    return Ctrl_ && Ctrl_->ModifiedCount > 0;
}

void TInSheetEditForm::closeEvent(QCloseEvent* e) {
    SheetPanel_->setFocus();
    CloseSheetSearch();
    bool discard = false;
    // The question is asked only when sheets are modified or the report file is still unnamed.
    // Cancel, or a failed save, keeps the window open, and RecMode 1 asks about the record rather
    // than the case.
    if (Ctrl_ && (Ctrl_->ModifiedCount > 0 || NewFlag_)) {
        raise();
        const QString question = RecData_.RecMode == 1 ? QStringLiteral("是否保存当前记录数据？")
                                                       : QStringLiteral("是否保存当前案卷数据？");
        switch (Prompts().Ask(TPromptKind::Warning, question, TPromptButtons::YesNoCancel)) {
            case TPromptAnswer::Cancel:
                e->ignore();
                return;
            case TPromptAnswer::Yes:
                if (!Ctrl_->SaveAll(true)) {
                    e->ignore();
                    return;
                }
                break;
            default:
                discard = true;
                break;
        }
    }
    e->accept();
    // Not saved: the file keeps what the last save left, not what leaving a sheet wrote.
    // Without a question nothing typed is pending, and what the window wrote is kept.
    if (Ctrl_) {
        // Held writes are dropped after a "No" and committed otherwise, then holding is turned
        // off. A database error is shown, but the window still closes.
        try {
            if (discard)
                Ctrl_->DiscardUnsaved();
            else
                Ctrl_->RecConn().CommitHeld();
            Ctrl_->HoldWrites(false);
        } catch (const EDatabaseError& error) {
            ShowError(error.Message());
        }
    }
    // A report file that was never named is thrown away with its folder.
    if (NewFlag_ && RecData_.Count() > CaseIndex_) {
        // The controller is released before the unnamed report file is deleted.
        Ctrl_.reset();
        DeleteTempReportFile(RecData_.Items(CaseIndex_)->DispName, NewFlag_);
    }
    // The close handler is called last, after the data is settled.
    if (CloseHandler_)
        CloseHandler_(this);
}

void TInSheetEditForm::Notify(int message, int recID) {
    // Messages for other cases are ignored. Database errors are shown; EAbort is silent.
    if (!Ctrl_ || recID != Ctrl_->RecItem.RecID)
        return;
    try {
        switch (message) {
            case kSaveAllQuiet:
                Ctrl_->SaveAll(false);
                break;
            case kReopenAll:
                Ctrl_->ReopenAll();
                break;
            case kSaveImpDocSheets:
                Ctrl_->SaveImpDocSheets();
                break;
            case kReopenImpDocDatas:
                Ctrl_->ReopenImpDocDatas();
                // The documents changed: the panel lists them anew.
                DocPanel_->Relist();
                break;
            case kRebuildTree:
                BuildSheetTree(true);
                break;
            default:
                break;
        }
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    } catch (const EAbort&) {
        // A check that refused the row has shown its message.
    }
}

void RegisterInSheetEditForm() {
    // The factory makes a form that has not been set up; InitInSheet runs later through Setup.
    SetCaseWindowFactory(TCaseWindowKind::InSheet,
                         [] { return std::make_unique<TInSheetEditForm>(); });
}

TInSheetCtrl* SheetControllerOf(QWidget* widget) {
    // The walk climbs the parent chain to the nearest form, and returns null when there is none.
    for (; widget; widget = widget->parentWidget())
        if (auto* form = qobject_cast<TInSheetEditForm*>(widget))
            return form->Controller();
    return nullptr;
}
