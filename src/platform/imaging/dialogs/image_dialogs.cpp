/*
 * Builds the three modal dialogs of the image menu with Qt widgets and checks their input before
 * they close. Each dialog gets its "确定" and "取消" from ButtonRow. "取消" rejects at once, while "确定"
 * is wired per dialog: to Confirm in the crop and resize dialogs, and straight to accept in the
 * format dialog. The resize dialog's two TPixelSpinEdit fields screen keys as they are typed and
 * refuse values above 2000 by restoring their opening value. Callers read the results through
 * Margins, Format, Options and Size once exec returns Accepted.
 */
#include "platform/imaging/dialogs/image_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/prompts.h"

namespace {

// "确定" and "取消" at the right of a row below the fields.
QHBoxLayout* ButtonRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    cancel = new QPushButton(QStringLiteral("取消"), dialog);
    // Only "取消" is connected here; each dialog connects "确定" to its own check.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// ---- crop

TImpDocCropForm::TImpDocCropForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("裁剪"));
    auto* fields = new QGridLayout;
    const char* labels[] = {"左：", "右：", "上：", "下："};
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 4; ++i) {
        Edits_[i] = new QLineEdit(QStringLiteral("0"), this);
        Edits_[i]->setValidator(digits);
        // Left and right on the first row, top and bottom on the second.
        fields->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 2, (i % 2) * 2);
        fields->addWidget(Edits_[i], i / 2, (i % 2) * 2 + 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow(this, Ok_, Cancel_));
    Ok_->setDefault(true);
    connect(Ok_, &QPushButton::clicked, this, &TImpDocCropForm::Confirm);
}

TCropMargins TImpDocCropForm::Margins() const {
    return {LeftEdit()->text().toInt(), RightEdit()->text().toInt(), TopEdit()->text().toInt(),
            BottomEdit()->text().toInt()};
}

void TImpDocCropForm::Confirm() {
    // An empty box, or a digit string too long for an int, fails toInt and keeps the dialog open
    // with a message.
    for (QLineEdit* edit : Edits_) {
        bool whole = false;
        edit->text().toInt(&whole);
        if (!whole) {
            ShowInfo(QStringLiteral("输入值不合法！"));
            return;
        }
    }
    accept();
}

// ---- format

TImpDocFrmtForm::TImpDocFrmtForm(int formatIndex, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("格式化"));
    auto* box = new QGroupBox(this);
    auto* radios = new QGridLayout(box);
    Formats_ = new QButtonGroup(this);
    const char* names[kPixelFormatCount] = {"黑白", "16级灰度", "256级灰度",
                                            "16色", "256色",    "24位"};
    // Each radio's id is its format index. With three rows, the six formats sit in two columns.
    for (int i = 0; i < kPixelFormatCount; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(names[i]), box);
        Formats_->addButton(radio, i);
        radios->addWidget(radio, i % 3, i / 3);
    }
    // An index with no button leaves no radio checked; Format then clamps the checkedId of -1 to
    // the first format.
    if (QAbstractButton* chosen = Formats_->button(formatIndex))
        chosen->setChecked(true);
    Quantize_ = new QCheckBox(QStringLiteral("纹理化"), this);
    Dither_ = new QCheckBox(QStringLiteral("量子化"), this);
    auto* options = new QHBoxLayout;
    options->addWidget(Quantize_);
    options->addWidget(Dither_);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(options);
    layout->addLayout(ButtonRow(this, Ok_, Cancel_));
    connect(Ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QRadioButton* TImpDocFrmtForm::FormatButton(int index) const {
    return qobject_cast<QRadioButton*>(Formats_->button(index));
}

TPixelFormat TImpDocFrmtForm::Format() const {
    return TPixelFormat(std::clamp(Formats_->checkedId(), 0, kPixelFormatCount - 1));
}

TFormatOptions TImpDocFrmtForm::Options() const {
    return {Quantize_->isChecked(), Dither_->isChecked()};
}

// ---- resize

TPixelSpinEdit::TPixelSpinEdit(int opening, QWidget* parent) : QSpinBox(parent), Opening_(opening) {
    // Typing may go past 2000, to be refused with a message; four digits, or as many as the
    // opening value has.
    setRange(0, std::max(9999, opening));
    setValue(opening);
    // Every change, typed or set in code, goes through Check.
    connect(this, &QSpinBox::valueChanged, this, &TPixelSpinEdit::Check);
}

void TPixelSpinEdit::stepBy(int steps) {
    // The arrows keep the value within 1 to 2000, although the range allows 0 and more. They also
    // select the text, so the next digit typed replaces it.
    setValue(std::clamp(value() + steps, 1, kMaxPixels));
    selectAll();
}

QAbstractSpinBox::StepEnabled TPixelSpinEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < kMaxPixels)
        enabled |= StepUpEnabled;
    if (value() > 1)
        enabled |= StepDownEnabled;
    return enabled;
}

void TPixelSpinEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Printable text passes only as a single digit, and not when the line already holds four
    // characters with nothing selected. Backspace, arrows and Enter carry no printable text and
    // always reach the spin box.
    if (!typed.isEmpty() && typed.front().isPrint()) {
        const bool digit = typed.size() == 1 && IsDigit(typed.front());
        if (!digit || (lineEdit()->text().size() >= 4 && !lineEdit()->hasSelectedText()))
            return;
    }
    QSpinBox::keyPressEvent(event);
}

void TPixelSpinEdit::Check(int value) {
    // Resetting_ stops the setValue below, which emits valueChanged again, from running the check
    // a second time. Without it, an opening value above 2000 would warn again and again.
    if (Resetting_ || value <= kMaxPixels)
        return;
    ShowWarning(QStringLiteral("输入值不能超过2000！"));
    Resetting_ = true;
    setValue(Opening_);
    Resetting_ = false;
    // The caret goes to the end with no selection, so typing carries on after the restored value.
    lineEdit()->end(false);
}

TImpDocResizeForm::TImpDocResizeForm(QSize opening, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("调整尺寸"));
    Width_ = new TPixelSpinEdit(opening.width(), this);
    Height_ = new TPixelSpinEdit(opening.height(), this);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("宽度："), this), 0, 0);
    fields->addWidget(Width_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("像素"), this), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("高度："), this), 1, 0);
    fields->addWidget(Height_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("像素"), this), 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow(this, Ok_, Cancel_));
    Ok_->setDefault(true);
    connect(Ok_, &QPushButton::clicked, this, &TImpDocResizeForm::Confirm);
}

QSize TImpDocResizeForm::Size() const {
    // Text that is not a number reads as 0; the values are meaningful after Confirm has accepted.
    return {Width_->cleanText().toInt(), Height_->cleanText().toInt()};
}

void TImpDocResizeForm::Confirm() {
    bool wholeWidth = false, wholeHeight = false;
    const int width = Width_->cleanText().toInt(&wholeWidth);
    const int height = Height_->cleanText().toInt(&wholeHeight);
    // The range allows 0, and an empty edit fails toInt, so both cases end here with a message.
    if (!wholeWidth || !wholeHeight || width <= 0 || height <= 0) {
        ShowInfo(QStringLiteral("输入像素值必须大于0！"));
        return;
    }
    accept();
}
