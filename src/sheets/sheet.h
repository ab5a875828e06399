#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "sheets/fields.h"
#include "sheets/sheet_data.h"

class TInSheetCtrl;
class QWidget;
class TDBGrid;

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
class TCustomSheet {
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
    QColor FormColor;
    QColor FieldBackColor;
    QColor FieldForeColor;
    bool Built = false;
    // Another sheet changed an input of this one while it was not shown: it calculates again
    // before it is shown or written.
    bool CalculationPending = false;
    bool Active = false;
    bool Modified = false;
    bool ReadOnly = false;
    bool Editable = true;
    bool AllowAddRows = true;
    QPointer<QWidget> Container;
    bool NewSaveFlag = false;
    QByteArray Content;
    QByteArray Script;
    TInSheetCtrl* Controller = nullptr;
    std::function<void(TCustomSheet*, bool& allow)> OnBeforeSave;
    std::function<void(TCustomSheet*)> OnSaved;
    // What building the design reported (components whose parent was not found).
    QStringList BuildNotes;

    // ---- virtual operations ------------------------------------------------------------------
    virtual void BuildControls();
    virtual void CreateFields() {}
    virtual void BindControls(QWidget* container);
    virtual void CalculateAll();
    virtual TCustomField* AddField(const QString& className, const QString& fieldName);
    virtual QString CheckRequired() { return QString(); }
    virtual TSaveResult Save() { return {}; }
    // The quiet write of the pending rows: the sheet stays modified as it was.
    virtual TSaveResult Apply() { return {}; }
    virtual void UpdateFields(bool currentOnly, const QString& targets);
    virtual void SendFieldMessage(const QString& name, const QString& targets,
                                  const QVariant& value);
    virtual void AppendRecord(int groupSeniorID);

    // ---- interfaces ----------------------------------------------------------------------------
    void SetActive(bool flag);
    void SetModified(bool flag);
    void SetEditable(bool flag);
    void SetReadOnly(bool flag);
    bool CheckAndSave();
    void GotoVersion(int n);
    bool DeleteDetail(int n);
    TSheetData* MainData() const;
    bool HasData() const { return HasData_; }
    int DataCount() const;
    QList<TSheetData*> Datas() const;
    TCustomField* Field(int i) const { return Fields[i].get(); }
    int FieldCount() const { return static_cast<int>(Fields.size()); }
    int IndexOfFieldID(int id) const;
    int IndexOfFieldName(const QString& name) const;
    TCustomField* FieldByID(int id) const;
    TCustomField* FindFieldByCharInfo(const QString& text, int seniorID) const;
    void CalculateField(TCustomField* field);
    void ResetCalculated();
    // Runs a pending calculation (see CalculationPending).
    void CalculateIfPending();
    // Makes the fields from the metadata once, before the sheet is first shown when a record
    // is made for it from elsewhere (its defaults are the fields').
    void EnsureFields();
    void SetHookOnChange(bool flag);
    void PrepareGrids(QWidget* container);
    void ApplyGridDisplayFields(TDBGrid* grid);
    // The field of a column of a data (first by name, without regard to case).
    TCustomField* FieldOfColumn(const TSheetData* data, const QString& column) const;

    // Runs after the first read of the data, to know HasData.
    void NoteHasData(bool has) { HasData_ = has; }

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
    QString StorageFolder;
    QString StorageSubFolder;

    void BuildControls() override;
    void CreateFields() override;
    QString CheckRequired() override;
    TSaveResult Save() override;
    TSaveResult Apply() override;

  private:
    TSaveResult WriteRows(bool quiet);
    // After the write is committed: the rows are read again, the sheet told it is saved.
    void AfterWrite();
    bool AfterWritePending_ = false;
    bool FullSavePending_ = false;
};
