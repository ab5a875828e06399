#pragma once

#include <QColor>
#include <QFlags>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include <QDockWidget>
class QMenu;
class TqxTaskPane;
class TqxTaskPaneGroup;

// The icons of the pane's caption bar: back/forward arrows, page drop-down, close button.
enum TqxBorderIcon { biNav = 0x1, biDown = 0x2, biClose = 0x4 };
Q_DECLARE_FLAGS(TqxBorderIcons, TqxBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TqxBorderIcons)

// Where the owner form sits: floating, or aligned to an edge of the main window.
enum class TqxDockAlign { None, Left, Right, Bottom };

// The buttons of the caption bar and their states.
enum TqxPaneButton { pbClose = 0, pbDown = 1, pbBack = 2, pbForward = 3 };
enum TqxButtonState { bsNormal = 0, bsHot = 1, bsPressed = 2, bsDisabled = 3 };

// What lies under a point of the pane. The caption, close and sizing codes are the window
// system's hit-test values.
enum TqxHitCode : int {
    htNowhere = 0,
    htClient = 1,
    htCaption = 2,
    htLeft = 10,
    htRight = 11,
    htTop = 12,
    htTopLeft = 13,
    htTopRight = 14,
    htBottom = 15,
    htBottomLeft = 16,
    htBottomRight = 17,
    htClose = 20,
    htDropDown = 22,
    htBack = 23,
    htForward = 24,
    htScrollUp = 100,
    htScrollDown = 101,
};

// A link of a group: blue text from x = 20 with an optional image at its left, underlined
// while the mouse is over it. A click goes to the pane's OnItemClick.
class TqxTaskPaneItem : public QLabel {
    Q_OBJECT
  public:
    TqxTaskPaneItem(TqxTaskPane* pane, TqxTaskPaneGroup* group, const QString& caption,
                    int imageIndex);

    QString Caption() const { return text(); }
    int ImageIndex() const { return ImageIndex_; }
    void SetImageIndex(int index);
    int ItemTab() const { return ItemTab_; }
    int Tag() const { return Tag_; }
    void SetTag(int tag) { Tag_ = tag; }
    QVariant Data() const { return Data_; }
    void SetData(const QVariant& data) { Data_ = data; }
    bool Transparent() const { return Transparent_; }
    void SetTransparent(bool transparent);
    TqxTaskPane* Pane() const { return Pane_; }

    // What a click of the user does.
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TqxTaskPane* Pane_;
    int ImageIndex_ = -1;
    int ItemTab_ = 20;
    int Tag_ = 0;
    QVariant Data_;
    bool Transparent_ = true;
};

// A titled group of items on a page; its height follows its items.
class TqxTaskPaneGroup : public QWidget {
    Q_OBJECT
  public:
    TqxTaskPaneGroup(TqxTaskPane* pane, QWidget* page, const QString& caption);

    QString Caption() const { return Caption_; }
    int HeaderHeight() const { return HeaderHeight_; }
    const QList<TqxTaskPaneItem*>& Items() const { return Items_; }
    // Creates an item below the last one; the caller sets its Tag and Data.
    TqxTaskPaneItem* AddItem(const QString& caption, int imageIndex = -1);

    // The bottom of the caption as drawn word-wrapped in the group's width.
    int CaptionBottom() const;
    // Places the items for the width and sets the group's height.
    void Relayout(int width);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TqxTaskPane* Pane_;
    QString Caption_;
    int HeaderHeight_ = 0;
    QList<TqxTaskPaneItem*> Items_;
};

// One page of the pane: a stack of groups as high as they are together.
class TqxTaskPanePage : public QWidget {
    Q_OBJECT
  public:
    TqxTaskPanePage(TqxTaskPane* pane, QWidget* clientPanel, const QString& caption);

    QString Caption() const { return Caption_; }
    void SetCaption(const QString& caption);
    const QList<TqxTaskPaneGroup*>& Groups() const { return Groups_; }
    TqxTaskPaneGroup* AddGroup(const QString& caption);
    // Listed in the page menu (true unless set).
    bool InMenu() const { return InMenu_; }
    void SetInMenu(bool inMenu) { InMenu_ = inMenu; }
    // Fired when the page is chosen from the page menu.
    std::function<void(TqxTaskPanePage*)> OnShow;

    void Relayout(int width);

  private:
    TqxTaskPane* Pane_;
    QString Caption_;
    QList<TqxTaskPaneGroup*> Groups_;
    bool InMenu_ = true;
};

// A self-drawn side panel in the manner of an office task pane: a caption bar with
// navigation arrows, a page drop-down and a close button, and below it pages of groups of
// link items, scrolled with two hover buttons. It fills its owner form (its parent), which
// it docks to the left, right or bottom edge of the main window or leaves floating, and
// which the user drags by the caption and sizes by its edges and corners.
class TqxTaskPane : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFrameWidth = 3;
    static constexpr int kScrollButtonHeight = 11;
    static constexpr int kScrollInterval = 50;
    static constexpr int kScrollStep = 3;
    static constexpr int kSnapDistance = 5;
    static constexpr int kCornerSize = 5;
    static constexpr int kEdgeSize = 3;

    explicit TqxTaskPane(QWidget* owner = nullptr);
    ~TqxTaskPane() override;

    // Pages and navigation.
    TqxTaskPanePage* AddPage(const QString& caption);
    TqxTaskPanePage* InsertPage(int index, const QString& caption);
    int PageCount() const { return static_cast<int>(Pages_.size()); }
    TqxTaskPanePage* Pages(int index) const { return Pages_.value(index); }
    // The shown page, or the last page when none was shown.
    TqxTaskPanePage* ActivePage() const;
    void ShowPage(TqxTaskPanePage* page);
    // What choosing a page in the page menu does.
    void ChoosePage(TqxTaskPanePage* page);
    bool GoBack();
    bool GoForward();
    void OpenPageMenu();
    QMenu* PageMenu() const { return PageMenu_; }
    QString Caption() const { return Caption_; }

    // Events and properties.
    std::function<void(TqxTaskPaneItem*)> OnItemClick;
    std::function<void()> OnCloseWindow;
    QWidget* MainForm() const { return MainForm_; }
    void SetMainForm(QWidget* form) { MainForm_ = form; }
    QColor Color() const { return Color_; }
    void SetColor(const QColor& color);
    TqxBorderIcons BorderIcons() const { return BorderIcons_; }
    void SetBorderIcons(TqxBorderIcons icons);
    int ItemTab() const { return ItemTab_; }
    void SetItemTab(int tab) { ItemTab_ = tab; }
    const QList<QPixmap>& Images() const { return Images_; }
    void SetImages(const QList<QPixmap>& images);

    // Docking of the owner form.
    void DockTo(QWidget* form, TqxDockAlign align);
    // Makes the owner form a floating window again, at the point, with its floating size.
    void Undock(const QPoint& globalTopLeft);
    TqxDockAlign DockAlign() const { return Dock_; }
    QSize FloatingSize() const { return FloatSize_; }
    // The dock widget that carries the owner form inside a main window while docked.
    QDockWidget* DockHolder() const { return Holder_; }

    // Geometry of the parts, in pane coordinates.
    int CaptionHeight() const;
    QFont CaptionFont() const;
    QRect CaptionRect() const;
    QRect ButtonRect(TqxPaneButton button) const;
    QRect CaptionTextRect() const;
    QRect ClientAreaRect() const;  // below the caption, inside the frame
    QRect ScrollUpRect() const;    // empty when not shown
    QRect ScrollDownRect() const;
    QWidget* ClientPanel() const { return Client_; }
    int ScrollOffset() const { return ScrollOffset_; }
    bool ScrollTimerActive() const { return ScrollTimer_.isActive(); }
    // One tick of the scroll timer.
    void ScrollTick();

    int HitTest(const QPoint& pos) const;
    int LastHitCode() const { return LastHit_; }
    int ButtonState(TqxPaneButton button) const { return States_[button]; }
    // Whether the sizing zone shows its cursor (all when floating, the inner edge docked).
    bool SizingAllowed(int code) const;
    static Qt::CursorShape SizingCursor(int code);

    // Colours of a hot and a pressed button: per channel a blend of button face, highlight
    // and window; the highlight itself when the button face is pure black or white.
    static QColor BlendColor(const QColor& face, const QColor& highlight, const QColor& window,
                             int facePercent, int highlightPercent, int windowPercent);
    QColor HotColor() const;
    QColor PressedColor() const;

    // Called by the items.
    void ItemClicked(TqxTaskPaneItem* item);
    void Relayout();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int SizingZone(const QPoint& pos) const;
    void HoverAt(const QPoint& pos);
    void SetHot(TqxPaneButton button, bool hot);
    void SetState(TqxPaneButton button, int state);
    void UpdateNavStates();
    void DragTo(const QPoint& globalPos);
    void SizeTo(const QPoint& globalPos);
    QRect OwnerGlobalRect() const;
    QRect MainGlobalRect() const;
    void AlignInParent();
    void PaintButton(QPainter& painter, TqxPaneButton button) const;
    void PaintScrollButton(QPainter& painter, const QRect& rect, bool up, bool hot) const;

    QPointer<QWidget> MainForm_;
    QWidget* Client_ = nullptr;
    QList<TqxTaskPanePage*> Pages_;
    QList<TqxTaskPanePage*> History_;
    int HistoryPos_ = -1;
    TqxTaskPanePage* Active_ = nullptr;
    QMenu* PageMenu_ = nullptr;
    QString Caption_;
    QColor Color_;
    TqxBorderIcons BorderIcons_ = biNav | biDown | biClose;
    int ItemTab_ = 20;
    QList<QPixmap> Images_;

    int ScrollOffset_ = 0;
    bool ShowUp_ = false;
    bool ShowDown_ = false;
    int HotScroll_ = 0;
    QTimer ScrollTimer_;

    int States_[4] = {bsNormal, bsNormal, bsDisabled, bsDisabled};
    int LastHit_ = htNowhere;
    int Pressed_ = htNowhere;  // button held down
    bool Dragging_ = false;
    int Sizing_ = htNowhere;
    bool Grabbed_ = false;
    QPoint PressOffset_;  // pointer within the owner form
    QPoint PressGlobal_;
    QRect PressRect_;

    TqxDockAlign Dock_ = TqxDockAlign::None;
    QSize FloatSize_;
    QPointer<QWidget> FloatParent_;
    Qt::WindowFlags FloatFlags_;
    QPointer<QDockWidget> Holder_;
    QPointer<QWidget> DockParent_;  // a main form that is no QMainWindow
};

// The owner form of a task pane: a borderless tool window that floats above the main window
// and holds only the pane. While the pane is docked, showing or hiding the form shows or
// hides the dock that carries it.
class TqxPaneForm : public QWidget {
    Q_OBJECT
  public:
    explicit TqxPaneForm(QWidget* mainForm = nullptr);

    TqxTaskPane* Pane() const { return Pane_; }
    void setVisible(bool visible) override;
    // The size it had floating: what a dock gives it at first.
    QSize sizeHint() const override;
    // Whether the user wants the pane shown, docked or floating, whatever the state of the
    // main window.
    bool PaneShown() const;

  private:
    TqxTaskPane* Pane_;
};
