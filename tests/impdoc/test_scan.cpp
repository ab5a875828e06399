// Scanning through SANE's "test" device, configured by each test in a folder of its own:
// devices, image types, every page of the feeder, and the command that stores pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>

#include "platform/scan/scanner.h"
#include "test_support.h"

namespace {

// SANE's configuration for the test: the "test" back end with one device, or none.
class Scanning : public ::testing::Test {
  protected:
    void Configure(bool device) {
        ConfigureSane(Temp, device ? "test\n" : "",
                      "number_of_devices 1\nmode Gray\ndepth 8\n"
                      "test-picture \"Color pattern\"\nbr_x 80.0\nbr_y 100.0\n");
    }
    void SetUp() override {
        TScanner probe;
        if (!probe.LibraryLoaded())
            GTEST_SKIP() << "the SANE library is not installed (scripts/install-deps.sh installs "
                            "libsane1)";
    }
    void TearDown() override { UnconfigureSane(); }
    TTempFolder Temp;
};

}  // namespace

TEST_F(Scanning, EveryPageOfTheFeederArrivesInTheTypeAskedFor) {
    Configure(true);
    TScanner scanner;
    const QList<TScanDevice> devices = scanner.Devices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].Name, "test:0");
    const struct {
        TScanImageType Type;
        QImage::Format Format;
    } cases[] = {{TScanImageType::BlackWhite, QImage::Format_Mono},
                 {TScanImageType::Gray8, QImage::Format_Grayscale8},
                 {TScanImageType::Palette4, QImage::Format_Grayscale8},
                 {TScanImageType::Color24, QImage::Format_RGB888}};
    for (const auto& c : cases) {
        TScanSettings settings;
        settings.Type = c.Type;
        settings.MaxPages = 3;
        QList<QImage> pages;
        const TScanOutcome outcome = scanner.Acquire(settings, [&](const QImage& page) {
            pages << page;
            return true;
        });
        EXPECT_EQ(outcome.Kind, TScanOutcome::Done) << outcome.Detail.toStdString();
        ASSERT_EQ(pages.size(), 3) << static_cast<int>(c.Type);
        // 80 × 100 mm at 200 dots per inch.
        EXPECT_NEAR(pages[0].width(), 630, 2);
        EXPECT_NEAR(pages[0].height(), 787, 2);
        EXPECT_EQ(pages[0].format(), c.Format) << static_cast<int>(c.Type);
        EXPECT_NEAR(pages[0].dotsPerMeterX(), 7874, 1);
    }
    // Without a limit the feeder gives all it holds; a page handler can stop it.
    int all = 0;
    EXPECT_EQ(scanner.Acquire({}, [&](const QImage&) { return ++all < 100; }).Pages, 10);
    int some = 0;
    EXPECT_EQ(scanner.Acquire({}, [&](const QImage&) { return ++some < 2; }).Pages, 2);
    // A cancel asked for before the next page stops there.
    std::atomic<bool> cancel{false};
    const TScanOutcome cancelled = scanner.Acquire(
        {},
        [&](const QImage&) {
            cancel = true;
            return true;
        },
        &cancel);
    EXPECT_EQ(cancelled.Kind, TScanOutcome::Cancelled);
    EXPECT_EQ(cancelled.Pages, 1);

    EXPECT_THROW(TScanner second, EScannerError);  // one scanner object at a time
}

TEST_F(Scanning, NoDeviceAndAFailingDeviceAreToldApart) {
    Configure(false);
    {
        TScanner scanner;
        EXPECT_TRUE(scanner.Devices().isEmpty());
        EXPECT_EQ(scanner.Acquire({}, [](const QImage&) { return true; }).Kind,
                  TScanOutcome::NoDevice);
    }
    // Failing on the first sheet: the tests' own failing back end, as SANE's test device told
    // to fail its reads was seen to hang now and then.
    ConfigureSane(Temp, "filorafault\n", QByteArray(), "fail");
    TScanner scanner;
    const TScanOutcome outcome = scanner.Acquire({}, [](const QImage&) { return true; });
    EXPECT_EQ(outcome.Kind, TScanOutcome::Failed);
    EXPECT_EQ(outcome.Pages, 0);
}

TEST_F(Scanning, TheCommandAddsThePagesToTheDocumentAndSavesThem) {
    Configure(true);
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB")));
    const TProgramRun made = RunCli({"new", "--home", Temp.Path(), "--biz", "102", "--name", "c"});
    ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
    const QString report = made.Out.trimmed();
    TProgramRun run = RunCli({"scan", "--list"});
    EXPECT_EQ(run.Out, "test:0\tNoname\tfrontend-tester\tvirtual device\n");
    run = RunCli({"scan", report, "--home", Temp.Path(), "--doc", "抵押合同", "--pages", "3"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "3\n");
    // A second scan goes on after the last page.
    run = RunCli({"scan", report, "--home", Temp.Path(), "--doc", "抵押合同", "--pages", "1"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    const TProgramRun list = RunCli({"docs", report, "--home", Temp.Path()});
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(list.Out.contains(QString("\t%1\tR1_1_%1_S%1.jpg\t").arg(p)))
            << list.Out.toStdString();
    QImageReader stored(Temp.Path("c/R1_1_2_S2.jpg"));
    EXPECT_EQ(stored.format(), "jpeg");
    // Bound: the sheets become one PDF page of the document.
    run = RunCli(
        {"scan", report, "--home", Temp.Path(), "--doc", "抵押合同", "--pages", "2", "--pdf"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "2\n");
    EXPECT_TRUE(
        RunCli({"docs", report, "--home", Temp.Path()}).Out.contains("\t5\tR1_1_5_抵押合同.pdf\t"));

    const TProgramRun listBound = RunCli({"docs", report, "--home", Temp.Path()});
    Configure(false);
    run = RunCli({"scan", report, "--home", Temp.Path(), "--doc", "抵押合同"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "扫描仪输入设备还没有配置，请先配置扫描仪\n");
    // A device failing on the first sheet, as above.
    ConfigureSane(Temp, "filorafault\n", QByteArray(), "fail");
    run = RunCli({"scan", report, "--home", Temp.Path(), "--doc", "抵押合同"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "找不到扫描仪!请确定扫描仪已正确连接并已准备好\n");
    EXPECT_EQ(RunCli({"docs", report, "--home", Temp.Path()}).Out, listBound.Out);  // nothing added
}

// A feeder whose device breaks down on a later sheet, or hands over a frame without lines or
// one cut short: the scan fails there and the pages before have all been handed over.
TEST_F(Scanning, AFeederFailingOnALaterSheetKeepsTheSheetsBefore) {
    const struct {
        const char* Plan;
        TScanOutcome::TKind Kind;
        int Pages;
    } cases[] = {
        {"ok,ok,ok", TScanOutcome::Done, 3},
        {"ok,ok,fail,ok", TScanOutcome::Failed, 2},
        {"ok,zero,ok", TScanOutcome::Failed, 1},
        {"short", TScanOutcome::Failed, 0},
    };
    for (const auto& c : cases) {
        ConfigureSane(Temp, "filorafault\n", QByteArray(), c.Plan);
        TScanner scanner;
        ASSERT_EQ(scanner.Devices().size(), 1) << "SANE did not load the failing back end";
        QList<int> shades;
        const TScanOutcome outcome = scanner.Acquire({}, [&](const QImage& page) {
            shades << qGray(page.pixel(3, 3));
            return true;
        });
        EXPECT_EQ(outcome.Kind, c.Kind) << c.Plan;
        EXPECT_EQ(outcome.Pages, c.Pages) << c.Plan;
        EXPECT_EQ(shades.size(), c.Pages) << c.Plan;
        for (int i = 0; i < shades.size(); ++i)
            EXPECT_EQ(shades[i], 0x40 + 0x20 * i) << c.Plan;
    }

    // The command stores the sheets that came before the failure, and says it failed.
    ConfigureSane(Temp, "filorafault\n", QByteArray(), "ok,ok,fail");
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB")));
    const TProgramRun made = RunCli({"new", "--home", Temp.Path(), "--biz", "102", "--name", "c"});
    ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
    const TProgramRun run =
        RunCli({"scan", made.Out.trimmed(), "--home", Temp.Path(), "--doc", "抵押合同"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "找不到扫描仪!请确定扫描仪已正确连接并已准备好\n");
    const TProgramRun list = RunCli({"docs", made.Out.trimmed(), "--home", Temp.Path()});
    EXPECT_TRUE(list.Out.contains("\t2\tR1_1_2_S2.jpg\t")) << list.Out.toStdString();
    EXPECT_FALSE(list.Out.contains("S3.jpg")) << list.Out.toStdString();
}
