-- 业务类型、业务包含的表单、业务别名、流程定义，以及新建报件时选择业务用的业务分组。

-- 业务类型；BizID 为业务号，同时用于报件文件中的 toBiz<BizID>GroupInfo 等表名
CREATE TABLE tcBiz (
    BizID LONG NOT NULL,
    BizName VARCHAR(100) NOT NULL,
    Displayorder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (BizID)
);
CREATE UNIQUE INDEX BizName ON tcBiz (BizName);

-- 业务包含的填报表单
CREATE TABLE tcBizInSheet (
    BizID LONG NOT NULL,
    InSheetID LONG NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (BizID, InSheetID)
);
CREATE INDEX InSheetID ON tcBizInSheet (InSheetID);

-- 业务别名；报件的 toRecPub.BizAliasName 选中别名，别名可以限定要件分组
CREATE TABLE tcbizalias (
    bizid LONG NOT NULL,
    bizaliasname VARCHAR(100) NOT NULL,
    impdocgroupid LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (bizid, bizaliasname)
);

-- 业务的流程定义；新建报件时写入 toRec.ProcDefID
CREATE TABLE tcWFProcDef (
    ProcDefID LONG NOT NULL,
    BizID LONG NOT NULL,
    ProcDefName VARCHAR(100),
    CONSTRAINT PrimaryKey PRIMARY KEY (ProcDefID)
);
CREATE INDEX BizID ON tcWFProcDef (BizID);

-- 业务分组（选择业务对话框中的分组树）；GroupCode 为层次码，每两位一级
CREATE TABLE tcReceiveGroup (
    GroupID LONG NOT NULL,
    GroupName VARCHAR(50) NOT NULL,
    GroupCode VARCHAR(20) NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (GroupID)
);
CREATE UNIQUE INDEX GroupCode ON tcReceiveGroup (GroupCode);

-- 业务所属的业务分组；未列入任何分组的业务在分组树的根上列出
CREATE TABLE tcReceiveGroupBiz (
    GroupID LONG NOT NULL,
    BizID LONG NOT NULL,
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (GroupID, BizID)
);

-- 业务分组按层次码先序展开，GroupLevel 从 1 开始
CREATE VIEW vcReceiveGroupExpand AS
SELECT GroupID, GroupName, Len(GroupCode) \ 2 AS GroupLevel, GroupCode
FROM tcReceiveGroup
ORDER BY GroupCode;

-- 分组中的业务；不属于任何分组的业务以 GroupID -1 列出
CREATE VIEW vcReceiveGroupBiz AS
SELECT g.GroupID, g.BizID, b.BizName, g.DisplayOrder AS displayorder
FROM tcReceiveGroupBiz AS g INNER JOIN tcBiz AS b ON g.BizID = b.BizID
UNION ALL
SELECT -1 AS GroupID, b.BizID, b.BizName, b.Displayorder AS displayorder
FROM tcBiz AS b
WHERE NOT EXISTS (SELECT g.BizID FROM tcReceiveGroupBiz AS g WHERE g.BizID = b.BizID);
