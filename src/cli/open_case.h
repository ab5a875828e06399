#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_ctrl.h"

// A report file opened with the configuration of a program folder, its case loaded.
struct TOpenedCase {
    std::unique_ptr<TDatabase> Main, Rec;
    std::unique_ptr<TInSheetCtrl> Ctrl;
    QString ReportFile;
};

enum class TAccess { Look, Write };

// Opens "REPORT.mdb --home DIR" of the arguments; the other arguments go to rest. False with
// the reason written to err.
bool OpenCase(const QStringList& args, TAccess access, TOpenedCase& c, QStringList& rest,
              QTextStream& err);
// The group record of "--group GROUPID:N", the form of every command; "--group N" alone, as
// coords and detail took it first, leaves the group to the sheet's own (GroupID 0).
struct TGroupChoice {
    int GroupID = 0;
    int Record = 0;  // 0: none given
};
// False with the reason in error.
bool ParseGroupChoice(const QString& text, TGroupChoice* choice, QString* error);

// Shows a sheet and, for a sheet of a group, one record of the group: the one chosen, or the
// first when none is. A group named that is not the sheet's is refused. False with the reason
// written to err.
bool ShowSheetRecord(TInSheetCtrl& ctrl, int sheetID, const TGroupChoice& choice, QTextStream& err);
// The messages the command's prompts recorded.
void PrintMessages(const TScriptedPrompts& prompts, QTextStream& err);
// A value on one line of tab-separated output.
QString Escaped(QString s);
