#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "app_path.h"
#include "data_main.h"
#include "db_error.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("电子报件平台"));
    QStringList args = QApplication::arguments();
    SetAppPath(ResolveAppPath(args, QApplication::applicationDirPath()));

    const QString configDb = AppPath() + QLatin1String(kConfigDatabaseName);
    if (!QFileInfo::exists(configDb)) {
        QMessageBox::critical(
            nullptr, QStringLiteral("电子报件平台"),
            QStringLiteral("没有找到配置数据库 %1，程序不能运行。").arg(configDb));
        return 1;
    }
    TDataMain dataMain;
    try {
        dataMain.ConnectMain(configDb);
    } catch (const EDatabaseError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("电子报件平台"), e.Message());
        return 1;
    }
    TFiloraMainForm mainForm;
    mainForm.show();
    return app.exec();
}
