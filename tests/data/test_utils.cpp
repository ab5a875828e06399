/*
 * Tests the shared helpers: variant to integer conversion, string checks, splitting and
 * replacement, GUID strings, decimal rounding and polygon area. It also covers file size and MD5,
 * JPEG to BMP conversion, registry values stored in a settings file, and queries about services
 * and the host. File tests write into a TTempFolder and check results against the md5sum tool and
 * QImage. The registry test points storage at the temporary folder through an environment variable
 * and unsets it at the end.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "data/utils.h"
#include "test_support.h"

namespace {

TEST(Utils, VarToInt) {
    EXPECT_EQ(VarToInt(QVariant()), 0);
    EXPECT_EQ(VarToInt(QVariant::fromValue(nullptr)), 0);
    EXPECT_EQ(VarToInt(QVariant(42)), 42);
    EXPECT_EQ(VarToInt(QVariant(2.5)), 2);  // half to even, as OLE variants convert
    EXPECT_EQ(VarToInt(QVariant(3.5)), 4);
    EXPECT_EQ(VarToInt(QVariant(QString(" 17 "))), 17);
    // A true boolean converts to -1.
    EXPECT_EQ(VarToInt(QVariant(true)), -1);
    // Non-numeric text, an empty string, a value beyond the int range and a date must each raise
    // EConvertError with the same message.
    for (const QVariant& bad : {QVariant(QString("abc")), QVariant(QString()), QVariant(1e12),
                                QVariant(QDateTime::currentDateTime())}) {
        try {
            VarToInt(bad);
            ADD_FAILURE() << "converted " << bad.toString().toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "不能将OleVariant转换成Integer");
        }
    }
}

TEST(Utils, IsDigits) {
    EXPECT_FALSE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0012"));
    EXPECT_FALSE(IsDigits("12a"));
    EXPECT_FALSE(IsDigits("-1"));
    EXPECT_FALSE(IsDigits("１２"));  // full-width digits are not "0" to "9"
}

TEST(Utils, SplitTemplate) {
    struct TCase {
        const char* Text;
        QList<int> Kinds;
        QStringList Parts;
    };
    // Kind 1 marks literal text and kind 0 text enclosed by two # signs; an unmatched # leaves
    // what follows as literal, empty literals are dropped, but an empty field as in ## is kept.
    const TCase cases[] = {
        {"a#b#c", {1, 0, 1}, {"a", "b", "c"}},
        {"#X#", {0}, {"X"}},
        {"a#b", {1, 1}, {"a", "b"}},
        {"##", {0}, {""}},
        {"plain", {1}, {"plain"}},
        {"", {}, {}},
        {"#名称#：#值#元", {0, 1, 0, 1}, {"名称", "：", "值", "元"}},
    };
    for (const TCase& c : cases) {
        QList<int> kinds;
        QStringList parts;
        SplitTemplate(QString::fromUtf8(c.Text), '#', kinds, parts);
        EXPECT_EQ(kinds, c.Kinds) << c.Text;
        EXPECT_EQ(parts, c.Parts) << c.Text;
    }
}

TEST(Utils, ReplaceAll) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // inserted text is not scanned again
    // Matching is case-sensitive, and an empty search string leaves the text unchanged.
    EXPECT_EQ(ReplaceAll("Abc abc", "abc", "x"), "Abc x");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("$1$ + $1$", "$1$", "面积"), "面积 + 面积");
}

TEST(Utils, NewGUIDString) {
    const QString a = NewGUIDString();
    // The GUID string has 32 uppercase hex digits, with no braces or hyphens.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, NewGUIDString());
}

TEST(Utils, RoundToDigits) {
    // The first argument is the power of ten to round to, so -2 keeps two decimals and 2 rounds to
    // hundreds; halves go away from zero, unlike VarToInt's half to even.
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 2.345), 2.35);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, -2.345), -2.35);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 2.0049), 2.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(0, 2.5), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(2, 1234), 1200.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 1e300), 1e300);  // does not fit 64 bits: unchanged
}

TEST(Utils, PolygonArea) {
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 12.0);
    // Winding order does not change the sign of the result, and two points enclose no area.
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {0, 3}, {4, 3}, {4, 0}}), 12.0);  // clockwise
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {1, 1}}), 0.0);
}

TEST(Utils, TempDirHasTrailingSeparator) {
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    EXPECT_TRUE(QDir(GetTempDir()).exists());
}

TEST(Utils, FileSizeAndMd5MatchMd5sum) {
    TTempFolder temp;
    // Larger than the read buffer and not a multiple of it.
    QByteArray data;
    data.reserve(3 * 1024 * 1024 + 77);
    for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i)
        data.append(static_cast<char>((i * 2654435761u) >> 24));
    temp.Write("big.bin", data);
    EXPECT_EQ(GetFileSize(temp.Path("big.bin")), data.size());
    QProcess md5sum;
    md5sum.start("md5sum", {temp.Path("big.bin")});
    ASSERT_TRUE(md5sum.waitForFinished());
    // md5sum prints lowercase hex and then the file name, so the first word is taken and
    // uppercased to match FileMD5.
    const QString expected =
        QString::fromLatin1(md5sum.readAllStandardOutput()).section(' ', 0, 0).toUpper();
    EXPECT_EQ(FileMD5(temp.Path("big.bin")), expected);
    temp.Write("empty.bin", "");
    EXPECT_EQ(FileMD5(temp.Path("empty.bin")), "D41D8CD98F00B204E9800998ECF8427E");
    // A missing file gives an empty digest and a size of -1, while an empty file still has a
    // digest.
    EXPECT_EQ(FileMD5(temp.Path("missing.bin")), "");
    EXPECT_EQ(GetFileSize(temp.Path("missing.bin")), -1);
}

TEST(Utils, JpegToBmp) {
    TTempFolder temp;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(temp.Path("scan.jpg"), "JPEG"));
    // A stale scan.bmp beside the JPEG must be overwritten, since the result is read back from
    // that same name.
    temp.Write("scan.bmp", "old");
    EXPECT_TRUE(JpegToBmp(temp.Path("scan.jpg")));
    QImage bmp(temp.Path("scan.bmp"), "BMP");
    EXPECT_EQ(bmp.size(), QSize(8, 6));
    // A missing source file makes the conversion return false.
    EXPECT_FALSE(JpegToBmp(temp.Path("missing.jpg")));
}

TEST(Utils, RegistryStringsComeFromTheSettingsFile) {
    TTempFolder temp;
    qputenv("FILORA_REGISTRY_DIR", temp.Path().toUtf8());
    EXPECT_EQ(
        ReadRegString(TRegRoot::LocalMachine, "\\SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "");
    ASSERT_TRUE(WriteRegValue(TRegRoot::LocalMachine, "\\SOFTWARE\\Solvane\\QX500\\Client",
                              "TempSysPath", "/srv/模板"));
    EXPECT_EQ(
        ReadRegString(TRegRoot::LocalMachine, "SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "/srv/模板");
    EXPECT_EQ(
        ReadRegString(TRegRoot::CurrentUser, "SOFTWARE\\Solvane\\QX500\\Client", "TempSysPath"),
        "");
    qunsetenv("FILORA_REGISTRY_DIR");
}

TEST(Utils, ServiceStateOfUnknownServicesAndMachines) {
    // An unknown service and a remote host both give 0; the local Spooler may be absent, so either
    // 0 or 4 passes.
    EXPECT_EQ(GetServiceState("", "NoSuchService"), 0);
    EXPECT_EQ(GetServiceState("some-other-host", "Spooler"), 0);
    const int spooler = GetServiceState("", "Spooler");
    EXPECT_TRUE(spooler == 0 || spooler == 4);
}

TEST(Utils, LocalIpIsEmptyOrDotted) {
    const QString ip = GetLocalIP();
    EXPECT_TRUE(ip.isEmpty() ||
                QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(ip).hasMatch());
    // A loopback address is never returned, and the computer name is never empty.
    EXPECT_FALSE(ip.startsWith("127."));
    EXPECT_FALSE(GetComputerName().isEmpty());
}

}  // namespace
