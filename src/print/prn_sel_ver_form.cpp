/*
 * Shows the version dialog, with one top-level tree item per entry and one checkable child per
 * record. Each child holds its key under kKeyRole, while its text shows the label. SetEntries
 * fills the tree before the dialog runs, and WriteSelection reads the ticks back into the same
 * entries afterwards, matching them by position. Multi_ switches between free check boxes and a
 * one-per-table choice. It also hides the blank-output box and the all/none buttons when only one
 * record may be chosen.
 */
#include "print/prn_sel_ver_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Keeps the key apart from the shown text, so a label never has to be parsed back into a key.
constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

TPrnSelVerForm::TPrnSelVerForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("版本选择"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择需打印的表单版本："), this));
    Tree_ = new QTreeWidget(this);
    Tree_->setHeaderHidden(true);
    Tree_->setColumnCount(1);
    layout->addWidget(Tree_, 1);
    Blank_ = new QCheckBox(QStringLiteral("未选择数据以空白输出"), this);
    layout->addWidget(Blank_);
    auto* buttons = new QHBoxLayout;
    All_ = new QPushButton(QStringLiteral("全部选中"), this);
    None_ = new QPushButton(QStringLiteral("全部取消"), this);
    Ok_ = new QPushButton(QStringLiteral("确定"), this);
    Cancel_ = new QPushButton(QStringLiteral("取消"), this);
    Ok_->setDefault(true);
    buttons->addWidget(All_);
    buttons->addWidget(None_);
    buttons->addStretch(1);
    buttons->addWidget(Ok_);
    buttons->addWidget(Cancel_);
    layout->addLayout(buttons);
    connect(All_, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(None_, &QPushButton::clicked, this, [this] { TickAll(false); });
    connect(Ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // One radio-like choice per table while choosing one record.
    connect(Tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Reacts only in single mode, to a child being ticked. Unticking is let through, which can
        // leave a table with nothing ticked.
        if (Multi_ || !item->parent() || item->checkState(0) != Qt::Checked)
            return;
        QTreeWidgetItem* root = item->parent();
        // Signals are blocked while siblings are unticked, so the handler does not run again for
        // each of them.
        const QSignalBlocker block(Tree_);
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i) != item)
                root->child(i)->setCheckState(0, Qt::Unchecked);
        }
    });
    resize(360, 420);
}

void TPrnSelVerForm::SetEntries(const QList<TPrnVerInfo>& entries, bool multiSelect) {
    Multi_ = multiSelect;
    // Blocked so that setting the initial check states does not trigger the single-choice handler.
    const QSignalBlocker block(Tree_);
    Tree_->clear();
    Blank_->setVisible(multiSelect);
    All_->setVisible(multiSelect);
    None_->setVisible(multiSelect);
    for (const TPrnVerInfo& entry : entries) {
        auto* root = new QTreeWidgetItem(Tree_, {entry.SheetName});
        const QStringList chosen = entry.SelectedKeys.split(u';', Qt::SkipEmptyParts);
        // Items "3=North;5=South" give children "North" and "South" with keys "3" and "5". An item
        // without "=" serves as both key and text.
        for (const QString& item : entry.Items.split(u';', Qt::SkipEmptyParts)) {
            const int eq = item.indexOf(u'=');
            const QString key = eq < 0 ? item : item.left(eq);
            auto* child = new QTreeWidgetItem(root, {eq < 0 ? item : item.mid(eq + 1)});
            child->setData(0, kKeyRole, key);
            const bool ticked =
                multiSelect ? chosen.contains(key) : key == QString::number(entry.CurrentRow);
            child->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    Tree_->expandAll();
}

void TPrnSelVerForm::WriteSelection(QList<TPrnVerInfo>& entries) const {
    // Roots pair with entries by index, and the loop stops at whichever list is shorter. A root
    // with no ticks writes an empty string.
    for (int i = 0; i < entries.size() && i < Tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = Tree_->topLevelItem(i);
        QStringList keys;
        for (int c = 0; c < root->childCount(); ++c) {
            if (root->child(c)->checkState(0) == Qt::Checked)
                keys << root->child(c)->data(0, kKeyRole).toString();
        }
        entries[i].SelectedKeys = keys.join(u';');
    }
}

bool TPrnSelVerForm::BlankOutput() const {
    // In single mode this is false even if the box was ticked before, since the box is hidden
    // there.
    return Multi_ && Blank_->isChecked();
}

void TPrnSelVerForm::TickAll(bool on) {
    // Signals stay on, but the single-choice handler ignores them in multi mode, which is the only
    // mode where these buttons show.
    for (int i = 0; i < Tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = Tree_->topLevelItem(i);
        for (int c = 0; c < root->childCount(); ++c)
            root->child(c)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}
