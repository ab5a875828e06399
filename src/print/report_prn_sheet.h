#pragma once

#include <memory>
#include <vector>

#include "print/prn_sheet.h"

class TDBPipeline;
class TReport;
class TReportViewer;

// A print sheet laid out by a report template: the case's tables feed the template's
// pipelines, and the generated pages are shown in a viewer and printed as shown.
class TReportPrnSheet : public TCustomPrnSheet {
  public:
    TReportPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId, QString name,
                    int typeId);
    ~TReportPrnSheet() override;

    void SetParentControl(QWidget* parent) override;
    void GotoPage(int how) override;
    int GetPageNo() const override;
    void SetPageNo(int page) override;
    int PageCount() const override;
    void SetOnPageChange(std::function<void()> handler) override;
    void SetZoomMode(int mode) override;
    int GetZoomPercent() const override;
    void SetZoomPercent(int percent) override;
    int GetZoomMode() const override;
    bool GetOverPrint() const override;
    void SetOverPrint(bool on) override;
    bool PrintSheet() override;
    bool WritePdf(const QString& fileName) override;

    TReport* Report() const { return Report_.get(); }
    TReportViewer* Viewer() const { return Viewer_; }

  protected:
    void LoadTemplate() override;
    void ReadDesignLinks() override;
    void ShowSheet() override;
    void ShowView(bool visible) override;
    void VersionsChanged() override { Regenerate(); }

  private:
    void Regenerate();

    std::unique_ptr<TReport> Report_;
    std::vector<std::unique_ptr<TDBPipeline>> Pipelines_;
    TReportViewer* Viewer_ = nullptr;  // owned by the parent control
    std::function<void()> OnPageChange_;
    bool Generated_ = false;
};
