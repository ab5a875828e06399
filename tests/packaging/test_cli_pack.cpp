/*
 * Runs the command-line program as a separate process on cases written into temporary folders, and
 * checks the exit codes and printed output of pack, verify and unpack. The tests cover where a
 * package is written, refusals to replace files unless --overwrite or --skip is given, refusal of
 * .mdb files that are not report files, the reason verify prints for each refused package, and
 * limits on packages that inflate far beyond their size. Tree maps each relative path under a
 * folder to its contents, so a packed case can be compared whole with what unpacking brings back.
 */
#include <gtest/gtest.h>

#include "packaging_fixture.h"
#include "raw_zip.h"

namespace {

// Starts the program from the build's binary folder and returns its exit code with its captured
// standard output and error, so each test sees the program exactly as a user at a shell would.
TProgramRun Cli(const QStringList& args) {
    return RunProgram(BinDir() + "/filora-cli", args);
}

TEST(CliPack, PackVerifyAndUnpackRoundTrip) {
    TTempFolder t;
    WriteCase(t, "case", "宗地 1");
    // The case as it was before packing; the round trip ends by comparing the unpacked folder with
    // this map.
    const QMap<QString, QByteArray> original = Tree(t.Path("case"));
    TProgramRun r = Cli({"pack", t.Path("case/宗地 1.mdb")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString package = t.Path("case/宗地 1.zip");
    // With no target given, the package goes beside the report file with .mdb swapped for .zip,
    // and its path is the only thing printed.
    EXPECT_EQ(r.Out.trimmed(), package);
    EXPECT_EQ(Cli({"verify", package}).Out, "ok\n");

    // Packing again asks for --overwrite; the old package stays meanwhile.
    r = Cli({"pack", t.Path("case/宗地 1.mdb"), t.Path("out/交付.rar")});
    // The folder "out" does not exist yet, so this pack fails with code 1; the next test shows the
    // same refusal for a missing folder.
    EXPECT_EQ(r.Code, 1);
    QDir().mkpath(t.Path("out"));
    r = Cli({"pack", t.Path("case/宗地 1.mdb"), t.Path("out/交付.rar")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // The chosen .rar extension is replaced by .zip, so the printed path differs from the one
    // asked for.
    EXPECT_EQ(r.Out.trimmed(), t.Path("out/交付.zip"));
    // The package from the line before now exists, so a second pack to it is refused with code 1
    // until --overwrite is given.
    EXPECT_EQ(Cli({"pack", t.Path("case/宗地 1.mdb"), t.Path("out/交付.zip")}).Code, 1);
    EXPECT_EQ(Cli({"pack", t.Path("case/宗地 1.mdb"), t.Path("out/交付.zip"), "--overwrite"}).Code,
              0);

    r = Cli({"unpack", t.Path("out/交付.zip")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    QMap<QString, QByteArray> unpacked = Tree(t.Path("out"));
    // The package itself is the only extra file; without it, unpacking into "out" must give back
    // the original case byte for byte.
    unpacked.remove("交付.zip");
    EXPECT_EQ(unpacked, original);
}

TEST(CliPack, UnpackAsksForAFlagWhenFilesExist) {
    TTempFolder t;
    WriteCase(t, "case", "A");
    ASSERT_EQ(Cli({"pack", t.Path("case/A.mdb"), t.Path("out/A.zip")}).Code, 1) << "no folder";
    QDir().mkpath(t.Path("out"));
    ASSERT_EQ(Cli({"pack", t.Path("case/A.mdb"), t.Path("out/A.zip")}).Code, 0);
    // A file of the user's own, placed where the package's report file would land.
    t.Write("out/A.mdb", "mine");

    // One existing file blocks the whole unpack: code 1, its path named on standard error, and
    // nothing at all written, not even the case folder.
    TProgramRun r = Cli({"unpack", t.Path("out/A.zip")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains(t.Path("out/A.mdb") + "已经存在"));
    EXPECT_EQ(Tree(t.Path("out")).keys(), QStringList({"A.mdb", "A.zip"})) << "nothing written";

    // --skip keeps the existing file untouched and writes everything else, including the note deep
    // in the case folder.
    r = Cli({"unpack", t.Path("out/A.zip"), "--skip"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(ReadAll(t.Path("out/A.mdb")), "mine");
    EXPECT_TRUE(QFileInfo::exists(t.Path("out/A/说明/备注.txt")));

    EXPECT_EQ(Cli({"unpack", t.Path("out/A.zip"), "--overwrite"}).Code, 0);
    EXPECT_EQ(ReadAll(t.Path("out/A.mdb")), ReadAll(t.Path("case/A.mdb")));
    // The two flags contradict each other, and giving both is a usage error with code 2 rather
    // than a failed unpack.
    EXPECT_EQ(Cli({"unpack", t.Path("out/A.zip"), "--overwrite", "--skip"}).Code, 2);
}

// Only a report file is packed: any other file named .mdb is refused with the message the
// window gives when such a file is opened.
TEST(CliPack, OnlyReportFilesArePacked) {
    TTempFolder t;
    // Two .mdb files that are not report files: one is plain text, and the other is a real
    // database whose only table is unrelated.
    t.Write("text.mdb", "just text");
    auto db = TDatabase::Create(t.Path("other.mdb"));
    db->Execute("create table Parcels (ID long)");
    db.reset();
    for (const char* name : {"text.mdb", "other.mdb"}) {
        const TProgramRun r = Cli({"pack", t.Path(name)});
        EXPECT_EQ(r.Code, 1) << name;
        // The text file only has to be called "not" something, while the database must get the
        // exact sentence the window shows.
        EXPECT_TRUE(r.Err.contains(
            name == QString("text.mdb") ? "不是" : "选择的文件不是有效的电子报件文件！"))
            << name << ": " << r.Err.toStdString();
    }
    // Neither refused pack leaves a package or any other file behind.
    EXPECT_EQ(Tree(t.Path()).keys(), QStringList({"other.mdb", "text.mdb"})) << "no package";
}

TEST(CliPack, VerifyGivesTheReasonAPackageIsRefused) {
    TTempFolder t;
    // The first package has an empty archive comment; the second carries an entry with an absolute
    // Unix path beside its report file.
    ASSERT_TRUE(WriteRawZip(t.Path("foreign.zip"), {{"a.mdb", "x"}}, ""));
    ASSERT_TRUE(WriteRawZip(t.Path("slip.zip"),
                            {{"a.mdb", "x"}, {"/etc/cron.d/x", "x", ZIP_OPSYS_UNIX}},
                            "PelgraFilora"));
    ASSERT_TRUE(
        WriteRawZip(t.Path("stored.zip"), {{"a.mdb", RandomBytes(4096, 9)}}, "PelgraFilora"));
    // One byte of the package with random contents is flipped, and verify must then call it
    // damaged or name a CRC error.
    QByteArray damaged = ReadAll(t.Path("stored.zip"));
    damaged[100] = static_cast<char>(damaged[100] ^ 0x11);
    t.Write("damaged.zip", damaged);
    const struct {
        QString File, Reason;
    } cases[] = {
        {"foreign.zip", "你选择报件文件包不是合法的电子报件压缩包！"},
        {"slip.zip", "绝对路径"},
        {"damaged.zip", "CRC|损坏"},
        {"missing.zip", "不存在"},
    };
    // Each case must exit with 1 and print, on standard output, at least one of the reasons
    // separated by '|' in its row.
    for (const auto& c : cases) {
        const TProgramRun r = Cli({"verify", t.Path(c.File)});
        EXPECT_EQ(r.Code, 1) << c.File.toStdString();
        bool named = false;
        for (const QString& reason : c.Reason.split('|'))
            named = named || r.Out.contains(reason);
        EXPECT_TRUE(named) << c.File.toStdString() << ": " << r.Out.toStdString();
    }
    EXPECT_EQ(Cli({"unpack", t.Path("slip.zip")}).Code, 1);
    // Only the four packages written above are in the folder, because missing.zip was never
    // created and unpacking the path-slipping package wrote nothing.
    EXPECT_EQ(Tree(t.Path()).size(), 4);
}

// A few megabytes that inflate to gigabytes are refused without --allow-large; an entry that
// inflates beyond its recorded size is damaged, with or without it.
TEST(CliPack, PackagesThatInflateFarBeyondTheirSizeAreRefused) {
    TTempFolder t;
    // 80 MiB of zeros is 83,886,080 bytes; in GB of 2^30 bytes that is about 0.078, which the
    // message rounds to one decimal as 0.1.
    QByteArray zeros(80 << 20, '\0');
    ASSERT_TRUE(WriteRawZip(t.Path("big.zip"), {{"a.mdb", zeros}}, "PelgraFilora"));
    // Frees the 80 MiB buffer before the child process runs.
    zeros.clear();
    TProgramRun r = Cli({"unpack", t.Path("big.zip")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("压缩包解压后约 0.1 GB，没有解开任何文件")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("--allow-large"));
    // The refusal comes before any file is written.
    EXPECT_FALSE(QFileInfo::exists(t.Path("a.mdb")));
    r = Cli({"unpack", t.Path("big.zip"), "--allow-large"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    // With --allow-large the entry comes out whole, all 83,886,080 bytes of it.
    EXPECT_EQ(QFileInfo(t.Path("a.mdb")).size(), 80 << 20);

    ASSERT_TRUE(
        WriteRawZip(t.Path("lie.zip"), {{"b.mdb", QByteArray(4 << 20, 'x')}}, "PelgraFilora"));
    // The entry now records a size of 1000 bytes but inflates to 4 MiB; this is reported as damage
    // by both verify and unpack, and --allow-large does not let it through.
    ASSERT_TRUE(SetRecordedZipSize(t.Path("lie.zip"), 1000));
    EXPECT_TRUE(Cli({"verify", t.Path("lie.zip")}).Out.contains("已损坏"));
    r = Cli({"unpack", t.Path("lie.zip"), "--allow-large"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("已损坏")) << r.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(t.Path("b.mdb")));
}

}  // namespace
