/*
 * Reads and writes PCX files built byte by byte, then loads and saves page files through
 * LoadPageImage and SavePageImage. PcxHeader writes the 128-byte header that Pcx8, Pcx24 and Pcx1
 * put in front of their run-length pixels. The refusal cases and the seeded random damage check
 * that DecodePcx returns a null image instead of a bad one. TwoPageTiff links two image
 * directories by their offsets. The save tests use a TTempFolder and require that a failed save
 * leaves the old file and no work file in the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include "imaging_fixture.h"
#include "platform/imaging/page_image.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/pixel_formats.h"
#include "test_support.h"

namespace {

// ---- PCX files written out byte by byte ----

QByteArray PcxHeader(int bits, int planes, int width, int height, int lineBytes, int version = 5) {
    // The header starts as all zeros, so the left and top edge at bytes 4 to 7 are 0 unless a test
    // writes them.
    QByteArray h(128, '\0');
    h[0] = char(0x0A);
    h[1] = char(version);
    h[2] = char(1);
    h[3] = char(bits);
    // Right and bottom are stored as last indices in 16 bits, so width 2 is written as 1. 65536
    // still fits as 65535.
    qToLittleEndian<quint16>(quint16(width - 1), h.data() + 8);
    qToLittleEndian<quint16>(quint16(height - 1), h.data() + 10);
    // 72 at offsets 12 and 14 is the resolution that the read test expects back as dots per metre.
    qToLittleEndian<quint16>(72, h.data() + 12);
    qToLittleEndian<quint16>(72, h.data() + 14);
    h[65] = char(planes);
    qToLittleEndian<quint16>(quint16(lineBytes), h.data() + 66);
    return h;
}

QByteArray Bytes(std::initializer_list<int> bytes) {
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    return b;
}

// 2 x 2, 8 bits: index 0xC5 (which needs a run of one), 2, then a run of two 3s.
QByteArray Pcx8() {
    // Any byte from 0xC0 upward is a count, so the index 0xC5 must be written as a run of one. The
    // file decodes to C5, 2, 3, 3.
    QByteArray f = PcxHeader(8, 1, 2, 2, 2) + Bytes({0xC1, 0xC5, 0x02, 0xC2, 0x03});
    QByteArray palette(768, '\0');
    auto set = [&](int i, int r, int g, int b) {
        palette[3 * i] = char(r);
        palette[3 * i + 1] = char(g);
        palette[3 * i + 2] = char(b);
    };
    set(0xC5, 1, 2, 3);
    set(2, 0, 200, 0);
    set(3, 200, 201, 202);
    // The 0x0C byte marks the colour table: 768 bytes holding 256 RGB triples.
    return f + Bytes({0x0C}) + palette;
}

// 2 x 1, 24 bits: planes red, green, blue of one line.
QByteArray Pcx24() {
    // Each plane fills lineBytes 2: red 255, 0; green 0, 128; blue 0, 255. So the pixels are (255,
    // 0, 0) and (0, 128, 255).
    return PcxHeader(8, 3, 2, 1, 2) +
           Bytes({0xC1, 0xFF, 0x00, /* green */ 0x00, 0x80, /* blue */ 0x00, 0xC1, 0xFF});
}

// 10 x 2, 1 bit (a 1 is white); the run of 0x80 goes on from the first line into the second.
QByteArray Pcx1() {
    return PcxHeader(1, 1, 10, 2, 2) + Bytes({0xAA, 0xC2, 0x80, 0x40});
}

TEST(PcxFiles, ReadsTheThreeKinds) {
    const QImage indexed = DecodePcx(Pcx8());
    ASSERT_FALSE(indexed.isNull());
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(SameImage(indexed, FromColours(2, 2,
                                               {qRgb(1, 2, 3), qRgb(0, 200, 0), qRgb(200, 201, 202),
                                                qRgb(200, 201, 202)})));
    // Dots per metre times 0.0254 turns the stored density back into the 72 dpi of the header.
    EXPECT_EQ(qRound(indexed.dotsPerMeterX() * 0.0254), 72);

    const QImage rgb = DecodePcx(Pcx24());
    EXPECT_TRUE(SameImage(rgb, FromColours(2, 1, {qRgb(255, 0, 0), qRgb(0, 128, 255)})));

    const QImage mono = DecodePcx(Pcx1());
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(ToPattern(mono), QStringList({".#.#.#.#.#", ".########."}));
}

TEST(PcxFiles, RefusesWhatIsNotAWholeFileOfTheThreeKinds) {
    QByteArray noMarker = Pcx8();
    // The palette is the last 768 bytes, so size - 769 is the 0x0C marker.
    noMarker[noMarker.size() - 769] = 0x0B;
    QByteArray fourBits = Pcx1();
    fourBits[3] = 4;
    QByteArray twoPlanes = Pcx24();
    twoPlanes[65] = 2;
    QByteArray oldVersion = Pcx8();
    oldVersion[1] = 3;
    QByteArray backwards = Pcx1();
    // The left edge becomes 5 while the right edge is 0.
    qToLittleEndian<quint16>(0, backwards.data() + 8);
    qToLittleEndian<quint16>(5, backwards.data() + 4);
    QByteArray shortLines = Pcx1();
    // Ten 1-bit pixels need 2 bytes per line, and this header gives 1.
    shortLines[66] = 1;
    // A header that asks for 65536 x 65536 pixels and brings five bytes.
    const QByteArray huge = PcxHeader(8, 3, 65536, 65536, 65536) + Bytes({0xC1, 0, 0, 0, 0});
    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"empty", {}},
        {"header only", Pcx24().left(128)},
        {"cut in the pixels", Pcx24().chopped(1)},
        {"cut in a run", Pcx1().chopped(2)},
        {"cut in the colour table", Pcx8().chopped(10)},
        {"no colour table marker", noMarker},
        {"4 bits", fourBits},
        {"2 planes", twoPlanes},
        {"8 bits before version 5", oldVersion},
        {"right edge left of the left", backwards},
        {"lines shorter than the width", shortLines},
        {"huge", huge},
        {"not PCX", QByteArray(300, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(DecodePcx(c.Data).isNull()) << c.Name;
}

// Damaged files give a picture or nothing, never a read outside the data (the sanitizer
// build watches that).
TEST(PcxFiles, DamagedFilesGiveAPictureOrNothing) {
    // The fixed seed makes all 6000 damaged files the same on every run.
    QRandomGenerator random(42);
    for (const QByteArray& good : {Pcx8(), Pcx24(), Pcx1()}) {
        for (int round = 0; round < 2000; ++round) {
            QByteArray bad = good;
            // Between one and four bytes are replaced, at positions bounded by the current size.
            const int changes = 1 + int(random.bounded(4));
            for (int i = 0; i < changes; ++i)
                bad[int(random.bounded(quint32(bad.size())))] = char(random.bounded(256));
            // About one round in four also cuts the data short.
            if (random.bounded(4) == 0)
                bad.truncate(int(random.bounded(quint32(bad.size()))));
            const QImage image = DecodePcx(bad);
            if (image.isNull())
                continue;
            // Width times height is taken in 64 bits, so a huge decoded size cannot wrap before
            // the compare.
            EXPECT_LE(qint64(image.width()) * image.height(), kMaxPcxPixels);
            EXPECT_TRUE(image.format() == QImage::Format_Mono ||
                        image.format() == QImage::Format_Indexed8 ||
                        image.format() == QImage::Format_RGB32);
        }
    }
}

TEST(PcxFiles, WritesWhatItReads) {
    QImage sixteen = ConvertPixelFormat(Noise(9, 5, 3), TPixelFormat::Colour16, {true, false});
    QImage grey(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            grey.setPixel(x, y, uint(x * 50 + y));
    // A 1-bit image whose first colour is white.
    const QStringList pattern = {"#..#.#.#.##", ".#........#"};
    QImage whiteFirst(11, 2, QImage::Format_Mono);
    // Index 0 is white here, so a writer that stored indexes instead of colours would swap the
    // pixels.
    whiteFirst.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x)
            whiteFirst.setPixel(x, y, pattern[y][x] == u'#' ? 1 : 0);
    const struct {
        const char* Name;
        QImage Image;
        QImage::Format Read;
    } cases[] = {
        {"24-bit", Noise(7, 4, 1), QImage::Format_RGB32},
        {"16 colours", sixteen, QImage::Format_Indexed8},
        {"grey", grey, QImage::Format_Indexed8},
        {"1 bit", FromPattern(pattern, QImage::Format_Mono), QImage::Format_Mono},
        {"1 bit, white first", whiteFirst, QImage::Format_Mono},
        // Runs longer than 63 bytes.
        {"wide", Noise(1, 1, 1).scaled(200, 2), QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        // Read is the format each kind comes back in: 16 colours and grey both come back indexed.
        const QImage back = DecodePcx(EncodePcx(c.Image));
        EXPECT_EQ(back.format(), c.Read) << c.Name;
        EXPECT_TRUE(SameImage(back, c.Image)) << c.Name;
    }
    EXPECT_EQ(ToPattern(DecodePcx(EncodePcx(whiteFirst))), pattern);
    // A null image encodes to an empty array.
    EXPECT_TRUE(EncodePcx(QImage()).isEmpty());
}

// ---- Files of pages ----

// A TIFF of two uncompressed RGB pages: 2 x 2 red, then 3 x 3 blue.
QByteArray TwoPageTiff() {
    // "II" marks little-endian values and 42 follows. Bytes 4 to 7 are left for the first
    // directory's offset.
    QByteArray f("II*\0\0\0\0\0", 8);
    auto u16 = [&](int v) {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        f.append(b, 2);
    };
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        f.append(b, 4);
    };
    auto setU32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, f.data() + at); };
    // Each directory's offset is written into the slot that linkAt points to, first the header
    // slot and then the previous directory's closing zero, so the pages form a chain.
    int linkAt = 4;  // where the offset of the next directory goes
    const struct {
        int Size;
        QRgb Colour;
    } pages[] = {{2, qRgb(255, 0, 0)}, {3, qRgb(0, 0, 255)}};
    for (const auto& page : pages) {
        const quint32 pixels = quint32(f.size());
        for (int i = 0; i < page.Size * page.Size; ++i)
            f.append(Bytes({qRed(page.Colour), qGreen(page.Colour), qBlue(page.Colour)}));
        // The three 8s stored here are pointed to from the directory, because three 16-bit values
        // do not fit in an entry's 4-byte field.
        const quint32 bitsAt = quint32(f.size());
        u16(8);
        u16(8);
        u16(8);
        // The directory is given an even offset.
        if (f.size() % 2)
            f.append('\0');
        setU32(linkAt, quint32(f.size()));
        // A single 16-bit value is written into the low half of the 4-byte field with 0 after it.
        // Any other value is written as 32 bits.
        auto entry = [&](int tag, int type, quint32 count, quint32 value) {
            u16(tag);
            u16(type);
            u32(count);
            if (type == 3 && count == 1) {
                u16(int(value));
                u16(0);
            } else {
                u32(value);
            }
        };
        // Ten entries follow. They give the page size, the offset of bitsAt, the pixel start in
        // pixels and its length Size * Size * 3.
        u16(10);
        entry(256, 3, 1, quint32(page.Size));
        entry(257, 3, 1, quint32(page.Size));
        entry(258, 3, 3, bitsAt);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 2);
        entry(273, 4, 1, pixels);
        entry(277, 3, 1, 3);
        entry(278, 3, 1, quint32(page.Size));
        entry(279, 4, 1, quint32(page.Size * page.Size * 3));
        entry(284, 3, 1, 1);
        // This 0 ends the chain unless the next page overwrites it with its own offset.
        linkAt = int(f.size());
        u32(0);
    }
    return f;
}

TEST(PageImageFiles, ATiffOfSeveralPagesGivesItsFirst) {
    TTempFolder folder;
    folder.Write("pages.tif", TwoPageTiff());
    // Only the first directory is read: a 2 x 2 red page.
    const QImage page = LoadPageImage(folder.Path("pages.tif"));
    ASSERT_EQ(page.size(), QSize(2, 2));
    EXPECT_EQ(page.pixel(1, 1), qRgb(255, 0, 0));
}

TEST(PageImageFiles, WhatIsSavedReadsBack) {
    TTempFolder folder;
    QImage translucent = Noise(6, 4, 8, QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(10, 20, 30, 40));
    const QImage mono = FromPattern({"#.#..#", ".##..#", "#....#"}, QImage::Format_Mono);
    const struct {
        const char* Name;
        QImage Image;
        int Tolerance;
    } cases[] = {
        {"a.bmp", Noise(5, 3, 1), 0}, {"b.BMP", mono, 0},
        {"c.tif", Noise(5, 3, 2), 0}, {"d.tiff", mono, 0},
        {"e.tga", Noise(5, 3, 3), 0}, {"f.tga", translucent, 0},
        {"g.pcx", Noise(5, 3, 4), 0}, {"h.pcx", mono, 0},
        {"i.png", translucent, 0},    {"j.ico", Noise(16, 16, 5), 0},
    };
    for (const auto& c : cases) {
        const QString path = folder.Path(c.Name);
        // Files are saved in the format of their extension, ignoring case ("b.BMP"), and every
        // case must read back with no difference.
        const TImageSaveResult saved = SavePageImage(c.Image, path);
        ASSERT_TRUE(saved) << c.Name << " " << saved.Error.toStdString();
        const QImage back = LoadPageImage(path);
        EXPECT_TRUE(SameImage(back, c.Image, c.Tolerance)) << c.Name;
    }
    // Nothing is left but the pages.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(),
              qsizetype(std::size(cases)));
}

TEST(PageImageFiles, JpegKeepsFlatAreas) {
    TTempFolder folder;
    // Red above blue; JPEG blurs the colours only where they meet.
    QImage blocks(32, 32, QImage::Format_RGB32);
    blocks.fill(qRgb(200, 30, 30));
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            blocks.setPixel(x, y, qRgb(20, 90, 220));
    for (const char* name : {"page.jpg", "page.JPEG", "page.jpe"}) {
        ASSERT_TRUE(SavePageImage(blocks, folder.Path(name))) << name;
        const QImage back = LoadPageImage(folder.Path(name));
        ASSERT_EQ(back.size(), blocks.size());
        // Rows 0 to 11 and 20 to 31 stay clear of the edge at row 16, where JPEG may blend the
        // colours. A tolerance of 4 covers the loss in the flat areas.
        EXPECT_TRUE(SameImage(back.copy(0, 0, 32, 12), blocks.copy(0, 0, 32, 12), 4)) << name;
        EXPECT_TRUE(SameImage(back.copy(0, 20, 32, 12), blocks.copy(0, 20, 32, 12), 4)) << name;
    }
}

TEST(PageImageFiles, JpegTakesConvertedFormats) {
    TTempFolder folder;
    const QImage mono = FromPattern({"#.#..#..", ".##..#..", "#....#.."}, QImage::Format_Mono);
    const QImage sixteen =
        ConvertPixelFormat(Noise(8, 8, 1), TPixelFormat::Colour16, {false, false});
    for (const QImage& image : {mono, sixteen}) {
        // Putting the format number in the file name gives each image its own file.
        const QString path = folder.Path(QStringLiteral("page%1.jpg").arg(image.format()));
        const TImageSaveResult saved = SavePageImage(image, path);
        EXPECT_TRUE(saved) << saved.Error.toStdString();
        EXPECT_FALSE(saved.FormatNotStorable);
        const QImage back = LoadPageImage(path);
        EXPECT_EQ(back.size(), image.size());
        // FormatIndexOf has to report a different value for the 1-bit image than for the 16-colour
        // one.
        EXPECT_EQ(FormatIndexOf(back), image.format() == QImage::Format_Mono ? 2 : 5);
    }
    EXPECT_EQ(ToPattern(LoadPageImage(
                  folder.Path(QStringLiteral("page%1.jpg").arg(QImage::Format_Mono)))),
              ToPattern(mono));
}

TEST(PageImageFiles, TheContentDecidesWhereItCan) {
    TTempFolder folder;
    const QImage image = Noise(4, 3, 7);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    folder.Write("named.jpg", png);
    // A PNG named .jpg still loads, and a PCX named .dat loads too.
    EXPECT_TRUE(SameImage(LoadPageImage(folder.Path("named.jpg")), image));
    folder.Write("scan.dat", Pcx24());
    EXPECT_EQ(LoadPageImage(folder.Path("scan.dat")).size(), QSize(2, 1));
    folder.Write("broken.pcx", Pcx24().chopped(3));
    // A cut PCX, a missing file and text named .bmp all give a null image.
    EXPECT_TRUE(LoadPageImage(folder.Path("broken.pcx")).isNull());
    EXPECT_TRUE(LoadPageImage(folder.Path("missing.jpg")).isNull());
    folder.Write("text.bmp", "not a picture");
    EXPECT_TRUE(LoadPageImage(folder.Path("text.bmp")).isNull());
}

// Writes a page over an old one that must survive the failure.
void ExpectOldFileKept(const TTempFolder& folder, const QString& name, const QImage& image) {
    // The old bytes are not a picture, so the check only shows that the failed save left the file
    // alone.
    const QByteArray old = "the old page";
    folder.Write(name, old);
    const TImageSaveResult saved = SavePageImage(image, folder.Path(name));
    EXPECT_FALSE(saved) << name.toStdString();
    EXPECT_FALSE(saved.Error.isEmpty());
    QFile file(folder.Path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old) << name.toStdString();
    // No work file is left beside it.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({name}))
        << name.toStdString();
}

TEST(PageImageFiles, AFailedWriteLeavesTheOldFile) {
    {
        // The JPEG encoder stops half-way: no side may exceed 65,500 pixels.
        TTempFolder folder;
        // 70000 pixels is over the JPEG side limit of 65,500, so the encoder fails after it has
        // started.
        ExpectOldFileKept(folder, "wide.jpg", QImage(70000, 1, QImage::Format_RGB32));
    }
    {
        TTempFolder folder;
        const TImageSaveResult saved =
            SavePageImage(QImage(70000, 1, QImage::Format_RGB32), folder.Path("wide.pcx"));
        // The PCX header stores width - 1 in 16 bits, so 70000 cannot be written, and the result
        // reports FormatNotStorable.
        EXPECT_TRUE(saved.FormatNotStorable);
        ExpectOldFileKept(folder, "wide.pcx", QImage(70000, 1, QImage::Format_RGB32));
    }
    {
        TTempFolder folder;
        // The .xyz extension names no known format, and a null image has nothing to write.
        ExpectOldFileKept(folder, "page.xyz", Noise(2, 2, 1));
    }
    {
        TTempFolder folder;
        ExpectOldFileKept(folder, "empty.jpg", QImage());
    }
}

TEST(PageImageFiles, AnUnwritableFolderLeavesTheOldFile) {
    // Root can write into a read-only folder, so the failure cannot happen there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    TTempFolder folder;
    folder.Write("page.jpg", "the old page");
    const QFileDevice::Permissions was = QFile::permissions(folder.Path());
    // Read and search only: the folder can be listed, but no file can be created or replaced in
    // it.
    QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const TImageSaveResult saved = SavePageImage(Noise(4, 4, 1), folder.Path("page.jpg"));
    // The permissions are restored before any check can end the test, so the temporary folder can
    // still be removed.
    QFile::setPermissions(folder.Path(), was);
    EXPECT_FALSE(saved);
    QFile file(folder.Path("page.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the old page");
}

}  // namespace
