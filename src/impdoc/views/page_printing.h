#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// A page to print: its file, and its name as the user knows it.
struct TPrintPage {
    QString Path;
    QString Name;
};

// Asks for the printer and its settings; false when cancelled. The default is the print
// dialog; tests set one that prints to PDF files.
using TPrinterDialog = std::function<bool(QPrinter& printer)>;
// Replaces the printer dialog; null puts the default back. Returns the one replaced.
TPrinterDialog SetPrinterDialog(TPrinterDialog dialog);

// What is said before printing about pages that cannot be printed: those whose file is
// missing, and those that are no picture. Empty when there are none.
QString PrintCheckText(const QStringList& missing, const QStringList& unsupported);

enum class TPrintOutcome { Printed, NothingPrintable, Cancelled, Failed };

// Prints the picture pages, each as a print job of its own, at the size they have on the
// screen of `window` (the main window when null). Pages that are missing or no picture are
// named first: with nothing left to print that is all, otherwise the user is asked whether
// to go on. Then the printer dialog; the busy window says which page is printing; an error
// stops and is reported.
TPrintOutcome PrintImagePages(const QList<TPrintPage>& pages, QWidget* window = nullptr);
