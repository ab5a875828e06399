#pragma once

#include <QList>
#include <QString>

// The SQL texts of the system, by name: the code runs them from here, and the tests run every
// one of them against the sample configuration and the statement corpus, so that a text is
// checked as the program sends it.
//
// Values are always bound ("?"). A template takes, for %1, %2 …, only what cannot be bound:
// names of tables and columns from the configuration (checked with CheckIdentifier first),
// lists of "?" marks, lists of sheet numbers from the configuration, a condition of this
// catalogue, or a condition of the table copy.
class TSqlText {
  public:
    enum class TKind {
        Statement,  // a whole statement (or a template of one)
        Condition,  // what a read of a whole table puts after "where"
        Order       // what a read of a whole table puts after "order by"
    };

    TSqlText(const char* name, const char* text, TKind kind = TKind::Statement);
    TSqlText(const TSqlText&) = delete;
    TSqlText& operator=(const TSqlText&) = delete;

    // The text; a template with its %1, %2 … filled in.
    QString operator()() const { return Text_; }
    template <typename... TArgs>
    QString operator()(const TArgs&... args) const {
        return Text_.arg(args...);
    }

    const QString& Name() const { return Name_; }
    const QString& Text() const { return Text_; }
    TKind Kind() const { return Kind_; }
    bool IsTemplate() const { return Text_.contains(QLatin1String("%1")); }

    // Every text of the catalogue, in the order of this file.
    static const QList<const TSqlText*>& All();

  private:
    QString Name_;
    QString Text_;
    TKind Kind_;
};

namespace Sql {

// ------------------------------------------------------------------ businesses

namespace Businesses {

// The businesses in display order, for the task pane and the business dialog.
inline const TSqlText List{"Businesses.List",
                           "Select BizName, BizID, Displayorder from tcBiz order by Displayorder"};

// Bound: BizID.
inline const TSqlText NameOf{"Businesses.NameOf", "select BizName from tcBiz where BizID = ?"};

inline const TSqlText Ids{"Businesses.Ids", "select BizID from tcBiz"};

// The workflow process of a business. Bound: BizID.
inline const TSqlText ProcessDefinition{"Businesses.ProcessDefinition",
                                        " Select ProcDefID from tcWFProcDef where BizID = ? "};

// The group levels of the business dialog.
inline const TSqlText Groups{"Businesses.Groups", "select * from vcReceiveGroupExpand "};

// The groups of a list of businesses. %1: one "?" per business; bound: the BizIDs.
inline const TSqlText GroupsOfBusinesses{"Businesses.GroupsOfBusinesses",
                                         "select * from vcReceiveGroupBiz where BizID in (%1)"};

// The document group of a business alias, -1 when it has none. Bound: BizID, the alias.
inline const TSqlText DocumentGroupOfAlias{
    "Businesses.DocumentGroupOfAlias",
    "select IIF(ISNULL(impdocgroupid), -1, impdocgroupid) as impdocgroupid  "
    "from tcbizalias  where bizid = ? and bizaliasname = ?"};

// The document types of a business. Bound: BizID.
inline const TSqlText DocumentTypes{
    "Businesses.DocumentTypes",
    " select * from tcImpDocType a    where a.BizID = ? order by a.DisplayOrder"};

// The document types of a business in one document group. Bound: BizID, the group.
inline const TSqlText DocumentTypesOfGroup{
    "Businesses.DocumentTypesOfGroup",
    " select * from tcImpDocType a    where a.BizID = ?     and a.impdocid in "
    "(select b.impdocid                          from tcimpdocgroupdetail b    "
    "                     where b.impdocgroupid = ? )  order by a.DisplayOrder "};

}  // namespace Businesses

// ------------------------------------------------------------------ sheets of a business

// The statements with which the sheet engine reads a business's configuration. A list of
// sheet numbers ("1011,1012") is formatted in, the numbers coming from the configuration.
namespace Sheets {

// The sheets of a business in display order. Bound: BizID.
inline const TSqlText SheetsOfBusiness{
    "Sheets.SheetsOfBusiness",
    " select a.InSheetID, a.InSheetName, a.InSheetTypeID, 2 as InSecurityID,  0 as IsSysSheet, "
    "0 as MutexID from "
    "tcInSheet a where exists (select b.InSheetID from tcBizInSheet b where  "
    "b.InSheetID=a.InSheetID and b.BizID = "
    "?) order by a.DisplayOrder,a.InSheetID"};

// The fields of a sheet, with the required and read-only bits as IfNULL and InSecurityID.
// Bound: InSheetID.
inline const TSqlText FieldsOfSheet{
    "Sheets.FieldsOfSheet",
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
    "InFieldProperty,AppendOperationInfo from vcInField where InSheetID = ?"};

// The sheet a field belongs to. Bound: InFieldID.
inline const TSqlText SheetOfField{"Sheets.SheetOfField",
                                   "select InSheetID from tcInField where InFieldID = ?"};

// The design rows of a list of sheets. %1: the sheet numbers.
inline const TSqlText DesignsOfSheets{"Sheets.DesignsOfSheets",
                                      " select * from tcInSheetDesign Where InSheetID in ( %1 ) "};

// The tables the sheets write (ReadFlag 1) and the source tables they only read (0), with the
// sheet each belongs to. %1: the sheet numbers.
inline const TSqlText TablesOfSheets{
    "Sheets.TablesOfSheets",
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
    "ORDER BY InSheetID "};

// The sort columns of the tables (property bit 4096; bit 8192 for descending). %1: the sheet
// numbers.
inline const TSqlText SortColumnsOfSheets{
    "Sheets.SortColumnsOfSheets",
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
    "InSheetPhyName)"};

// The detail tables (kind 102) of multi-record sheets with the master table each follows.
// %1: the sheet numbers.
inline const TSqlText DetailLinksOfSheets{
    "Sheets.DetailLinksOfSheets",
    " select m.*, n.InSheetPhyName as MainPhySheetName from  "
    "(select a.InFieldID, a.InSheetID, a.SeniorInFieldID,   "
    "IIF(a.InSheetPhyName, a.InSheetPhyName, '') as PhySheetName,   "
    "IIF(b.InSheetPhyName, b.InSheetPhyName, '') "
    "as SeniorPhySheetName  from vcInField a left join vcInField b "
    "on a.SeniorInFieldID = b.InFieldID  where "
    "a.InFieldTypeID = 102 and a.InSheetID in (%1)) m,  tcInSheet n "
    "where m.InSheetID = n.InSheetID and "
    "(n.InSheetTypeID = 2 or n.InSheetTypeID = 3) "};

// The sheet groups of a business in display order. Bound: BizID.
inline const TSqlText GroupsOfBusiness{"Sheets.GroupsOfBusiness",
                                       "select GroupID,GroupName,SeniorGroupID,displayorder,"
                                       "GroupTypeID, GroupProperty,AddRecordHint from "
                                       "TcInSheetGroup where BizID=? Order By DisplayOrder "};

// The member sheets of the groups of a business. Bound: BizID.
inline const TSqlText GroupMembersOfBusiness{
    "Sheets.GroupMembersOfBusiness",
    "select a.* from tcInsheetGroupDetail a,tcInsheetGroup b where a.groupid = b.groupid and "
    "b.bizid=? order by "
    "a.InsheetId"};

// The display fields of the groups of a business. Bound: BizID.
inline const TSqlText GroupDisplayFieldsOfBusiness{
    "Sheets.GroupDisplayFieldsOfBusiness",
    "select c.*,a.SeniorInFieldID,a.InFieldDescription,b.InSheetName, "
    "a.InSheetID,a.InFieldName,b.InSheetPhyName "
    "from  TcInField a,TcInSheet b,TcGroupDisplayField c,TcInSheetGroup d  where "
    "a.InSheetID=b.InSheetID and "
    "c.InFieldID=a.InFieldID and c.GroupID=d.GroupID and d.BizID=? Order By c.DisplayOrder"};

// The tables the sheets of a business write, for a new report file. Bound: BizID.
inline const TSqlText TablesOfBusiness{
    "Sheets.TablesOfBusiness",
    " select distinct a.InSheetPhyName from vcInField a where exists (select "
    "b.InSheetID from tcBizInSheet b  where a.InsheetID=b.InsheetID and "
    "b.BizID = ?) "};

// The items of a level table (a selection list of the configuration) in tree order.
// %1: the table.
inline const TSqlText LevelTableItems{"Sheets.LevelTableItems",
                                      "select *  from [%1] order by OrderID"};

// The rows of the dictionary table of a dictionary field. %1: the table.
inline const TSqlText DictionaryRows{"Sheets.DictionaryRows", "select * from [%1]"};

// The sheet, table and column of a field. Bound: InFieldID.
inline const TSqlText FieldColumn{
    "Sheets.FieldColumn",
    "select InSheetID, InFieldName, InSheetPhyName from vcInField where InFieldID = ?"};

}  // namespace Sheets

// ------------------------------------------------------------------ the case of a report file

namespace ReportFile {

// Whether the case table has its GUID column; AddCaseGuid adds it.
inline const TSqlText ProbeCaseGuid{"ReportFile.ProbeCaseGuid", "Select RecGUID from toRec "};
inline const TSqlText AddCaseGuid{"ReportFile.AddCaseGuid",
                                  "alter table toRec add column RecGUID char(32) null "};

// The case of a new report file. Bound: RecID, BizID, ProcDefID, RecGUID.
inline const TSqlText InsertCase{"ReportFile.InsertCase",
                                 " Insert into toRec(RecID, BizID, RecYear, RecYearNum, "
                                 "ProcDefID,RecGUID) values( ?, ?, 2003, 1, ?, ?)"};

// Bound: RecID, the business alias.
inline const TSqlText InsertCasePublic{"ReportFile.InsertCasePublic",
                                       "insert into toRecPub(RecID, BizAliasName) values(?, ?)"};

inline const TSqlText BusinessOfCase{"ReportFile.BusinessOfCase", "select BizID from toRec "};
inline const TSqlText CaseId{"ReportFile.CaseId", "select RecID from toRec"};
inline const TSqlText CaseAndBusiness{"ReportFile.CaseAndBusiness",
                                      "select RecID, BizID from toRec"};

// Where the pages of the documents are stored, and a new place for one. Bound: the place,
// ImpDocContentID.
inline const TSqlText PageLocations{"ReportFile.PageLocations",
                                    "select ImpDocContentID,ImpDocStorageLoc from toRecImpDocPage"};
inline const TSqlText SetPageLocation{
    "ReportFile.SetPageLocation",
    "update toRecImpDocPage  set ImpDocStorageLoc = ?  where ImpDocContentID = ? "};

// The rows a new report file takes from the configuration: the template rows of the case
// tables, and the row of its business (bound: BizID).
inline const TSqlText TemplateRows{"ReportFile.TemplateRows", "RecID = 0",
                                   TSqlText::TKind::Condition};
inline const TSqlText BusinessRow{"ReportFile.BusinessRow", "BizID = ?",
                                  TSqlText::TKind::Condition};

}  // namespace ReportFile

// ------------------------------------------------------------------ the tables of the sheets

// The tables of the report file that the sheets read and write, and the group records of the
// case in toBiz<BizID>GroupInfo. %1: the table, a checked name.
namespace CaseTables {

// The rows of the open case, in a table of the sheets or of the group records. Bound: RecID.
inline const TSqlText RowsOfCase{"CaseTables.RowsOfCase", "RecID = ?", TSqlText::TKind::Condition};

}  // namespace CaseTables

namespace GroupRecords {

// The group records in tree order: by group, then by number.
inline const TSqlText InTreeOrder{"GroupRecords.InTreeOrder", "GroupID,DetailNum1",
                                  TSqlText::TKind::Order};

// A new group record. Bound: RecID, GroupID, DetailNum1, GroupSeniorID, RecordGUID.
inline const TSqlText Insert{
    "GroupRecords.Insert",
    "Insert into %1(RecID,GroupID,DetailNum1,GroupSeniorID,RecordGUID)Values(?,?,?,?,?)"};

// One group record, by its number. Bound: RecID, GroupID, DetailNum1.
inline const TSqlText Record{"GroupRecords.Record", "RecID=? and GroupID=? and  DetailNum1=?",
                             TSqlText::TKind::Condition};

// The group records of a group under one record of its senior group. Bound: RecID, GroupID,
// GroupSeniorID.
inline const TSqlText ChildRecords{"GroupRecords.ChildRecords",
                                   "RecID=? and GroupID=? and  GroupSeniorID=?",
                                   TSqlText::TKind::Condition};

// The documents of the case that belong to group records (by their RecordGUID). %2: Record or
// ChildRecords, bound as they say.
inline const TSqlText DocumentsOf{
    "GroupRecords.DocumentsOf",
    "select b.impdocnum   from (select * from %1 where %2) a, torecimpdoc b  where "
    "b.recid = a.recid    and b.recordguid = a.recordguid"};

// Deletes group records. %2: Record or ChildRecords, bound as they say.
inline const TSqlText Delete{"GroupRecords.Delete", "Delete from %1 where %2"};

// A document of the case goes with its pages: the pages first. Bound: RecID, ImpDocNum.
inline const TSqlText DeleteDocumentPages{
    "GroupRecords.DeleteDocumentPages",
    "delete from toRecImpDocPage where RecID = ? and ImpDocNum = ?"};
inline const TSqlText DeleteDocument{"GroupRecords.DeleteDocument",
                                     "delete from toRecImpDoc where RecID = ? and ImpDocNum = ?"};

}  // namespace GroupRecords

// ------------------------------------------------------------------ required documents

// The documents of a case and their pages (toRecImpDoc, toRecImpDocPage of the report file).
namespace Documents {

// Bound: RecID.
inline const TSqlText OfCase{
    "Documents.OfCase",
    "Select * from toRecImpDoc where RecID = ? order by DisplayOrder,ImpDocNum"};
inline const TSqlText PagesOfCase{
    "Documents.PagesOfCase",
    "Select * from toRecImpDocPage where RecID = ? order by ImpDocNum,DisplayOrder,ImpDocPage"};
inline const TSqlText MaxNum{
    "Documents.MaxNum", "select max(ImpDocNum) as MaxImpDocNum from toRecImpDoc where RecID=?"};
// Stored contents are numbered over the whole report file.
inline const TSqlText MaxContentID{"Documents.MaxContentID",
                                   "Select max(ImpDocContentID) from toRecImpDocPage"};
// Every page of the report file, for the check of the attachment folder.
inline const TSqlText AllPages{
    "Documents.AllPages",
    "select RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, ImpDocStorageLoc from toRecImpDocPage "
    "order by RecID, ImpDocNum, ImpDocPage"};
// The largest file of a page, in megabytes (configuration database); 0 or none: no limit.
// Page rows that belong to no document of their case.
inline const TSqlText OrphanPages{
    "Documents.OrphanPages",
    "select p.RecID, p.ImpDocNum, p.ImpDocPage, p.ImpDocStorageLoc from toRecImpDocPage p "
    "where not exists (select d.ImpDocNum from toRecImpDoc d where d.RecID = p.RecID and "
    "d.ImpDocNum = p.ImpDocNum) order by p.RecID, p.ImpDocNum, p.ImpDocPage"};

inline const TSqlText MaxFileSize{"Documents.MaxFileSize",
                                  "Select IntOption from tcSysInfoOption where OptionID = 7 "};
// The acceptance number of a case, when it has a row for one. Bound: RecID.
inline const TSqlText AcceptNoOfCase{"Documents.AcceptNoOfCase",
                                     "select AcceptNo from toRecPub where RecID = ?"};
// The business name and subtitle of the document list. %1: the subtitle column,
// " , c.AcceptNo as 要件列表小标题 " or " , a.RecDispNum as 要件列表小标题 ". Bound: RecID.
inline const TSqlText DocListTitle{
    "Documents.DocListTitle",
    "select a.*, b.BizName %1 from toRec a, tcBiz b, toRecPub c where a.BizID = b.BizID and "
    "a.RecID = c.RecID and a.RecID = ?"};
// Bound: RecID.
inline const TSqlText AliasOfCase{"Documents.AliasOfCase",
                                  " select BizAliasName from toRecPub where RecID = ? "};

// A new document. %1: ", PartID" when the table has that column, %2: ", ?" then. Bound:
// RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes,
// ImpDocPages, DisplayOrder, RecordGUID[, PartID].
inline const TSqlText Insert{
    "Documents.Insert",
    "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, "
    "ImpDocCount, AppendDes, ImpDocPages, DisplayOrder, RecordGUID%1) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)"};
// Bound: ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, DisplayOrder, RecID,
// ImpDocNum.
inline const TSqlText Update{
    "Documents.Update",
    "update toRecImpDoc set ImpDocName = ?, ImpDocDescription = ?, ImpDocCount = ?, "
    "AppendDes = ?, DisplayOrder = ? where RecID = ? and ImpDocNum = ?"};
// The page count of a document from its page rows. Bound: RecID, ImpDocNum.
inline const TSqlText CountPages{
    "Documents.CountPages",
    "update toRecImpDoc set ImpDocPages = (select count(*) from toRecImpDocPage p "
    "where p.RecID = toRecImpDoc.RecID and p.ImpDocNum = toRecImpDoc.ImpDocNum) "
    "where RecID = ? and ImpDocNum = ?"};
// Bound: RecID, ImpDocNum.
inline const TSqlText Delete{"Documents.Delete",
                             "delete from toRecImpDoc where RecID = ? and ImpDocNum = ?"};

// A new page. %1, %2 as for a new document. Bound: RecID, ImpDocNum, ImpDocPage,
// ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID[, PartID].
inline const TSqlText InsertPage{
    "Documents.InsertPage",
    "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
    "ImpDocStorageLoc, ImpDocContentID%1) values (?, ?, ?, ?, ?, ?%2)"};
// One page. Bound: RecID, ImpDocNum, ImpDocPage.
inline const TSqlText Page{"Documents.Page",
                           "select ImpDocContentID, ImpDocStorageLoc, ImpDocSaveType from "
                           "toRecImpDocPage where RecID = ? and ImpDocNum = ? and ImpDocPage = ?"};
inline const TSqlText DeletePage{
    "Documents.DeletePage",
    "delete from toRecImpDocPage where RecID = ? and ImpDocNum = ? and ImpDocPage = ?"};
// Bound: ImpDocContentID, ImpDocStorageLoc, RecID, ImpDocNum, ImpDocPage.
inline const TSqlText SetPageContent{
    "Documents.SetPageContent",
    "update toRecImpDocPage set ImpDocContentID = ?, ImpDocStorageLoc = ? "
    "where RecID = ? and ImpDocNum = ? and ImpDocPage = ?"};
// How many page rows name one stored content. Bound: ImpDocContentID.
inline const TSqlText ContentUses{
    "Documents.ContentUses",
    "select count(*) from toRecImpDocPage where ImpDocContentID = ? and ImpDocSaveType = 0"};
// Whether a page row holds a content. Bound: RecID, ImpDocNum, ImpDocPage, ImpDocContentID.
inline const TSqlText PageHasContent{
    "Documents.PageHasContent",
    "select count(*) from toRecImpDocPage where RecID = ? and ImpDocNum = ? and ImpDocPage = ? "
    "and ImpDocContentID = ?"};

// The ordering dialog's rows: the documents of the case as a whole, or of one group record,
// and the pages of one document with their names after the prefix. %1: RecID; %2: the group
// record's GUID (checked to be one); for the pages %1: "<RecID>_<ImpDocNum>_", %2: RecID, %3:
// ImpDocNum. The dialog runs them as they stand, so only numbers and checked GUIDs go in.
inline const TSqlText OrderOfCaseDocs{
    "Documents.OrderOfCaseDocs",
    " SELECT RECID,IMPDOCNAME, IMPDOCNUM, DISPLAYORDER FROM TORECIMPDOC  WHERE RECID = %1 and "
    "RecordGUID is null ORDER BY DISPLAYORDER ,IMPDOCNUM "};
inline const TSqlText OrderOfRecordDocs{
    "Documents.OrderOfRecordDocs",
    " SELECT RECID,IMPDOCNAME, IMPDOCNUM, DISPLAYORDER FROM TORECIMPDOC  WHERE RECID = %1 and "
    "RecordGUID='%2' ORDER BY DISPLAYORDER ,IMPDOCNUM "};
inline const TSqlText OrderOfPages{
    "Documents.OrderOfPages",
    "select recid,impdocnum, mid(impdocstorageloc, 1 + instr(instr(impdocstorageloc, '%1') + "
    "len('%1'), impdocstorageloc, '_')) as filename, impdocpage, displayorder from "
    "torecimpdocpage where recid = %2 and impdocnum = %3 order by displayorder, impdocpage "};

// Sheet fields that follow the documents (configuration database). Bound: BizID, BizID.
inline const TSqlText CheckFieldsOfBusiness{
    "Documents.CheckFieldsOfBusiness",
    " select a.InFieldName, a.InSheetPhyName , a.InFieldTypeIntInfo, b.ImpDocName from "
    "vcInField a, tcImpDocType b  where a.InfieldTypeID = 160  and a.SeniorInFieldID is null  "
    "and a.InFieldTypeIntInfo = b.ImpDocID and b.BizID = ? and a.InSheetID in (Select "
    "InSheetID from tcBizInsheet where BizID = ?)"};
// Bound: ImpDocID. Over every case of the report file.
inline const TSqlText CountOfType{"Documents.CountOfType",
                                  " select count(*) as ACount from toRecImpDoc where ImpDocID = ?"};
// %1: the table, %2: the check column. Bound: RecID.
inline const TSqlText SetCheck{"Documents.SetCheck", " update %1 set %2 = 1  where RecID = ?"};
inline const TSqlText ClearCheck{"Documents.ClearCheck", " update %1 set %2 = 0  where RecID = ?"};
// Property fields of a document type. Bound: ImpDocID, BizID.
inline const TSqlText PropertyFieldsOfType{
    "Documents.PropertyFieldsOfType",
    " select InFieldName, InSheetPhyName , InFieldTypeCharInfo  from vcInField  where "
    "InfieldTypeID = 161 and seniorInFieldID is null  and InFieldTypeIntInfo = ? and InSheetID "
    "in (Select InSheetID from tcBizInsheet where BizID = ?)"};
// %1: the table, %2: its column, %3: the column of toRecImpDoc. Bound: ImpDocID, RecID.
inline const TSqlText CopyProperty{
    "Documents.CopyProperty",
    " update %1 a, toRecImpDoc b set a.%2 = b.%3  where a.RecID = b.RecID and b.ImpDocID = ? "
    "and a.RecID = ? "};
// Detail tables that list the documents by name. Bound: BizID.
inline const TSqlText NameListFields{
    "Documents.NameListFields",
    " select InFieldName, InSheetPhyName, InFieldTypeCharInfo  from vcInField where "
    "InfieldTypeID = 161  and seniorInFieldID is not null and InFieldTypeCharInfo = "
    "'ImpDocName'  and InSheetID in (Select InSheetID from tcBizInsheet where BizID = ?)"};
// Bound: RecID.
inline const TSqlText NamesOfCase{"Documents.NamesOfCase",
                                  " select ImpDocName from toRecImpDoc where RecID = ?"};
// %1: the table, %2: the name column. Bound: RecID, the name.
inline const TSqlText NameListed{"Documents.NameListed",
                                 " select count(*) as ACount from %1 where RecID = ? and %2 = ?"};
// %1: the table, %2: the name column. Bound: RecID, the name, RecID.
inline const TSqlText ListName{
    "Documents.ListName",
    " insert into %1 (RecID, DetailNum1, %2 )  select ?, iif( isnull(max(DetailNum1)), 0, "
    "max(Detailnum1)) + 1, ?  from %1 where RecID = ? "};
// The other property fields of a name list. Bound: the table's name.
inline const TSqlText ListPropertyFields{
    "Documents.ListPropertyFields",
    " select InFieldName, InFieldTypeCharInfo   from vcInField   where InfieldTypeID = 161   "
    "and InSheetPhyName = ?  and not (InFieldTypeCharInfo = 'ImpDocName')"};
// %1: the table, %2: its column, %3: the column of toRecImpDoc, %4: the name column. Bound:
// RecID.
inline const TSqlText CopyListProperty{
    "Documents.CopyListProperty",
    " update %1 a, toRecImpDoc b set a.%2  = b.%3   where a.RecID = b.RecID and b.ImpDocName = "
    "a.%4  and a.RecID = ?"};
// %1: the table, %2: the name column. Bound: RecID, RecID.
inline const TSqlText UnlistGone{
    "Documents.UnlistGone",
    " delete from %1 where %2 not in  (select ImpdocName from toRecImpDoc where RecID = ?) and "
    "RecID = ? "};

}  // namespace Documents
// The case's list of required documents (toRecImpDoc) brought in line with the check fields
// (kind 160) and property fields (kind 161) of a sheet after its full save. %1 … are names of
// tables and columns from the configuration, checked.
namespace ImpDocSync {

// The business of a sheet. Bound: InSheetID.
inline const TSqlText BusinessOfSheet{"ImpDocSync.BusinessOfSheet",
                                      " select BizID from tcBizInSheet where InSheetID = ? "};

// The check fields of a sheet's main tables with the documents they tick. Bound: the kind
// (160), InSheetID, BizID.
inline const TSqlText CheckFieldsOfSheet{
    "ImpDocSync.CheckFieldsOfSheet",
    " select a.InFieldName, a.InSheetPhyName, a.InFieldTypeIntInfo, b.ImpDocName  from "
    "vcInField a, tcImpDocType b  where a.InfieldTypeID = ? and a.InSheetID = ?  and "
    "a.SeniorInFieldID is null  and a.InFieldTypeIntInfo = b.ImpDocID and b.BizID = ? "};

// Whether a check field is ticked. %1: its column, %2: its table. Bound: RecID.
inline const TSqlText TickedCount{"ImpDocSync.TickedCount",
                                  "select count(%1) as ACount from %2 where %1 = 1 and RecID = ? "};

// Whether the case lists a document. Bound: RecID, ImpDocID.
inline const TSqlText DocumentCount{
    "ImpDocSync.DocumentCount",
    "select count(ImpDocID) as ACount from toRecImpDoc where  RecID =  ? and ImpDocID = ? "};

// A document added to the case, numbered after the highest number of the whole table.
// Bound: RecID, ImpDocID, ImpDocName.
inline const TSqlText InsertDocument{
    "ImpDocSync.InsertDocument",
    " insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName)  select ?, "
    "IIF(ISNull(Max(ImpDocNum)), 0, Max(ImpDocNum)) + 1,  ?, ? from toRecImpDoc "};

// Bound: RecID, ImpDocID.
inline const TSqlText DeleteDocumentOfType{"ImpDocSync.DeleteDocumentOfType",
                                           "delete from toRecImpDoc where RecID = ? and "
                                           "ImpDocID = ? "};

// The property fields of a sheet's main tables tied to a document. Bound: the kind (161),
// InSheetID, ImpDocID.
inline const TSqlText PropertyFieldsOfDocument{
    "ImpDocSync.PropertyFieldsOfDocument",
    " select InFieldName, InSheetPhyName, InFieldTypeCharInfo from vcInField  where "
    "InfieldTypeID = ? and InSheetID = ?   and seniorInFieldID is null and InFieldTypeIntInfo "
    "= ? "};

// A document takes a property from a column of its field's table. %1: the table, %2: the
// column of toRecImpDoc, %3: the field's column. Bound: RecID, ImpDocID.
inline const TSqlText CopyPropertyOfDocument{
    "ImpDocSync.CopyPropertyOfDocument",
    " update toRecImpDoc a, %1 b set a.%2 = b.%3 where a.RecID = b.RecID  and a.RecID = ? and "
    "a.ImpDocID = ? "};

// The detail-table columns of a sheet that list documents by name. Bound: the kind (161),
// InSheetID.
inline const TSqlText DocumentNameFields{
    "ImpDocSync.DocumentNameFields",
    " select InFieldName, InSheetPhyName, InFieldTypeCharInfo from vcInField  where "
    "InfieldTypeID = ? and InSheetID = ?   and seniorInFieldID is not null and "
    "InFieldTypeCharInfo = 'ImpDocName'"};

// The document names a detail table lists. %1: the column, %2: the table. Bound: RecID.
inline const TSqlText ListedNames{"ImpDocSync.ListedNames", " select %1 from %2 where RecID  = ? "};

// The document type of a name in a business. Bound: BizID, ImpDocName.
inline const TSqlText DocumentTypeOfName{
    "ImpDocSync.DocumentTypeOfName",
    " select ImpDocID from tcImpDocType  where BizID = ? and ImpDocName = ? "};

// Whether the case lists a document of that name. Bound: RecID, ImpDocName.
inline const TSqlText DocumentNamedCount{
    "ImpDocSync.DocumentNamedCount",
    "select count(*) as ACount from toRecImpDoc  where RecID = ? and ImpDocName = ?"};

// The other property fields of a document list's table. Bound: the kind (161), InSheetID,
// the table.
inline const TSqlText OtherPropertyFields{
    "ImpDocSync.OtherPropertyFields",
    " select InFieldName, InFieldTypeCharInfo from vcInField   where InfieldTypeID = ? and "
    "InSheetID = ?   and InSheetPhyName = ?  and not (InFieldTypeCharInfo = 'ImpDocName')"};

// Documents take a property from the rows that list them by name. %1: the table, %2: the
// column of toRecImpDoc, %3: the field's column, %4: the name column. Bound: RecID.
inline const TSqlText CopyPropertyByName{
    "ImpDocSync.CopyPropertyByName",
    " update toRecImpDoc a, %1 b set a.%2 = b.%3  where a.RecID = b.RecID and a.ImpDocName = "
    "b.%4 and a.RecID = ? "};

// The documents a list no longer names (a blank row names none and keeps none). %1: the name
// column, %2: the table. Bound: RecID, RecID.
inline const TSqlText DeleteUnlistedDocuments{
    "ImpDocSync.DeleteUnlistedDocuments",
    "  delete from toRecImpDoc where ImpDocName not in   (select %1  from %2 where RecID = ? "
    "and %1 is not null) and RecID = ? "};

// The pages of documents the case no longer has: where their files are, then the rows.
// Bound: RecID, RecID.
inline const TSqlText UnlistedPageLocations{
    "ImpDocSync.UnlistedPageLocations",
    " select ImpDocStorageLoc from toRecImpDocPage where ImpDocNum not in   (select ImpDocNum "
    "from toRecImpDoc where RecID = ? ) and RecID = ? "};
inline const TSqlText DeleteUnlistedPages{
    "ImpDocSync.DeleteUnlistedPages",
    "  delete from toRecImpDocPage where ImpDocNum not in   (select ImpDocNum from toRecImpDoc "
    "where RecID = ? ) and RecID = ? "};

}  // namespace ImpDocSync

// ------------------------------------------------------------------ print sheets

namespace Print {

// The print sheets of a business. Every sheet may be printed, once, and none is printed
// without being asked. Bound: BizID.
inline const TSqlText SheetsOfBusiness{
    "Print.SheetsOfBusiness",
    " select PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName,  2 as PrnSecurityID, 1 "
    "as DefaultPrnPages from tcPrnSheet   where BizID = ?  order by DisplayOrder "};

// The design row of a print sheet, with the property bits of the design. Bound: PrnSheetID.
inline const TSqlText Design{
    "Print.Design",
    " select a.PrnSheetID, a.FormTag, b.InSheetID as WordTag, a.Content, a.InSheetIDs, "
    "a.Property  from tcPrnSheetDesign a, tcPrnSheet b  where a.PrnSheetID = b.PrnSheetID  and "
    "b.PrnSheetID in ( ? ) "};

// The tables a print sheet reads: those of its sheets, their detail tables and the tables
// their fields copy from, with the sheet each belongs to. %1: the sheet numbers (twice).
inline const TSqlText SourceTables{
    "Print.SourceTables",
    " select a.InSheetPhyName, a.InSheetID, a.InFieldID, b.InSheetName from  (SELECT "
    "InSheetPhyName, InSheetID, Max(SeniorInFieldID) as InFieldID  FROM (select distinct "
    "InSheetPhyName, InSheetID, SeniorInFieldID  from vcInField where InSheetID in (%1)         "
    "union        select distinct SourcePhyName, SourceSheetID, SeniorInFieldID       from "
    "vcInField where InSheetID in (%1) and SourceSheetID is not null)   group by "
    "InSheetPhyName, InSheetID   ORDER BY InSheetID ) a , tcInSheet b where a.InSheetID = "
    "b.InSheetID "};

// The rows of the case in one table. %1: the table (checked). Bound: RecID.
inline const TSqlText RowsOfCase{"Print.RowsOfCase", " select * from %1 where RecID = ? "};

// The detail tables of a print sheet's sheets (of grids and of browsing grids) with their
// master tables. %1: the sheet numbers.
inline const TSqlText MasterDetailLinks{
    "Print.MasterDetailLinks",
    " select m.*, n.InSheetPhyName as MainPhySheetName from  (select a.InFieldID, a.InSheetID, "
    "a.SeniorInFieldID,   IIF(a.InSheetPhyName, a.InSheetPhyName, '') as PhySheetName,   "
    "IIF(b.InSheetPhyName, b.InSheetPhyName, '') as SeniorPhySheetName  from vcInField a left "
    "join vcInField b on a.SeniorInFieldID = b.InFieldID  where a.InFieldTypeID in (102, 116) and "
    "a.InSheetID in (%1)) m,  tcInSheet n where m.InSheetID = n.InSheetID and (n.InSheetTypeID "
    "= 2 or n.InSheetTypeID = 3) "};

// The fields a word-processor template may name: all of the sheet's but grids, buttons, file
// and map fields, with their kinds. Bound: InSheetID and the five excluded field types.
inline const TSqlText WordFields{
    "Print.WordFields",
    " select InFieldName, InFieldDescription, InFieldTypeID from tcInField where InSheetID = ?  "
    "and InFieldTypeID not in (?, ?, ?, ?, ?) "};

// The tree groups that hold one record of these sheets' tables for each group record
// (relation members), with the member's detail-table field and the caption of a group record
// without a name. %1: the sheet numbers.
inline const TSqlText RelationGroups{
    "Print.RelationGroups",
    " select d.InsheetID, d.SeniorInFieldID, g.GroupID, g.AddRecordHint from "
    "tcInsheetGroupDetail d, TcInSheetGroup g where d.GroupID = g.GroupID and g.GroupTypeID = 0 "
    "and IIF(IsNull(d.Property),0,d.Property) \\ 2 mod 2 = 1 and d.InsheetID in (%1) "};

// The fields that name a group's records, in their order, with the table that holds each.
// Bound: GroupID.
inline const TSqlText GroupNameFields{
    "Print.GroupNameFields",
    " select v.InFieldName, v.InSheetPhyName from TcGroupDisplayField c, vcInField v where "
    "c.InFieldID = v.InFieldID and c.GroupID = ? order by c.DisplayOrder "};

}  // namespace Print

// ------------------------------------------------------------------ phrases

namespace Phrases {

// The stock phrases of a business. Bound: BizID.
inline const TSqlText OfBusiness{"Phrases.OfBusiness",
                                 "select PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder  "
                                 "from tcPhrase  where BizID = ?"};

// Where a field keeps its value, for a sheet whose fields are not made yet. Bound: InFieldID.
}  // namespace Phrases

// ------------------------------------------------------------------ whole tables

// The table copy and the configuration builder. %1: the table; a column list holds checked
// names in brackets.
namespace Tables {

inline const TSqlText Rows{"Tables.Rows", "select * from [%1]"};
// %2: a condition of the Jet dialect.
inline const TSqlText RowsWhere{"Tables.RowsWhere", "select * from [%1] where %2"};
// Describes the columns of a table without reading a row.
inline const TSqlText NoRows{"Tables.NoRows", "select * from [%1] where 1<>1"};
// %1: a query.
inline const TSqlText CountOf{"Tables.CountOf", "select count(*) from (%1)"};
// %2: the columns, %3: one "?" per column.
inline const TSqlText InsertRow{"Tables.InsertRow", "insert into [%1] (%2) values (%3)"};

}  // namespace Tables

}  // namespace Sql
