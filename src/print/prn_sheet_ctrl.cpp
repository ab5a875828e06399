/*
 * Builds the print sheets of the case held in RecItem and switches the shown one. LoadPrnSheets
 * reads the business's sheet rows from the configuration database. It makes a word-processor sheet
 * or a report sheet per row and copies the row's print right, auto-print flag, printer and copies
 * onto it. SelectPrnSheet activates the chosen sheet before it deactivates the previous one, and
 * warns when the chosen one stays inactive.
 */
#include "print/prn_sheet_ctrl.h"

#include "data/data_main.h"
#include "data/queries.h"
#include "platform/ui/prompts.h"
#include "print/report_prn_sheet.h"
#include "print/word_prn_sheet.h"

TPrnSheetCtrl::TPrnSheetCtrl() = default;
TPrnSheetCtrl::~TPrnSheetCtrl() = default;

void TPrnSheetCtrl::LoadPrnSheets() {
    // Starting over drops every earlier sheet, so no sheet counts as current until SelectPrnSheet
    // picks one.
    Sheets_.clear();
    Current_ = -1;
    const TRecordSet rows = OpenSQL(Sql::Print::SheetsOfBusiness(), Context.Main, {RecItem.BizID});
    for (int r = 0; r < rows.RowCount(); ++r) {
        const int id = rows.Value(r, QStringLiteral("PrnSheetID")).toInt();
        const QString name = rows.Value(r, QStringLiteral("PrnSheetName")).toString();
        const int type = rows.Value(r, QStringLiteral("PrnSheetTypeID")).toInt();
        std::unique_ptr<TCustomPrnSheet> sheet;
        if (type == TCustomPrnSheet::kWordSheetType)
            sheet = std::make_unique<TWordPrnSheet>(&Context, RecItem.RecID, id, name);
        else
            sheet = std::make_unique<TReportPrnSheet>(&Context, RecItem.RecID, id, name, type);
        const int security = rows.Value(r, QStringLiteral("PrnSecurityID")).toInt();
        // The print right is bit 4 of the case's rights.
        sheet->PrintDisabled = ((RecItem.Rights >> 3) & 1) == 0 || security == 1;
        sheet->AutoPrintAllowed = security == 4;
        sheet->PrinterName = rows.Value(r, QStringLiteral("DefaultPrintName")).toString();
        // A stored 0 or negative copy count becomes 1.
        sheet->Copies = qMax(1, rows.Value(r, QStringLiteral("DefaultPrnPages")).toInt());
        sheet->SetParentControl(ParentControl);
        Sheets_.push_back(std::move(sheet));
    }
}

void TPrnSheetCtrl::SelectPrnSheet(int index) {
    // Selecting the current sheet again, or an index out of range, changes nothing.
    if (index == Current_ || index < 0 || index >= Count())
        return;
    TCustomPrnSheet* previous = Current();
    Current_ = index;
    TCustomPrnSheet* sheet = Sheet(index);
    // The new sheet is activated before the old one is deactivated.
    if (!sheet->Active())
        sheet->SetActive(true);
    if (previous && previous != sheet)
        previous->SetActive(false);
    // A sheet still inactive after SetActive(true) failed to load; its own error text is shown, or
    // the no-design message when it has none.
    if (!sheet->Active() && Context.ShowMessages)
        ShowWarning(
            sheet->ErrorText.isEmpty()
                ? SheetProblemText(sheet->Name(), QStringLiteral("没有表单设计，无法预览！"))
                : sheet->ErrorText);
}
