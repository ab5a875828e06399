#include "platform/spreadsheet/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>

bool WriteXlsxTable(const QString& fileName, const QString& sheetName, const QStringList& captions,
                    const std::vector<QStringList>& rows, QString* error) {
    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    // Rows are written in order, so the library need not keep the sheet in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        *error = QStringLiteral("无法创建文件“%1”").arg(fileName);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format* format = workbook_add_format(book);
    format_set_align(format, LXW_ALIGN_LEFT);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    format_set_num_format(format, "@");
    const int columns = static_cast<int>(captions.size());
    if (columns > 0)
        worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(columns - 1), 15, nullptr);
    auto writeRow = [&](lxw_row_t r, const QStringList& values) {
        for (int c = 0; c < columns; ++c) {
            const QString text = c < values.size() ? values[c] : QString();
            if (text.isEmpty())
                worksheet_write_blank(sheet, r, static_cast<lxw_col_t>(c), format);
            else
                worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c),
                                       text.toUtf8().constData(), format);
        }
    };
    writeRow(0, captions);
    for (size_t i = 0; i < rows.size(); ++i)
        writeRow(static_cast<lxw_row_t>(i + 1), rows[i]);
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("保存失败，请检查文件是否正在被编辑！（%1）")
                     .arg(QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}
