/*
 * Checks the file helpers: the temp directory ends in a slash and exists, size and MD5 agree with
 * the data written and with the md5sum tool, and a JPEG converts to a bitmap of the same name
 * beside it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "platform/system/files.h"
#include "test_support.h"

namespace {

TEST(Files, TempDirHasTrailingSeparator) {
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    EXPECT_TRUE(QDir(GetTempDir()).exists());
}

TEST(Files, FileSizeAndMd5MatchMd5sum) {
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
    const QString expected =
        QString::fromLatin1(md5sum.readAllStandardOutput()).section(' ', 0, 0).toUpper();
    EXPECT_EQ(FileMD5(temp.Path("big.bin")), expected);
    temp.Write("empty.bin", "");
    EXPECT_EQ(FileMD5(temp.Path("empty.bin")), "D41D8CD98F00B204E9800998ECF8427E");
    // A missing file gives an empty digest and a size of -1, while an empty file still has a real
    // digest.
    EXPECT_EQ(FileMD5(temp.Path("missing.bin")), "");
    EXPECT_EQ(GetFileSize(temp.Path("missing.bin")), -1);
}

TEST(Files, JpegToBmp) {
    TTempFolder temp;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(temp.Path("scan.jpg"), "JPEG"));
    // A stale bitmap is written first, so the conversion must overwrite it.
    temp.Write("scan.bmp", "old");
    EXPECT_TRUE(JpegToBmp(temp.Path("scan.jpg")));
    QImage bmp(temp.Path("scan.bmp"), "BMP");
    EXPECT_EQ(bmp.size(), QSize(8, 6));
    EXPECT_FALSE(JpegToBmp(temp.Path("missing.jpg")));
}

}  // namespace
