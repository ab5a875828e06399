#include <QFile>

#include "cli/cli.h"
#include "platform/report/report.h"

int RunReportCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "用法：filora-cli report-check TEMPLATE.xml\n";
        return 2;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "无法读取报表模板“" << args[0] << "”：" << file.errorString() << "\n";
        return 1;
    }
    // One byte past the bound, so that a larger file is refused by the loader's own message.
    const QByteArray bytes = file.read(kMaxTemplateBytes + kStoredHeaderBytes + 1);
    TReport report;
    QString error;
    // A template as stored in a column has its 1000-byte header; so may another engine's.
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(uchar(bytes[start])))
        ++start;
    const bool stored = TReport::IsStoredTemplate(bytes) ||
                        (bytes.size() > kStoredHeaderBytes && start < bytes.size() &&
                         bytes[start] != '<' && !bytes.startsWith("\xEF\xBB\xBF"));
    const TReportLoadResult result =
        stored ? report.LoadStoredTemplate(bytes, &error) : report.LoadTemplate(bytes, &error);
    if (result == TReportLoadResult::LegacyFormat) {
        err << "“" << args[0] << "”为旧版报表格式，请用本系统的报表模板替换（" << error << "）\n";
        return 1;
    }
    if (result != TReportLoadResult::Ok) {
        err << error << "\n";
        return 1;
    }
    out << "bands:\n";
    for (const QString& band : report.Bands())
        out << "  " << band << "\n";
    out << "fields:\n";
    for (const QString& field : report.FieldReferences())
        out << "  " << field << "\n";
    return 0;
}
