// Drives the sheet evaluator as "filora-cli eval" does: the input is the expression. The same
// input is also computed as a postfix form, which reaches the evaluator's stack with texts
// that Compile would never write.
#include <QString>
#include <QTextStream>
#include <cstddef>
#include <cstdint>

#include "cli/cli.h"
#include "sheets/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = RunEval({input, QStringLiteral("--postfix")}, out, err);
    if (rc != 0 && rc != 1)
        __builtin_trap();
    TEvaluator evaluator;
    double value = 0;
    if (!evaluator.Evaluate(input, value) && evaluator.ErrorText().isEmpty())
        __builtin_trap();  // a failure says why
    return 0;
}
