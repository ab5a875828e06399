/*
 * Draws a picture as the background of a main window's MDI area. The constructor requires its
 * owner to be a QMainWindow whose central widget is a QMdiArea, with no other wallpaper among the
 * owner's children. It saves the area's brush and watches the viewport for resizes. Every resize,
 * picture change or mode change paints a viewport-sized pixmap and installs it as the area's
 * background brush. Without a picture, or on destruction, the saved brush is put back.
 */
#include "controls/mdi_wallpaper.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>

TMDIWallPaper::TMDIWallPaper(QWidget* owner) : QObject(owner) {
    auto* form = qobject_cast<QMainWindow*>(owner);
    if (!form)
        throw EMDIWallpaper("not (TMDIWallpaper.Owner is TForm)!");
    auto* area = qobject_cast<QMdiArea*>(form->centralWidget());
    if (!area)
        throw EMDIWallpaper("This is no MDI frame window!");
    // Only direct children of the owner are checked.
    for (QObject* o : owner->children()) {
        if (o != this && qobject_cast<TMDIWallPaper*>(o))
            throw EMDIWallpaper("Only one instance of TMDIWallpaper allowed");
    }
    Area_ = area;
    // The saved brush is restored later and also serves as the fill around the picture in the
    // center and top-left modes.
    PreviousBackground_ = area->background();
    area->viewport()->installEventFilter(this);
}

QMdiArea* TMDIWallPaper::Area() const {
    // While the area is destroyed its meta-object is that of the base class being destroyed,
    // so the cast fails from the moment its own destructor has run.
    return qobject_cast<QMdiArea*>(Area_.data());
}

bool TMDIWallPaper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize)
        return false;
    QMdiArea* area = Area();
    if (area && watched == area->viewport())
        Repaint();
    // The filter always returns false, so the viewport still handles the resize itself.
    return false;
}

TMDIWallPaper::~TMDIWallPaper() {
    if (QMdiArea* area = Area())
        area->setBackground(PreviousBackground_);
}

void TMDIWallPaper::SetPicture(const QPixmap& picture) {
    Picture_ = picture;
    Repaint();
}

void TMDIWallPaper::SetMode(TWallpaperMode mode) {
    // Setting the mode already in use does not repaint.
    if (mode == Mode_)
        return;
    Mode_ = mode;
    Repaint();
}

void TMDIWallPaper::Paint(QPainter& p, const QRect& area) const {
    // Tile and stretch cover the whole area; center and top-left fill the area first and then draw
    // the picture once.
    if (Picture_.isNull() || Picture_.width() == 0 || Picture_.height() == 0)
        return;
    const QBrush fill = PreviousBackground_;
    switch (Mode_) {
        case TWallpaperMode::wpTile:
            p.drawTiledPixmap(area, Picture_);
            break;
        case TWallpaperMode::wpCenter: {
            p.fillRect(area, fill);
            // deviceIndependentSize measures a high-DPI pixmap in logical pixels. For an 800x600
            // area and a 200x100 picture, the picture is drawn at (300, 250).
            const QSize shown = Picture_.deviceIndependentSize().toSize();
            const QPoint at(area.left() + (area.width() - shown.width()) / 2,
                            area.top() + (area.height() - shown.height()) / 2);
            p.drawPixmap(at, Picture_);
            break;
        }
        case TWallpaperMode::wpTopLeft:
            p.fillRect(area, fill);
            p.drawPixmap(area.topLeft(), Picture_);
            break;
        case TWallpaperMode::wpStretch:
            p.drawPixmap(area, Picture_);
            break;
    }
}

void TMDIWallPaper::Repaint() {
    QMdiArea* area = Area();
    if (!area)
        return;
    if (Picture_.isNull() || Picture_.width() == 0 || Picture_.height() == 0) {
        area->setBackground(PreviousBackground_);
        return;
    }
    // The area paints its background brush; the brush is the picture laid out for its size,
    // with as many pixels as the screen shows there.
    const QSize size = area->viewport()->size().expandedTo(QSize(1, 1));
    const qreal ratio = area->viewport()->devicePixelRatioF();
    // The canvas is made in physical pixels, for example 800x600 for a 400x300 viewport at ratio
    // 2. The ratio set on it lets the painter work in logical coordinates.
    QPixmap canvas(size * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(PreviousBackground_.color());
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Paint(p, QRect(QPoint(0, 0), size));
    p.end();
    area->setBackground(QBrush(canvas));
}
