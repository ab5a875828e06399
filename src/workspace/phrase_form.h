#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include "workspace/phrases.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "取习惯用语": picks a phrase of the business, fills its blanks and pastes it into the field.
class TPhraseForm : public QDialog {
    Q_OBJECT
  public:
    TPhraseForm(TCustomField& field, QList<TPhrase> phrases, QWidget* parent = nullptr);

    QLineEdit* PhraseCodeEdit() const { return PhraseCodeEdit_; }
    QPushButton* LocateButton() const { return LocateButton_; }
    QTableWidget* PhraseGrid() const { return PhraseGrid_; }
    QPlainTextEdit* PhraseMemo() const { return PhraseMemo_; }
    QTreeWidget* PhraseTree() const { return PhraseTree_; }
    QLineEdit* InputEdit() const { return InputEdit_; }
    QPushButton* OkButton() const { return OkButton_; }
    // The text pasted; empty until "确定" took one.
    QString Result() const { return Result_; }

    // Enter in the code edit (quiet) or "定位" (tells when none matches).
    void Locate(bool tell);
    // "确定"
    void Accept();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SelectPhrase(int row);
    void SelectNode(QTreeWidgetItem* node);
    void Typed(const QString& text);
    void NextBlank();
    int CurrentPart() const;

    TCustomField& Field_;
    QList<TPhrase> Phrases_;
    // Resolved phrases by PhraseID, with what was typed into their blanks.
    QHash<int, TPhraseParts> Cache_;
    int PhraseID_ = 0;
    QString TextBefore_;
    QString TextAfter_;
    QString Result_;
    QLineEdit* PhraseCodeEdit_;
    QPushButton* LocateButton_;
    QTableWidget* PhraseGrid_;
    QPlainTextEdit* PhraseMemo_;
    QTreeWidget* PhraseTree_;
    QLineEdit* InputEdit_;
    QPushButton* OkButton_;
};

// Pastes a text into the control of a field at its caret (replacing a selection) through the
// clipboard, with the field's table put into edit mode first; false when the field shows no
// text control.
bool PasteIntoField(TCustomField& field, const QString& text);

// Shows the phrase dialog for a field of a case; the text pasted, empty when none (a business
// without phrases says so and shows no dialog).
QString ShowPhraseDialog(TCustomField& field, int recID, int bizID, QWidget* parent = nullptr);
