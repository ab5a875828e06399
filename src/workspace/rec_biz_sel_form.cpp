/*
 * Lets the user pick one business, shown as a flat check list or, when the configuration has
 * business groups, as a tree of groups, businesses and external programs, with an optional side
 * panel listing the chosen business's required documents. Prepare fills the list, runs the group
 * queries and hands their results to BuildView, which picks the mode. The check-state handlers
 * then keep ChosenID_, ChosenName_ and SelCount_ in step and untick any earlier choice. Updating_
 * is shared by all of them, so check changes made by the code itself are not handled again.
 * SelectBusiness wraps the whole run and reads the choice once the dialog is accepted.
 */
#include "workspace/rec_biz_sel_form.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTreeWidget>
#include <algorithm>

#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/db_error.h"
#include "platform/text/convert.h"
#include "platform/ui/prompts.h"
#include "workspace/sheet_dialogs.h"

namespace {

// Geometry of the two layouts.
constexpr int kNarrowWidth = 343;
constexpr int kWideWidth = 779;
constexpr int kHeight = 420;
// The x positions of OK and Cancel in the narrow and the wide layout; SetPanelOpen picks one pair.
constexpr int kOkNarrow = 97, kCancelNarrow = 191;
constexpr int kOkWide = 377, kCancelWide = 516;
constexpr int kButtonTop = 382, kButtonWidth = 80, kButtonHeight = 28;

// The two texts of the panel button, switched by SetPanelOpen.
const QString kPanelClosed = QStringLiteral("要件列表   >>");
const QString kPanelOpen = QStringLiteral("要件列表   <<");
// Text of the group node that holds the external programs.
const QString kProgramsNode = QStringLiteral("部下发电子报盘系统");

// Points of the document list in the pixels of its document.
qreal Pt(qreal points) {
    // Converts at 96 pixels per inch, so 5 points become 5 * 96 / 72 ≈ 6.67 pixels.
    return points * 96.0 / 72.0;
}

// A value VarToInt cannot convert, such as a null or non-numeric field, counts as 0.
int IntOf(const QVariant& v) {
    try {
        return VarToInt(v);
    } catch (const EConvertError&) {
        return 0;
    }
}

}  // namespace

// The list and the tree share one rectangle, and BuildView shows only one of them. The document
// label and list sit at x = kNarrowWidth, just right of the narrow layout, so they lie outside the
// dialog until SetPanelOpen widens it.
TRecBizSelForm::TRecBizSelForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Not placed: shown, it is centred on the window it belongs to.
    resize(kNarrowWidth, kHeight);
    // The size is fixed; only SetPanelOpen changes it, and only in width.
    setFixedSize(kNarrowWidth, kHeight);

    TitleLabel_ = new QLabel(this);
    TitleLabel_->setGeometry(12, 10, 320, 20);

    BizList_ = new QListWidget(this);
    BizList_->setGeometry(12, 34, 319, 300);
    connect(BizList_, &QListWidget::itemChanged, this, &TRecBizSelForm::BizListItemChanged);
    // A double-click ticks the entry, which BizListItemChanged turns into the only choice, and
    // then confirms just as the OK button does.
    connect(BizList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        item->setCheckState(Qt::Checked);
        OkClicked();
    });

    GroupBizTree_ = new QTreeWidget(this);
    GroupBizTree_->setGeometry(12, 34, 319, 300);
    GroupBizTree_->setHeaderHidden(true);
    GroupBizTree_->setColumnCount(1);
    GroupBizTree_->hide();
    connect(GroupBizTree_, &QTreeWidget::itemChanged, this, &TRecBizSelForm::TreeItemChanged);
    connect(GroupBizTree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { TreeItemActivated(item); });

    ImpDocBtn_ = new QPushButton(kPanelClosed, this);
    ImpDocBtn_->setGeometry(211, 342, 120, 26);
    // Not auto-default, so Enter keeps going to the OK button, which is the dialog's default.
    ImpDocBtn_->setAutoDefault(false);
    ImpDocBtn_->hide();
    connect(ImpDocBtn_, &QPushButton::clicked, this, [this] { SetPanelOpen(!PanelOpen_); });

    ImpDocLabel_ = new QLabel(QStringLiteral("要件列表"), this);
    ImpDocLabel_->setGeometry(kNarrowWidth, 10, 420, 20);
    ImpDocList_ = new QTextEdit(this);
    ImpDocList_->setGeometry(kNarrowWidth, 34, 422, 334);
    ImpDocList_->setReadOnly(true);
    ImpDocList_->clear();

    OkBtn_ = new QPushButton(QStringLiteral("确定"), this);
    OkBtn_->setDefault(true);
    CancelBtn_ = new QPushButton(QStringLiteral("取消"), this);
    connect(OkBtn_, &QPushButton::clicked, this, &TRecBizSelForm::OkClicked);
    connect(CancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    // Places the buttons and hides the panel; SelCount_ is still 0 here, so no documents are
    // listed.
    SetPanelOpen(false);
}

void TRecBizSelForm::Prepare(const QList<TBizListItem>& bizs, const QString& titleWord,
                             const QList<TOutReportProgram>& programs) {
    TitleWord_ = titleWord;
    TitleLabel_->setText(QStringLiteral("请选择") + titleWord);
    setWindowTitle(titleWord);
    // Mutes BizListItemChanged while setCheckState fills the list, so the fill does not count as a
    // choice.
    Updating_ = true;
    BizList_->clear();
    QList<int> ids;
    for (const TBizListItem& b : bizs) {
        auto* item = new QListWidgetItem(b.Name, BizList_);
        item->setData(kIdRole, b.ID);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        ids << b.ID;
    }
    Updating_ = false;
    if (BizList_->count() > 0)
        BizList_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    TRecordSet groups, groupBizs;
    QueryGroups(ids, groups, groupBizs);
    BuildView(groups, groupBizs, programs);
}

void TRecBizSelForm::QueryGroups(const QList<int>& bizIds, TRecordSet& groups,
                                 TRecordSet& groupBizs) {
    try {
        // A failed group query leaves the dialog in list mode, because BuildView chooses the tree
        // only when groups has rows.
        groups = OpenMainSQL(Sql::Businesses::Groups());
    } catch (const std::exception&) {
        groups = TRecordSet();
    }
    try {
        QStringList marks;
        QVariantList params;
        // One placeholder per id: for ids 3 and 7 the query gets "?,?" and the parameters 3 and 7.
        for (int id : bizIds) {
            marks << QStringLiteral("?");
            params << id;
        }
        // With no ids there is nothing to bind, so the second query is not run at all.
        groupBizs =
            marks.isEmpty()
                ? TRecordSet()
                : OpenMainSQL(Sql::Businesses::GroupsOfBusinesses(marks.join(u',')), params);
    } catch (const std::exception&) {
        groupBizs = TRecordSet();
    }
}

TRecordSet TRecBizSelForm::QueryImpDocs(int bizId, const QString& bizName) {
    const TRecordSet alias = OpenMainSQL(Sql::Businesses::DocumentGroupOfAlias(), {bizId, bizName});
    // group is -1 only when the alias query returns no row, and then all document types of the
    // business are read. A value that cannot be converted gives 0, and the group query runs with
    // group 0.
    const int group = alias.RowCount() > 0 ? IntOf(alias.Value(0, 0)) : -1;
    if (group == -1)
        return OpenMainSQL(Sql::Businesses::DocumentTypes(), {bizId});
    return OpenMainSQL(Sql::Businesses::DocumentTypesOfGroup(), {bizId, group});
}

void TRecBizSelForm::BuildView(const TRecordSet& groups, const TRecordSet& groupBizs,
                               const QList<TOutReportProgram>& programs) {
    // Chosen by whether any group rows came back; the panel button is shown only with the tree.
    TreeMode_ = groups.RowCount() > 0;
    BizList_->setVisible(!TreeMode_);
    GroupBizTree_->setVisible(TreeMode_);
    ImpDocBtn_->setVisible(TreeMode_);

    const QStyle* style = QApplication::style();
    const QIcon groupIcon = style->standardIcon(QStyle::SP_DirIcon);
    const QIcon bizIcon = style->standardIcon(QStyle::SP_FileIcon);
    QIcon programIcon;
    programIcon.addPixmap(style->standardIcon(QStyle::SP_ComputerIcon).pixmap(16), QIcon::Normal);
    // The program icon turns into the file icon while its node is selected.
    programIcon.addPixmap(bizIcon.pixmap(16), QIcon::Selected);

    Updating_ = true;
    const auto makeChoice = [&](const QString& text, int id, TNodeKind kind) {
        auto* node = new QTreeWidgetItem(QStringList{text});
        node->setData(0, kIdRole, id);
        node->setData(0, kKindRole, int(kind));
        // Group nodes get no check box, so TreeItemChanged, TreeItemActivated and FirstTickedNode
        // all pass over them.
        if (kind == nkGroup) {
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            node->setIcon(0, groupIcon);
        } else {
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
            node->setIcon(0, kind == nkBiz ? bizIcon : programIcon);
        }
        return node;
    };
    // The business rows of a group, by their display order.
    const auto bizRowsOf = [&](int groupId) {
        QList<int> rows;
        // No columns means the business query failed or was not run; every group then gets no
        // businesses.
        if (groupBizs.ColumnCount() == 0)
            return rows;
        const int g = groupBizs.FieldIndex(QStringLiteral("GroupID"));
        for (int r = 0; r < groupBizs.RowCount(); ++r) {
            if (IntOf(groupBizs.Value(r, g)) == groupId)
                rows << r;
        }
        const int order = groupBizs.FieldIndex(QStringLiteral("displayorder"));
        // A stable sort, so businesses with the same display order keep the order of the record
        // set.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return IntOf(groupBizs.Value(a, order)) < IntOf(groupBizs.Value(b, order));
        });
        return rows;
    };
    const auto addBizs = [&](QTreeWidgetItem* parent, int groupId) {
        for (int r : bizRowsOf(groupId)) {
            QTreeWidgetItem* node =
                makeChoice(groupBizs.Value(r, QStringLiteral("BizName")).toString(),
                           IntOf(groupBizs.Value(r, QStringLiteral("BizID"))), nkBiz);
            // A null parent puts the businesses at the top level.
            if (parent)
                parent->addChild(node);
            else
                GroupBizTree_->addTopLevelItem(node);
        }
    };

    try {
        GroupBizTree_->clear();
        if (TreeMode_) {
            const int idCol = groups.FieldIndex(QStringLiteral("GroupID"));
            const int nameCol = groups.FieldIndex(QStringLiteral("GroupName"));
            const int levelCol = groups.FieldIndex(QStringLiteral("GroupLevel"));
            // previous and previousLevel pass the last placed group to PlaceByLevel, so the order
            // of the rows in groups decides where each group lands.
            QTreeWidgetItem* previous = nullptr;
            int previousLevel = 0;
            for (int r = 0; r < groups.RowCount(); ++r) {
                const int groupId = IntOf(groups.Value(r, idCol));
                const int level = IntOf(groups.Value(r, levelCol));
                QTreeWidgetItem* node =
                    makeChoice(groups.Value(r, nameCol).toString(), groupId, nkGroup);
                PlaceByLevel(GroupBizTree_, previous, previousLevel, node, level);
                addBizs(node, groupId);
                previous = node;
                previousLevel = level;
            }
            // From the last node to the first, so that a group emptied by the removal of its
            // empty subgroups goes too.
            const QList<QTreeWidgetItem*> nodes = AllNodes();
            // Deleting a QTreeWidgetItem detaches it from its parent, which is what lowers the
            // parent's childCount before the walk reaches it.
            for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
                QTreeWidgetItem* n = nodes[i];
                if (n->data(0, kKindRole).toInt() == nkGroup && n->childCount() == 0)
                    delete n;
            }
            // Businesses whose GroupID is -1 go to the top level; they are added after the pruning
            // and so are never removed by it.
            addBizs(nullptr, -1);
        }
        if (!programs.isEmpty()) {
            // The programs' root is a group node with id 0 and no check box; it is added after the
            // pruning, so it stays.
            QTreeWidgetItem* root = makeChoice(kProgramsNode, 0, nkGroup);
            GroupBizTree_->addTopLevelItem(root);
            for (const TOutReportProgram& p : programs)
                root->addChild(makeChoice(p.Name, p.ID, nkProgram));
        }
    } catch (const std::exception&) {
        // What was built stays; the dialog still offers it.
    }
    // Runs after the catch, so a partly built tree is expanded too.
    GroupBizTree_->expandAll();
    // The keyboard starts at the first node; nothing looks chosen before the user chooses.
    if (GroupBizTree_->topLevelItemCount() > 0)
        GroupBizTree_->setCurrentItem(GroupBizTree_->topLevelItem(0), 0,
                                      QItemSelectionModel::NoUpdate);
    // Reset after the catch, so a failed build does not leave the handlers muted.
    Updating_ = false;
}

// Depth-first pre-order: every node comes before its children, and top-level nodes keep their
// order.
QList<QTreeWidgetItem*> TRecBizSelForm::AllNodes() const {
    QList<QTreeWidgetItem*> nodes;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        nodes << n;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < GroupBizTree_->topLevelItemCount(); ++i)
        walk(GroupBizTree_->topLevelItem(i));
    return nodes;
}

// Returns the first ticked node in AllNodes order, or null when nothing is ticked.
QTreeWidgetItem* TRecBizSelForm::FirstTickedNode() const {
    for (QTreeWidgetItem* n : AllNodes()) {
        if ((n->flags() & Qt::ItemIsUserCheckable) && n->checkState(0) == Qt::Checked)
            return n;
    }
    return nullptr;
}

void TRecBizSelForm::BizListItemChanged(QListWidgetItem* item) {
    if (Updating_)
        return;
    // Stops the setCheckState calls below from re-entering this handler.
    Updating_ = true;
    // Unticking leaves ChosenID_ and ChosenName_ as they were; only SelCount_ drops to 0, and that
    // alone makes OkClicked refuse.
    if (item->checkState() == Qt::Checked) {
        ChosenID_ = item->data(kIdRole).toInt();
        ChosenName_ = item->text();
        for (int i = 0; i < BizList_->count(); ++i) {
            QListWidgetItem* other = BizList_->item(i);
            if (other != item && other->checkState() == Qt::Checked)
                other->setCheckState(Qt::Unchecked);
        }
    }
    SelCount_ = 0;
    // Counted afresh, so it is 1 after a tick and 0 after an untick.
    for (int i = 0; i < BizList_->count(); ++i)
        SelCount_ += BizList_->item(i)->checkState() == Qt::Checked;
    Updating_ = false;
}

void TRecBizSelForm::TreeItemChanged(QTreeWidgetItem* item, int column) {
    // Only check changes in column 0 of checkable nodes count; group nodes, including the
    // programs' root, are ignored.
    if (Updating_ || column != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    Updating_ = true;
    const int id = item->data(0, kIdRole).toInt();
    if (item->checkState(0) == Qt::Checked) {
        // Unticks the earlier choice and stops at the first one found, since ticks are kept to
        // one. A node with both the same id and the same text as the ticked one is left ticked.
        for (QTreeWidgetItem* n : AllNodes()) {
            if (n != item && (n->flags() & Qt::ItemIsUserCheckable) &&
                n->checkState(0) == Qt::Checked &&
                (n->data(0, kIdRole).toInt() != id || n->text(0) != item->text(0))) {
                n->setCheckState(0, Qt::Unchecked);
                break;
            }
        }
        SelCount_ = 1;
        ChosenID_ = id;
        ChosenName_ = item->text(0);
        // With the panel open, the ticked node also becomes current and its documents are listed.
        if (PanelOpen_) {
            GroupBizTree_->setCurrentItem(item);
            ListImpDocs(item);
        }
    } else {
        // Unticking clears the whole choice and the document panel.
        SelCount_ = 0;
        ChosenID_ = -1;
        ChosenName_.clear();
        ImpDocList_->clear();
    }
    Updating_ = false;
}

void TRecBizSelForm::TreeItemActivated(QTreeWidgetItem* item) {
    // A double-click on a group does nothing. On a choice the tick first goes through
    // TreeItemChanged, because Updating_ is false, and then OkClicked confirms.
    if (!(item->flags() & Qt::ItemIsUserCheckable))
        return;
    item->setCheckState(0, Qt::Checked);
    OkClicked();
}

void TRecBizSelForm::SetPanelOpen(bool open) {
    PanelOpen_ = open;
    ImpDocBtn_->setText(open ? kPanelOpen : kPanelClosed);
    const int width = open ? kWideWidth : kNarrowWidth;
    // Both layouts share the height; only the width switches between kNarrowWidth and kWideWidth.
    setFixedSize(width, kHeight);
    OkBtn_->setGeometry(open ? kOkWide : kOkNarrow, kButtonTop, kButtonWidth, kButtonHeight);
    CancelBtn_->setGeometry(open ? kCancelWide : kCancelNarrow, kButtonTop, kButtonWidth,
                            kButtonHeight);
    ImpDocLabel_->setVisible(open);
    ImpDocList_->setVisible(open);
    ImpDocList_->clear();
    // With an entry already ticked, opening the panel lists its documents at once. For a program
    // node ListImpDocs leaves the panel empty.
    if (open && SelCount_ > 0)
        ListImpDocs(FirstTickedNode());
}

void TRecBizSelForm::ListImpDocs(QTreeWidgetItem* node) {
    ImpDocList_->clear();
    // Only business nodes have documents; null, groups and programs leave the panel empty.
    if (!node || node->data(0, kKindRole).toInt() != nkBiz)
        return;
    TRecordSet docs;
    try {
        docs = QueryImpDocs(node->data(0, kIdRole).toInt(), node->text(0));
    } catch (const EDatabaseError& e) {
        // The error is shown and the panel stays empty.
        ShowError(e.Message());
        return;
    }
    QTextCursor cursor(ImpDocList_->document());
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignLeft);
    paragraph.setTextIndent(Pt(5));
    paragraph.setBottomMargin(Pt(5));
    paragraph.setLineHeight(Pt(10), QTextBlockFormat::MinimumHeight);
    cursor.setBlockFormat(paragraph);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // FieldIndex gives -1 for a missing column. AppendDes is optional, and a row without a
    // description shows the name alone.
    const int nameCol = docs.FieldIndex(QStringLiteral("ImpDocName"));
    const int desCol = docs.FieldIndex(QStringLiteral("AppendDes"));
    for (int r = 0; r < docs.RowCount(); ++r) {
        QString line = docs.Value(r, nameCol).toString();
        const QString des = desCol >= 0 ? docs.Value(r, desCol).toString() : QString();
        if (!des.isEmpty())
            line += QStringLiteral("（") + des + QStringLiteral("）");
        // Each new paragraph takes the format of the one before, bullet included.
        if (r == 0)
            cursor.createList(bullets);
        else
            cursor.insertBlock();
        cursor.insertText(line);
    }
    // Returns the view to the top of the list.
    ImpDocList_->moveCursor(QTextCursor::Start);
}

void TRecBizSelForm::OkClicked() {
    // With nothing ticked the user is told and the dialog stays open.
    if (SelCount_ == 0) {
        ShowInfo(QStringLiteral("未选择") + TitleWord_ + QStringLiteral("！"));
        return;
    }
    accept();
}

int SelectBusiness(const QList<TBizListItem>& bizs, const QString& titleWord,
                   const QList<TOutReportProgram>& programs, int& chosenId, QString& chosenName,
                   QWidget* parent) {
    // An empty list shows a message and returns -1 without opening the dialog; chosenId and
    // chosenName are written only when 0 is returned.
    if (bizs.isEmpty()) {
        ShowInfo(QStringLiteral("没有") + titleWord);
        return -1;
    }
    TRecBizSelForm form(parent);
    form.Prepare(bizs, titleWord, programs);
    if (form.exec() != QDialog::Accepted)
        return -1;
    chosenId = form.ChosenID();
    chosenName = form.ChosenName();
    return 0;
}
