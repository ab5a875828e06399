/*
 * Declares the table entry that names one filora-cli subcommand and the entry point of each
 * command. Every command has the same signature: it takes the arguments that follow its name,
 * writes results to out and messages to err, and returns the process exit code. Because the
 * signature is shared, any of the functions below can be stored in the Run field.
 */
#pragma once

#include <QStringList>
#include <QTextStream>

// One subcommand of filora-cli: the arguments after its name; returns the exit code.
struct TCliCommand {
    const char* Name;
    const char* Usage;
    // Across the commands shown, 2 mostly means the arguments were refused, 1 means the work
    // failed or found problems, and 0 means success.
    int (*Run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

// Each command reads only its own arguments. Unknown or extra ones are refused with a message on
// err, not ignored.
int RunSql(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCopyTable(const QStringList& args, QTextStream& out, QTextStream& err);
int RunShow(const QStringList& args, QTextStream& out, QTextStream& err);
int RunFill(const QStringList& args, QTextStream& out, QTextStream& err);
int RunGroups(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMkConfig(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDfm(const QStringList& args, QTextStream& out, QTextStream& err);
int RunEval(const QStringList& args, QTextStream& out, QTextStream& err);
int RunFormat(const QStringList& args, QTextStream& out, QTextStream& err);
int RunNewReport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunOpenCheck(const QStringList& args, QTextStream& out, QTextStream& err);
int RunPack(const QStringList& args, QTextStream& out, QTextStream& err);
int RunUnpack(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDocs(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDocsExport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunUpload(const QStringList& args, QTextStream& out, QTextStream& err);
int RunScan(const QStringList& args, QTextStream& out, QTextStream& err);
int RunVerify(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReportCheck(const QStringList& args, QTextStream& out, QTextStream& err);
int RunPrint(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCoords(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDetail(const QStringList& args, QTextStream& out, QTextStream& err);
int RunImportMdb(const QStringList& args, QTextStream& out, QTextStream& err);
