/*
 * copy-table: takes three plain arguments (source database, destination database, table) and a few
 * options. It opens both databases, prints the text that CopyTable returns, and turns a database
 * error into exit code 1.
 */
#include "cli/cli.h"
#include "data/table_copy.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

int RunCopyTable(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList plain;
    QString filter, fields, to;
    bool indexes = true;
    // An option that needs a value but comes last has no value to take. It falls through to the
    // "--" branch and is refused as unknown.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--filter" && hasValue)
            filter = args[++i];
        else if (a == u"--fields" && hasValue)
            fields = args[++i];
        else if (a == u"--to" && hasValue)
            to = args[++i];
        else if (a == u"--no-indexes")
            indexes = false;
        else if (a.startsWith(u"--")) {
            err << "不认识的选项：" << a << "\n";
            return 2;
        } else
            plain << a;
    }
    // Exactly three plain words are needed. "a b" or "a b c d" both print the usage and return 2.
    if (plain.size() != 3) {
        err << "用法：filora-cli copy-table SRCDB DSTDB TABLE [--filter TEXT] [--fields A;B] [--to "
               "NAME] [--no-indexes]\n";
        return 2;
    }
    try {
        auto src = TDatabase::Open(plain[0]);
        auto dst = TDatabase::Open(plain[1]);
        out << CopyTable(*src, *dst, plain[2], indexes, filter, fields, to) << "\n";
        return 0;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
