/*
 * A busy window that ShowForm keeps one at a time through the static Shown pointer, after
 * CloseForm has deleted the earlier one. While the form is visible, its application-wide event
 * filter drops keyboard, mouse, touch and tablet input for every object, the form itself included.
 * SetText processes events, so the window paints while the caller keeps the thread busy.
 */
#include "impdoc/views/progress_form.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPointer<TProgressForm>& Shown() {
    // QPointer becomes null when the form is deleted by other means, such as closing it with
    // WA_DeleteOnClose.
    static QPointer<TProgressForm> form;
    return form;
}

QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

TProgressForm::TProgressForm()
    : QDialog(MainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowStaysOnTopHint),
      Label_(new QLabel(this)),
      Bar_(new QProgressBar(this)) {
    // A closed form frees itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("请等待"));
    Label_->setWordWrap(true);
    Label_->setMinimumWidth(300);
    Bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_);
    layout->addWidget(Bar_);
    // The filter sees the events of every object in the application, not only the form's own; the
    // destructor removes it.
    qApp->installEventFilter(this);
}

TProgressForm::~TProgressForm() {
    qApp->removeEventFilter(this);
}

TProgressForm* TProgressForm::ShowForm(const QString& text) {
    // Any earlier form is deleted before the new one is made.
    CloseForm();
    auto* form = new TProgressForm;
    Shown() = form;
    form->adjustSize();
    form->show();
    QRect around;
    if (const QWidget* main = MainWindow())
        around = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    // Placed once shown, when the size of its frame is known.
    QRect frame = form->frameGeometry();
    frame.moveCenter(around.center());
    // With neither a main window nor a screen the rectangle is invalid, and the window stays where
    // the system put it.
    if (around.isValid())
        form->move(frame.topLeft());
    form->SetText(text);
    return form;
}

void TProgressForm::CloseForm() {
    // Freed at once: a deferred delete would leave its filter on the input meanwhile.
    delete Shown().data();
    // Cleared explicitly, so that no form stays tracked after the delete.
    Shown() = nullptr;
}

TProgressForm* TProgressForm::Current() {
    return Shown().data();
}

void TProgressForm::SetText(const QString& text) {
    Label_->setText(text);
    // A range of 0 to 0 turns the bar into a moving busy indicator.
    Bar_->setRange(0, 0);
    // Lets the new text and the bar paint during the caller's work; the filter drops user input
    // meanwhile.
    QCoreApplication::processEvents();
}

QString TProgressForm::Text() const {
    return Label_->text();
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* event) {
    // Input is dropped only while the form is shown; returning true discards the event for every
    // widget.
    if (isVisible() && IsUserInput(event->type()))
        return true;
    return QDialog::eventFilter(watched, event);
}
