/*
 * Tests the detail command end to end. SetUp makes a case with two parcels, and Detail adds the
 * report, the program folder and field 101306 before each call's own arguments. The one test
 * imports a point file into group 2, reads the stored rows back through Sql, and then exports
 * them. The exit code gives the outcome: 0 on success, 1 for a refused import or an empty export,
 * and 2 for group 9, which SetUp never made.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "cli_case_fixture.h"

namespace {

// A report file of business 101 with two parcels; the boundary points of the second are
// imported and exported through filora-cli detail.
class DetailCommand : public CliCaseFixture {
  protected:
    // The names are added in this order, and the test addresses them as groups 1 and 2.
    void SetUp() override { MakeCase({"宗地甲", "宗地乙"}); }
    TProgramRun Detail(const QStringList& more) {
        return RunCli(QStringList{"detail", Report, "--home", Temp.Path(), "--field", "101306"} +
                      more);
    }
};

TEST_F(DetailCommand, ImportsIntoTheParcelAskedForAndExportsItsRows) {
    Temp.Write("points.txt", QString("点号;X;Y;\r\nJ1;3512345.12;40512345.5;\r\n"
                                     "界址二;3512346;40512346.25;\r\n")
                                 .toUtf8());
    // --start 2 leaves out the header line, and --map gives each field the 1-based position of its
    // column.
    TProgramRun run = Detail({"--group", "2", "--import", Temp.Path("points.txt"), "--start", "2",
                              "--map", "界址点号=1", "X坐标=2", "Y坐标=3"});
    ASSERT_EQ(run.Code, 1) << run.Err.toStdString();  // ";" is no separator yet
    // The same import with --separator ; succeeds and prints 2, one for each data line.
    run = Detail({"--group", "2", "--import", Temp.Path("points.txt"), "--start", "2", "--map",
                  "界址点号=1", "X坐标=2", "Y坐标=3", "--separator", ";"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "2\n");
    const QString rows =
        Sql("select SeniorDetailNum, JZDH, XZB from toSheetJZDD101306 order by "
            "DetailNum1");
    EXPECT_TRUE(rows.contains("2\tJ1\t3512345.12")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("2\t界址二\t3512346")) << rows.toStdString();
    // No output line starts with a SeniorDetailNum of 1, so nothing went into the first parcel.
    EXPECT_FALSE(rows.contains("\n1\t")) << rows.toStdString();

    // The first parcel has no points; the second's come out in the file's order.
    run = Detail({"--group", "1", "--export", Temp.Path("one.txt")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.contains("明细表数据为空，无法导出！")) << run.Err.toStdString();
    run = Detail({"--group", "2", "--export", Temp.Path("two.txt"), "--columns", "界址点号;X坐标"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    QFile out(Temp.Path("two.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Only the two named columns come out, header first, comma-separated with a trailing comma and
    // CRLF line ends.
    EXPECT_EQ(QString::fromUtf8(out.readAll()),
              "界址点号,X坐标,\r\nJ1,3512345.12,\r\n界址二,3512346,\r\n");
    EXPECT_EQ(Detail({"--group", "9", "--export", Temp.Path("x.txt")}).Code, 2);
}

}  // namespace
