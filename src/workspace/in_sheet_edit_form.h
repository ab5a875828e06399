#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/case_window.h"
#include "data/rec_data.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/sheet_ctrl.h"

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TImpDocPanel;
class TRecConnWatch;

// Node kinds of the sheet tree, by their image number.
enum TSheetNodeImage : int {
    kNodeSheetViewEmpty = 0,
    kNodeSheetEditEmpty = 1,
    kNodeSheetViewData = 2,
    kNodeSheetEditData = 3,
    kNodeTreeGroup = 15,
    kNodeGroupRecord = 16,
    kNodeSheetRow = 17,
    kNodeTabGroup = 19,
};

// The sheet controller of the input window that holds a widget (wherever that window is
// placed), or null when no input window holds it.
TInSheetCtrl* SheetControllerOf(QWidget* widget);

// The window in which the sheets of one case are filled in.
class TInSheetEditForm : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    explicit TInSheetEditForm(QWidget* parent = nullptr);
    ~TInSheetEditForm() override;

    // ---- TCaseWindow ---------------------------------------------------------------------
    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return TCaseWindowKind::InSheet; }
    TRecData& RecData() override { return RecData_; }
    int Setup(int actionTag) override;
    void Shown() override { BuildSheetTree(); }
    void SetNewFlag(bool flag) override { NewFlag_ = flag; }
    bool NewFlag() const override { return NewFlag_; }
    void SetCloseHandler(std::function<void(TCaseWindow*)> handler) override {
        CloseHandler_ = std::move(handler);
    }

    int InitInSheet();
    void BuildSheetTree(bool keepPosition = false);
    void ChangeRec(int index);
    bool RunTagAction(int tag);

    TInSheetCtrl* Controller() const { return Ctrl_.get(); }
    // Posts the value being typed, as closing does, and tells whether a sheet holds changes
    // that are not saved yet.
    bool HasUnsavedChanges();
    QTreeWidget* Tree() const { return Tree_; }
    TImpDocPanel* DocPanel() const { return DocPanel_; }
    QTabBar* Tabs() const { return Tabs_; }
    QAction* Action(const QString& name) const { return Actions_.value(name); }
    // The tree node now shown, and showing a node as a click would.
    void ShowTreeNode(QTreeWidgetItem* node);

    // The notifications other windows send to every input sheet window, with the case they
    // concern; one for another case is ignored.
    enum TNotification : int {
        kSaveAllQuiet = 0x052D,
        kReopenAll = 0x052E,
        kSaveImpDocSheets = 0x0530,
        kReopenImpDocDatas = 0x0531,
        kRebuildTree = 0x0532,
    };
    void Notify(int message, int recID) override;

    // Record operations of the tool bar.
    void AddRec();
    void ModRecName();
    void DelRec();
    void AddMultiSheet();
    void DelMultiSheet();
    void DisplayFieldInfo();
    void PrevPage();
    void NextPage();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void CreateActions();
    void CreateSheetBoxes(bool createBoxes);
    void UpdateCaption();
    void FillGroupNode(QTreeWidgetItem* node, TInsheetGroup* group);
    void AddGroupSheets(QTreeWidgetItem* node, TInsheetGroup* group, bool inRecordNode);
    void AddSheetRecordNodes(QTreeWidgetItem* node, TInSheet* sheet);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, int image, int data,
                             const QVariantMap& key, int insertAt = -1);
    void SetNodeImage(QTreeWidgetItem* node, int image);
    // Drops the registered sheet nodes below a node (and the node itself when asked).
    void ForgetNodesUnder(QTreeWidgetItem* node, bool itself);
    int SheetStateIcon(const TInSheet* sheet) const;
    bool ShowsSheet(const TInSheet* sheet) const;
    int NodeDetailNum(QTreeWidgetItem* node) const;
    void UpdateRecButtons(QTreeWidgetItem* node);
    void ShowSheetBox(int sheetIndex);
    void LoadGroupTabs(TInsheetGroup* group);
    void TabChanged(int index);
    void SheetAfterSave(TCustomSheet* sheet);
    void ReportSave(const TSaveResult& saved);
    bool BeforeFirstSave();
    // The report file's connection was replaced (the file named at its first save): the
    // controller and the document panel go on with the new one.
    void FollowRecConn(TDatabase* rec);
    TInsheetGroup* NodeGroup(QTreeWidgetItem* node) const;

    TRecData RecData_;
    std::unique_ptr<TInSheetCtrl> Ctrl_;
    std::unique_ptr<TRecConnWatch> RecWatch_;
    // Shows the controller's sheets in the boxes (the controller owns it).
    TSheetBinder* Binder_ = nullptr;
    TCommandRegistry Commands_;
    QHash<QString, QAction*> Actions_;
    QSplitter* Splitter_ = nullptr;
    QTreeWidget* Tree_ = nullptr;
    TImpDocPanel* DocPanel_ = nullptr;
    QWidget* SheetPanel_ = nullptr;
    QTabBar* Tabs_ = nullptr;
    QStackedWidget* Boxes_ = nullptr;
    QToolBar* ToolBar_ = nullptr;
    QMenu* ChildMenu_ = nullptr;
    QHash<int, QScrollArea*> SheetBoxes_;           // by sheet index
    QHash<int, QList<QTreeWidgetItem*>> Registry_;  // sheet index → its nodes
    QList<std::pair<int, int>> TabList_;            // sheet index, InSheetID
    int TabGroup_ = -1;
    int TabRecord_ = 0;
    bool ShowEmptyViewOnly_ = true;
    bool NewFlag_ = false;
    bool Building_ = false;
    // The node a selection change has just shown, so that the click ending it does not show
    // it a second time.
    QTreeWidgetItem* ShownBySelection_ = nullptr;
    int CaseIndex_ = 0;
    std::function<void(TCaseWindow*)> CloseHandler_;
};

// Plugs the window into the input-sheet action and the shell.
void RegisterInSheetEditForm();
