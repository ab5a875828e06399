/*
 * Creates the Qt application and returns RunFilora's result as the exit code.
 */
#include <QApplication>

#include "shell/startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunFilora(QApplication::arguments());
}
