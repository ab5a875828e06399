/*
 * Runs a modal dialog in which the user picks one of a business's stock phrases, fills in its
 * blanks and has the finished text pasted into a sheet field. Choosing a grid row resolves that
 * phrase into parts once, reading field markers through CaseFieldText, and caches the parts by
 * PhraseID, so values typed into its blanks survive a switch to another row and back. The parts
 * tree drives the input edit: selecting a blank remembers the text around it, and each edit
 * updates the part, its tree caption and the preview memo. The memo text is what Accept measures
 * and pastes, and ShowPhraseDialog returns it to the caller.
 */
#include "workspace/phrase_form.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "platform/ui/prompts.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/fields.h"
#include "sheets/sheet_data.h"

namespace {

// Image numbers stored on each tree node under kImageRole: 0 for a literal part, 1 for a blank.
enum : int { kLiteralImage = 0, kBlankImage = 1 };
// Holds the part's index in the cached TPhraseParts, which CurrentPart and SelectNode read back.
constexpr int kPartRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

}  // namespace

TPhraseForm::TPhraseForm(TCustomField& field, QList<TPhrase> phrases, QWidget* parent)
    : QDialog(parent), Field_(field), Phrases_(std::move(phrases)) {
    setWindowTitle(QStringLiteral("取习惯用语"));
    resize(640, 480);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入习惯用语简称："), this), 0, 0);
    PhraseCodeEdit_ = new QLineEdit(this);
    PhraseCodeEdit_->setObjectName(QStringLiteral("PhraseCodeEdit"));
    PhraseCodeEdit_->setMaxLength(10);
    layout->addWidget(PhraseCodeEdit_, 0, 1);
    LocateButton_ = new QPushButton(QStringLiteral("定位"), this);
    LocateButton_->setObjectName(QStringLiteral("cxButton3"));
    layout->addWidget(LocateButton_, 0, 2);

    // The grid keeps the order of Phrases_, so a row number is an index into Phrases_ for
    // SelectPhrase and Locate.
    PhraseGrid_ = new QTableWidget(static_cast<int>(Phrases_.size()), 3, this);
    PhraseGrid_->setObjectName(QStringLiteral("PhraseGrid"));
    PhraseGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("标识"), QStringLiteral("简称"), QStringLiteral("内容")});
    PhraseGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PhraseGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    PhraseGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    PhraseGrid_->verticalHeader()->hide();
    PhraseGrid_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < Phrases_.size(); ++r) {
        PhraseGrid_->setItem(r, 0, new QTableWidgetItem(QString::number(Phrases_[r].PhraseID)));
        PhraseGrid_->setItem(r, 1, new QTableWidgetItem(Phrases_[r].PhraseCode));
        PhraseGrid_->setItem(r, 2, new QTableWidgetItem(Phrases_[r].PhraseContent));
    }
    layout->addWidget(PhraseGrid_, 1, 0, 1, 3);

    layout->addWidget(new QLabel(QStringLiteral("选择的习惯用语内容："), this), 2, 0, 1, 3);
    PhraseMemo_ = new QPlainTextEdit(this);
    PhraseMemo_->setObjectName(QStringLiteral("PhraseMemo"));
    PhraseMemo_->setReadOnly(true);
    PhraseMemo_->setMaximumHeight(80);
    layout->addWidget(PhraseMemo_, 3, 0, 1, 3);

    PhraseTree_ = new QTreeWidget(this);
    PhraseTree_->setObjectName(QStringLiteral("PhraseTree"));
    PhraseTree_->setHeaderHidden(true);
    PhraseTree_->setRootIsDecorated(false);
    layout->addWidget(PhraseTree_, 4, 0, 1, 3);

    layout->addWidget(new QLabel(QStringLiteral("输入内容："), this), 5, 0);
    InputEdit_ = new QLineEdit(this);
    InputEdit_->setObjectName(QStringLiteral("InputEdit"));
    InputEdit_->setMaxLength(200);
    layout->addWidget(InputEdit_, 5, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    OkButton_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // Not auto-default, so focusing the locate button does not make it the dialog's default button
    // for Enter.
    LocateButton_->setAutoDefault(false);
    layout->addWidget(buttons, 6, 0, 1, 3);

    // Moving the current cell to any column of a row shows that row's phrase; row is -1 when the
    // current cell is cleared, which SelectPhrase ignores.
    connect(PhraseGrid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelectPhrase(row); });
    connect(PhraseTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { SelectNode(node); });
    // textEdited fires only for user typing, not for the setText in SelectNode, so loading a
    // blank's stored value does not write it back.
    connect(InputEdit_, &QLineEdit::textEdited, this, &TPhraseForm::Typed);
    connect(InputEdit_, &QLineEdit::returnPressed, this, &TPhraseForm::NextBlank);
    connect(PhraseCodeEdit_, &QLineEdit::returnPressed, this, [this] { Locate(false); });
    connect(LocateButton_, &QPushButton::clicked, this, [this] { Locate(true); });
    connect(OkButton_, &QPushButton::clicked, this, &TPhraseForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Stays disabled until a blank part is selected; SelectPhrase and SelectNode switch it on and
    // off.
    InputEdit_->setEnabled(false);
    // Making a cell of row 0 current fires currentCellChanged, so the first phrase is shown as
    // soon as the dialog opens.
    if (!Phrases_.isEmpty())
        PhraseGrid_->setCurrentCell(0, 2);
}

void TPhraseForm::keyPressEvent(QKeyEvent* event) {
    // Enter in the code and input edits is theirs (finding a code, the next blank); the edits
    // pass it on, and the default button, which the button box sets when shown, would take it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (focusWidget() == PhraseCodeEdit_ || focusWidget() == InputEdit_)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPhraseForm::SelectPhrase(int row) {
    if (row < 0 || row >= Phrases_.size())
        return;
    const TPhrase& phrase = Phrases_[row];
    PhraseID_ = phrase.PhraseID;
    // Resolving only once per phrase keeps typed values: coming back to a row reuses the cached
    // parts instead of resolving the content and reading the field texts again.
    if (!Cache_.contains(PhraseID_))
        Cache_.insert(PhraseID_, ResolvePhrase(phrase.PhraseContent, [this](int id) {
                          return CaseFieldText(Field_, id);
                      }));
    const TPhraseParts& parts = Cache_[PhraseID_];
    InputEdit_->setEnabled(parts.HasBlanks());
    {
        // Blocked so the clear and refill send no currentItemChanged into SelectNode while the
        // tree is half built.
        const QSignalBlocker block(PhraseTree_);
        PhraseTree_->clear();
        for (int i = 0; i < parts.Count(); ++i) {
            auto* node = new QTreeWidgetItem(PhraseTree_, {parts.Caption(i)});
            node->setData(0, kPartRole, i);
            node->setData(0, kImageRole, parts.Parts()[i].Blank ? kBlankImage : kLiteralImage);
        }
    }
    // The preview joins all part values, including values typed earlier for this phrase.
    PhraseMemo_->setPlainText(parts.Text());
    const int first = parts.FirstSelected();
    // Cleared first because SelectNode sets the edit's text only for a blank; without this, a
    // phrase with no blanks would keep the previous text.
    InputEdit_->clear();
    // The blocker is gone by now, so this selection reaches SelectNode, which fills and focuses
    // the edit when the part is a blank.
    if (first >= 0)
        PhraseTree_->setCurrentItem(PhraseTree_->topLevelItem(first));
}

int TPhraseForm::CurrentPart() const {
    QTreeWidgetItem* node = PhraseTree_->currentItem();
    // -1 when the tree has no current node, as with a phrase that has no parts.
    return node ? node->data(0, kPartRole).toInt() : -1;
}

void TPhraseForm::SelectNode(QTreeWidgetItem* node) {
    if (!node || !Cache_.contains(PhraseID_))
        return;
    const TPhraseParts& parts = Cache_[PhraseID_];
    const int i = node->data(0, kPartRole).toInt();
    if (!parts.Parts()[i].Blank) {
        InputEdit_->setEnabled(false);
        return;
    }
    InputEdit_->setEnabled(true);
    // The text around the blank is kept so Typed can rebuild the preview on each key without
    // joining every part.
    TextBefore_ = parts.TextBefore(i);
    TextAfter_ = parts.TextAfter(i);
    InputEdit_->setText(parts.Parts()[i].Value);
    InputEdit_->setFocus();
}

void TPhraseForm::Typed(const QString& text) {
    const int i = CurrentPart();
    if (i < 0 || !Cache_.contains(PhraseID_))
        return;
    TPhraseParts& parts = Cache_[PhraseID_];
    if (!parts.Parts()[i].Blank)
        return;
    // The value goes into the cached parts, so it survives selecting another part or phrase; a
    // blank labelled "floor" with "3" typed then shows "floor:3".
    parts.SetValue(i, text);
    PhraseTree_->currentItem()->setText(0, parts.Caption(i));
    PhraseMemo_->setPlainText(TextBefore_ + text + TextAfter_);
}

void TPhraseForm::NextBlank() {
    // Example: with parts [literal, blank, literal, blank] and part 3 current, Enter wraps to part
    // 1; with a single blank the result is -1 and the selection stays.
    const int next = Cache_.contains(PhraseID_) ? Cache_[PhraseID_].NextBlank(CurrentPart()) : -1;
    if (next >= 0)
        PhraseTree_->setCurrentItem(PhraseTree_->topLevelItem(next));
}

void TPhraseForm::Locate(bool tell) {
    const QString code = PhraseCodeEdit_->text();
    // Compared without regard to case; when two phrases share a code, the first row is located.
    const int row = FindPhraseByCode(Phrases_, code);
    if (row >= 0)
        PhraseGrid_->setCurrentCell(row, 2);
    else if (tell)
        ShowWarning(QStringLiteral("无法定位到简称为“") + code + QStringLiteral("”的惯用语！"));
}

void TPhraseForm::Accept() {
    const QString text = PhraseMemo_->toPlainText();
    // Measured on the memo text, which is the joined parts; 128 Chinese characters make 256 GBK
    // bytes and are refused.
    if (PhraseFits(text)) {
        Result_ = text;
        PasteIntoField(Field_, text);
    } else {
        ShowWarning(QStringLiteral("习惯用语内容长度不能超过255！"));
    }
    // The dialog closes in both branches; after the warning Result_ stays empty and nothing is
    // pasted.
    accept();
}

bool PasteIntoField(TCustomField& field, const QString& text) {
    // Only single-line, plain-text and rich-text edits take the paste; for any other control the
    // result is false and nothing is changed.
    QWidget* control = TSheetBinder::ControlOf(field);
    auto* line = qobject_cast<QLineEdit*>(control);
    auto* plain = qobject_cast<QPlainTextEdit*>(control);
    auto* rich = qobject_cast<QTextEdit*>(control);
    if (!line && !plain && !rich)
        return false;
    // A table in browse mode is switched to edit mode before anything is pasted; an EAbort from
    // Edit gives false before the clipboard is touched.
    if (TSheetData* data = field.Data();
        data && data->DataSet.Active() && data->DataSet.State() == TDataSetState::Browse) {
        try {
            data->DataSet.Edit();
        } catch (const EAbort&) {
            return false;
        }
    }
    // Going through the clipboard makes the text land at the caret and replace any selection, as
    // the control's own paste does; the clipboard keeps the phrase afterwards.
    QApplication::clipboard()->setText(text);
    control->setFocus();
    if (line)
        line->paste();
    else if (plain)
        plain->paste();
    else
        rich->paste();
    return true;
}

QString ShowPhraseDialog(TCustomField& field, int recID, int bizID, QWidget* parent) {
    Q_UNUSED(recID);
    // Without a sheet host there is no configuration connection to load phrases from, so no dialog
    // is shown and the result is empty.
    TSheetHost* host = field.Sheet ? field.Sheet->SheetHost() : nullptr;
    if (!host)
        return QString();
    QList<TPhrase> phrases = LoadPhrases(host->ConfigConnection(), bizID);
    if (phrases.isEmpty()) {
        ShowInfo(QStringLiteral("该案卷无相应的惯用语"));
        return QString();
    }
    // Modal; Result is empty when the user cancels or the text was too long.
    TPhraseForm form(field, std::move(phrases), parent);
    form.exec();
    return form.Result();
}
