// Drives the display formats as "filora-cli format" does. The first byte picks the data type;
// the rest is the format text, a line feed, and the value's text. The format text is also
// used as an edit mask for the value.
#include <QString>
#include <QTextStream>
#include <cstddef>
#include <cstdint>

#include "cli/cli.h"
#include "platform/formats/display_format.h"
#include "platform/formats/edit_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const int kTypes[] = {fdtString, fdtInteger, fdtBoolean,  fdtFloat, fdtCurrency,  fdtBCD,
                                 fdtDate,   fdtTime,    fdtDateTime, fdtMemo,  fdtWideString};
    const int type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    const qsizetype split = input.indexOf(u'\n');
    const QString format = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QStringLiteral("1234.5") : input.mid(split + 1);

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = RunFormat({QStringLiteral("--type"), QString::number(type),
                              QStringLiteral("--format"), format, value},
                             out, err);
    if (rc != 0 && rc != 1)
        __builtin_trap();
    volatile qsizetype sink = FormatMaskText(format, value).size();
    (void)sink;
    return 0;
}
