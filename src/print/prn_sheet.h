#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/rec_data.h"
#include "platform/db/record_set.h"
#include "print/in_data.h"

class QWidget;
class TDatabase;
class TPrnSelVerForm;

// Shows the version dialog modally; true on OK. Tests drive the dialog in its place.
using TVersionDialogRunner = std::function<bool(TPrnSelVerForm& form)>;
TVersionDialogRunner SetVersionDialogRunner(TVersionDialogRunner runner);

// The printer a sheet prints on: its own when that one is installed, else the system's
// current one; empty when no printer is installed.
QString ChoosePrinter(const QString& sheetPrinter);

// The text the program prints of a failed sheet: "表格"<name>" …".
QString SheetProblemText(const QString& sheetName, const QString& problem);

// Where the sheets of a case read and how they show and print: the controller's databases
// and flags, which every sheet reads.
struct TPrnSheetContext {
    TDatabase* Main = nullptr;  // the configuration
    TDatabase* Rec = nullptr;   // the report file

    bool AutoPrint = false;    // printing all sheets without showing them
    bool ShowInWindow = true;  // documents are shown in the window
    bool ShowMessages = true;  // errors are shown, not only kept in the sheet's error text
};

// One print sheet of a case: its design, the rows it prints and, once shown, its view. The
// first activation loads all of it; later ones only show it again.
class TCustomPrnSheet {
  public:
    TCustomPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId, QString name,
                    int typeId);
    virtual ~TCustomPrnSheet();
    TCustomPrnSheet(const TCustomPrnSheet&) = delete;
    TCustomPrnSheet& operator=(const TCustomPrnSheet&) = delete;

    int RecID() const { return RecID_; }
    int PrnSheetID() const { return PrnSheetID_; }
    const QString& Name() const { return Name_; }
    int PrnSheetTypeID() const { return TypeID_; }
    bool IsWordSheet() const { return TypeID_ == kWordSheetType; }

    bool Active() const { return Active_; }
    bool PrintDisabled = false;
    bool AutoPrintAllowed = false;
    QString PrinterName;
    int Copies = 1;  // 0 counts as 1
    QString ErrorText;

    const std::vector<std::unique_ptr<TInData>>& Data() const { return Data_; }
    TInData* DataNamed(const QString& table) const;
    // Whether the version dialog has something to offer: a master table, or a table of
    // several records that follows no master.
    bool HasVersionedData() const;
    const QString& DesignLink() const { return DesignLink_; }
    const TRecordSet& DesignRow() const { return Design_; }
    // The all-rows bit of the design: every record is printed, not only the last.
    bool AllRows() const { return AllRows_; }

    virtual void SetActive(bool active);
    virtual void SetParentControl(QWidget* parent) { Parent_ = parent; }
    QWidget* ParentControl() const { return Parent_; }
    // 0 first, 1 prior, 2 next, 3 last page.
    virtual void GotoPage(int how) { Q_UNUSED(how); }
    virtual int GetPageNo() const { return 0; }
    virtual void SetPageNo(int page) { Q_UNUSED(page); }
    virtual int PageCount() const { return 0; }
    virtual void SetOnPageChange(std::function<void()> handler) { Q_UNUSED(handler); }
    // 0 whole page, 1 page width, 2 100 %; 3 a free percentage.
    virtual void SetZoomMode(int mode) { Q_UNUSED(mode); }
    virtual int GetZoomPercent() const { return 0; }
    virtual void SetZoomPercent(int percent) { Q_UNUSED(percent); }
    virtual int GetZoomMode() const { return 3; }
    virtual bool GetOverPrint() const { return false; }
    virtual void SetOverPrint(bool on) { Q_UNUSED(on); }
    // The version dialog; true when the user chose (and the sheet shows the choice).
    bool SelectVersions();
    // Every record of every table of several records, as if all were chosen.
    void SelectAllVersions();
    // Prints on the chosen printer; false with ErrorText set when it did not.
    virtual bool PrintSheet() = 0;
    // Writes the sheet as the printer would print it; false with ErrorText set.
    virtual bool WritePdf(const QString& fileName) = 0;

    static constexpr int kWordSheetType = 5;

  protected:
    virtual void LoadTemplate() = 0;
    virtual void ReadDesignLinks() = 0;
    virtual void ShowSheet() = 0;
    // Shows or hides the sheet's view.
    virtual void ShowView(bool visible) { Q_UNUSED(visible); }
    // The records to print changed: the sheet makes its pages again.
    virtual void VersionsChanged() {}

    // Reads the case's rows of every table the sheet prints and narrows them to the records
    // that print.
    void LoadPrnData();
    // Ties the detail tables of the sheet's sheets to their masters.
    void LinkMasterDetail();
    // Names the records of tables that hold one record per group record (a parcel) by the
    // group record's name.
    void LoadRecordNames();
    // Whether the sheet shows and reports in the window (messages on).
    bool ShowMessages() const;
    bool AutoPrintMode() const;
    TDatabase& MainDb() const;
    TDatabase& RecDb() const;
    // Sets the error text and, with messages on, shows it as a warning.
    void Fail(const QString& text);

    QString DesignLink_;
    TRecordSet Design_;
    std::vector<std::unique_ptr<TInData>> Data_;

  private:
    void Activate();
    // The tables the version dialog offers, each with the records that print now ticked.
    QList<TPrnVerInfo> VersionEntries() const;
    // Prints the chosen records of each entry (the others blank, with `blank`).
    void ApplyVersions(const QList<TPrnVerInfo>& entries, bool blank);

    const TPrnSheetContext* Context_;
    int RecID_;
    int PrnSheetID_;
    QString Name_;
    int TypeID_;
    QWidget* Parent_ = nullptr;
    bool Active_ = false;
    bool Loaded_ = false;
    bool AllRows_ = false;
};
