/*
 * Moves the rows of a sheet's detail data to and from files. Export reads the chosen columns of
 * every row into text lists, then writes them as a separated text file, as an .xlsx workbook, or
 * as an .xls made by converting a temporary .xlsx through LibreOffice. Import settings are kept
 * per detail field in an ini section; they are loaded before the dialog, stored after it, and
 * checked before a run. ImportDetailRows reads the file, maps each ticked file column to a field
 * bound to the same detail data, and feeds the rows through TImportRun. TImportRun appends them
 * with controls and scroll events off, and deletes every one of them again when any value is
 * refused.
 */
#include "workspace/detail_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/typed_text.h"
#include "platform/office/office_renderer.h"
#include "platform/settings/ini_file.h"
#include "platform/spreadsheet/text_table.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "platform/ui/prompts.h"
#include "sheets/fields.h"
#include "sheets/sheet.h"
#include "sheets/sheet_data.h"

namespace {

// Finds the field that a column is written into: the first field of the detail field's own sheet,
// other than the detail field itself, that is bound to the same detail data and whose FieldName
// matches without regard to case. It returns null when the sheet is not a TCustomSheet or nothing
// matches; the import reports a null as a missing field on the first row it reaches.
TCustomField* FieldNamed(const TCustomField& detailField, const QString& name) {
    auto* sheet = dynamic_cast<TCustomSheet*>(detailField.Sheet);
    if (!sheet)
        return nullptr;
    for (const auto& f : sheet->Fields)
        if (f.get() != &detailField && f->Data() == detailField.Data() &&
            f->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// The texts of the chosen columns, one list per row, the current row kept.
std::vector<QStringList> RowTexts(TSheetData& data, const QList<TDetailColumn>& columns) {
    std::vector<QStringList> rows;
    TClientDataSet& ds = data.DataSet;
    ds.CheckBrowseMode();
    QList<TField*> fields;
    // A column whose field the data set does not have yields null here and an empty text in every
    // row, so each row still holds as many values as there are captions.
    for (const TDetailColumn& c : columns)
        fields << ds.FindField(c.FieldName);
    // The bookmark is taken before the walk so the row the user was on can be restored afterwards;
    // if that row is no longer valid, the data set stays where the walk ended.
    const TBookmark here = ds.GetBookmark();
    // Controls stay off while First and Next move through every row, so bound views are not
    // repainted once per row; EnableControls at the end turns them back on.
    ds.DisableControls();
    rows.reserve(ds.RecordCount());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (TField* f : fields)
            values << (f ? f->AsString() : QString());
        rows.push_back(values);
    }
    if (ds.BookmarkValid(here))
        ds.GotoBookmark(here);
    ds.EnableControls();
    return rows;
}

// Writes the captions line and then each row as UTF-8, every value followed by the separator (the
// last one too), each line ended by CR LF. With separator ";" and values a and b the line is
// "a;b;" plus CR LF. QSaveFile writes to a side file, so an existing file is replaced only when
// commit succeeds; failing to open and failing to commit give different messages.
bool WriteTextFile(const QString& fileName, const QStringList& captions,
                   const std::vector<QStringList>& rows, const QString& separator, QString* error) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法创建文件“%1”").arg(fileName);
        return false;
    }
    auto line = [&](const QStringList& values) {
        QString text;
        for (const QString& v : values)
            text += v + separator;
        text += QStringLiteral("\r\n");
        file.write(text.toUtf8());
    };
    line(captions);
    for (const QStringList& r : rows)
        line(r);
    if (!file.commit()) {
        *error = QStringLiteral("无法写入文件“%1”").arg(fileName);
        return false;
    }
    return true;
}

}  // namespace

// Returns an empty list when the field's sheet is not a TCustomSheet or the field has no detail
// data. Fields without a FieldName are left out, since rows are read and written by that name.
QList<TDetailColumn> DetailColumns(const TCustomField& detailField) {
    QList<TDetailColumn> columns;
    auto* sheet = dynamic_cast<TCustomSheet*>(detailField.Sheet);
    if (!sheet || !detailField.Data())
        return columns;
    for (const auto& f : sheet->Fields)
        if (f.get() != &detailField && f->Data() == detailField.Data() && !f->FieldName.isEmpty())
            columns.append({f->Caption, f->FieldName});
    return columns;
}

bool IsWorkbookName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ||
           fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

// Checks in this order: a text export needs a separator, then at least one column must be chosen.
// Only the first problem found is returned.
QString CheckExportChoice(bool textFile, const QString& separator, int chosenColumns) {
    if (textFile && separator.isEmpty())
        return QStringLiteral("没有指定分隔符号，无法导出！");
    if (chosenColumns == 0)
        return QStringLiteral("请选择要导出的列！");
    return QString();
}

bool ExportDetailRows(TSheetData& data, const QString& fileName,
                      const QList<TDetailColumn>& columns, const QString& separator,
                      QString* error) {
    // An empty data set is refused before any file is written.
    if (data.DataSet.IsEmpty()) {
        *error = QStringLiteral("明细表数据为空，无法导出！");
        return false;
    }
    QStringList captions;
    for (const TDetailColumn& c : columns)
        captions << c.Caption;
    // The row texts are gathered once, before the format is chosen, so every writer gets the same
    // captions and rows.
    const std::vector<QStringList> rows = RowTexts(data, columns);
    // Any name that does not end in .xls or .xlsx is written as text, whatever its suffix.
    if (!IsWorkbookName(fileName))
        return WriteTextFile(fileName, captions, rows, separator, error);
    if (fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return WriteXlsxTable(fileName, kExportSheetName, captions, rows, error);
    // The legacy format has no writer here: LibreOffice turns the workbook into it.
    if (!TOfficeRenderer::Available()) {
        *error = QStringLiteral("未安装LibreOffice，无法写入.xls格式，请选择.xlsx格式");
        return false;
    }
    // The temporary folder and the .xlsx inside it are removed when work goes out of scope, on
    // every return path below.
    QTemporaryDir work;
    const QString xlsx = work.filePath(QStringLiteral("export.xlsx"));
    if (!work.isValid() || !WriteXlsxTable(xlsx, kExportSheetName, captions, rows, error))
        return false;
    QFile in(xlsx);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件“%1”").arg(xlsx);
        return false;
    }
    QByteArray xls;
    // The bytes read back from the temporary .xlsx go to the converter as xlsx input, with Excel
    // 97 output under the xls suffix; a false return ends the export.
    if (!TOfficeRenderer::ConvertFile(in.readAll(), QStringLiteral("xlsx"),
                                      QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"),
                                      &xls, error))
        return false;
    QSaveFile out(fileName);
    // A short write or a failed commit leaves any existing target as it was, because QSaveFile
    // replaces the target only on commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(xls) != xls.size() || !out.commit()) {
        *error = QStringLiteral("保存失败，请检查文件是否正在被编辑！");
        return false;
    }
    return true;
}

// ---- settings -------------------------------------------------------------------------------

QString TImportOptions::Separators() const {
    // Each ticked kind adds its characters in the order comma, semicolon, other. OtherSep may hold
    // several characters, and each one counts as a separator. Comma plus Other with "|" gives
    // ",|"; nothing ticked gives an empty string, which the checks refuse.
    QString s;
    if (Comma)
        s += u',';
    if (Semi)
        s += u';';
    if (Other)
        s += OtherSep;
    return s;
}

// Counts the ticked columns; storing compares this count with the stored ImpCol keys, and the
// checks require it to be above zero.
int TImportOptions::SelectedCount() const {
    int n = 0;
    for (const TImportColumn& c : Columns)
        n += c.Selected ? 1 : 0;
    return n;
}

TImportOptions LoadImportOptions(const QString& iniFile, const QString& section, bool text,
                                 const QList<TDetailColumn>& columns) {
    TImportOptions o;
    o.Text = text;
    // Every current detail column starts unticked with no file column. The stored section can only
    // tick columns that exist now: columns since removed from the sheet drop out, and new ones
    // start unticked.
    for (const TDetailColumn& c : columns)
        o.Columns.append({c.Caption, c.FieldName, 0, false});
    if (!QFileInfo::exists(iniFile)) {
        QFile create(iniFile);
        create.open(QIODevice::WriteOnly);  // a file that cannot be made leaves the defaults
    }
    const TIniFile ini(iniFile);
    if (!ini.Sections().contains(section, Qt::CaseInsensitive))
        return o;
    // SectionFound is set only here, so it tells the caller whether the values came from the file
    // or are the defaults.
    o.SectionFound = true;
    o.StartRow = ini.ReadInteger(section, QStringLiteral("StartRow"), 1);
    o.EndRow = ini.ReadInteger(section, QStringLiteral("EndRow"), 0);
    // Separator flags are read only for text imports, matching StoreImportOptions, which writes
    // them only for text.
    if (text) {
        o.Comma = ini.ReadInteger(section, QStringLiteral("CommaCheck"), 0) == 1;
        o.Semi = ini.ReadInteger(section, QStringLiteral("SemiCheck"), 0) == 1;
        o.Other = ini.ReadInteger(section, QStringLiteral("OtherSepCheck"), 0) == 1;
        o.OtherSep = ini.ReadString(section, QStringLiteral("OtherSep"));
    }
    static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
    // The number in an ImpCol key is not used; a value is matched by its caption alone. The
    // caption is everything before the last underscore and the file column is the trailing digits:
    // "Unit_Price_12" gives caption "Unit_Price" and column 12. A value without an underscore or
    // without trailing digits ticks nothing, and every column with that caption gets ticked.
    for (const QString& key : ini.ReadSection(section)) {
        if (!key.startsWith(QStringLiteral("ImpCol"), Qt::CaseInsensitive))
            continue;
        const QString value = ini.ReadString(section, key);
        const int cut = value.lastIndexOf(u'_');
        if (cut < 0)
            continue;
        const QString caption = value.left(cut);
        const auto m = trailingDigits.match(value);
        for (TImportColumn& c : o.Columns)
            if (c.Caption.compare(caption, Qt::CaseInsensitive) == 0 && m.hasMatch()) {
                c.FileColumn = m.captured(1).toInt();
                c.Selected = true;
            }
    }
    return o;
}

bool StoreImportOptions(const QString& iniFile, const QString& section,
                        const TImportOptions& options) {
    TIniFile ini(iniFile);
    // An existing section is kept as it is, and true is returned without writing, when its start
    // row, end row and count of ImpCol keys all equal the new ones. Then a change that keeps the
    // number of ticked columns and both rows leaves the stored file columns and separators as they
    // were.
    if (ini.Sections().contains(section, Qt::CaseInsensitive)) {
        int stored = 0;
        for (const QString& key : ini.ReadSection(section))
            stored += key.startsWith(QStringLiteral("ImpCol"), Qt::CaseInsensitive) ? 1 : 0;
        if (ini.ReadInteger(section, QStringLiteral("StartRow"), 1) == options.StartRow &&
            ini.ReadInteger(section, QStringLiteral("EndRow"), 0) == options.EndRow &&
            stored == options.SelectedCount())
            return true;
        // Erasing first drops the ImpCol keys of columns no longer ticked, which plain overwriting
        // would leave in the section.
        ini.EraseSection(section);
    }
    ini.WriteInteger(section, QStringLiteral("StartRow"), options.StartRow);
    ini.WriteInteger(section, QStringLiteral("EndRow"), options.EndRow);
    if (options.Text) {
        ini.WriteInteger(section, QStringLiteral("CommaCheck"), options.Comma ? 1 : 0);
        ini.WriteInteger(section, QStringLiteral("SemiCheck"), options.Semi ? 1 : 0);
        ini.WriteInteger(section, QStringLiteral("OtherSepCheck"), options.Other ? 1 : 0);
        if (options.Other)
            ini.WriteString(section, QStringLiteral("OtherSep"), options.OtherSep);
    }
    // Keys are numbered by the column's position in the list, not by a running count. Ticking the
    // 2nd and 5th columns writes ImpCol2 and ImpCol5, each holding caption, underscore and file
    // column, such as "Amount_3".
    for (int i = 0; i < options.Columns.size(); ++i) {
        const TImportColumn& c = options.Columns[i];
        if (c.Selected)
            ini.WriteString(section, QStringLiteral("ImpCol%1").arg(i + 1),
                            c.Caption + u'_' + QString::number(c.FileColumn));
    }
    // Only this step's result is returned; false means the file could not be written.
    return ini.UpdateFile();
}

// ---- checks ---------------------------------------------------------------------------------

QString CheckFileColumnText(const QString& text) {
    // The text is trimmed before parsing, so " 7 " passes, while "0", "1001", "3.5" and "abc" all
    // get the message.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 1000)
        return QStringLiteral("列序号应为1至1000的正整数");
    return QString();
}

// The checks run in a fixed order and return the first problem: worksheet, separators, row range,
// the text file's start line, each ticked column, and finally that at least one column is ticked.
QString CheckImportOptions(const TImportOptions& o, const QString& fileName) {
    if (!o.Text && o.SheetIndex < 0)
        return QStringLiteral("请选择工作表！");
    if (o.Text && o.Separators().isEmpty())
        return QStringLiteral("没有指定分隔符号，无法导入！");
    if (o.StartRow < 0 || o.EndRow < 0)
        return QStringLiteral("导入的起始行和结束行都不能小于零！");
    // EndRow 0 means up to the end, so only a non-zero end is compared: start 5 with end 3 is
    // refused, while start 5 with end 0 passes.
    if (o.EndRow != 0 && o.EndRow < o.StartRow)
        return QStringLiteral("结束行不能小于起始行！");
    int startColumns = 0;
    if (o.Text) {
        QStringList lines;
        QString error;
        if (!ReadTextLines(fileName, &lines, &error))
            return error;
        // The file is read here only to count its lines and the start line's columns. A start row
        // past the last line is refused with the line count.
        if (lines.size() < o.StartRow)
            return QStringLiteral("起始行不能大于文件的总行数%1").arg(lines.size());
        // Columns of the start line are counted as follows: every separator character adds one,
        // and a non-blank tail after the last separator adds one more. "a,b,c" with "," gives 2 +
        // 1 = 3, "a,b," gives 2, and a start row of 0 uses an empty line and gives 0.
        const QString start = o.StartRow >= 1 ? lines[o.StartRow - 1] : QString();
        const QString seps = o.Separators();
        int last = -1;
        for (int i = 0; i < start.size(); ++i)
            if (seps.contains(start[i])) {
                ++startColumns;
                last = i;
            }
        if (!start.mid(last + 1).trimmed().isEmpty())
            ++startColumns;
    }
    for (const TImportColumn& c : o.Columns) {
        if (!c.Selected)
            continue;
        // A ticked column without a file column is refused with a message that names its caption,
        // worded for text or workbook files.
        if (c.FileColumn <= 0)
            return o.Text
                       ? QStringLiteral("请指定") + c.Caption +
                             QStringLiteral("列与文本文件中的哪一列对应")
                       : QStringLiteral("请指定") + c.Caption + QStringLiteral("列与Exce对应的列");
        if (o.Text && c.FileColumn > startColumns + 1)
            return QStringLiteral("对应列不能超过文本文件起始行的总列数%1").arg(startColumns);
    }
    if (o.SelectedCount() == 0)
        return QStringLiteral("请选择要导入的列！");
    return QString();
}

// ---- import ---------------------------------------------------------------------------------

namespace {

// The rows taken in one import, so that a refused value takes them all back.
class TImportRun {
  public:
    // Starting the run settles the data set into browse mode, saves MaxDetailNum for Undo to put
    // back, turns scroll events and controls off, and tells the sheet host, if there is one, which
    // data the row run is on.
    TImportRun(TCustomField& detail, TSheetData& data) : Detail_(detail), Data_(data) {
        Data_.DataSet.CheckBrowseMode();
        MaxDetailNum_ = Data_.MaxDetailNum;
        // Entering each new row would refresh the sheet and its details once per row.
        Data_.SetScrollEvents(false);
        Data_.DataSet.DisableControls();
        Host_ = Detail_.Sheet ? Detail_.Sheet->SheetHost() : nullptr;
        if (Host_)
            Host_->BeginRowRun(&Data_);
    }
    // Ending the run releases the host, turns scroll events and controls back on, and moves to the
    // first row, whether the rows were kept or undone.
    ~TImportRun() {
        if (Host_)
            Host_->EndRowRun();
        Data_.SetScrollEvents(true);
        Data_.DataSet.EnableControls();
        Data_.DataSet.First();
    }

    // Writes one row; false with the reason (column number from 1, message) when a value is
    // refused, and nothing of the row stays.
    bool AddRow(const QList<QPair<TCustomField*, QString>>& values, int* badColumn, QString* reason,
                const QList<int>& fileColumns) {
        // Every value is first checked against its column's type without touching the data set, so
        // a refused value never leaves a half-filled row behind.
        for (int i = 0; i < values.size(); ++i) {
            TField* column = values[i].first->OwnColumn();
            const TTypedValue v = column ? TypedValue(*column, values[i].second) : TTypedValue{};
            // A field without its own column is refused too. badColumn gets the file column, not
            // the position in values.
            if (!column || !v.Ok()) {
                *badColumn = fileColumns[i];
                *reason = column ? v.Error : QStringLiteral("没有对应的数据列");
                return false;
            }
        }
        TClientDataSet& ds = Data_.DataSet;
        try {
            ds.Append();
            // New-record defaults are applied before the values, so a field given a value
            // overrides its default and fields left out keep it.
            Data_.ApplyNewRecordDefaults();
            for (int i = 0; i < values.size(); ++i) {
                TCustomField* f = values[i].first;
                TField* column = f->OwnColumn();
                // The read-only flags of both the field and its column are cleared only for the
                // write and restored after it, also when WriteText throws, so imported values can
                // fill columns the user cannot edit.
                const bool fieldRO = f->ReadOnly, columnRO = column->ReadOnly;
                f->ReadOnly = false;
                column->ReadOnly = false;
                try {
                    *badColumn = fileColumns[i];
                    // badColumn is set before each write, so an exception from that write reports
                    // its file column. It is set back to 0 before Post, so a failure at Post
                    // reports column 0.
                    f->WriteText(values[i].second);
                } catch (...) {
                    f->ReadOnly = fieldRO;
                    column->ReadOnly = columnRO;
                    throw;
                }
                f->ReadOnly = fieldRO;
                column->ReadOnly = columnRO;
            }
            *badColumn = 0;
            // The bookmark is taken after Post, while the posted row is current, so Undo can find
            // the row again.
            ds.Post();
            Added_.push_back(ds.GetBookmark());
            return true;
        } catch (const EDatabaseError& e) {
            *reason = e.Message();
        } catch (const EAbort&) {
            *reason = QStringLiteral("数据不符合表的定义");
        }
        // Only EDatabaseError and EAbort become a reason; any other exception leaves AddRow. A row
        // still being entered is cancelled, so nothing of it stays.
        if (ds.State() != TDataSetState::Browse)
            ds.Cancel();
        return false;
    }

    // Takes back every row of this import.
    void Undo() {
        // Any row still being entered is dropped before the deletes start.
        TClientDataSet& ds = Data_.DataSet;
        if (ds.State() != TDataSetState::Browse)
            ds.Cancel();
        // Deleting is allowed for the undo even when the data forbids it, and the previous setting
        // is put back afterwards.
        const bool allow = Data_.AllowDelete;
        Data_.AllowDelete = true;
        // Rows are deleted newest first. A bookmark that is no longer valid is skipped rather than
        // stopping the undo.
        for (auto it = Added_.rbegin(); it != Added_.rend(); ++it)
            if (ds.BookmarkValid(*it)) {
                ds.GotoBookmark(*it);
                ds.Delete();
            }
        Data_.AllowDelete = allow;
        // MaxDetailNum goes back to its value at the start of the run, as if no row had been
        // added.
        Data_.MaxDetailNum = MaxDetailNum_;
        Added_.clear();
    }

    int Count() const { return static_cast<int>(Added_.size()); }

  private:
    TCustomField& Detail_;
    TSheetData& Data_;
    TSheetHost* Host_ = nullptr;
    int MaxDetailNum_ = 0;
    std::vector<TBookmark> Added_;
};

}  // namespace

TImportResult ImportDetailRows(TCustomField& detailField, const QString& fileName,
                               const TImportOptions& o,
                               const std::function<bool(int done, int total)>& progress) {
    TImportResult result;
    TSheetData* data = detailField.Data();
    // A field without detail data fails at once, with no message.
    if (!data) {
        result.Failed = true;
        return result;
    }
    // The file's rows as values; for a text file the lines, split per row below.
    QStringList lines;
    TSheetCells cells;
    QString error;
    if (o.Text) {
        if (!ReadTextLines(fileName, &lines, &error)) {
            Prompts().Message(TPromptKind::Error, error, QStringLiteral("错误"));
            result.Failed = true;
            return result;
        }
    } else {
        // Workbooks are read in one go into cells from the worksheet chosen by index. The workbook
        // is closed again at the end of this block.
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(fileName, &error);
        if (!book || !book->ReadSheet(o.SheetIndex, &cells, &error)) {
            ShowWarning(error);
            result.Failed = true;
            return result;
        }
    }
    QList<TCustomField*> fields;
    QList<int> fileColumns;
    // fields and fileColumns run in parallel: position i holds the field and the file column of
    // the i-th ticked column. A field that is not found stays null, so the first row read can
    // report it along with its column.
    for (const TImportColumn& c : o.Columns)
        if (c.Selected) {
            fields << FieldNamed(detailField, c.FieldName);
            fileColumns << c.FileColumn;
        }
    // A start row below 1 is read as 1.
    const int start = std::max(1, o.StartRow);
    int end = o.EndRow;
    // With EndRow 0, a text import runs to the last line. A workbook import advances end from the
    // start row for as long as the first-column cell of row end (counted from 1) holds text or an
    // uncalculated formula.
    if (end == 0) {
        if (o.Text) {
            end = static_cast<int>(lines.size());
        } else {
            end = start;
            while (!cells.Cell(end - 1, 0).isEmpty() || cells.IsUncalculated(end - 1, 0))
                ++end;
        }
    }
    // total is the row count shown as progress. An end before the start gives 0, and the loop does
    // not run.
    const int total = std::max(0, end - start + 1);
    // The run ends (the grid shown again, the totals computed) before the closing message.
    auto running = std::make_unique<TImportRun>(detailField, *data);
    TImportRun& run = *running;
    const QString fileLabel = QFileInfo(fileName).fileName();
    for (int row = start; row <= end; ++row) {
        // Progress is asked before each row, with the number of rows done so far. A false answer
        // stops the loop, and the rows already added stay.
        if (progress && !progress(row - start, total)) {
            result.Cancelled = true;
            break;
        }
        QStringList values;
        if (o.Text) {
            // Running past the last line of a text file ends the import as a success: the rows so
            // far are kept and the warning gives their count.
            if (row > lines.size()) {
                result.Imported = run.Count();
                running.reset();
                running.reset();
                ShowWarning(QStringLiteral("已读到文件尾，共导入%1行数据。").arg(result.Imported));
                return result;
            }
            const QString& line = lines[row - 1];
            // A blank line asks whether to go on: No ends the loop and keeps the rows added, Yes
            // skips the line.
            if (line.trimmed().isEmpty()) {
                if (Prompts().Ask(TPromptKind::Confirmation,
                                  QStringLiteral("第%1行没有数据，是否继续？").arg(row),
                                  TPromptButtons::YesNo) == TPromptAnswer::No)
                    break;
                continue;
            }
            values = SplitAtAny(line, o.Separators());
        } else if (row - 1 < cells.RowCount()) {
            values = cells.Rows[row - 1];
        }
        QList<QPair<TCustomField*, QString>> take;
        QList<int> takeColumns;
        int badColumn = 0;
        QString reason;
        // Each ticked column is taken in turn. The first problem found ends the row, with
        // badColumn set to that file column, and later columns are not looked at.
        for (int i = 0; i < fields.size(); ++i) {
            const int c = fileColumns[i];
            if (!fields[i]) {
                badColumn = c;
                reason = QStringLiteral("没有对应的字段");
                break;
            }
            // A formula cell saved without its result cannot be imported; the message names the
            // cell and asks for the file to be saved again.
            if (!o.Text && cells.IsUncalculated(row - 1, c - 1)) {
                badColumn = c;
                reason = QStringLiteral(
                             "单元格%1是公式，文件中没有保存它的计算结果"
                             "（请用Excel或WPS打开该文件并保存后再导入）")
                             .arg(CellName(row - 1, c - 1));
                break;
            }
            // A text line with too few values is an error, while a workbook row shorter than the
            // column is treated as an empty cell.
            if (c > values.size()) {
                if (o.Text) {
                    badColumn = c;
                    reason = QStringLiteral("该行只有%1列").arg(values.size());
                    break;
                }
                continue;
            }
            const QString v = values[c - 1];
            // Empty values are left out, so those fields keep their new-record defaults.
            if (v.isEmpty())
                continue;
            take.append({fields[i], v});
            takeColumns << c;
        }
        // A row with no problem and nothing to take is skipped. Workbook imports ask first, and No
        // ends the loop while keeping the rows added; a text line holding only separators is
        // skipped without a question.
        if (badColumn == 0 && take.isEmpty()) {
            if (!o.Text && Prompts().Ask(TPromptKind::Information,
                                         QStringLiteral("第%1为空，是否继续？").arg(row),
                                         TPromptButtons::YesNo) == TPromptAnswer::No)
                break;
            continue;
        }
        // A row with a problem found while reading never reaches AddRow. Both that case and a
        // refused AddRow lead to the undo below.
        if (badColumn == 0 && run.AddRow(take, &badColumn, &reason, takeColumns))
            continue;
        // Every row of this import is deleted and the run is ended before the warning, so the
        // table is shown as it was. A badColumn of 0 means the row was refused when it was posted.
        run.Undo();
        running.reset();
        const QString head =
            o.Text ? QStringLiteral("第%1行数据不正确，可能是分隔符设置错误。").arg(row)
                   : QStringLiteral("第%1行数据不正确！").arg(row);
        ShowWarning(head +
                    QStringLiteral("\r\n文件“%1”第%2行第%3列：%4\r\n本次导入的数据已全部撤销。")
                        .arg(fileLabel)
                        .arg(row)
                        .arg(badColumn)
                        .arg(reason));
        result.Failed = true;
        return result;
    }
    result.Imported = run.Count();
    running.reset();
    // The final progress call, with done equal to total, is made only when the import was not
    // cancelled.
    if (progress && !result.Cancelled)
        progress(total, total);
    ShowInfo(o.Text ? QStringLiteral("导入结束，共导入%1行数据！").arg(result.Imported)
                    : QStringLiteral("导入结束，共导入%1行数据。").arg(result.Imported));
    return result;
}
