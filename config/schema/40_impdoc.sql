-- 要件类型、要件分组、惯用语、系统选项和文件服务器。

-- 业务的要件类型；DefaultCount 为默认份数（空或 0 按 1 份），AppendDes 为原件/复印件
CREATE TABLE tcImpDocType (
    ImpDocID LONG NOT NULL,
    BizID LONG NOT NULL,
    ImpDocName VARCHAR(255) NOT NULL,
    ImpDocDescription VARCHAR(240),
    DefaultCount SHORT,
    AppendDes VARCHAR(20),
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (ImpDocID)
);
CREATE INDEX BizID ON tcImpDocType (BizID, DisplayOrder);

-- 要件分组；业务别名（tcbizalias）引用要件分组时只列出分组中的要件
CREATE TABLE tcImpDocGroup (
    impdocgroupid LONG NOT NULL,
    impdocgroupname VARCHAR(60) NOT NULL,
    bizid LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (impdocgroupid)
);

CREATE TABLE tcimpdocgroupdetail (
    impdocgroupid LONG NOT NULL,
    impdocid LONG NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (impdocgroupid, impdocid)
);

-- 惯用语。$字段号$ 取案卷中该字段的值，&名称& 为外部取值（本系统替换为空），#标签# 为填空
CREATE TABLE tcPhrase (
    PhraseID LONG NOT NULL,
    PhraseCode VARCHAR(10),
    PhraseContent VARCHAR(255) NOT NULL,
    BizID LONG NOT NULL,
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (PhraseID)
);
CREATE INDEX BizID ON tcPhrase (BizID, DisplayOrder);

-- 系统选项；选项 7 为单个要件文件的大小上限（兆字节，0 为不限）
CREATE TABLE tcSysInfoOption (
    OptionID LONG NOT NULL,
    OptionName VARCHAR(60),
    IntOption LONG,
    CharOption VARCHAR(255),
    CONSTRAINT PrimaryKey PRIMARY KEY (OptionID)
);

-- 文件服务器（与工作流系统共用报件文件时使用，单机版为空）
CREATE TABLE tcSysHost (
    HostID LONG NOT NULL,
    HostName VARCHAR(50),
    IPAddress VARCHAR(15),
    SubNetID LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (HostID)
);

CREATE TABLE tcSysServer (
    ServerID LONG NOT NULL,
    HostID LONG NOT NULL,
    ServerTypeID LONG,
    ServerInstance VARCHAR(100),
    Username VARCHAR(30),
    Password VARCHAR(30),
    CONSTRAINT PrimaryKey PRIMARY KEY (ServerID)
);

CREATE TABLE tcSysIPMap (
    HostID LONG NOT NULL,
    SubNetID LONG NOT NULL,
    MapIPAddress VARCHAR(15),
    CONSTRAINT PrimaryKey PRIMARY KEY (HostID, SubNetID)
);
