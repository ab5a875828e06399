/*
 * Tests the ZIP writer and reader that pack a case folder and unpack it. ArchiveCaseTest builds a
 * source tree in SetUp and packs it with WritePackage; the tests read it back with TZipReader,
 * Info-ZIP unzip and Python's zipfile and check names, contents, methods, comment, progress and
 * times. Other tests build archives with WriteRawZip or Info-ZIP zip to feed the reader GBK names,
 * backslash folders, wrong recorded sizes, names leading outside the target and links, and require
 * refused archives to leave nothing behind. EncodeZipName, DecodeZipName and ZipEntryRelativePath
 * are also tested directly.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>

#include "platform/archive/zip_archive.h"
#include "raw_zip.h"
#include "test_support.h"

namespace {

// The archive comment every package here carries; the tests compare it as bytes.
const QByteArray kComment("PelgraFilora");

// The same seed gives the same bytes; random content does not deflate, which the stored-method
// check relies on.
QByteArray RandomBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    // fillRange writes size / 4 32-bit words; the sizes used here, 300000 and 4096, are multiples
    // of 4, so every byte is filled.
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

QByteArray Gbk(const QString& text) {
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

// The Python that reads ZIP names in a chosen encoding (3.11 and later), or empty.
QString PythonWithMetadataEncoding() {
    // Only /usr/bin/python3 is probed; the metadata_encoding argument of zipfile.ZipFile needs
    // 3.11, hence the version test.
    const TProgramRun run =
        RunProgram("/usr/bin/python3", {"-c", "import sys; print(sys.version_info >= (3, 11))"});
    return run.Code == 0 && run.Out.trimmed() == "True" ? QString("/usr/bin/python3") : QString();
}

bool HaveUnzip() {
    // Any failure to run unzip -v, including a missing program, counts as absent.
    return RunProgram("unzip", {"-v"}).Code == 0;
}

// Every file below the folder: relative path with '/' → content.
QMap<QString, QByteArray> Tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden files are included, so dot-named work files left behind would show up in comparisons;
    // folders are not listed, so empty folders are checked separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        // Keys are relative to the folder with '/' separators, so trees under different roots
        // compare equal.
        files.insert(QDir(folder).relativeFilePath(p), f.readAll());
    }
    return files;
}

QStringList AllPaths(const QString& folder) {
    QStringList paths;
    // Unlike Tree, this lists every kind of entry, including folders, links and dot files, so a
    // leftover empty folder or stray link also counts.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// A case folder as the packaging makes it: the report file and its attachment folder with
// Chinese names, a subfolder, an empty folder, a scan that does not compress and text that does.
class ArchiveCaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 15 bytes repeated 2000 times: 30000 bytes that compress well.
        Temp.Write("src/土地登记.mdb", QByteArray("SQLite format 3").repeated(2000));
        // 300000 random bytes under a scan's name, which deflate cannot shrink.
        Temp.Write("src/土地登记/R1_1_1_身份证明.jpg", RandomBytes(300000, 1));
        // Each repeat is 21 UTF-8 bytes, so 63000 bytes of text; the name also contains a space.
        Temp.Write("src/土地登记/子目录/界址点 说明.txt",
                   QString("界址点 J1 3456.78 ").repeated(3000).toUtf8());
        Temp.Write("src/土地登记/空文件.txt", QByteArray());
        // Tree cannot see this folder, so the tests check it with isDir.
        QDir().mkpath(Temp.Path("src/土地登记/空文件夹"));
    }

    // Puts the .mdb at the archive root and the folder under 土地登记/; the writer's error text is
    // kept in Error for failure messages.
    bool WritePackage(const QString& path, TZipProgress progress = {}) {
        TZipWriter w(path);
        w.AddFile(Temp.Path("src/土地登记.mdb"), "土地登记.mdb");
        EXPECT_TRUE(w.AddFolder(Temp.Path("src/土地登记"), "土地登记/"));
        w.SetComment(kComment);
        // The optional progress callback gets done and total byte counts; returning false cancels
        // the write.
        const bool ok = w.Write(progress);
        Error = w.ErrorString();
        return ok;
    }

    TTempFolder Temp;
    QString Error;
};

TEST_F(ArchiveCaseTest, InfoZipUnzipAndPythonReadTheSameNamesAndContents) {
    const QString pkg = Temp.Path("out/土地登记.zip");
    QDir().mkpath(Temp.Path("out"));
    if (!HaveUnzip())
        GTEST_SKIP() << "Info-ZIP unzip is not installed";
    const QString python = PythonWithMetadataEncoding();
    if (python.isEmpty())
        GTEST_SKIP() << "no Python 3.11 or later, which reads names in GBK";
    ASSERT_TRUE(WritePackage(pkg)) << Error.toStdString();
    // The whole source tree is what unzip must reproduce exactly.
    QMap<QString, QByteArray> expected = Tree(Temp.Path("src"));

    const TProgramRun unzip = RunProgram("unzip", {"-q", pkg, "-d", Temp.Path("unzip")});
    ASSERT_EQ(unzip.Code, 0) << (unzip.Out + unzip.Err).toStdString();
    EXPECT_EQ(Tree(Temp.Path("unzip")), expected);
    EXPECT_TRUE(QFileInfo(Temp.Path("unzip/土地登记/空文件夹")).isDir());

    // Python, reading names in GBK as Chinese Windows software does, lists names (none with
    // the UTF-8 flag: GBK holds them all), contents' digests and the comment.
    const char* script =
        "import sys, zipfile, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='gbk')\n"
        "print(z.comment.decode())\n"
        "for i in z.infolist():\n"
        "    if not i.is_dir():\n"
        "        print(i.filename, i.flag_bits & 0x800 != 0, hashlib.sha1(z.read(i)).hexdigest(), "
        "sep='|')\n";
    // With metadata_encoding set to GBK, zipfile decodes every name that lacks the UTF-8 flag as
    // GBK.
    const TProgramRun py = RunProgram(python, {"-c", script, pkg});
    ASSERT_EQ(py.Code, 0) << (py.Out + py.Err).toStdString();
    QStringList lines = py.Out.trimmed().split('\n');
    EXPECT_EQ(lines.takeFirst(), "PelgraFilora");
    QStringList want;
    // Each expected line has the shape the script prints: relative path, False and the SHA-1 in
    // hex; folders are skipped by is_dir and absent from Tree.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        want << it.key() + "|False|" +
                    QCryptographicHash::hash(it.value(), QCryptographicHash::Sha1).toHex();
    // Both lists are sorted, because archive order and map order differ.
    lines.sort();
    want.sort();
    EXPECT_EQ(lines, want);
}

TEST_F(ArchiveCaseTest, ScansAreStoredTextIsDeflatedAndEverythingReadsBack) {
    const QString pkg = Temp.Path("p.zip");
    ASSERT_TRUE(WritePackage(pkg));
    TZipReader r(pkg);
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Comment(), kComment);
    QMap<QString, int> methods;
    for (const TZipEntry& e : r.Entries()) {
        // Utf8 is true for every entry here although Python finds no UTF-8 flag on them, while a
        // GBK name without a Unicode path field reads as false in
        // GbkNamesWithoutTheFlagAndBackslashFolders.
        EXPECT_TRUE(e.Utf8);
        if (!e.IsFolder)
            methods.insert(e.Path, e.Method);
    }
    // Entries keep the order in which they were added, the .mdb first.
    EXPECT_EQ(r.Entries().first().Path, "土地登记.mdb");
    // In ZIP, method 0 is stored and 8 is deflate: the random scan is stored and the repetitive
    // text is deflated.
    EXPECT_EQ(methods.value("土地登记/R1_1_1_身份证明.jpg"), 0);
    EXPECT_EQ(methods.value("土地登记/子目录/界址点 说明.txt"), 8);
    EXPECT_TRUE(r.Verify());

    QStringList written;
    // written collects the files Extract creates.
    ASSERT_TRUE(r.Extract(Temp.Path("x"), {}, {}, &written)) << r.ErrorString().toStdString();
    EXPECT_EQ(Tree(Temp.Path("x")), Tree(Temp.Path("src")));
    // Four, one for each file: the .mdb, the scan, the text and the empty text; folders are not
    // counted.
    EXPECT_EQ(written.size(), 4);
    EXPECT_TRUE(QFileInfo(Temp.Path("x/土地登记/空文件夹")).isDir());
    // Modification times come back with the files (to the two seconds of the format).
    const qint64 diff = QFileInfo(Temp.Path("x/土地登记.mdb"))
                            .lastModified()
                            .secsTo(QFileInfo(Temp.Path("src/土地登记.mdb")).lastModified());
    // ZIP's DOS time has two-second resolution, so up to 2 seconds of difference is allowed.
    EXPECT_LE(qAbs(diff), 2);
}

TEST_F(ArchiveCaseTest, CancelledOrFailedWriteLeavesThePreviousFileAndNoOther) {
    const QString pkg = Temp.Path("out/p.zip");
    Temp.Write("out/p.zip", "previous package");
    QList<qint64> seen;
    // The callback cancels at its first call; a non-empty seen shows it was called at all.
    EXPECT_FALSE(WritePackage(pkg, [&](qint64 done, qint64) {
        seen << done;
        return false;
    }));
    EXPECT_FALSE(seen.isEmpty());
    // out still holds only the old content: the package was not replaced, and no work file remains
    // beside it.
    EXPECT_EQ(Tree(Temp.Path("out")), (QMap<QString, QByteArray>{{"p.zip", "previous package"}}));

    // A source that vanished before the write fails it the same way.
    TZipWriter w(pkg);
    w.AddFile(Temp.Path("src/missing.mdb"), "missing.mdb");
    EXPECT_FALSE(w.Write());
    // A failed write must not be reported as cancelled.
    EXPECT_FALSE(w.Cancelled());
    EXPECT_TRUE(w.ErrorString().contains("missing.mdb") || w.ErrorString().contains("打不开"))
        << w.ErrorString().toStdString();
    EXPECT_EQ(Tree(Temp.Path("out")).size(), 1);
}

TEST_F(ArchiveCaseTest, ProgressRisesToTheTotal) {
    QList<qint64> seen;
    qint64 total = 0;
    ASSERT_TRUE(WritePackage(Temp.Path("p.zip"), [&](qint64 done, qint64 all) {
        seen << done;
        total = all;
        return true;
    }));
    // At least two reports, rising, with the last one equal to the total.
    ASSERT_GE(seen.size(), 2);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.last(), total);
    // The total is the uncompressed bytes of the files: 15 × 2000 = 30000 for the .mdb, 300000 for
    // the scan, 21 × 3000 = 63000 for the text and 0 for the empty file, 393000 in all.
    EXPECT_EQ(total, 30000 + 300000 + QString("界址点 J1 3456.78 ").repeated(3000).toUtf8().size());
}

TEST_F(ArchiveCaseTest, DamagedDataFailsTheCheck) {
    const QString pkg = Temp.Path("p.zip");
    ASSERT_TRUE(WritePackage(pkg));
    QFile f(pkg);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray all = f.readAll();
    // The scan is stored: flip a byte in the middle of its data.
    const qsizetype at = all.indexOf("R1_1_1_") + 200000;
    all[at] = static_cast<char>(all[at] ^ 0x5a);
    f.seek(0);
    f.write(all);
    f.close();
    TZipReader r(pkg);
    // Open still succeeds; the damage shows only when Verify reads the data.
    ASSERT_TRUE(r.Open());
    EXPECT_FALSE(r.Verify());
    EXPECT_TRUE(r.ErrorString().contains("CRC")) << r.ErrorString().toStdString();
}

// What an entry inflates to is counted, not taken from its headers: an entry that inflates
// beyond its recorded size stops there, one that falls short fails, and neither leaves a file.
TEST(ArchiveReader, EntriesThatInflateToAnotherSizeThanRecordedAreDamaged) {
    // 4 << 20 = 4194304 bytes of zeros; a recorded 1000 makes the entry inflate past its size, and
    // a recorded 8 << 20 = 8388608 makes it fall short. Each reason names the recorded size.
    const struct {
        quint32 Recorded;
        const char* Reason;
    } cases[] = {{1000, "多于记录的 1000 字节"}, {8u << 20, "少于记录的 8388608 字节"}};
    for (const auto& c : cases) {
        TTempFolder t;
        const QByteArray data(4 << 20, '\0');
        ASSERT_TRUE(WriteRawZip(t.Path("bomb.zip"), {{"a.mdb", data}}, kComment));
        // Only the recorded size changes; the data stay as written.
        ASSERT_TRUE(SetRecordedZipSize(t.Path("bomb.zip"), c.Recorded));

        TZipReader r(t.Path("bomb.zip"));
        ASSERT_TRUE(r.Open());
        ASSERT_EQ(r.Entries().size(), 1);
        // Entries report the size as recorded, not as counted.
        EXPECT_EQ(r.Entries()[0].Size, c.Recorded);
        EXPECT_FALSE(r.Verify());
        EXPECT_TRUE(r.ErrorString().contains("已损坏")) << r.ErrorString().toStdString();
        EXPECT_TRUE(r.ErrorString().contains(QString::fromUtf8(c.Reason)))
            << r.ErrorString().toStdString();

        QDir().mkpath(t.Path("out"));
        // Extract must fail the same way and leave neither a complete, a partial nor a temporary
        // file in out.
        EXPECT_FALSE(r.Extract(t.Path("out"), {}));
        EXPECT_TRUE(r.ErrorString().contains("已损坏"));
        EXPECT_EQ(AllPaths(t.Path("out")), QStringList()) << "no file, no temporary one";
    }
}

// The pid of a process that has ended.
qint64 EndedPid() {
    // The child exits at once, and waitpid reaps it, so the pid returned names a process that has
    // ended.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// Work files left by a killed pack or unpack are never packed, and the next writer in their
// folder removes them; those of a live process stay.
TEST_F(ArchiveCaseTest, WorkFilesOfKilledWritersAreNeitherPackedNorLeft) {
    const QString dead = QString::number(EndedPid());
    const QString live = QString::number(getpid());
    // Each name is a dot, the file name, a pid, a dash and a tag, then .part; the third is such a
    // name built on another, with a further suffix.
    const QStringList litter = {
        "src/土地登记/.R1_1_1_身份证明.jpg." + dead + "-k3x.part",
        "src/土地登记/子目录/.界址点 说明.txt." + live + "-a1.part",
        "out/..p.zip." + dead + "-q9.part." + dead + "-zz.part.AbC123",
        "out/.p.zip." + live + "-b2.part",
    };
    for (const QString& f : litter)
        Temp.Write(f, "unfinished");
    ASSERT_TRUE(WritePackage(Temp.Path("out/p.zip")));
    TZipReader r(Temp.Path("out/p.zip"));
    ASSERT_TRUE(r.Open());
    for (const TZipEntry& e : r.Entries())
        EXPECT_FALSE(e.Name.contains(".part")) << e.Name.toStdString();
    // Seven entries, the same as without the litter, so no .part file was packed.
    EXPECT_EQ(r.Entries().size(), 7);
    // The ended process's files are gone, both in the source folder and beside the package, while
    // those naming this live process stay.
    EXPECT_FALSE(QFileInfo::exists(Temp.Path(litter[0])));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path(litter[1])));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path(litter[2])));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path(litter[3])));

    Temp.Write("in/土地登记/." + QString("a.jpg.") + dead + "-x.part", "unfinished");
    Temp.Write("in/土地登记/." + QString("b.jpg.") + live + "-y.part", "unfinished");
    // Extract treats its target folder the same way.
    ASSERT_TRUE(r.Extract(Temp.Path("in"), {}));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("in/土地登记/.a.jpg." + dead + "-x.part")));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("in/土地登记/.b.jpg." + live + "-y.part")));

    // A name from WorkFileName must be recognised by IsWorkFile and not be stale right after it is
    // made.
    EXPECT_TRUE(IsWorkFile(QFileInfo(WorkFileName(Temp.Path("x.mdb"))).fileName()));
    EXPECT_FALSE(IsStaleWorkFile(QFileInfo(WorkFileName(Temp.Path("x.mdb"))).fileName()));
    // Each lacks part of the form above: no name, no leading dot, not ending in .part, or no dash
    // and tag after the number.
    for (const char* name : {".part", "a.1-b.part", ".notes.part.txt", ".x.12.part"})
        EXPECT_FALSE(IsWorkFile(name)) << name;
}

// zip runs inside case, so the names in the archive start with 宗地 A; the second run reads the
// comment from standard input.
TEST(ArchiveInfoZip, PackageMadeByZipIsReadWithItsCommentAndNames) {
    TTempFolder t;
    t.Write("case/宗地 A.mdb", "db");
    t.Write("case/宗地 A/扫描/第1页.jpg", RandomBytes(4096, 7));
    ASSERT_EQ(
        RunProgram("zip", {"-q", "-r", "../pkg.zip", "宗地 A.mdb", "宗地 A"}, t.Path("case")).Code,
        0);
    ASSERT_EQ(RunProgram("zip", {"-q", "-z", "pkg.zip"}, t.Path(), "PelgraFilora").Code, 0);
    TZipReader r(t.Path("pkg.zip"));
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Comment(), kComment);
    ASSERT_TRUE(r.Extract(t.Path("out"), {}));
    EXPECT_EQ(Tree(t.Path("out")), Tree(t.Path("case")));
}

TEST(ArchiveNames, StoredNamesAreGbkUnlessGbkCannotHoldThem) {
    struct TCase {
        QString Name;
        QByteArray Raw;
        bool Utf8;
    } cases[] = {
        {"土地登记/界址点.txt", Gbk("土地登记/界址点.txt"), false},
        {"readme.txt", "readme.txt", false},
        // GBK bytes that also form valid UTF-8 are still GBK.
        {"目录/", QByteArray("\xc4\xbf\xc2\xbc/"), false},
        {"照片😀.jpg", QString("照片😀.jpg").toUtf8(), true},
        {"𠀀.txt", QString("𠀀.txt").toUtf8(), true},
    };
    // GBK cannot hold the emoji or the supplementary-plane ideograph, so only those two names are
    // stored as UTF-8 with the flag; hex makes a mismatch show the bytes.
    for (const TCase& c : cases) {
        const TZipStoredName stored = EncodeZipName(c.Name);
        EXPECT_EQ(stored.Raw.toHex(), c.Raw.toHex()) << c.Name.toStdString();
        EXPECT_EQ(stored.Utf8, c.Utf8) << c.Name.toStdString();
    }
}

// Names as the receiving Windows software, Info-ZIP, Python and our reader see them: GBK
// names without the flag and with a Unicode path field in both headers; the name GBK cannot
// hold in UTF-8 with the flag; the ASCII name as it is.
TEST(ArchiveNames, GbkNamesCarryAUnicodePathFieldThatReadersUse) {
    TTempFolder t;
    t.Write("src/readme.txt", "read me");
    t.Write("src/权证.pdf", "pdf");
    t.Write("src/照片😀.jpg", "jpg");
    TZipWriter w(t.Path("p.zip"));
    // Folder entries are added without any source folder on disk.
    w.AddFolderEntry("土地登记/");
    // 目录/权证.pdf in GBK is valid UTF-8 as well (C4 BF C2 BC 2F C8 A8 D6 A4 ...): only the
    // field tells a reader of an archive from a Unix host that it is not UTF-8.
    w.AddFolderEntry("目录/");
    w.AddFile(t.Path("src/权证.pdf"), "目录/权证.pdf");
    w.AddFile(t.Path("src/照片😀.jpg"), "土地登记/照片😀.jpg");
    w.AddFile(t.Path("src/readme.txt"), "readme.txt");
    w.SetComment(kComment);
    ASSERT_TRUE(w.Write()) << w.ErrorString().toStdString();
    const QStringList names = {"土地登记/", "目录/", "目录/权证.pdf", "土地登记/照片😀.jpg",
                               "readme.txt"};

    TZipReader r(t.Path("p.zip"));
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Comment(), kComment);
    QStringList read;
    for (const TZipEntry& e : r.Entries())
        read << e.Name;
    EXPECT_EQ(read, names) << read.join(' ').toStdString();
    ASSERT_TRUE(r.Extract(t.Path("out"), {})) << r.ErrorString().toStdString();
    // Folder entries make no files, so only the three files appear.
    EXPECT_EQ(Tree(t.Path("out")), (QMap<QString, QByteArray>{{"目录/权证.pdf", "pdf"},
                                                              {"土地登记/照片😀.jpg", "jpg"},
                                                              {"readme.txt", "read me"}}));

    const QString python = PythonWithMetadataEncoding();
    if (python.isEmpty()) {
        // Missing Python is a failure here rather than a skip, and the unzip check below still
        // runs.
        ADD_FAILURE() << "no Python 3.11 or later, which reads names in GBK: headers not checked";
    } else {
        // Per entry: name read in GBK | UTF-8 flag | name in the central Unicode path field
        // when its CRC matches the stored bytes | local field the same as the central one.
        const char* script =
            "import sys, zipfile, zlib, struct\n"
            "def field(extra):\n"
            "    pos = 0\n"
            "    while pos + 4 <= len(extra):\n"
            "        fid, n = struct.unpack('<HH', extra[pos:pos + 4])\n"
            "        if fid == 0x7075:\n"
            "            return extra[pos + 4:pos + 4 + n]\n"
            "        pos += 4 + n\n"
            "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='gbk')\n"
            "for i in z.infolist():\n"
            "    up = field(i.extra)\n"
            "    z.fp.seek(i.header_offset)\n"
            "    n, m = struct.unpack('<HH', z.fp.read(30)[26:30])\n"
            "    local = field(z.fp.read(n + m)[n:])\n"
            "    utf8 = i.flag_bits & 0x800 != 0\n"
            "    raw = i.orig_filename.encode('utf-8' if utf8 else 'gbk')\n"
            "    ok = up is not None and up[0] == 1 and up[1:5] == struct.pack('<I', "
            "zlib.crc32(raw))\n"
            "    text = up[5:].decode() if ok else '-' if up is None else 'bad'\n"
            "    print(i.filename, utf8, text, local == up, sep='|')\n";
        // field() walks the extra blocks of id and length; 0x7075 is the Info-ZIP Unicode Path
        // field: version 1, the CRC-32 of the stored name bytes, then the UTF-8 name. The name and
        // extra lengths sit at offset 26 of the 30-byte local header.
        const TProgramRun py = RunProgram(python, {"-c", script, t.Path("p.zip")});
        ASSERT_EQ(py.Code, 0) << (py.Out + py.Err).toStdString();
        // GBK names carry the field with the same name, the emoji name carries the flag and no
        // field, and the ASCII name has neither; local and central agree in every case.
        EXPECT_EQ(py.Out.trimmed().split('\n'),
                  QStringList({"土地登记/|False|土地登记/|True", "目录/|False|目录/|True",
                               "目录/权证.pdf|False|目录/权证.pdf|True",
                               "土地登记/照片😀.jpg|True|-|True", "readme.txt|False|-|True"}))
            << py.Out.toStdString();
    }

    // The skip comes after the other checks, so a missing unzip skips only this last part.
    if (!HaveUnzip())
        GTEST_SKIP() << "Info-ZIP unzip is not installed";
    const TProgramRun unzip = RunProgram("unzip", {"-l", t.Path("p.zip")});
    ASSERT_EQ(unzip.Code, 0) << (unzip.Out + unzip.Err).toStdString();
    // Listed lines: length, date, time, name.
    static const QRegularExpression kLine(R"(^\s*\d+\s+\S+\s+\d\d:\d\d\s+(.+)$)");
    QStringList listed;
    for (const QString& line : unzip.Out.split('\n')) {
        const QRegularExpressionMatch m = kLine.match(line);
        if (m.hasMatch())
            listed << m.captured(1);
    }
    EXPECT_EQ(listed, names) << unzip.Out.toStdString();
}

TEST(ArchiveNames, GbkNamesWithoutTheFlagAndBackslashFolders) {
    TTempFolder t;
    const QString pkg = t.Path("win.zip");
    ASSERT_TRUE(WriteRawZip(
        pkg, {{Gbk("土地登记.mdb"), "db"}, {Gbk("土地登记\\附件\\扫描1.jpg"), "jpg"}}, kComment));
    TZipReader r(pkg);
    ASSERT_TRUE(r.Open());
    ASSERT_EQ(r.Entries().size(), 2);
    // Neither flag nor Unicode path field, so Utf8 is false.
    EXPECT_FALSE(r.Entries()[1].Utf8);
    // Name keeps the stored backslashes; Path turns them into '/', which Extract uses.
    EXPECT_EQ(r.Entries()[1].Name, "土地登记\\附件\\扫描1.jpg");
    EXPECT_EQ(r.Entries()[1].Path, "土地登记/附件/扫描1.jpg");
    ASSERT_TRUE(r.Extract(t.Path("out"), {}));
    EXPECT_EQ(Tree(t.Path("out")), (QMap<QString, QByteArray>{{"土地登记.mdb", "db"},
                                                              {"土地登记/附件/扫描1.jpg", "jpg"}}));
}

TEST(ArchiveNames, DecodingChoosesTheEncodingByFlagAndHost) {
    const QString name = "宗地图.pdf";
    bool ok = false;
    // The third argument marks a Unix host: without the flag, GBK is read either way, and valid
    // UTF-8 from a Unix host is read as UTF-8.
    EXPECT_EQ(DecodeZipName(Gbk(name), false, false, &ok), name);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecodeZipName(name.toUtf8(), true, false, &ok), name);
    EXPECT_EQ(DecodeZipName(name.toUtf8(), false, true, &ok), name);
    // GBK bytes from a Unix host are not UTF-8: still GBK.
    EXPECT_EQ(DecodeZipName(Gbk(name), false, true, &ok), name);
    // Bytes that are valid in neither reading are reported.
    DecodeZipName(QByteArray("\xff\xff"), true, false, &ok);
    EXPECT_FALSE(ok);
}

// "./a//b/" becomes "a/b" by dropping "." parts, empty parts and the trailing slash; "..." and
// "a/..b" pass, because only a whole ".." part is refused; "c:x" is refused without any slash; ""
// and "./" leave nothing and count as BadName.
TEST(ArchiveNames, RelativePathsAndTheNamesThatAreRefused) {
    struct TCase {
        QString Name;
        QString Path;
        TZipNameProblem Problem;
    } cases[] = {
        {"a/b.txt", "a/b.txt", TZipNameProblem::None},
        {"a\\b\\c.txt", "a/b/c.txt", TZipNameProblem::None},
        {"./a//b/", "a/b", TZipNameProblem::None},
        {"...", "...", TZipNameProblem::None},
        {"a/..b", "a/..b", TZipNameProblem::None},
        {"/etc/passwd", "", TZipNameProblem::AbsolutePath},
        {"\\\\server\\share\\x", "", TZipNameProblem::AbsolutePath},
        {"C:\\Windows\\x.dll", "", TZipNameProblem::DriveLetter},
        {"c:x", "", TZipNameProblem::DriveLetter},
        {"../x", "", TZipNameProblem::ParentFolder},
        {"a/../../x", "", TZipNameProblem::ParentFolder},
        {"a\\..\\..\\x", "", TZipNameProblem::ParentFolder},
        {"", "", TZipNameProblem::BadName},
        {"./", "", TZipNameProblem::BadName},
    };
    for (const TCase& c : cases) {
        // The problem is set for every input, None for accepted ones.
        TZipNameProblem problem;
        EXPECT_EQ(ZipEntryRelativePath(c.Name, &problem), c.Path) << c.Name.toStdString();
        EXPECT_EQ(problem, c.Problem) << c.Name.toStdString();
    }
}

TEST(ArchiveSafety, ArchivesThatWouldWriteOutsideAreRefusedWithNothingWritten) {
    struct TCase {
        const char* What;
        TRawZipEntry Bad;
        QString Mention;
    } cases[] = {
        {"unix traversal", {"../evil.txt", "x", ZIP_OPSYS_UNIX}, "上级文件夹"},
        {"windows traversal", {"sub\\..\\..\\evil.txt", "x"}, "上级文件夹"},
        {"absolute", {"/tmp/filora-evil.txt", "x", ZIP_OPSYS_UNIX}, "绝对路径"},
        {"drive", {"C:\\evil.txt", "x"}, "盘符"},
        {"link", RawZipLink("link", "/etc"), "链接"},
    };
    for (const TCase& c : cases) {
        TTempFolder t;
        const QString pkg = t.Path("bad.zip");
        // The good entry comes first: it must not be written either.
        ASSERT_TRUE(WriteRawZip(pkg, {{"good.txt", "good"}, c.Bad}, kComment));
        TZipReader r(pkg);
        ASSERT_TRUE(r.Open());
        QDir().mkpath(t.Path("out"));
        EXPECT_FALSE(r.Extract(t.Path("out"), {})) << c.What;
        EXPECT_TRUE(r.ErrorString().contains(c.Mention))
            << c.What << ": " << r.ErrorString().toStdString();
        EXPECT_TRUE(AllPaths(t.Path("out")).isEmpty()) << c.What;
        // The temporary root holds only bad.zip and out: nothing was written beside them either.
        EXPECT_EQ(AllPaths(t.Path()), QStringList({"bad.zip", "out"})) << c.What;
        EXPECT_FALSE(QFileInfo::exists("/tmp/filora-evil.txt"));
    }
}

TEST(ArchiveSafety, LinksInTheTargetFolderAreNeverWrittenThrough) {
    TTempFolder t;
    QDir().mkpath(t.Path("outside"));
    t.Write("outside/a.txt", "outside");
    QDir().mkpath(t.Path("out"));
    // A folder link on the way is refused before anything is written.
    ASSERT_TRUE(QFile::link(t.Path("outside"), t.Path("out/base")));
    ASSERT_TRUE(
        WriteRawZip(t.Path("p1.zip"), {{"first.txt", "1"}, {"base/a.txt", "evil"}}, kComment));
    TZipReader r1(t.Path("p1.zip"));
    ASSERT_TRUE(r1.Open());
    EXPECT_FALSE(r1.Extract(t.Path("out"), {}));
    EXPECT_TRUE(r1.ErrorString().contains("链接"));
    // first.txt precedes the linked path and is still not written, so the link is found before the
    // first write.
    EXPECT_FALSE(QFileInfo::exists(t.Path("out/first.txt")));

    // A file link at the place of a file is replaced, its target left alone.
    ASSERT_TRUE(QFile::link(t.Path("outside/a.txt"), t.Path("out/a.txt")));
    ASSERT_TRUE(WriteRawZip(t.Path("p2.zip"), {{"a.txt", "new"}}, kComment));
    TZipReader r2(t.Path("p2.zip"));
    ASSERT_TRUE(r2.Open());
    ASSERT_TRUE(r2.Extract(t.Path("out"), {}));
    // The link is replaced by a regular file holding the new content, and the file it pointed to
    // keeps its old content.
    EXPECT_FALSE(QFileInfo(t.Path("out/a.txt")).isSymLink());
    EXPECT_EQ(Tree(t.Path("outside")).value("a.txt"), "outside");
    EXPECT_EQ(Tree(t.Path("out")).value("a.txt"), "new");
}

TEST(ArchiveReader, NoZipFileAndMissingFileAreReported) {
    TTempFolder t;
    t.Write("x.zip", "this is not an archive at all");
    TZipReader r(t.Path("x.zip"));
    // Text that is not an archive and a path that does not exist get different messages.
    EXPECT_FALSE(r.Open());
    EXPECT_TRUE(r.ErrorString().contains("不是 ZIP")) << r.ErrorString().toStdString();
    TZipReader m(t.Path("none.zip"));
    EXPECT_FALSE(m.Open());
    EXPECT_TRUE(m.ErrorString().contains("不存在"));
}

}  // namespace
