#include "platform/spreadsheet/workbook.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <cmath>

std::unique_ptr<TWorkbook> OpenXlsx(const QString& fileName, QString* error);
std::unique_ptr<TWorkbook> OpenXls(const QString& fileName, QString* error);

QString TSheetCells::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= Rows[row].size())
        return QString();
    return Rows[row][column];
}

std::unique_ptr<TWorkbook> TWorkbook::Open(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”").arg(fileName);
        return nullptr;
    }
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return OpenXlsx(fileName, error);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return OpenXls(fileName, error);
    *error = QStringLiteral("文件“%1”不是Excel工作簿").arg(fileName);
    return nullptr;
}

QString SpreadsheetDateText(double serial, bool withDate, bool withTime) {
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
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString ColumnLetters(int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}
