/*
 * Builds the program's main window: an MDI work area with a wallpaper and a help picture, menus
 * and toolbars, a status strip with a progress bar, and the task pane. The constructor makes this
 * window the single instance, the MDI host and the report-command host. FormCreate then connects
 * the configuration database and loads the businesses, recent files and INI options, then installs
 * the packaging and task-pane hooks. Only full success sets StartupOk_, which alone lets the
 * destructor write the pane flag and options back. Case windows live in MDI sub-windows and,
 * separately, in a list of guarded pointers that feeds the Window menu.
 */
#include "shell/main_window.h"

#include "controls/task_pane.h"
#include "packaging/packager.h"
#include "shell/task_pane_contents.h"
#include "workspace/in_sheet_edit_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "controls/case_window.h"
#include "controls/mdi_wallpaper.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "gis/land_actions.h"
#include "impdoc/windows/imp_doc_form.h"
#include "platform/db/db_error.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"
#include "print/prn_sheet_form.h"
#include "shell/about_form.h"
#include "shell/app_title.h"
#include "shell/ini_options.h"
#include "shell/report_commands.h"
#include "shell/setting_form.h"
#include "workspace/act_items.h"
#include "workspace/report_file.h"

namespace {

// The one main window: set by the constructor and cleared by its destructor. Instance returns it,
// null before construction or after destruction.
TFiloraMainForm* gMainForm = nullptr;

// The work area's background, also the wallpaper's fill, so the picture has no visible edge.
const QColor kClientColor(0x8f, 0xa7, 0xc4);

// The wallpaper at the top-left corner of the client area: the program's name on the
// client colour, drawn with the pixels of the finest screen.
QPixmap WallpaperPicture() {
    // Sized in device pixels and tagged with the ratio: at ratio 2.0 it holds 1240×240 pixels but
    // lays out as 620×120.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(620, 120) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(kClientColor);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title = QApplication::font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    // White at alpha 150 of 255, so the title shows as a lighter tint of the client colour.
    p.setPen(QColor(255, 255, 255, 150));
    p.drawText(QRect(32, 18, 580, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("电子报件平台"));
    QFont sub = QApplication::font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(QRect(36, 76, 580, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("土地业务电子报件 · 填表 · 要件 · 打印 · 打包"));
    return picture;
}

}  // namespace

TFiloraMainForm* TFiloraMainForm::Instance() {
    return gMainForm;
}

TFiloraMainForm::TFiloraMainForm(QWidget* parent) : QMainWindow(parent) {
    // The global registrations are made before any child is built, so they are in place before
    // FormCreate runs.
    gMainForm = this;
    SetMDIHost(this);
    SetReportCommandHost(this);
    RegisterCaseActions();
    RegisterInSheetEditForm();
    RegisterImpDocForm();
    RegisterPrnSheetForm();
    InstallGisControls(SheetControllerOf);
    setWindowTitle(QStringLiteral("电子报件平台"));
    resize(1024, 720);

    MdiArea_ = new QMdiArea(this);
    MdiArea_->setBackground(kClientColor);
    MdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea_);
    WallPaper_ = new TMDIWallPaper(this);
    WallPaper_->SetMode(TWallpaperMode::wpTopLeft);
    WallPaper_->SetPicture(WallpaperPicture());

    BuildMenus();
    BuildStatusStrip();
    FormCreate();
}

TFiloraMainForm::~TFiloraMainForm() {
    // The case windows go first, while the window list they leave still exists.
    for (QMdiSubWindow* sub : MdiArea_->subWindowList())
        delete sub;
    // Nothing is written when start-up failed, so a broken start leaves the stored pane flag and
    // the INI file as they were.
    if (StartupOk_) {
        // A hidden main window hides its pane too: the pane's own flag says what the user chose.
        const bool visible = PaneContents_ ? PaneContents_->TaskPaneShown() : TaskPaneVisible_;
        WriteRegValue(TRegRoot::CurrentUser, TaskPaneRegKey(), QStringLiteral("Visible"),
                      TRegValueKind::Boolean, visible);
        IniOptions().Write(SettingsPath());
    }
    // Each global is cleared only if it still points here, so a window that took over since is
    // left alone.
    if (MDIHost() == this)
        SetMDIHost(nullptr);
    if (ReportCommandHost() == this)
        SetReportCommandHost(nullptr);
    if (gMainForm == this)
        gMainForm = nullptr;
}

// Actions are found later by object name through Action(), so each name must be unique among this
// window's children. An empty key sets no shortcut, and a null menu leaves the action unplaced.
QAction* TFiloraMainForm::AddAction(QMenu* menu, const QString& name, const QString& text,
                                    const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    if (menu)
        menu->addAction(action);
    return action;
}

// Searches all descendants by object name; null when there is none, for example before BuildMenus
// has run.
QAction* TFiloraMainForm::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TFiloraMainForm::BuildMenus() {
    const QStyle* st = style();
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    QAction* newBtn =
        AddAction(file, QStringLiteral("NewBtn"), QStringLiteral("新建(&N)"), QKeySequence::New);
    newBtn->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    newBtn->setToolTip(QStringLiteral("新建电子报件"));
    QAction* openBtn =
        AddAction(file, QStringLiteral("OpenBtn"), QStringLiteral("打开(&O)"), QKeySequence::Open);
    openBtn->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    openBtn->setToolTip(QStringLiteral("打开电子报件"));
    QAction* c1 = AddAction(file, QStringLiteral("C1"), QStringLiteral("关闭所有窗口(&X)"));
    c1->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    file->addSeparator();
    QAction* zip =
        AddAction(file, QStringLiteral("ZipBtn"), QStringLiteral("数据打包(&C)"), Qt::Key_F5);
    zip->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
    QAction* unzip =
        AddAction(file, QStringLiteral("UnZipBtn"), QStringLiteral("数据解包(&D)"), Qt::Key_F6);
    unzip->setIcon(st->standardIcon(QStyle::SP_DirOpenIcon));
    QAction* upload =
        AddAction(file, QStringLiteral("UploadBtn"), QStringLiteral("上传数据包(&U)"));
    upload->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    file->addSeparator();
    QAction* conf = AddAction(file, QStringLiteral("ConfBtn"), QStringLiteral("设置(&S)"));
    conf->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    file->addSeparator();
    QAction* exitBtn = AddAction(file, QStringLiteral("ExitBtn"), QStringLiteral("退出"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    // Its check mark mirrors TaskPaneVisible_, which FormCreate reads from the registry.
    QAction* pane = AddAction(view, QStringLiteral("TaskPaneBtn"), QStringLiteral("任务窗格(&T)"));
    pane->setCheckable(true);
    pane->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));

    WindowMenu_ = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    QAction* cascade =
        AddAction(WindowMenu_, QStringLiteral("CascadeBtn"), QStringLiteral("层叠(&C)"));
    QAction* horizontal =
        AddAction(WindowMenu_, QStringLiteral("HorizontalBtn"), QStringLiteral("水平(&H)"));
    QAction* vertical =
        AddAction(WindowMenu_, QStringLiteral("VerticalBtn"), QStringLiteral("垂直(&V)"));
    WindowMenu_->addSeparator();
    QAction* closeActive = AddAction(WindowMenu_, QStringLiteral("CloseActiveWinBtn"),
                                     QStringLiteral("关闭活动窗口(&L)"));
    // The list of open case windows is rebuilt each time the menu opens, not tracked as windows
    // come and go.
    connect(WindowMenu_, &QMenu::aboutToShow, this, &TFiloraMainForm::FillWindowMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction* helpBtn =
        AddAction(help, QStringLiteral("HelpBtn"), QStringLiteral("文件帮助"), Qt::Key_F1);
    QAction* imgHelp =
        AddAction(help, QStringLiteral("ImgHelpBtn"), QStringLiteral("图片帮助"), Qt::Key_F2);
    QAction* about = AddAction(help, QStringLiteral("dxBarButton1"), QStringLiteral("关于"));

    StdToolBar_ = addToolBar(QStringLiteral("常规"));
    StdToolBar_->setObjectName(QStringLiteral("StdToolBar"));
    StdToolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    StdToolBar_->setIconSize(QSize(16, 16));
    StdToolBar_->addAction(newBtn);
    StdToolBar_->addAction(openBtn);
    StdToolBar_->addSeparator();
    StdToolBar_->addAction(c1);
    StdToolBar_->addSeparator();
    StdToolBar_->addAction(zip);
    StdToolBar_->addAction(unzip);
    StdToolBar_->addSeparator();
    StdToolBar_->addAction(conf);
    StdToolBar_->addSeparator();
    StdToolBar_->addAction(pane);
    // Commands of the upload service, which this client does not offer.
    for (const char* text : {"修改密码", "数据检查", "数据上报", "报件查询"}) {
        QAction* hidden = StdToolBar_->addAction(QString::fromUtf8(text));
        hidden->setVisible(false);
    }

    PreviewToolBar_ = addToolBar(QStringLiteral("预览"));
    PreviewToolBar_->setObjectName(QStringLiteral("PreviewToolBar"));
    for (const char* text :
         {"打印", "整页", "页宽", "100%", "首页", "上页", "下页", "末页", "页号", "比例", "返回"})
        PreviewToolBar_->addAction(QString::fromUtf8(text));
    PreviewToolBar_->hide();

    connect(newBtn, &QAction::triggered, this, &TFiloraMainForm::NewBtnClick);
    connect(openBtn, &QAction::triggered, this, &TFiloraMainForm::OpenBtnClick);
    connect(c1, &QAction::triggered, this, [this] { CloseAllWindows(); });
    connect(zip, &QAction::triggered, this, [] { Packager().ZipBtnClick(); });
    connect(unzip, &QAction::triggered, this, [] { Packager().UnZipBtnClick(); });
    connect(upload, &QAction::triggered, this, [this] { Packager().UploadBtnClick(this); });
    connect(conf, &QAction::triggered, this, &TFiloraMainForm::ConfBtnClick);
    connect(exitBtn, &QAction::triggered, this, &TFiloraMainForm::ExitBtnClick);
    // With pane contents, the contents decide the new state, and the check mark and flag follow
    // what they report rather than the clicked state. Without them, the click sets the visibility
    // directly.
    connect(pane, &QAction::triggered, this, [this](bool checked) {
        if (PaneContents_) {
            if (QAction* a = Action(QStringLiteral("TaskPaneBtn")))
                a->setChecked(PaneContents_->TaskPaneBtnClick());
            TaskPaneVisible_ = PaneContents_->TaskPaneShown();
        } else {
            SetTaskPaneVisible(checked);
        }
    });
    connect(cascade, &QAction::triggered, this, &TFiloraMainForm::CascadeBtnClick);
    connect(horizontal, &QAction::triggered, this, [this] { TileBtnClick(Qt::Horizontal); });
    connect(vertical, &QAction::triggered, this, [this] { TileBtnClick(Qt::Vertical); });
    connect(closeActive, &QAction::triggered, this, &TFiloraMainForm::CloseActiveWinBtnClick);
    connect(helpBtn, &QAction::triggered, this, &TFiloraMainForm::HelpBtnClick);
    connect(imgHelp, &QAction::triggered, this, &TFiloraMainForm::ImgHelpBtnClick);
    connect(about, &QAction::triggered, this, &TFiloraMainForm::AboutBtnClick);
}

void TFiloraMainForm::BuildStatusStrip() {
    QStatusBar* bar = statusBar();
    bar->setFixedHeight(21);
    bar->setSizeGripEnabled(false);
    StatusLabel_ = new QLabel(bar);
    bar->addWidget(StatusLabel_, 1);
    ProgressBar_ = new QProgressBar(bar);
    ProgressBar_->setFixedWidth(552);
    ProgressBar_->setRange(0, 100);
    ProgressBar_->setValue(0);
    ProgressBar_->setTextVisible(false);
    bar->addPermanentWidget(ProgressBar_);
}

void TFiloraMainForm::SetStatusText(const QString& text) {
    StatusLabel_->setText(text);
}

QString TFiloraMainForm::StatusText() const {
    return StatusLabel_->text();
}

void TFiloraMainForm::FormCreate() {
    // The program title stays as the caption only when start-up stops early; on success it is
    // replaced by the plain caption further down.
    setWindowTitle(ApplicationTitle());
    SetCurUser(1, QStringLiteral("系统录入员"));
    // AppPath is joined with no separator added, so it must end in one; the same holds for the
    // help file path.
    const QString configDb = AppPath() + QLatin1String(kConfigDatabaseName);
    if (!QFileInfo(configDb).isFile()) {
        ShowInfo(QStringLiteral("数据文件不存在，请与软件供应者联系！"));
        return;
    }
    TDataMain* data = TDataMain::Instance();
    if (!data) {
        ShowError(QStringLiteral("数据模块没有建立，程序不能运行。"));
        return;
    }
    try {
        // Each step stops start-up at its first failure with a message, leaving StartupOk_ false.
        // Only EDatabaseError is caught here; other exceptions reach the caller.
        data->ConnectMain(configDb);
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return;
    }
    try {
        LoadBizList();
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return;
    }
    RecentFiles_ = LoadRecentFiles();
    ReadTaskPaneFlag();
    // Action is not null here, because BuildMenus ran in the constructor before FormCreate.
    Action(QStringLiteral("TaskPaneBtn"))->setChecked(TaskPaneVisible_);
    setWindowTitle(QStringLiteral("电子报件平台"));
    IniOptions().Read(SettingsPath());

    // The help picture lies on the work area's viewport and lets mouse presses pass through to it.
    HelpPicture_ = new QLabel(MdiArea_->viewport());
    HelpPicture_->setFrameShape(QFrame::NoFrame);
    HelpPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    LoadHelpPicture();
    PlaceHelpPicture();
    // ImageDisp 1 shows the picture; any other value hides it.
    HelpPicture_->setVisible(IniOptions().ImageDisp == 1);
    InstallPackagingHooks();
    // Must follow LoadBizList and the reading of the recent files, which it copies into the pane.
    BuildTaskPaneContents();
    StartupOk_ = true;
}

// Column 0 is the name and column 1 the business number; the list is replaced, not appended to. A
// database error propagates to FormCreate.
void TFiloraMainForm::LoadBizList() {
    const TRecordSet rs = OpenMainSQL(Sql::Businesses::List());
    BizList_.clear();
    for (int r = 0; r < rs.RowCount(); ++r)
        BizList_.append({rs.Value(r, 0).toString(), rs.Value(r, 1).toInt()});
}

// A stored flag wins. When none is stored, the pane is shown and true is written, so later runs
// find a value.
void TFiloraMainForm::ReadTaskPaneFlag() {
    QVariant visible;
    if (ReadRegValue(TRegRoot::CurrentUser, TaskPaneRegKey(), QStringLiteral("Visible"),
                     TRegValueKind::Boolean, visible)) {
        TaskPaneVisible_ = visible.toBool();
        return;
    }
    TaskPaneVisible_ = true;
    WriteRegValue(TRegRoot::CurrentUser, TaskPaneRegKey(), QStringLiteral("Visible"),
                  TRegValueKind::Boolean, true);
}

void TFiloraMainForm::SetTaskPaneVisible(bool visible) {
    TaskPaneVisible_ = visible;
    if (TaskPane_)
        TaskPane_->setVisible(visible);
    if (QAction* a = Action(QStringLiteral("TaskPaneBtn")))
        a->setChecked(visible);
}

// The pane takes the current flag at once, so a flag read before the pane existed still applies.
void TFiloraMainForm::SetTaskPane(QWidget* pane) {
    TaskPane_ = pane;
    if (pane)
        pane->setVisible(TaskPaneVisible_);
}

// A missing or unloadable file gives an empty pixmap, so the label shrinks to nothing rather than
// keep an old picture.
void TFiloraMainForm::LoadHelpPicture() {
    if (!HelpPicture_)
        return;
    QPixmap picture;
    const QString file = IniOptions().ImageFile();
    if (!file.isEmpty())
        picture.load(file);
    HelpPicture_->setPixmap(picture);
    HelpPicture_->adjustSize();
}

// Centres horizontally and puts the top at 55% of the free height. A 1000×600 viewport and a
// 400×200 picture give left 300 and top lround(400×0.55)=220. A picture larger than the viewport
// gets negative offsets.
void TFiloraMainForm::PlaceHelpPicture() {
    if (!HelpPicture_)
        return;
    const QSize client = MdiArea_->viewport()->size();
    const QSize picture = HelpPicture_->pixmap().size();
    const int top = static_cast<int>(std::lround((client.height() - picture.height()) * 0.55));
    const int left = (client.width() - picture.width()) / 2;
    HelpPicture_->move(left, top);
}

// The help picture is placed again on every resize of the main window.
void TFiloraMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceHelpPicture();
}

void TFiloraMainForm::NewBtnClick() {
    NewReport();
}

void TFiloraMainForm::OpenBtnClick() {
    OpenReportDialog();
}

// Calls the global CloseAllWindows, not the member; the program closes only when that reports
// every window gone.
void TFiloraMainForm::ExitBtnClick() {
    if (::CloseAllWindows())
        close();
}

// Cancelling the dialog changes nothing. Accepted changes stay in memory and reach the INI file in
// the destructor.
void TFiloraMainForm::ConfBtnClick() {
    TIniOptions& o = IniOptions();
    TSettingForm form(this);
    form.SetValues(o.AutoOpen, o.AutoName, o.AutoDel, o.ImageFile(), o.ImageDisp);
    if (form.exec() != QDialog::Accepted)
        return;
    o.AutoOpen = form.AutoOpen();
    o.AutoName = form.AutoName();
    o.AutoDel = form.AutoDel();
    o.ImageDisp = form.ImageDisp();
    const QString picture = form.Picture();
    // No picture clears both parts, so ImageFile gives empty. A chosen picture splits into its
    // absolute folder with a trailing '/' and its file name.
    if (picture.isEmpty()) {
        o.ImagePath.clear();
        o.ImageName.clear();
    } else {
        const QFileInfo fi(picture);
        o.ImagePath = fi.absolutePath() + u'/';
        o.ImageName = fi.fileName();
    }
    LoadHelpPicture();
    PlaceHelpPicture();
    if (HelpPicture_)
        HelpPicture_->setVisible(o.ImageDisp == 1);
}

void TFiloraMainForm::HelpBtnClick() {
    const QString guide = AppPath() + QStringLiteral("help.html");
    if (!QFileInfo::exists(guide)) {
        ShowWarning(QStringLiteral("帮助文件") + guide + QStringLiteral("不存在！"));
        return;
    }
    // The help dialog is made once as a child of the main window, then only shown again; the file
    // is loaded into it when it is made.
    if (!HelpWindow_) {
        HelpWindow_ = new QDialog(this);
        HelpWindow_->setObjectName(QStringLiteral("HelpWindow"));
        HelpWindow_->setWindowTitle(QStringLiteral("电子报件平台 使用说明"));
        HelpWindow_->resize(760, 620);
        auto* layout = new QVBoxLayout(HelpWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(HelpWindow_);
        browser->setObjectName(QStringLiteral("HelpText"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl::fromLocalFile(guide));
        layout->addWidget(browser);
    }
    HelpWindow_->show();
    HelpWindow_->raise();
    HelpWindow_->activateWindow();
}

// The label is shown first. With no picture set, or a load that fails, a message appears and the
// label keeps what it held. On success ImageDisp becomes 1, so the choice is saved at exit, and
// every sub-window is minimised to uncover the picture.
void TFiloraMainForm::ImgHelpBtnClick() {
    if (!HelpPicture_)
        return;
    HelpPicture_->setVisible(true);
    TIniOptions& o = IniOptions();
    // The joined string is empty only when both parts are empty.
    if ((o.ImagePath + o.ImageName).isEmpty()) {
        ShowInfo(QStringLiteral("未定义的图片帮助文件，请先进行文件设置！"));
        return;
    }
    QPixmap picture;
    if (!picture.load(o.ImageFile())) {
        ShowInfo(QStringLiteral("加载图片帮助文件失败，请检查文件设置！"));
        return;
    }
    HelpPicture_->setPixmap(picture);
    HelpPicture_->adjustSize();
    PlaceHelpPicture();
    o.ImageDisp = 1;
    for (QMdiSubWindow* sub : MdiArea_->subWindowList())
        sub->showMinimized();
}

// Modal; the box closes on any press or key and is destroyed on return.
void TFiloraMainForm::AboutBtnClick() {
    TAboutForm about(this);
    about.exec();
}

void TFiloraMainForm::CascadeBtnClick() {
    MdiArea_->cascadeSubWindows();
}

// Only visible, non-minimised windows share the area, taken in stacking order; with none there is
// nothing to do.
void TFiloraMainForm::TileBtnClick(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : MdiArea_->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            subs << sub;
    }
    if (subs.isEmpty())
        return;
    const QRect area = MdiArea_->viewport()->rect();
    // Edges are computed as size×i/n, so rounding leaves no gaps: 3 windows in 100 pixels get
    // edges 0, 33, 66, 100 and heights 33, 33, 34.
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = subs[i];
        // A maximised window is restored first so that the new geometry takes effect.
        if (sub->isMaximized())
            sub->showNormal();
        // Horizontal tiling lays the windows one above the other, each as wide as the area.
        if (orientation == Qt::Horizontal)
            sub->setGeometry(0, area.height() * i / n, area.width(),
                             area.height() * (i + 1) / n - area.height() * i / n);
        else
            sub->setGeometry(area.width() * i / n, 0,
                             area.width() * (i + 1) / n - area.width() * i / n, area.height());
    }
}

void TFiloraMainForm::CloseActiveWinBtnClick() {
    if (QMdiSubWindow* sub = MdiArea_->activeSubWindow())
        sub->close();
}

// Drops the previous entries, then adds a separator and one checkable entry for each listed
// window. The first nine get accelerators such as "&3 caption", and the active window's entry is
// checked.
void TFiloraMainForm::FillWindowMenu() {
    for (QAction* a : WindowListActions_) {
        WindowMenu_->removeAction(a);
        a->deleteLater();
    }
    WindowListActions_.clear();
    QMdiSubWindow* active = MdiArea_->activeSubWindow();
    QWidget* activeWidget = active ? active->widget() : nullptr;
    const QList<QObject*> windows = WindowList();
    if (!windows.isEmpty())
        WindowListActions_ << WindowMenu_->addSeparator();
    int n = 0;
    for (QObject* w : windows) {
        ++n;
        const QString caption = w->property("windowTitle").toString();
        auto* a = new QAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(caption) : caption,
                              WindowMenu_);
        a->setCheckable(true);
        a->setChecked(w == activeWidget);
        // The guarded pointer makes an entry whose window has since been destroyed do nothing.
        connect(a, &QAction::triggered, this, [this, target = QPointer<QObject>(w)] {
            if (target)
                ShowMDIChild(target);
        });
        WindowMenu_->addAction(a);
        WindowListActions_ << a;
    }
}

// Skips entries whose window is already destroyed; only UnregisterWindow removes entries from the
// stored list.
QList<QObject*> TFiloraMainForm::WindowList() const {
    QList<QObject*> list;
    for (const QPointer<QObject>& w : WindowList_) {
        if (w)
            list << w.data();
    }
    return list;
}

// Matches either the sub-window itself or the widget it holds, so callers may pass either.
QMdiSubWindow* TFiloraMainForm::SubWindowOf(QObject* window) const {
    for (QMdiSubWindow* sub : MdiArea_->subWindowList()) {
        if (sub->widget() == window || sub == window)
            return sub;
    }
    return nullptr;
}

// Only the held widgets, in creation order; a sub-window with no widget is skipped.
QList<QObject*> TFiloraMainForm::MDIChildren() const {
    QList<QObject*> list;
    for (QMdiSubWindow* sub : MdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->widget())
            list << sub->widget();
    }
    return list;
}

// A window with no sub-window here is ignored; a minimised one is restored before it is activated
// and raised.
void TFiloraMainForm::ShowMDIChild(QObject* window) {
    QMdiSubWindow* sub = SubWindowOf(window);
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    MdiArea_->setActiveSubWindow(sub);
    sub->raise();
}

// Every sub-window holding the window is asked to close; each may still refuse through its close
// event.
void TFiloraMainForm::CloseMDIChild(QObject* window) {
    for (QMdiSubWindow* sub : MdiArea_->subWindowList())
        if (sub->widget() == window)
            sub->close();
}

// Objects that are not widgets are ignored. The sub-window deletes itself, and the widget it
// holds, when it closes.
void TFiloraMainForm::AddMDIChild(QObject* window) {
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget)
        return;
    QMdiSubWindow* sub = MdiArea_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A case window fills the work area: the sheets need the room.
    widget->show();
    sub->showMaximized();
    MdiArea_->setActiveSubWindow(sub);
}

// The name is ignored, and a window already listed is not added twice.
void TFiloraMainForm::RegisterWindow(const QString&, QObject* window) {
    for (const QPointer<QObject>& w : WindowList_) {
        if (w == window)
            return;
    }
    WindowList_.append(QPointer<QObject>(window));
}

// Also drops entries whose window is already destroyed.
void TFiloraMainForm::UnregisterWindow(const QString&, QObject* window) {
    WindowList_.removeIf([window](const QPointer<QObject>& w) { return !w || w == window; });
}

// Closes only the newest in-sheet case window, the last in creation order. Pending events and
// deferred deletions are then run, so closed sub-windows are gone before counting. The result is
// true only when no sub-window of any kind remains, and only then is the current report file
// cleared.
bool TFiloraMainForm::CloseAllWindows() {
    const QList<QMdiSubWindow*> subs = MdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = subs.size() - 1; i >= 0; --i) {
        const TCaseWindow* c = AsCaseWindow(subs[i]->widget());
        if (c && c->Kind() == TCaseWindowKind::InSheet) {
            subs[i]->close();
            break;
        }
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool none = MdiArea_->subWindowList().isEmpty();
    if (none)
        SetCurReportFile(QString());
    return none;
}

void TFiloraMainForm::InstallPackagingHooks() {
    TPackagingHooks hooks;
    // Walks the sub-windows from last to first, asking about each in-sheet form with unsaved
    // changes and saving where needed. The result is Cancelled at the first cancel, No on an
    // unnamed file, or failed save. Otherwise it is KeptUnsaved when any form was left unsaved,
    // else Saved.
    hooks.SettleCaseWindows = [this] {
        TCaseSettlement settled = TCaseSettlement::Saved;
        const QList<QMdiSubWindow*> subs = MdiArea_->subWindowList();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            auto* form = qobject_cast<TInSheetEditForm*>((*it)->widget());
            if (!form || !form->Controller())
                continue;
            // A never-named report file gets its name by being saved.
            bool save = form->NewFlag();
            if (form->HasUnsavedChanges()) {
                // The form in question is brought to the front, so the question shows which case
                // it concerns.
                MdiArea_->setActiveSubWindow(*it);
                switch (Prompts().Ask(TPromptKind::Warning,
                                      QStringLiteral("是否保存当前案卷数据？"),
                                      TPromptButtons::YesNoCancel)) {
                    case TPromptAnswer::Yes:
                        save = true;
                        break;
                    case TPromptAnswer::No:
                        // An unnamed report file has nothing saved worth packing.
                        if (form->NewFlag())
                            return TCaseSettlement::Cancelled;
                        settled = TCaseSettlement::KeptUnsaved;
                        break;
                    default:
                        return TCaseSettlement::Cancelled;
                }
            }
            if (save && !form->Controller()->SaveAll(true))
                return TCaseSettlement::Cancelled;
        }
        return settled;
    };
    hooks.OpenReportFile = [](const QString& path) { ::OpenReportFile(path); };
    hooks.Progress = [this](int percent) { ProgressBar()->setValue(percent); };
    hooks.Status = [this](const QString& text) { SetStatusText(text); };
    hooks.Options = [] {
        TPackageOptions o;
        // Each option counts as on when its stored integer is above 0.
        o.AutoName = IniOptions().AutoName > 0;
        o.AutoDel = IniOptions().AutoDel > 0;
        o.AutoOpen = IniOptions().AutoOpen > 0;
        return o;
    };
    Packager().SetHooks(std::move(hooks));
}

void TFiloraMainForm::BuildTaskPaneContents() {
    TTaskPaneHooks hooks;
    hooks.CloseAllWindows = [] { return ::CloseAllWindows(); };
    hooks.OpenReportFile = [](const QString& path) { ::OpenReportFile(path); };
    hooks.OpenReportDialog = [this] { OpenBtnClick(); };
    hooks.NewReportFile = [](int bizId, const QString& name) { ::NewReportFile(bizId, name); };
    hooks.NewReport = [this] { NewBtnClick(); };
    // When the pane closes itself, the flag and the menu check follow it.
    hooks.TaskPaneClosed = [this] {
        TaskPaneVisible_ = false;
        if (QAction* a = Action(QStringLiteral("TaskPaneBtn")))
            a->setChecked(false);
    };
    PaneContents_ = std::make_unique<TTaskPaneContents>(this, std::move(hooks));
    // The businesses and recent files the window read at start-up.
    for (const TBizListItem& biz : BizList_)
        PaneContents_->Businesses.append({biz.Name, biz.ID});
    PaneContents_->RecentFiles = RecentFiles_;
    PaneContents_->LoadOutReportPrograms();
    // Built with the flag read from the registry; SetTaskPane then shows or hides it to match.
    SetTaskPane(PaneContents_->BuildTaskPane(TaskPaneVisible_));
}

void TFiloraMainForm::closeEvent(QCloseEvent* event) {
    // Packing or unpacking under way: it is asked to stop, the program stays.
    if (Packager().Busy()) {
        Packager().Cancel();
        event->ignore();
        return;
    }
    if (!CloseAllWindows()) {
        // The case window refused (its save question was cancelled): the program stays.
        for (QMdiSubWindow* sub : MdiArea_->subWindowList()) {
            const TCaseWindow* c = AsCaseWindow(sub->widget());
            if (c && c->Kind() == TCaseWindowKind::InSheet) {
                event->ignore();
                return;
            }
        }
        // The remaining sub-windows are closed directly and their deletions run at once; any that
        // still refuses keeps the program open.
        MdiArea_->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!MdiArea_->subWindowList().isEmpty()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
