/*
 * Prints picture pages, each as a QPrinter job of its own. PrintImagePages sorts the pages into
 * missing, not pictures and printable, and shows or asks about the first two through
 * PrintCheckText. It then gets the settings from the printer dialog, a function-local static that
 * SetPrinterDialog can replace. Under a busy window, each job takes those settings and draws its
 * picture scaled by a whole number of printer dots per screen dot.
 */
#include "impdoc/views/page_printing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include "impdoc/views/page_viewer.h"
#include "impdoc/views/progress_form.h"
#include "impdoc/views/viewer_image.h"
#include "platform/ui/prompts.h"

namespace {

bool AskPrinter(QPrinter& printer) {
    // Parented to the active window; the settings chosen are written into `printer`.
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

TPrinterDialog& PrinterDialog() {
    // Created on first use and shared by SetPrinterDialog and PrintImagePages.
    static TPrinterDialog dialog = AskPrinter;
    return dialog;
}

QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

QSize ScreenDpi(QWidget* window) {
    // Looked up in order: the window given, the visible main window, the primary screen, and 96
    // dpi as the last resort.
    if (!window)
        window = MainWindow();
    if (window)
        return QSize(window->logicalDpiX(), window->logicalDpiY());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return QSize(qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY()));
    return QSize(96, 96);
}

// The file of the n-th job (from 0) when the printer writes files: the first takes the name
// chosen, the others a number after it, so that no job overwrites another.
QString JobFileName(const QString& chosen, int job) {
    // With /out/scan.pdf chosen, job 0 writes /out/scan.pdf, job 1 /out/scan-2.pdf and job 2
    // /out/scan-3.pdf; an empty name stays empty for every job.
    if (chosen.isEmpty() || job == 0)
        return chosen;
    const QFileInfo info(chosen);
    const QString numbered = info.completeBaseName() + u'-' + QString::number(job + 1);
    // Without a suffix none is added: /out/scan becomes /out/scan-2.
    return info.dir().filePath(info.suffix().isEmpty() ? numbered
                                                       : numbered + u'.' + info.suffix());
}

// A job takes the printer and settings chosen in the dialog.
void TakeSettings(const QPrinter& chosen, QPrinter& job, int index) {
    job.setOutputFormat(chosen.outputFormat());
    // The printer name is taken over only for native output.
    if (chosen.outputFormat() == QPrinter::NativeFormat)
        job.setPrinterName(chosen.printerName());
    job.setResolution(chosen.resolution());
    job.setPageLayout(chosen.pageLayout());
    job.setFullPage(chosen.fullPage());
    job.setColorMode(chosen.colorMode());
    job.setCopyCount(chosen.copyCount());
    job.setDuplex(chosen.duplex());
    job.setOutputFileName(JobFileName(chosen.outputFileName(), index));
}

// Prints one picture as a job of its own; false on any error.
bool PrintPage(const QPrinter& chosen, const TPrintPage& page, int index, const QSize& screenDpi) {
    const QImage image = LoadViewerImage(page.Path);
    if (image.isNull())
        return false;
    // At HighResolution the job's logical dpi is the printer's own, well above a screen's.
    QPrinter job(QPrinter::HighResolution);
    TakeSettings(chosen, job, index);
    job.setDocName(page.Name);
    QPainter painter;
    // A printer or file that cannot be opened counts as an error.
    if (!painter.begin(&job))
        return false;
    // Whole multiples, so that the dots of the screen become whole blocks of printer dots.
    const int fx = std::max(1, job.logicalDpiX() / std::max(1, screenDpi.width()));
    const int fy = std::max(1, job.logicalDpiY() / std::max(1, screenDpi.height()));
    // Each side is limited to the page on its own, and drawImage scales the picture to fill the
    // target.
    const QRect target(0, 0, std::min(fx * image.width(), job.width()),
                       std::min(fy * image.height(), job.height()));
    painter.drawImage(target, image);
    // end() tells whether the job was completed.
    return painter.end();
}

}  // namespace

TPrinterDialog SetPrinterDialog(TPrinterDialog dialog) {
    // The current dialog is moved out and returned, so that it can be put back later.
    TPrinterDialog previous = std::move(PrinterDialog());
    PrinterDialog() = dialog ? std::move(dialog) : TPrinterDialog(AskPrinter);
    return previous;
}

QString PrintCheckText(const QStringList& missing, const QStringList& unsupported) {
    QString text;
    // Each name goes on a line of its own, with "，" after every name but the last.
    if (!missing.isEmpty())
        text = QStringLiteral("以下文件不存在：\n\r") + missing.join(QStringLiteral("，\n\r"));
    if (!unsupported.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\r");
        text += QStringLiteral("以下格式的文件不支持打印：") + QStringLiteral("\n\r") +
                unsupported.join(QStringLiteral("，\n\r"));
    }
    return text;
}

TPrintOutcome PrintImagePages(const QList<TPrintPage>& pages, QWidget* window) {
    QStringList missing;
    QStringList unsupported;
    QList<TPrintPage> printable;
    for (const TPrintPage& page : pages) {
        if (!QFileInfo(page.Path).isFile())
            missing << page.Name;
        else if (TPageViewer::KindOfFile(page.Path) != TPageViewer::TPageKind::Image)
            unsupported << page.Name;
        else
            printable << page;
    }
    QString text = PrintCheckText(missing, unsupported);
    // With nothing to print, the check is only shown and no question is asked.
    if (printable.isEmpty()) {
        if (!text.isEmpty())
            ShowInfo(text);
        return TPrintOutcome::NothingPrintable;
    }
    if (!text.isEmpty()) {
        text += QStringLiteral("\n\r") + QStringLiteral("是否继续？");
        // Any answer but Yes stops before the printer dialog.
        if (Prompts().Ask(TPromptKind::Confirmation, text, TPromptButtons::YesNo) !=
            TPromptAnswer::Yes)
            return TPrintOutcome::Cancelled;
    }
    QPrinter chosen(QPrinter::HighResolution);
    if (!PrinterDialog()(chosen))
        return TPrintOutcome::Cancelled;

    // Read once, so every job uses the same scale.
    const QSize screenDpi = ScreenDpi(window);
    bool printed = true;
    {
        // The braces bound `busy` to the loop, ending it before any message is shown.
        TProgressScope busy;
        // Counts only the pages sent, so skipped pages leave no gaps in the file numbers.
        int job = 0;
        for (const TPrintPage& page : printable) {
            // A file removed since the check is passed over, as one missing from the start.
            if (!QFileInfo(page.Path).isFile())
                continue;
            busy.SetText(QStringLiteral("正在打印 ") + page.Name);
            // The first failing page stops the rest; jobs already sent are not undone.
            if (!PrintPage(chosen, page, job++, screenDpi)) {
                printed = false;
                break;
            }
        }
    }
    if (!printed) {
        ShowInfo(QStringLiteral("打印不正确，请检查打印机！"));
        return TPrintOutcome::Failed;
    }
    return TPrintOutcome::Printed;
}
