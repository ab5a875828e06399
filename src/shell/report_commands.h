#pragma once

#include <QList>
#include <QString>

#include "workspace/rec_biz_sel_form.h"

class TCaseWindow;
class TTaskPaneContents;
class QWidget;

// What the report-file commands need of the window that runs them: the businesses and the task
// pane's contents it read at start-up, and a parent for dialogs. The main window installs
// itself; without a host the commands work with no businesses and no external programs.
class TReportCommandHost {
  public:
    virtual ~TReportCommandHost() = default;
    virtual QList<TBizListItem> Businesses() const = 0;
    virtual TTaskPaneContents* TaskPaneContents() const = 0;
    virtual QWidget* DialogParent() = 0;
};
void SetReportCommandHost(TReportCommandHost* host);
TReportCommandHost* ReportCommandHost();

// The report-file commands of the main window, the task pane and packaging. Each one that
// changes the open report file first closes the case windows and stops when one refuses.

// Asks for a business and creates a report file for it, or starts the external program
// chosen instead.
void NewReport();
// Creates a report file for the business under its temporary name and opens its case window.
void NewReportFile(int bizId, const QString& bizName);
// Asks for a report file and opens it.
void OpenReportDialog();
// A file given on the command line or handed over by a later start: a delivery package is
// unpacked (as "数据解包" does) and its report file opened; any other file is opened as a
// report file.
void OpenGivenFile(const QString& path);
// Opens a report file when it is one, and enters it into the recent files. A report file made
// by the Windows program (an Access database) is converted first, when the user agrees.
void OpenReportFile(const QString& path);
// Asks whether to convert an Access report file; on yes the original is kept beside it as
// "<name>.bak" and the file takes its place converted. False when it was not converted.
bool ConvertAccessReportFile(const QString& path);
// Opens the case window (the input sheet window) on the report file that RecConn holds.
// Returns the window shown, or null when it could not load (the user has been told why).
TCaseWindow* OpenCaseWindow(int bizId, const QString& path, bool isNew);
// Run when the case window has closed: closes the other windows of the case.
void CaseWindowClose(TCaseWindow* window);

inline const QString kBizTitleWord = QStringLiteral("电子报件数据类型");
