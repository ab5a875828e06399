/*
 * Connects the image menu to the image operations. BuildImageEditMenu makes the actions and tags
 * each with its operation in a dynamic property; ImageOperationOf reads it back, and
 * TImageEditRunner::Run carries the operation out on an image. Operations that need input ask for
 * it first, through the prompt service or a dialog, and only then create a TBusy around the work;
 * the rest run at once under one. Each result is a TImageEdit whose outcome tells the caller
 * whether to write the page back. WriteBackPageImage does that, with a warning for JPEG files the
 * encoder could not store.
 */
#include "platform/imaging/dialogs/image_edit.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <cmath>

#include "platform/imaging/dialogs/image_dialogs.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/pixel_formats.h"
#include "platform/ui/prompts.h"

namespace {

// The property of a menu action that holds its operation.
constexpr char kOperationProperty[] = "imageOperation";

// A number as the boxes take it: any floating-point notation, spaces around allowed.
std::optional<double> ParseNumber(const QString& text) {
    // trimmed lets spaces surround the number. Infinities and NaN are refused like unreadable
    // text, so no operation gets a value that is not finite.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TImageEdit Changed(QImage image) {
    return {TEditOutcome::Changed, std::move(image)};
}

}  // namespace

TImageEdit TImageEditRunner::Run(TImageOperation operation, const QImage& image) {
    // The first switch takes the operations that show a box or dialog; each creates its own TBusy
    // only after the input is in, so none is held while the user is asked. The others fall through
    // to the second switch.
    switch (operation) {
        case TImageOperation::RotateArbitrary:
            return RotateArbitrary(image);
        case TImageOperation::Crop:
            return Crop(image);
        case TImageOperation::Gamma:
            return Gamma(image);
        case TImageOperation::FormatChange:
            return FormatChange(image);
        case TImageOperation::Resize:
            return Resize(image);
        default:
            break;
    }
    // One guard serves whichever direct operation follows and is held until it returns.
    const TBusy busy;
    switch (operation) {
        case TImageOperation::Rotate90:
            return Changed(Rotate90(image));
        case TImageOperation::Rotate180:
            return Changed(Rotate180(image));
        case TImageOperation::Rotate270:
            return Changed(Rotate270(image));
        case TImageOperation::FlipHorizontal:
            return Changed(FlipHorizontal(image));
        case TImageOperation::FlipVertical:
            return Changed(FlipVertical(image));
        case TImageOperation::Negative:
            return Changed(Negative(image));
        case TImageOperation::Sharpen:
            return Changed(Sharpen(image));
        case TImageOperation::Smooth:
            return Changed(Smooth(image));
        case TImageOperation::BrightnessUp:
            return Changed(ChangeBrightness(image, kBrightnessStep));
        case TImageOperation::BrightnessDown:
            return Changed(ChangeBrightness(image, -kBrightnessStep));
        case TImageOperation::ContrastUp:
            return Changed(ChangeContrast(image, kContrastStep));
        case TImageOperation::ContrastDown:
            return Changed(ChangeContrast(image, -kContrastStep));
        case TImageOperation::Edges:
            return Changed(DetectEdges(image));
        case TImageOperation::Emboss:
            return Changed(Emboss(image));
        case TImageOperation::Grey:
            return Changed(Grey(image));
        // Values outside the enum, and the interactive ones already handled above, end here as
        // Cancelled with the image as given.
        default:
            return {TEditOutcome::Cancelled, image};
    }
}

TImageEdit TImageEditRunner::RotateArbitrary(const QImage& image) {
    // The box opens with 45. A cancelled box and unreadable text both give Cancelled, the second
    // after a message.
    QString text = QStringLiteral("45");
    if (!Prompts().Input(QStringLiteral("旋转"), QStringLiteral("旋转角度"), text))
        return {TEditOutcome::Cancelled, image};
    const std::optional<double> angle = ParseNumber(text);
    if (!angle) {
        ShowInfo(QStringLiteral("输入的角度值非法"));
        return {TEditOutcome::Cancelled, image};
    }
    const TBusy busy;
    return Changed(RotateBy(image, *angle));
}

TImageEdit TImageEditRunner::Crop(const QImage& image) {
    TImpDocCropForm form(Parent_);
    // A cancelled dialog crops nothing away, and the page is still written back.
    const TCropMargins margins = form.exec() == QDialog::Accepted ? form.Margins() : TCropMargins{};
    const TCropResult cropped = ::Crop(image, margins);
    // Margins that leave nothing give a warning and Unchanged, so the page is still written back.
    if (cropped.Empty) {
        ShowWarning(QStringLiteral("输入的值过大！"));
        return {TEditOutcome::Unchanged, image};
    }
    // A crop that keeps the size, zero margins included, counts as Unchanged.
    const bool same = cropped.Image.size() == image.size();
    return {same ? TEditOutcome::Unchanged : TEditOutcome::Changed, cropped.Image};
}

TImageEdit TImageEditRunner::Gamma(const QImage& image) {
    QString text = QStringLiteral("1.0");
    // Asks again until a value from kMinGamma to kMaxGamma, both included, is typed, or until the
    // box is cancelled.
    for (;;) {
        // The box shows again what was typed, so that it can be corrected.
        if (!Prompts().Input(QStringLiteral("微调"), QStringLiteral("微调大小(0.1 - 7.0)"), text))
            return {TEditOutcome::Cancelled, image};
        const std::optional<double> gamma = ParseNumber(text);
        if (gamma && *gamma >= kMinGamma && *gamma <= kMaxGamma) {
            const TBusy busy;
            return Changed(CorrectGamma(image, *gamma));
        }
        ShowWarning(QStringLiteral("输入的值必须在0.1到7.0之间！"));
    }
}

TImageEdit TImageEditRunner::FormatChange(const QImage& image) {
    // The dialog opens with the image's current format chosen.
    TImpDocFrmtForm form(FormatIndexOf(image), Parent_);
    if (form.exec() != QDialog::Accepted)
        return {TEditOutcome::Cancelled, image};
    const TBusy busy;
    return Changed(ConvertPixelFormat(image, form.Format(), form.Options()));
}

TImageEdit TImageEditRunner::Resize(const QImage& image) {
    TImpDocResizeForm form(image.size(), Parent_);
    if (form.exec() != QDialog::Accepted)
        return {TEditOutcome::Cancelled, image};
    // Size is read only after accept, when Confirm has seen two whole numbers above 0.
    const QSize size = form.Size();
    const TBusy busy;
    return Changed(::Resize(image, size.width(), size.height()));
}

TImageSaveResult WriteBackPageImage(const QImage& image, const QString& path) {
    const TImageSaveResult result = SavePageImage(image, path);
    // The warning is given only for a JPEG save the encoder could not store, matched on the suffix
    // in any letter case. The result is returned in every case.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!result && result.FormatNotStorable &&
        (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe"))
        ShowWarning(QStringLiteral("转换后的JPEG图片保存失败,请删除后重新添加要件页！"));
    return result;
}

QMenu* BuildImageEditMenu(QWidget* parent, const QString& title) {
    auto* menu = new QMenu(title, parent);
    // Each action gets its caption, an object name to be found by, and its operation as an int
    // under kOperationProperty.
    auto add = [](QMenu* to, const char* caption, const char* name, TImageOperation operation) {
        QAction* action = to->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty(kOperationProperty, int(operation));
    };
    // Submenus and actions are created by the menu, which owns them; the menu itself is owned by
    // parent.
    QMenu* rotate = menu->addMenu(QStringLiteral("旋转"));
    add(rotate, "90度", "dx90", TImageOperation::Rotate90);
    add(rotate, "180度", "dx180", TImageOperation::Rotate180);
    add(rotate, "270度", "dx270", TImageOperation::Rotate270);
    add(rotate, "任意角度", "dxRotateArbitrary", TImageOperation::RotateArbitrary);
    QMenu* flip = menu->addMenu(QStringLiteral("翻转"));
    add(flip, "水平", "dxFlipHorizontal", TImageOperation::FlipHorizontal);
    add(flip, "垂直", "dxFlipVerticalMenu", TImageOperation::FlipVertical);
    add(menu, "底片", "dxNegative", TImageOperation::Negative);
    add(menu, "裁剪", "dxcrop", TImageOperation::Crop);
    add(menu, "清晰", "dxSharpen", TImageOperation::Sharpen);
    add(menu, "柔化", "dxsmooth", TImageOperation::Smooth);
    QMenu* brightness = menu->addMenu(QStringLiteral("亮度"));
    add(brightness, "增强", "brightincrease", TImageOperation::BrightnessUp);
    add(brightness, "减弱", "dxbrightdecrease", TImageOperation::BrightnessDown);
    QMenu* contrast = menu->addMenu(QStringLiteral("对比"));
    add(contrast, "增强", "dxincreasecomp", TImageOperation::ContrastUp);
    add(contrast, "减弱", "dxdecreasecomp", TImageOperation::ContrastDown);
    add(menu, "边缘", "dxedge", TImageOperation::Edges);
    add(menu, "微调", "dxgamma", TImageOperation::Gamma);
    add(menu, "浮雕", "dxemboss", TImageOperation::Emboss);
    add(menu, "灰度", "dxGray", TImageOperation::Grey);
    add(menu, "格式转化", "dxformatchange", TImageOperation::FormatChange);
    add(menu, "调整尺寸", "dxResize", TImageOperation::Resize);
    return menu;
}

std::optional<TImageOperation> ImageOperationOf(const QAction* action) {
    if (!action)
        return std::nullopt;
    // A submenu's action, or any action without the property, gives an invalid value and so no
    // operation.
    const QVariant value = action->property(kOperationProperty);
    if (!value.isValid())
        return std::nullopt;
    return TImageOperation(value.toInt());
}
