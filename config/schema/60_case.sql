-- 案卷模板表。新建报件时这些表连同索引复制到报件文件中，RecID 为 0 的行一并复制；
-- 报件文件只保存一个案卷（RecID 为 1）。

-- 案卷
CREATE TABLE toRec (
    RecID LONG NOT NULL,
    BizID LONG NOT NULL,
    RecYear SHORT,
    RecYearNum LONG,
    ProcDefID LONG,
    RecDispNum VARCHAR(30),
    RecGUID CHAR(32),
    CreateDate DATETIME,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 案卷公共信息；BizAliasName 为业务别名，AcceptNo 为受理编号
CREATE TABLE toRecPub (
    RecID LONG NOT NULL,
    BizAliasName VARCHAR(100),
    AcceptNo VARCHAR(30),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 案卷办理环节（单机版不填写）
CREATE TABLE toRecAct (
    RecID LONG NOT NULL,
    ActID LONG NOT NULL,
    ActName VARCHAR(50),
    UserID LONG,
    ActTime DATETIME,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, ActID)
);

-- 案卷的要件；RecordGUID 为要件所属的分组记录，空为整个案卷的要件
CREATE TABLE toRecImpDoc (
    RecID LONG NOT NULL,
    ImpDocNum LONG NOT NULL,
    ImpDocID LONG,
    ImpDocName VARCHAR(255),
    ImpDocDescription VARCHAR(240),
    ImpDocCount SHORT,
    AppendDes VARCHAR(20),
    ImpDocPages SHORT,
    DisplayOrder LONG,
    PartID LONG,
    RecordGUID CHAR(32),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, ImpDocNum)
);
CREATE INDEX RecordGUID ON toRecImpDoc (RecordGUID);

-- 要件页；ImpDocStorageLoc 为“报件名\页文件名”
CREATE TABLE toRecImpDocPage (
    RecID LONG NOT NULL,
    ImpDocNum LONG NOT NULL,
    ImpDocPage LONG NOT NULL,
    DisplayOrder LONG,
    ImpDocSaveType SHORT,
    ImpDocStorageLoc VARCHAR(255),
    ImpDocContentID LONG,
    PartID LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, ImpDocNum, ImpDocPage)
);
CREATE INDEX ImpDocContentID ON toRecImpDocPage (ImpDocContentID);

-- 分组记录（每个有表单分组的业务一张）
CREATE TABLE toBiz101GroupInfo (
    RecID LONG NOT NULL,
    GroupID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    RecordGUID CHAR(32),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, GroupID, DetailNum1)
);
CREATE INDEX RecordGUID ON toBiz101GroupInfo (RecordGUID);

CREATE TABLE toBiz103GroupInfo (
    RecID LONG NOT NULL,
    GroupID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    RecordGUID CHAR(32),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, GroupID, DetailNum1)
);
CREATE INDEX RecordGUID ON toBiz103GroupInfo (RecordGUID);

-- 业务表单分组的说明，随每个报件复制（RecID 为 0），供报件的接收方了解分组结构
CREATE TABLE tcBiz101GroupInfo (
    RecID LONG NOT NULL,
    GroupID LONG NOT NULL,
    GroupName VARCHAR(50),
    SeniorGroupID LONG,
    GroupTypeID LONG,
    GroupProperty LONG,
    AddRecordHint VARCHAR(50),
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, GroupID)
);

CREATE TABLE tcBiz103GroupInfo (
    RecID LONG NOT NULL,
    GroupID LONG NOT NULL,
    GroupName VARCHAR(50),
    SeniorGroupID LONG,
    GroupTypeID LONG,
    GroupProperty LONG,
    AddRecordHint VARCHAR(50),
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, GroupID)
);
