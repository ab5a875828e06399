#include "data/app_path.h"

#include <QDir>

namespace {
QString gAppPath;
}

QString AppPath() {
    return gAppPath;
}

void SetAppPath(const QString& folder) {
    QString p = QDir(folder).absolutePath();
    if (!p.endsWith(u'/'))
        p += u'/';
    gAppPath = p;
}

QString ResolveAppPath(QStringList& arguments, const QString& executableDir) {
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--home" && i + 1 < arguments.size()) {
            const QString dir = arguments[i + 1];
            arguments.remove(i, 2);
            return dir;
        }
        if (arguments[i].startsWith(QLatin1String("--home="))) {
            const QString dir = arguments[i].mid(7);
            arguments.removeAt(i);
            return dir;
        }
    }
    const QString env = qEnvironmentVariable("FILORA_HOME");
    if (!env.isEmpty())
        return env;
    return executableDir;
}
