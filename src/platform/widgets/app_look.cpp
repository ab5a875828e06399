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
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        // The window exists now: its frame hints change without hiding it.
        if (QWindow* w = dialog->windowHandle()) {
            const Qt::WindowFlags wanted = Qt::Dialog | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            const Qt::WindowFlags kept =
                w->flags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            if (w->flags() != (wanted | kept))
                w->setFlags(wanted | kept);
        }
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
