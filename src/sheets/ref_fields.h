#pragma once

#include <QString>
#include <QVariant>

#include "sheets/fields.h"

// Kind 108: shows a column of another table (SourcePhyName, SourceFieldName), read-only.
// The field keeps its own table for its own column operations: the source table's column
// of the same name belongs to the source sheet.
class TBrowseField : public TCustomField {
  public:
    const char* ClassName() const override { return "TBrowseField"; }
    QString GetText() const override;
    void FollowMasterRecord(int detailNum) override;

    TSheetData* SourceData() const;
};

// Kind 115: a grid showing another detail table, its columns named after browse fields of
// this sheet and switched to their source columns.
class TBrowseDetailField : public TCustomField {
  public:
    const char* ClassName() const override { return "TBrowseDetailField"; }

    TSheetData* SourceData() const;
};

// Kind 109: fills its column from a source column while the column is empty or still holds
// the field's default; a value the user typed is never replaced.
class TCopyField : public TCustomField {
  public:
    const char* ClassName() const override { return "TCopyField"; }
    bool Computed() const override { return true; }
    void SetIntInfo(int value) override;
    void Calculate(bool currentOnly) override;

    TSheetData* SourceData() const;

  private:
    // Writes a source value into the target column of the current row when the rules allow.
    bool CopyInto(TField* target, const QVariant& value);
    void CopyByRecordNumber(TSheetData* own, TSheetData* source, TField* sourceColumn);
    void CopyToEveryRow(TSheetData* own, const QVariant& value);
    void CopyRows(TSheetData* own, TSheetData* source, TField* sourceColumn);

    bool Copying_ = false;
    bool Wrote_ = false;
};

// Kind 123: a check box storing "1" and "0"; the boxes of one group box exclude each other.
class TCheckField : public TCustomField {
  public:
    const char* ClassName() const override { return "TCheckField"; }
    bool Computed() const override { return true; }
    QString GetText() const override;
    void Calculate(bool currentOnly) override;
};

// Kind 101 with data type 8: a picture kept in the column, edited in the picture editor.
class TImageField : public TCustomField {
  public:
    const char* ClassName() const override { return "TImageField"; }
    // Opens the picture editor, as a double-click does.
    void Calculate(bool currentOnly) override;
    void DoubleClicked() override;
    // Asks the windows for the picture editor on the current record.
    void EditPicture();
};

void RegisterRefFieldKinds();
