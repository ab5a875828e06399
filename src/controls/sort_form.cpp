/*
 * Runs an ordering dialog. On first show it fills a list through OnPrepareSortData, keeping each
 * row's key in Keys_ and storing that key's index on the list entry. The user reorders entries
 * with the up and down buttons or by dragging within the same list. Confirm then gathers the keys
 * in the shown order and hands them to OnSaveSortedData. TSortUtils supplies database-backed
 * versions of both callbacks, and Bind installs them. The list accepts a drop only from itself,
 * because its drag data carries its own address and the dragged row.
 */
#include "controls/sort_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/client_data_set.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"

namespace {

// "Id, Sub" gives ["Id", "Sub"]. Empty segments stay as empty names.
QStringList SplitNames(const QString& list) {
    QStringList names = list.split(u',');
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

// The list of the dialog: its entries are moved by dragging them onto another entry, which
// they take the place of; nothing from elsewhere is accepted.
class TSortListBox : public QListWidget {
  public:
    explicit TSortListBox(QWidget* parent) : QListWidget(parent) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        // The drop moves the entry itself; a move action would have the view remove it too.
        setDefaultDropAction(Qt::CopyAction);
    }

    // Removes the item and reinserts it at `to`: moving row 0 to row 2 in [A, B, C] gives [B, C,
    // A]. Out-of-range rows, or equal rows, change nothing. The moved item becomes current so that
    // the up and down buttons keep following it.
    void MoveEntry(int from, int to) {
        if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
            return;
        QListWidgetItem* moved = takeItem(from);
        insertItem(to, moved);
        setCurrentItem(moved);
    }

  protected:
    // A dragged entry names its list and its row, so that a drop knows it for one of its own.
    QStringList mimeTypes() const override { return {QLatin1String(kEntryFormat)}; }
    // Only the first item is recorded, which matches the list's single selection. The payload is
    // "<identity> <row>".
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        if (!items.isEmpty())
            data->setData(QLatin1String(kEntryFormat),
                          Identity() + ' ' + QByteArray::number(row(items.first())));
        return data;
    }
    void dragEnterEvent(QDragEnterEvent* event) override { Consider(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Consider(event); }
    // A drag that is not one of this list's own is refused. Otherwise the entry moves to the row
    // under the pointer. Reporting a copy keeps the view from removing the source row after the
    // move.
    void dropEvent(QDropEvent* event) override {
        const int from = DraggedRow(event->mimeData());
        if (from < 0) {
            event->ignore();
            return;
        }
        // Dropped below the entries, it goes last.
        QListWidgetItem* target = itemAt(event->position().toPoint());
        // With 5 entries, dropping row 1 below the last entry moves it to row 4.
        MoveEntry(from, target ? row(target) : count() - 1);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

  private:
    static constexpr char kEntryFormat[] = "application/x-filora-sort-entry";

    // The widget's address as decimal text, which tells this list apart from any other list in the
    // process.
    QByteArray Identity() const { return QByteArray::number(quintptr(this)); }
    // Returns -1 unless the payload has exactly two space-separated parts, the first is this
    // list's identity, and the second parses as a row below count().
    int DraggedRow(const QMimeData* data) const {
        const QList<QByteArray> parts =
            data ? data->data(QLatin1String(kEntryFormat)).split(' ') : QList<QByteArray>();
        if (parts.size() != 2 || parts[0] != Identity())
            return -1;
        bool ok = false;
        const int row = parts[1].toInt(&ok);
        return ok && row < count() ? row : -1;
    }
    // Drag enter and drag move accept only this list's own entries, so the cursor shows a drop as
    // possible only there.
    void Consider(QDragMoveEvent* event) {
        if (DraggedRow(event->mimeData()) >= 0)
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

}  // namespace

// Runs the query once. For each row it joins the text of every key column with ',' and takes the
// display text from the trimmed listField. With keyField "Id, Sub" and a row whose Id is 7 and Sub
// is 2, the key is "7,2". Results are appended to `keys` and `texts`, which are not cleared here.
void TSortUtils::PrepareSortData(TDatabase& db, const QString& querySql, const QString& keyField,
                                 const QString& listField, QStringList& keys, QStringList& texts) {
    const TRecordSet rows = db.Query(querySql);
    auto text = [&rows](int row, const QString& name) {
        const QVariant& value = rows.Value(row, name);  // throws when the query lacks the column
        return FieldValueText(value, FieldTypeOfColumn(rows.Columns()[rows.FieldIndex(name)].Type));
    };
    const QStringList keyNames = SplitNames(keyField);
    for (int r = 0; r < rows.RowCount(); ++r) {
        QStringList values;
        for (const QString& name : keyNames)
            values << text(r, name);
        keys << values.join(u',');
        texts << text(r, listField.trimmed());
    }
}

// Builds one parameterised update and runs it once per key, binding the key's position first. For
// table T, order column Ord and keys "Id,Sub", the statement is "update [T] set [Ord] = ? where
// [Id] = ? and [Sub] = ?". The first key, "7,2", binds (0, "7", "2"). Name checks run before the
// transaction opens, so a bad name throws with nothing written.
void TSortUtils::SaveSortedData(TDatabase& db, const QString& tableName, const QStringList& keys,
                                const QString& orderField, const QString& keyField) {
    const QStringList keyNames = SplitNames(keyField);
    QStringList conditions;
    for (const QString& name : keyNames)
        conditions << u'[' + CheckIdentifier(name) + QStringLiteral("] = ?");
    const QString sql =
        QStringLiteral("update [%1] set [%2] = ? where %3")
            .arg(CheckIdentifier(tableName.trimmed()), CheckIdentifier(orderField.trimmed()),
                 conditions.join(QStringLiteral(" and ")));
    TTransaction transaction(db, TTransaction::TDurable{});
    for (int i = 0; i < keys.size(); ++i) {
        const QStringList values = keys[i].split(u',');
        QVariantList params{i};
        for (int j = 0; j < keyNames.size(); ++j)
            params << (j < values.size() ? QVariant(values[j]) : QVariant());
        try {
            db.Execute(sql, params);
        } catch (const EDatabaseError&) {
            // The other rows still take their places.
        }
    }
    // Committed once after every row has been tried, so rows that did update are kept even if
    // others failed.
    transaction.Commit();
}

void TSortUtils::Bind(TSortFormEx& form, TDatabase& db) {
    // Both callbacks hold `db` by reference, so the database must outlive every use of the form's
    // callbacks.
    form.OnPrepareSortData = [&db](const QString& querySql, const QString& keyField,
                                   const QString& listField, QStringList& keys,
                                   QStringList& texts) {
        PrepareSortData(db, querySql, keyField, listField, keys, texts);
    };
    form.OnSaveSortedData = [&db](const QString& tableName, const QStringList& keys,
                                  const QString& orderField, const QString& keyField) {
        SaveSortedData(db, tableName, keys, orderField, keyField);
    };
}

TSortFormEx::TSortFormEx(QWidget* parent)
    : QDialog(parent),
      Title_(new QLabel(QStringLiteral("排序字段："), this)),
      SortBox_(new TSortListBox(this)),
      UpBtn_(new QPushButton(QStringLiteral("上移"), this)),
      DownBtn_(new QPushButton(QStringLiteral("下移"), this)),
      OkBtn_(new QPushButton(QStringLiteral("确认"), this)),
      CancelBtn_(new QPushButton(QStringLiteral("取消"), this)) {
    setWindowTitle(QStringLiteral("SortForm"));
    SortBox_->setObjectName(QStringLiteral("SortBox"));
    UpBtn_->setObjectName(QStringLiteral("UpBtn"));
    DownBtn_->setObjectName(QStringLiteral("DownBtn"));
    UpBtn_->setAutoDefault(false);
    DownBtn_->setAutoDefault(false);
    connect(UpBtn_, &QPushButton::clicked, this, &TSortFormEx::MoveUp);
    connect(DownBtn_, &QPushButton::clicked, this, &TSortFormEx::MoveDown);
    connect(OkBtn_, &QPushButton::clicked, this, &TSortFormEx::Confirm);
    connect(CancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(UpBtn_);
    side->addWidget(DownBtn_);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(SortBox_, 1);
    body->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn_);
    buttons->addWidget(CancelBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Title_);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(420, 460);
}

void TSortFormEx::showEvent(QShowEvent* event) {
    // Filling happens only on the first show. Showing the dialog again keeps the user's order
    // instead of re-reading the query.
    if (!Prepared_)
        Prepare();
    QDialog::showEvent(event);
}

// Sets Prepared_ first, so calling Prepare directly also stops the automatic fill on show. After a
// database error the list is left empty.
void TSortFormEx::Prepare() {
    Prepared_ = true;
    setWindowTitle(ListCaption);
    Title_->setText(ListTitle);
    Keys_.clear();
    QStringList texts;
    if (OnPrepareSortData) {
        try {
            OnPrepareSortData(QuerySQL, KeyField, ListField, Keys_, texts);
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
            Keys_.clear();
            texts.clear();
        }
    }
    SortBox_->clear();
    // Keys and texts are paired by position. An excess on either side gets no entry.
    const int count = static_cast<int>(std::min(Keys_.size(), texts.size()));
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(texts[i], SortBox_);
        // The entry keeps its row's index into Keys_, so the key follows the entry wherever it is
        // moved.
        item->setData(Qt::UserRole, i);
    }
}

namespace {

// Returns -1 when nothing is selected.
int SelectedRow(QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

}  // namespace

void TSortFormEx::MoveUp() {
    const int row = SelectedRow(SortBox_);
    if (row > 0)
        static_cast<TSortListBox*>(SortBox_)->MoveEntry(row, row - 1);
}

void TSortFormEx::MoveDown() {
    const int row = SelectedRow(SortBox_);
    if (row >= 0 && row < SortBox_->count() - 1)
        static_cast<TSortListBox*>(SortBox_)->MoveEntry(row, row + 1);
}

// Reads each entry's stored index back into Keys_, in display order, so keys[i] is the row now at
// position i. An index Keys_ lacks gives an empty key. On a database error the dialog stays open.
// Without OnSaveSortedData it simply closes with OK.
void TSortFormEx::Confirm() {
    QStringList keys;
    for (int i = 0; i < SortBox_->count(); ++i)
        keys << Keys_.value(SortBox_->item(i)->data(Qt::UserRole).toInt());
    if (OnSaveSortedData) {
        try {
            OnSaveSortedData(TableName, keys, OrderField, KeyField);
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
            return;
        }
    }
    accept();
}
