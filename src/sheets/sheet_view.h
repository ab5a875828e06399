#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class TDatabase;
class TField;
class TSheetData;
class TCustomField;
class TFieldOwner;
class TCustomSheet;
class TInSheet;
class TImageField;
class TFileField;

// The control a field is shown in, as the engine sees it. The binding part makes one for each
// field it binds; the field owns it, so it goes with the field.
class TFieldControl {
  public:
    virtual ~TFieldControl() = default;
    // Back to the control (after a value it could not take).
    virtual void TakeFocus() = 0;
    // Whether the control takes typing (versions of a sheet, read-only fields).
    virtual void SetEditable(bool editable) = 0;
    // Shows a file of a file field (an empty path: none); false when the file cannot be
    // shown. A control that shows no files takes any.
    virtual bool ShowFile(const QString& path) = 0;
};

// The controls of a sheet; the sheet owns them.
class TSheetControls {
  public:
    virtual ~TSheetControls() = default;
};

// What the engine asks of the windows that show its sheets. Without one (filora-cli, the
// data tests) the engine runs as it does in the windows, with nothing shown.
class TSheetView {
  public:
    virtual ~TSheetView() = default;
    // A sheet is shown the first time: its controls are made from its design (the fields do
    // not exist yet), then bound to its fields once they do.
    virtual void BuildControls(TInSheet& sheet) = 0;
    virtual void BindControls(TInSheet& sheet) = 0;
    // A command item of the window, by its tag: shown or not, what it runs, enabled or not.
    virtual void SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) = 0;
    virtual void EnableCommand(int tag, bool enabled) = 0;
    // The picture editor on the current record of a picture field.
    virtual void EditPicture(TImageField& field) = 0;
    // The file dialog of a file field's add-file command; empty when cancelled.
    virtual QString ChooseFieldFile(TFileField& field) = 0;
};

// What the sheets and their fields ask of the controller that owns them: the tables of the
// case, the fields of other sheets, the state of the whole case and the windows' requests.
class TSheetHost {
  public:
    virtual ~TSheetHost() = default;
    virtual TDatabase& ConfigConnection() const = 0;
    virtual TDatabase& ReportConnection() const = 0;
    // Mode 2 makes some kinds plain inputs.
    virtual int FieldMode() const = 0;
    // The table of the case at a position, or named (without regard to case); null if none.
    virtual TSheetData* DataAt(int index) const = 0;
    virtual int IndexOfTable(const QString& phyName) const = 0;
    // The field of another sheet, by sheet and field number; null if none.
    virtual TCustomField* FieldOfSheet(int sheetID, int fieldID) const = 0;
    // The field of that number in any sheet but `except`.
    virtual TCustomField* FieldElsewhere(int fieldID, const TFieldOwner* except) const = 0;
    // The column of the case's tables that holds a field of a loaded sheet, whether the
    // sheet was shown (its fields made) or not; null if none.
    virtual TField* ColumnOfField(int fieldID) const = 0;
    virtual void UpdateFields(bool currentOnly, const QString& targets) = 0;
    // While many rows are written into one table, the fields of other tables that the rows
    // update are computed once when the run ends rather than after every row; the fields of
    // the rows' own table still follow each row. Runs do not nest.
    virtual void BeginRowRun(const TSheetData* rows) = 0;
    virtual void EndRowRun() = 0;
    virtual void SendFieldMessage(const QString& name, const QString& targets,
                                  const QVariant& value) = 0;
    // A sheet became modified, or saved.
    virtual void SheetModifiedChanged(TCustomSheet& sheet, bool modified) = 0;
    // Whether leaving or showing a sheet writes what was typed into the report file.
    virtual bool WritesOnSwitch() const = 0;
    // The phrase dialog for a field.
    virtual void SelectPhrase(TCustomField& field) = 0;
    // The windows, when there are any.
    virtual TSheetView* View() const = 0;
    // A folder of the controller's own for the working copies of files that fields show;
    // it goes with the controller. Empty when it cannot be made.
    virtual QString WorkingFolder() const = 0;
    // The name of the group record (a parcel, an owner) whose record of the sheet is current,
    // with the records it hangs under ("宗地二号›张三"); empty outside group records.
    virtual QString GroupRecordOf(const TCustomSheet& sheet) const = 0;
};

// What a field asks of the sheet it belongs to; the sheet implements it.
class TFieldOwner {
  public:
    virtual ~TFieldOwner() = default;
    // The controller of the sheet; null for a sheet of no controller.
    virtual TSheetHost* SheetHost() const = 0;
    virtual bool IsReadOnly() const = 0;
    // Whether the sheet takes input now (an old version does not).
    virtual bool IsEditable() const = 0;
    // Where the file fields of the sheet store their files; empty when nowhere.
    virtual QString FileStorageFolder() const = 0;
    virtual TSheetData* MainData() const = 0;
    virtual TCustomField* FieldByID(int id) const = 0;
    // The field of a column of a table (by name, without regard to case); null if none.
    virtual TCustomField* FieldOfColumn(const TSheetData* data, const QString& column) const = 0;
    virtual void SetModified(bool flag) = 0;
    // The fields that an input's change updates or tells, in this sheet or others.
    virtual void UpdateFields(bool currentOnly, const QString& targets) = 0;
    virtual void SendFieldMessage(const QString& name, const QString& targets,
                                  const QVariant& value) = 0;
};
