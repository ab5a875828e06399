#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TDatabase;
class TSortFormEx;

// Reads the rows to order: for each row of the query, its key (the values of the key columns,
// listed in `keyField` separated by ",", as texts joined by ",") and the text shown for it.
using TPrepareSortData =
    std::function<void(const QString& querySql, const QString& keyField, const QString& listField,
                       QStringList& keys, QStringList& texts)>;
// Writes the order: the row of keys[i] gets i in the order column.
using TSaveSortedData = std::function<void(const QString& tableName, const QStringList& keys,
                                           const QString& orderField, const QString& keyField)>;

// The two events of the ordering dialog, on the database of a case.
class TSortUtils {
  public:
    // Throws EDatabaseError when the query fails.
    static void PrepareSortData(TDatabase& db, const QString& querySql, const QString& keyField,
                                const QString& listField, QStringList& keys, QStringList& texts);
    // One statement a row, the values bound; a statement that fails is passed over. Throws
    // EDatabaseError when a table or column name is no name.
    static void SaveSortedData(TDatabase& db, const QString& tableName, const QStringList& keys,
                               const QString& orderField, const QString& keyField);
    // Binds both events of the dialog to these, on `db`.
    static void Bind(TSortFormEx& form, TDatabase& db);
};

// The ordering dialog: the user puts the rows of a query into a new order, by the buttons or
// by dragging them in the list, and "确认" writes that order (even when nothing moved).
class TSortFormEx : public QDialog {
    Q_OBJECT
  public:
    explicit TSortFormEx(QWidget* parent = nullptr);

    QString ListCaption;  // the window's caption
    QString ListTitle;    // the label above the list
    QString QuerySQL;     // the rows in their present order
    QString TableName;
    QString KeyField;  // key columns, separated by ","
    QString OrderField;
    QString ListField;
    TPrepareSortData OnPrepareSortData;
    TSaveSortedData OnSaveSortedData;

    QListWidget* SortBox() const { return SortBox_; }
    QPushButton* UpBtn() const { return UpBtn_; }
    QPushButton* DownBtn() const { return DownBtn_; }
    QPushButton* OkBtn() const { return OkBtn_; }
    QPushButton* CancelBtn() const { return CancelBtn_; }

    // Fills the list from the query; done when the dialog is first shown.
    void Prepare();
    // Swaps the selected entry with the one above or below.
    void MoveUp();
    void MoveDown();
    // "确认": writes the order shown and closes with OK.
    void Confirm();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* Title_;
    QListWidget* SortBox_;
    QPushButton* UpBtn_;
    QPushButton* DownBtn_;
    QPushButton* OkBtn_;
    QPushButton* CancelBtn_;
    QStringList Keys_;  // in the query's order; each entry of the list holds its position here
    bool Prepared_ = false;
};
