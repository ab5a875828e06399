/*
 * Shows one generated page of a report at a time, centred on a dark desk with a drop shadow, and
 * lets the report paint the page into the rectangle it is given. The zoom mode and percent give a
 * scale in pixels per millimetre (PxPerMm). PagePx, the scroll ranges set in Relayout and the page
 * rectangle in paintEvent all follow from that scale, so any change of mode, size or report must
 * go through Relayout. Every page move passes through ShowPage, which clamps the index and fires
 * OnPageChange.
 */
#include "platform/report/viewer/report_viewer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "platform/report/report.h"

namespace {
constexpr int kGap = 12;  // px of desk around the page
}

TReportViewer::TReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    // Key focus lets PageUp/PageDown and Ctrl+Home/End reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

void TReportViewer::SetReport(TReport* report) {
    Report_ = report;
    Page_ = 0;
    Regenerated();
}

int TReportViewer::PageCount() const {
    return Report_ ? Report_->PageCount() : 0;
}

void TReportViewer::ShowPage(int index) {
    const int count = PageCount();
    // An index out of range clamps to the first or last page; with no pages it is 0.
    index = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    // Moving onto the current page keeps the scroll position and fires no OnPageChange.
    if (index == Page_)
        return;
    Page_ = index;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (OnPageChange)
        OnPageChange();
}

void TReportViewer::GotoPage(int how) {
    switch (how) {
        case 0:
            ShowPage(0);
            break;
        case 1:
            ShowPage(Page_ - 1);
            break;
        case 2:
            ShowPage(Page_ + 1);
            break;
        case 3:
            ShowPage(PageCount() - 1);
            break;
        default:
            break;
    }
}

void TReportViewer::SetPageNo(int pageNo) {
    ShowPage(pageNo - 1);
}

double TReportViewer::ActualPxPerMm() const {
    return logicalDpiX() / 25.4;
}

double TReportViewer::PxPerMm() const {
    const QSizeF page = Report_ ? Report_->PageSizeMm() : QSizeF(210, 297);
    const QSize area = viewport()->size();
    // The room inside both gaps, divided by the page width in mm: an 800 px viewport and A4
    // portrait give (800 - 24) / 210 ≈ 3.70 px per mm. The floor of 1 px keeps a tiny viewport
    // from giving a zero or negative scale.
    const double width = std::max(1.0, double(area.width() - 2 * kGap)) / page.width();
    switch (Mode_) {
        case zmWholePage:
            // Takes the smaller of the two fits: with an 800×600 viewport the height gives 576 /
            // 297 ≈ 1.94, so the page is drawn at 1.94 px per mm.
            return std::min(width, std::max(1.0, double(area.height() - 2 * kGap)) / page.height());
        case zmPageWidth:
            return width;
        case zmActualSize:
            return ActualPxPerMm();
        default:
            return ActualPxPerMm() * Percent_ / 100.0;
    }
}

QSizeF TReportViewer::PagePx() const {
    const QSizeF page = Report_ ? Report_->PageSizeMm() : QSizeF(210, 297);
    return page * PxPerMm();
}

int TReportViewer::ZoomPercent() const {
    // Relative to the screen's true size: 1.94 px/mm on a 96 dpi screen (3.78 px/mm) reports 51.
    return int(std::lround(PxPerMm() / ActualPxPerMm() * 100));
}

void TReportViewer::SetZoomMode(int mode) {
    if (mode < zmWholePage || mode > zmPercent)
        return;
    Mode_ = mode;
    Relayout();
}

void TReportViewer::SetZoomPercent(int percent) {
    Percent_ = std::clamp(percent, 10, 800);
    Mode_ = zmPercent;
    Relayout();
}

void TReportViewer::Regenerated() {
    const int count = PageCount();
    const int kept = count > 0 ? std::clamp(Page_, 0, count - 1) : 0;
    Page_ = kept;
    Relayout();
    // Fires even when the index did not change, because the page count may have changed.
    if (OnPageChange)
        OnPageChange();
}

void TReportViewer::Relayout() {
    // In the fitting modes no scroll bar comes and goes, for that would change the fit and
    // could bring it back again: the whole page has none, the page width always the vertical.
    const bool fits = Mode_ == zmWholePage || Mode_ == zmPageWidth;
    setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Mode_ == zmWholePage   ? Qt::ScrollBarAlwaysOff
                               : Mode_ == zmPageWidth ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAsNeeded);
    const QSizeF page = PagePx();
    const QSize area = viewport()->size();
    // The range is how far the page and both gaps overflow the viewport: a 794 px page in a 600 px
    // viewport scrolls from 0 to 218.
    horizontalScrollBar()->setRange(0, std::max(0, int(page.width()) + 2 * kGap - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, int(page.height()) + 2 * kGap - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    viewport()->update();
}

void TReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TReportViewer::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        // Page keys turn pages rather than scroll; plain Home and End and the arrow keys go to the
        // base class, which scrolls.
        case Qt::Key_PageDown:
            GotoPage(2);
            return;
        case Qt::Key_PageUp:
            GotoPage(1);
            return;
        case Qt::Key_Home:
            if (ctrl) {
                GotoPage(0);
                return;
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                GotoPage(3);
                return;
            }
            break;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TReportViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (PageCount() == 0)
        return;
    const QSizeF page = PagePx();
    const QSize area = viewport()->size();
    // A page that fits with its gaps is centred; a larger one starts kGap in and moves with the
    // scroll bar.
    const double x = page.width() + 2 * kGap <= area.width()
                         ? (area.width() - page.width()) / 2
                         : kGap - horizontalScrollBar()->value();
    const double y = page.height() + 2 * kGap <= area.height()
                         ? (area.height() - page.height()) / 2
                         : kGap - verticalScrollBar()->value();
    const QRectF target(QPointF(x, y), page);
    // A translucent shadow 3 px down and to the right, under the white page.
    painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(target, Qt::white);
    Report_->PaintPage(Page_, painter, target);
}
