#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

// The busy window: "请等待" with a text and a running bar, on top of everything, while long
// work runs on the user-interface thread. As long as it exists the keyboard and the mouse
// reach no window, so that nothing is started twice while pending events are let through.
// One at a time: showing one frees the one before.
class TProgressForm : public QDialog {
    Q_OBJECT
  public:
    // Shows a new busy window (freeing the one shown before), centred on the main window.
    static TProgressForm* ShowForm(const QString& text = QString());
    // Frees the busy window shown, if any.
    static void CloseForm();
    // The busy window shown, or null.
    static TProgressForm* Current();

    // Shows the text, runs the bar and lets pending events run.
    void SetText(const QString& text);
    QString Text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TProgressForm();
    ~TProgressForm() override;

    QLabel* Label_;
    QProgressBar* Bar_;
};

// Shows the busy window for its lifetime, so that an error on the way closes it too.
class TProgressScope {
  public:
    explicit TProgressScope(const QString& text = QString()) { TProgressForm::ShowForm(text); }
    ~TProgressScope() { TProgressForm::CloseForm(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    void SetText(const QString& text) {
        if (TProgressForm* form = TProgressForm::Current())
            form->SetText(text);
    }
};
