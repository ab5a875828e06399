#pragma once

class QDialog;

#include <memory>

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "controls/mdi_host.h"
#include "shell/report_commands.h"
#include "workspace/rec_biz_sel_form.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class TMDIWallPaper;

// The main window: an MDI frame that holds the case windows, with the menus and tool bar of
// the report-file commands, the window list, the status strip with its progress bar, the
// wallpaper and the help picture. Constructing it runs the start-up checks (StartupOk tells
// whether they passed); destroying it writes the settings.
class TFiloraMainForm : public QMainWindow, public TMDIHost, public TReportCommandHost {
    Q_OBJECT
  public:
    explicit TFiloraMainForm(QWidget* parent = nullptr);
    ~TFiloraMainForm() override;

    // The main window of the program, or null.
    static TFiloraMainForm* Instance();

    bool StartupOk() const { return StartupOk_; }
    QMdiArea* MdiArea() const { return MdiArea_; }
    QProgressBar* ProgressBar() const { return ProgressBar_; }
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The businesses (tcBiz by display order) and the recent files, read once at start-up;
    // the task pane shows the same lists.
    const QList<TBizListItem>& BizList() const { return BizList_; }
    // The task pane's contents, which also keep the external report programs.
    class TTaskPaneContents* PaneContents() const {
        return PaneContents_.get();
    }
    const QStringList& RecentFiles() const { return RecentFiles_; }

    // The task-pane flag; the pane itself, once built, follows it.
    bool TaskPaneVisible() const { return TaskPaneVisible_; }
    void SetTaskPaneVisible(bool visible);
    void SetTaskPane(QWidget* pane);

    // The help picture over the MDI client area.
    QLabel* HelpPicture() const { return HelpPicture_; }
    void LoadHelpPicture();
    void PlaceHelpPicture();

    // An action of the menus by its name ("NewBtn", "TaskPaneBtn", ...), for tests.
    QAction* Action(const QString& name) const;
    // The entries of the window list, in order.
    QList<QObject*> WindowList() const;

    // Menu commands.
    void NewBtnClick();
    void OpenBtnClick();
    void ExitBtnClick();
    void ConfBtnClick();
    // "文件帮助" (F1): the user guide of the program folder (help.html) in a window of its own.
    void HelpBtnClick();
    void ImgHelpBtnClick();
    void AboutBtnClick();
    void CascadeBtnClick();
    void TileBtnClick(Qt::Orientation orientation);
    void CloseActiveWinBtnClick();

    // TMDIHost
    QList<QObject*> MDIChildren() const override;
    void ShowMDIChild(QObject* window) override;
    void AddMDIChild(QObject* window) override;
    void RegisterWindow(const QString& listName, QObject* window) override;
    void UnregisterWindow(const QString& listName, QObject* window) override;
    bool CloseAllWindows() override;
    void CloseMDIChild(QObject* window) override;

    // ---- TReportCommandHost ----------------------------------------------------------------
    QList<TBizListItem> Businesses() const override { return BizList_; }
    TTaskPaneContents* TaskPaneContents() const override { return PaneContents_.get(); }
    QWidget* DialogParent() override { return this; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormCreate();
    void BuildMenus();
    void BuildStatusStrip();
    void ReadTaskPaneFlag();
    void LoadBizList();
    void FillWindowMenu();
    QMdiSubWindow* SubWindowOf(QObject* window) const;
    QAction* AddAction(QMenu* menu, const QString& name, const QString& text,
                       const QKeySequence& key = QKeySequence());

    bool StartupOk_ = false;
    QMdiArea* MdiArea_ = nullptr;
    TMDIWallPaper* WallPaper_ = nullptr;
    QLabel* HelpPicture_ = nullptr;
    QLabel* StatusLabel_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    QMenu* WindowMenu_ = nullptr;
    QToolBar* StdToolBar_ = nullptr;
    QToolBar* PreviewToolBar_ = nullptr;
    QList<QAction*> WindowListActions_;
    QList<QPointer<QObject>> WindowList_;
    QPointer<QWidget> TaskPane_;
    std::unique_ptr<class TTaskPaneContents> PaneContents_;
    void BuildTaskPaneContents();
    void InstallPackagingHooks();
    bool TaskPaneVisible_ = true;
    QList<TBizListItem> BizList_;
    QStringList RecentFiles_;
    QDialog* HelpWindow_ = nullptr;
};
