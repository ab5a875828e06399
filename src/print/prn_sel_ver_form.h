#pragma once

#include <QDialog>
#include <QList>

#include "print/in_data.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

// "版本选择": the records of each table of several records, as check boxes (or, choosing one,
// radio buttons) under the table's sheet name.
class TPrnSelVerForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPrnSelVerForm(QWidget* parent = nullptr);

    // Fills the tree from the entries; with several chosen, the entries' chosen keys are
    // ticked, else their current records.
    void SetEntries(const QList<TPrnVerInfo>& entries, bool multiSelect = true);
    // Writes the ticked keys of every entry, joined by ";".
    void WriteSelection(QList<TPrnVerInfo>& entries) const;
    bool BlankOutput() const;

    QTreeWidget* Tree() const { return Tree_; }
    QCheckBox* BlankBox() const { return Blank_; }
    QPushButton* AllButton() const { return All_; }
    QPushButton* NoneButton() const { return None_; }
    QPushButton* OkButton() const { return Ok_; }

  private:
    void TickAll(bool on);

    QTreeWidget* Tree_;
    QCheckBox* Blank_;
    QPushButton* All_;
    QPushButton* None_;
    QPushButton* Ok_;
    QPushButton* Cancel_;
    bool Multi_ = true;
};
