/*
 * Test doubles for the program's surroundings: TProgramFolder gives a test its own program folder
 * with the sample database copied in, the registry redirected into it and a data module connected
 * to that copy. TFakeHost registers itself as the MDI host for its lifetime and keeps the children
 * in a QMdiArea, recording which windows were shown or registered so that tests can check them.
 * Both undo their global settings in their destructors.
 */
#pragma once

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>
#include <memory>

#include "controls/mdi_host.h"
#include "data/app_path.h"
#include "data/data_main.h"
#include "data/rec_data.h"
#include "test_support.h"

// A program folder of its own with a copy of the sample configuration database, the
// registry in the folder, and the data module connected to it.
class TProgramFolder {
  public:
    // The order matters: the database is copied and the registry and program paths are set before
    // the data module is created and connected.
    TProgramFolder() {
        QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB"));
        qputenv("FILORA_REGISTRY_DIR", Temp.Path("registry").toUtf8());
        SetAppPath(Temp.Path());
        Data = std::make_unique<TDataMain>();
        Data->ConnectMain(Temp.Path("Filora.MDB"));
    }
    ~TProgramFolder() {
        // The data module is released before the registry variable is cleared, and Data is
        // declared after Temp, so the folder outlives the module.
        Data.reset();
        qunsetenv("FILORA_REGISTRY_DIR");
    }
    QString Path(const QString& name = QString()) const { return Temp.Path(name); }

    TTempFolder Temp;
    std::unique_ptr<TDataMain> Data;
};

// An MDI frame standing in for the main window.
class TFakeHost : public TMDIHost {
  public:
    TFakeHost() { SetMDIHost(this); }
    ~TFakeHost() override { SetMDIHost(nullptr); }

    // Lists the contained widgets, not the subwindows, in the order they were added.
    QList<QObject*> MDIChildren() const override {
        QList<QObject*> list;
        for (QMdiSubWindow* s : Area.subWindowList(QMdiArea::CreationOrder))
            list << s->widget();
        return list;
    }
    void ShowMDIChild(QObject* window) override {
        for (QMdiSubWindow* s : Area.subWindowList())
            if (s->widget() == window)
                Area.setActiveSubWindow(s);
        // Every call is recorded, even for a window that the area does not hold.
        Shown << window;
    }
    void AddMDIChild(QObject* window) override {
        QMdiSubWindow* s = Area.addSubWindow(qobject_cast<QWidget*>(window));
        // Closing the subwindow deletes it together with the widget it holds.
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
        Area.setActiveSubWindow(s);
    }
    void RegisterWindow(const QString&, QObject* window) override { Registered << window; }
    void UnregisterWindow(const QString&, QObject* window) override {
        Registered.removeAll(window);
    }
    void CloseMDIChild(QObject* window) override {
        for (QMdiSubWindow* s : Area.subWindowList())
            if (s->widget() == window)
                s->close();
    }
    bool CloseAllWindows() override {
        Area.closeAllSubWindows();
        // True only when no subwindow is left, so a child that refuses to close makes this false.
        return Area.subWindowList().isEmpty();
    }
    int Count() const { return static_cast<int>(Area.subWindowList().size()); }

    QMdiArea Area;
    QList<QObject*> Shown;
    QList<QObject*> Registered;
};
