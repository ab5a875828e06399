/*
 * Builds a task pane: a framed widget with a caption bar (close, page menu, back and forward
 * buttons) over a client area that holds pages. Each page is a stack of groups, and each group is
 * a caption over link-like items. TqxTaskPane paints its frame, caption and buttons itself and
 * routes mouse input through HitTest, which splits the surface into scroll buttons, sizing edges,
 * caption buttons, caption and client area. Presses on the caption or an edge move or size the
 * parent window, called the owner. Only the active page shows, and ChoosePage keeps a browser-like
 * history for GoBack and GoForward. Dragging the caption near a main form's edge docks the owner:
 * into a QDockWidget when the form is a QMainWindow, by reparenting otherwise.
 */
#include "controls/task_pane.h"

#include <QApplication>
#include <QDockWidget>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

// Cream, the pane's colour.
const QColor kCream(255, 251, 240);

// Callers pass only caption-button codes. Any code not listed, htClose included, gives pbClose.
TqxPaneButton ButtonOfCode(int code) {
    switch (code) {
        case htBack:
            return pbBack;
        case htForward:
            return pbForward;
        case htDropDown:
            return pbDown;
        default:
            return pbClose;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TqxTaskPaneItem

TqxTaskPaneItem::TqxTaskPaneItem(TqxTaskPane* pane, TqxTaskPaneGroup* group, const QString& caption,
                                 int imageIndex)
    : QLabel(caption, group), Pane_(pane), ImageIndex_(imageIndex), ItemTab_(pane->ItemTab()) {
    // paintEvent fills the item with the pane's colour itself, or leaves it clear when
    // Transparent_ is set, so Qt's own background fill is off.
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    // The same 600 by 20 geometry that the group's Relayout gives every item.
    resize(600, 20);
}

void TqxTaskPaneItem::SetImageIndex(int index) {
    ImageIndex_ = index;
    update();
}

void TqxTaskPaneItem::SetTransparent(bool transparent) {
    Transparent_ = transparent;
    update();
}

void TqxTaskPaneItem::Click() {
    if (Pane_)
        Pane_->ItemClicked(this);
}

// The image sits at the item's left edge and the text starts 20 pixels in. A disabled item is
// drawn embossed in the palette's light and dark colours instead of its blue text.
void TqxTaskPaneItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!Transparent_)
        p.fillRect(rect(), Pane_ ? Pane_->Color() : palette().window().color());
    const QList<QPixmap>& images = Pane_ ? Pane_->Images() : QList<QPixmap>();
    if (ImageIndex_ >= 0 && ImageIndex_ < images.size())
        p.drawPixmap(0, 1, images[ImageIndex_]);
    const QRect textRect = rect().adjusted(20, 0, 0, 0);
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    p.setFont(font());
    if (!isEnabled()) {
        // Embossed: the highlight one pixel down and right, the shadow over it.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), flags, text());
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(textRect, flags, text());
        return;
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect, flags, text());
}

// Underlined while the pointer is over it, like a link; leaveEvent removes the underline.
void TqxTaskPaneItem::enterEvent(QEnterEvent* event) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(event);
}

void TqxTaskPaneItem::leaveEvent(QEvent* event) {
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(event);
}

void TqxTaskPaneItem::mousePressEvent(QMouseEvent* event) {
    // The press belongs to the item: it must not start a drag of the pane.
    event->accept();
}

void TqxTaskPaneItem::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks only if the left button is released inside the item, so dragging off before release
    // cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
    event->accept();
}

// ---------------------------------------------------------------------------------------
// TqxTaskPaneGroup

TqxTaskPaneGroup::TqxTaskPaneGroup(TqxTaskPane* pane, QWidget* page, const QString& caption)
    : QWidget(page), Pane_(pane), Caption_(caption) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // The height a group without a caption takes, with no items.
    HeaderHeight_ = pane->CaptionHeight() + 4;
}

// The item uses the pane's font, not the group's bold one. The page is relaid out before the pane,
// so the pane sees the page's new height when it decides on scroll buttons.
TqxTaskPaneItem* TqxTaskPaneGroup::AddItem(const QString& caption, int imageIndex) {
    auto* item = new TqxTaskPaneItem(Pane_, this, caption, imageIndex);
    QFont f = Pane_->font();
    item->setFont(f);
    Items_.append(item);
    item->show();
    if (auto* page = qobject_cast<TqxTaskPanePage*>(parentWidget()))
        page->Relayout(page->width());
    Pane_->Relayout();
    return item;
}

int TqxTaskPaneGroup::CaptionBottom() const {
    if (Caption_.isEmpty())
        return HeaderHeight_;
    const QRect r = fontMetrics().boundingRect(QRect(2, 3, qMax(1, width() - 4), 10000),
                                               Qt::TextWordWrap, Caption_);
    return r.bottom() + 1;
}

// Items start 5 pixels below the caption and are 22 pixels apart. With a caption bottom of 17 and
// two items, they sit at y 22 and 44 and the group is 66 high. The first resize sets the width
// before CaptionBottom measures the wrapped caption.
void TqxTaskPaneGroup::Relayout(int width) {
    resize(width, height());
    int y = Caption_.isEmpty() ? HeaderHeight_ : CaptionBottom() + 5;
    for (TqxTaskPaneItem* item : Items_) {
        item->setGeometry(Pane_->ItemTab(), y, 600, 20);
        y += item->height() + 2;
    }
    resize(width,
           Items_.isEmpty() ? (Caption_.isEmpty() ? HeaderHeight_ : CaptionBottom() + 5) : y);
}

void TqxTaskPaneGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Pane_->Color());
    if (Caption_.isEmpty())
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(2, 3, qMax(1, width() - 4), 10000), Qt::TextWordWrap, Caption_);
    // The gray rule sits one pixel under the wrapped caption.
    const int y = CaptionBottom() + 1;
    p.setPen(Qt::gray);
    p.drawLine(3, y, width() - 10, y);
}

// ---------------------------------------------------------------------------------------
// TqxTaskPanePage

TqxTaskPanePage::TqxTaskPanePage(TqxTaskPane* pane, QWidget* clientPanel, const QString& caption)
    : QWidget(clientPanel), Pane_(pane), Caption_(caption) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pane->Color());
    setPalette(pal);
}

void TqxTaskPanePage::SetCaption(const QString& caption) {
    Caption_ = caption;
    // Showing the active page again copies the new caption into the pane's title bar.
    if (Pane_->ActivePage() == this)
        Pane_->ShowPage(this);
}

TqxTaskPaneGroup* TqxTaskPanePage::AddGroup(const QString& caption) {
    auto* group = new TqxTaskPaneGroup(Pane_, this, caption);
    Groups_.append(group);
    group->show();
    Relayout(width());
    Pane_->Relayout();
    return group;
}

// Groups stack without gaps, and the page's height is the sum of their heights.
void TqxTaskPanePage::Relayout(int width) {
    int y = 0;
    for (TqxTaskPaneGroup* g : Groups_) {
        g->Relayout(width);
        g->move(0, y);
        y += g->height();
    }
    resize(width, y);
}

// ---------------------------------------------------------------------------------------
// TqxTaskPane

TqxTaskPane::TqxTaskPane(QWidget* owner) : QWidget(owner), Color_(kCream) {
    // Tracking lets hover effects, scroll timing and sizing cursors follow the pointer without a
    // button held.
    setMouseTracking(true);
    setAutoFillBackground(false);
    Client_ = new QWidget(this);
    Client_->setAutoFillBackground(true);
    QPalette pal = Client_->palette();
    pal.setColor(QPalette::Window, Color_);
    Client_->setPalette(pal);
    // The pointer entering the pages has left the pane's own parts without leaving the pane.
    Client_->installEventFilter(this);
    ScrollTimer_.setInterval(kScrollInterval);
    connect(&ScrollTimer_, &QTimer::timeout, this, &TqxTaskPane::ScrollTick);
    if (owner) {
        // The pane fills its owner and follows its resizes through eventFilter. It also takes the
        // owner's size limits.
        owner->installEventFilter(this);
        setGeometry(owner->rect());
        setMinimumSize(owner->minimumSize());
        setMaximumSize(owner->maximumSize());
    }
    Relayout();
}

TqxTaskPane::~TqxTaskPane() {
    if (DockParent_)
        DockParent_->removeEventFilter(this);
}

TqxTaskPanePage* TqxTaskPane::AddPage(const QString& caption) {
    return InsertPage(PageCount(), caption);
}

// The index is clamped, so inserting at 99 with 2 pages puts the page last. The first page added
// becomes active and starts the history. Later pages stay hidden until chosen.
TqxTaskPanePage* TqxTaskPane::InsertPage(int index, const QString& caption) {
    auto* page = new TqxTaskPanePage(this, Client_, caption);
    page->Relayout(Client_->width());
    page->hide();
    Pages_.insert(qBound(0, index, PageCount()), page);
    if (!Active_) {
        ShowPage(page);
        History_ = {page};
        HistoryPos_ = 0;
        UpdateNavStates();
    }
    return page;
}

TqxTaskPanePage* TqxTaskPane::ActivePage() const {
    return Active_ ? Active_ : (Pages_.isEmpty() ? nullptr : Pages_.last());
}

// Switches the visible page without touching the history. Focus moves to the new page only if the
// old page held it. The scroll offset resets to the top.
void TqxTaskPane::ShowPage(TqxTaskPanePage* page) {
    if (!page)
        return;
    TqxTaskPanePage* old = Active_;
    const bool hadFocus = old && old != page && old->isAncestorOf(QApplication::focusWidget());
    if (old && old != page)
        old->hide();
    Active_ = page;
    page->raise();
    page->show();
    if (hadFocus)
        page->setFocus();
    Caption_ = page->Caption();
    ScrollOffset_ = 0;
    Relayout();
    update();
}

// Cuts off any forward history before appending. With history [A, B, C] at B, choosing D gives [A,
// B, D] at D. Pages not in Pages_ are ignored. Only this path calls OnShow; GoBack and GoForward
// do not.
void TqxTaskPane::ChoosePage(TqxTaskPanePage* page) {
    if (!page || !Pages_.contains(page))
        return;
    History_ = History_.mid(0, HistoryPos_ + 1);
    ShowPage(page);
    History_.append(page);
    HistoryPos_ = static_cast<int>(History_.size()) - 1;
    UpdateNavStates();
    if (page->OnShow)
        page->OnShow(page);
}

bool TqxTaskPane::GoBack() {
    if (HistoryPos_ <= 0)
        return false;
    --HistoryPos_;
    ShowPage(History_[HistoryPos_]);
    UpdateNavStates();
    return true;
}

bool TqxTaskPane::GoForward() {
    if (HistoryPos_ < 0 || HistoryPos_ >= History_.size() - 1)
        return false;
    ++HistoryPos_;
    ShowPage(History_[HistoryPos_]);
    UpdateNavStates();
    return true;
}

// An arrow with nowhere to go is disabled. An enabled arrow returns to normal only from disabled,
// so a hot or pressed arrow keeps its state.
void TqxTaskPane::UpdateNavStates() {
    const bool back = HistoryPos_ > 0;
    const bool forward = HistoryPos_ >= 0 && HistoryPos_ < History_.size() - 1;
    if (!back)
        States_[pbBack] = bsDisabled;
    else if (States_[pbBack] == bsDisabled)
        States_[pbBack] = bsNormal;
    if (!forward)
        States_[pbForward] = bsDisabled;
    else if (States_[pbForward] == bsDisabled)
        States_[pbForward] = bsNormal;
    update();
}

// The menu is built once and refilled on each opening. Pages with InMenu false are left out, and
// the active page is checked. It opens right-aligned under the drop-down button. While it is open
// the button stays pressed, which HitTest skips. On hide the button returns to normal and LastHit_
// resets, so hovering the button again reopens the menu.
void TqxTaskPane::OpenPageMenu() {
    if (!PageMenu_) {
        PageMenu_ = new QMenu(this);
        connect(PageMenu_, &QMenu::aboutToHide, this, [this] {
            SetState(pbDown, bsNormal);
            LastHit_ = htNowhere;
        });
    }
    PageMenu_->clear();
    for (TqxTaskPanePage* page : Pages_) {
        if (!page->InMenu())
            continue;
        QAction* a = PageMenu_->addAction(page->Caption());
        a->setCheckable(true);
        a->setChecked(page == Active_);
        connect(a, &QAction::triggered, this, [this, page] {
            if (page != Active_)
                ChoosePage(page);
        });
    }
    SetState(pbDown, bsPressed);
    const QRect r = ButtonRect(pbDown);
    const QPoint at =
        mapToGlobal(QPoint(r.right() + 1 - PageMenu_->sizeHint().width(), r.bottom() + 1));
    PageMenu_->popup(at);
}

// Groups and items read Color() when they paint, so only the client widget and the pages need new
// palettes.
void TqxTaskPane::SetColor(const QColor& color) {
    Color_ = color;
    for (QWidget* w : {static_cast<QWidget*>(Client_)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
    }
    for (TqxTaskPanePage* page : Pages_) {
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, color);
        page->setPalette(pal);
    }
    update();
}

void TqxTaskPane::SetBorderIcons(TqxBorderIcons icons) {
    if (icons == BorderIcons_)
        return;
    BorderIcons_ = icons;
    Relayout();
    update();
}

// Items look their images up by index at paint time, so a repaint is enough.
void TqxTaskPane::SetImages(const QList<QPixmap>& images) {
    Images_ = images;
    for (QWidget* w : findChildren<TqxTaskPaneItem*>())
        w->update();
}

void TqxTaskPane::ItemClicked(TqxTaskPaneItem* item) {
    if (OnItemClick)
        OnItemClick(item);
}

// ---- geometry --------------------------------------------------------------------------

QFont TqxTaskPane::CaptionFont() const {
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

int TqxTaskPane::CaptionHeight() const {
    // The small-caption height of the window system: the caption font with a little air.
    return qMax(18, QFontMetrics(CaptionFont()).height() + 6);
}

QRect TqxTaskPane::CaptionRect() const {
    return QRect(kFrameWidth, kFrameWidth, qMax(0, width() - 2 * kFrameWidth), CaptionHeight());
}

// Every button is a square as tall as the caption. Close is at the right end with the drop-down
// just left of it, and back and forward sit at the left end.
QRect TqxTaskPane::ButtonRect(TqxPaneButton button) const {
    const QRect cap = CaptionRect();
    const int s = cap.height();
    switch (button) {
        case pbClose:
            return QRect(cap.right() + 1 - s, cap.top(), s, s);
        case pbDown:
            return QRect(cap.right() + 1 - 2 * s, cap.top(), s, s);
        case pbBack:
            return QRect(cap.left(), cap.top(), s, s);
        case pbForward:
            return QRect(cap.left() + s, cap.top(), s, s);
    }
    return QRect();
}

// Room for the close button is kept even when it is not shown. Room for the drop-down and the
// arrows is kept only when their icons are on.
QRect TqxTaskPane::CaptionTextRect() const {
    const QRect cap = CaptionRect();
    const int s = cap.height();
    int left = cap.left();
    if (BorderIcons_ & biNav)
        left += 2 * s + 4;
    int right = cap.right() + 1 - s;
    if (BorderIcons_ & biDown)
        right -= s;
    right -= 4;
    return QRect(left, cap.top(), qMax(0, right - left), s);
}

QRect TqxTaskPane::ClientAreaRect() const {
    const int top = kFrameWidth + CaptionHeight();
    return QRect(kFrameWidth, top, qMax(0, width() - 2 * kFrameWidth),
                 qMax(0, height() - top - kFrameWidth));
}

QRect TqxTaskPane::ScrollUpRect() const {
    if (!ShowUp_)
        return QRect();
    const QRect a = ClientAreaRect();
    return QRect(a.left(), a.top(), a.width(), kScrollButtonHeight);
}

QRect TqxTaskPane::ScrollDownRect() const {
    if (!ShowDown_)
        return QRect();
    const QRect a = ClientAreaRect();
    return QRect(a.left(), a.bottom() + 1 - kScrollButtonHeight, a.width(), kScrollButtonHeight);
}

// Works out the scroll buttons from the active page's height. With an area 300 high, a page 500
// high and offset 0, there is no up button, 300 pixels are visible, and because 500 exceeds 300
// the down button takes its height off the bottom. Inactive pages sit at the top. A hovered scroll
// button that disappears stops the timer.
void TqxTaskPane::Relayout() {
    const QRect area = ClientAreaRect();
    TqxTaskPanePage* page = Active_;
    if (page && page->width() != area.width())
        page->Relayout(area.width());
    const int pageHeight = page ? page->height() : 0;
    // A page that fits whole is never left scrolled.
    if (pageHeight <= area.height())
        ScrollOffset_ = 0;
    ShowUp_ = ScrollOffset_ > 0;
    const int top = area.top() + (ShowUp_ ? kScrollButtonHeight : 0);
    int visible = area.bottom() + 1 - top;
    ShowDown_ = page && pageHeight - ScrollOffset_ > visible;
    if (ShowDown_)
        visible -= kScrollButtonHeight;
    Client_->setGeometry(area.left(), top, area.width(), qMax(0, visible));
    for (TqxTaskPanePage* p : Pages_) {
        if (p->width() != area.width())
            p->Relayout(area.width());
        p->move(0, p == page ? -ScrollOffset_ : 0);
    }
    if (HotScroll_ == htScrollUp && !ShowUp_) {
        HotScroll_ = 0;
        ScrollTimer_.stop();
    }
    if (HotScroll_ == htScrollDown && !ShowDown_) {
        HotScroll_ = 0;
        ScrollTimer_.stop();
    }
    update();
}

// Each tick moves one step. Up stops at 0. Down stops where the page's bottom meets the client's
// bottom, and the outer qMax keeps a page shorter than the client from scrolling back.
void TqxTaskPane::ScrollTick() {
    TqxTaskPanePage* page = Active_;
    if (!page || !HotScroll_)
        return;
    int offset = ScrollOffset_;
    if (HotScroll_ == htScrollUp)
        offset = qMax(0, offset - kScrollStep);
    else
        offset = qMax(offset, qMin(offset + kScrollStep, page->height() - Client_->height()));
    if (offset != ScrollOffset_) {
        ScrollOffset_ = offset;
        Relayout();
    }
}

// Corners are tested before edges, so the corner squares win where a corner and an edge overlap.
int TqxTaskPane::SizingZone(const QPoint& pos) const {
    const int w = width();
    const int h = height();
    const int x = pos.x();
    const int y = pos.y();
    if (!rect().contains(pos))
        return htNowhere;
    if (x < kCornerSize && y < kCornerSize)
        return htTopLeft;
    if (x >= w - kCornerSize && y < kCornerSize)
        return htTopRight;
    if (x >= w - kCornerSize && y >= h - kCornerSize)
        return htBottomRight;
    if (x < kCornerSize && y >= h - kCornerSize)
        return htBottomLeft;
    if (y < kEdgeSize)
        return htTop;
    if (y >= h - kEdgeSize)
        return htBottom;
    if (x < kEdgeSize)
        return htLeft;
    if (x >= w - kEdgeSize)
        return htRight;
    return htNowhere;
}

// A floating pane sizes from any of the eight zones. A docked pane sizes only from its inner edge,
// the one facing the main form.
bool TqxTaskPane::SizingAllowed(int code) const {
    switch (Dock_) {
        case TqxDockAlign::None:
            return code >= htLeft && code <= htBottomRight;
        case TqxDockAlign::Right:
            return code == htLeft;
        case TqxDockAlign::Left:
            return code == htRight;
        case TqxDockAlign::Bottom:
            return code == htTop;
    }
    return false;
}

Qt::CursorShape TqxTaskPane::SizingCursor(int code) {
    switch (code) {
        case htTopLeft:
        case htBottomRight:
            return Qt::SizeFDiagCursor;
        case htTopRight:
        case htBottomLeft:
            return Qt::SizeBDiagCursor;
        case htTop:
        case htBottom:
            return Qt::SizeVerCursor;
        case htLeft:
        case htRight:
            return Qt::SizeHorCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// Checks in priority order: scroll buttons, allowed sizing zones, close, the arrows (only while
// enabled), the drop-down (not while its menu is open), the rest of the caption, then the client
// area.
int TqxTaskPane::HitTest(const QPoint& pos) const {
    if (ShowUp_ && ScrollUpRect().contains(pos))
        return htScrollUp;
    if (ShowDown_ && ScrollDownRect().contains(pos))
        return htScrollDown;
    const int zone = SizingZone(pos);
    if (zone != htNowhere && SizingAllowed(zone))
        return zone;
    if ((BorderIcons_ & biClose) && ButtonRect(pbClose).contains(pos))
        return htClose;
    if (BorderIcons_ & biNav) {
        if (ButtonRect(pbBack).contains(pos) && States_[pbBack] != bsDisabled)
            return htBack;
        if (ButtonRect(pbForward).contains(pos) && States_[pbForward] != bsDisabled)
            return htForward;
    }
    if ((BorderIcons_ & biDown) && ButtonRect(pbDown).contains(pos) && States_[pbDown] != bsPressed)
        return htDropDown;
    if (CaptionRect().contains(pos))
        return htCaption;
    return ClientAreaRect().contains(pos) ? htClient : htNowhere;
}

// ---- mouse -----------------------------------------------------------------------------

void TqxTaskPane::SetState(TqxPaneButton button, int state) {
    if (States_[button] != state) {
        States_[button] = state;
        update(ButtonRect(button));
    }
}

void TqxTaskPane::SetHot(TqxPaneButton button, bool hot) {
    const int s = States_[button];
    // Disabled buttons, and the drop-down while its menu is open, keep their state through
    // hovering.
    if (s == bsDisabled || (button == pbDown && s == bsPressed))
        return;
    SetState(button, hot ? bsHot : bsNormal);
}

// Hovering a scroll button starts the timer, so scrolling goes on while the pointer rests there.
// The page menu opens on entering the drop-down button, without a click.
void TqxTaskPane::HoverAt(const QPoint& pos) {
    const int code = HitTest(pos);
    const int scroll = code == htScrollUp || code == htScrollDown ? code : 0;
    if (scroll != HotScroll_) {
        HotScroll_ = scroll;
        if (scroll)
            ScrollTimer_.start();
        else
            ScrollTimer_.stop();
        update();
    }
    SetHot(pbClose, code == htClose);
    SetHot(pbBack, code == htBack);
    SetHot(pbForward, code == htForward);
    const int previous = LastHit_;
    LastHit_ = code;
    if (code >= htLeft && code <= htBottomRight)
        setCursor(SizingCursor(code));
    else
        unsetCursor();
    if (code == htDropDown && previous != htDropDown)
        OpenPageMenu();
}

// Button presses only mark the button pressed and act on release. A caption press starts a drag,
// keeping the pointer's offset from the owner's top-left so the grab point stays under the
// pointer. An edge press starts sizing from the owner's rect at press time.
void TqxTaskPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    const int code = HitTest(pos);
    LastHit_ = code;
    switch (code) {
        case htClose:
        case htBack:
        case htForward:
            Pressed_ = code;
            SetState(ButtonOfCode(code), bsPressed);
            break;
        case htCaption:
            if (parentWidget()) {
                Dragging_ = true;
                PressOffset_ = global - OwnerGlobalRect().topLeft();
            }
            break;
        default:
            if (code >= htLeft && code <= htBottomRight && parentWidget()) {
                Sizing_ = code;
                PressGlobal_ = global;
                PressRect_ = OwnerGlobalRect();
            }
            break;
    }
    event->accept();
}

void TqxTaskPane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // A held button, a drag and a sizing exclude one another, and plain hovering runs only when
    // none is under way.
    if (Pressed_ != htNowhere) {
        const TqxPaneButton b = ButtonOfCode(Pressed_);
        SetState(b, ButtonRect(b).contains(pos) ? bsPressed : bsHot);
    } else if (Dragging_) {
        DragTo(global);
    } else if (Sizing_ != htNowhere) {
        SizeTo(global);
    } else {
        HoverAt(pos);
    }
}

// A button acts only if released over itself. Close runs OnCloseWindow before closing the owner.
// The grab taken while docking or undocking is released here.
void TqxTaskPane::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (Pressed_ != htNowhere) {
        const int code = Pressed_;
        const TqxPaneButton b = ButtonOfCode(code);
        Pressed_ = htNowhere;
        const bool inside = ButtonRect(b).contains(pos);
        SetState(b, inside ? bsHot : bsNormal);
        if (inside) {
            if (code == htClose) {
                SetState(b, bsNormal);
                if (OnCloseWindow)
                    OnCloseWindow();
                if (parentWidget())
                    parentWidget()->close();
            } else if (code == htBack) {
                GoBack();
            } else {
                GoForward();
            }
        }
    }
    if (Grabbed_) {
        releaseMouse();
        Grabbed_ = false;
    }
    Dragging_ = false;
    Sizing_ = htNowhere;
    event->accept();
}

void TqxTaskPane::leaveEvent(QEvent* event) {
    // Hover state is cleared only when no press, drag or sizing is under way, since those go on
    // outside the pane.
    if (Pressed_ == htNowhere && !Dragging_ && Sizing_ == htNowhere) {
        SetHot(pbClose, false);
        SetHot(pbBack, false);
        SetHot(pbForward, false);
        if (HotScroll_) {
            HotScroll_ = 0;
            ScrollTimer_.stop();
            update();
        }
        LastHit_ = htNowhere;
    }
    QWidget::leaveEvent(event);
}

QRect TqxTaskPane::OwnerGlobalRect() const {
    QWidget* owner = parentWidget();
    if (!owner)
        return QRect(mapToGlobal(QPoint(0, 0)), size());
    return QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
}

QRect TqxTaskPane::MainGlobalRect() const {
    if (!MainForm_)
        return QRect();
    return QRect(MainForm_->mapToGlobal(QPoint(0, 0)), MainForm_->size());
}

// While docked, the owner stays put until the pointer leaves its rect enlarged by the snap
// distance. It then undocks under the pointer, with the grab offset clamped so the point lies on
// the restored window. While floating, the owner follows the pointer and docks once the pointer
// comes within the snap distance of the main form's right, left or bottom edge, tested in that
// order. After a dock or undock the pane grabs the mouse, so the drag goes on after the owner
// changes parent.
void TqxTaskPane::DragTo(const QPoint& global) {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    if (Dock_ != TqxDockAlign::None) {
        // Docked, the form stays until the pointer leaves it (with the snap distance, so
        // that a form docked at the pointer does not come loose at once).
        const QRect bounds = OwnerGlobalRect().adjusted(-kSnapDistance, -kSnapDistance,
                                                        kSnapDistance, kSnapDistance);
        if (bounds.contains(global))
            return;
        PressOffset_.setX(qBound(0, PressOffset_.x(), qMax(0, FloatSize_.width() - 16)));
        PressOffset_.setY(qBound(0, PressOffset_.y(), qMax(0, FloatSize_.height() - 1)));
        Undock(global - PressOffset_);
        grabMouse();
        Grabbed_ = true;
        return;
    }
    owner->move(global - PressOffset_);
    const QRect m = MainGlobalRect();
    if (m.isEmpty())
        return;
    const bool alongY = global.y() >= m.top() && global.y() <= m.bottom();
    const bool alongX = global.x() >= m.left() && global.x() <= m.right();
    TqxDockAlign align = TqxDockAlign::None;
    if (alongY && qAbs(global.x() - m.right()) <= kSnapDistance)
        align = TqxDockAlign::Right;
    else if (alongY && qAbs(global.x() - m.left()) <= kSnapDistance)
        align = TqxDockAlign::Left;
    else if (alongX && qAbs(global.y() - m.bottom()) <= kSnapDistance)
        align = TqxDockAlign::Bottom;
    if (align != TqxDockAlign::None) {
        DockTo(MainForm_, align);
        grabMouse();
        Grabbed_ = true;
    }
}

// The new rect is the press-time rect moved by the pointer's travel. A size outside the owner's
// limits is not clamped but skipped, so the owner keeps its last allowed size. When docked, only
// the width (left or right) or the height (bottom) changes.
void TqxTaskPane::SizeTo(const QPoint& global) {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QPoint d = global - PressGlobal_;
    QRect r = PressRect_;
    switch (Sizing_) {
        case htLeft:
            r.setLeft(r.left() + d.x());
            break;
        case htRight:
            r.setRight(r.right() + d.x());
            break;
        case htTop:
            r.setTop(r.top() + d.y());
            break;
        case htBottom:
            r.setBottom(r.bottom() + d.y());
            break;
        case htTopLeft:
            r.setTopLeft(r.topLeft() + d);
            break;
        case htTopRight:
            r.setTop(r.top() + d.y());
            r.setRight(r.right() + d.x());
            break;
        case htBottomLeft:
            r.setBottom(r.bottom() + d.y());
            r.setLeft(r.left() + d.x());
            break;
        case htBottomRight:
            r.setBottomRight(r.bottomRight() + d);
            break;
        default:
            return;
    }
    const QSize min = owner->minimumSize();
    const QSize max = owner->maximumSize();
    if (r.width() < min.width() || r.height() < min.height() || r.width() > max.width() ||
        r.height() > max.height())
        return;
    if (Dock_ == TqxDockAlign::None) {
        owner->setGeometry(r);
    } else if (Holder_) {
        auto* mw = qobject_cast<QMainWindow*>(Holder_->parentWidget());
        const bool horizontal = Dock_ != TqxDockAlign::Bottom;
        owner->resize(horizontal ? r.width() : owner->width(),
                      horizontal ? owner->height() : r.height());
        if (mw)
            mw->resizeDocks({Holder_.data()}, {horizontal ? r.width() : r.height()},
                            horizontal ? Qt::Horizontal : Qt::Vertical);
    } else {
        owner->resize(Dock_ == TqxDockAlign::Bottom ? owner->width() : r.width(),
                      Dock_ == TqxDockAlign::Bottom ? r.height() : owner->height());
        AlignInParent();
    }
}

// ---- docking ---------------------------------------------------------------------------

void TqxTaskPane::AlignInParent() {
    // Applies only while the owner is still a child of DockParent_. A left or right dock takes the
    // form's full height and a bottom dock its full width.
    QWidget* owner = parentWidget();
    QWidget* form = DockParent_;
    if (!owner || !form || owner->parentWidget() != form)
        return;
    const QRect area = form->rect();
    switch (Dock_) {
        case TqxDockAlign::Left:
            owner->setGeometry(0, 0, owner->width(), area.height());
            break;
        case TqxDockAlign::Right:
            owner->setGeometry(area.width() - owner->width(), 0, owner->width(), area.height());
            break;
        case TqxDockAlign::Bottom:
            owner->setGeometry(0, area.height() - owner->height(), area.width(), owner->height());
            break;
        case TqxDockAlign::None:
            break;
    }
}

// The floating size, parent and flags are saved only when docking from floating, so docking
// elsewhere later still restores the first floating state. A QMainWindow gets one reused dock
// widget, with an empty title bar and no features. Any other form reparents the owner and is
// watched for resizes. The dock keeps the owner's current width, or its height for a bottom dock.
void TqxTaskPane::DockTo(QWidget* form, TqxDockAlign align) {
    QWidget* owner = parentWidget();
    if (!owner || !form || align == TqxDockAlign::None)
        return;
    if (Dock_ == TqxDockAlign::None) {
        FloatSize_ = owner->size();
        FloatParent_ = owner->parentWidget();
        FloatFlags_ = owner->windowFlags();
    }
    const QSize size = owner->size();
    if (auto* mw = qobject_cast<QMainWindow*>(form)) {
        if (!Holder_) {
            Holder_ = new QDockWidget(mw);
            Holder_->setObjectName(QStringLiteral("qxTaskPaneHolder"));
            Holder_->setTitleBarWidget(new QWidget(Holder_));
            Holder_->setFeatures(QDockWidget::NoDockWidgetFeatures);
        }
        if (Holder_->widget() != owner)
            Holder_->setWidget(owner);
        const Qt::DockWidgetArea area = align == TqxDockAlign::Left    ? Qt::LeftDockWidgetArea
                                        : align == TqxDockAlign::Right ? Qt::RightDockWidgetArea
                                                                       : Qt::BottomDockWidgetArea;
        Dock_ = align;
        mw->addDockWidget(area, Holder_);
        Holder_->show();
        owner->show();
        const bool horizontal = align != TqxDockAlign::Bottom;
        mw->resizeDocks({Holder_.data()}, {horizontal ? size.width() : size.height()},
                        horizontal ? Qt::Horizontal : Qt::Vertical);
    } else {
        Dock_ = align;
        if (owner->parentWidget() != form)
            owner->setParent(form, Qt::Widget);
        if (DockParent_ != form) {
            if (DockParent_)
                DockParent_->removeEventFilter(this);
            DockParent_ = form;
            form->installEventFilter(this);
        }
        owner->resize(size);
        AlignInParent();
        owner->show();
    }
    ScrollOffset_ = 0;
    Relayout();
}

void TqxTaskPane::Undock(const QPoint& globalTopLeft) {
    QWidget* owner = parentWidget();
    if (!owner || Dock_ == TqxDockAlign::None)
        return;
    if (Holder_ && Holder_->widget() == owner) {
        if (auto* mw = qobject_cast<QMainWindow*>(Holder_->parentWidget()))
            mw->removeDockWidget(Holder_);
    }
    if (DockParent_) {
        DockParent_->removeEventFilter(this);
        DockParent_ = nullptr;
    }
    // Reparenting hides a widget, so the owner is shown again below.
    owner->setParent(FloatParent_, FloatFlags_);
    Dock_ = TqxDockAlign::None;
    if (Holder_)
        Holder_->hide();
    owner->resize(FloatSize_.isValid() ? FloatSize_ : owner->size());
    owner->move(globalTopLeft);
    owner->show();
    Relayout();
}

// The client widget swallows leave events for the pane, so its Enter event is turned into a hover
// at the client's centre, which clears the caption buttons' hot states.
bool TqxTaskPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Client_ && event->type() == QEvent::Enter && Pressed_ == htNowhere &&
        !Dragging_ && Sizing_ == htNowhere) {
        HoverAt(Client_->geometry().center());
        return false;
    }
    if (event->type() == QEvent::Resize) {
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        else if (watched == DockParent_)
            AlignInParent();
    }
    return QWidget::eventFilter(watched, event);
}

void TqxTaskPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

// ---- painting --------------------------------------------------------------------------

QColor TqxTaskPane::BlendColor(const QColor& face, const QColor& highlight, const QColor& window,
                               int facePercent, int highlightPercent, int windowPercent) {
    // A pure black or pure white face returns the highlight unchanged. Otherwise each channel is a
    // percentage blend, rounded and clamped to 0–255. With face 240, highlight 0, base 255 and
    // HotColor's weights (-2, 30, 72), a channel gives (-480 + 0 + 18360) / 100 = 178.8, which
    // rounds to 179.
    const QRgb f = face.rgb() & 0xffffff;
    if (f == 0 || f == 0xffffff)
        return highlight;
    auto channel = [&](int a, int b, int c) {
        const double v = (a * facePercent + b * highlightPercent + c * windowPercent) / 100.0;
        return qBound(0, qRound(v), 255);
    };
    return QColor(channel(face.red(), highlight.red(), window.red()),
                  channel(face.green(), highlight.green(), window.green()),
                  channel(face.blue(), highlight.blue(), window.blue()));
}

QColor TqxTaskPane::HotColor() const {
    const QPalette& p = palette();
    return BlendColor(p.color(QPalette::Button), p.color(QPalette::Highlight),
                      p.color(QPalette::Base), -2, 30, 72);
}

QColor TqxTaskPane::PressedColor() const {
    const QPalette& p = palette();
    return BlendColor(p.color(QPalette::Button), p.color(QPalette::Highlight),
                      p.color(QPalette::Base), 14, 44, 40);
}

void TqxTaskPane::PaintButton(QPainter& p, TqxPaneButton button) const {
    const QRect r = ButtonRect(button);
    const int state = States_[button];
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor face = palette().color(QPalette::Button);
    // While its menu is open, the drop-down is drawn one pixel taller and open at the bottom,
    // joining the menu below.
    if (button == pbDown && state == bsPressed) {
        p.fillRect(r.adjusted(0, 0, 0, 1), face);
        p.setPen(highlight);
        p.drawRect(r.adjusted(0, 0, -1, 0));
    } else if (state == bsHot || state == bsPressed) {
        p.fillRect(r, state == bsHot ? HotColor() : PressedColor());
        p.setPen(highlight);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        p.fillRect(r, face);
    }
    const QColor text = palette().color(QPalette::ButtonText);
    const QPoint c = r.center();
    p.save();
    switch (button) {
        case pbClose: {
            const QRect g = r.adjusted(3, 4, -4, -5);
            const QSize square(qMin(g.width(), g.height()), qMin(g.width(), g.height()));
            const QRect x(QPoint(c.x() - square.width() / 2, c.y() - square.height() / 2), square);
            QPen pen(state == bsPressed ? palette().color(QPalette::HighlightedText) : text, 2);
            p.setPen(pen);
            p.drawLine(x.topLeft(), x.bottomRight());
            p.drawLine(x.topRight(), x.bottomLeft());
            break;
        }
        case pbDown: {
            const QPolygon tri({QPoint(c.x() - 3, c.y() - 2), QPoint(c.x() + 3, c.y() - 2),
                                QPoint(c.x(), c.y() + 1)});
            p.setPen(text);
            p.setBrush(text);
            p.drawPolygon(tri);
            break;
        }
        case pbBack:
        case pbForward: {
            // A nine-point arrow 8 wide and 8 high with a shaft 4 high.
            const int x0 = c.x() - 4;
            const int y0 = c.y() - 4;
            // The outline points left; the forward arrow mirrors it within the 0–8 box.
            QPolygon arrow({QPoint(0, 4), QPoint(4, 0), QPoint(4, 2), QPoint(8, 2), QPoint(8, 6),
                            QPoint(4, 6), QPoint(4, 8), QPoint(0, 4), QPoint(0, 4)});
            if (button == pbForward)
                for (QPoint& pt : arrow)
                    pt.setX(8 - pt.x());
            arrow.translate(x0, y0);
            QColor outline = Qt::black;
            QColor fill = Qt::gray;
            if (state == bsPressed) {
                outline = Qt::white;
                fill = QColor(192, 192, 192);
            } else if (state == bsDisabled) {
                outline = Qt::gray;
            }
            p.setPen(outline);
            p.setBrush(fill);
            p.drawPolygon(arrow);
            break;
        }
    }
    p.restore();
}

void TqxTaskPane::PaintScrollButton(QPainter& p, const QRect& r, bool up, bool hot) const {
    p.fillRect(r, hot ? HotColor() : palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Highlight));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(hot ? QColor(Qt::blue) : QColor(Qt::gray));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.setPen(palette().color(QPalette::ButtonText));
    const QPoint c = r.center();
    for (int i = 0; i < 3; ++i) {
        const int y = up ? c.y() - 1 + i : c.y() + 1 - i;
        p.drawLine(c.x() - i, y, c.x() + i, y);
    }
}

void TqxTaskPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color_);
    // The frame: 3 pixels of gray around, a line of the pane's colour 2 pixels inside.
    p.setPen(QPen(Qt::gray, kFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // A 3-pixel pen centred 1.5 pixels in covers the outer pixels 0 to 2 on every side.
    p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    p.setPen(QPen(Color_, 1));
    p.drawRect(rect().adjusted(2, 2, -3, -3));

    const QRect cap = CaptionRect();
    p.fillRect(cap, palette().color(QPalette::Button));
    p.setFont(CaptionFont());
    p.setPen(palette().color(QPalette::ButtonText));
    const QRect textRect = CaptionTextRect();
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(CaptionFont()).elidedText(Caption_, Qt::ElideRight, textRect.width()));
    if (BorderIcons_ & biClose)
        PaintButton(p, pbClose);
    if (BorderIcons_ & biDown)
        PaintButton(p, pbDown);
    if (BorderIcons_ & biNav) {
        PaintButton(p, pbBack);
        PaintButton(p, pbForward);
    }
    if (ShowUp_)
        PaintScrollButton(p, ScrollUpRect(), true, HotScroll_ == htScrollUp);
    if (ShowDown_)
        PaintScrollButton(p, ScrollDownRect(), false, HotScroll_ == htScrollDown);
}

// ---------------------------------------------------------------------------------------
// TqxPaneForm

TqxPaneForm::TqxPaneForm(QWidget* mainForm)
    : QWidget(mainForm, Qt::Tool | Qt::FramelessWindowHint) {
    // The pane fills this frameless tool window, and the main form is the form its caption drags
    // dock to.
    Pane_ = new TqxTaskPane(this);
    Pane_->SetMainForm(mainForm);
}

void TqxPaneForm::setVisible(bool visible) {
    // While docked in a dock widget the holder is shown or hidden too, since the form alone is not
    // what shows.
    if (Pane_ && Pane_->DockAlign() != TqxDockAlign::None && Pane_->DockHolder())
        Pane_->DockHolder()->setVisible(visible);
    QWidget::setVisible(visible);
}

bool TqxPaneForm::PaneShown() const {
    if (Pane_ && Pane_->DockAlign() != TqxDockAlign::None && Pane_->DockHolder())
        return !Pane_->DockHolder()->isHidden() && !isHidden();
    return !isHidden();
}

QSize TqxPaneForm::sizeHint() const {
    // While docked, the hint is the size saved before docking, which Undock restores.
    if (Pane_ && Pane_->DockAlign() != TqxDockAlign::None && Pane_->FloatingSize().isValid())
        return Pane_->FloatingSize();
    return size();
}
