-- 输出表单。PrnSheetTypeID 5 为文字处理模板，其余为报表模板；设计中的 InSheetIDs 为以“;”分隔的数据表单号。

CREATE TABLE tcPrnSheet (
    PrnSheetID LONG NOT NULL,
    PrnSheetName VARCHAR(100) NOT NULL,
    PrnSheetTypeID LONG,
    DefaultPrintName VARCHAR(100),
    BizID LONG NOT NULL,
    DisplayOrder LONG,
    InSheetID LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (PrnSheetID)
);
CREATE INDEX BizID ON tcPrnSheet (BizID, DisplayOrder);

CREATE TABLE tcPrnSheetDesign (
    PrnSheetID LONG NOT NULL,
    FormTag VARCHAR(100),
    Content LONGBINARY,
    InSheetIDs VARCHAR(255),
    Property LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (PrnSheetID)
);
