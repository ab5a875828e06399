#include <QFile>

#include "cli/cli.h"
#include "data/config_check.h"
#include "platform/access/access_import.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

// import-mdb SOURCE.mdb OUT.db [--config]: the tables of an Access database as a database
// file of ours, one line per table ("name<TAB>rows"); with --config the result is checked as
// a configuration database and kept only when it passes.
int RunImportMdb(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList files;
    bool config = false;
    for (const QString& a : args) {
        if (a == u"--config")
            config = true;
        else
            files << a;
    }
    if (files.size() != 2) {
        err << "用法：filora-cli import-mdb SOURCE.mdb OUT.db [--config]\n";
        return 2;
    }
    const TAccessImport import = ImportAccessDatabase(files[0], files[1]);
    if (!import.Ok()) {
        err << import.Error << "\n";
        return 1;
    }
    for (const TAccessTable& t : import.Tables)
        out << t.Name << '\t' << t.Rows << '\n';
    if (!config)
        return 0;
    try {
        TConfigCheck check;
        {
            const std::unique_ptr<TDatabase> db =
                TDatabase::Open(files[1], TDatabase::TOpenMode::ReadOnly);
            check = CheckConfigDatabase(*db);
        }
        out << "设计\t" << check.Designs << '\n';
        for (const QString& m : check.Missing)
            err << "缺少配置表或视图：" << m << '\n';
        for (const QString& d : check.BadDesigns)
            err << "表单设计无法读取：" << d << '\n';
        if (check.Ok())
            return 0;
    } catch (const EDatabaseError& e) {
        err << e.Message() << '\n';
    }
    // Not a configuration database the program can use: nothing is left under the name.
    QFile::remove(files[1]);
    return 1;
}
