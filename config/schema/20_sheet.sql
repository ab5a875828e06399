-- 表单、字段、表单设计与表单分组的定义。

-- 表单类型：1 单记录，200 单记录附表，2 多版本（每条记录是一个版本），3 多记录
CREATE TABLE tcInSheetType (
    InSheetTypeID LONG NOT NULL,
    InSheetTypeName VARCHAR(40) NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (InSheetTypeID)
);

-- 字段类型（InFieldTypeID）
CREATE TABLE tcInFieldType (
    InFieldTypeID LONG NOT NULL,
    InFieldTypeName VARCHAR(40) NOT NULL,
    Remark VARCHAR(255),
    CONSTRAINT PrimaryKey PRIMARY KEY (InFieldTypeID)
);

-- 值类型（DataTypeID）：1 整数，2 浮点数，3 定点数（按列的小数位舍入），6 日期，8 图片
CREATE TABLE tcDataType (
    DataTypeID LONG NOT NULL,
    DataTypeName VARCHAR(40) NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (DataTypeID)
);

-- 填报表单；InSheetPhyName 为报件文件中保存表单数据的物理表
CREATE TABLE tcInSheet (
    InSheetID LONG NOT NULL,
    InSheetName VARCHAR(60) NOT NULL,
    InSheetTypeID LONG NOT NULL,
    InSheetPhyName VARCHAR(50) NOT NULL,
    InSheetOwner VARCHAR(30),
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (InSheetID)
);

-- 表单字段。InFieldProperty 为位组合：512 必填，1024 只读，4096 参与排序，8192 降序（与 4096 同用）。
-- SeniorInFieldID 为字段所属明细表字段（类型 102、116）或浏览明细字段（类型 115）的字段号。
-- UpdateField 为“字段号=表单号”对，以“;”分隔：本字段变化后需要重算的字段。
CREATE TABLE tcInField (
    InFieldID LONG NOT NULL,
    InSheetID LONG NOT NULL,
    InFieldName VARCHAR(50) NOT NULL,
    InFieldDescription VARCHAR(100),
    InFieldTypeID LONG NOT NULL,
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
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (InFieldID)
);
CREATE INDEX InSheetID ON tcInField (InSheetID, DisplayOrder);

-- 字段及其所在物理表。明细表字段（类型 102、116）本身和属于它的字段在明细表中，
-- 明细表名为“主表名 + D + 明细表字段号”；其余字段（包括浏览明细字段的列）在表单主表中。
CREATE VIEW vcInField AS
SELECT f.InFieldID, f.InSheetID, f.InFieldName, f.InFieldDescription, f.InFieldTypeID,
    f.InFieldTypeIntInfo, f.InFieldTypeCharInfo, f.SeniorInFieldID, f.DataTypeID, f.InFieldProperty,
    f.InFieldDefault, f.ListTypeContent, f.UpdateField,
    IIF(f.InFieldTypeID = 102 OR f.InFieldTypeID = 116, s.InSheetPhyName & 'D' & f.InFieldID,
        IIF(p.InFieldTypeID = 102 OR p.InFieldTypeID = 116, s.InSheetPhyName & 'D' & f.SeniorInFieldID,
            s.InSheetPhyName)) AS InSheetPhyName,
    s.InSheetOwner, f.SourcePhyName, f.SourceOwner, f.SourceSheetID, f.SourceFieldName,
    f.SourceFieldTypeID, f.AppendOperationInfo, f.DisplayOrder
FROM (tcInField AS f INNER JOIN tcInSheet AS s ON f.InSheetID = s.InSheetID)
    LEFT JOIN tcInField AS p ON f.SeniorInFieldID = p.InFieldID;

-- 表单设计。NewSaveFlag 置位的设计为新格式：Content 是以滚动框为根的窗体流，Script 是脚本组件；
-- 旧格式的 Content 是一串各自独立的组件，每个组件的 Hint 写明其父控件。
CREATE TABLE tcInSheetDesign (
    InSheetID LONG NOT NULL,
    FormColor LONG,
    FieldBackColor LONG,
    FieldForeColor LONG,
    Content LONGBINARY,
    Script LONGBINARY,
    Property LONG,
    NewSaveFlag BIT,
    CONSTRAINT PrimaryKey PRIMARY KEY (InSheetID)
);

-- 表单分组。GroupTypeID：0 树状分组（按记录填报），1 页签分组。
-- GroupProperty 为位组合：2 只有一条记录时也显示记录节点，4 记录挂在上级分组的记录下，16 没有记录时也列出。
CREATE TABLE TcInSheetGroup (
    GroupID LONG NOT NULL,
    GroupName VARCHAR(50) NOT NULL,
    SeniorGroupID LONG,
    displayorder LONG,
    GroupTypeID LONG NOT NULL,
    GroupProperty LONG,
    AddRecordHint VARCHAR(50),
    BizID LONG NOT NULL,
    CONSTRAINT PrimaryKey PRIMARY KEY (GroupID)
);
CREATE INDEX BizID ON TcInSheetGroup (BizID, displayorder);

-- 分组包含的表单。Property 为位组合：1 表单挂在每条分组记录下，2 关联表单（每条分组记录一条表单记录）。
-- 关联表单的 SeniorInFieldID 不为空时，关联的是该明细表字段的明细表。
CREATE TABLE tcInsheetGroupDetail (
    GroupID LONG NOT NULL,
    InsheetID LONG NOT NULL,
    Property LONG,
    SeniorInFieldID LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (GroupID, InsheetID)
);

-- 分组记录的显示字段；第一个显示字段保存新增记录时输入的记录名称
CREATE TABLE TcGroupDisplayField (
    GroupID LONG NOT NULL,
    InFieldID LONG NOT NULL,
    DisplayOrder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (GroupID, InFieldID)
);
