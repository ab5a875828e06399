#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "sheets/groups.h"
#include "sheets/sheet.h"

class TDatabase;
class TInSheetCtrl;

// Load results.
enum { kLoadOk = 0, kLoadNoSheet = 1, kLoadNoTable = 3, kLoadNoMainData = 4 };

// The case the controller works on.
struct TCaseRecord {
    int RecID = 0;
    int BizID = 0;
    int OwnerBizID = 0;
    quint64 Rights = 4095;
};

// Owns the sheets, the data of their tables and the groups of one case.
class TInSheetCtrl : public TSheetHost {
  public:
    TInSheetCtrl(TDatabase& mainConn, TDatabase& recConn);
    ~TInSheetCtrl() override;
    TInSheetCtrl(const TInSheetCtrl&) = delete;
    TInSheetCtrl& operator=(const TInSheetCtrl&) = delete;

    int BizID = 0;
    TCaseRecord RecItem;
    int Mode = 0;
    std::vector<std::unique_ptr<TInSheet>> Sheets;
    std::vector<std::unique_ptr<TSheetData>> Datas;
    QString SheetIDs;
    int CurrentSheet = -1;
    int ModifiedCount = 0;
    // The windows the sheets are shown in, owned by the controller; none for a program that
    // only reads and writes.
    void SetView(std::unique_ptr<TSheetView> view) { View_ = std::move(view); }
    // Whether switching sheets writes the pending rows quietly, as the window does; a program
    // that only looks, or writes all or nothing, turns it off.
    bool WriteOnSwitch = true;
    std::function<void(TInSheetCtrl*, bool& allow)> OnBeforeSaveAll;
    // Opens the phrase dialog for a field (the window provides it).
    std::function<void(TCustomField*)> OnSelectPhrase;
    // Deletes the documents of group records (the attachments provide it); the default deletes
    // the document and page rows.
    std::function<void(const QList<int>& impDocNums)> OnDeleteDocuments;

    std::map<int, std::unique_ptr<TInsheetGroup>> Groups;  // by GroupID
    QList<int> GroupOrder;                                 // GroupIDs in the groups query's order
    QHash<int, TInsheetGroupDetail*> RecordGroupDetails;   // by InSheetID
    QHash<int, TInsheetGroupDetail*> ListGroupDetails;
    TClientDataSet GroupInfo;

    TDatabase& MainConn() const { return Main_; }
    TDatabase& RecConn() const { return *Rec_; }
    // The report file was moved and opened again under its new name: the data follow it.
    void Reconnect(TDatabase& recConn);
    // What is written without a save (a sheet left, a record added or deleted) is held back
    // in the report file until a save keeps it; closing without saving drops it (a window
    // asks for this; the command line writes at once).
    void HoldWrites(bool on);
    // Drops what was written since the last save.
    void DiscardUnsaved();

    int Load();
    // Switches to another case; false when the save asked for failed and the case stays.
    bool SetRecord(const TCaseRecord& rec);
    void SetCurrentSheet(int index);
    bool SaveAll(bool check);
    // Saves the modified sheets after checking their required inputs, all or none of them.
    bool SaveModified();
    bool ApplyAll();
    void SaveImpDocSheets();
    void ReopenAll();
    void ReopenImpDocDatas();
    void CopyLastData(int sheetIndex);
    void CopyLastDataCurrent() { CopyLastData(CurrentSheet); }
    void UpdateFields(bool currentOnly, const QString& targets) override;
    void BeginRowRun(const TSheetData* rows) override;
    void EndRowRun() override;
    void SendFieldMessage(const QString& name, const QString& targets,
                          const QVariant& value) override;
    void SetModifiedCount(int n);
    // Command 1001 saves every sheet of the case; enabled while one is modified.
    void BindSaveAllCommand();
    void SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled);
    void EnableCommand(int tag, bool enabled);

    // ---- the host of the sheets
    // ------------------------------------------------------------------
    TDatabase& ConfigConnection() const override { return Main_; }
    TDatabase& ReportConnection() const override { return *Rec_; }
    int FieldMode() const override { return Mode; }
    TSheetData* DataAt(int index) const override;
    int IndexOfTable(const QString& phyName) const override { return IndexOfDataUpper(phyName); }
    TCustomField* FieldOfSheet(int sheetID, int fieldID) const override;
    TCustomField* FieldElsewhere(int fieldID, const TFieldOwner* except) const override;
    TField* ColumnOfField(int fieldID) const override;
    void SheetModifiedChanged(TCustomSheet& sheet, bool modified) override;
    bool WritesOnSwitch() const override { return WriteOnSwitch; }
    void SelectPhrase(TCustomField& field) override;
    TSheetView* View() const override { return View_.get(); }
    QString WorkingFolder() const override;
    QString GroupRecordOf(const TCustomSheet& sheet) const override;

    TInSheet* Sheet(int i) const { return Sheets[i].get(); }
    // The sheet that shows a table; null for one no sheet shows.
    TInSheet* SheetOfData(const TSheetData* data) const;
    int SheetCount() const { return static_cast<int>(Sheets.size()); }
    TSheetData* Data(int i) const { return Datas[i].get(); }
    int DataCount() const { return static_cast<int>(Datas.size()); }
    int IndexOfSheet(const TCustomSheet* sheet) const;
    int IndexOfData(const QString& phyName) const;
    int IndexOfDataUpper(const QString& phyName) const;
    int IndexOfSheetID(int id) const;
    TCustomField* TargetField(const TFieldTarget& t) const;
    TInSheet* AddSheet(const QString& name);
    TSheetData* AddData(const QString& phyName);

    // ---- groups ----------------------------------------------------------------------------
    void LoadGroups();
    void LoadGroupRecords();
    int AddGroupRecord(TInsheetGroup* group, int groupSeniorID, const QString& displayText);
    // Deletes a group record with everything under it; false (told) when it failed.
    bool DeleteGroupRecord(TInsheetGroup* group, int detailNum);
    bool SetGroupRecordText(TInsheetGroup* group, int detailNum, const QString& fieldIDText,
                            const QString& text);
    void GetGroupRecordText(TInsheetGroup* group, int detailNum, int& displayInFieldID,
                            QString& text);
    bool GetDisplayFieldInfo(TInsheetGroup* group, const QString& fieldIDText, QString& sheetName,
                             QString& caption);
    // Writes (or creates) the relation row of a group record; raises EDatabaseError or EAbort.
    void PutGroupRecord(TInsheetGroupDetail* detail, const QString& fieldName,
                        const QVariant& value, bool apply, int detailNum, int groupSeniorID);
    bool DeleteDetailRecord(TInsheetGroupDetail* detail, int detailNum, bool apply);
    bool LocateDetailRecord(TInsheetGroupDetail* detail, int detailNum);
    bool SyncRelationRecords(TInsheetGroupDetail* detail, int seniorNum);
    TInsheetGroup* Group(int groupID) const;
    // The records of a group: (DetailNum1, GroupSeniorID) in number order.
    QList<std::pair<int, int>> GroupRecords(const TInsheetGroup* group) const;

    // The snapshots of the case edited last, shared by every controller of the process.
    static std::vector<std::unique_ptr<TSheetData>>& LastCaseDatas();

  private:
    bool HoldWrites_ = false;
    int LoadSheets();
    void LoadDesigns();
    int LoadData();
    void ReloadData();
    void SnapshotDatas();
    enum class TCheck { None, Modified, All };
    bool SaveSheets(TCheck check, bool quiet);
    void AttachMember(int sheetIndex, const TRecordSet& members, int row, const TRecordSet& groups,
                      const TRecordSet& displays);
    bool DeleteChildRecords(TInsheetGroup* group, int seniorNum);
    void DeleteGroupDocuments(const QString& condition, const QVariantList& params);
    void GroupOperationFailed(const QString& message);
    void NoteInputChanged(TCustomField* field);
    QString SheetIDList() const;

    TDatabase& Main_;
    TDatabase* Rec_;
    std::unique_ptr<TSheetView> View_;
    // Made when a field first needs it; removed, with every working copy, with the controller.
    mutable std::unique_ptr<QTemporaryDir> Working_;
    // The run of rows under way, and the fields it left to compute (with whether only their
    // current record is wanted), in the order first asked.
    const TSheetData* RowRun_ = nullptr;
    std::vector<std::pair<TCustomField*, bool>> RunUpdates_;
};
