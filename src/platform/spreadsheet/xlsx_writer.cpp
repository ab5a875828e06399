/*
 * Writes .xlsx files through libxlsxwriter in two ways. WriteXlsxTable streams a caption row and
 * data rows as text cells in a single call. TXlsxSheet records column widths, row heights, cells
 * and merged ranges in its lists, and Save writes them all at once. Both paths create a workbook,
 * add one worksheet, build formats, and finish with workbook_close, whose result becomes the error
 * text on failure.
 */
#include "platform/spreadsheet/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>

// One format is shared by every cell. The captions fix the column count, so extra values in a row
// are dropped and short rows are filled with blanks that still carry the text format.
bool WriteXlsxTable(const QString& fileName, const QString& sheetName, const QStringList& captions,
                    const std::vector<QStringList>& rows, QString* error) {
    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    // Rows are written in order, so the library need not keep the sheet in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Constant-memory mode keeps its row data in temporary files in this directory. tmp lives
    // until the function returns, after workbook_close.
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
    // Skipped when there are no captions, since columns - 1 would then not be a valid last column.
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
    // The file is written out only here, so failures to write the target surface as this result.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("保存失败，请检查文件是否正在被编辑！（%1）")
                     .arg(QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

// Widths and heights are only recorded here. Save applies them in the order they were set.
void TXlsxSheet::SetColumnWidth(int column, double width) {
    Widths_.emplace_back(column, width);
}

void TXlsxSheet::SetRowHeight(int row, double points) {
    Heights_.emplace_back(row, points);
}

// A single cell is stored as a one-cell range. Save tells merges apart by their first and last
// positions differing, so a Merge over one cell is written as a plain cell.
void TXlsxSheet::Write(int row, int column, const QString& text, const TXlsxCellStyle& style) {
    Cells_.push_back({row, column, row, column, text, style});
}

void TXlsxSheet::Merge(int firstRow, int firstColumn, int lastRow, int lastColumn,
                       const QString& text, const TXlsxCellStyle& style) {
    Cells_.push_back({firstRow, firstColumn, lastRow, lastColumn, text, style});
}

// Writes the recorded widths, heights and cells into a new workbook. Styles are turned into
// library formats on first use and then reused, so cells with equal styles share one format, found
// by a key built from all seven style fields.
bool TXlsxSheet::Save(const QString& fileName, QString* error) const {
    lxw_workbook* book = workbook_new(QFile::encodeName(fileName).constData());
    if (!book) {
        *error = QStringLiteral("无法创建文件“%1”").arg(fileName);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, Name_.toUtf8().constData());
    // One format per distinct style; the library keeps them until the workbook is closed.
    std::vector<std::pair<QString, lxw_format*>> formats;
    const auto formatOf = [&](const TXlsxCellStyle& s) {
        // Any field added to TXlsxCellStyle must be added to this key, or styles that differ only
        // in that field would share a format.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(s.FontName)
                                .arg(s.FontSize)
                                .arg(static_cast<int>(s.HAlign))
                                .arg(s.VCentre)
                                .arg(s.Borders)
                                .arg(s.Wrap)
                                .arg(s.NumberFormat);
        // Linear search over the distinct styles seen so far.
        for (const auto& [k, f] : formats)
            if (k == key)
                return f;
        lxw_format* f = workbook_add_format(book);
        if (!s.FontName.isEmpty())
            format_set_font_name(f, s.FontName.toUtf8().constData());
        format_set_font_size(f, s.FontSize);
        // General sets no horizontal alignment and leaves the library default.
        if (s.HAlign == TXlsxCellStyle::TAlign::Left)
            format_set_align(f, LXW_ALIGN_LEFT);
        else if (s.HAlign == TXlsxCellStyle::TAlign::Centre)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (s.VCentre)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.Borders)
            format_set_border(f, LXW_BORDER_THIN);
        if (s.Wrap)
            format_set_text_wrap(f);
        if (!s.NumberFormat.isEmpty())
            format_set_num_format(f, s.NumberFormat.toUtf8().constData());
        formats.emplace_back(key, f);
        return f;
    };
    for (const auto& [column, width] : Widths_)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             width, nullptr);
    for (const auto& [row, height] : Heights_)
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row), height, nullptr);
    for (const TCell& c : Cells_) {
        lxw_format* f = formatOf(c.Style);
        const QByteArray text = c.Text.toUtf8();
        // A merged range takes the text and format over the whole range. A lone empty cell is
        // still written as blank so that its borders and format show.
        if (c.LastRow != c.Row || c.LastColumn != c.Column)
            worksheet_merge_range(sheet, static_cast<lxw_row_t>(c.Row),
                                  static_cast<lxw_col_t>(c.Column),
                                  static_cast<lxw_row_t>(c.LastRow),
                                  static_cast<lxw_col_t>(c.LastColumn), text.constData(), f);
        else if (c.Text.isEmpty())
            worksheet_write_blank(sheet, static_cast<lxw_row_t>(c.Row),
                                  static_cast<lxw_col_t>(c.Column), f);
        else
            worksheet_write_string(sheet, static_cast<lxw_row_t>(c.Row),
                                   static_cast<lxw_col_t>(c.Column), text.constData(), f);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("保存失败，请检查文件是否正在被编辑！（%1）")
                     .arg(QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}
