#pragma once

#include <QList>
#include <QString>
#include <functional>

class QObject;

// The frame window that holds the case windows, as the layers below the shell reach it:
// the main window installs itself here, so that they need not know it. Windows are the
// widgets inside the MDI frames, seen as objects.
class TMDIHost {
  public:
    virtual ~TMDIHost() = default;
    // The case windows, from the first opened to the last.
    virtual QList<QObject*> MDIChildren() const = 0;
    // Restores the window when it is minimised and makes it the active one.
    virtual void ShowMDIChild(QObject* window) = 0;
    // Takes the window into the frame, which owns it from then on, and shows it.
    virtual void AddMDIChild(QObject* window) = 0;
    // The window list of the "窗口" menu.
    virtual void RegisterWindow(const QString& listName, QObject* window) = 0;
    virtual void UnregisterWindow(const QString& listName, QObject* window) = 0;
    // Closes the case windows; false when one refused.
    virtual bool CloseAllWindows() = 0;
    // Closes one case window (its frame with it).
    virtual void CloseMDIChild(QObject* window) = 0;
};

void SetMDIHost(TMDIHost* host);
TMDIHost* MDIHost();

// The list name of the main window's window list.
inline const QString kWindowListName = QStringLiteral("dxBarListWindows");

// The last MDI child that matches, or null; brought to the front when `show` is set.
QObject* FindMDIChildObject(const std::function<bool(QObject*)>& match, bool show);
// Whether an MDI child of the class (or a subclass) with the caption exists (any caption
// when it is empty); brings the last such window to the front when `show` is set.
bool FindMDIChild(const char* className, const QString& caption = QString(), bool show = false);

// Gives the window its caption and enters it into the main window's window list.
void RegisterWindow(const QString& listName, const QString& caption, QObject* window);
void UnregisterWindow(const QString& listName, QObject* window);

// Closes the case window of the open report file, which closes the other case windows;
// true when no case window is left. Without a main window there is nothing to close.
bool CloseAllWindows();
