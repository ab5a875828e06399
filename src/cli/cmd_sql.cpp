/*
 * Runs one SQL statement against a database file and prints the result as tab-separated text.
 * Arguments after DBFILE and STATEMENT must come as "--param VALUE" pairs, which are bound to the
 * statement in order. A statement that is not a query prints "OK" and the value Execute returns. A
 * query prints a header of column names, then one line per row with each cell passed through
 * CellText. Database errors go to err with exit code 1, and usage errors give code 2.
 */
#include <QDateTime>

#include "cli/cli.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/value_text.h"

namespace {

// Null or invalid values print as \N. Doubles, dates and booleans take fixed text forms, and byte
// arrays print as lowercase hex after "0x". Any other type falls through to its string form with
// escapes.
QString CellText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\\N");
    switch (v.typeId()) {
        case QMetaType::Double:
            return JetNumberText(v.toDouble());
        case QMetaType::QDateTime:
            return JetDateText(v.toDateTime());
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QByteArray:
            return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
        default:
            break;
    }
    // The backslash is escaped first so that the backslashes added for tab, newline and return are
    // not doubled again: a real tab becomes \t, while the two characters \t in the text become
    // \\t.
    QString s = v.toString();
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

}  // namespace

int RunSql(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() < 2) {
        err << "用法：filora-cli sql DBFILE STATEMENT [--param VALUE]...\n";
        return 2;
    }
    QVariantList params;
    for (int i = 2; i < args.size(); ++i) {
        // An argument other than "--param", or a final "--param" with no value after it, stops the
        // run with code 2 before the database is opened.
        if (args[i] != u"--param" || i + 1 >= args.size()) {
            err << "多余的参数：" << args[i] << "\n";
            return 2;
        }
        params << args[++i];
    }
    try {
        auto db = TDatabase::Open(args[0]);
        // "-" reads a statement too long for a command line from standard input.
        QString statement = args[1];
        if (statement == u"-") {
            QTextStream in(stdin);
            statement = in.readAll();
        }
        TStatement st = db->Prepare(statement);
        st.BindAll(params);
        if (!st.IsQuery()) {
            out << "OK " << st.Execute() << "\n";
            return 0;
        }
        const TRecordSet rs = st.Fetch();
        QStringList header;
        for (const TColumnInfo& c : rs.Columns())
            header << c.Name;
        out << header.join(u'\t') << "\n";
        QStringList cells;
        for (int r = 0; r < rs.RowCount(); ++r) {
            cells.clear();
            for (int c = 0; c < rs.ColumnCount(); ++c)
                cells << CellText(rs.Value(r, c));
            out << cells.join(u'\t') << "\n";
        }
        return 0;
    } catch (const EDatabaseError& e) {
        // Rows already written to out are flushed before the error message, so they come out ahead
        // of it.
        out.flush();
        err << e.Message() << "\n";
        return 1;
    }
}
