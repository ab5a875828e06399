#pragma once

#include <QBrush>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <stdexcept>

class QMdiArea;
class QWidget;

class EMDIWallpaper : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TWallpaperMode { wpTile, wpCenter, wpTopLeft, wpStretch };

// Paints a picture on the client area of an MDI frame.
class TMDIWallPaper : public QObject {
    Q_OBJECT
  public:
    // The owner must be a window whose central widget is an MDI area, with no wallpaper yet.
    explicit TMDIWallPaper(QWidget* owner);
    ~TMDIWallPaper() override;

    const QPixmap& Picture() const { return Picture_; }
    void SetPicture(const QPixmap& picture);
    TWallpaperMode Mode() const { return Mode_; }
    void SetMode(TWallpaperMode mode);

    // Paints onto a device of the given size (what the area's background shows).
    void Paint(class QPainter& painter, const QRect& area) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The area, or null once it is gone or on its way: the frame deletes the area before the
    // wallpaper, and the area's viewport still sends events while the area is destroyed.
    QMdiArea* Area() const;
    void Repaint();
    // Held as a plain object: a half-destroyed area is no QMdiArea any more, so it is never
    // cast to one but asked what it still is (see Area()).
    QPointer<QObject> Area_;
    QPixmap Picture_;
    TWallpaperMode Mode_ = TWallpaperMode::wpTile;
    QBrush PreviousBackground_;
};
