// The print sheets of a case of two parcels as `filora-cli print` writes them, read back from
// the PDF: each parcel's points under its own header and in the order of their numbers, whole
// numbers, dictionary names, every chosen parcel, the cache of renderings and LibreOffice
// started once for the run.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include "cli_case_fixture.h"
#include "test_support.h"

namespace {

class PrintCli : public CliCaseFixture {
  protected:
    static void SetUpTestSuite() { Cache = new TTempFolder; }
    static void TearDownTestSuite() {
        delete Cache;
        Cache = nullptr;
    }
    // Renderings and LibreOffice's profile of the suite's runs, kept apart from the user's.
    static inline TTempFolder* Cache = nullptr;

    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        qputenv("XDG_CACHE_HOME", Cache->Path().toUtf8());
        // Two parcels named as a clerk adds them, their sheets filled through the sheets.
        MakeCase({"宗地一号", "宗地二号"});
        Fill("1012", 1,
             {"101201=430104001001GB00001", "101204=岳麓区一号路", "101205=0601", "101207=3",
              "101208=850.25"});
        Fill("1012", 2,
             {"101201=430104001001GB00002", "101204=岳麓区二号路", "101205=0701", "101207=2",
              "101208=1200.5"});
        SetParcelHeader(1, 3000010, 3000040);
        SetParcelHeader(2, 3100010, 3100040);
        // Four points each, stored out of their order: 4, 1, 2, 3 and 3, 1, 2, 4.
        const int stored[][2] = {{1, 4}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 1}, {2, 2}, {2, 4}};
        int row = 0;
        for (const auto& p : stored)
            Sql(QStringLiteral("insert into toSheetJZDD101306 (RecID, DetailNum1, "
                               "SeniorDetailNum, GroupSeniorID, XH, JZDH, XZB, YZB) values (1, ") +
                QStringLiteral("%1, %2, 0, %3, '").arg(++row).arg(p[0]).arg(p[1]) +
                Name(p[0], p[1]) + "', " + Coordinates(p[0], p[1], ", ") + ")");
    }
    void TearDown() override { qunsetenv("FILORA_SOFFICE"); }

    // Has the runs start LibreOffice through a soffice that notes how it was started, with
    // renderings of their own; the file of the notes, empty without LibreOffice.
    QString LogSoffice() {
        const QString real = QStandardPaths::findExecutable("soffice");
        if (real.isEmpty())
            return QString();
        qputenv("XDG_CACHE_HOME", OwnCache.Path().toUtf8());
        const QString log = Temp.Path("soffice.log");
        Temp.Write("soffice", QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                                  .arg(log, real)
                                  .toUtf8());
        QFile::setPermissions(Temp.Path("soffice"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FILORA_SOFFICE", Temp.Path("soffice").toUtf8());
        return log;
    }
    static QStringList Starts(const QString& log) {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    TTempFolder OwnCache;

    static double X(int parcel, int point) { return 3000000 + (parcel - 1) * 100000 + point * 10; }
    static QString Name(int parcel, int point) {
        return (parcel == 1 ? QStringLiteral("J") : QStringLiteral("K")) + QString::number(point);
    }
    // X and Y of the point as printed (three decimals).
    static QString Coordinates(int parcel, int point, const QString& between = QString()) {
        return QString::number(X(parcel, point), 'f', 3) + between +
               QString::number(X(parcel, point) - 2500000, 'f', 3);
    }
    void Fill(const QString& sheet, int parcel, const QStringList& values) {
        const TProgramRun run =
            RunCli(QStringList{"fill", Report, "--home", Temp.Path(), "--sheet", sheet, "--group",
                               QStringLiteral("11:%1").arg(parcel)} +
                   values);
        ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    }
    // The parcel's header on the boundary-point sheet, as its calculations leave it.
    void SetParcelHeader(int parcel, int xMin, int xMax) {
        Sql(QStringLiteral("update toSheetJZD set ZBX = '2000国家大地坐标系', TYDH = 39, JZDS = 4, "
                           "XMIN = %1, XMAX = %2 where DetailNum1 = %3")
                .arg(xMin)
                .arg(xMax)
                .arg(parcel));
    }
    // The pages of the sheet as printed, each as pdftotext reads it without blanks.
    QStringList Print(const QString& sheet, const QStringList& more = {}) {
        const QString pdf = Temp.Path(QStringLiteral("%1.pdf").arg(sheet));
        QFile::remove(pdf);
        const TProgramRun run = RunCli(
            QStringList{"print", Report, "--home", Temp.Path(), "--sheet", sheet, "--pdf", pdf} +
            more);
        EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
        // Read as laid out, a table row is a line; blanks are left out.
        QString text = RunProgram("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}).Out;
        text.remove(u' ').remove(u'\n');
        QStringList pages = text.split(u'\f');
        if (!pages.isEmpty() && pages.last().isEmpty())
            pages.removeLast();
        return pages;
    }
    // The parcel's points as a row each prints: number, name, X and Y.
    static QString Points(int parcel) {
        QString text;
        for (int point = 1; point <= 4; ++point)
            text += QString::number(point) + Name(parcel, point) + Coordinates(parcel, point);
        return text;
    }
};

// The application's boundary-point list: a section of its own for each parcel, with that
// parcel's coordinate system, zone, number of points and X range, its points by number.
TEST_F(PrintCli, TheApplicationListsEachParcelsPointsUnderItsOwnHeader) {
    const QStringList pages = Print("10151");
    ASSERT_EQ(pages.size(), 3) << pages.join("\n").toStdString();
    EXPECT_TRUE(pages[0].contains("430104001001GB00001岳麓区一号路工业用地"))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("430104001001GB00002岳麓区二号路城镇住宅用地"));
    for (int parcel : {1, 2}) {
        const QString& page = pages[parcel];
        const QString header =
            QStringLiteral("坐标系：2000国家大地坐标系投影带号：39界址点数：4X坐标范围：%1～%2")
                .arg(X(parcel, 1), 0, 'f', 3)
                .arg(X(parcel, 4), 0, 'f', 3);
        EXPECT_TRUE(page.startsWith("界址点成果表")) << page.toStdString();
        EXPECT_TRUE(page.contains(header + Points(parcel))) << page.toStdString();
        EXPECT_FALSE(page.contains(parcel == 1 ? "K1" : "J1")) << page.toStdString();
    }
}

// The word-processor sheets print the last parcel: whole numbers of small and byte columns,
// the land use by its name, the points by number.
TEST_F(PrintCli, WordSheetsPrintWholeNumbersNamesAndPointsInOrder) {
    const QString basic = Print("10152").join(u'\f');
    EXPECT_TRUE(basic.contains("土地用途城镇住宅用地权利性质")) << basic.toStdString();
    EXPECT_FALSE(basic.contains("0701"));
    EXPECT_TRUE(basic.contains("土地级别2级")) << basic.toStdString();
    EXPECT_TRUE(basic.contains("宗地面积1200.50平方米")) << basic.toStdString();

    const QString points = Print("10153").join(u'\f');
    EXPECT_TRUE(points.contains("坐标系：2000国家大地坐标系投影带号：39界址点数：4"))
        << points.toStdString();
    EXPECT_TRUE(points.contains(Points(2))) << points.toStdString();
    EXPECT_FALSE(points.contains("J1"));
}

// A whole number prints in a column of every integer width the database tells apart.
TEST_F(PrintCli, WholeNumbersPrintInEveryIntegerWidth) {
    for (const char* width : {"BYTE", "SHORT", "LONG", "BIGINT"}) {
        SCOPED_TRACE(width);
        Sql("drop table toSheetJZD");
        Sql(QStringLiteral("create table toSheetJZD (RecID LONG NOT NULL, DetailNum1 LONG NOT "
                           "NULL, GroupSeniorID LONG, ZBX VARCHAR(40), TYDH %1, KZDX DOUBLE, "
                           "KZDY DOUBLE, JZDS %1, XMAX DECIMAL(12,3), XMIN DECIMAL(12,3), ZDT "
                           "VARCHAR(255), CONSTRAINT PrimaryKey PRIMARY KEY (RecID, DetailNum1))")
                .arg(width));
        for (int parcel : {1, 2})
            Sql(QStringLiteral("insert into toSheetJZD (RecID, DetailNum1, GroupSeniorID) values "
                               "(1, %1, 0)")
                    .arg(parcel));
        SetParcelHeader(1, 3000010, 3000040);
        SetParcelHeader(2, 3100010, 3100040);
        const QString text = Print("10153").join(u'\f');
        EXPECT_TRUE(text.contains("投影带号：39界址点数：4")) << text.toStdString();
    }
}

// Every parcel chosen: each prints on pages of its own, with its own header and points.
TEST_F(PrintCli, EveryChosenParcelPrintsWithItsOwnHeaderAndPoints) {
    const QStringList basic = Print("10152", {"--versions", "all"});
    ASSERT_EQ(basic.size(), 2) << basic.join("\n").toStdString();
    for (int parcel : {1, 2}) {
        const QString& page = basic[parcel - 1];
        const QString code = QStringLiteral("430104001001GB0000%1").arg(parcel);
        // The page header names the parcel of its page.
        EXPECT_TRUE(page.startsWith(QStringLiteral("宗地代码：") + code)) << page.toStdString();
        EXPECT_TRUE(
            page.contains(QStringLiteral("宗地名称宗地%1号").arg(parcel == 1 ? "一" : "二")))
            << page.toStdString();
        EXPECT_TRUE(page.contains(parcel == 1 ? "土地级别3级" : "土地级别2级"))
            << page.toStdString();
    }
    const QStringList points = Print("10153", {"--versions", "all"});
    ASSERT_EQ(points.size(), 2) << points.join("\n").toStdString();
    for (int parcel : {1, 2}) {
        const QString& page = points[parcel - 1];
        EXPECT_TRUE(page.contains("投影带号：39界址点数：4")) << page.toStdString();
        EXPECT_TRUE(page.contains(Points(parcel))) << page.toStdString();
        EXPECT_FALSE(page.contains(Name(3 - parcel, 1)));
    }
}

// The same sheet printed again is taken from the renderings kept: LibreOffice is not asked.
TEST_F(PrintCli, ASheetPrintedAgainIsTakenFromTheRenderingsKept) {
    const QString log = LogSoffice();
    if (log.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QString first = Print("10152").join(u'\f');
    EXPECT_EQ(Starts(log).size(), 1);
    // Printed again a little later: a package dated by the clock would differ by then (its
    // times count in steps of two seconds).
    QThread::sleep(2);
    EXPECT_EQ(Print("10152").join(u'\f'), first);
    EXPECT_EQ(Starts(log).size(), 1) << Starts(log).join("\n").toStdString();
}

// The word-processor sheets of one run are rendered by one LibreOffice, which is gone after
// the run.
TEST_F(PrintCli, TheWordSheetsOfARunShareOneLibreOffice) {
    const QString log = LogSoffice();
    if (log.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const TProgramRun run =
        RunCli({"print", Report, "--home", Temp.Path(), "--pdf", Temp.Path("all.pdf")});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    int kept = 0, conversions = 0;
    for (const QString& s : Starts(log)) {
        kept += s.contains("--accept=") ? 1 : 0;
        conversions += s.contains("--convert-to") ? 1 : 0;
    }
    EXPECT_EQ(kept, 1) << Starts(log).join("\n").toStdString();
    EXPECT_EQ(conversions, 2) << Starts(log).join("\n").toStdString();
    EXPECT_GT(QFileInfo(Temp.Path("all-3.pdf")).size(), 0);
    // Nothing of it runs on after the run.
    const TProgramRun left = RunProgram("pgrep", {"-f", OwnCache.Path()});
    EXPECT_NE(left.Code, 0) << left.Out.toStdString();
}

}  // namespace
