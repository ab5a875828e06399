#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "platform/db/record_set.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TClientDataSet;
class TCustomSheet;

// Finds a value in one column of a data set; modeless, one at a time.
class TSheetSearchForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSheetSearchForm(TClientDataSet* dataSet, QWidget* parent = nullptr);
    QComboBox* FieldBox() const { return FieldBox_; }
    QLineEdit* SearchEdit() const { return SearchEdit_; }
    QCheckBox* WholeWord() const { return WholeWord_; }
    // "查找"
    void Search();

  private:
    TClientDataSet* DataSet_;
    QComboBox* FieldBox_;
    QLineEdit* SearchEdit_;
    QCheckBox* WholeWord_;
    QList<int> Columns_;
    int Matches_ = 0;
};

void ShowSheetSearch(TClientDataSet* dataSet);
void CloseSheetSearch();
TSheetSearchForm* SheetSearchForm();

// The detail-column dialog: the visible columns of a detail grid, chosen from the tree of the
// field's definition file (<program folder>/<InFieldID>.xml). False when cancelled or when the
// file is missing or unreadable (the user is told which).
bool SelectDetailFields(TCustomSheet* sheet, int fieldID, QString& list);

// The tree of a definition file and the list of what is ticked, for the dialog and its tests.
bool LoadDetailFieldTree(const QString& path, QTreeWidget* tree, QString& title, QString& error);
QString TickedFields(QTreeWidget* tree);
void TickFields(QTreeWidget* tree, const QStringList& keys);

// The record-name dialog: the trimmed name, or empty when cancelled.
QString AskRecordName(const QString& prompt, const QString& initial = QString());

// The field-selection dialog over a level-ordered configuration table.
class TSelectForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSelectForm(QWidget* parent = nullptr);
    int Mode = 2;  // 1: the text with its ancestors; otherwise the text only
    QString TableName;
    QString Result;
    QTreeWidget* Tree() const { return Tree_; }
    // Fills the tree from the table (an owner prefix before the first "." is dropped).
    void Load();
    // "确定"
    void Accept();

  private:
    QTreeWidget* Tree_;
};

// Builds the tree of level-ordered rows (iLevel, ItemText, ItemID).
void BuildLevelTree(QTreeWidget* tree, const TRecordSet& rows);
// Puts the node of a row at `level` into a tree built from rows in order: below the node of
// the row before when deeper (whatever the step), otherwise after that node's ancestor at
// the same level.
void PlaceByLevel(QTreeWidget* tree, QTreeWidgetItem* previous, int previousLevel,
                  QTreeWidgetItem* node, int level);
// The text of a node, in mode 1 followed by its ancestors' texts, each after ";".
QString LevelNodeText(QTreeWidgetItem* node, int mode);
