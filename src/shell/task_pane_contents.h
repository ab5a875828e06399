#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "controls/task_pane.h"

class QWidget;

// A business offered in the task pane: its name and BizID.
struct TPaneBusiness {
    QString Name;
    int BizID = 0;
};

// The external report programs of other authorities (OutReportProgram.Ini): names and
// executable paths as two parallel lists, and the id of each: the position of its section in
// the file, counted from 0 over all sections, plus 100000001.
struct TOutReportPrograms {
    QStringList Names;
    QStringList ExeFileNames;
    QList<int> IDs;

    int Count() const { return static_cast<int>(Names.size()); }
    // The index of the program with the id, or -1.
    int IndexOfID(int id) const { return static_cast<int>(IDs.indexOf(id)); }
};

inline constexpr int kOutReportProgramBaseID = 100000001;

// The tags of the pane's items.
enum TTaskPaneItemTag {
    tpRecentFile = 1,   // data: index in the recent files
    tpOtherReport = 2,  // "其他电子报件..."
    tpBusiness = 3,     // data: BizID
    tpNewReport = 4,    // "新建..."
    tpOutProgram = 99,  // data: index in the programs
};

// What the pane's commands do in the main window. Left empty, a command does nothing, except
// CloseAllWindows (the MDI host's) and StartProgram (the program started directly, never
// through a shell).
struct TTaskPaneHooks {
    std::function<bool()> CloseAllWindows;
    std::function<void(const QString& path)> OpenReportFile;
    std::function<void()> OpenReportDialog;
    std::function<void(int bizId, const QString& bizName)> NewReportFile;
    std::function<void()> NewReport;
    // The pane was closed with its own close button: uncheck TaskPaneBtn.
    std::function<void()> TaskPaneClosed;
    std::function<bool(const QString& program)> StartProgram;
};

// The contents of the main window's task pane: one page "电子报件" with the businesses, the
// external report programs and the recent report files, the dispatch of its clicks, and the
// list of external programs with its file OutReportProgram.Ini in the program folder.
class TTaskPaneContents {
  public:
    explicit TTaskPaneContents(QWidget* mainForm, TTaskPaneHooks hooks = TTaskPaneHooks());
    ~TTaskPaneContents();
    TTaskPaneContents(const TTaskPaneContents&) = delete;
    TTaskPaneContents& operator=(const TTaskPaneContents&) = delete;

    // The lists shown, read once at start-up (the pane is not rebuilt while the program runs).
    QList<TPaneBusiness> Businesses;
    QStringList RecentFiles;
    TOutReportPrograms Programs;

    // Reads and writes OutReportProgram.Ini of the program folder.
    void LoadOutReportPrograms();
    bool SaveOutReportPrograms() const;
    // Starts the external program at the index, first asking for it when it is missing.
    // True when it was started.
    bool RunOutReportProgram(int index);

    // Creates the pane form (once) docked on the main window's right edge, fills it and
    // shows it when `visible`.
    TqxPaneForm* BuildTaskPane(bool visible);
    void TaskPaneItemClick(TqxTaskPaneItem* item);
    // Shows or hides the pane; returns whether it is shown now (TaskPaneBtn's checked state).
    bool TaskPaneBtnClick();
    // Whether the pane is to be shown (for the registry at exit).
    bool TaskPaneShown() const;

    TqxPaneForm* PaneForm() const { return PaneForm_; }
    TqxTaskPane* Pane() const;
    void SetHooks(TTaskPaneHooks hooks) { Hooks_ = std::move(hooks); }

    // The registry flag HKCU\...\Filora\TaskPane "Visible": true, and written so, when missing.
    static bool ReadTaskPaneFlag();
    static void WriteTaskPaneFlag(bool visible);
    // The images of the items: 0 business, 1 "其他电子报件...", 2 "新建...".
    static QList<QPixmap> PaneImages();

  private:
    bool CloseAllWindows() const;

    QPointer<QWidget> MainForm_;
    TTaskPaneHooks Hooks_;
    QPointer<TqxPaneForm> PaneForm_;
};

inline const QString kOutReportProgramFile = QStringLiteral("OutReportProgram.Ini");
