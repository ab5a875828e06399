// filora-cli new and open-check: report files without a window.
#include <QCoreApplication>
#include <QFileInfo>

#include "cli/cli.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "workspace/report_file.h"

namespace {

// Connects the configuration database of the program folder named by --home.
bool OpenHome(QStringList& args, QTextStream& err, TDataMain& data) {
    // The program folder is resolved from the arguments, falling back to the executable's folder;
    // args is passed by reference, so callers parse it only after this call.
    SetAppPath(ResolveAppPath(args, QFileInfo(QCoreApplication::applicationFilePath()).path()));
    const QString configDb = AppPath() + QLatin1String(kConfigDatabaseName);
    // A missing configuration database stops the command before any connection is tried.
    if (!QFileInfo(configDb).isFile()) {
        err << "数据文件不存在，请与软件供应者联系！（" << configDb << "）\n";
        return false;
    }
    try {
        data.ConnectMain(configDb);
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return false;
    }
    return true;
}

// A base name names a file of the program folder and nothing else.
bool IsPlainBaseName(const QString& name) {
    // Rejects the empty name, "." and "..", both kinds of separator and an embedded NUL: "a/b" and
    // "..\\x" fail, "case01" passes.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

int RunNewReport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    TDataMain data;
    if (!OpenHome(args, err, data))
        return 1;
    // bizId 0 stands for "not given", so --biz 0 also gets the usage message.
    int bizId = 0;
    QString baseName;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--biz" && i + 1 < args.size()) {
            bool ok = false;
            bizId = args[++i].toInt(&ok);
            if (!ok) {
                err << "业务号必须是整数：" << args[i] << "\n";
                return 2;
            }
        } else if (args[i] == u"--name" && i + 1 < args.size()) {
            baseName = args[++i];
        } else {
            err << "不认识的参数：" << args[i] << "\n";
            return 2;
        }
    }
    if (bizId == 0) {
        err << "用法：filora-cli new --home DIR --biz BIZID [--name BASENAME]\n";
        return 2;
    }
    // isNull separates an absent --name from an empty one: an empty --name is set but empty and is
    // rejected here.
    if (!baseName.isNull() && !IsPlainBaseName(baseName)) {
        err << "文件名称“" << baseName << "”不能含有路径，请只给出文件名（不含扩展名）。\n";
        return 2;
    }
    // The reserved name is matched case-insensitively, so "filora" is refused too.
    if (!baseName.isNull() && baseName.compare(QLatin1String("Filora"), Qt::CaseInsensitive) == 0) {
        err << "Filora.mdb为系统保留文件名，不能用于电子报件文件，请重新选择文件名！\n";
        return 1;
    }
    const QString target = WorkPath() + baseName + QStringLiteral(".mdb");
    // Either NAME.mdb or a bare NAME in the work folder blocks the name.
    if (!baseName.isNull() &&
        (QFileInfo::exists(target) || QFileInfo::exists(WorkPath() + baseName))) {
        err << "文件" << target << "已经存在，不会覆盖。\n";
        return 1;
    }
    QString bizName;
    try {
        // The business must exist in the configuration database; its name goes into the new file.
        const TRecordSet biz = OpenMainSQL(Sql::Businesses::NameOf(), {bizId});
        if (biz.RowCount() == 0) {
            err << "配置库中没有业务 " << bizId << "。\n";
            return 1;
        }
        bizName = biz.Value(0, 0).toString();
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
    QString path;
    try {
        path = CreateReportFile(bizId, bizName);
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
    // Without --name the file keeps the name CreateReportFile gave it.
    if (!baseName.isNull()) {
        // Named the way the first save names a file: through the naming routine, answered
        // with the chosen path.
        TScopedPrompts prompts;
        // The scripted prompts answer the first question with the target path and any further
        // question with "cancel".
        prompts->Answers << target;
        prompts->DefaultAnswer = QStringLiteral("cancel");
        QString dispName = QFileInfo(path).fileName();
        bool isNew = true;
        const QString named = SaveReportFileAs(dispName, isNew);
        // An empty result or the cancel marker means naming failed; prompts other than the save
        // question are printed, and the file stays under its first path, which is reported.
        if (named.isEmpty() || named == kSaveCancelledMarker) {
            for (const TScriptedPrompts::TRecord& r : prompts->Records) {
                if (r.Kind != u"save")
                    err << r.Text << "\n";
            }
            err << "报件文件已建立，但没有命名：" << path << "\n";
            return 1;
        }
        path = named;
    }
    // The path is printed absolute, whether named or not.
    out << QFileInfo(path).absoluteFilePath() << "\n";
    return 0;
}

int RunOpenCheck(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    TDataMain data;
    if (!OpenHome(args, err, data))
        return 1;
    // After OpenHome only the file path may be left.
    if (args.size() != 1) {
        err << "用法：filora-cli open-check FILE --home DIR\n";
        return 2;
    }
    const QString path = args[0];
    if (!QFileInfo(path).isFile()) {
        // open-check reports its findings on out rather than err, with exit code 1.
        out << "文件" << path << "不存在！\n";
        return 1;
    }
    try {
        // The file is connected for looking; IntegrityProblems lists any damage found, printed
        // joined with a full-width semicolon.
        data.ConnectRec(path, TDataMain::TRecUse::Look);
        const QStringList damage = data.RecConn()->IntegrityProblems();
        if (!damage.isEmpty()) {
            out << "报件文件已损坏：" << damage.join(u'；') << "\n";
            return 1;
        }
    } catch (const EDatabaseError& e) {
        out << e.Message() << "\n";
        return 1;
    }
    const int bizId = GetReportBizID();
    // A business ID of zero or less marks a file that is not a report file.
    if (bizId <= 0) {
        out << kNotReportFileText << "\n";
        return 1;
    }
    // Prints "BIZID<TAB>business name".
    out << bizId << "\t" << CurBizName() << "\n";
    return 0;
}
