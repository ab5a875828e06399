-- 业务类型
CREATE TABLE tcBiz (
    BizID LONG NOT NULL,
    BizName VARCHAR(100),
    Displayorder LONG,
    CONSTRAINT PrimaryKey PRIMARY KEY (BizID)
);
