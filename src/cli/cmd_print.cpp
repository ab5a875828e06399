// print: the print sheets of a report file written to PDF as the print window prints them.
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

#include "cli/cli.h"
#include "cli/open_case.h"
#include "platform/db/db_error.h"
#include "platform/office/office_renderer.h"
#include "print/prn_sheet_ctrl.h"

namespace {

// The PDF of the n-th of several sheets: OUT.pdf, OUT-2.pdf, … so that each sheet keeps the
// pages its own printing makes.
QString NumberedPdf(const QString& pdf, int n) {
    // The first sheet keeps the given name; from the second on, the index plus one is appended, so
    // "/tmp/out.pdf" with n 2 becomes "/tmp/out-3.pdf".
    if (n == 0)
        return pdf;
    const QFileInfo info(pdf);
    // A missing suffix falls back to "pdf", so "out" with n 1 gives "out-2.pdf".
    return info.dir().filePath(
        QStringLiteral("%1-%2.%3")
            .arg(info.completeBaseName())
            .arg(n + 1)
            .arg(info.suffix().isEmpty() ? QStringLiteral("pdf") : info.suffix()));
}

}  // namespace

int RunPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Prompts raised while printing are recorded rather than shown, and reported through
    // PrintMessages at the end.
    TScopedPrompts prompts;
    QStringList caseArgs, rest;
    int sheetId = 0;
    QString pdf;
    bool overPrint = false;
    QString versions = QStringLiteral("last");
    // An option without its value, and any argument not recognised here, goes to caseArgs and from
    // there to OpenCase.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--sheet" && i + 1 < args.size()) {
            bool ok = false;
            sheetId = args[++i].toInt(&ok);
            if (!ok) {
                err << "--sheet 需要输出表单编号。\n";
                return 2;
            }
        } else if (a == u"--pdf" && i + 1 < args.size()) {
            pdf = args[++i];
        } else if (a == u"--overprint") {
            overPrint = true;
        } else if (a == u"--versions" && i + 1 < args.size()) {
            versions = args[++i];
            if (versions != u"all" && versions != u"last") {
                err << "--versions 只能是 all 或 last。\n";
                return 2;
            }
        } else {
            caseArgs << a;
        }
    }
    if (pdf.isEmpty()) {
        err << "需要 --pdf 输出文件。\n";
        return 2;
    }
    TOpenedCase c;
    try {
        // Opened for looking only, so printing never writes the report file.
        if (!OpenCase(caseArgs, TAccess::Look, c, rest, err))
            return 1;
        // Whatever OpenCase did not take is an error.
        if (!rest.isEmpty()) {
            err << "多余的参数：" << rest.join(u' ') << "\n";
            return 2;
        }
        TPrnSheetCtrl ctrl;
        // The print controller is pointed at the opened databases and case record, with its window
        // and message boxes turned off.
        ctrl.Context.Main = c.Main.get();
        ctrl.Context.Rec = c.Rec.get();
        ctrl.Context.ShowInWindow = false;
        ctrl.Context.ShowMessages = false;
        ctrl.RecItem.RecID = c.Ctrl->RecItem.RecID;
        ctrl.RecItem.BizID = c.Ctrl->RecItem.BizID;
        ctrl.RecItem.Rights = c.Ctrl->RecItem.Rights;
        ctrl.RecItem.DispName = QFileInfo(c.ReportFile).completeBaseName();
        ctrl.LoadPrnSheets();
        if (ctrl.Count() == 0) {
            err << "未配置可操作的输出表单！\n";
            return 1;
        }
        // The word-processor sheets of the run share one LibreOffice, started once.
        int wordSheets = 0;
        // Counts only the word sheets this run will print, honouring --sheet.
        for (int i = 0; i < ctrl.Count(); ++i)
            if (ctrl.Sheet(i)->IsWordSheet() &&
                (sheetId == 0 || ctrl.Sheet(i)->PrnSheetID() == sheetId))
                ++wordSheets;
        // The renderer is kept running only when more than one word sheet will be printed, and
        // released after the loop.
        TOfficeRenderer::KeepWarm(wordSheets > 1);
        int written = 0;
        int failed = 0;
        for (int i = 0; i < ctrl.Count(); ++i) {
            TCustomPrnSheet* sheet = ctrl.Sheet(i);
            if (sheetId != 0 && sheet->PrnSheetID() != sheetId)
                continue;
            // The sheet is selected before its Active state is read.
            ctrl.SelectPrnSheet(i);
            if (sheet->Active() && versions == u"all")
                sheet->SelectAllVersions();
            if (sheet->Active() && overPrint)
                sheet->SetOverPrint(true);
            // The file number counts failed sheets too, so each PDF name follows the sheet's place
            // among the sheets tried.
            const QString file = NumberedPdf(pdf, written + failed);
            // An inactive sheet fails without writing; an empty ErrorText is reported as the sheet
            // having no form design.
            if (!sheet->Active() || !sheet->WritePdf(file)) {
                err << sheet->PrnSheetID() << '\t' << sheet->Name() << '\t'
                    << (sheet->ErrorText.isEmpty() ? QStringLiteral("没有表单设计，无法输出")
                                                   : sheet->ErrorText)
                    << "\n";
                ++failed;
                continue;
            }
            out << sheet->PrnSheetID() << '\t' << sheet->Name() << '\t' << file << "\n";
            ++written;
        }
        TOfficeRenderer::KeepWarm(false);
        // Without --sheet every sheet is tried and Count is non-zero, so this happens only when
        // --sheet names no sheet of the business.
        if (written + failed == 0) {
            err << "业务没有编号为 " << sheetId << " 的输出表单。\n";
            return 1;
        }
        PrintMessages(*prompts, err);
        // Exit code 1 when any sheet failed, even if others were written.
        return failed == 0 ? 0 : 1;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
