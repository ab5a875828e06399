
#include "sheet_fixture.h"

namespace {

class CliSheets : public SheetFixture {
  protected:
    using TRun = TProgramRun;
    TRun Cli(QStringList args) {
        Rec.reset();  // the program opens the file itself
        args.insert(1, Temp.Path("case.mdb"));
        args << "--home" << Config->Path();
        const TRun r = RunCli(args);
        Rec = TDatabase::Open(Temp.Path("case.mdb"));
        return r;
    }
};

TEST_F(CliSheets, FillWritesAsTypedAndShowReadsBack) {
    TRun r = Cli({"fill", "101101=长沙某置业有限公司", "101103=91430100MA4L000000", "101105=430104",
                  "101108=岳麓区某路1号"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(Rec->Query("select SQRMC from toSheetTDDJSQS where RecID = 1").Value(0, 0).toString(),
              "长沙某置业有限公司");
    r = Cli({"show"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("1011\t0\t101101\t申请人名称\t长沙某置业有限公司\n"))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("1011\t0\t101102\t证件种类\t居民身份证\n"));
}

TEST_F(CliSheets, AFillThatCannotBeSavedSaysWhyAndFails) {
    // The applicant's name is required.
    const TRun r = Cli({"fill", "101108=岳麓区某路1号"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("不能为空")) << r.Err.toStdString();
    EXPECT_EQ(
        Rec->Query("select count(*) from toSheetTDDJSQS where ZL is not null").Value(0, 0).toInt(),
        0);
    EXPECT_EQ(Cli({"fill", "999999=x"}).Code, 1);
}

TEST_F(CliSheets, RepeatedRecordsByRow) {
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 1)");
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 2)");
    const QString field = "101601";
    // Only the newest version takes input.
    TRun r = Cli({"fill", "--sheet", "1016", "--row", "2", "101601=同意登记", "101604=准予登记"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    r = Cli({"fill", "--sheet", "1016", "--row", "1", field + "=初审意见", "101604=退回补正"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("不是最新版本")) << r.Err.toStdString();
    r = Cli({"show"});
    EXPECT_TRUE(r.Out.contains("1016\t1\t" + field)) << r.Out.toStdString();
    EXPECT_TRUE(
        Rec->Query("select SHYJ from toSheetSHYJ where DetailNum1 = 1").Value(0, 0).isNull());
    EXPECT_EQ(
        Rec->Query("select SHYJ from toSheetSHYJ where DetailNum1 = 2").Value(0, 0).toString(),
        "同意登记");
}

}  // namespace
