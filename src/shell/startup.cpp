#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "data/app_path.h"
#include "data/data_main.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/app_look.h"
#include "platform/widgets/widget_prompts.h"
#include "shell/app_title.h"
#include "shell/ini_options.h"
#include "shell/main_window.h"
#include "shell/report_commands.h"
#include "shell/single_instance.h"
#include "workspace/rec_biz_sel_form.h"

namespace {

// Ends the run once the business dialog is on the screen.
class TStartupProbe : public QObject {
  public:
    explicit TStartupProbe(QString target) : Target_(std::move(target)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Done_ && event->type() == QEvent::Show && watched->inherits("TRecBizSelForm")) {
            Done_ = true;
            auto* dialog = static_cast<TRecBizSelForm*>(watched);
            // One more turn of the loop so that the dialog has been painted.
            QTimer::singleShot(50, dialog, [this, dialog] { Finish(dialog); });
        }
        return false;
    }

  private:
    void Finish(TRecBizSelForm* dialog) {
        if (Target_.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(Target_);
        }
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        dialog->reject();
        if (QWidget* main = TFiloraMainForm::Instance())
            QTimer::singleShot(0, main, [main] { main->close(); });
    }

    QString Target_;
    bool Done_ = false;
};

// Opens a file handed over by a later start once no dialog of this program waits for an
// answer: the question on the screen is answered first.
void OpenWhenNoDialog(QWidget* main, const QString& path) {
    QTimer::singleShot(QApplication::activeModalWidget() ? 300 : 0, main, [main, path] {
        if (QApplication::activeModalWidget())
            OpenWhenNoDialog(main, path);
        else
            OpenGivenFile(path);
    });
}

}  // namespace

int RunFilora(const QStringList& arguments) {
    QStringList args = arguments;
    UseWidgetPrompts();
    SetAppPath(ResolveAppPath(args, QCoreApplication::applicationDirPath()));
    // An installation for all users ships its settings; each user starts from a copy.
    SettingsFile(QLatin1String(kIniFileName));
    InstallChineseTranslations(AppPath());
    UseDialogFrames(*qApp);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/filora/filora.svg")));
    TDataMain dataMain;
    const QString title = ApplicationTitle();
    QGuiApplication::setApplicationDisplayName(QString());

    // What is left after the program's own options is a file to open (a double-click).
    const QString given = args.size() > 1 ? QFileInfo(args.last()).absoluteFilePath() : QString();
    TSingleInstance instance(title);
    if (!instance.TryAcquire()) {
        // The running program takes the file; without a file there is nothing to hand over.
        if (!given.isEmpty() && instance.HandOver(given))
            return 0;
        ShowInfo(title + QStringLiteral("已在本机运行！"));
        return 0;
    }

    std::unique_ptr<TStartupProbe> probe;
    const QString probeTarget = qEnvironmentVariable("FILORA_STARTUP_PROBE");
    if (!probeTarget.isEmpty()) {
        probe = std::make_unique<TStartupProbe>(probeTarget);
        qApp->installEventFilter(probe.get());
    }

    TFiloraMainForm mainForm;
    if (!mainForm.StartupOk())
        return 1;
    // Without a window manager a maximised window keeps its size: give it the screen first.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    instance.Listen([&mainForm](const QString& path) {
        mainForm.setWindowState((mainForm.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        mainForm.raise();
        mainForm.activateWindow();
        OpenWhenNoDialog(&mainForm, path);
    });
    QTimer::singleShot(0, &mainForm, [given] {
        if (given.isEmpty())
            NewReport();
        else
            OpenGivenFile(given);
    });
    return QApplication::exec();
}
