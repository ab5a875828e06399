#pragma once

#include <QAbstractScrollArea>
#include <functional>

class TReport;

// Shows the generated pages of a report one at a time, zoomed to the whole page, the page's
// width, 100% or a free percentage, painted by the report's own page routine.
class TReportViewer : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum TZoomMode { zmWholePage = 0, zmPageWidth = 1, zmActualSize = 2, zmPercent = 3 };

    explicit TReportViewer(QWidget* parent = nullptr);

    void SetReport(TReport* report);  // not owned
    TReport* Report() const { return Report_; }

    // 0 first, 1 prior, 2 next, 3 last.
    void GotoPage(int how);
    int PageNo() const { return PageCount() > 0 ? Page_ + 1 : 0; }  // 1-based
    void SetPageNo(int pageNo);
    int PageCount() const;

    void SetZoomMode(int mode);
    int ZoomMode() const { return Mode_; }
    int ZoomPercent() const;
    void SetZoomPercent(int percent);  // 10 to 800; the mode becomes zmPercent

    // The report generated again: stays on the page when it is still there, and repaints.
    void Regenerated();

    std::function<void()> OnPageChange;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    double ActualPxPerMm() const;
    double PxPerMm() const;
    QSizeF PagePx() const;
    void Relayout();
    void ShowPage(int index);

    TReport* Report_ = nullptr;
    int Page_ = 0;
    int Mode_ = zmWholePage;
    int Percent_ = 100;
};
