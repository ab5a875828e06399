#pragma once

#include <QDialog>
#include <QImage>
#include <atomic>
#include <functional>

#include "platform/scan/scanner.h"

class QPushButton;

// The scanning notice: "正在进行扫描……" while a scan runs, with a button that stops it. The
// user cannot close it; it closes when the scan has ended.
class TImpDocScanForm : public QDialog {
    Q_OBJECT
  public:
    explicit TImpDocScanForm(QWidget* parent = nullptr);
    // Set once "取消" was pressed; the scan stops at its next page.
    std::atomic<bool> CancelRequested{false};
    QPushButton* CancelButton() const { return Cancel_; }
    // The scan has ended: the notice may close, and does.
    void Finish();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    bool MayClose_ = false;
    QPushButton* Cancel_;
};

// Scans with the notice showing. The device works on a thread of its own, so that the windows
// repaint; each page reaches `page` on this thread, in order, before the notice closes. A
// missing scanner or a failing one is told ("扫描仪输入设备还没有配置，请先配置扫描仪",
// "找不到扫描仪!请确定扫描仪已正确连接并已准备好"); the pages that arrived before a failure
// have been handed over all the same.
TScanOutcome ScanWithNotice(QWidget* parent, const TScanSettings& settings,
                            const std::function<void(const QImage&)>& page);
