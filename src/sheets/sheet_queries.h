#pragma once

#include <QString>

// The statements with which the sheet engine reads a business's configuration, by name, so
// that the code and the tests that check the sample configuration read the same texts.
// A "?" is bound; a list of sheet numbers ("1011,1012") is formatted in, the numbers coming
// from the configuration itself.
namespace SheetQueries {

// The sheets of a business in display order. Bound: BizID.
inline QString SheetsOfBusiness() {
    return QStringLiteral(
        " select a.InSheetID, a.InSheetName, a.InSheetTypeID, 2 as InSecurityID,  0 as IsSysSheet, "
        "0 as MutexID from "
        "tcInSheet a where exists (select b.InSheetID from tcBizInSheet b where  "
        "b.InSheetID=a.InSheetID and b.BizID = "
        "?) order by a.DisplayOrder,a.InSheetID");
}

// The fields of a sheet, with the required and read-only bits as IfNULL and InSecurityID.
// Bound: InSheetID.
inline QString FieldsOfSheet() {
    return QStringLiteral(
        " select InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID,  "
        "InFieldTypeIntInfo, "
        "InFieldTypeCharInfo, SeniorInFieldID, DataTypeID,  "
        "IIF(IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ "
        "512 mod 2 = 1, 0, 1) as IfNULL,  InFieldDefault, ListTypeContent, UpdateField, 0 as "
        "CoreUnique,  0 as "
        "CheckField, 0 as RelUpdateField, 1 as FieldWrite, 1 as FieldReWrite,  "
        "IIF(IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ 1024 mod 2 = 0, 2, 1) as "
        "InSecurityID,  "
        "InSheetPhyName, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID,  "
        "InFieldProperty,AppendOperationInfo from vcInField where InSheetID = ?");
}

// The design rows of a list of sheets.
inline QString DesignsOfSheets(const QString& ids) {
    return QStringLiteral(" select * from tcInSheetDesign Where InSheetID in ( %1 ) ").arg(ids);
}

// The tables the sheets write (ReadFlag 1) and the source tables they only read (0), with the
// sheet each belongs to.
inline QString TablesOfSheets(const QString& ids) {
    return QStringLiteral(
               " SELECT InSheetOwner, InSheetPhyName, InSheetID, "
               "Max(ReadFlag1) as ReadFlag, Max(SeniorInFieldID) as "
               "InFieldID  FROM (select distinct InSheetOwner, InSheetPhyName, "
               "InSheetID, 1 as ReadFlag1, "
               "SeniorInFieldID  from vcInField where InSheetID in (%1)        "
               " union        select distinct "
               "SourceOwner, SourcePhyName, SourceSheetID, 0 as ReadFlag1, "
               "SeniorInFieldID       from vcInField where "
               "InSheetID in (%1) and SourceSheetID is not null)  GROUP BY "
               "InSheetOwner, InSheetPhyName, InSheetID "
               "ORDER BY InSheetID ")
        .arg(ids);
}

// The sort columns of the tables (property bit 4096; bit 8192 for descending).
inline QString SortColumnsOfSheets(const QString& ids) {
    return QStringLiteral(
               " select InSheetPhyName,InFieldName,orderValue from   (select distinct "
               "InSheetPhyName,InFieldName,  "
               "IIF(IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ 8192 mod 2 = 1, 1, 0) as "
               "orderValue  from "
               "vcInField where InSheetID in (%1) and InFieldTypeID  not "
               "in(102,108,115,116,162,165)  and "
               "IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ 4096 mod 2 = 1  union  select "
               "distinct "
               "SourcePhyName,InFieldName,  IIF(IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ "
               "8192 mod 2 = 1, 1, "
               "0) as orderValue  from vcInField where InSheetID in (%1) and SourceSheetID is not "
               "null   and "
               "IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ 4096 mod 2 = 1   order by "
               "InSheetPhyName)")
        .arg(ids);
}

// The detail tables (kind 102) of multi-record sheets with the master table each follows.
inline QString DetailLinksOfSheets(const QString& ids) {
    return QStringLiteral(
               " select m.*, n.InSheetPhyName as MainPhySheetName from  "
               "(select a.InFieldID, a.InSheetID, a.SeniorInFieldID,   "
               "IIF(a.InSheetPhyName, a.InSheetPhyName, '') as PhySheetName,   "
               "IIF(b.InSheetPhyName, b.InSheetPhyName, '') "
               "as SeniorPhySheetName  from vcInField a left join vcInField b "
               "on a.SeniorInFieldID = b.InFieldID  where "
               "a.InFieldTypeID = 102 and a.InSheetID in (%1)) m,  tcInSheet n "
               "where m.InSheetID = n.InSheetID and "
               "(n.InSheetTypeID = 2 or n.InSheetTypeID = 3) ")
        .arg(ids);
}

// The sheet groups of a business in display order. Bound: BizID.
inline QString GroupsOfBusiness() {
    return QStringLiteral(
        "select GroupID,GroupName,SeniorGroupID,displayorder,GroupTypeID, "
        "GroupProperty,AddRecordHint from "
        "TcInSheetGroup where BizID=? Order By DisplayOrder ");
}

// The member sheets of the groups of a business. Bound: BizID.
inline QString GroupMembersOfBusiness() {
    return QStringLiteral(
        "select a.* from tcInsheetGroupDetail a,tcInsheetGroup b where a.groupid = b.groupid and "
        "b.bizid=? order by "
        "a.InsheetId");
}

// The display fields of the groups of a business. Bound: BizID.
inline QString GroupDisplayFieldsOfBusiness() {
    return QStringLiteral(
        "select c.*,a.SeniorInFieldID,a.InFieldDescription,b.InSheetName, "
        "a.InSheetID,a.InFieldName,b.InSheetPhyName "
        "from  TcInField a,TcInSheet b,TcGroupDisplayField c,TcInSheetGroup d  where "
        "a.InSheetID=b.InSheetID and "
        "c.InFieldID=a.InFieldID and c.GroupID=d.GroupID and d.BizID=? Order By c.DisplayOrder");
}

}  // namespace SheetQueries
