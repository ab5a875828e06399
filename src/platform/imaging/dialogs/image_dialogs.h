#pragma once

#include <QDialog>
#include <QSpinBox>

#include "platform/imaging/image_ops.h"
#include "platform/imaging/pixel_formats.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The three small dialogs of the image menu. Their fields and buttons are open to the tests,
// which fill them and press the buttons as the user would.

// "裁剪": the margins to cut away, in pixels.
class TImpDocCropForm : public QDialog {
    Q_OBJECT
  public:
    explicit TImpDocCropForm(QWidget* parent = nullptr);
    QLineEdit* LeftEdit() const { return Edits_[0]; }
    QLineEdit* RightEdit() const { return Edits_[1]; }
    QLineEdit* TopEdit() const { return Edits_[2]; }
    QLineEdit* BottomEdit() const { return Edits_[3]; }
    QPushButton* OkButton() const { return Ok_; }
    QPushButton* CancelButton() const { return Cancel_; }
    // The four values; valid once "确定" has closed the dialog.
    TCropMargins Margins() const;
    // "确定": closes the dialog when all four boxes hold whole numbers.
    void Confirm();

  private:
    QLineEdit* Edits_[4];
    QPushButton* Ok_;
    QPushButton* Cancel_;
};

// "格式化": one of the six pixel formats and the two options.
class TImpDocFrmtForm : public QDialog {
    Q_OBJECT
  public:
    // Opens with the format of this index (FormatIndexOf) chosen.
    explicit TImpDocFrmtForm(int formatIndex, QWidget* parent = nullptr);
    QRadioButton* FormatButton(int index) const;
    // "纹理化" sets the quantize option, "量子化" the dither option.
    QCheckBox* QuantizeBox() const { return Quantize_; }
    QCheckBox* DitherBox() const { return Dither_; }
    QPushButton* OkButton() const { return Ok_; }
    QPushButton* CancelButton() const { return Cancel_; }
    TPixelFormat Format() const;
    TFormatOptions Options() const;

  private:
    QButtonGroup* Formats_;
    QCheckBox* Quantize_;
    QCheckBox* Dither_;
    QPushButton* Ok_;
    QPushButton* Cancel_;
};

// A spin edit of pixels, 1 to 2000 by its arrows. Only digits and backspace are typed, and a
// fifth digit only over a selection; a typed value above 2000 is refused with a message and
// the value the edit opened with comes back.
class TPixelSpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    static constexpr int kMaxPixels = 2000;
    explicit TPixelSpinEdit(int opening, QWidget* parent = nullptr);
    // The line of the edit, for the tests to see the caret and make selections.
    QLineEdit* Editor() const { return lineEdit(); }
    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Check(int value);
    int Opening_;
    bool Resetting_ = false;
};

// "调整尺寸": the new width and height.
class TImpDocResizeForm : public QDialog {
    Q_OBJECT
  public:
    // Opens with this size (the image's).
    explicit TImpDocResizeForm(QSize opening, QWidget* parent = nullptr);
    TPixelSpinEdit* WidthEdit() const { return Width_; }
    TPixelSpinEdit* HeightEdit() const { return Height_; }
    QPushButton* OkButton() const { return Ok_; }
    QPushButton* CancelButton() const { return Cancel_; }
    QSize Size() const;
    // "确定": closes the dialog when both values are whole numbers above 0.
    void Confirm();

  private:
    TPixelSpinEdit* Width_;
    TPixelSpinEdit* Height_;
    QPushButton* Ok_;
    QPushButton* Cancel_;
};
