#pragma once

#include <QDialog>

class QLabel;

// The about box: borderless, over a picture, with the rights notice, the operating system
// and the physical memory. Any click (or a key) closes it.
class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* OsLabel() const { return OsLabel_; }
    QLabel* MemoryLabel() const { return MemoryLabel_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* OsLabel_ = nullptr;
    QLabel* MemoryLabel_ = nullptr;
};

// The name and version of the operating system.
QString OsVersionText();
// Kilobytes with thousands separators followed by " KB".
QString MemoryText(qint64 kilobytes);
// The total physical memory in kilobytes, 0 when unknown.
qint64 PhysicalMemoryKB();
