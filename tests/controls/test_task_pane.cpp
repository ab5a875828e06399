/*
 * Exercises the task pane by sending it synthetic mouse and enter events, then reading its
 * geometry, hit-test codes, cursors, button states and dock state. The fixture opens an 800×600
 * main window at (100,100) and a 200×300 pane form to its right at (1000,150), created with the
 * main window as parent. It keeps the pane the form holds. Hover, Press, DragTo and Release differ
 * only in event type, position space and button masks. Some tests call ScrollTick and HitTest
 * directly instead of waiting for the timer or moving a real pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "controls/task_pane.h"

namespace {

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The global point is mapped into w so the event carries both positions, as a real event
    // would. A point outside w gets local coordinates outside its rect.
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Moves the pointer over the pane without a button held.
void Hover(TqxTaskPane* pane, const QPoint& local) {
    SendMouse(pane, QEvent::MouseMove, pane->mapToGlobal(local), Qt::NoButton, Qt::NoButton);
}

// Press takes a point local to the pane, while DragTo and Release take global points because a
// drag may leave the pane.
void Press(TqxTaskPane* pane, const QPoint& local) {
    SendMouse(pane, QEvent::MouseButtonPress, pane->mapToGlobal(local), Qt::LeftButton,
              Qt::LeftButton);
}

// A held LeftButton with NoButton as the changing button is how Qt describes a move during a drag.
void DragTo(TqxTaskPane* pane, const QPoint& global) {
    SendMouse(pane, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
}

void Release(TqxTaskPane* pane, const QPoint& global) {
    SendMouse(pane, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
}

// A main window with an MDI-like centre and a floating pane form beside it.
class TaskPaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Main = std::make_unique<QMainWindow>();
        // A plain central widget is enough, since the dock tests use only the main window's dock
        // areas.
        Main->setCentralWidget(new QWidget);
        Main->setGeometry(100, 100, 800, 600);
        Main->show();
        Form = new TqxPaneForm(Main.get());
        // The sizing test runs into this minimum of 30.
        Form->setMinimumWidth(30);
        Form->setGeometry(1000, 150, 200, 300);
        Form->show();
        Pane = Form->Pane();
        // Lets the shown windows settle their geometry before the tests read it.
        QApplication::processEvents();
    }
    // A page of `groups` groups with `items` items each.
    TqxTaskPanePage* FillPage(const QString& caption, int groups, int items) {
        // Per the first test, the first page added becomes active and later ones wait in the list.
        TqxTaskPanePage* page = Pane->AddPage(caption);
        for (int g = 0; g < groups; ++g) {
            TqxTaskPaneGroup* group = page->AddGroup(QString("组%1").arg(g));
            for (int i = 0; i < items; ++i)
                group->AddItem(QString("项目%1").arg(i));
        }
        return page;
    }
    // The centre of the caption text is where the drag tests press to move or undock the pane.
    QPoint CaptionPoint() const { return Pane->CaptionTextRect().center(); }

    std::unique_ptr<QMainWindow> Main;
    TqxPaneForm* Form = nullptr;
    TqxTaskPane* Pane = nullptr;
};

TEST_F(TaskPaneTest, PagesGroupsAndItemsAreStacked) {
    TqxTaskPanePage* first = FillPage("电子报件", 2, 3);
    EXPECT_EQ(Pane->ActivePage(), first);
    EXPECT_EQ(Pane->Caption(), "电子报件");
    TqxTaskPaneGroup* g0 = first->Groups()[0];
    TqxTaskPaneGroup* g1 = first->Groups()[1];
    const QList<TqxTaskPaneItem*>& items = g0->Items();
    // Items sit 20 in from the group's left and 5 below its caption, 600 wide and 20 high, one
    // every 22 pixels.
    EXPECT_EQ(items[0]->geometry(), QRect(20, g0->CaptionBottom() + 5, 600, 20));
    EXPECT_EQ(items[1]->y(), items[0]->y() + 22);
    // A group ends 2 pixels below its last item, and groups stack with no gap, so the page height
    // is their sum.
    EXPECT_EQ(g0->height(), items[2]->geometry().bottom() + 1 + 2);
    EXPECT_EQ(g1->y(), g0->height());
    EXPECT_EQ(first->height(), g0->height() + g1->height());
    EXPECT_EQ(first->width(), Pane->ClientPanel()->width());
    // Group headers are 4 pixels taller than the pane's caption bar, and the client panel starts
    // on the row right after the caption.
    EXPECT_EQ(g0->HeaderHeight(), Pane->CaptionHeight() + 4);
    EXPECT_EQ(Pane->ClientPanel()->geometry().top(), Pane->CaptionRect().bottom() + 1);

    // Later pages wait in the list; the first one stays shown.
    TqxTaskPanePage* second = Pane->InsertPage(0, "其他");
    EXPECT_EQ(Pane->Pages(0), second);
    EXPECT_EQ(Pane->ActivePage(), first);
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(TaskPaneTest, TallPageScrollsWhileTheMouseRestsOnAScrollButton) {
    // At 200 high, two groups of 12 items overflow the client area. Only a down button appears,
    // and the client panel ends right above it.
    Form->resize(200, 200);
    TqxTaskPanePage* page = FillPage("长页", 2, 12);
    ASSERT_GT(page->height(), Pane->ClientAreaRect().height());
    EXPECT_FALSE(Pane->ScrollDownRect().isEmpty());
    EXPECT_TRUE(Pane->ScrollUpRect().isEmpty());
    EXPECT_EQ(Pane->ClientPanel()->geometry().bottom(), Pane->ScrollDownRect().top() - 1);

    // Hovering a scroll button starts the timer, and each ScrollTick is one timer step of 3
    // pixels.
    Hover(Pane, Pane->ScrollDownRect().center());
    EXPECT_TRUE(Pane->ScrollTimerActive());
    Pane->ScrollTick();
    EXPECT_EQ(Pane->ScrollOffset(), 3);
    EXPECT_FALSE(Pane->ScrollUpRect().isEmpty()) << "up button as soon as the page is scrolled";
    // Ticking stops once the page bottom meets the panel bottom. The down button then disappears
    // and the timer stops. The limit of 500 only caps the loop.
    for (int i = 0; i < 500 && Pane->ScrollTimerActive(); ++i)
        Pane->ScrollTick();
    EXPECT_FALSE(Pane->ScrollTimerActive()) << "the button went away at the page's end";
    EXPECT_TRUE(Pane->ScrollDownRect().isEmpty());
    EXPECT_LE(page->geometry().bottom(), Pane->ClientPanel()->height() - 1);
    const int end = Pane->ScrollOffset();

    // The real timer drives it too, back towards the top.
    Hover(Pane, Pane->ScrollUpRect().center());
    EXPECT_TRUE(Pane->ScrollTimerActive());
    // qWaitFor runs the event loop until the real timer has moved the page 6 pixels back, or until
    // 2 seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pane->ScrollOffset() <= end - 6; }, 2000));
    for (int i = 0; i < 500 && Pane->ScrollTimerActive(); ++i)
        Pane->ScrollTick();
    EXPECT_EQ(Pane->ScrollOffset(), 0);
    EXPECT_TRUE(Pane->ScrollUpRect().isEmpty());

    // Leaving the button, for the caption or for the page itself, stops the scrolling.
    Hover(Pane, Pane->ScrollDownRect().center());
    Hover(Pane, Pane->CaptionTextRect().center());
    EXPECT_FALSE(Pane->ScrollTimerActive());
    Hover(Pane, Pane->ScrollDownRect().center());
    ASSERT_TRUE(Pane->ScrollTimerActive());
    // An enter event on the client panel is what the pointer crossing onto the page sends.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(Pane->ClientPanel(), &enter);
    EXPECT_FALSE(Pane->ScrollTimerActive());
}

TEST_F(TaskPaneTest, BorderIconsDecideTheButtonsAndWhereTheCaptionStarts) {
    // No caption text, so that only the buttons draw in the caption bar.
    FillPage(QString(), 1, 1);
    // s is the caption height. Every button is an s by s square, as the pixel counts of s*s below
    // show.
    const QRect cap = Pane->CaptionRect();
    const int s = cap.height();
    auto count = [&](TqxPaneButton button, const QColor& colour) {
        const QImage image = Pane->grab().toImage();
        const QRect r = Pane->ButtonRect(button);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    const QColor face = Pane->palette().color(QPalette::Button);
    // With the default icons two buttons sit on each side, so the text starts 2s+4 from the
    // caption's left and ends 2s+4 before its right.
    EXPECT_EQ(Pane->CaptionTextRect().left(), cap.left() + 2 * s + 4);
    EXPECT_EQ(Pane->CaptionTextRect().right(), cap.right() - 2 * s - 4);
    EXPECT_EQ(Pane->HitTest(Pane->ButtonRect(pbDown).center()), htDropDown);
    // With no history the back button is disabled and drawn in gray.
    EXPECT_GT(count(pbBack, QColor(Qt::gray)), 0) << "the disabled back arrow is drawn in gray";

    // With close only, the text starts at the frame width and leaves room for one button on the
    // right. The spots of the removed buttons hit-test as caption and are painted as plain face,
    // all s*s pixels.
    Pane->SetBorderIcons(biClose);
    EXPECT_EQ(Pane->CaptionTextRect().left(), TqxTaskPane::kFrameWidth);
    EXPECT_EQ(Pane->CaptionTextRect().right(), cap.right() - s - 4);
    EXPECT_EQ(Pane->HitTest(Pane->ButtonRect(pbClose).center()), htClose);
    EXPECT_EQ(Pane->HitTest(Pane->ButtonRect(pbDown).center()), htCaption);
    EXPECT_EQ(Pane->HitTest(Pane->ButtonRect(pbBack).center()), htCaption);
    EXPECT_EQ(count(pbBack, face), s * s) << "no arrow without biNav";
    EXPECT_EQ(count(pbDown, face), s * s) << "no drop-down without biDown";
    EXPECT_LT(count(pbClose, face), s * s) << "the close X is drawn";
}

TEST_F(TaskPaneTest, SizingZonesFloatingAndDocked) {
    const int w = Pane->width();
    const int h = Pane->height();
    // Edge strips are thin, since x 3 is already client, while corner zones reach a few pixels
    // along each side, as (4,h-1) and (w-3,h-3) show.
    struct TCase {
        QPoint At;
        int Code;
        Qt::CursorShape Cursor;
    } zones[] = {
        {{1, 1}, htTopLeft, Qt::SizeFDiagCursor},
        {{w / 2, 1}, htTop, Qt::SizeVerCursor},
        {{w - 2, 2}, htTopRight, Qt::SizeBDiagCursor},
        {{w - 1, h / 2}, htRight, Qt::SizeHorCursor},
        {{w - 3, h - 3}, htBottomRight, Qt::SizeFDiagCursor},
        {{w / 2, h - 1}, htBottom, Qt::SizeVerCursor},
        {{4, h - 1}, htBottomLeft, Qt::SizeBDiagCursor},
        {{0, h / 2}, htLeft, Qt::SizeHorCursor},
    };
    for (const TCase& z : zones) {
        EXPECT_EQ(Pane->HitTest(z.At), z.Code) << z.At.x() << "," << z.At.y();
        Hover(Pane, z.At);
        // Hovering sets the cursor that matches the hit-test code.
        EXPECT_EQ(Pane->cursor().shape(), z.Cursor) << z.Code;
    }
    EXPECT_EQ(Pane->HitTest({3, h / 2}), htClient);

    // Docked right only the inner (left) edge sizes.
    Pane->DockTo(Main.get(), TqxDockAlign::Right);
    QApplication::processEvents();
    const int dw = Pane->width();
    const int dh = Pane->height();
    EXPECT_EQ(Pane->HitTest({0, dh / 2}), htLeft);
    EXPECT_NE(Pane->HitTest({dw - 1, dh / 2}), htRight);
    EXPECT_NE(Pane->HitTest({dw / 2, dh - 1}), htBottom);
    EXPECT_NE(Pane->HitTest({1, 1}), htTopLeft);
    Hover(Pane, {dw - 1, dh / 2});
    EXPECT_EQ(Pane->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(Pane->SizingAllowed(htLeft));
    // The pane is undocked before docking at another edge. Docked at the bottom, only the top edge
    // may size.
    Pane->Undock({900, 100});
    Pane->DockTo(Main.get(), TqxDockAlign::Bottom);
    EXPECT_TRUE(Pane->SizingAllowed(htTop));
    EXPECT_FALSE(Pane->SizingAllowed(htLeft));
}

TEST_F(TaskPaneTest, DraggingTheDockedPaneAwayUndocksItWithItsEarlierSize) {
    FillPage("电子报件", 1, 2);
    // The size is set before docking so that FloatingSize records 220×330 for the later undock.
    Form->resize(220, 330);
    Pane->DockTo(Main.get(), TqxDockAlign::Right);
    QApplication::processEvents();
    ASSERT_EQ(Pane->DockAlign(), TqxDockAlign::Right);
    EXPECT_EQ(Main->dockWidgetArea(Pane->DockHolder()), Qt::RightDockWidgetArea);
    EXPECT_FALSE(Form->isWindow());
    EXPECT_EQ(Pane->FloatingSize(), QSize(220, 330));

    const QPoint start = Pane->mapToGlobal(CaptionPoint());
    Press(Pane, CaptionPoint());
    // A short drag that stays over the docked form leaves it docked. A drag to a far point undocks
    // it, restores the floating size and places the form under the pointer.
    DragTo(Pane, start + QPoint(-20, 10));
    EXPECT_EQ(Pane->DockAlign(), TqxDockAlign::Right) << "still inside the form";
    const QPoint away(400, 700);
    DragTo(Pane, away);
    EXPECT_EQ(Pane->DockAlign(), TqxDockAlign::None);
    EXPECT_TRUE(Form->isWindow());
    EXPECT_EQ(Form->size(), QSize(220, 330));
    EXPECT_TRUE(QRect(Form->pos(), Form->size()).contains(away));
    EXPECT_TRUE(Pane->DockHolder()->isHidden());
    // Floating, the form follows the pointer.
    DragTo(Pane, away + QPoint(30, 5));
    EXPECT_TRUE(QRect(Form->pos(), Form->size()).contains(away + QPoint(30, 5)));
    Release(Pane, away + QPoint(30, 5));
}

TEST_F(TaskPaneTest, DraggingNearAnEdgeOfTheMainWindowDocksThere) {
    FillPage("电子报件", 1, 1);
    // m is the main window's rect in global coordinates, the space the drag points use.
    const QRect m(Main->mapToGlobal(QPoint(0, 0)), Main->size());
    struct TCase {
        const char* Edge;
        QPoint At;
        TqxDockAlign Align;
        Qt::DockWidgetArea Area;
    } cases[] = {
        {"right", {m.right() + 4, m.center().y()}, TqxDockAlign::Right, Qt::RightDockWidgetArea},
        {"left", {m.left() - 5, m.center().y()}, TqxDockAlign::Left, Qt::LeftDockWidgetArea},
        {"bottom",
         {m.center().x(), m.bottom() + 3},
         TqxDockAlign::Bottom,
         Qt::BottomDockWidgetArea},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edge);
        // Each case starts floating at (1000,150) so the previous docking does not carry over.
        if (Pane->DockAlign() != TqxDockAlign::None)
            Pane->Undock({1000, 150});
        QApplication::processEvents();
        Press(Pane, CaptionPoint());
        // The first move, 60 right of the window, stays floating, so docking comes from the final
        // point. The final points lie just outside an edge: 4 to the right, 5 to the left, 3
        // below.
        DragTo(Pane, QPoint(m.right() + 60, m.center().y()));
        EXPECT_EQ(Pane->DockAlign(), TqxDockAlign::None);
        DragTo(Pane, c.At);
        EXPECT_EQ(Pane->DockAlign(), c.Align);
        EXPECT_EQ(Main->dockWidgetArea(Pane->DockHolder()), c.Area);
        Release(Pane, c.At);
    }
}

TEST_F(TaskPaneTest, ItemClicksReachOnItemClickAndHoverUnderlines) {
    TqxTaskPanePage* page = FillPage("电子报件", 1, 2);
    TqxTaskPaneItem* item = page->Groups()[0]->Items()[1];
    item->SetTag(3);
    // Tag and Data reach the handler unchanged.
    item->SetData(17);
    // Without a handler a click does nothing at all.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(30, 10));

    TqxTaskPaneItem* clicked = nullptr;
    Pane->OnItemClick = [&](TqxTaskPaneItem* i) { clicked = i; };
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_EQ(clicked, item);
    EXPECT_EQ(clicked->Tag(), 3);
    EXPECT_EQ(clicked->Data().toInt(), 17);
    // Items are drawn in blue with a pointing-hand cursor. Entering underlines the text and
    // leaving removes the underline.
    EXPECT_EQ(item->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(item->cursor().shape(), Qt::PointingHandCursor);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(item, &enter);
    EXPECT_TRUE(item->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    EXPECT_FALSE(item->font().underline());
}

TEST_F(TaskPaneTest, PageMenuAndTheNavigationHistory) {
    TqxTaskPanePage* p1 = FillPage("第一页", 1, 1);
    TqxTaskPanePage* p2 = FillPage("第二页", 1, 1);
    TqxTaskPanePage* p3 = FillPage("第三页", 1, 1);
    p3->SetInMenu(true);
    int shown = 0;
    p2->OnShow = [&](TqxTaskPanePage*) { ++shown; };
    // Back and forward start disabled because no page has been chosen yet.
    EXPECT_EQ(Pane->ButtonState(pbBack), bsDisabled);
    EXPECT_EQ(Pane->ButtonState(pbForward), bsDisabled);

    // Reaching the drop-down opens the menu without a click.
    Hover(Pane, Pane->ButtonRect(pbDown).center());
    ASSERT_TRUE(Pane->PageMenu());
    EXPECT_TRUE(Pane->PageMenu()->isVisible());
    EXPECT_EQ(Pane->ButtonState(pbDown), bsPressed);
    const QList<QAction*> actions = Pane->PageMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
    // Triggering the second action activates p2 and fires its OnShow once. It also puts p1 in the
    // history, which enables back.
    actions[1]->trigger();
    Pane->PageMenu()->close();
    // Closing the menu returns the drop-down button to normal.
    EXPECT_EQ(Pane->ButtonState(pbDown), bsNormal);
    EXPECT_EQ(Pane->ActivePage(), p2);
    EXPECT_EQ(Pane->Caption(), "第二页");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Pane->ButtonState(pbBack), bsNormal);
    EXPECT_EQ(Pane->ButtonState(pbForward), bsDisabled);

    Pane->ChoosePage(p3);
    // Back by the arrow: press, release inside.
    const QPoint back = Pane->ButtonRect(pbBack).center();
    // Back shows pressed while held but acts only on a release inside its rect. While the pointer
    // is outside during the press it shows hot.
    Press(Pane, back);
    EXPECT_EQ(Pane->ButtonState(pbBack), bsPressed);
    DragTo(Pane, Pane->mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(Pane->ButtonState(pbBack), bsHot) << "hot while the pointer is outside";
    DragTo(Pane, Pane->mapToGlobal(back));
    Release(Pane, Pane->mapToGlobal(back));
    EXPECT_EQ(Pane->ActivePage(), p2);
    EXPECT_NE(Pane->ButtonState(pbForward), bsDisabled);
    // Released outside, nothing happens.
    Press(Pane, back);
    Release(Pane, Pane->mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(Pane->ActivePage(), p2);
    // GoBack returns true when it moves and false when there is nothing earlier.
    EXPECT_TRUE(Pane->GoBack());
    EXPECT_EQ(Pane->ActivePage(), p1);
    EXPECT_EQ(Pane->ButtonState(pbBack), bsDisabled);
    EXPECT_FALSE(Pane->GoBack());
    // Choosing a page cuts the history after the current one.
    Pane->ChoosePage(p3);
    EXPECT_EQ(Pane->ButtonState(pbForward), bsDisabled);
    EXPECT_FALSE(Pane->GoForward());
    EXPECT_TRUE(Pane->GoBack());
    EXPECT_EQ(Pane->ActivePage(), p1);
}

TEST_F(TaskPaneTest, CloseButtonFiresOnCloseWindowAndHidesTheFormDockedOrNot) {
    FillPage("电子报件", 1, 1);
    int closed = 0;
    Pane->OnCloseWindow = [&] { ++closed; };
    const QPoint close = Pane->ButtonRect(pbClose).center();
    Press(Pane, close);
    // Pressing the close button and releasing away from it does nothing.
    Release(Pane, Pane->mapToGlobal(QPoint(60, 150)));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Form->isVisible());

    Press(Pane, close);
    // Releasing on the button fires OnCloseWindow once and hides the form, and PaneShown turns
    // false.
    Release(Pane, Pane->mapToGlobal(close));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->PaneShown());

    Form->show();
    // Docked, the form stays visible inside the dock. Closing from there also hides the dock
    // holder.
    Pane->DockTo(Main.get(), TqxDockAlign::Right);
    QApplication::processEvents();
    EXPECT_TRUE(Form->isVisible());
    const QPoint dockedClose = Pane->ButtonRect(pbClose).center();
    Press(Pane, dockedClose);
    Release(Pane, Pane->mapToGlobal(dockedClose));
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(Pane->DockHolder()->isHidden()) << "the dock goes with the form";
    EXPECT_FALSE(Form->PaneShown());
    // Showing the form again sets PaneShown back.
    Form->setVisible(true);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->PaneShown());
    // The flag does not depend on the main window being on screen.
    Main->hide();
    EXPECT_TRUE(Form->PaneShown());
}

TEST_F(TaskPaneTest, SizingFollowsThePointerWithinTheConstraints) {
    const QRect before(Form->pos(), Form->size());
    const int h = Pane->height();
    // Pressing the right border and dragging 50 right widens the form by 50 and keeps its left
    // side.
    Press(Pane, {Pane->width() - 1, h / 2});
    DragTo(Pane, Pane->mapToGlobal(QPoint(Pane->width() - 1 + 50, h / 2)));
    Release(Pane, Pane->mapToGlobal(QPoint(Pane->width() - 1, h / 2)));
    EXPECT_EQ(Form->width(), before.width() + 50);
    EXPECT_EQ(Form->x(), before.x());

    // The left edge moves the left side; below the minimum width nothing happens.
    const QPoint left = Pane->mapToGlobal(QPoint(0, h / 2));
    // Dragging the left edge 40 right moves x by 40 and narrows the form by 40, so 250 becomes
    // 210, which is before+10.
    Press(Pane, {0, h / 2});
    DragTo(Pane, left + QPoint(40, 0));
    EXPECT_EQ(Form->x(), before.x() + 40);
    EXPECT_EQ(Form->width(), before.width() + 10);
    // Past the right side the width would fall under the minimum of 30, so the form keeps its last
    // geometry.
    DragTo(Pane, left + QPoint(Form->width() + 100, 0));
    EXPECT_EQ(Form->x(), before.x() + 40) << "a width under 30 is refused";
    Release(Pane, left);

    // Docked on the right, the left edge widens the dock.
    Pane->DockTo(Main.get(), TqxDockAlign::Right);
    QApplication::processEvents();
    const int docked = Form->width();
    const QPoint edge = Pane->mapToGlobal(QPoint(0, Pane->height() / 2));
    Press(Pane, {0, Pane->height() / 2});
    // Docked right, dragging the left edge 60 outwards widens the form by 60.
    DragTo(Pane, edge - QPoint(60, 0));
    Release(Pane, edge - QPoint(60, 0));
    QApplication::processEvents();
    EXPECT_EQ(Form->width(), docked + 60);
}

TEST(TaskPaneColours, HotAndPressedBlendFaceHighlightAndWindow) {
    const QColor face(240, 240, 240), highlight(0, 120, 215), window(255, 255, 255);
    // The expected values fit each channel being (face*a + highlight*b + window*c)/100, rounded.
    // For red: -2*240 + 30*0 + 72*255 = 17880, and /100 gives 178.8, so 179.
    EXPECT_EQ(TqxTaskPane::BlendColor(face, highlight, window, -2, 30, 72), QColor(179, 215, 243));
    EXPECT_EQ(TqxTaskPane::BlendColor(face, highlight, window, 14, 44, 40), QColor(136, 188, 230));
    // Channels are held to 0..255; pure black or white faces use the highlight.
    EXPECT_EQ(TqxTaskPane::BlendColor(QColor(10, 10, 10), QColor(255, 255, 255),
                                      QColor(255, 255, 255), -2, 30, 80),
              QColor(255, 255, 255));
    EXPECT_EQ(TqxTaskPane::BlendColor(Qt::black, highlight, window, -2, 30, 72), highlight);
    EXPECT_EQ(TqxTaskPane::BlendColor(Qt::white, highlight, window, 14, 44, 40), highlight);
}

}  // namespace
