#pragma once

// The numbers the configuration stores for kinds of sheets and fields, and the tags of the
// sheet commands, by name. The values are those of the configuration tables and the tool bar:
// they must not change.

// Sheet kinds (tcInSheet.InSheetTypeID).
enum TSheetKind : int {
    kSheetSingle = 1,    // one record per case
    kSheetVersions = 2,  // versions: only the newest takes input
    kSheetRecords = 3,   // repeated records
    kSheetSingleWide = 200,
};

// Sheet kinds with a record per DetailNum1 in their main table.
inline bool IsMultiRecordKind(int kind) {
    return kind == kSheetVersions || kind == kSheetRecords;
}

// Field kinds (tcInField.InFieldTypeID).
enum TFieldKind : int {
    kFieldPlain = 101,
    kFieldDetail = 102,
    kFieldNumCalc = 104,
    kFieldFunCalc = 105,
    kFieldStrCalc = 106,
    kFieldBrowse = 108,
    kFieldCopy = 109,
    kFieldSysDate = 113,
    kFieldBrowseDetail = 115,
    kFieldDetailImpExp = 116,
    kFieldFile = 118,
    kFieldCheck = 123,
    kFieldDictionary = 124,
    kFieldImpDocCheck = 160,
    kFieldImpDocProperty = 161,
    kFieldNotCopied1 = 1006,  // never copied from the previous case
    kFieldNotCopied2 = 1007,
};

// Kinds that controller mode 2 makes plain inputs: the kinds with no class of their own that
// take input (103, 110, 112, 114, 133), the system date and the kinds never copied.
inline bool IsPlainInMode2(int kind) {
    switch (kind) {
        case 103:
        case 110:
        case 112:
        case kFieldSysDate:
        case 114:
        case 133:
        case kFieldNotCopied1:
        case kFieldNotCopied2:
            return true;
        default:
            return false;
    }
}

// Fields that show required documents (their sheets are saved and read again with them).
inline bool IsImpDocKind(int kind) {
    return kind == kFieldImpDocCheck || kind == kFieldImpDocProperty;
}

// Value types of fields (tcDataType.DataTypeID).
enum TDataKind : int {
    kDataInteger = 1,
    kDataFloat = 2,
    kDataFixed = 3,  // rounded to the column's scale
    kDataText = 4,
    kDataLongText = 5,
    kDataDateTime = 6,
    kDataBoolean = 7,
    kDataPicture = 8,
};

// Group kinds (tcInSheetGroup.GroupTypeID).
enum TGroupKind : int { kGroupTree = 0, kGroupTabs = 1 };

// Tags of the sheet commands on the input window's tool bar.
enum TSheetCommand : int {
    kCmdSave = 1000,
    kCmdSaveAll = 1001,
    kCmdPhrase = 1002,
    kCmdEditFile = 1181,
    kCmdClearFile = 1182,
};
