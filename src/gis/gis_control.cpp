/*
 * A map widget that draws layers of polyline and polygon elements in a scrollable paint box, with
 * mouse-driven zoom and pan tools and a status bar that shows the pointer's map position and the
 * total area. Map coordinates become pixels through X0 and Y0, the map point at the box's
 * lower-left corner, and Scale, in map units per pixel. Each view or content change ends in
 * Changed, which drops the cached pixmap, refreshes the area text and schedules a repaint. The
 * paint box only forwards paint and mouse events to the control: a press starts an operation,
 * moves update a rubber band, and the release ends it.
 */
#include "gis/gis_control.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The largest paint box the control makes: a zoom far in scrolls, it does not allocate.
constexpr int kMaxBoxSide = 16000;

// The status bar: the position and the area panels, 200 pixels wide each, side by side
// while both texts fit, else one above the other across the whole width, so that neither
// text is cut or drawn over the other in a narrow map.
class TMapStatus : public QFrame {
  public:
    explicit TMapStatus(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::NoFrame);
        // A status bar's colours, not the map's highlight around the drawing.
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        for (QLabel*& panel : Panels_) {
            panel = new QLabel(this);
            panel->setFrameShape(QFrame::Panel);
            panel->setFrameShadow(QFrame::Sunken);
        }
        // A fixed height with height-for-width lets the layout give the bar one line or two,
        // depending on the width it offers.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QLabel* Position() const { return Panels_[0]; }
    QLabel* Area() const { return Panels_[1]; }
    void Show(QLabel* panel, const QString& text) {
        // An unchanged text returns early, so frequent position updates with the same text cause
        // no re-layout.
        if (panel->text() == text)
            return;
        panel->setText(text);
        // The text's width may call for the other arrangement.
        Arrange();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // With both panels 200 wide, a width of 406 or more gives one line and 405 gives two.
        return (SideBySide(width) ? 1 : 2) * LineHeight() + 2 * kGap;
    }
    QSize sizeHint() const override {
        return {PanelWidth(0) + PanelWidth(1) + 3 * kGap, LineHeight() + 2 * kGap};
    }
    // Half a panel wide and tall enough for two lines, since width 0 never fits side by side.
    QSize minimumSizeHint() const override { return {kPanelWidth / 2, heightForWidth(0)}; }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        Arrange();
    }

  private:
    static constexpr int kPanelWidth = 200;
    static constexpr int kGap = 2;

    int LineHeight() const { return Panels_[0]->sizeHint().height(); }
    // A panel's width: 200 pixels, or more when its text needs more.
    int PanelWidth(int i) const {
        const QLabel* p = Panels_[i];
        // The text's pixel width plus frame and margin on both sides.
        const int text = p->fontMetrics().horizontalAdvance(p->text()) + 2 * p->frameWidth() +
                         2 * p->margin() + 4;
        return std::max(kPanelWidth, text);
    }
    // The two panels plus a gap before, between and after them.
    bool SideBySide(int width) const { return PanelWidth(0) + PanelWidth(1) + 3 * kGap <= width; }
    // Places the panels for the current width, then asks for a new layout only when the height
    // disagrees with heightForWidth, so a resize that already matches does not start another pass.
    void Arrange() {
        const int line = LineHeight();
        if (SideBySide(width())) {
            Panels_[0]->setGeometry(kGap, kGap, PanelWidth(0), line);
            Panels_[1]->setGeometry(2 * kGap + PanelWidth(0), kGap, PanelWidth(1), line);
        } else {
            // Stacked panels each take the full width less the outer gaps; max keeps that from
            // going negative in a very narrow bar.
            const int full = std::max(0, width() - 2 * kGap);
            Panels_[0]->setGeometry(kGap, kGap, full, line);
            Panels_[1]->setGeometry(kGap, kGap + line, full, line);
        }
        // The height follows the arrangement once the layout has run again.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

    QLabel* Panels_[2] = {nullptr, nullptr};
};

// The paint box: draws what the map control paints and hands it the mouse.
class TPaintBox : public QWidget {
  public:
    // Created without a parent, because QScrollArea::setWidget takes it over.
    explicit TPaintBox(TQXGISControl* map) : QWidget(nullptr), Map_(map) {
        // Tracking delivers moves without a button held, so the position panel follows the
        // pointer.
        setMouseTracking(true);
        // Each paint covers the whole box with the cached pixmap, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Map_->PaintBoxContent(p);
    }
    void mousePressEvent(QMouseEvent* e) override { Map_->BoxPressed(e); }
    void mouseMoveEvent(QMouseEvent* e) override { Map_->BoxMoved(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Map_->BoxReleased(e); }

  private:
    TQXGISControl* Map_;
};

}  // namespace

// ---- elements -----------------------------------------------------------------------------------

void TqxPLine::Draw(QPainter& painter, const TQXGISControl& map) const {
    if (Hidden || Rings.Points.isEmpty())
        return;
    // The layer's pen and fill replace the element's own only when the element asks for them and
    // belongs to a layer.
    const bool layerStyle = UseLayerStyle && Layer;
    QPen pen(layerStyle ? Layer->PenColor : PenColor);
    pen.setWidth(layerStyle ? Layer->PenWidth : PenWidth);
    pen.setStyle(layerStyle ? Layer->PenStyle : PenStyle);
    painter.setPen(pen);
    const QColor fill = layerStyle ? Layer->FillColor : FillColor;
    QPolygon screen;
    for (int r = 0; r < Rings.RingCount(); ++r) {
        const int begin = Rings.RingBegin(r), end = Rings.RingEnd(r);
        // One polygon buffer is reused for all rings; resize(0) keeps its capacity.
        screen.resize(0);
        screen.reserve(end - begin);
        for (int i = begin; i < end; ++i)
            screen.append(map.MapToScreen(Rings.Points[i].X, Rings.Points[i].Y));
        if (Closed) {
            // Holes are filled white over what was drawn before, so a hole shows only when it
            // comes after the ring it lies in.
            painter.setBrush(Rings.IsHole(r) ? QColor(Qt::white) : fill);
            painter.drawPolygon(screen);
        } else {
            painter.drawPolyline(screen);
        }
    }
    // Labels are drawn after all rings so that no fill covers them.
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const TqxPoint& p : Rings.Points)
        if (!p.Name.isEmpty())
            painter.drawText(map.MapToScreen(p.X, p.Y), p.Name);
}

void TqxPLine::ExtendBounds(QRectF& box, bool& any) const {
    // In map coordinates, top is the smallest Y, unlike on screen.
    double minX = box.left(), maxX = box.right(), minY = box.top(), maxY = box.bottom();
    for (const TqxPoint& p : Rings.Points) {
        // While any is false, the box's incoming values are ignored and the first point seeds it,
        // so an empty QRectF never drags the bounds to 0,0.
        if (!any) {
            minX = maxX = p.X;
            minY = maxY = p.Y;
            any = true;
            continue;
        }
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // An element without points leaves box and any unchanged.
    if (any)
        box = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

TqxGraph* TqxGisLayer::Add(std::unique_ptr<TqxGraph> element) {
    // The back pointer lets Draw use the layer's style; the layer owns the element.
    element->Layer = this;
    Elements.push_back(std::move(element));
    // A layer not yet attached to a map causes no refresh.
    if (Map)
        Map->Changed();
    return Elements.back().get();
}

// ---- the map control ----------------------------------------------------------------------------

TQXGISControl::TQXGISControl(QWidget* parent) : QFrame(parent) {
    resize(200, 150);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Scroll_ = new QScrollArea(this);
    PaintBox_ = new TPaintBox(this);
    Scroll_->setWidget(PaintBox_);
    // Not resizable: the paint box keeps the size FitPaintBox gives it, and the area scrolls when
    // the box is larger than the viewport.
    Scroll_->setWidgetResizable(false);
    layout->addWidget(Scroll_, 1);
    auto* status = new TMapStatus(this);
    Status_ = status;
    PositionPanel_ = status->Position();
    AreaPanel_ = status->Area();
    layout->addWidget(Status_);

    Menu_ = new QMenu(this);
    Menu_->addAction(QStringLiteral("全图(&A)"), this, [this] { FullExtent(); });
    Menu_->addAction(QStringLiteral("放大(&I)"), this, [this] { SetTool(TGisTool::ZoomIn); });
    Menu_->addAction(QStringLiteral("缩小(&O)"), this, [this] { SetTool(TGisTool::ZoomOut); });
    Menu_->addAction(QStringLiteral("平移(&P)"), this, [this] { SetTool(TGisTool::Pan); });
    // The menu opens on the paint box's own request, at the clicked point mapped to global
    // coordinates.
    PaintBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintBox_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Menu_->popup(PaintBox_->mapToGlobal(at)); });
    PaintBox_->resize(200, 150);
    Scroll_->viewport()->installEventFilter(this);
}

TQXGISControl::~TQXGISControl() = default;

void TQXGISControl::ClearLayers() {
    // Clearing destroys every layer and its elements, so pointers returned by AddLayer and Add are
    // no longer valid.
    Layers_.clear();
    Changed();
}

TqxGisLayer* TQXGISControl::AddLayer(const QColor& penColor, int penWidth, Qt::PenStyle penStyle,
                                     const QColor& fillColor) {
    auto layer = std::make_unique<TqxGisLayer>();
    layer->PenColor = penColor;
    layer->PenWidth = penWidth;
    layer->PenStyle = penStyle;
    layer->FillColor = fillColor;
    layer->Map = this;
    Layers_.push_back(std::move(layer));
    Changed();
    return Layers_.back().get();
}

TqxGisLayer* TQXGISControl::AddPreviewLayer() {
    return AddLayer(QColor(0, 0, 200), 1, Qt::SolidLine, QColor(255, 255, 200));
}

bool TQXGISControl::Bounds(QRectF& box) const {
    bool any = false;
    for (const auto& layer : Layers_)
        for (const auto& e : layer->Elements)
            e->ExtendBounds(box, any);
    // False when no layer holds a point; box is then left as it was.
    return any;
}

void TQXGISControl::FullExtent() {
    QRectF box;
    if (Bounds(box)) {
        // 10 pixels stay free on each side; max(1, ...) avoids dividing by zero in a box narrower
        // than 21 pixels.
        const double w = std::max(1, PaintBox_->width() - 20);
        const double h = std::max(1, PaintBox_->height() - 20);
        // The larger ratio makes both sides fit: a 1000 by 500 extent in a 420 by 320 box gives
        // 1000/400 = 2.5 against 500/300, so Scale is 2.5.
        Scale = std::max(box.width() / w, box.height() / h);
        // A single point (or a line along an axis) has no extent: keep a usable scale.
        if (!(Scale > 0))
            Scale = 1;
        // The origin moves 10 pixels' worth of map units below and left of the extent.
        X0 = box.left() - 10 * Scale;
        Y0 = box.top() - 10 * Scale;
    }
    Changed();
}

QPoint TQXGISControl::MapToScreen(double x, double y) const {
    // Screen y grows downward while map Y grows upward, so Y is measured up from the box's bottom
    // edge: Y equal to Y0 lands on the row at height.
    return QPoint(static_cast<int>(std::lround((x - X0) / Scale)),
                  static_cast<int>(std::lround(PaintBox_->height() - (y - Y0) / Scale)));
}

QPointF TQXGISControl::ScreenToMap(double sx, double sy) const {
    // The inverse of MapToScreen, without its rounding.
    return QPointF(sx * Scale + X0, (PaintBox_->height() - sy) * Scale + Y0);
}

void TQXGISControl::SetView(double x0, double y0, double scale) {
    X0 = x0;
    Y0 = y0;
    // A non-positive scale keeps the current one while the origin still moves.
    if (scale > 0)
        Scale = scale;
    Changed();
}

void TQXGISControl::ZoomRect(const QRect& rect, bool zoomIn) {
    // An empty band would divide by zero below.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const double w = PaintBox_->width(), h = PaintBox_->height();
    const double rw = w / rect.width(), rh = h / rect.height();
    if (zoomIn) {
        const QPointF lowerLeft = ScreenToMap(rect.x(), rect.y() + rect.height());
        // Zooming in puts the band's lower-left corner at the origin and divides the scale by the
        // smaller ratio, so the whole band fits: a 100 by 50 band in a 400 by 300 box gives ratios
        // 4 and 6, so the scale is divided by 4.
        SetView(lowerLeft.x(), lowerLeft.y(), Scale / std::min(rw, rh));
    } else {
        const QPointF centre =
            ScreenToMap(rect.left() + rect.width() / 2.0, rect.top() + rect.height() / 2.0);
        // Zooming out multiplies the scale by the larger ratio and puts the band's centre at the
        // box's centre.
        const double scale = Scale * std::max(rw, rh);
        SetView(centre.x() - w / 2 * scale, centre.y() - h / 2 * scale, scale);
    }
}

void TQXGISControl::ZoomAtCentre(double factor) {
    const double w = PaintBox_->width(), h = PaintBox_->height();
    // The map point at the box's centre stays in place; factors below 1 zoom in.
    const QPointF centre = ScreenToMap(w / 2, h / 2);
    const double scale = Scale * factor;
    SetView(centre.x() - w / 2 * scale, centre.y() - h / 2 * scale, scale);
}

void TQXGISControl::Pan(const QPoint& travel) {
    // Screen y points down, so a downward drag raises Y0 and moves the drawing down with the
    // pointer.
    SetView(X0 - travel.x() * Scale, Y0 + travel.y() * Scale, Scale);
}

double TQXGISControl::TotalArea() const {
    double total = 0;
    for (const auto& layer : Layers_)
        for (const auto& e : layer->Elements)
            total += e->Area();
    return total;
}

QString TQXGISControl::PositionText() const {
    // %f prints six decimals per coordinate.
    return QString::asprintf("%f,%f", MousePosition_.x(), MousePosition_.y());
}

QString TQXGISControl::AreaStatusText() const {
    return AreaText(TotalArea());
}

void TQXGISControl::PaintLayers(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& layer : Layers_)
        for (const auto& e : layer->Elements)
            e->Draw(painter, *this);
}

void TQXGISControl::PaintFitted(QPainter& painter, const QSize& size) const {
    // A separate control with a paint box of the requested size, so this control's view and cache
    // are left untouched.
    TQXGISControl fitted;
    fitted.PaintBox_->resize(size);
    for (const auto& layer : Layers_) {
        TqxGisLayer* copy =
            fitted.AddLayer(layer->PenColor, layer->PenWidth, layer->PenStyle, layer->FillColor);
        // Only TqxPLine elements are copied, by value; elements of other types are not drawn here.
        for (const auto& e : layer->Elements)
            if (const auto* line = dynamic_cast<const TqxPLine*>(e.get()))
                copy->Add(std::make_unique<TqxPLine>(*line));
    }
    // Fits the copies to the given size with the same 10-pixel margin as the full view.
    fitted.FullExtent();
    fitted.PaintLayers(painter);
}

QImage TQXGISControl::RenderImage(const QSize& size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image starts white, because the layers draw only their elements.
    image.fill(Qt::white);
    QPainter p(&image);
    PaintFitted(p, size);
    return image;
}

void TQXGISControl::Changed() {
    CacheValid_ = false;
    // The area text is refreshed on each change, since elements may have been added or removed.
    static_cast<TMapStatus*>(Status_)->Show(AreaPanel_, AreaStatusText());
    PaintBox_->update();
}

void TQXGISControl::PaintBoxContent(QPainter& painter) {
    const QSize size = PaintBox_->size();
    // The layers are drawn into the cache only after Changed or a resize, so moving the rubber
    // band repaints from the pixmap.
    if (!CacheValid_ || Cache_.size() != size) {
        Cache_ = QPixmap(size);
        Cache_.fill(Qt::white);
        QPainter p(&Cache_);
        PaintLayers(p);
        CacheValid_ = true;
        static_cast<TMapStatus*>(Status_)->Show(AreaPanel_, AreaStatusText());
    }
    painter.drawPixmap(0, 0, Cache_);
    // The band appears only once the drag has moved on both axes; see UpdateBand.
    if (Pressed_ && Moved_) {
        // The rubber band, drawn inverted over the drawing.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The pan tool shows the travel as a line from the press point to the pointer; the zoom
        // tools show the band.
        if (Tool == TGisTool::Pan)
            painter.drawLine(PressPoint_, LastPoint_);
        else
            painter.drawRect(QRect(PressPoint_, LastPoint_).normalized());
    }
}

void TQXGISControl::BoxPressed(QMouseEvent* e) {
    // Only the left button works, and only while a tool is chosen.
    if (e->button() != Qt::LeftButton || Tool == TGisTool::None)
        return;
    const QPoint at = e->position().toPoint();
    // A press while an operation is still open ends that operation at this point.
    if (Pressed_) {
        EndOperation(at);
        return;
    }
    // The grab keeps moves and the release coming to the box after the pointer leaves it.
    PaintBox_->grabMouse();
    Pressed_ = true;
    Moved_ = false;
    PressPoint_ = LastPoint_ = at;
}

void TQXGISControl::BoxMoved(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // The position panel is updated on each move, whether or not a button is held.
    MousePosition_ = ScreenToMap(at.x(), at.y());
    static_cast<TMapStatus*>(Status_)->Show(PositionPanel_, PositionText());
    if (Pressed_)
        UpdateBand(at);
}

void TQXGISControl::UpdateBand(const QPoint& at) {
    // Moved is set only when the pointer differs from the press point on both axes, so a purely
    // horizontal drag shows no band until it also moves vertically.
    if (at.x() != PressPoint_.x() && at.y() != PressPoint_.y())
        Moved_ = true;
    LastPoint_ = at;
    PaintBox_->update();
}

void TQXGISControl::BoxReleased(QMouseEvent* e) {
    if (Pressed_ && e->button() == Qt::LeftButton)
        EndOperation(e->position().toPoint());
}

void TQXGISControl::EndOperation(const QPoint& at) {
    // Cleared before the view changes, so the repaint that follows draws no band.
    Pressed_ = false;
    PaintBox_->releaseMouse();
    // The band spans the press and release points in any drag direction.
    const QRect band(QPoint(std::min(PressPoint_.x(), at.x()), std::min(PressPoint_.y(), at.y())),
                     QSize(std::abs(at.x() - PressPoint_.x()), std::abs(at.y() - PressPoint_.y())));
    switch (Tool) {
        case TGisTool::ZoomIn:
        case TGisTool::ZoomOut: {
            const bool in = Tool == TGisTool::ZoomIn;
            // A band under 3 pixels on either side counts as a click: the view zooms about the
            // box's centre by 0.8 for in or 1.2 for out.
            if (band.width() >= 3 && band.height() >= 3)
                ZoomRect(band, in);
            else
                ZoomAtCentre(in ? 0.8 : 1.2);
            break;
        }
        case TGisTool::Pan:
            // The drawing follows the pointer by the drag's distance.
            Pan(at - PressPoint_);
            break;
        case TGisTool::None:
            break;
    }
    Moved_ = false;
    // Repaints even for the None tool, which also clears any band.
    Changed();
}

void TQXGISControl::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    FitPaintBox();
}

bool TQXGISControl::eventFilter(QObject* watched, QEvent* e) {
    // The scroll area takes its size from the layout, which lays out a hidden control only
    // when it is first shown: its own resizing fits the paint box then.
    if (watched == Scroll_->viewport() && e->type() == QEvent::Resize)
        FitPaintBox();
    return QFrame::eventFilter(watched, e);
}

void TQXGISControl::FitPaintBox() {
    // The box is at least the viewport's size, so no part of the viewport is left unpainted.
    QSize size = Scroll_->viewport()->size();
    QRectF box;
    if (Bounds(box)) {
        // The box grows to the drawing's extent at the current scale plus 30 pixels, each side
        // capped at 16000, so zooming far in scrolls within a bounded box.
        const double w = box.width() / Scale + 30, h = box.height() / Scale + 30;
        size = size.expandedTo(QSize(static_cast<int>(std::min<double>(w, kMaxBoxSide)),
                                     static_cast<int>(std::min<double>(h, kMaxBoxSide))));
    }
    PaintBox_->resize(size);
    // The new size invalidates the cache.
    Changed();
}
