#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli.h"

namespace {

const TCliCommand kCommands[] = {
    {"sql", "sql DBFILE STATEMENT [--param VALUE]...   运行一条 SQL 语句（值按顺序绑定到 ?）",
     RunSql},
    {"copy-table",
     "copy-table SRCDB DSTDB TABLE [--filter TEXT] [--fields A;B] [--to NAME] [--no-indexes]\n"
     "                                            在两个数据库之间复制表（结构、索引与记录）",
     RunCopyTable},
    {"mkconfig", "mkconfig SRCDIR OUTFILE                   由配置源文件生成配置数据库",
     RunMkConfig},
    {"dfm", "dfm FILE [--json]                         列出窗体设计文件（文本或二进制）的组件树",
     RunDfm},
};

void Usage(QTextStream& err) {
    err << "用法：filora-cli 子命令 参数...\n";
    for (const TCliCommand& c : kCommands)
        err << "  filora-cli " << QString::fromUtf8(c.Usage) << "\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args[0] == u"--help" || args[0] == u"-h") {
        Usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const TCliCommand& c : kCommands) {
        if (name == QLatin1String(c.Name)) {
            const int rc = c.Run(args, out, err);
            out.flush();
            err.flush();
            return rc;
        }
    }
    err << "不认识的子命令：" << name << "\n";
    Usage(err);
    return 2;
}
