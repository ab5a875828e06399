/*
 * Implements the small dialogs the input sheets open: a modeless search over one column of a
 * client data set, a tick tree of detail columns read from a per-field XML file, a record-name
 * prompt, and a single-pick tree built from a level-ordered configuration table. The search form
 * is held in one module-level guarded pointer, so ShowSheetSearch closes any earlier form before
 * it makes a new one. The tick-tree functions share one convention: each node keeps its key in
 * Qt::UserRole, and the key "0" marks a heading that has no check box. BuildLevelTree relies on
 * PlaceByLevel receiving the rows in their stored order.
 */
#include "workspace/sheet_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "data/app_path.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/client_data_set.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"

// ---- search
// --------------------------------------------------------------------------------------------

namespace {
// QPointer turns null when the form is destroyed, including by delete-on-close after the user
// closes it, so the checks below never see a freed form.
QPointer<TSheetSearchForm> gSearch;
}

TSheetSearchForm::TSheetSearchForm(TClientDataSet* dataSet, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), DataSet_(dataSet) {
    setWindowTitle(QStringLiteral("查找"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout();
    FieldBox_ = new QComboBox(this);
    SearchEdit_ = new QLineEdit(this);
    WholeWord_ = new QCheckBox(QStringLiteral("全词匹配"), this);
    form->addRow(QStringLiteral("字段"), FieldBox_);
    form->addRow(QStringLiteral("查找内容"), SearchEdit_);
    form->addRow(QString(), WholeWord_);
    auto* find = new QPushButton(QStringLiteral("查找"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    find->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(find);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Only fields tagged 1 are offered. Columns_ maps each combo index back to the field's index
    // in the data set, because skipped fields make the two differ: with fields 0 and 2 tagged,
    // combo item 1 gives Columns_[1] = 2.
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Field(i)->Tag == 1) {
            FieldBox_->addItem(dataSet->Field(i)->DisplayName());
            Columns_ << i;
        }
    }
    // No field is chosen at the start, so the first Search asks for one.
    FieldBox_->setCurrentIndex(-1);
    connect(find, &QPushButton::clicked, this, &TSheetSearchForm::Search);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Editing the text or changing the field resets the hit count, so the next search tests the
    // current row itself instead of starting after it.
    connect(SearchEdit_, &QLineEdit::textChanged, this, [this] { Matches_ = 0; });
    connect(FieldBox_, &QComboBox::currentIndexChanged, this, [this] { Matches_ = 0; });
}

void TSheetSearchForm::Search() {
    if (FieldBox_->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择查找的字段"));
        return;
    }
    const QString text = SearchEdit_->text();
    if (text.isEmpty()) {
        ShowInfo(QStringLiteral("请填写查找的字符"));
        return;
    }
    TField* field = DataSet_->Field(Columns_[FieldBox_->currentIndex()]);
    DataSet_->DisableControls();
    const int start = DataSet_->RecNo();
    // Matches_ > 0 means the current row is the previous hit, so the scan starts at the next row.
    // For example, after a hit on row 4 the next press tests row 5 first.
    int row = start + (Matches_ > 0 ? 1 : 0);
    bool found = false;
    try {
        // The scan runs forward to the last row and does not wrap around. The row >= 1 test stops
        // at once when RecNo is below 1, as in an empty set.
        for (; row >= 1 && row <= DataSet_->RecordCount(); ++row) {
            DataSet_->SetRecNo(row);
            const QString value = field->AsString();
            // Whole word requires the cell to equal the text exactly; otherwise the cell only has
            // to contain it, with case counted.
            if (WholeWord_->isChecked() ? value == text : value.contains(text, Qt::CaseSensitive)) {
                found = true;
                ++Matches_;
                break;
            }
        }
        // When nothing matches, the cursor goes back to the row where this search began.
        if (!found)
            DataSet_->SetRecNo(start);
    } catch (const EAbort&) {
        // A row being edited that its checks refused to post: the search stops there.
    }
    // This sits after the try block, so the controls are enabled again even when EAbort stopped
    // the scan.
    DataSet_->EnableControls();
    // A zero count means this search found nothing at all; a nonzero count means earlier presses
    // found hits and the scan has now reached the last row.
    if (!found)
        ShowInfo(Matches_ == 0 ? QStringLiteral("未找到匹配的字符") : QStringLiteral("查找结束"));
}

void ShowSheetSearch(TClientDataSet* dataSet) {
    CloseSheetSearch();
    if (!dataSet)
        return;
    // The form is parented to the active window so that the tool window stays above it.
    gSearch = new TSheetSearchForm(dataSet, QApplication::activeWindow());
    gSearch->show();
}

void CloseSheetSearch() {
    if (gSearch)
        delete gSearch.data();
}

// Returns null when no search form is open.
TSheetSearchForm* SheetSearchForm() {
    return gSearch.data();
}

// ---- detail columns
// ---------------------------------------------------------------------------------------

bool LoadDetailFieldTree(const QString& path, QTreeWidget* tree, QString& title, QString& error) {
    // The file opens in read-only mode. When it cannot be opened, the tree is left untouched and
    // the file's error text is returned to the caller.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    QXmlStreamReader xml(&f);
    // The stack mirrors the chain of currently open elements. The root pushes nullptr, so its
    // direct children become top-level items.
    QList<QTreeWidgetItem*> stack;
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The first start element is the root. Only its title attribute is read, and it gets
            // no tree item.
            if (root) {
                title = xml.attributes().value(QStringLiteral("title")).toString();
                root = false;
                stack.append(nullptr);
                continue;
            }
            auto* node = new QTreeWidgetItem(
                QStringList{xml.attributes().value(QStringLiteral("title")).toString()});
            const QString id = xml.attributes().value(QStringLiteral("fieldID")).toString();
            // An element without fieldID is a heading. It gets the key "0" and no check box, so
            // TickedFields and TickFields skip it.
            node->setData(0, Qt::UserRole, id.isEmpty() ? QStringLiteral("0") : id);
            if (!id.isEmpty())
                node->setCheckState(0, Qt::Unchecked);
            if (stack.last())
                stack.last()->addChild(node);
            else
                tree->addTopLevelItem(node);
            stack.append(node);
        } else if (xml.isEndElement()) {
            // Each end element pops one entry, including the root's nullptr marker.
            if (!stack.isEmpty())
                stack.removeLast();
        }
    }
    // On a parse error, the items added so far are cleared, so callers never see a partial tree.
    if (xml.hasError()) {
        error = xml.errorString();
        tree->clear();
        return false;
    }
    tree->expandAll();
    return true;
}

QString TickedFields(QTreeWidget* tree) {
    QStringList keys;
    // The iterator visits every item depth-first, so the keys come out in tree order and are
    // joined with commas, for example "12,15".
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = (*it)->data(0, Qt::UserRole).toString();
        if (key != u"0" && (*it)->checkState(0) == Qt::Checked)
            keys << key;
    }
    return keys.join(u',');
}

void TickFields(QTreeWidget* tree, const QStringList& keys) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = (*it)->data(0, Qt::UserRole).toString();
        // Any key missing from the list is unticked, so an empty list clears every box; the clear
        // button relies on this.
        if (key != u"0")
            (*it)->setCheckState(0, keys.contains(key) ? Qt::Checked : Qt::Unchecked);
    }
}

bool SelectDetailFields(TCustomSheet*, int fieldID, QString& list) {
    // The definition file is the field id with ".xml", appended to AppPath(); for example, field
    // 37 gives AppPath() + "37.xml".
    const QString path = AppPath() + QString::number(fieldID) + QStringLiteral(".xml");
    if (!QFile::exists(path)) {
        ShowError(QStringLiteral("字段选择的xml定义文件不存在，请检查。"));
        return false;
    }
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("地类选择"));
    auto* tree = new QTreeWidget(&dialog);
    tree->setHeaderHidden(true);
    QString title, error;
    if (!LoadDetailFieldTree(path, tree, title, error)) {
        ShowError(QStringLiteral("字段选择的xml定义文件加载错误，请检查，错误为：") + error);
        return false;
    }
    dialog.setWindowTitle(title);
    // The current list preticks the tree. SkipEmptyParts means an empty list ticks nothing.
    TickFields(tree, list.split(u',', Qt::SkipEmptyParts));
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    auto* clear = new QPushButton(QStringLiteral("全部清空"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(clear, &QPushButton::clicked, &dialog, [tree] { TickFields(tree, {}); });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tree);
    layout->addLayout(buttons);
    dialog.resize(360, 420);
    // On cancel, list keeps its old value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // list is replaced even when nothing is ticked, in which case it becomes empty.
    list = TickedFields(tree);
    return true;
}

// ---- record name
// ---------------------------------------------------------------------------------------

QString AskRecordName(const QString& prompt, const QString& initial) {
    QString value = initial;
    // A blank or all-space entry shows a warning and asks again. Only cancel, which returns an
    // empty string, or a nonblank name ends the loop.
    for (;;) {
        if (!Prompts().Input(QStringLiteral("设置显示字段"), prompt, value))
            return QString();
        const QString name = value.trimmed();
        if (!name.isEmpty())
            return name;
        ShowWarning(QStringLiteral("记录名称不能为空，请重新填写!"));
    }
}

// ---- field selection
// ----------------------------------------------------------------------------------

void PlaceByLevel(QTreeWidget* tree, QTreeWidgetItem* previous, int previousLevel,
                  QTreeWidgetItem* node, int level) {
    if (!previous) {
        tree->addTopLevelItem(node);
    } else if (level > previousLevel) {
        previous->addChild(node);
    } else {
        // At the same or a shallower level, the code climbs previousLevel − level parents and
        // inserts the node right after the item it reaches. Levels 1,2,2 put the third node after
        // the second, under the first. Levels 1,2,1 climb one parent and put the third node at the
        // top level after the first.
        QTreeWidgetItem* sibling = previous;
        // The climb stops at a top-level item, so asking for more steps than the tree is deep ends
        // at the top level.
        for (int up = previousLevel - level; up > 0 && sibling->parent(); --up)
            sibling = sibling->parent();
        if (QTreeWidgetItem* parent = sibling->parent())
            parent->insertChild(parent->indexOfChild(sibling) + 1, node);
        else
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(sibling) + 1, node);
    }
}

void BuildLevelTree(QTreeWidget* tree, const TRecordSet& rows) {
    tree->clear();
    QTreeWidgetItem* previous = nullptr;
    int level = 0;
    for (int r = 0; r < rows.RowCount(); ++r) {
        // Rows must come parent-first, in their stored order, because each row is placed relative
        // to the row before it.
        const int b = rows.Value(r, "iLevel").toInt();
        auto* node = new QTreeWidgetItem(QStringList{rows.Value(r, "ItemText").toString()});
        node->setData(0, Qt::UserRole, rows.Value(r, "ItemID").toInt());
        PlaceByLevel(tree, previous, level, node, b);
        previous = node;
        level = b;
    }
    tree->expandAll();
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

QString LevelNodeText(QTreeWidgetItem* node, int mode) {
    if (!node)
        return QString();
    QString text = node->text(0);
    // Mode 1 appends the ancestors nearest-first: a node c under b under a gives "c;b;a".
    if (mode == 1)
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            text += u';' + p->text(0);
    return text;
}

TSelectForm::TSelectForm(QWidget* parent) : QDialog(parent), Tree_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("字段选择"));
    Tree_->setHeaderHidden(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &TSelectForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tree_, &QTreeWidget::itemDoubleClicked, this, &TSelectForm::Accept);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tree_);
    layout->addLayout(buttons);
    resize(360, 460);
}

void TSelectForm::Load() {
    Tree_->clear();
    // Everything after the first dot is kept, so "owner.tbl" becomes "tbl".
    const QString table = TableName.contains(u'.') ? TableName.section(u'.', 1) : TableName;
    try {
        // The name passes through CheckIdentifier before it goes into the query. A database error
        // is shown to the user and leaves the tree empty, because it was cleared above.
        BuildLevelTree(Tree_, OpenMainSQL(Sql::Sheets::LevelTableItems(CheckIdentifier(table))));
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    }
}

void TSelectForm::Accept() {
    // Double-clicking an item also comes here. With no current item, Result becomes empty and the
    // dialog is still accepted.
    Result = LevelNodeText(Tree_->currentItem(), Mode);
    accept();
}
