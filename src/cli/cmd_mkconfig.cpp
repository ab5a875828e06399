/*
 * Builds the configuration database from SRCDIR into OUTFILE, printing OUTFILE on success, exit
 * code 2 on a wrong argument count and 1 on EConfigSourceError.
 */
#include "cli/cli.h"
#include "data/config_builder.h"

int RunMkConfig(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2) {
        err << "用法：filora-cli mkconfig SRCDIR OUTFILE\n";
        return 2;
    }
    try {
        BuildConfigDatabase(args[0], args[1]);
        out << args[1] << "\n";
        return 0;
    } catch (const EConfigSourceError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
