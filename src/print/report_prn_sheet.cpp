/*
 * Report sheet that generates a report from the sheet's data and shows it in a viewer placed in
 * the form's panel. LoadTemplate loads the stored template and gives the report one data pipeline
 * per table, tying detail pipelines to their masters. ShowSheet then picks the main pipeline and
 * generates the report. In automatic mode it prints the result at once; otherwise it hands it to
 * the viewer. Paging and zoom go to the viewer, and each call does nothing while no viewer exists.
 */
#include "print/report_prn_sheet.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/system/host.h"
#include "platform/ui/prompts.h"

TReportPrnSheet::TReportPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId,
                                 QString name, int typeId)
    : TCustomPrnSheet(mode, recId, prnSheetId, std::move(name), typeId),
      Report_(std::make_unique<TReport>()) {}

TReportPrnSheet::~TReportPrnSheet() {
    // The viewer paints the report: it goes first.
    delete Viewer_;
}

void TReportPrnSheet::SetParentControl(QWidget* parent) {
    TCustomPrnSheet::SetParentControl(parent);
    // The viewer is made once, on the first non-null parent; later parents keep the first viewer.
    if (!parent || Viewer_)
        return;
    Viewer_ = new TReportViewer(parent);
    Viewer_->SetZoomMode(1);
    Viewer_->hide();
    if (parent->layout())
        parent->layout()->addWidget(Viewer_);
    // The viewer calls through OnPageChange_, so a handler set later with SetOnPageChange still
    // receives page changes.
    Viewer_->OnPageChange = [this] {
        if (OnPageChange_)
            OnPageChange_();
    };
}

void TReportPrnSheet::ShowView(bool visible) {
    if (Viewer_)
        Viewer_->setVisible(visible);
}

void TReportPrnSheet::ReadDesignLinks() {
    DesignLink_ = Design_.Value(0, QStringLiteral("InSheetIDs")).toString();
}

void TReportPrnSheet::LoadTemplate() {
    // Master links must be set before the pipelines are tied below, since the loop reads each
    // table's Master.
    LinkMasterDetail();
    QString error;
    const QByteArray stored = Design_.Value(0, QStringLiteral("Content")).toByteArray();
    switch (Report_->LoadStoredTemplate(stored, &error)) {
        case TReportLoadResult::Ok:
            break;
        case TReportLoadResult::LegacyFormat:
            // Both load failures throw with the sheet's name in the message, so the sheet does not
            // load.
            throw std::runtime_error(
                (Name() + QStringLiteral("为旧版报表格式，请用本系统的报表模板替换"))
                    .toStdString());
        default:
            throw std::runtime_error(
                (Name() + QStringLiteral("的报表模板不能读取：") + error).toStdString());
    }
    // Pipelines are kept in the same order as Data_, so index i of one matches index i of the
    // other.
    for (const auto& d : Data_) {
        auto pipeline = std::make_unique<TDBPipeline>(d->TableName(), &d->Rows());
        Report_->AddPipeline(pipeline.get());
        Pipelines_.push_back(std::move(pipeline));
    }
    for (size_t i = 0; i < Data_.size(); ++i) {
        TInData* master = Data_[i]->Master;
        if (!master)
            continue;
        // The master's index is found by pointer, and the detail's pipeline is tied to the
        // pipeline at that index.
        for (size_t m = 0; m < Data_.size(); ++m) {
            if (Data_[m].get() == master)
                Pipelines_[i]->SetMasterLink(Pipelines_[m].get(), Data_[i]->MasterField,
                                             Data_[i]->IndexField);
        }
    }
}

void TReportPrnSheet::ShowSheet() {
    // With no section subreport the report needs a main pipeline: the first master table, else the
    // first table of one record; with neither, none is set.
    if (!Report_->HasSectionSubreport()) {
        QString main;
        for (const auto& d : Data_) {
            if (d->IsMaster()) {
                main = d->TableName();
                break;
            }
        }
        if (main.isEmpty()) {
            for (const auto& d : Data_) {
                if (!d->IsMultiRow()) {
                    main = d->TableName();
                    break;
                }
            }
        }
        if (!main.isEmpty())
            Report_->SetMainPipeline(main);
    }
    Report_->SetNoDataBlank();
    Report_->Generate();
    Generated_ = true;
    // In automatic mode the report prints and is never handed to the viewer.
    if (AutoPrintMode()) {
        PrintSheet();
        return;
    }
    if (Viewer_) {
        Viewer_->SetReport(Report_.get());
        Viewer_->SetPageNo(Viewer_->PageCount());
        Viewer_->SetPageNo(1);
    }
}

void TReportPrnSheet::Regenerate() {
    // Only an already generated report is made again, so turning over-print on before the sheet is
    // shown regenerates nothing.
    if (!Generated_)
        return;
    Report_->Generate();
    if (Viewer_)
        Viewer_->Regenerated();
}

void TReportPrnSheet::GotoPage(int how) {
    if (Viewer_)
        Viewer_->GotoPage(how);
}
int TReportPrnSheet::GetPageNo() const {
    return Viewer_ ? Viewer_->PageNo() : 0;
}
void TReportPrnSheet::SetPageNo(int page) {
    if (Viewer_)
        Viewer_->SetPageNo(page);
}
int TReportPrnSheet::PageCount() const {
    // Before the first generation the count is 0, which PageEdited uses as its cap.
    return Generated_ ? Report_->PageCount() : 0;
}
void TReportPrnSheet::SetOnPageChange(std::function<void()> handler) {
    OnPageChange_ = std::move(handler);
}
void TReportPrnSheet::SetZoomMode(int mode) {
    if (Viewer_)
        Viewer_->SetZoomMode(mode);
}
int TReportPrnSheet::GetZoomPercent() const {
    return Viewer_ ? Viewer_->ZoomPercent() : 0;
}
void TReportPrnSheet::SetZoomPercent(int percent) {
    if (Viewer_)
        Viewer_->SetZoomPercent(percent);
}
int TReportPrnSheet::GetZoomMode() const {
    return Viewer_ ? Viewer_->ZoomMode() : 3;
}
bool TReportPrnSheet::GetOverPrint() const {
    return Report_->OverPrint();
}
void TReportPrnSheet::SetOverPrint(bool on) {
    // Setting the same value again skips the regeneration.
    if (Report_->OverPrint() == on)
        return;
    Report_->SetOverPrint(on);
    Regenerate();
}

bool TReportPrnSheet::PrintSheet() {
    // Each print attempt starts with no error; every failure below leaves its text through Fail.
    ErrorText.clear();
    if (GetServiceState(QString(), QStringLiteral("Spooler")) != 4) {
        Fail(SheetProblemText(Name(), QStringLiteral(" Print Spooler服务没有启动,无法打印!")));
        return false;
    }
    const QString printerName = ChoosePrinter(PrinterName);
    if (printerName.isEmpty()) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 没有可用的打印机！")));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    QString error;
    // Copies below 1 print once.
    if (!printer.isValid() || !Report_->Print(printer, qMax(1, Copies), Name(), &error)) {
        Fail(SheetProblemText(Name(), QStringLiteral(" 打印过程出现错误, 请检查打印机设置！")));
        return false;
    }
    return true;
}

bool TReportPrnSheet::WritePdf(const QString& fileName) {
    QString error;
    if (!Report_->WritePdf(fileName, &error)) {
        // The error text is only kept here, never shown as a warning.
        ErrorText = SheetProblemText(Name(), QStringLiteral(" 不能写入PDF：") + error);
        return false;
    }
    return true;
}
