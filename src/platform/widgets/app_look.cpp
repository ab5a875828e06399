#include "platform/widgets/app_look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>

namespace {

class TDialogFrames : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // A dialog of no window that the program has not placed is centred on the window
            // in use, not on the screen.
            auto* dialog = qobject_cast<QDialog*>(watched);
            QWidget* over = QApplication::activeWindow();
            if (dialog && dialog->isWindow() && !dialog->parentWidget() &&
                !dialog->testAttribute(Qt::WA_Moved) && over && over != dialog)
                dialog->move(over->frameGeometry().center() - dialog->rect().center());
            return false;
        }
        // The window has just been made and is not on the screen yet: the frame hints go with
        // it from the start, as window managers read them when it is mapped.
        if (event->type() != QEvent::WinIdChange)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        QWindow* window = dialog && dialog->isWindow() ? dialog->windowHandle() : nullptr;
        if (!window)
            return false;
        const Qt::WindowFlags kept =
            window->flags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        const Qt::WindowFlags wanted = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | kept;
        if (window->flags() != wanted)
            window->setFlags(wanted);
        return false;
    }
};

}  // namespace

bool InstallChineseTranslations(const QString& programFolder) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    bool any = false;
    for (const QString& dir : {QDir(programFolder).filePath(QStringLiteral("translations")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        auto* qt = new QTranslator(qApp);
        if (qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(qt);
            any = true;
            break;
        }
        delete qt;
    }
    return any;
}

void UseDialogFrames(QApplication& app) {
    app.installEventFilter(new TDialogFrames(&app));
}
