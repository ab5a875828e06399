/*
 * Backs two command-line checks: eval compiles an expression with TEvaluator into postfix text and
 * evaluates it to a number, and format turns a typed value into display text with
 * TqxDisplayFormat. RunFormat relies on ParseValue to turn the command-line text into a QVariant
 * that matches the data type code, and applies the engine's date settings before formatting. Both
 * commands return 0 on success, 1 when the parser, evaluator or formatter rejects the input, and 2
 * on a wrong argument list.
 */
#include <QDateTime>

#include "cli/cli.h"
#include "platform/db/client_data_set.h"
#include "platform/db/value_text.h"
#include "platform/formats/display_format.h"
#include "platform/formats/format_settings.h"
#include "platform/formats/number_format.h"
#include "platform/text/convert.h"
#include "sheets/evaluator.h"

namespace {

// The command-line text of a value as the record set layer would hand it to the formatter.
bool ParseValue(const QString& text, int dataType, QVariant& value) {
    // Each family of data types has its own parser; false means the text is not a value of that
    // type, which RunFormat reports with exit code 1.
    switch (dataType) {
        case ftInteger:
        case ftFloat:
        case ftCurrency:
        case ftBCD: {
            bool ok = false;
            value = text.toDouble(&ok);
            return ok;
        }
        case ftBoolean: {
            // Matching is case-insensitive: "TRUE", "1", "False" and "0" are accepted, "yes" is
            // not.
            const QString t = text.toLower();
            if (t == u"true" || t == u"1")
                value = true;
            else if (t == u"false" || t == u"0")
                value = false;
            else
                return false;
            return true;
        }
        case ftDate:
        case ftDateTime: {
            const QDateTime dt = JetDateFromText(text);
            // The value is stored even when it is invalid; only the return value tells the caller.
            value = dt;
            return dt.isValid();
        }
        case ftTime: {
            // The formats are tried in order, so "08:30:15" matches the first and "08:30" the
            // second.
            for (const char* f : {"HH:mm:ss", "HH:mm"}) {
                const QTime t = QTime::fromString(text, QLatin1String(f));
                if (t.isValid()) {
                    value = t;
                    return true;
                }
            }
            return false;
        }
        default:
            value = text;
            return true;
    }
}

}  // namespace

int RunEval(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    // --postfix may stand anywhere and is removed before the argument count is checked.
    const bool showPostfix = rest.removeAll(QStringLiteral("--postfix")) > 0;
    if (rest.size() != 1) {
        err << "用法：filora-cli eval EXPRESSION [--postfix]\n";
        return 2;
    }
    TEvaluator evaluator;
    QString postfix;
    int pos = 0;
    // On failure pos holds the position the evaluator reports, printed after its error text.
    if (!evaluator.Compile(rest[0], postfix, pos)) {
        err << evaluator.ErrorText() << "（位置 " << pos << "）\n";
        return 1;
    }
    if (showPostfix)
        out << postfix << "\n";
    double value = 0;
    if (!evaluator.Evaluate(postfix, value)) {
        err << evaluator.ErrorText() << "\n";
        return 1;
    }
    out << GeneralNumberText(value) << "\n";
    return 0;
}

int RunFormat(const QStringList& args, QTextStream& out, QTextStream& err) {
    int dataType = -1;
    QString format;
    QStringList values;
    for (int i = 0; i < args.size(); ++i) {
        // A --type or --format in last place has no value and falls through to the values list,
        // which then fails the one-value check.
        if ((args[i] == u"--type" || args[i] == u"--format") && i + 1 < args.size()) {
            if (args[i] == u"--type") {
                bool ok = false;
                dataType = args[++i].toInt(&ok);
                // A non-numeric type becomes -1, so the usage check below rejects it.
                if (!ok)
                    dataType = -1;
            } else {
                format = args[++i];
            }
        } else {
            values << args[i];
        }
    }
    if (dataType < 0 || values.size() != 1) {
        err << "用法：filora-cli format --type N [--format TEXT] VALUE\n";
        return 2;
    }
    QVariant value;
    if (!ParseValue(values[0], dataType, value)) {
        err << "值“" << values[0] << "”不是数据类型 " << dataType << " 的值\n";
        return 1;
    }
    // Print sheets format inside the running sheet engine.
    ApplyEngineDateSettings();
    try {
        out << TqxDisplayFormat::Format(format, dataType, value) << "\n";
    } catch (const EConvertError& e) {
        err << e.Message() << "\n";
        return 1;
    }
    return 0;
}
