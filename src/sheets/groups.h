#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TSheetData;

// The groups of a business: records of one kind (parcels, owners…) with the sheets that
// hold a row for each record. The controller reads them and runs their operations.

struct TGroupDisplayField {
    int GroupID = 0;
    int InSheetID = 0;
    int InFieldID = 0;
    QString InFieldName;
    QString DataKey;
    QString InSheetName;
    QString InFieldDescription;
    int DisplayOrder = 0;
};

class TInsheetGroup;

// A sheet of a group: its data, and how the group's records show it.
struct TInsheetGroupDetail {
    int InSheetID = 0;
    int GroupID = 0;
    QString InSheetName;
    int SheetIndex = -1;
    TSheetData* Data = nullptr;
    TInsheetGroup* Group = nullptr;
    bool AllowAddRows = true;
    bool SheetIsInRecordNode = false;
    bool SheetIsRelation = false;
};

class TInsheetGroup {
  public:
    int GroupID = 0;
    QString GroupName;
    int SeniorGroupID = 0;
    int BizID = 0;
    QString AddRecordHint;
    int DisplayOrder = 0;
    int GroupTypeID = 0;
    bool GroupIsDisplaySingleNode = false;
    bool GroupIsInRecordNode = false;
    bool GroupAlwaysList = false;
    int Position = -1;
    int DisplayInSheetID = -1;
    QString DisplayDataKey;
    int DisplayInFieldID = -1;
    QString DisplayFieldName;
    std::vector<std::unique_ptr<TInsheetGroupDetail>> Details;
    QList<TInsheetGroup*> Children;
    QList<TGroupDisplayField> DisplayFields;
    TInsheetGroup* Parent = nullptr;

    TInsheetGroupDetail* DetailOfSheet(int inSheetID) const;
    // The member that holds the display field.
    TInsheetGroupDetail* DisplayDetail() const;
};
