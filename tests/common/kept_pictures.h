#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "test_support.h"

// How many pixels of two pictures of one size differ by more than `by` in a colour; more
// than any picture has when their sizes differ.
inline qint64 DifferingPixels(const QImage& first, const QImage& second, int by) {
    if (first.size() != second.size())
        return std::numeric_limits<qint64>::max();
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])),
                                    std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            differing += d > by;
        }
    }
    return differing;
}

// Compares a drawing with the picture kept as tests/testdata/NAME.png: at most `permille`
// thousandths of its pixels may differ by more than `by` in a colour. A drawing that differs
// more is saved in the temporary folder to be looked at. FILORA_UPDATE_REFERENCES=1 writes the
// kept picture instead, to be looked at before it is committed.
inline void ExpectLikeKeptPicture(const QImage& image, const QString& name, int permille, int by) {
    const QString path = TestDataDir() + u'/' + name + QStringLiteral(".png");
    if (qEnvironmentVariable("FILORA_UPDATE_REFERENCES") == u"1") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        GTEST_SKIP() << "FILORA_UPDATE_REFERENCES=1: wrote the reference " << path.toStdString()
                     << " instead of comparing";
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
    ASSERT_EQ(reference.size(), image.size()) << name.toStdString();
    const qint64 differing = DifferingPixels(image, reference, by);
    const qint64 allowed = qint64(image.width()) * image.height() * permille / 1000;
    if (differing > allowed) {
        const QString saved =
            QDir::temp().filePath("filora-" + QString(name).replace(u'/', u'-') + ".png");
        image.save(saved);
        ADD_FAILURE() << name.toStdString() << ": " << differing << " pixels differ (at most "
                      << allowed << "); the drawing is in " << saved.toStdString();
    }
}
