#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/designs/component_tree.h"

class TWidgetBuilder;

// Makes Qt widgets from the components of a streamed form. Every class of the sheet designs
// has a maker; other layers add theirs by class name. A class without a maker becomes a
// visible placeholder that names it, so a design with an unknown control still opens.
class TWidgetBuilder {
  public:
    // Makes the widget of one component (not its children) under `parent`.
    using TMaker = std::function<QWidget*(const TComponentNode& node, QWidget* parent,
                                          TWidgetBuilder& builder)>;
    static void RegisterClass(const QString& className, TMaker maker);
    static bool IsRegistered(const QString& className);
    // Components that are not controls (data sources, timers, menus, the scripter): read and
    // not built.
    static bool IsNonVisual(const QString& className);

    // Designs are laid out at their PixelsPerInch; widgets are placed at 96.
    explicit TWidgetBuilder(int pixelsPerInch = 96);

    // Builds a component and its children; null for a component that is not a control.
    QWidget* Build(const TComponentNode& node, QWidget* parent);
    // The widget that holds the children of a built widget (the page of a scroll box, the
    // panel of a control grid).
    static QWidget* ChildHost(QWidget* widget);

    int Scaled(qint64 designPixels) const;
    // Geometry, caption, font, colour, visibility, enabling, tag, hint, alignment and the
    // design's plain values (kept as "vcl_<name>" properties of the widget).
    void ApplyCommon(QWidget* widget, const TComponentNode& node);
    // The widgets built, with the component names they came from.
    const QHash<QString, QWidget*>& Named() const { return Named_; }

  private:
    double Scale_ = 1.0;
    QHash<QString, QWidget*> Named_;
};

// The design's Tag of a built widget (0 when none), and its class name.
int WidgetTag(const QWidget* widget);
QString WidgetClass(const QWidget* widget);
// A design value kept on a widget ("DataField", "qxBtnStyle" ...); invalid when absent.
QVariant DesignValue(const QWidget* widget, const QString& property);

// Decodes the Picture.Data of an image: a class name (TBitmap, TJPEGImage, TPngImage,
// TIcon...) followed by the picture.
QPixmap PictureFromDesign(const QByteArray& data);
