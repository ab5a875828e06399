#pragma once

#include <QWidget>
#include <functional>

#include "controls/case_window.h"
#include "data/rec_data.h"

class QLabel;

// The case window of a report file while this build has no input sheet window: it shows
// the case (business, file, case number, whether the file is named yet), names the file at
// its first save and discards a never-saved file when closed, as the input sheet window
// does.
class TCasePlaceholderForm : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    explicit TCasePlaceholderForm(QWidget* parent = nullptr);
    ~TCasePlaceholderForm() override;

    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return TCaseWindowKind::InSheet; }
    TRecData& RecData() override { return RecData_; }
    int Setup(int actionTag) override;
    void SetNewFlag(bool isNew) override { NewFlag_ = isNew; }
    bool NewFlag() const override { return NewFlag_; }
    void SetCloseHandler(std::function<void(TCaseWindow*)> handler) override {
        CloseHandler_ = std::move(handler);
    }

    // Names the file when it is new; false when the user cancelled naming.
    bool Save();
    QString DispName() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowCase();

    TRecData RecData_;
    bool NewFlag_ = false;
    std::function<void(TCaseWindow*)> CloseHandler_;
    QLabel* BizLabel_ = nullptr;
    QLabel* FileLabel_ = nullptr;
    QLabel* RecLabel_ = nullptr;
    QLabel* StateLabel_ = nullptr;
};
