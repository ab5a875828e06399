// filora-mkconfig SRCDIR OUTFILE: the build's own maker of Filora.MDB, the same code as
// `filora-cli mkconfig`.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/cli.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return RunMkConfig(QCoreApplication::arguments().mid(1), out, err);
}
