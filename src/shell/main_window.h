#pragma once

#include <QMainWindow>

class QMdiArea;

// The main window: an MDI frame that holds the case windows.
class TFiloraMainForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFiloraMainForm(QWidget* parent = nullptr);
    QMdiArea* MdiArea() const { return MdiArea_; }

  private:
    QMdiArea* MdiArea_ = nullptr;
};
