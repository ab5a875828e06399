#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "sheets/fields.h"
#include "sheets/sheet_data.h"
#include "sheets/sheet_view.h"

// What saving a sheet reports: saved (perhaps with a note to show), or refused with the
// reason; a refused save leaves the sheet modified and its rows pending.
struct TSaveResult {
    enum class TKind { Saved, Note, Failed };
    TKind Kind = TKind::Saved;
    QString Text;

    bool Ok() const { return Kind != TKind::Failed; }
    static TSaveResult Failure(QString text) { return {TKind::Failed, std::move(text)}; }
};

// One input form of a business.
class TCustomSheet : public TSheetDataListener, public TFieldOwner {
  public:
    TCustomSheet() = default;
    virtual ~TCustomSheet();
    TCustomSheet(const TCustomSheet&) = delete;
    TCustomSheet& operator=(const TCustomSheet&) = delete;

    QString InSheetName;
    int InSheetID = 0;
    int InSheetTypeID = 1;
    bool IsSysSheet = false;
    int MutexID = 0;
    std::vector<std::unique_ptr<TCustomField>> Fields;
    // Colours as the design stores them (colour numbers); null for none.
    QVariant FormColor;
    QVariant FieldBackColor;
    QVariant FieldForeColor;
    bool Built = false;
    // Another sheet changed an input of this one while it was not shown: it calculates again
    // before it is shown or written.
    bool CalculationPending = false;
    bool Active = false;
    bool Modified = false;
    bool ReadOnly = false;
    bool Editable = true;
    bool AllowAddRows = true;
    bool NewSaveFlag = false;
    // The design, until the controls are made from it.
    QByteArray Content;
    QByteArray Script;
    // The controller that owns the sheet.
    TSheetHost* Host = nullptr;
    // The controls the sheet is shown in, when it is.
    std::unique_ptr<TSheetControls> Controls;
    std::function<void(TCustomSheet*, bool& allow)> OnBeforeSave;
    std::function<void(TCustomSheet*)> OnSaved;
    // What building the design reported (components whose parent was not found).
    QStringList BuildNotes;

    // ---- virtual operations ------------------------------------------------------------------
    virtual void CreateFields() {}
    virtual void CalculateAll();
    virtual TCustomField* AddField(const QString& className, const QString& fieldName);
    virtual QString CheckRequired() { return QString(); }
    virtual TSaveResult Save() { return {}; }
    // The quiet write of the pending rows: the sheet stays modified as it was.
    virtual TSaveResult Apply() { return {}; }
    void UpdateFields(bool currentOnly, const QString& targets) override;
    void SendFieldMessage(const QString& name, const QString& targets,
                          const QVariant& value) override;
    virtual void AppendRecord(int groupSeniorID);

    // ---- interfaces ----------------------------------------------------------------------------
    void SetActive(bool flag);
    void SetModified(bool flag) override;
    void SetEditable(bool flag);
    void SetReadOnly(bool flag);
    bool CheckAndSave();
    void GotoVersion(int n);
    bool DeleteDetail(int n);
    TSheetData* MainData() const override;
    bool HasData() const { return HasData_; }
    int DataCount() const;
    QList<TSheetData*> Datas() const;
    TCustomField* Field(int i) const { return Fields[i].get(); }
    int FieldCount() const { return static_cast<int>(Fields.size()); }
    int IndexOfFieldID(int id) const;
    int IndexOfFieldName(const QString& name) const;
    TCustomField* FieldByID(int id) const override;
    TCustomField* FindFieldByCharInfo(const QString& text, int seniorID) const;
    void CalculateField(TCustomField* field);
    void ResetCalculated();
    // Runs a pending calculation (see CalculationPending).
    void CalculateIfPending();
    // Makes the fields from the metadata once, before the sheet is first shown when a record
    // is made for it from elsewhere (its defaults are the fields').
    void EnsureFields();
    void SetHookOnChange(bool flag);
    // The field of a column of a data (first by name, without regard to case).
    TCustomField* FieldOfColumn(const TSheetData* data, const QString& column) const override;

    TSheetHost* SheetHost() const override { return Host; }
    bool IsReadOnly() const override { return ReadOnly; }
    bool IsEditable() const override { return Editable; }
    QString FileStorageFolder() const override { return QString(); }

    // Runs after the first read of the data, to know HasData.
    void NoteHasData(bool has) { HasData_ = has; }

    // ---- what its tables tell it
    // -----------------------------------------------------------------
    void DataRead(TSheetData& data) override;
    void MasterRecordNeeded(TSheetData& master) override;
    void RecordEntered(TSheetData& data, bool isNew) override;
    void NewRecordDefaults(TSheetData& data) override;
    void RecordDeleted(TSheetData& data) override;

  protected:
    // The required check, then the save; what either reports is shown. True when saved.
    bool CheckRequiredAndSave();

    bool HasData_ = false;
    bool FieldsCreated_ = false;
    // Fields in CalculateField now, so that a cycle of DependsOn ends.
    QList<TCustomField*> Calculating_;
};

// A sheet of a case: fields from the metadata, rows in the report file.
class TInSheet : public TCustomSheet {
  public:
    int RecID = 0;
    // Where file fields keep their files: the machine's "TempSysPath" when it names one, else
    // the report file's folder; and "/" with the report file's name without its extension.
    QString StorageFolder;
    QString StorageSubFolder;

    void CreateFields() override;
    QString CheckRequired() override;
    TSaveResult Save() override;
    TSaveResult Apply() override;
    QString FileStorageFolder() const override { return StorageFolder + StorageSubFolder; }
    // Sets the storage folder for the report file the sheet's rows are in.
    void SetReportFile(const QString& reportFile);
    // Brings the case's list of required documents in line with the sheet (after a full save).
    void SyncSheetFieldsToImpDocs(int recID, int inSheetID);

  private:
    TSaveResult WriteRows(bool quiet);
    // After the write is committed: the rows are read again, the sheet told it is saved.
    void AfterWrite();
    bool AfterWritePending_ = false;
    bool FullSavePending_ = false;
};

// The sheet of a field.
inline TCustomSheet* SheetOf(const TCustomField& field) {
    return static_cast<TCustomSheet*>(field.Sheet);
}
