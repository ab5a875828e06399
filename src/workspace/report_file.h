#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The life cycle of report files without any window: creating one from the template tables,
// judging an opened one, naming it at its first save, discarding a never-saved one, and the
// list of recent files. The shell's commands and the input sheet window call these; so does
// filora-cli.

// The text SaveReportFileAs returns when the user cancels naming.
inline const QString kSaveCancelledMarker = QStringLiteral("#S#X#B#.#W#L#");

// The registry key of the program and its two subkeys.
QStringList ProgramRegKey();
QStringList RecentFileRegKey();
QStringList TaskPaneRegKey();

// The temporary name of a new report file: the business name and the creation time, in the
// program folder. A name already taken gets a number, so that no file is ever replaced.
QString TempReportFileName(const QString& bizName, const QDateTime& at);

// The attachment folder of a report file: its path without the extension.
QString AttachmentFolderOf(const QString& reportFile);

// Copies the template tables the case of a business needs from the configuration database
// (MainConn) into the report file (RecConn). An error copying the business row is raised;
// a missing template table is passed over.
void CopyTemplateTables(int bizId);

// Creates a report file for a business under its temporary name and connects RecConn to
// it: the template tables, the case row, its public row and the attachment folder. Sets
// CurReportFile. Raises EDatabaseError; a half-made file is removed then.
QString CreateReportFile(int bizId, const QString& bizName);

// The business of the report file that RecConn holds, or 0 when it is no report file; sets
// CurBizName.
int GetReportBizID();

// The case of the report file RecConn holds (the first RecID of toRec, 1 when unreadable).
int ReportRecID();

// Names a new report file at its first save (see the input sheet window): asks for the name,
// moves the file and its attachment folder, and rewrites the page locations. Returns the
// chosen path; empty when the file was named already (isNew false); the cancel marker when
// the user cancelled. When a move fails the old file stays open and the user is asked
// again.
QString SaveReportFileAs(QString& dispName, bool& isNew);

// Removes a never-saved report file and its attachment folder from the program folder.
void DeleteTempReportFile(const QString& dispName, bool isNew);

// The recent-file list in the registry: the path goes to the top, at most nine entries.
void AddRecentFile(const QString& path);
// The existing files of the list, most recent first; creates the key when missing.
QStringList LoadRecentFiles();
