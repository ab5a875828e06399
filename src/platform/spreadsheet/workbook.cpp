/*
 * Holds the parts of workbook reading shared by both formats: choosing a reader from the file's
 * content, cell access with its uncalculated marks, and the texts that numbers, dates and number
 * formats turn into. Open reads the first eight bytes and hands the file to OpenXlsx for a zip
 * signature or to OpenXls for the compound file signature. Readers fill TSheetCells with the texts
 * built by SpreadsheetNumberText and SpreadsheetDateText, choosing between them with
 * NumberFormatKind.
 */
#include "platform/spreadsheet/workbook.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <cmath>

std::unique_ptr<TWorkbook> OpenXlsx(const QString& fileName, QString* error);
std::unique_ptr<TWorkbook> OpenXls(const QString& fileName, QString* error);

QString TSheetCells::Cell(int row, int column) const {
    // Columns past a row's own length, as after trailing empty cells are trimmed, read as empty
    // too.
    if (row < 0 || row >= RowCount() || column < 0 || column >= Rows[row].size())
        return QString();
    return Rows[row][column];
}

void TSheetCells::MarkUncalculated(int row, int column) {
    // One 64-bit key per cell, row * kMaxSheetColumns + column: row 2, column 3 gives 32771; the
    // key is distinct for each cell while column stays below kMaxSheetColumns.
    Uncalculated_.insert(static_cast<qint64>(row) * kMaxSheetColumns + column);
}

bool TSheetCells::IsUncalculated(int row, int column) const {
    return !Uncalculated_.isEmpty() &&
           Uncalculated_.contains(static_cast<qint64>(row) * kMaxSheetColumns + column);
}

QString CellName(int row, int column) {
    return ColumnLetters(column) + QString::number(row + 1);
}

std::unique_ptr<TWorkbook> TWorkbook::Open(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”").arg(fileName);
        return nullptr;
    }
    const QByteArray magic = file.read(8);
    // Closed before the hand-over; each reader opens the file itself.
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return OpenXlsx(fileName, error);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return OpenXls(fileName, error);
    *error = QStringLiteral("文件“%1”不是Excel工作簿").arg(fileName);
    return nullptr;
}

QString SpreadsheetDateText(double serial, bool withDate, bool withTime) {
    // The fraction is rounded to whole seconds before day and time are split, so a time that
    // rounds to 86400 seconds carries into the next day: serial 45000.999999 gives day 45001 and
    // time 00:00:00.
    const double days = std::floor(serial);
    const qint64 seconds = std::llround((serial - days) * 86400.0);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days) + seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds % 86400));
    QStringList parts;
    if (withDate)
        parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    if (withTime)
        parts << time.toString(QStringLiteral("HH:mm:ss"));
    return parts.join(u' ');
}

QString SpreadsheetNumberText(double value) {
    // Whole numbers under 1e15 print as integers, 3.0 as "3"; 1e15 itself takes the 'g' path and
    // prints "1e+15".
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

int NumberFormatKind(int formatID, const QString& code) {
    bool date = false, time = false;
    // The built-in format numbers that show a date; 22 is also counted as a time below.
    if ((formatID >= 14 && formatID <= 17) || formatID == 22 ||
        (formatID >= 27 && formatID <= 36) || (formatID >= 50 && formatID <= 58))
        date = true;
    if ((formatID >= 18 && formatID <= 22) || (formatID >= 45 && formatID <= 47))
        time = true;
    // A code replaces the built-in verdict entirely: "hh:mm" gives 2, because its m sits beside h
    // with no y or d, and "yyyy-mm-dd hh:mm" gives 3.
    if (!code.isEmpty()) {
        // Letters y, m, d, h or s outside quoted texts, bracketed parts and escaped
        // characters.
        date = time = false;
        bool quoted = false;
        int bracket = 0;
        for (int i = 0; i < code.size(); ++i) {
            const QChar c = code[i].toLower();
            if (c == u'"')
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == u'\\')
                ++i;
            else if (c == u'[')
                ++bracket;
            else if (c == u']')
                bracket = bracket > 0 ? bracket - 1 : 0;
            else if (bracket)
                continue;
            else if (c == u'y' || c == u'd' || c == u'm')
                date = true;
            else if (c == u'h' || c == u's')
                time = true;
        }
        // "m" next to h or s means minutes.
        if (time && !code.contains(u'y', Qt::CaseInsensitive) &&
            !code.contains(u'd', Qt::CaseInsensitive))
            date = false;
    }
    return (date ? 1 : 0) | (time ? 2 : 0);
}

QString ColumnLetters(int column) {
    QString letters;
    // Bijective base 26, taking letters from the right: column 27 gives n = 28, first "B", then n
    // = 1 and "A", so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}
