-- 字典（代码）表和字段选择表。
-- 字典字段（类型 124）的 InFieldTypeCharInfo 为“名称$表名$代码列$名称列序号$列表列$保留”，
-- 例如 QX$tcDicQX$DM$1$DM;MC$0：从 tcDicQX 中选择，保存 DM，列表显示 DM 和 MC，MC 为名称。
-- 字段选择表供“字段选择”对话框以树的形式选择：iLevel 层级（从 1 开始），ItemText 显示文字，
-- ItemID 条目号，OrderID 排列顺序（按先序排列）。

-- 区县；DJJG 为该区县的不动产登记机构
CREATE TABLE tcDicQX (
    DM CHAR(6) NOT NULL,
    MC VARCHAR(40) NOT NULL,
    DJJG VARCHAR(60),
    CONSTRAINT PrimaryKey PRIMARY KEY (DM)
);

-- 乡镇（街道）；SJDM 为所属区县代码
CREATE TABLE tcDicXZ (
    DM CHAR(9) NOT NULL,
    MC VARCHAR(40) NOT NULL,
    SJDM CHAR(6) NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (DM)
);
CREATE INDEX SJDM ON tcDicXZ (SJDM);

-- 土地用途（土地利用现状分类二级类）
CREATE TABLE tcDicTDYT (
    DM VARCHAR(4) NOT NULL,
    MC VARCHAR(40) NOT NULL,
    YJLMC VARCHAR(40),
    CONSTRAINT PrimaryKey PRIMARY KEY (DM)
);

-- 证件种类
CREATE TABLE tcDicZJZL (
    DM VARCHAR(2) NOT NULL,
    MC VARCHAR(40) NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (DM)
);

-- 字段选择：权属来源
CREATE TABLE tcSelQSLY (
    ItemID LONG NOT NULL,
    ItemText VARCHAR(60) NOT NULL,
    iLevel SHORT NOT NULL,
    OrderID LONG NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (ItemID)
);
CREATE UNIQUE INDEX OrderID ON tcSelQSLY (OrderID);

-- 字段选择：行政区划（市、区县、乡镇街道三级）
CREATE TABLE tcSelXZQH (
    ItemID LONG NOT NULL,
    ItemText VARCHAR(60) NOT NULL,
    iLevel SHORT NOT NULL,
    OrderID LONG NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (ItemID)
);
CREATE UNIQUE INDEX OrderID ON tcSelXZQH (OrderID);
