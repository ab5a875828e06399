#pragma once

#include <QHash>
#include <QWidget>
#include <memory>

#include "controls/case_window.h"
#include "data/data_main.h"
#include "data/rec_data.h"
#include "print/prn_sheet_ctrl.h"

class QAction;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The print window of a case: its print sheets in a tree and a tab strip, the one chosen shown
// as it prints, with paging, zoom, over-print and the version choice.
class TPrnSheetForm : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    explicit TPrnSheetForm(QWidget* parent = nullptr);
    ~TPrnSheetForm() override;

    // ---- TCaseWindow ---------------------------------------------------------------------
    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return TCaseWindowKind::PrnSheet; }
    TRecData& RecData() override { return RecData_; }
    // 1 when the business has no print sheet; with the automatic-print tag the sheets are
    // printed here and the window is not shown.
    int Setup(int actionTag) override;

    // Lists the case's print sheets; their count.
    int LoadSheets();
    void Run(bool autoPrint);
    void ShowSheet(int index);
    void UpdatePreviewState();
    void PrintCurrent();
    void SheetSetup();

    TPrnSheetCtrl& Controller() { return Ctrl_; }
    QAction* Action(const QString& name) const { return Actions_.value(name); }
    QTreeWidget* Tree() const { return Tree_; }
    QTabBar* Tabs() const { return Tabs_; }
    QToolBar* PreviewBar() const { return PreviewBar_; }
    QLineEdit* PageEdit() const { return PageEdit_; }
    QLineEdit* PercentEdit() const { return PercentEdit_; }
    QWidget* SheetPanel() const { return Panel_; }
    QMenu* SheetPopup() const { return Popup_; }

    // The page number and percentage as typed.
    void PageEdited(const QString& text);
    void PercentEntered(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateActions();
    void ShowList();
    void AutoPrint();
    void SetZoom(int mode);

    TRecData RecData_;
    TPrnSheetCtrl Ctrl_;
    // Naming the report file at its first save opens it again while this window is open.
    TRecConnWatch RecWatch_{[this](TDatabase* rec) {
        if (rec && Ctrl_.Context.Rec)
            Ctrl_.Context.Rec = rec;
    }};
    QHash<QString, QAction*> Actions_;
    QTreeWidget* Tree_ = nullptr;
    QWidget* Panel_ = nullptr;
    QTabBar* Tabs_ = nullptr;
    QToolBar* PreviewBar_ = nullptr;
    QLineEdit* PageEdit_ = nullptr;
    QLineEdit* PercentEdit_ = nullptr;
    QMenu* Popup_ = nullptr;
    bool Registered_ = false;
    bool Showing_ = false;
};

// Plugs the print window into the print action.
void RegisterPrnSheetForm();
