/*
 * The report-file commands: making, opening, converting and showing report files in case windows.
 * NewReport asks for a business through SelectBusiness, then either starts an external program
 * from the task pane or goes on to NewReportFile. NewReportFile creates the file and shows it
 * through OpenCaseWindow. OpenReportDialog and OpenGivenFile lead to OpenReportFile, which
 * converts an Access file through ConvertAccessReportFile, connects RecConn and then calls
 * OpenCaseWindow. The commands share gHost, set by SetReportCommandHost, and the current report
 * file, which SetCurReportFile sets before loading and clears again on each failure.
 */
#include "shell/report_commands.h"

#include "shell/task_pane_contents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/case_window.h"
#include "controls/mdi_host.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/rec_data.h"
#include "packaging/packager.h"
#include "platform/access/access_import.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/prompts.h"
#include "shell/case_placeholder_form.h"
#include "workspace/act_items.h"
#include "workspace/report_file.h"

namespace {

// The hourglass for the length of a command.
class TWaitCursor {
  public:
    // The cursor is restored in the destructor, so it is restored even when an exception leaves
    // the scope; copying is deleted so each set has exactly one restore.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Null until SetReportCommandHost runs; each command then falls back to no businesses, no pane and
// no dialog parent.
TReportCommandHost* gHost = nullptr;

}  // namespace

void SetReportCommandHost(TReportCommandHost* host) {
    gHost = host;
}

TReportCommandHost* ReportCommandHost() {
    return gHost;
}

void NewReport() {
    if (!CloseAllWindows())
        return;
    const QList<TBizListItem> bizs = gHost ? gHost->Businesses() : QList<TBizListItem>();
    // The external programs are the task pane's list, read once from OutReportProgram.Ini.
    TTaskPaneContents* pane = gHost ? gHost->TaskPaneContents() : nullptr;
    // Built from the pane's parallel lists; ExeFileNames is read with value(i), so a shorter list
    // gives an empty program name rather than a read past its end.
    QList<TOutReportProgram> programs;
    if (pane)
        for (int i = 0; i < pane->Programs.Count(); ++i)
            programs.append({pane->Programs.Names[i], pane->Programs.ExeFileNames.value(i),
                             pane->Programs.IDs[i]});
    int chosenId = -1;
    QString chosenName;
    // A nonzero result ends the command with nothing changed.
    if (SelectBusiness(bizs, kBizTitleWord, programs, chosenId, chosenName,
                       gHost ? gHost->DialogParent() : nullptr) != 0)
        return;
    // An id at or above kOutProgramThreshold names an external program, not a business; IndexOfID
    // maps it back to the pane's list index.
    if (chosenId >= kOutProgramThreshold) {
        if (pane)
            pane->RunOutReportProgram(pane->Programs.IndexOfID(chosenId));
        return;
    }
    SetCurBizName(chosenName);
    NewReportFile(chosenId, chosenName);
}

void NewReportFile(int bizId, const QString& bizName) {
    if (!CloseAllWindows())
        return;
    QString path, error;
    {
        // The wait cursor's scope closes before ShowError, so the message box is not shown under
        // the hourglass.
        TWaitCursor wait;
        try {
            // A database error is reported with its own Message; any other std::exception reports
            // its what() text.
            path = CreateReportFile(bizId, bizName);
        } catch (const EDatabaseError& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // When no window could load, the new file is deleted and the current report file is cleared.
    if (!OpenCaseWindow(bizId, path, true)) {
        // A file no window shows would stay behind in the program folder unseen.
        DeleteTempReportFile(QFileInfo(path).fileName(), true);
        SetCurReportFile(QString());
        return;
    }
    SetCurBizName(bizName);
}

void OpenReportDialog() {
    if (!CloseAllWindows())
        return;
    const QString path = Prompts().OpenFile(QStringLiteral("打开电子报件"), WorkPath(),
                                            QStringLiteral("Access文件 (*.mdb *.MDB)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile())
        OpenReportFile(path);
    else
        ShowWarning(QStringLiteral("文件") + path + QStringLiteral("不存在！"));
}

void OpenGivenFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        ShowWarning(QStringLiteral("文件") + path + QStringLiteral("不存在！"));
        return;
    }
    if (QFileInfo(path).suffix().compare(u"zip", Qt::CaseInsensitive) == 0) {
        Packager().UnzipFile(QFileInfo(path).absoluteFilePath(), true);
        return;
    }
    if (CloseAllWindows())
        OpenReportFile(QFileInfo(path).absoluteFilePath());
}

bool ConvertAccessReportFile(const QString& path) {
    if (Prompts().Ask(TPromptKind::Confirmation,
                      QStringLiteral("该报件文件由旧版程序创建，是否转换为本系统格式？"),
                      TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    // The original stays beside the converted file; an older copy of it is not overwritten.
    QString backup = path + QStringLiteral(".bak");
    // For example, with "a.mdb" and "a.mdb.bak" already present, the backup becomes "a.mdb.bak1",
    // then "a.mdb.bak2", and so on.
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = path + QStringLiteral(".bak%1").arg(n);
    // The original moves to the backup name so that the import can write the converted file at the
    // original path.
    if (!QFile::rename(path, backup)) {
        ShowError(QStringLiteral("无法改名“%1”，报件文件没有转换。").arg(path));
        return false;
    }
    TAccessImport import;
    {
        TBusy busy;
        import = ImportAccessDatabase(backup, path, [](qint64, qint64) {
            // Paint and timer events are handled during the import, but user input is not, so no
            // other command can start halfway through.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
}
if (!import.Ok()) {
    // The backup is renamed back to its original name.
    QFile::rename(backup, path);
    ShowError(QStringLiteral("报件文件转换失败：") + import.Error);
    return false;
}
return true;
}

void OpenReportFile(const QString& path) {
    TDataMain* data = TDataMain::Instance();
    if (!data)
        return;
    // Declining the conversion, or a failed conversion, stops the open before RecConn is touched.
    if (DatabaseFileKind(path) == TDatabaseFileKind::Access && !ConvertAccessReportFile(path))
        return;
    SetCurReportFile(path);
    // Any earlier report database is released before the new one is connected.
    data->DisconnectRec();
    try {
        data->ConnectRec(path);
    } catch (const EDatabaseError& e) {
        SetCurReportFile(QString());
        ShowError(e.Message());
        return;
    }
    // A business id of zero or less means the database is not a report file.
    const int bizId = GetReportBizID();
    if (bizId <= 0) {
        ShowInfo(kNotReportFileText);
        SetCurReportFile(QString());
        return;
    }
    OpenCaseWindow(bizId, path, false);
    AddRecentFile(path);
}

TCaseWindow* OpenCaseWindow(int bizId, const QString& path, bool isNew) {
    // The window is built inside the wait-cursor scope from a TRecData with a single item under
    // ReportRecID. Its three business ids all take bizId, and it is given all rights.
    std::unique_ptr<TCaseWindow> window;
    {
        TWaitCursor wait;
        TRecData data;
        data.UserID = CurUserID();
        TRecItem* item = data.AddItem(ReportRecID());
        item->BizID = bizId;
        item->ProcBizID = bizId;
        item->OwnerBizID = bizId;
        item->DispName = QFileInfo(path).fileName();
        item->Rights = kAllRights;

        const TCaseWindowFactory factory = CaseWindowFactory(TCaseWindowKind::InSheet);
        // When there is no factory, or the factory returns null, a placeholder form is used
        // instead, so a window always exists.
        if (factory)
            window = factory();
        if (!window)
            window = std::make_unique<TCasePlaceholderForm>();
        window->SetNewFlag(isNew);
        window->RecData().Assign(data);
        window->SetCloseHandler(CaseWindowClose);
    }
    // Ownership passes to SetupAndShowCaseWindow, which gives the result that this function
    // returns.
    return SetupAndShowCaseWindow(std::move(window), kActInSheet);
}

void CaseWindowClose(TCaseWindow* window) {
    TMDIHost* host = MDIHost();
    if (!host)
        return;
    QObject* closing = window ? window->WindowObject() : nullptr;
    // Every other child except input-sheet case windows is closed. When window is null, closing is
    // null and no child is skipped.
    for (QObject* w : host->MDIChildren()) {
        if (w == closing)
            continue;
        TCaseWindow* c = AsCaseWindow(w);
        if (!c || c->Kind() != TCaseWindowKind::InSheet)
            host->CloseMDIChild(w);
    }
}
