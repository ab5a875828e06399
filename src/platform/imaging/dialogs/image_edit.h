#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "platform/imaging/page_image.h"

class QAction;
class QMenu;
class QWidget;

// The commands of the menu "图像编辑", in the order of the menu.
enum class TImageOperation {
    Rotate90,
    Rotate180,
    Rotate270,
    RotateArbitrary,
    FlipHorizontal,
    FlipVertical,
    Negative,
    Crop,
    Sharpen,
    Smooth,
    BrightnessUp,
    BrightnessDown,
    ContrastUp,
    ContrastDown,
    Edges,
    Gamma,
    Emboss,
    Grey,
    FormatChange,
    Resize,
};

enum class TEditOutcome {
    Changed,    // the operation made a new image
    Unchanged,  // it ran and left the image as it was (a crop cancelled or too large)
    Cancelled,  // the user cancelled, or typed what cannot be used: nothing to write
};

struct TImageEdit {
    TEditOutcome Outcome = TEditOutcome::Cancelled;
    QImage Image;
    // The page is written back after every operation that ran, changed or not.
    bool WriteBack() const { return Outcome != TEditOutcome::Cancelled; }
};

// Runs a command of the image menu on an image: asks for what the command needs (the input
// boxes through the prompt service, the dialogs of image_dialogs.h as modal dialogs over the
// parent) and gives the result.
class TImageEditRunner {
  public:
    explicit TImageEditRunner(QWidget* parent = nullptr) : Parent_(parent) {}
    TImageEdit Run(TImageOperation operation, const QImage& image);

  private:
    TImageEdit RotateArbitrary(const QImage& image);
    TImageEdit Crop(const QImage& image);
    TImageEdit Gamma(const QImage& image);
    TImageEdit FormatChange(const QImage& image);
    TImageEdit Resize(const QImage& image);
    QWidget* Parent_;
};

// Writes an edited page back to its file in the format its extension names. When the JPEG
// encoder cannot hold the converted pixels, the user is told to add the page again; other
// failures are only returned, for the caller to report.
TImageSaveResult WriteBackPageImage(const QImage& image, const QString& path);

// The menu "图像编辑" (the related-documents window calls it "图象编辑"): submenus "旋转",
// "翻转", "亮度" and "对比" and the other commands, each action named as the windows name it
// and carrying its operation.
QMenu* BuildImageEditMenu(QWidget* parent, const QString& title = QStringLiteral("图像编辑"));
// The operation of an action of that menu; none for a submenu or another action.
std::optional<TImageOperation> ImageOperationOf(const QAction* action);
