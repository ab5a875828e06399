/*
 * Reads a text file for an import and splits its lines into values. ReadTextLines drops a
 * byte-order mark, decodes as UTF-8, falls back to GB18030 only when UTF-8 reports an error,
 * rejects text holding NUL characters, then makes every line end LF and splits. SplitAtAny cuts
 * one line at any of the separator characters.
 */
#include "platform/spreadsheet/text_table.h"

#include <QFile>
#include <QStringDecoder>

bool ReadTextLines(const QString& fileName, QStringList* lines, QString* error, QString* encoding) {
    lines->clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件正在使用");
        return false;
    }
    if (file.size() > kMaxTextTableBytes) {
        *error = QStringLiteral("文本文件“%1”超过%2MB，无法导入")
                     .arg(fileName)
                     .arg(kMaxTextTableBytes / (1024 * 1024));
        return false;
    }
    QByteArray data = file.readAll();
    QString text;
    QString used = QStringLiteral("UTF-8");
    // The mark is removed before decoding, so it never shows up as a character at the start of the
    // first line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(data);
    if (utf8.hasError()) {
        // GB18030 covers GBK, so GBK files decode through it; a replacement character in the
        // result still counts as failure.
        QStringDecoder gbk("GB18030", QStringDecoder::Flag::Stateless);
        if (!gbk.isValid()) {
            *error = QStringLiteral("文本文件“%1”不是UTF-8编码，且无法按GBK读取").arg(fileName);
            return false;
        }
        text = gbk.decode(data);
        used = QStringLiteral("GBK");
        if (gbk.hasError() || text.contains(QChar::ReplacementCharacter)) {
            *error = QStringLiteral("文本文件“%1”既不是UTF-8编码也不是GBK编码").arg(fileName);
            return false;
        }
    }
    if (text.contains(QChar(0))) {
        *error = QStringLiteral("文本文件“%1”含有二进制数据，不是文本文件").arg(fileName);
        return false;
    }
    // CR LF goes first; otherwise it would turn into two line ends and an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only one final line end is dropped, so "a\nb\n" gives two lines and "a\n\n" gives "a" and an
    // empty line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    *lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    if (encoding)
        *encoding = used;
    return true;
}

// Neighbouring separators give empty values and a trailing one gives an empty last value: "a;" at
// ";" gives "a" and "".
QStringList SplitAtAny(const QString& line, const QString& separators) {
    QStringList values;
    const QStringView text(line);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (separators.contains(text[i])) {
            values << text.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    values << text.mid(start).trimmed().toString();
    return values;
}
