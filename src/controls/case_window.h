#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QString;
class QWidget;
class TRecData;

// The kinds of window an action opens on a case.
enum class TCaseWindowKind { InSheet, ImpDoc, PrnSheet };

// A window that an action opens on a case, as the actions and the shell drive it. Window
// classes implement it next to their widget base and declare Q_INTERFACES(TCaseWindow), so
// that MDI children can be recognised through qobject_cast.
class TCaseWindow {
  public:
    virtual ~TCaseWindow() = default;
    // The window itself.
    virtual QObject* WindowObject() = 0;
    virtual TCaseWindowKind Kind() const = 0;
    // The window's own copy of the records it works on.
    virtual TRecData& RecData() = 0;
    // Sets the window up for its records and the action that opens it: 0 when it can be
    // shown; otherwise the window's result code, and the window is discarded.
    virtual int Setup(int actionTag) = 0;
    // Runs once the frame shows the window set up.
    virtual void Shown() {}
    // The input sheet window's new flag: its report file still has its temporary name.
    virtual void SetNewFlag(bool) {}
    virtual bool NewFlag() const { return false; }
    // Run by the input sheet window once it has closed: the shell closes the other windows
    // of the case then.
    virtual void SetCloseHandler(std::function<void(TCaseWindow*)>) {}
    // A notification another window sends to the case windows, with the case it concerns.
    virtual void Notify(int message, int recID) {
        Q_UNUSED(message);
        Q_UNUSED(recID);
    }
};
Q_DECLARE_INTERFACE(TCaseWindow, "filora.TCaseWindow/1")

// The case window behind an MDI child, or null.
inline TCaseWindow* AsCaseWindow(QObject* window) {
    return window ? qobject_cast<TCaseWindow*>(window) : nullptr;
}

// The layers that own the windows plug them in here; an action whose kind has no factory
// says that its window is not available.
using TCaseWindowFactory = std::function<std::unique_ptr<TCaseWindow>()>;
void SetCaseWindowFactory(TCaseWindowKind kind, TCaseWindowFactory factory);
TCaseWindowFactory CaseWindowFactory(TCaseWindowKind kind);

// Opens, modally, the window of the one required document that a sheet's button names: the
// case's records, the document type (-1: any) and name, and the window's caption. Plugged in
// like the factories; without it the button does nothing.
using TImpDocRelOpener = std::function<void(QWidget* parent, const TRecData& data, int impDocID,
                                            const QString& name, const QString& caption)>;
void SetImpDocRelOpener(TImpDocRelOpener opener);
TImpDocRelOpener ImpDocRelOpener();
