-- Sample configuration tables, case tables and physical sheet tables for the
-- statements in jet_corpus.txt. Both databases of the client are folded into one
-- file here: the tc* tables and vc* views stand for the configuration database,
-- the to* tables for a report file holding case 1 of business 101.
-- Declared types follow the Access designer: LONG, INTEGER, DOUBLE, CURRENCY,
-- DECIMAL(p,s), BIT, DATETIME, CHAR(n), VARCHAR(n), TEXT(n), MEMO, LONGBINARY.

-- ---------------------------------------------------------------- configuration

CREATE TABLE tcBiz (
    BizID LONG NOT NULL PRIMARY KEY,
    BizName VARCHAR(100),
    Displayorder LONG
);

CREATE TABLE tcBizInSheet (
    BizID LONG NOT NULL,
    InSheetID LONG NOT NULL,
    PRIMARY KEY (BizID, InSheetID)
);

CREATE TABLE tcInSheet (
    InSheetID LONG NOT NULL PRIMARY KEY,
    InSheetName VARCHAR(100),
    InSheetTypeID LONG,
    InSheetPhyName VARCHAR(50),
    InSheetOwner VARCHAR(30),
    DisplayOrder LONG
);

CREATE TABLE tcInField (
    InFieldID LONG NOT NULL PRIMARY KEY,
    InSheetID LONG NOT NULL,
    InFieldName VARCHAR(50),
    InFieldDescription VARCHAR(100),
    InFieldTypeID LONG,
    InFieldTypeIntInfo LONG,
    InFieldTypeCharInfo VARCHAR(255),
    SeniorInFieldID LONG,
    DataTypeID LONG,
    InFieldProperty LONG,
    InFieldDefault VARCHAR(255),
    ListTypeContent VARCHAR(255),
    UpdateField VARCHAR(255),
    SourceOwner VARCHAR(30),
    SourcePhyName VARCHAR(50),
    SourceSheetID LONG,
    SourceFieldName VARCHAR(50),
    SourceFieldTypeID LONG,
    AppendOperationInfo VARCHAR(255),
    DisplayOrder LONG
);

-- Fields with their sheet. A detail-grid field (kind 102) and the fields that belong
-- to it (SeniorInFieldID set) live in the detail table named after the sheet's main
-- table, "D" and the number of the detail-grid field.
CREATE VIEW vcInField AS
SELECT f.InFieldID, f.InSheetID, f.InFieldName, f.InFieldDescription, f.InFieldTypeID,
       f.InFieldTypeIntInfo, f.InFieldTypeCharInfo, f.SeniorInFieldID, f.DataTypeID,
       f.InFieldProperty, f.InFieldDefault, f.ListTypeContent, f.UpdateField,
       CASE
           WHEN f.InFieldTypeID = 102 THEN s.InSheetPhyName || 'D' || f.InFieldID
           WHEN f.SeniorInFieldID IS NOT NULL THEN s.InSheetPhyName || 'D' || f.SeniorInFieldID
           ELSE s.InSheetPhyName
       END COLLATE JET AS InSheetPhyName,
       s.InSheetOwner, f.SourcePhyName, f.SourceOwner, f.SourceSheetID, f.SourceFieldName,
       f.SourceFieldTypeID, f.AppendOperationInfo
FROM tcInField f
INNER JOIN tcInSheet s ON s.InSheetID = f.InSheetID;

CREATE TABLE tcInSheetDesign (
    InSheetID LONG NOT NULL PRIMARY KEY,
    FormColor LONG,
    FieldBackColor LONG,
    FieldForeColor LONG,
    Content LONGBINARY,
    Script LONGBINARY,
    Property LONG,
    NewSaveFlag BIT
);

CREATE TABLE TcInSheetGroup (
    GroupID LONG NOT NULL PRIMARY KEY,
    GroupName VARCHAR(50),
    SeniorGroupID LONG,
    displayorder LONG,
    GroupTypeID LONG,
    GroupProperty LONG,
    AddRecordHint VARCHAR(50),
    BizID LONG
);

CREATE TABLE tcInsheetGroupDetail (
    GroupID LONG NOT NULL,
    InsheetID LONG NOT NULL,
    Property LONG,
    SeniorInFieldID LONG,
    PRIMARY KEY (GroupID, InsheetID)
);

CREATE TABLE TcGroupDisplayField (
    GroupID LONG NOT NULL,
    InFieldID LONG NOT NULL,
    DisplayOrder LONG,
    PRIMARY KEY (GroupID, InFieldID)
);

CREATE TABLE tcPrnSheet (
    PrnSheetID LONG NOT NULL PRIMARY KEY,
    PrnSheetName VARCHAR(100),
    PrnSheetTypeID LONG,
    DefaultPrintName VARCHAR(100),
    BizID LONG,
    DisplayOrder LONG,
    InSheetID LONG
);

CREATE TABLE tcPrnSheetDesign (
    PrnSheetID LONG NOT NULL PRIMARY KEY,
    FormTag VARCHAR(100),
    Content LONGBINARY,
    InSheetIDs VARCHAR(255),
    Property LONG
);

CREATE TABLE tcImpDocType (
    ImpDocID LONG NOT NULL PRIMARY KEY,
    BizID LONG,
    ImpDocName VARCHAR(255),
    ImpDocDescription VARCHAR(240),
    DefaultCount INTEGER,
    AppendDes TEXT(20),
    DisplayOrder LONG
);

CREATE TABLE tcimpdocgroupdetail (
    impdocgroupid LONG NOT NULL,
    impdocid LONG NOT NULL,
    PRIMARY KEY (impdocgroupid, impdocid)
);

CREATE TABLE tcbizalias (
    bizid LONG NOT NULL,
    bizaliasname VARCHAR(100) NOT NULL,
    impdocgroupid LONG,
    PRIMARY KEY (bizid, bizaliasname)
);

CREATE TABLE tcPhrase (
    PhraseID LONG NOT NULL PRIMARY KEY,
    PhraseCode TEXT(10),
    PhraseContent VARCHAR(255),
    BizID LONG,
    DisplayOrder LONG
);

CREATE TABLE tcSysInfoOption (
    OptionID LONG NOT NULL PRIMARY KEY,
    OptionName VARCHAR(50),
    IntOption LONG
);

CREATE TABLE tcWFProcDef (
    ProcDefID LONG NOT NULL PRIMARY KEY,
    BizID LONG,
    ProcDefName VARCHAR(100)
);

-- Business groups of the business-selection dialog.
CREATE TABLE tcReceiveGroup (
    GroupID LONG NOT NULL PRIMARY KEY,
    GroupName VARCHAR(50),
    SeniorGroupID LONG,
    DisplayOrder LONG
);

CREATE TABLE tcReceiveGroupBiz (
    GroupID LONG NOT NULL,
    BizID LONG NOT NULL,
    DisplayOrder LONG,
    PRIMARY KEY (GroupID, BizID)
);

-- Groups depth first, each with its level counted from 1 at the roots.
CREATE VIEW vcReceiveGroupExpand AS
WITH RECURSIVE expand (GroupID, GroupName, GroupLevel, SortPath) AS (
    SELECT GroupID, GroupName, 1, printf('%04d', DisplayOrder)
    FROM tcReceiveGroup
    WHERE SeniorGroupID IS NULL OR SeniorGroupID = 0
    UNION ALL
    SELECT g.GroupID, g.GroupName, e.GroupLevel + 1, e.SortPath || '.' || printf('%04d', g.DisplayOrder)
    FROM tcReceiveGroup g
    INNER JOIN expand e ON g.SeniorGroupID = e.GroupID
)
SELECT GroupID, GroupName, GroupLevel, SortPath FROM expand ORDER BY SortPath;

CREATE VIEW vcReceiveGroupBiz AS
SELECT gb.GroupID, gb.BizID, b.BizName, gb.DisplayOrder AS displayorder
FROM tcReceiveGroupBiz gb
INNER JOIN tcBiz b ON b.BizID = gb.BizID;

-- A dictionary (code) table and a level-ordered table for the field-selection dialog.
CREATE TABLE tcDicXZQH (
    DM VARCHAR(12) NOT NULL PRIMARY KEY,
    MC VARCHAR(60),
    SJDM VARCHAR(12)
);

CREATE TABLE tcTDYTCode (
    ItemID LONG NOT NULL PRIMARY KEY,
    ItemText VARCHAR(60),
    iLevel LONG,
    OrderID LONG
);

-- Read only by the file-server look-up of the transfer, which runs on a server database.
CREATE TABLE tcSysHost (
    HostID LONG NOT NULL PRIMARY KEY,
    HostName VARCHAR(50),
    IPAddress VARCHAR(15),
    SubNetID LONG
);

CREATE TABLE tcSysServer (
    ServerID LONG NOT NULL PRIMARY KEY,
    HostID LONG,
    ServerTypeID LONG,
    ServerInstance VARCHAR(100),
    Username VARCHAR(30),
    Password VARCHAR(30)
);

CREATE TABLE tcSysIPMap (
    HostID LONG NOT NULL,
    SubNetID LONG NOT NULL,
    MapIPAddress VARCHAR(15),
    PRIMARY KEY (HostID, SubNetID)
);

-- ---------------------------------------------------------------- case tables

-- No primary key on toRec and toRecPub: a new report file receives its single case
-- row by insert, and the sample rows below already hold case 1.
CREATE TABLE toRec (
    RecID LONG NOT NULL,
    BizID LONG,
    RecYear LONG,
    RecYearNum LONG,
    ProcDefID LONG,
    RecDispNum VARCHAR(30),
    RecGUID CHAR(32)
);

CREATE TABLE toRecPub (
    RecID LONG NOT NULL,
    BizAliasName VARCHAR(100),
    AcceptNo VARCHAR(30)
);

CREATE TABLE toRecAct (
    RecID LONG NOT NULL,
    ActID LONG,
    ActName VARCHAR(50)
);

CREATE TABLE toRecImpDoc (
    RecID LONG NOT NULL,
    ImpDocNum LONG NOT NULL,
    ImpDocID LONG,
    ImpDocName VARCHAR(255),
    ImpDocDescription VARCHAR(240),
    ImpDocCount INTEGER,
    AppendDes TEXT(20),
    ImpDocPages INTEGER,
    DisplayOrder LONG,
    PartID LONG,
    RecordGUID CHAR(32),
    PRIMARY KEY (RecID, ImpDocNum)
);

CREATE TABLE toRecImpDocPage (
    RecID LONG NOT NULL,
    ImpDocNum LONG NOT NULL,
    ImpDocPage LONG NOT NULL,
    DisplayOrder LONG,
    ImpDocSaveType INTEGER,
    ImpDocStorageLoc VARCHAR(255),
    ImpDocContentID LONG,
    PartID LONG,
    PRIMARY KEY (RecID, ImpDocNum, ImpDocPage)
);

CREATE TABLE toBiz101GroupInfo (
    RecID LONG NOT NULL,
    GroupID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    RecordGUID CHAR(32),
    PRIMARY KEY (RecID, GroupID, DetailNum1)
);

-- ---------------------------------------------------------------- sheet tables

-- Sheet 1001 宗地基本情况表, repeated records, one per 宗地 group record.
CREATE TABLE toSheetTDQK (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    ZDMC VARCHAR(100),
    ZDDM CHAR(19),
    TDZL VARCHAR(200),
    TDYT VARCHAR(40),
    ZDMJ DOUBLE,
    PRIMARY KEY (RecID, DetailNum1)
);

-- Detail table of field 1106 (界址点) of sheet 1001.
CREATE TABLE toSheetTDQKD1106 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    JZDH VARCHAR(10),
    XZB DOUBLE,
    YZB DOUBLE,
    PRIMARY KEY (RecID, DetailNum1)
);

-- Sheet 1002 登记申请审批表, a single record per case.
CREATE TABLE toSheetSQSP (
    RecID LONG NOT NULL PRIMARY KEY,
    SQS INTEGER,
    SQSSM VARCHAR(240),
    SQRQ DATETIME,
    TDJG CURRENCY,
    SQYT VARCHAR(40)
);

-- Detail table of field 1203 (收件清单) of sheet 1002.
CREATE TABLE toSheetSQSPD1203 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    WJMC VARCHAR(255),
    FS INTEGER,
    PRIMARY KEY (RecID, DetailNum1)
);

-- Sheet 1003 权利人情况表, repeated records under the 共有权利人 group records.
CREATE TABLE toSheetQLR (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    QLRMC VARCHAR(100),
    ZJZL VARCHAR(20),
    ZJHM CHAR(18),
    GYFS VARCHAR(20),
    QLBL DECIMAL(5,2),
    PRIMARY KEY (RecID, DetailNum1)
);

-- Sheet 1004 审批意见表, versions.
CREATE TABLE toSheetSPYJ (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    SPYJ MEMO,
    SPR VARCHAR(20),
    SPRQ DATETIME,
    PRIMARY KEY (RecID, DetailNum1)
);

-- ---------------------------------------------------------------- sample rows

INSERT INTO tcBiz (BizID, BizName, Displayorder) VALUES (101, '国有建设用地使用权首次登记', 1);
INSERT INTO tcBiz (BizID, BizName, Displayorder) VALUES (102, '国有建设用地使用权转移登记', 2);
INSERT INTO tcBiz (BizID, BizName, Displayorder) VALUES (103, '抵押权首次登记', 3);

INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (101, 1001);
INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (101, 1002);
INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (101, 1003);
INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (101, 1004);

INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES (1001, '宗地基本情况表', 3, 'toSheetTDQK', 'qxMis', 1);
INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES (1002, '登记申请审批表', 1, 'toSheetSQSP', 'qxMis', 2);
INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES (1003, '权利人情况表', 3, 'toSheetQLR', 'qxMis', 3);
INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder) VALUES (1004, '审批意见表', 2, 'toSheetSPYJ', 'qxMis', 4);

INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1101, 1001, 'ZDMC', '宗地名称', 101, NULL, NULL, NULL, 0, 4608, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1102, 1001, 'ZDDM', '宗地代码', 101, NULL, NULL, NULL, 0, 512, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1103, 1001, 'TDZL', '土地坐落', 101, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1104, 1001, 'TDYT', '土地用途', 101, NULL, NULL, NULL, 0, 0, '城镇住宅用地', '城镇住宅用地,零售商业用地,工业用地', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1105, 1001, 'ZDMJ', '宗地面积', 101, NULL, NULL, NULL, 3, 12288, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 5);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1106, 1001, 'JZD', '界址点', 102, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 6);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1107, 1001, 'JZDH', '界址点号', 208, NULL, NULL, 1106, 0, 4096, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 7);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1108, 1001, 'XZB', 'X坐标', 205, 1, NULL, 1106, 2, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 8);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1109, 1001, 'YZB', 'Y坐标', 205, 2, NULL, 1106, 2, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 9);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1201, 1002, 'SQS', '土地登记申请书', 160, 1, NULL, NULL, 1, 0, NULL, NULL, NULL, NULL, 'toRecImpDoc', NULL, NULL, NULL, NULL, 1);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1202, 1002, 'SQSSM', '申请书说明', 161, 1, 'ImpDocDescription', NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1203, 1002, 'SJQD', '收件清单', 102, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1204, 1002, 'WJMC', '文件名称', 161, NULL, 'ImpDocName', 1203, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1205, 1002, 'FS', '份数', 161, NULL, 'ImpDocCount', 1203, 1, 0, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 5);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1206, 1002, 'ZDMC', '宗地名称', 108, NULL, NULL, NULL, 0, 4096, NULL, NULL, NULL, 'qxMis', 'toSheetTDQK', 1001, 'ZDMC', 101, NULL, 6);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1207, 1002, 'SQRQ', '申请日期', 113, 3, 'yyyy-mm-dd hh:mm', NULL, 6, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 7);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1208, 1002, 'TDJG', '土地价格', 101, NULL, NULL, NULL, 3, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 8);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1209, 1002, 'SQYT', '申请用途', 101, NULL, NULL, NULL, 0, 0, NULL, '城镇住宅用地,零售商业用地,工业用地', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 9);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1301, 1003, 'QLRMC', '权利人名称', 101, NULL, NULL, NULL, 0, 4608, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1302, 1003, 'ZJZL', '证件种类', 101, NULL, NULL, NULL, 0, 0, '身份证', '身份证,户口簿,营业执照', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1303, 1003, 'ZJHM', '证件号码', 101, NULL, NULL, NULL, 0, 512, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1304, 1003, 'GYFS', '共有方式', 101, NULL, NULL, NULL, 0, 0, '单独所有', '单独所有,共同共有,按份共有', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1305, 1003, 'QLBL', '权利比例', 101, NULL, NULL, NULL, 3, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 5);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1401, 1004, 'SPYJ', '审批意见', 101, NULL, NULL, NULL, 0, 512, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1402, 1004, 'SPR', '审批人', 101, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, ListTypeContent, UpdateField, SourceOwner, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo, DisplayOrder) VALUES (1403, 1004, 'SPRQ', '审批日期', 113, 0, NULL, NULL, 6, 1024, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3);

INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, Property, NewSaveFlag) VALUES (1001, 16777215, -16777201, -16777198, X'545046300A545363726F6C6C426F78', NULL, 0, 0);
INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, Property, NewSaveFlag) VALUES (1002, 16777215, -16777201, -16777198, X'545046300A545363726F6C6C426F78', NULL, 0, 0);
INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, Property, NewSaveFlag) VALUES (1003, 15793151, -16777201, -16777198, X'545046300A545363726F6C6C426F78', NULL, 0, 0);
INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, Content, Script, Property, NewSaveFlag) VALUES (1004, 15793151, -16777201, -16777198, X'545046300A545363726F6C6C426F78', NULL, 0, 0);

INSERT INTO TcInSheetGroup (GroupID, GroupName, SeniorGroupID, displayorder, GroupTypeID, GroupProperty, AddRecordHint, BizID) VALUES (3, '宗地', 0, 1, 0, 16, '宗地', 101);
INSERT INTO TcInSheetGroup (GroupID, GroupName, SeniorGroupID, displayorder, GroupTypeID, GroupProperty, AddRecordHint, BizID) VALUES (4, '共有权利人', 3, 2, 0, 4, '权利人', 101);
INSERT INTO TcInSheetGroup (GroupID, GroupName, SeniorGroupID, displayorder, GroupTypeID, GroupProperty, AddRecordHint, BizID) VALUES (5, '申请审批', 0, 3, 1, 0, NULL, 101);

INSERT INTO tcInsheetGroupDetail (GroupID, InsheetID, Property, SeniorInFieldID) VALUES (3, 1001, 3, NULL);
INSERT INTO tcInsheetGroupDetail (GroupID, InsheetID, Property, SeniorInFieldID) VALUES (4, 1003, 3, NULL);
INSERT INTO tcInsheetGroupDetail (GroupID, InsheetID, Property, SeniorInFieldID) VALUES (5, 1002, 0, NULL);
INSERT INTO tcInsheetGroupDetail (GroupID, InsheetID, Property, SeniorInFieldID) VALUES (5, 1004, 0, NULL);

INSERT INTO TcGroupDisplayField (GroupID, InFieldID, DisplayOrder) VALUES (3, 1101, 1);
INSERT INTO TcGroupDisplayField (GroupID, InFieldID, DisplayOrder) VALUES (4, 1301, 2);

INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, DisplayOrder, InSheetID) VALUES (11, '土地登记审批表', 1, NULL, 101, 1, 1002);
INSERT INTO tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, DisplayOrder, InSheetID) VALUES (12, '土地登记申请书', 5, NULL, 101, 2, 1002);

INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs) VALUES (11, '土地登记审批表', X'54504630095470705265706F7274', '1001');
INSERT INTO tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs) VALUES (12, '土地登记申请书', X'D0CF11E0A1B11AE1', '1002');

INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (1, 101, '土地登记申请书', '申请人签章', 1, '原件', 1);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (2, 101, '身份证明', '申请人及代理人身份证明', 1, '复印件', 2);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (3, 101, '国有建设用地使用权出让合同', NULL, 1, '原件和复印件', 3);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (4, 101, '宗地图', NULL, 1, '原件', 4);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (5, 101, '土地出让价款缴纳凭证', NULL, 0, '复印件', 5);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (6, 102, '土地登记申请书', '申请人签章', 1, '原件', 1);
INSERT INTO tcImpDocType (ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder) VALUES (7, 102, '土地转让合同', NULL, 2, '原件', 2);

INSERT INTO tcimpdocgroupdetail (impdocgroupid, impdocid) VALUES (1, 1);
INSERT INTO tcimpdocgroupdetail (impdocgroupid, impdocid) VALUES (1, 2);
INSERT INTO tcimpdocgroupdetail (impdocgroupid, impdocid) VALUES (1, 4);

INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES (101, '国有建设用地使用权首次登记', NULL);
INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES (101, '国有建设用地使用权首次登记（划拨）', 1);
INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES (102, '国有建设用地使用权转移登记', NULL);

INSERT INTO tcPhrase (PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder) VALUES (1, 'TY', '经审核，$1101$权属清楚，界址清晰，同意登记。', 101, 1);
INSERT INTO tcPhrase (PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder) VALUES (2, 'BTY', '经审核，#不予登记原因#，不予登记。', 101, 2);
INSERT INTO tcPhrase (PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder) VALUES (3, 'BC', '请于#日期#前补充#补充材料#。', 101, 3);

INSERT INTO tcSysInfoOption (OptionID, OptionName, IntOption) VALUES (7, '要件文件大小上限（兆字节）', 20);

INSERT INTO tcWFProcDef (ProcDefID, BizID, ProcDefName) VALUES (5, 101, '国有建设用地使用权首次登记流程');
INSERT INTO tcWFProcDef (ProcDefID, BizID, ProcDefName) VALUES (6, 102, '国有建设用地使用权转移登记流程');

INSERT INTO tcReceiveGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder) VALUES (1, '土地登记', 0, 1);
INSERT INTO tcReceiveGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder) VALUES (2, '首次登记', 1, 1);
INSERT INTO tcReceiveGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder) VALUES (3, '转移登记', 1, 2);
INSERT INTO tcReceiveGroup (GroupID, GroupName, SeniorGroupID, DisplayOrder) VALUES (4, '查封登记', 0, 2);

INSERT INTO tcReceiveGroupBiz (GroupID, BizID, DisplayOrder) VALUES (2, 101, 1);
INSERT INTO tcReceiveGroupBiz (GroupID, BizID, DisplayOrder) VALUES (3, 102, 1);
INSERT INTO tcReceiveGroupBiz (GroupID, BizID, DisplayOrder) VALUES (-1, 103, 1);

INSERT INTO tcDicXZQH (DM, MC, SJDM) VALUES ('110000', '北京市', NULL);
INSERT INTO tcDicXZQH (DM, MC, SJDM) VALUES ('110101', '东城区', '110000');
INSERT INTO tcDicXZQH (DM, MC, SJDM) VALUES ('110102', '西城区', '110000');

INSERT INTO tcTDYTCode (ItemID, ItemText, iLevel, OrderID) VALUES (5, '商服用地', 1, 1);
INSERT INTO tcTDYTCode (ItemID, ItemText, iLevel, OrderID) VALUES (51, '零售商业用地', 2, 2);
INSERT INTO tcTDYTCode (ItemID, ItemText, iLevel, OrderID) VALUES (52, '批发市场用地', 2, 3);
INSERT INTO tcTDYTCode (ItemID, ItemText, iLevel, OrderID) VALUES (7, '住宅用地', 1, 4);
INSERT INTO tcTDYTCode (ItemID, ItemText, iLevel, OrderID) VALUES (71, '城镇住宅用地', 2, 5);

INSERT INTO tcSysHost (HostID, HostName, IPAddress, SubNetID) VALUES (1, 'FILESRV01', '192.168.10.20', 10);
INSERT INTO tcSysServer (ServerID, HostID, ServerTypeID, ServerInstance, Username, Password) VALUES (1, 1, 62, 'ftp port:21', 'ftpuser', 'ftp2024');
INSERT INTO tcSysIPMap (HostID, SubNetID, MapIPAddress) VALUES (1, 20, '10.0.0.20');

INSERT INTO toRec (RecID, BizID, RecYear, RecYearNum, ProcDefID, RecDispNum, RecGUID) VALUES (1, 101, 2003, 1, 5, '2024-0001', '8F3A6C2D1B7E4F5A9C0D3E6B2A1F4C7D');

INSERT INTO toRecPub (RecID, BizAliasName, AcceptNo) VALUES (1, '国有建设用地使用权首次登记', '110101-2024-000123');

INSERT INTO toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, ImpDocPages, DisplayOrder, PartID, RecordGUID) VALUES (1, 1, 1, '土地登记申请书', '申请人已签章', 1, '原件', 2, 0, 1, NULL);
INSERT INTO toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, ImpDocPages, DisplayOrder, PartID, RecordGUID) VALUES (1, 2, 2, '身份证明', NULL, 2, '复印件', 1, 1, 1, NULL);
INSERT INTO toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, ImpDocPages, DisplayOrder, PartID, RecordGUID) VALUES (1, 3, 4, '宗地图', NULL, 1, '原件', 1, 0, 1, '3E7D9B1A5C2F4E6D8B0A1C3E5F7D9B2A');
INSERT INTO toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, ImpDocPages, DisplayOrder, PartID, RecordGUID) VALUES (1, 4, 0, '共有人身份证明', NULL, 1, '复印件', 1, 0, 1, '9A0B1C2D3E4F5A6B7C8D9E0F1A2B3C4D');

INSERT INTO toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, PartID) VALUES (1, 1, 1, 0, 0, '和平里一号宗地首次登记\R1_1_1_土地登记申请书第1页.jpg', 1, 1);
INSERT INTO toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, PartID) VALUES (1, 1, 2, 1, 0, '和平里一号宗地首次登记\R1_1_2_土地登记申请书第2页.jpg', 2, 1);
INSERT INTO toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, PartID) VALUES (1, 2, 1, 0, 0, '和平里一号宗地首次登记\R1_2_1_身份证.pdf', 3, 1);
INSERT INTO toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, PartID) VALUES (1, 3, 1, 0, 0, '和平里一号宗地首次登记\R1_3_1_宗地图.tif', 4, 1);
INSERT INTO toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, PartID) VALUES (1, 4, 1, 0, 0, '和平里一号宗地首次登记\R1_4_1_S1.jpg', 5, 1);

INSERT INTO toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, RecordGUID) VALUES (1, 3, 1, 0, 'C1A2B3D4E5F60718293A4B5C6D7E8F90');
INSERT INTO toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, RecordGUID) VALUES (1, 3, 2, 0, '3E7D9B1A5C2F4E6D8B0A1C3E5F7D9B2A');
INSERT INTO toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, RecordGUID) VALUES (1, 4, 1, 2, '9A0B1C2D3E4F5A6B7C8D9E0F1A2B3C4D');
INSERT INTO toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, RecordGUID) VALUES (1, 4, 2, 1, '6B2E8F0A4C1D7E3B5A9F2C6D0E4B8A1C');

INSERT INTO toSheetTDQK (RecID, DetailNum1, GroupSeniorID, ZDMC, ZDDM, TDZL, TDYT, ZDMJ) VALUES (1, 1, 0, '和平里一号宗地', '110101003001GB00001', '东城区和平里街道和平里一号', '城镇住宅用地', 1250.35);
INSERT INTO toSheetTDQK (RecID, DetailNum1, GroupSeniorID, ZDMC, ZDDM, TDZL, TDYT, ZDMJ) VALUES (1, 2, 0, '和平里二号宗地', '110101003001GB00002', '东城区和平里街道和平里二号', '零售商业用地', 860.5);

INSERT INTO toSheetTDQKD1106 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, JZDH, XZB, YZB) VALUES (1, 1, 1, 0, 'J1', 500123.456, 4312345.678);
INSERT INTO toSheetTDQKD1106 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, JZDH, XZB, YZB) VALUES (1, 2, 1, 0, 'J2', 500160.112, 4312345.901);
INSERT INTO toSheetTDQKD1106 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, JZDH, XZB, YZB) VALUES (1, 3, 1, 0, 'J3', 500160.334, 4312380.225);
INSERT INTO toSheetTDQKD1106 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, JZDH, XZB, YZB) VALUES (1, 4, 1, 0, 'J4', 500123.678, 4312380.002);

INSERT INTO toSheetSQSP (RecID, SQS, SQSSM, SQRQ, TDJG, SQYT) VALUES (0, 0, NULL, NULL, NULL, '城镇住宅用地');
INSERT INTO toSheetSQSP (RecID, SQS, SQSSM, SQRQ, TDJG, SQYT) VALUES (1, 1, '申请人已签章', '2024-03-15 09:30:12', 2500000.0000, '城镇住宅用地');

INSERT INTO toSheetSQSPD1203 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, WJMC, FS) VALUES (1, 1, 0, 0, '土地登记申请书', 1);
INSERT INTO toSheetSQSPD1203 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, WJMC, FS) VALUES (1, 2, 0, 0, '身份证明', 2);
INSERT INTO toSheetSQSPD1203 (RecID, DetailNum1, SeniorDetailNum, GroupSeniorID, WJMC, FS) VALUES (1, 3, 0, 0, '土地出让价款缴纳凭证', 1);

INSERT INTO toSheetQLR (RecID, DetailNum1, GroupSeniorID, QLRMC, ZJZL, ZJHM, GYFS, QLBL) VALUES (1, 1, 2, '王五', '身份证', '110101198001011234', '按份共有', 60.00);
INSERT INTO toSheetQLR (RecID, DetailNum1, GroupSeniorID, QLRMC, ZJZL, ZJHM, GYFS, QLBL) VALUES (1, 2, 1, '张三', '身份证', '11010219750315123X', '单独所有', 100.00);

INSERT INTO toSheetSPYJ (RecID, DetailNum1, GroupSeniorID, SPYJ, SPR, SPRQ) VALUES (1, 1, 0, '经审核，该宗地权属清楚，界址清晰，面积准确，同意登记。', '赵六', '2024-03-18 10:20:00');
INSERT INTO toSheetSPYJ (RecID, DetailNum1, GroupSeniorID, SPYJ, SPR, SPRQ) VALUES (1, 2, 0, '复核同意。', '钱七', '2024-03-19 15:05:00');
