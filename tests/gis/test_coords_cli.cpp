#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli_case_fixture.h"

namespace {

// A report file of the sample's business 101 with one parcel, made through filora-cli as an
// administrator makes one; the boundary points are written with plain SQL.
class CoordsCommand : public CliCaseFixture {
  protected:
    void SetUp() override { MakeCase({"宗地甲"}); }
    void AddPoint(int n, double x, double y, const char* marker = "") {
        Sql(QString("insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, JZDH, "
                    "XZB, YZB, QJSBZ) values (1, %1, 1, 'J%1', %2, %3, '%4')")
                .arg(n)
                .arg(x, 0, 'f', 2)
                .arg(y, 0, 'f', 2)
                .arg(marker));
    }
    TProgramRun Coords(const QStringList& more = {}) {
        return RunCli(QStringList{"coords", Report, "--home", Temp.Path(), "--sheet", "1013"} +
                      more);
    }
};

TEST_F(CoordsCommand, PrintsTheCheckAndTheArea) {
    AddPoint(1, 600000, 2600000);
    AddPoint(2, 600010, 2600000);
    AddPoint(3, 600010, 2600010, "+");
    AddPoint(4, 600020, 2600020);
    AddPoint(5, 600030, 2600020);
    AddPoint(6, 600030, 2600030);
    TProgramRun run = Coords();
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "坐标检查通过\n面积：100平方米\n");

    // In the 87 system the X values lie below its range; the file is only read.
    Sql("update toSheetJZD set ZBX = '1980西安坐标系(87)'");
    run = Coords({"--group", "1"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(
        run.Out.startsWith("明细表中第 1 行坐标字段内容(600000.00, 2600000.00)不正确\n"
                           "明细表中第 2 行"))
        << run.Out.toStdString();
    EXPECT_TRUE(run.Out.endsWith("面积：100平方米\n")) << run.Out.toStdString();

    // A control point asks for the conversion, which the command always declines.
    Sql("update toSheetJZD set ZBX = '54', KZDX = 500000, KZDY = 0");
    Sql("update toSheetJZDD101306 set XZB = XZB - 590000");
    run = Coords();
    EXPECT_EQ(run.Out.section('\n', 0, 1),
              "坐标检查通过，系统将自动把相对坐标转换为绝对坐标，\n是否继续？");
    const TProgramRun x = RunCli({"sql", Report,
                                  "select XZB from toSheetJZDD101306 where "
                                  "DetailNum1 = 1"});
    EXPECT_TRUE(x.Out.contains("10000")) << x.Out.toStdString();
}

TEST_F(CoordsCommand, RefusesTooFewPointsAndWrongArguments) {
    AddPoint(1, 600000, 2600000);
    TProgramRun run = Coords();
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "坐标检查通过\n点数小于３，无法生成面状图形\n");
    EXPECT_EQ(Coords({"--group", "9"}).Code, 2);
    run = RunCli({"coords", Report, "--home", Temp.Path(), "--sheet", "4242"});
    EXPECT_EQ(run.Code, 2);
    EXPECT_TRUE(run.Err.contains("本业务没有表单 4242")) << run.Err.toStdString();
}

}  // namespace
