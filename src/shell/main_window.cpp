#include "main_window.h"

#include <QMdiArea>
#include <QStatusBar>

TFiloraMainForm::TFiloraMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("电子报件平台"));
    MdiArea_ = new QMdiArea(this);
    setCentralWidget(MdiArea_);
    statusBar();
    resize(1024, 720);
}
