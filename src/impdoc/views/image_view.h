#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

// Shows one picture at a percentage of its size, or fitted into the view, scrolling when it
// is larger. It may be given a reduced copy of a large picture first and reads the whole one
// only when the zoom needs more detail than the copy holds.
class TImageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TImageView(QWidget* parent = nullptr);

    // Shows a picture of `fullSize` pixels, of which `picture` may be a reduced copy;
    // `loadFull` reads the whole picture when it is needed. `fit`: fitted into the view,
    // otherwise at the zoom in use.
    void SetPicture(const QImage& picture, const QSize& fullSize, std::function<QImage()> loadFull,
                    bool fit);
    // Shows a whole picture (an edited one, say) at the zoom in use.
    void SetImage(const QImage& image);
    void Clear();
    bool IsEmpty() const { return Picture_.isNull(); }

    // The whole picture; read now when only a reduced copy has been shown.
    QImage Image();
    // The size of the whole picture.
    QSize ImageSize() const { return FullSize_; }
    // Whether only a reduced copy is held.
    bool HoldsReducedCopy() const { return !Complete_; }

    double Percent() const { return Percent_; }
    // Shows the picture at that percentage (more than 0) and stops fitting it.
    void SetPercent(double percent);
    // Fits the picture into the view, now and whenever the view's size changes.
    void FitPage();
    bool Fitting() const { return Fitting_; }

  signals:
    void PercentChanged(double percent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void ApplyPercent(double percent);
    void Refit();
    void EnsureDetail();
    QSize ContentSize() const;
    QRect PictureRect() const;  // in the viewport
    void UpdateScrollBars();

    QImage Picture_;  // the picture, or a reduced copy of it
    QSize FullSize_;
    bool Complete_ = true;
    std::function<QImage()> LoadFull_;
    double Percent_ = 100.0;
    bool Fitting_ = false;
    QImage Scaled_;  // Picture_ at the size shown, while that is no larger than Picture_
};
