// detail: export a detail table of a report file to a text file or workbook, or import rows
// into it, with the rules and messages of the grid's buttons.
#include <QFileInfo>

#include "cli/cli.h"
#include "cli/open_case.h"
#include "data/app_path.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_ctrl.h"
#include "workspace/detail_io.h"

int RunDetail(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    // Any question raised while the command runs gets "yes" as its default answer, because no
    // window is there to ask it.
    prompts->DefaultAnswer = QStringLiteral("yes");
    TOpenedCase c;
    QStringList rest;
    // Write access is asked for even when only exporting, since the same opened case serves the
    // import path, which saves rows.
    if (!OpenCase(args, TAccess::Write, c, rest, err))
        return 1;
    TInSheetCtrl& ctrl = *c.Ctrl;
    int fieldID = 0;
    QString exportFile, importFile, sheetName, columnList, separator;
    // start and end are used only on import, where they replace the stored row range.
    int start = 1, end = 0;
    TGroupChoice group;
    QStringList maps;
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        const bool more = i + 1 < rest.size();
        if (a == u"--field" && more)
            fieldID = rest[++i].toInt();
        else if (a == u"--export" && more)
            exportFile = rest[++i];
        else if (a == u"--import" && more)
            importFile = rest[++i];
        else if (a == u"--columns" && more)
            columnList = rest[++i];
        else if (a == u"--sheet-name" && more)
            sheetName = rest[++i];
        else if (a == u"--start" && more)
            start = rest[++i].toInt();
        else if (a == u"--end" && more)
            end = rest[++i].toInt();
        else if (a == u"--separator" && more)
            separator = rest[++i];
        else if (a == u"--group" && more) {
            QString error;
            if (!ParseGroupChoice(rest[++i], &group, &error)) {
                err << error << "\n";
                return 2;
            }
        } else if (a == u"--map" && more)
            maps << rest[++i];
        else if (a.contains(u'=') && !maps.isEmpty())
            maps << a;
        else {
            err << "多余的参数：" << a << "\n";
            return 2;
        }
    }
    // The isEmpty values are equal when both files or neither are given. Exactly one of --export
    // and --import is required.
    if (fieldID == 0 || exportFile.isEmpty() == importFile.isEmpty()) {
        err << "需要 --field 字段号，以及 --export 文件 或 --import 文件 之一。\n";
        return 2;
    }
    const TRecordSet owner = ctrl.MainConn().Query(Sql::Sheets::SheetOfField(), {fieldID});
    // If the query returns no row, sheetID stays 0. The field is then refused when IndexOfSheetID
    // gives a negative index.
    const int sheetID = owner.RowCount() ? owner.Value(0, 0).toInt() : 0;
    const int s = ctrl.IndexOfSheetID(sheetID);
    if (s < 0) {
        err << "没有字段 " << fieldID << "\n";
        return 2;
    }
    // The rows belong to the record of the sheet's group asked for, or its first one.
    if (!ShowSheetRecord(ctrl, sheetID, group, err))
        return 2;
    TCustomField* field = ctrl.Sheet(s)->FieldByID(fieldID);
    if (!field || !field->Data()) {
        err << "没有字段 " << fieldID << "\n";
        return 2;
    }
    const QList<TDetailColumn> all = DetailColumns(*field);
    if (!exportFile.isEmpty()) {
        QList<TDetailColumn> chosen;
        // An empty --columns list exports every column. Otherwise each caption is trimmed, and a
        // caption matching several columns adds each of them.
        if (columnList.isEmpty())
            chosen = all;
        for (const QString& caption : columnList.split(u';', Qt::SkipEmptyParts)) {
            bool found = false;
            for (const TDetailColumn& col : all)
                if (col.Caption == caption.trimmed()) {
                    chosen << col;
                    found = true;
                }
            if (!found) {
                err << "没有列“" << caption << "”\n";
                return 2;
            }
        }
        const QString sep = separator.isEmpty() ? u","_qs : separator;
        // The first argument tells CheckExportChoice whether the file is a text file. A non-empty
        // problem is the error. Otherwise error starts empty and only ExportDetailRows fills it.
        const QString problem = CheckExportChoice(!IsWorkbookName(exportFile), sep, chosen.size());
        QString error = problem;
        if (!problem.isEmpty() ||
            !ExportDetailRows(*field->Data(), exportFile, chosen, sep, &error)) {
            err << error << "\n";
            return 1;
        }
        out << "明细导出完成！\n";
        return 0;
    }
    const bool text = !IsWorkbookName(importFile);
    const QString section = field->FieldName;
    const QString ini = SettingsPath() + (text ? kImpTextIni : kImpExcelIni);
    // Import choices are stored per field name, in one settings file for text imports and another
    // for workbooks.
    TImportOptions o = LoadImportOptions(ini, section, text, all);
    o.StartRow = start;
    o.EndRow = end;
    // A separator given replaces the stored choice; without either, the comma.
    if (text && !separator.isEmpty()) {
        // With "--separator ;" only Semi is set. With "--separator |", Other is set and OtherSep
        // holds "|".
        o.Comma = separator == u",";
        o.Semi = separator == u";";
        o.Other = !o.Comma && !o.Semi;
        o.OtherSep = o.Other ? separator : QString();
    } else if (text && o.Separators().isEmpty()) {
        o.Comma = true;
    }
    // When any map is given, only the mapped columns stay selected.
    if (!maps.isEmpty())
        for (TImportColumn& col : o.Columns)
            col.Selected = false;
    for (const QString& m : maps) {
        // The text is split at its first '='. With "A=2", the caption is "A" and the column text
        // is "2". Any further '=' remains in the column text.
        const QString caption = m.section(u'=', 0, 0);
        const QString number = m.section(u'=', 1);
        bool found = false;
        for (TImportColumn& col : o.Columns)
            if (col.Caption == caption) {
                const QString bad = CheckFileColumnText(number);
                if (!bad.isEmpty()) {
                    err << bad << "\n";
                    return 2;
                }
                // Every import column whose caption matches receives the same file column.
                col.FileColumn = number.toInt();
                col.Selected = true;
                found = true;
            }
        if (!found) {
            err << "没有列“" << caption << "”\n";
            return 2;
        }
    }
    if (!text) {
        QString error;
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(importFile, &error);
        if (!book) {
            err << error << "\n";
            return 1;
        }
        const QStringList names = book->SheetNames();
        // With no --sheet-name, the first sheet is used, or -1 when the workbook has none. A name
        // that is not found also gives -1, and that is left for CheckImportOptions to judge.
        o.SheetIndex = sheetName.isEmpty() ? (names.isEmpty() ? -1 : 0) : names.indexOf(sheetName);
    } else if (!QFileInfo::exists(importFile)) {
        err << "选择的文件不存在,请重新选择！\n";
        return 1;
    }
    const QString problem = CheckImportOptions(o, importFile);
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return 1;
    }
    // The options are stored only after they pass the check, so the next import of this field
    // starts from them.
    StoreImportOptions(ini, section, o);
    // Commit is called only when the import did not fail and SaveModified succeeded. On any other
    // path the transaction goes out of scope without Commit.
    TTransaction tx(ctrl.RecConn());
    const TImportResult r = ImportDetailRows(*field, importFile, o);
    bool saved = !r.Failed;
    if (saved) {
        saved = ctrl.SaveModified();
        if (saved)
            tx.Commit();
    }
    // Collected messages go to err even on success. out receives only the number of rows imported.
    PrintMessages(*prompts, err);
    out << r.Imported << "\n";
    return saved ? 0 : 1;
}
