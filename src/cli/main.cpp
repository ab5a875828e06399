/*
 * Entry point of filora-cli. The first argument names a subcommand, which is looked up in a fixed
 * table. The remaining arguments go to that subcommand's run function, together with streams on
 * stdout and stderr, and its return value becomes the exit code. Only "print" gets a GUI
 * application, switched to the offscreen platform unless QT_QPA_PLATFORM is already set; every
 * other command runs on a core application. With no arguments the usage goes to err with code 2,
 * while --help or -h sends it to out with code 0.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "cli/cli.h"

namespace {

// Each entry holds the exact subcommand name, its UTF-8 usage text printed after "filora-cli ",
// and its run function. Table order is both the order of the usage listing and the order of
// lookup, so the first entry with a matching name runs. Continuation lines of a usage text start
// with spaces that line them up under the description column.
const TCliCommand kCommands[] = {
    {"sql",
     "sql DBFILE STATEMENT [--param VALUE]...   运行一条 SQL 语句（值按顺序绑定到 ?；语句为 - "
     "时从标准输入读取）",
     RunSql},
    {"copy-table",
     "copy-table SRCDB DSTDB TABLE [--filter TEXT] [--fields A;B] [--to NAME] [--no-indexes]\n"
     "                                            在两个数据库之间复制表（结构、索引与记录）",
     RunCopyTable},
    {"mkconfig", "mkconfig SRCDIR OUTFILE                   由配置源文件生成配置数据库",
     RunMkConfig},
    {"dfm", "dfm FILE [--json]                         列出窗体设计文件（文本或二进制）的组件树",
     RunDfm},
    {"eval", "eval EXPRESSION [--postfix]               计算数值公式；出错时给出错误与位置",
     RunEval},
    {"format", "format --type N [--format TEXT] VALUE     按数据类型与显示格式输出值", RunFormat},
    {"show", "show REPORT.mdb --home DIR                列出报件文件中每张表单每条记录的字段值",
     RunShow},
    {"fill",
     "fill REPORT.mdb --home DIR [--sheet INSHEETID] [--group GROUPID:N] [--row N|new]\n"
     "                                            FIELDID=VALUE...\n"
     "                                            "
     "按录入的方式填写字段并保存；全部保存或全不保存；\n"
     "                                            --row new 增加一行，所给的值都填入这一行",
     RunFill},
    {"groups",
     "groups REPORT.mdb --home DIR [--add GROUPID [--under N] [--name NAME] |\n"
     "                                            --rename GROUPID N NAME | --delete GROUPID N]\n"
     "                                            列出、增加、改名或删除分组记录",
     RunGroups},
    {"new", "new --home DIR --biz BIZID [--name BASENAME]  为业务新建报件文件并输出其路径",
     RunNewReport},
    {"import-mdb",
     "import-mdb SOURCE.mdb OUT.db [--config]   "
     "把 Access 数据库（Jet 3/4）转换为本程序的数据库文件，输出每张表的行数；\n"
     "                                            --config 并检查其为可用的配置数据库",
     RunImportMdb},
    {"open-check",
     "open-check FILE --home DIR                检查报件文件（含文件完整性）并输出其业务",
     RunOpenCheck},
    {"pack",
     "pack REPORT.mdb [PACKAGE.zip] [--overwrite]  "
     "把报件文件与要件文件夹打包（默认与报件文件同名）",
     RunPack},
    {"unpack",
     "unpack PACKAGE.zip [--overwrite|--skip] [--allow-large]\n"
     "                                            "
     "把电子报件压缩包解到它所在的文件夹（解压后过大时须加 --allow-large）",
     RunUnpack},
    {"docs",
     "docs REPORT.mdb --home DIR [--add NAME FILE...|--batch FILE...|--check]\n"
     "                                            "
     "列出报件的要件与页；添加文件为要件页、按文件名批量添加，或检查附件文件夹",
     RunDocs},
    {"scan",
     "scan --list | scan REPORT.mdb --home DIR --doc NAME [--device D] [--pages N] [--pdf]\n"
     "                                            "
     "列出扫描仪，或把扫描的页加入报件的要件并保存（输出扫描的页数）；--pdf 把扫描的页装订成\n"
     "                                            "
     "一个PDF，作为要件的一页",
     RunScan},
    {"docs-export",
     "docs-export REPORT.mdb --home DIR OUT.xlsx "
     "把报件的要件列表（编号、名称、份数、页数与签字栏）写成Excel工作簿，输出行数",
     RunDocsExport},
    {"print",
     "print REPORT.mdb --home DIR [--sheet PRNSHEETID] --pdf OUT.pdf [--overprint]\n"
     "                                            [--versions all|last]\n"
     "                                            "
     "把输出表单按打印的样子写成PDF（多张表单依次写为 OUT.pdf、OUT-2.pdf …）",
     RunPrint},
    {"coords",
     "coords REPORT.mdb --home DIR --sheet INSHEETID [--group GROUPID:N]\n"
     "                                            "
     "检查表单的界址点坐标，并输出宗地面积",
     RunCoords},
    {"detail",
     "detail REPORT.mdb --home DIR --field INFIELDID [--group GROUPID:N] [--separator S]\n"
     "                                            (--export FILE [--columns A;B] |\n"
     "                                            --import FILE [--sheet-name NAME] [--start N]\n"
     "                                            [--end N] [--map CAPTION=COLUMN...])\n"
     "                                            "
     "把明细表导出为文本文件或Excel工作簿，或从中导入明细行\n"
     "                                            "
     "（S：文本文件的分隔符，默认为逗号）",
     RunDetail},
    {"upload",
     "upload FILE --server ftp://HOST[:PORT]/FOLDER [--user U --password-file F]\n"
     "                                            [--tries N] [--pause MS] [--delete]\n"
     "                                            "
     "把文件上传到文件服务器（断点续传、核对大小、失败重试，失败时不留残余文件）；\n"
     "                                            "
     "--delete 删除服务器上的该文件。退出码：0 完成，1 失败，3 大小不一致，4 取消",
     RunUpload},
    {"verify", "verify PACKAGE.zip                        检查电子报件压缩包：输出 ok 或拒收的原因",
     RunVerify},
    {"report-check",
     "report-check TEMPLATE.xml                 检查报表模板（也可带 1000 字节的存储头部），\n"
     "                                            列出其报表带与引用的字段",
     RunReportCheck},
};

// Every table entry is listed, followed by a note on the --group form that several commands share.
void Usage(QTextStream& err) {
    err << "用法：filora-cli 子命令 参数...\n";
    for (const TCliCommand& c : kCommands)
        err << "  filora-cli " << QString::fromUtf8(c.Usage) << "\n";
    err << "--group GROUPID:N 指分组 GROUPID 的第 N 条记录（groups 列出分组号与记录号）；\n"
           "只写 --group N 也可以，指表单所在分组的第 N 条记录。\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    // No command shows a window: none needs a display. Printing lays out text, for which the
    // fonts of a GUI application are needed; it runs on the screen-less platform.
    const bool lays = argc > 1 && qstrcmp(argv[1], "print") == 0;
    // A platform the user has already set is kept, so print can still be sent to another platform.
    if (lays && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both kinds are held through the QCoreApplication base, and the object lives until main
    // returns.
    std::unique_ptr<QCoreApplication> app = lays ? std::make_unique<QGuiApplication>(argc, argv)
                                                 : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args[0] == u"--help" || args[0] == u"-h") {
        Usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    // takeFirst removes the subcommand name, so the run function sees only its own arguments: "sql
    // a.db -" passes ["a.db", "-"] to RunSql.
    const QString name = args.takeFirst();
    for (const TCliCommand& c : kCommands) {
        if (name == QLatin1String(c.Name)) {
            const int rc = c.Run(args, out, err);
            // Both streams are flushed here so that buffered output is written out before
            // returning.
            out.flush();
            err.flush();
            return rc;
        }
    }
    // An unknown name is reported, followed by the full usage, with code 2.
    err << "不认识的子命令：" << name << "\n";
    Usage(err);
    return 2;
}
