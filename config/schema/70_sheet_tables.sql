-- 表单物理表（报件文件中保存填报数据的表）。
-- 每张表都有 RecID（案卷号）；多记录和多版本表单的主表另有 DetailNum1（记录号）和
-- GroupSeniorID（所属上级分组记录号）；明细表命名为“主表名 + D + 明细字段号”，另有
-- SeniorDetailNum（所属主表记录号）。字典字段另有 <字段名>_Index 和 <字段名>_Name 两列，
-- 存放所选代码及其名称。RecID 为 0 的行是新建报件时一并复制的模板行。

-- ================================================================ 101 国有建设用地使用权首次登记

-- 1011 土地登记申请书（单记录）：单记录；收件清单为单记录主表下的明细表（要件名称）
CREATE TABLE toSheetTDDJSQS (
    RecID LONG NOT NULL,
    SQRMC VARCHAR(100),
    SQRZJZL VARCHAR(40),
    SQRZJHM VARCHAR(30),
    LXDH VARCHAR(20),
    QX CHAR(6),
    QX_Index VARCHAR(6),
    QX_Name VARCHAR(60),
    XZ CHAR(9),
    XZ_Index VARCHAR(9),
    XZ_Name VARCHAR(60),
    DJJG VARCHAR(60),
    ZL VARCHAR(200),
    SQRQ DATETIME,
    SQSX MEMO,
    YTJCRHT SHORT,
    YTJSFZM SHORT,
    SLBH VARCHAR(30),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- toSheetTDDJSQSD101111：收件清单的明细表（字段 101111，类型 102）
CREATE TABLE toSheetTDDJSQSD101111 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    CLMC VARCHAR(255),
    FS SHORT,
    CLLX VARCHAR(20),
    YS SHORT,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX SeniorDetailNum ON toSheetTDDJSQSD101111 (RecID, SeniorDetailNum);

-- 1012 宗地基本信息（多记录）：多记录；宗地分组的关联表单，每个宗地记录一行
CREATE TABLE toSheetZDJBXX (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    ZDDM CHAR(19),
    ZDMC VARCHAR(100),
    BDCDYH CHAR(28),
    ZL VARCHAR(200),
    TDYT VARCHAR(4),
    TDYT_Index VARCHAR(4),
    TDYT_Name VARCHAR(60),
    QLXZ VARCHAR(20),
    TDJB BYTE,
    ZDMJ DECIMAL(12,2),
    JZMJ DECIMAL(12,2),
    RJL DECIMAL(6,2),
    SYQQSRQ DATETIME,
    SYQZZRQ DATETIME,
    QSLY VARCHAR(60),
    SZD VARCHAR(100),
    SZN VARCHAR(100),
    SZX VARCHAR(100),
    SZB VARCHAR(100),
    JZZDMJ DOUBLE,
    JZMD SINGLE,
    ZDSYT LONGBINARY,
    BZ MEMO,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetZDJBXX (RecID, GroupSeniorID);

-- 1013 界址点成果表（多记录）：多记录；宗地分组的关联表单；界址点坐标为多记录主表下的明细表
CREATE TABLE toSheetJZD (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    ZBX VARCHAR(40),
    TYDH SHORT,
    KZDX DOUBLE,
    KZDY DOUBLE,
    JZDS LONG,
    XMAX DECIMAL(12,3),
    XMIN DECIMAL(12,3),
    ZDT VARCHAR(255),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetJZD (RecID, GroupSeniorID);

-- toSheetJZDD101306：界址点坐标的明细表（字段 101306，类型 102）
CREATE TABLE toSheetJZDD101306 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    DisplayField VARCHAR(255),
    XH LONG,
    JZDH VARCHAR(10),
    XZB DECIMAL(12,3),
    YZB DECIMAL(12,3),
    QJSBZ VARCHAR(2),
    JBLX VARCHAR(20),
    JZXLB VARCHAR(20),
    JZXWZ VARCHAR(10),
    JZJJ DECIMAL(8,2),
    SM VARCHAR(100),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX SeniorDetailNum ON toSheetJZDD101306 (RecID, SeniorDetailNum);

-- 1014 权利人信息（多记录）：多记录；权利人分组（挂在宗地记录下）的关联表单
CREATE TABLE toSheetQLR (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    QLRMC VARCHAR(100),
    QLRLX VARCHAR(20),
    ZJZL VARCHAR(2),
    ZJZL_Index VARCHAR(2),
    ZJZL_Name VARCHAR(60),
    ZJHM VARCHAR(30),
    GYFS VARCHAR(20),
    QLBL DECIMAL(5,2),
    TXDZ VARCHAR(200),
    FRDB VARCHAR(40),
    LXDH VARCHAR(20),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetQLR (RecID, GroupSeniorID);

-- 1015 土地出让价款缴纳情况（单记录附表）：单记录附表；出让面积取自宗地基本信息
CREATE TABLE toSheetCRJK (
    RecID LONG NOT NULL,
    CRHTBH VARCHAR(30),
    QDRQ DATETIME,
    CRDJ CURRENCY,
    JKFS VARCHAR(20),
    CRMJ DECIMAL(12,2),
    CRJK CURRENCY,
    YJJE CURRENCY,
    SFFQ BIT,
    JKRQ DATETIME,
    SKDW VARCHAR(100),
    BZ MEMO,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 1016 审核意见（多版本）：多版本；只有最新版本可以修改
CREATE TABLE toSheetSHYJ (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    SHYJ MEMO,
    SHR VARCHAR(20),
    SHRQ DATETIME,
    SHJG VARCHAR(20),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetSHYJ (RecID, GroupSeniorID);

-- ================================================================ 102 土地抵押权登记

-- 1021 抵押登记申请书（单记录）：单记录；抵押类型三选一
CREATE TABLE toSheetDYSQS (
    RecID LONG NOT NULL,
    DYRMC VARCHAR(100),
    DYRZJHM VARCHAR(30),
    DYQRMC VARCHAR(100),
    YBDY CHAR(1),
    ZGEDY CHAR(1),
    ZJGCDY CHAR(1),
    SJSJ DATETIME,
    TDZH VARCHAR(60),
    YTJTDZ SHORT,
    SQYY MEMO,
    DLRXM VARCHAR(40),
    DLRDH VARCHAR(20),
    QSZSZL VARCHAR(40),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 1022 抵押土地清单（单记录）：单记录；抵押宗地为单记录主表下的明细表，主表汇总明细
CREATE TABLE toSheetDYTDQD (
    RecID LONG NOT NULL,
    DYWLX VARCHAR(30),
    ZDS SHORT,
    MJHJ DECIMAL(14,2),
    PGZZ DECIMAL(16,2),
    PJDJ DECIMAL(10,2),
    ZGDJ DECIMAL(10,2),
    ZDDJ DECIMAL(10,2),
    ZDDMHZ VARCHAR(255),
    PGJG VARCHAR(100),
    PGJZR DATETIME,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- toSheetDYTDQDD102202：抵押宗地的明细表（字段 102202，类型 102）
CREATE TABLE toSheetDYTDQDD102202 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    DisplayField VARCHAR(255),
    ZDDM CHAR(19),
    ZL VARCHAR(200),
    MJ DECIMAL(12,2),
    PGDJ DECIMAL(10,2),
    PGJZ DECIMAL(14,2),
    DMC VARCHAR(30),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX SeniorDetailNum ON toSheetDYTDQDD102202 (RecID, SeniorDetailNum);

-- 1023 抵押权人（多记录）：多记录；按顺位排列
CREATE TABLE toSheetDYQR (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    SW SHORT,
    DYQRMC VARCHAR(100),
    DYQRLX VARCHAR(20),
    TYXYDM CHAR(18),
    FZR VARCHAR(40),
    DZ VARCHAR(200),
    ZQSE DECIMAL(14,4),
    ZWQX_Q DATETIME,
    ZWQX_Z DATETIME,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetDYQR (RecID, GroupSeniorID);

-- 1024 抵押合同信息（单记录）：单记录；抵押人、抵押权人取自申请书，抵押宗地浏览抵押土地清单的明细
CREATE TABLE toSheetDYHT (
    RecID LONG NOT NULL,
    HTBH VARCHAR(40),
    DYMJ DECIMAL(14,2),
    PGZZ DECIMAL(16,2),
    DYJE CURRENCY,
    DYL DECIMAL(6,2),
    DYQX_Q DATETIME,
    DYQX_Z DATETIME,
    HTWB VARCHAR(255),
    BZ MEMO,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 1025 登记审核（多版本）：多版本
CREATE TABLE toSheetDYSH (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    SHYJ MEMO,
    SHR VARCHAR(20),
    SHSJ DATETIME,
    DJZMH VARCHAR(40),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetDYSH (RecID, GroupSeniorID);

-- ================================================================ 103 土地用途变更登记

-- 1031 变更登记申请书（单记录）：单记录；坐落由行政区划树选择
CREATE TABLE toSheetBGSQS (
    RecID LONG NOT NULL,
    SQRMC VARCHAR(100),
    ZJHM VARCHAR(30),
    SZS VARCHAR(20),
    SZQX VARCHAR(20),
    SZJD VARCHAR(30),
    BGYY MEMO,
    SQRQ DATETIME,
    PZWH VARCHAR(60),
    PZRQ DATETIME,
    SFBJ VARCHAR(2),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- 1032 变更宗地情况（多记录）：多记录；变更宗地分组的关联表单；分类面积为多记录主表下的明细表
CREATE TABLE toSheetBGZD (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    GroupSeniorID LONG,
    ZDDM CHAR(19),
    ZL VARCHAR(200),
    ZDMJ DECIMAL(12,2),
    YYT VARCHAR(4),
    YYT_Index VARCHAR(4),
    YYT_Name VARCHAR(60),
    XYT VARCHAR(4),
    XYT_Index VARCHAR(4),
    XYT_Name VARCHAR(60),
    YZZRQ DATETIME,
    XZZRQ DATETIME,
    FLMJHJ DECIMAL(12,2),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX GroupSeniorID ON toSheetBGZD (RecID, GroupSeniorID);

-- toSheetBGZDD103208：分类面积的明细表（字段 103208，类型 116）
CREATE TABLE toSheetBGZDD103208 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    DLBM VARCHAR(4),
    DLMC VARCHAR(40),
    MJ DECIMAL(12,2),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX SeniorDetailNum ON toSheetBGZDD103208 (RecID, SeniorDetailNum);

-- 1033 补缴出让价款核算（单记录）：单记录；缴款明细为单记录主表下的明细表
CREATE TABLE toSheetBJJK (
    RecID LONG NOT NULL,
    BGMJ DECIMAL(12,2),
    YDJ DECIMAL(10,2),
    XDJ DECIMAL(10,2),
    BJJE DECIMAL(14,2),
    YJHJ CURRENCY,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);

-- toSheetBJJKD103306：缴款明细的明细表（字段 103306，类型 116）
CREATE TABLE toSheetBJJKD103306 (
    RecID LONG NOT NULL,
    DetailNum1 LONG NOT NULL,
    SeniorDetailNum LONG,
    GroupSeniorID LONG,
    JKRQ DATETIME,
    JKJE CURRENCY,
    PJHM VARCHAR(30),
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1)
);
CREATE INDEX SeniorDetailNum ON toSheetBJJKD103306 (RecID, SeniorDetailNum);

-- ================================================================ 104 土地登记资料查询申请

-- 1041 查询申请表（单记录附表）：单记录附表
CREATE TABLE toSheetCXSQ (
    RecID LONG NOT NULL,
    CXR VARCHAR(60),
    ZJHM VARCHAR(30),
    ZJZP LONGBINARY,
    CXMD VARCHAR(40),
    CXNR MEMO,
    SQSJ DATETIME,
    CXFS VARCHAR(20),
    FYS SHORT,
    CONSTRAINT PrimaryKey PRIMARY KEY (RecID)
);
