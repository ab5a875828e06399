#pragma once

#include <QStringList>
#include <QTextStream>

// One subcommand of filora-cli: the arguments after its name; returns the exit code.
struct TCliCommand {
    const char* Name;
    const char* Usage;
    int (*Run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

int RunSql(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCopyTable(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMkConfig(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDfm(const QStringList& args, QTextStream& out, QTextStream& err);
