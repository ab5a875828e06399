#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <vector>

#include "gis/coords.h"

class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class TQXGISControl;
class TqxGisLayer;

// An element drawn on a layer of the map.
class TqxGraph {
  public:
    virtual ~TqxGraph() = default;
    virtual void Draw(QPainter& painter, const TQXGISControl& map) const = 0;
    // Extends the box by the element's points; `any` tells whether the box holds one yet.
    virtual void ExtendBounds(QRectF& box, bool& any) const = 0;
    virtual double Area() const { return 0; }
    TqxGisLayer* Layer = nullptr;
};

// A polygon of rings (Closed) or a polyline; holes are filled white.
class TqxPLine : public TqxGraph {
  public:
    TqxRings Rings;
    bool Closed = true;
    bool Hidden = false;
    QColor PenColor = Qt::black, FillColor = Qt::white;
    int PenWidth = 1;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    bool UseLayerStyle = true;

    int RingCount() const { return Rings.RingCount(); }
    int PointCount() const { return Rings.Points.size(); }
    void Draw(QPainter& painter, const TQXGISControl& map) const override;
    void ExtendBounds(QRectF& box, bool& any) const override;
    double Area() const override { return Closed ? RingsArea(Rings) : 0; }
};

class TqxGisLayer {
  public:
    QColor PenColor = Qt::black, FillColor = Qt::white;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    int PenWidth = 1;
    TQXGISControl* Map = nullptr;
    std::vector<std::unique_ptr<TqxGraph>> Elements;

    TqxGraph* Add(std::unique_ptr<TqxGraph> element);
};

enum class TGisTool { None = 0, ZoomIn = 1, ZoomOut = 2, Pan = 3 };

// The map control: layers of elements drawn in a scrollable paint box, with the mouse tools
// pan, zoom in and zoom out, and the position and the area in its status bar.
class TQXGISControl : public QFrame {
    Q_OBJECT
  public:
    explicit TQXGISControl(QWidget* parent = nullptr);
    ~TQXGISControl() override;

    void ClearLayers();
    TqxGisLayer* AddLayer(const QColor& penColor, int penWidth, Qt::PenStyle penStyle,
                          const QColor& fillColor);
    // The layer of a parcel preview: blue outline, pale yellow fill.
    TqxGisLayer* AddPreviewLayer();
    const std::vector<std::unique_ptr<TqxGisLayer>>& Layers() const { return Layers_; }

    // Fits all elements into the view with a 10-pixel margin, and repaints.
    void FullExtent();
    QPoint MapToScreen(double x, double y) const;
    QPointF ScreenToMap(double sx, double sy) const;
    // The bounding box of all elements; false when there is none.
    bool Bounds(QRectF& box) const;

    double X0 = 0, Y0 = 0;
    double Scale = 1;  // map units per pixel
    TGisTool Tool = TGisTool::None;
    void SetTool(TGisTool tool) { Tool = tool; }
    // Sets the view and repaints.
    void SetView(double x0, double y0, double scale);

    // The tools' operations, as the mouse runs them (screen points of the paint box).
    void ZoomRect(const QRect& rect, bool zoomIn);
    void ZoomAtCentre(double factor);
    void Pan(const QPoint& travel);

    // The total area of the closed elements, and the status bar's texts.
    double TotalArea() const;
    QString PositionText() const;
    QString AreaStatusText() const;

    QWidget* PaintBox() const { return PaintBox_; }
    // The position and the area panels, in that order.
    QWidget* StatusBar() const { return Status_; }
    QMenu* PopupMenu() const { return Menu_; }
    // Draws the layers with the current view (the paint box, an export).
    void PaintLayers(QPainter& painter) const;
    // Draws the layers fitted into an area of that size, the view of the control unchanged.
    void PaintFitted(QPainter& painter, const QSize& size) const;
    // The drawing, fitted into an image of that size.
    QImage RenderImage(const QSize& size) const;

    // Mouse handling of the paint box.
    void BoxPressed(QMouseEvent* e);
    void BoxMoved(QMouseEvent* e);
    void BoxReleased(QMouseEvent* e);
    void PaintBoxContent(QPainter& painter);
    // The drawing changed: the area is shown again and the paint box repainted.
    void Changed();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The paint box covers the visible part of the scroll area at least, and the drawing.
    void FitPaintBox();
    void EndOperation(const QPoint& at);
    void UpdateBand(const QPoint& at);

    std::vector<std::unique_ptr<TqxGisLayer>> Layers_;
    QScrollArea* Scroll_ = nullptr;
    QWidget* PaintBox_ = nullptr;
    QWidget* Status_ = nullptr;
    QLabel* PositionPanel_ = nullptr;
    QLabel* AreaPanel_ = nullptr;
    QMenu* Menu_ = nullptr;
    QPixmap Cache_;
    bool CacheValid_ = false;
    bool Pressed_ = false;
    bool Moved_ = false;
    QPoint PressPoint_, LastPoint_;
    QPointF MousePosition_;
};
