#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "data/app_path.h"
#include "data/data_main.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/widget_prompts.h"
#include "shell/app_title.h"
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

}  // namespace

int RunFilora(const QStringList& arguments) {
    QStringList args = arguments;
    UseWidgetPrompts();
    SetAppPath(ResolveAppPath(args, QCoreApplication::applicationDirPath()));
    TDataMain dataMain;
    const QString title = ApplicationTitle();
    QGuiApplication::setApplicationDisplayName(QString());

    TSingleInstance instance(title);
    if (!instance.TryAcquire()) {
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
    QTimer::singleShot(0, &mainForm, [] { NewReport(); });
    return QApplication::exec();
}
