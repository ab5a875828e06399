#include "report_commands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include "act_items.h"
#include "app_path.h"
#include "app_state.h"
#include "case_placeholder_form.h"
#include "data_main.h"
#include "db_error.h"
#include "ini_file.h"
#include "main_window.h"
#include "mdi_host.h"
#include "prompts.h"
#include "rec_data.h"
#include "report_file.h"

namespace {

// The hourglass for the length of a command.
class TWaitCursor {
  public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

const QString kOutProgramFile = QStringLiteral("OutReportProgram.Ini");

}  // namespace

void NewReport() {
    if (!CloseAllWindows())
        return;
    TFiloraMainForm* form = TFiloraMainForm::Instance();
    const QList<TBizListItem> bizs = form ? form->BizList() : QList<TBizListItem>();
    QList<TOutReportProgram> none;
    QList<TOutReportProgram>& programs = form ? form->OutPrograms() : none;
    int chosenId = -1;
    QString chosenName;
    if (SelectBusiness(bizs, kBizTitleWord, programs, chosenId, chosenName, form) != 0)
        return;
    if (chosenId >= kOutProgramThreshold) {
        for (int i = 0; i < programs.size(); ++i) {
            if (programs[i].ID == chosenId) {
                RunOutReportProgram(programs, i);
                break;
            }
        }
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
        TWaitCursor wait;
        try {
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
    const QString path = Prompts().OpenFile(QStringLiteral("打开电子报件"), AppPath(),
                                            QStringLiteral("Access文件 (*.mdb *.MDB)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile())
        OpenReportFile(path);
    else
        ShowWarning(QStringLiteral("文件") + path + QStringLiteral("不存在！"));
}

void OpenReportFile(const QString& path) {
    TDataMain* data = TDataMain::Instance();
    if (!data)
        return;
    SetCurReportFile(path);
    data->DisconnectRec();
    try {
        data->ConnectRec(path);
    } catch (const EDatabaseError& e) {
        SetCurReportFile(QString());
        ShowError(e.Message());
        return;
    }
    const int bizId = GetReportBizID();
    if (bizId <= 0) {
        ShowInfo(QStringLiteral("选择的文件不是有效的电子报件文件！"));
        SetCurReportFile(QString());
        return;
    }
    OpenCaseWindow(bizId, path, false);
    AddRecentFile(path);
}

TCaseWindow* OpenCaseWindow(int bizId, const QString& path, bool isNew) {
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
        if (factory)
            window = factory();
        if (!window)
            window = std::make_unique<TCasePlaceholderForm>();
        window->SetNewFlag(isNew);
        window->RecData().Assign(data);
        window->SetCloseHandler(CaseWindowClose);
    }
    return SetupAndShowCaseWindow(std::move(window), kActInSheet);
}

void CaseWindowClose(TCaseWindow* window) {
    TFiloraMainForm* form = TFiloraMainForm::Instance();
    if (!form)
        return;
    QObject* closing = window ? window->WindowObject() : nullptr;
    for (QMdiSubWindow* sub : form->MdiArea()->subWindowList()) {
        QWidget* w = sub->widget();
        if (w == closing)
            continue;
        TCaseWindow* c = AsCaseWindow(w);
        if (!c || c->Kind() != TCaseWindowKind::InSheet)
            sub->close();
    }
}

QList<TOutReportProgram> LoadOutReportPrograms() {
    QList<TOutReportProgram> programs;
    const QString file = AppPath() + kOutProgramFile;
    if (!QFileInfo::exists(file))
        return programs;
    const TIniFile ini(file);
    int index = 0;
    for (const QString& section : ini.Sections()) {
        if (section.isEmpty())
            continue;
        const QString name = ini.ReadString(section, QStringLiteral("SysName"));
        if (!name.isEmpty())
            programs.append({name, ini.ReadString(section, QStringLiteral("ExeFileName")),
                             kOutProgramBaseID + index});
        ++index;
    }
    return programs;
}

bool SaveOutReportPrograms(const QList<TOutReportProgram>& programs) {
    const QString file = AppPath() + kOutProgramFile;
    QFile::remove(file);
    TIniFile ini(file);
    for (int i = 0; i < programs.size(); ++i) {
        ini.WriteString(QString::number(i), QStringLiteral("SysName"), programs[i].Name);
        ini.WriteString(QString::number(i), QStringLiteral("ExeFileName"), programs[i].ExeFileName);
    }
    return ini.UpdateFile();
}

void RunOutReportProgram(QList<TOutReportProgram>& programs, int index) {
    if (index < 0 || index >= programs.size())
        return;
    TOutReportProgram& program = programs[index];
    if (!QFileInfo(program.ExeFileName).isFile()) {
        if (Prompts().Ask(TPromptKind::Confirmation,
                          QStringLiteral("没有找到外部报件程序，是否进行查找? "),
                          TPromptButtons::YesNo) != TPromptAnswer::Yes)
            return;
        const QString chosen = Prompts().OpenFile(QStringLiteral("查找外部报件程序"), AppPath(),
                                                  QStringLiteral("可执行文件 (*)"));
        if (chosen.isEmpty())
            return;
        program.ExeFileName = chosen;
        SaveOutReportPrograms(programs);
    }
    if (QFileInfo(program.ExeFileName).isFile())
        QProcess::startDetached(program.ExeFileName, {});
}
