#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "controls/case_window.h"
#include "data/rec_data.h"
#include "impdoc/imp_docs.h"
#include "impdoc/windows/scan_notice.h"
#include "platform/imaging/dialogs/image_edit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TInSheetCtrl;
struct TInsheetGroup;
class QVBoxLayout;
class TFileIconCache;
class TPageViewer;
class TRecConnWatch;
class TSortFormEx;

// Shows the ordering dialog modally; true when the order was written. Tests drive the dialog
// in its place.
using TOrderDialogRunner = std::function<bool(TSortFormEx& form)>;
TOrderDialogRunner OrderDialogRunner();
TOrderDialogRunner SetOrderDialogRunner(TOrderDialogRunner runner);

// The row of one document in the documents window: its number, the check box that says the
// document belongs to the case, its name, count, copy kind and description.
class TImpDocCtrls : public QObject {
    Q_OBJECT
  public:
    TImpDocCtrls(QWidget* box, QVBoxLayout* rows);
    ~TImpDocCtrls() override;

    int ImpDocNum = 0;  // 0: a document type not yet taken
    int ImpDocID = 0;

    void SetNumber(int number);  // 0: blank
    QString NumberText() const;
    void SetValues(const QString& name, int count, const QString& appendDes,
                   const QString& description);
    void SetChecked(bool checked);
    bool Checked() const;
    // A row that is not active has its editors disabled; its check box stays usable.
    void SetActive(bool active);
    bool Active() const { return Active_; }
    void SetReadOnly(bool readOnly);
    // Cream for the current row, sky blue for the others.
    void SetCurrent(bool current);

    QString Name() const;
    int Count() const;
    QString AppendDes() const;
    QString Description() const;

    QFrame* Panel() const { return Panel_; }
    QCheckBox* CheckBox() const { return Check_; }
    QLineEdit* NameEdit() const { return Name_; }
    QSpinBox* CountEdit() const { return Count_; }
    QComboBox* KindBox() const { return Kind_; }
    QLineEdit* DescriptionEdit() const { return Desc_; }

    // Set by the window.
    std::function<void(TImpDocCtrls*)> OnActivate, OnCheck, OnName, OnCount, OnDescription, OnKind;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QFrame* Panel_;
    QLabel* Number_;
    QCheckBox* Check_;
    QLineEdit* Name_;
    QSpinBox* Count_;
    QComboBox* Kind_;
    QLineEdit* Desc_;
    bool Active_ = true;
    bool Programmatic_ = false;
};

// The window in which the clerk records which required documents of the business are handed
// in for one case and attaches their pages.
class TImpDocForm : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    explicit TImpDocForm(QWidget* parent = nullptr);
    ~TImpDocForm() override;

    // ---- TCaseWindow ---------------------------------------------------------------------
    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return TCaseWindowKind::ImpDoc; }
    TRecData& RecData() override { return RecData_; }
    int Setup(int actionTag) override;

    // 0: ready; 1: the report file has no path; 2: the attachment folder cannot be made.
    int InitImpDocWindow(bool reload = false);
    int AccessLevel() const { return AccessLevel_; }
    TImpDocCase* Docs() const { return Docs_.get(); }
    const QList<TImpDocCtrls*>& Rows() const { return Rows_; }
    TImpDocCtrls* CurrentRow() const { return Current_; }
    TImpDoc* CurrentDoc() const;
    QAction* Action(const QString& name) const { return Actions_.value(name); }
    QListWidget* PageList() const { return PageList_; }
    TPageViewer* Viewer() const { return Viewer_; }
    QLineEdit* PageEdit() const { return PageEdit_; }
    QLineEdit* PercentEdit() const { return PercentEdit_; }
    QLineEdit* FileNameEdit() const { return FileNameEdit_; }
    QTreeWidget* GroupTree() const { return GroupTree_; }
    const QString& CurRecordGUID() const { return CurRecordGUID_; }
    // Shows the documents of a node of the group tree, asking first when changes are not
    // saved; false when the clerk stayed.
    bool SelectGroupNode(QTreeWidgetItem* node);

    // The commands, as the tool bar and the menus run them.
    void NewPrivateDoc();
    bool Save();
    void AddPages(const QStringList& files);
    void AddPagesAsked();
    void DeletePage();
    void ShowPage(int n);
    void BatchAdd();
    void SetDocOrder();
    void SetPageOrder();
    // "输出要件列表": writes the list of the case's documents to a workbook and opens it.
    void ExportDocList();
    // Writes the list to a file; empty, or what went wrong.
    QString ExportDocList(const QString& fileName);
    // "扫描录入": scans pages into the current document while the scanning notice shows.
    void ScanPages();
    // "选择扫描仪": the scanner that "扫描录入" uses from now on.
    void ChooseScanner();
    // "高速扫描": scans or collects pages in a folder of their own and binds them into one PDF
    // page of the current document.
    void ScanAndBind();
    void PrintAll();
    void PrintCurrent();
    void OpenShownPage();
    // Runs a command of the image menu on the shown page and writes the page back.
    void EditImage(TImageOperation operation);
    void Reload();
    void MakeCurrent(TImpDocCtrls* row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The one document that an input sheet's button names: its type (-1: any), its name, and
    // its number once loaded.
    struct TRelated {
        int ImpDocID = -1;
        QString Name;
        int ImpDocNum = -1;
    };
    // A window of that one document only: no rows of documents, no group tree, and only the
    // commands that work on one document.
    TImpDocForm(QWidget* parent, const TRelated& related);
    const std::optional<TRelated>& Related() const { return Related_; }
    void closeEvent(QCloseEvent* e) override;

  private:
    void Build();
    void CreateActions();
    void BuildRows();
    TImpDocCtrls* AddRow();
    void RowChecked(TImpDocCtrls* row);
    void RowNameChanged(TImpDocCtrls* row);
    void RowCountChanged(TImpDocCtrls* row);
    void RenumberRows();
    void FillPageList();
    void UpdateCommands();
    void UpdateNavigation();
    void SetModified(bool modified);
    // The current document, for the scanning commands; null (told when there is none) when
    // pages may not be added.
    TImpDoc* DocToScanInto() const;
    void StoreScannedPage(TImpDoc* doc, const QImage& image);
    void NotifySheets(int message);
    bool AskSaveFirst();
    void PrintDocs(const QList<TImpDoc*>& docs);
    bool RunOrderDialog(const QString& caption, const QString& title, const QString& query,
                        const QString& table, const QString& keyFields, const QString& listField);
    TImpDocPage* ShownPage() const;
    void BuildGroupTree();
    void AddGroupNodes(QTreeWidgetItem* parent, TInsheetGroup* group, int seniorNum, bool top);
    TImpDocScope Scope() const;
    // The report file was named at its first save and opened again: the documents, with what
    // is not saved yet, and the group records go on with the new connection.
    void FollowRecConn(TDatabase* rec);

    std::optional<TRelated> Related_;
    TRecData RecData_;
    TRecItem Case_;
    std::unique_ptr<TImpDocCase> Docs_;
    std::unique_ptr<TRecConnWatch> RecWatch_;
    int AccessLevel_ = 1;
    QList<TImpDocCtrls*> Rows_;
    TImpDocCtrls* Current_ = nullptr;
    QHash<QString, QAction*> Actions_;
    QWidget* RowBox_ = nullptr;
    QVBoxLayout* RowLayout_ = nullptr;
    QScrollArea* RowScroll_ = nullptr;
    QToolBar* PageBar_ = nullptr;
    QListWidget* PageList_ = nullptr;
    TPageViewer* Viewer_ = nullptr;
    std::unique_ptr<TFileIconCache> Icons_;
    QLineEdit* PageEdit_ = nullptr;
    QLineEdit* PercentEdit_ = nullptr;
    QLineEdit* FileNameEdit_ = nullptr;
    QMenu* ImageMenu_ = nullptr;
    bool Registered_ = false;
    // The case's sheet groups, for the group tree.
    std::unique_ptr<TInSheetCtrl> Ctrl_;
    QTreeWidget* GroupTree_ = nullptr;
    QTreeWidgetItem* CaseNode_ = nullptr;
    // The node whose documents are shown.
    QTreeWidgetItem* ShownGroupNode_ = nullptr;
    QString CurRecordGUID_;
};

// The window of the one required document that a sheet's button names, opened modally over
// the sheet so that pages can be attached without leaving it.
class TImpDocRelForm : public TImpDocForm {
    Q_OBJECT
  public:
    // The case comes through RecData(); the document by its type (-1: any) and name.
    TImpDocRelForm(int impDocID, const QString& name, const QString& caption,
                   QWidget* parent = nullptr);
    // 0: ready; 1: no storage for the documents is defined; 2: it cannot be made.
    int InitImpDocRelWindow();
    // The number of the document shown (0 before it is loaded).
    int ImpDocNum() const;
};

// Opens the window of a sheet's document button modally; the storage problems are told in
// place of the window.
void ShowImpDocRelForm(QWidget* parent, const TRecData& data, int impDocID, const QString& name,
                       const QString& caption);

// Plugs the documents window in as the window of the documents action, and the window of one
// document as the window of the sheets' document buttons.
void RegisterImpDocForm();
