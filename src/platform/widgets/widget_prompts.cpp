/*
 * Implements the program's prompts (messages, questions, text input, file and folder choosers and
 * the busy cursor) with Qt dialogs. Each prompt is modal and runs its dialog through exec() or a
 * static QFileDialog/QInputDialog call. Its parent comes from Parent(), so it opens over the
 * active window or the visible main window. Messages and questions first get their line ends
 * normalised by Lines(). A message that IsLongText judges too big goes to the scrolling
 * TLongMessageBox instead of a QMessageBox. UseWidgetPrompts installs these dialogs as the default
 * prompts through a factory.
 */
#include "platform/widgets/widget_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The caption used by Message and Ask whenever the caller passes an empty one.
const QString kTitle = QStringLiteral("电子报件平台");

// A message box grows with its text until it passes the screen's edges and is pushed into
// its top-left corner; texts as long as these (a database error with its SQL, say) are shown
// in a box of a fixed size that scrolls.
constexpr qsizetype kLongTextChars = 400;
// IsLongText calls a text long past either limit. For example, 12 short lines (11 breaks, under
// 400 characters) get a normal box, while 16 lines (15 breaks) scroll.
constexpr qsizetype kLongTextLines = 15;

// Messages written for the Windows boxes end their lines with "\r\n", "\n\r" or a lone
// "\r"; a Qt box breaks lines at "\n" only.
QString Lines(QString text) {
    // "\r\n" and "\n\r" are turned into one "\n" before lone "\r" is replaced; in the other order
    // each pair would become two breaks, an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool IsLongText(const QString& text) {
    // Runs after Lines(), so only "\n" counts as a break; 401 characters on one line are long, and
    // so are 15 breaks even in a short text.
    return text.size() > kLongTextChars || text.count(u'\n') >= kLongTextLines;
}

// The box of a long message: its icon, the text to scroll through and copy, and "确定".
class TLongMessageBox : public QDialog {
  public:
    TLongMessageBox(QStyle::StandardPixmap icon, const QString& caption, const QString& text,
                    QWidget* parent)
        : QDialog(parent) {
        setWindowTitle(caption);
        auto* body = new QHBoxLayout;
        // StandardIcon answers SP_CustomBase for Plain messages, which get no icon label.
        if (icon != QStyle::SP_CustomBase) {
            auto* picture = new QLabel;
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            picture->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
            body->addWidget(picture, 0, Qt::AlignTop);
        }
        // The text view is read-only but still selectable, so the message can be copied.
        auto* view = new QPlainTextEdit(text);
        view->setObjectName(QStringLiteral("MessageText"));
        view->setReadOnly(true);
        // SQL and paths have long runs without spaces.
        view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        body->addWidget(view, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(body, 1);
        layout->addWidget(buttons);
        // Without a parent the primary screen is used, and without any screen a 1024×768 area.
        const QScreen* scr = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect area = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
        // As tall as the text needs, up to three quarters of the screen, and centred on the
        // window it belongs to.
        const int width = std::min(640, area.width() * 3 / 4);
        const QRect needed =
            QFontMetrics(view->font())
                .boundingRect(QRect(0, 0, width - 90, 1 << 20), Qt::TextWrapAnywhere, text);
        // 110 pixels are added for the button row and margins; a text needing 300 pixels on a
        // 1040-high area gives 410, inside the range of 180 to 780.
        resize(width, std::clamp(needed.height() + 110, 180, area.height() * 3 / 4));
        const QRect around = parent ? parent->window()->frameGeometry() : area;
        QRect placed = rect();
        placed.moveCenter(around.center());
        // Kept on the screen when the window it belongs to is small or near an edge.
        placed.moveLeft(std::clamp(placed.left(), area.left(),
                                   std::max(area.left(), area.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), area.top(),
                                  std::max(area.top(), area.bottom() - placed.height() - 40)));
        move(placed.topLeft());
    }
};

// The windows' own dialogs.
class TWidgetPrompts : public TPrompts {
  public:
    void Message(TPromptKind kind, const QString& message, const QString& caption) override {
        const QString text = Lines(message);
        if (IsLongText(text)) {
            // Long messages take the QStyle pixmap variant of the icon, since this box is not a
            // QMessageBox.
            TLongMessageBox box(StandardIcon(kind), caption.isEmpty() ? kTitle : caption, text,
                                Parent());
            box.exec();
            return;
        }
        QMessageBox box(Icon(kind), caption.isEmpty() ? kTitle : caption, text, QMessageBox::Ok,
                        Parent());
        // Replaces Qt's own (possibly translated) text of the OK button with the program's
        // wording.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }
    TPromptAnswer Ask(TPromptKind kind, const QString& question, TPromptButtons buttons,
                      const QString& caption) override {
        const QString text = Lines(question);
        QMessageBox::StandardButtons set;
        // The box gets exactly the buttons of the requested set, and each is renamed below.
        switch (buttons) {
            case TPromptButtons::Ok:
                set = QMessageBox::Ok;
                break;
            case TPromptButtons::OkCancel:
                set = QMessageBox::Ok | QMessageBox::Cancel;
                break;
            case TPromptButtons::YesNo:
                set = QMessageBox::Yes | QMessageBox::No;
                break;
            case TPromptButtons::YesCancel:
                set = QMessageBox::Yes | QMessageBox::Cancel;
                break;
            case TPromptButtons::YesNoCancel:
                set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
                break;
        }
        QMessageBox box(Icon(kind), caption.isEmpty() ? kTitle : caption, text, set, Parent());
        const struct {
            QMessageBox::StandardButton Button;
            const char* Text;
        } kTexts[] = {{QMessageBox::Ok, "确定"},
                      {QMessageBox::Cancel, "取消"},
                      {QMessageBox::Yes, "是(&Y)"},
                      {QMessageBox::No, "否(&N)"}};
        // box.button() is null for buttons not in this box, so only those present are renamed.
        for (const auto& t : kTexts) {
            if (QAbstractButton* b = box.button(t.Button))
                b->setText(QString::fromUtf8(t.Text));
        }
        // exec() returns the standard button clicked; any other result, Cancel included, is
        // answered as Cancel.
        switch (box.exec()) {
            case QMessageBox::Ok:
                return TPromptAnswer::Ok;
            case QMessageBox::Yes:
                return TPromptAnswer::Yes;
            case QMessageBox::No:
                return TPromptAnswer::No;
            default:
                return TPromptAnswer::Cancel;
        }
    }
    // `value` is both the initial text and the result, and it is overwritten only when the dialog
    // is accepted.
    bool Input(const QString& caption, const QString& label, QString& value) override {
        bool ok = false;
        const QString v =
            QInputDialog::getText(Parent(), caption, label, QLineEdit::Normal, value, &ok);
        if (ok)
            value = v;
        return ok;
    }
    QString OpenFile(const QString& caption, const QString& folder,
                     const QString& filter) override {
        return QFileDialog::getOpenFileName(Parent(), caption, folder, filter);
    }
    QStringList OpenFiles(const QString& caption, const QString& folder,
                          const QString& filter) override {
        return QFileDialog::getOpenFileNames(Parent(), caption, folder, filter);
    }
    QString SaveFile(const QString& caption, const QString& fileName, const QString& filter,
                     const QString& defaultSuffix) override {
        // Both paths skip the overwrite question, so callers must check for an existing file
        // themselves.
        if (defaultSuffix.isEmpty())
            return QFileDialog::getSaveFileName(Parent(), caption, fileName, filter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        // The directory is left empty here and set below from `fileName`.
        QFileDialog dialog(Parent(), caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(defaultSuffix);
        const QFileInfo proposed(fileName);
        // A name ending in "/" is a folder to open in; otherwise it is split, so "/data/out.xml"
        // opens "/data" with "out.xml" proposed.
        dialog.setDirectory(fileName.endsWith(u'/') ? fileName : proposed.absolutePath());
        if (!fileName.endsWith(u'/'))
            dialog.selectFile(proposed.fileName());
        // Returns the first file chosen, or an empty string when the dialog is cancelled.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QString ChooseFolder(const QString& caption, const QString& folder) override {
        return QFileDialog::getExistingDirectory(Parent(), caption, folder);
    }
    void Busy(bool on) override {
        // Qt stacks override cursors, so each Busy(true) must be matched by one Busy(false).
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

  private:
    // Error maps to Critical and Confirmation to Question; the return after the switch covers
    // values outside the enumeration.
    static QMessageBox::Icon Icon(TPromptKind kind) {
        switch (kind) {
            case TPromptKind::Information:
                return QMessageBox::Information;
            case TPromptKind::Warning:
                return QMessageBox::Warning;
            case TPromptKind::Error:
                return QMessageBox::Critical;
            case TPromptKind::Confirmation:
                return QMessageBox::Question;
            case TPromptKind::Plain:
                return QMessageBox::NoIcon;
        }
        return QMessageBox::NoIcon;
    }
    static QStyle::StandardPixmap StandardIcon(TPromptKind kind) {
        switch (kind) {
            case TPromptKind::Information:
                return QStyle::SP_MessageBoxInformation;
            case TPromptKind::Warning:
                return QStyle::SP_MessageBoxWarning;
            case TPromptKind::Error:
                return QStyle::SP_MessageBoxCritical;
            case TPromptKind::Confirmation:
                return QStyle::SP_MessageBoxQuestion;
            case TPromptKind::Plain:
                break;
        }
        return QStyle::SP_CustomBase;
    }
    // A dialog is centred on its parent's window: the active one, or else the main window
    // (no window is active while work runs in the background, for instance).
    static QWidget* Parent() {
        // Falls back to the first visible QMainWindow, and to no parent when there is none.
        if (QWidget* active = QApplication::activeWindow())
            return active;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(w) && w->isVisible())
                return w;
        }
        return nullptr;
    }
};

}  // namespace

void UseWidgetPrompts() {
    // The factory makes a new TWidgetPrompts each time it is called.
    SetDefaultPrompts([] { return std::make_unique<TWidgetPrompts>(); });
}
