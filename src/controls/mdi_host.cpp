/*
 * Holds the single installed TMDIHost and forwards window lookup, registration and closing to it.
 * While no host is set, each function does nothing or returns null, false or true.
 */
#include "controls/mdi_host.h"

#include <QObject>
#include <QVariant>

namespace {
TMDIHost* gHost = nullptr;
}

void SetMDIHost(TMDIHost* host) {
    gHost = host;
}

TMDIHost* MDIHost() {
    return gHost;
}

QObject* FindMDIChildObject(const std::function<bool(QObject*)>& match, bool show) {
    if (!gHost)
        return nullptr;
    const QList<QObject*> children = gHost->MDIChildren();
    // The list runs from the first window opened to the last, so searching backwards returns the
    // most recently opened match.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        if (match(children[i])) {
            if (show)
                gHost->ShowMDIChild(children[i]);
            return children[i];
        }
    }
    return nullptr;
}

bool FindMDIChild(const char* className, const QString& caption, bool show) {
    return FindMDIChildObject(
               [&](QObject* w) {
                   // inherits goes by the meta-object, so subclasses of className also match, and
                   // an empty caption accepts any title.
                   return w->inherits(className) &&
                          (caption.isEmpty() || w->property("windowTitle").toString() == caption);
               },
               show) != nullptr;
}

void RegisterWindow(const QString& listName, const QString& caption, QObject* window) {
    if (!window)
        return;
    // The caption is set even when there is no host to register the window with.
    window->setProperty("windowTitle", caption);
    if (gHost)
        gHost->RegisterWindow(listName, window);
}

void UnregisterWindow(const QString& listName, QObject* window) {
    if (gHost && window)
        gHost->UnregisterWindow(listName, window);
}

bool CloseAllWindows() {
    // With no host there are no windows, which counts as all closed.
    return gHost ? gHost->CloseAllWindows() : true;
}
