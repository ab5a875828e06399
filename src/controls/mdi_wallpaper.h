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
    void Repaint();
    // The area may go before the wallpaper when both are children of the frame.
    QPointer<QMdiArea> Area_;
    QPixmap Picture_;
    TWallpaperMode Mode_ = TWallpaperMode::wpTile;
    QBrush PreviousBackground_;
};
