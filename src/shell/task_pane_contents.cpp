/*
 * Builds and runs the main window's task pane. The pane form is made once, docked on the right of
 * the main window and filled from the Businesses, Programs and RecentFiles lists. Each item
 * carries a tag and a data value, and TaskPaneItemClick dispatches on them, so most commands go
 * out through the hooks and the main window decides what opening or creating a report means. The
 * external programs are read from and written back to an INI file in the folder SettingsPath()
 * gives, and the pane's visibility is kept in a per-user registry value. The lists must be filled
 * before BuildTaskPane, since a pane that is already built is returned as it stands.
 */
#include "shell/task_pane_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>

#include "controls/mdi_host.h"
#include "controls/task_pane.h"
#include "data/app_path.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"

namespace {

const QString kRegistryKey = QStringLiteral("Software\\Solvane\\QX500\\Filora");
// The subkey holding the "Visible" value that ReadTaskPaneFlag and WriteTaskPaneFlag use.
const QString kTaskPaneKey = kRegistryKey + QStringLiteral("\\TaskPane");

// A program is something this system can run: an executable file.
bool IsProgram(const QString& path) {
    // An empty path is refused before the file checks, a folder fails isFile, and a file without
    // execute permission fails isExecutable.
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.isFile() && fi.isExecutable();
}

// The hourglass while a report file is opened or created; dialogs never get it.
class TWaitCursor {
  public:
    TWaitCursor() {
        // Only a GUI application can change the cursor, so under a core-only application the
        // object does nothing; Set_ records whether the destructor must restore, which keeps each
        // set paired with one restore.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            Set_ = true;
        }
    }
    ~TWaitCursor() {
        if (Set_)
            QGuiApplication::restoreOverrideCursor();
    }

  private:
    bool Set_ = false;
};

}  // namespace

TTaskPaneContents::TTaskPaneContents(QWidget* mainForm, TTaskPaneHooks hooks)
    : MainForm_(mainForm), Hooks_(std::move(hooks)) {}

TTaskPaneContents::~TTaskPaneContents() = default;

TqxTaskPane* TTaskPaneContents::Pane() const {
    return PaneForm_ ? PaneForm_->Pane() : nullptr;
}

void TTaskPaneContents::LoadOutReportPrograms() {
    // The lists are cleared first, so a missing file leaves no programs rather than those of an
    // earlier load.
    Programs = TOutReportPrograms();
    const QString file = SettingsPath() + kOutReportProgramFile;
    if (!QFileInfo::exists(file))
        return;
    const TIniFile ini(file);
    // position counts every non-empty section, including those without SysName, so an id stays
    // tied to its section's place in the file: with sections A, B, C and no SysName in B, A gets
    // 100000001 and C gets 100000003.
    int position = 0;
    for (const QString& section : ini.Sections()) {
        // What stands before the first section is no section of the file.
        if (section.isEmpty())
            continue;
        const QString name = ini.ReadString(section, QStringLiteral("SysName"));
        if (!name.isEmpty()) {
            Programs.Names << name;
            Programs.ExeFileNames << ini.ReadString(section, QStringLiteral("ExeFileName"));
            Programs.IDs << kOutReportProgramBaseID + position;
        }
        ++position;
    }
}

bool TTaskPaneContents::SaveOutReportPrograms() const {
    const QString file = SettingsPath() + kOutReportProgramFile;
    // The old file is removed first so that sections of programs no longer in the list do not
    // survive; sections are renumbered 0, 1, 2 in list order, so the next load gives ids from
    // 100000001 without gaps, even where the ids in memory had one.
    QFile::remove(file);
    TIniFile ini(file);
    for (int i = 0; i < Programs.Count(); ++i) {
        const QString section = QString::number(i);
        ini.WriteString(section, QStringLiteral("SysName"), Programs.Names[i]);
        // value() writes an empty path when ExeFileNames is shorter than Names.
        ini.WriteString(section, QStringLiteral("ExeFileName"), Programs.ExeFileNames.value(i));
    }
    // True only when the INI contents reached the disk.
    return ini.UpdateFile();
}

bool TTaskPaneContents::RunOutReportProgram(int index) {
    // An index out of range returns false without any prompt.
    if (index < 0 || index >= Programs.Count())
        return false;
    QString program = Programs.ExeFileNames.value(index);
    // When the saved path is missing or not executable, the user may pick another; the choice
    // replaces the saved path and the file is rewritten at once, so the next start finds it.
    if (!IsProgram(program)) {
        if (Prompts().Ask(TPromptKind::Confirmation,
                          QStringLiteral("没有找到外部报件程序，是否进行查找? "),
                          TPromptButtons::YesNo) != TPromptAnswer::Yes)
            return false;
        const QString chosen = Prompts().OpenFile(QStringLiteral("查找外部报件程序"), AppPath(),
                                                  QStringLiteral("可执行文件 (*)"));
        if (chosen.isEmpty())
            return false;
        if (!IsProgram(chosen)) {
            ShowWarning(QStringLiteral("选择的文件不是可执行程序！"));
            return false;
        }
        Programs.ExeFileNames[index] = chosen;
        SaveOutReportPrograms();
        program = chosen;
    }
    // The path goes to the system as one program name, never through a shell, so that no
    // character of it is read as a command.
    if (Hooks_.StartProgram)
        return Hooks_.StartProgram(program);
    // Without the hook, the program is started with no arguments and not waited for; the result
    // tells only whether it started.
    return QProcess::startDetached(program, QStringList());
}

QList<QPixmap> TTaskPaneContents::PaneImages() {
    // Drawn with as many pixels as the finest screen shows in 16 by 16 points.
    const qreal ratio = qApp->devicePixelRatio();
    auto make = [ratio](const std::function<void(QPainter&)>& draw) {
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        return pixmap;
    };
    auto sheet = [](QPainter& p) {
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.setPen(QColor(70, 110, 190));
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(5, y, 11, y);
    };
    // The third image reuses the sheet drawing and adds a green plus over its lower right.
    return {make(sheet), make([](QPainter& p) {
                p.setPen(QColor(150, 110, 30));
                p.setBrush(QColor(240, 200, 90));
                p.drawRect(1, 4, 14, 10);
                p.drawRect(1, 2, 6, 2);
            }),
            make([&](QPainter& p) {
                sheet(p);
                p.setPen(QPen(QColor(30, 150, 40), 2));
                p.drawLine(11, 8, 11, 14);
                p.drawLine(8, 11, 14, 11);
            })};
}

TqxPaneForm* TTaskPaneContents::BuildTaskPane(bool visible) {
    // A second call returns the existing form without refilling it or changing its visibility, so
    // list changes after the first build are not shown.
    if (PaneForm_)
        return PaneForm_;
    PaneForm_ = new TqxPaneForm(MainForm_);
    PaneForm_->setMinimumWidth(30);
    // The height is at least 200, or 480 when there is no main form.
    PaneForm_->resize(200, MainForm_ ? qMax(200, MainForm_->height()) : 480);
    TqxTaskPane* pane = PaneForm_->Pane();
    pane->setMinimumWidth(30);
    pane->SetItemTab(20);
    pane->SetImages(PaneImages());
    pane->SetMainForm(MainForm_);
    pane->SetBorderIcons(biClose);
    pane->OnItemClick = [this](TqxTaskPaneItem* item) { TaskPaneItemClick(item); };
    pane->OnCloseWindow = [this] {
        if (Hooks_.TaskPaneClosed)
            Hooks_.TaskPaneClosed();
    };
    // MainForm_ is a QPointer, so a main form already destroyed leaves the pane undocked.
    if (MainForm_)
        pane->DockTo(MainForm_, TqxDockAlign::Right);

    TqxTaskPanePage* page = pane->AddPage(QStringLiteral("电子报件"));
    TqxTaskPaneGroup* group = page->AddGroup(QStringLiteral("新建"));
    for (const TPaneBusiness& biz : Businesses) {
        TqxTaskPaneItem* item = group->AddItem(biz.Name, 0);
        item->SetTag(tpBusiness);
        // The BizID is passed, with the item's caption, to NewReportFile on a click.
        item->SetData(biz.BizID);
    }
    group->AddItem(QStringLiteral("新建..."), 2)->SetTag(tpNewReport);
    // The programs group is left out when no programs were loaded.
    if (Programs.Count() > 0) {
        group = page->AddGroup(QStringLiteral("部下发电子报盘系统"));
        for (int i = 0; i < Programs.Count(); ++i) {
            TqxTaskPaneItem* item = group->AddItem(Programs.Names[i], -1);
            item->SetTag(tpOutProgram);
            // The data is the index into Programs, not the program's id.
            item->SetData(i);
        }
    }
    group = page->AddGroup(QStringLiteral("打开已有..."));
    for (int i = 0; i < RecentFiles.size(); ++i) {
        const QFileInfo file(RecentFiles[i]);
        TqxTaskPaneItem* item = group->AddItem(file.fileName(), -1);
        // Cases of the same name in different folders differ only in their folder.
        item->setToolTip(QDir::toNativeSeparators(file.absolutePath()));
        item->SetTag(tpRecentFile);
        item->SetData(i);
    }
    group->AddItem(QStringLiteral("其他电子报件..."), 1)->SetTag(tpOtherReport);
    PaneForm_->setVisible(visible);
    return PaneForm_;
}

bool TTaskPaneContents::CloseAllWindows() const {
    // Falls back to the MDI host's CloseAllWindows when no hook is set; false means some window
    // refused to close, and the command stops.
    return Hooks_.CloseAllWindows ? Hooks_.CloseAllWindows() : ::CloseAllWindows();
}

void TTaskPaneContents::TaskPaneItemClick(TqxTaskPaneItem* item) {
    if (!item)
        return;
    switch (item->Tag()) {
        case tpRecentFile: {
            // value() gives an empty path for an index out of range, which then fails the exists
            // check.
            const QString path = RecentFiles.value(item->Data().toInt());
            // All windows are closed before anything is opened; when one refuses, the click does
            // nothing more.
            if (!CloseAllWindows())
                return;
            if (!QFileInfo::exists(path)) {
                ShowWarning(QStringLiteral("文件") + QDir::toNativeSeparators(path) +
                            QStringLiteral("不存在！"));
                return;
            }
            // The hourglass lasts until the hook returns, as wait leaves scope at the return.
            TWaitCursor wait;
            if (Hooks_.OpenReportFile)
                Hooks_.OpenReportFile(path);
            return;
        }
        case tpOtherReport:
            if (Hooks_.OpenReportDialog)
                Hooks_.OpenReportDialog();
            return;
        case tpBusiness: {
            TWaitCursor wait;
            if (Hooks_.NewReportFile)
                Hooks_.NewReportFile(item->Data().toInt(), item->Caption());
            return;
        }
        case tpNewReport:
            if (Hooks_.NewReport)
                Hooks_.NewReport();
            return;
        case tpOutProgram:
            RunOutReportProgram(item->Data().toInt());
            return;
        default:
            return;
    }
}

bool TTaskPaneContents::TaskPaneBtnClick() {
    // Without a pane form nothing changes and false is returned.
    if (!PaneForm_)
        return false;
    const bool show = !PaneForm_->PaneShown();
    PaneForm_->setVisible(show);
    return show;
}

bool TTaskPaneContents::TaskPaneShown() const {
    return PaneForm_ && PaneForm_->PaneShown();
}

bool TTaskPaneContents::ReadTaskPaneFlag() {
    // A missing value is written as true, so later reads find it.
    const QVariant v = ReadRegValue(TRegRoot::CurrentUser, kTaskPaneKey, QStringLiteral("Visible"));
    if (!v.isValid()) {
        WriteTaskPaneFlag(true);
        return true;
    }
    const QString text = v.toString().trimmed().toLower();
    // The text is trimmed and lowered first, so " False " hides the pane; any other text, such as
    // "1", "true" or "yes", shows it.
    return !(text == u"0" || text == u"false" || text.isEmpty());
}

void TTaskPaneContents::WriteTaskPaneFlag(bool visible) {
    WriteRegValue(TRegRoot::CurrentUser, kTaskPaneKey, QStringLiteral("Visible"), visible);
}
