// How an input sheet looks on screens scaled to 100 and 150 per cent.
//
// Qt takes a screen's scale when the application starts, so each scale is drawn by this
// program started again with `--draw FILE` and QT_SCALE_FACTOR set. The drawings are compared
// with the pictures kept in tests/testdata/look (FILORA_UPDATE_REFERENCES=1 writes them anew,
// to be looked at before they are committed), and with each other.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <memory>

#include "data/config_builder.h"
#include "engine_fixture.h"
#include "kept_pictures.h"
#include "platform/db/database.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/sheet_ctrl.h"
#include "test_support.h"

namespace {

constexpr int kSheet = 1011;  // the land registration application: fields, groups, a picture

// Draws the sheet as the input window shows it into `file`; the place of the design's picture
// goes with it as the text "logo" (x,y,w,h in the sheet's units).
int DrawSheet(int argc, char** argv, const QString& file) {
    QApplication app(argc, argv);
    TTempFolder temp;
    BuildConfigDatabase(SourceDir() + "/config", temp.Path("Filora.MDB"));
    auto main = TDatabase::Open(temp.Path("Filora.MDB"));
    auto rec = EmptyReportFile(*main, temp.Path("case.mdb"));
    rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");

    TInSheetCtrl ctrl(*main, *rec);
    ctrl.BizID = 101;
    ctrl.RecItem = {1, 101, 101, 4095};
    QWidget container;
    container.resize(900, 640);
    TSheetBinder::Attach(ctrl).OnContainerFor = [&container](TInSheet*) { return &container; };
    if (ctrl.Load() != kLoadOk)
        return 2;
    ctrl.SetCurrentSheet(ctrl.IndexOfSheetID(kSheet));
    container.show();
    // The application date is today's by default: a fixed one keeps the drawing the same.
    if (auto* date = container.findChild<QLineEdit*>("edSQRQ"))
        date->setText("2026-03-18");
    app.processEvents();
    QImage image = container.grab().toImage();
    const QWidget* logo = container.findChild<QWidget*>("imgLogo");
    if (!logo)
        return 3;
    const QRect at(logo->mapTo(&container, QPoint(0, 0)), logo->size());
    image.setText(
        "logo",
        QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()));
    return image.save(file) ? 0 : 4;
}

QString Self;

struct TDrawing {
    QImage Image;
    QRect Logo;  // in pixels
};

TDrawing Draw(const QString& scale, const TTempFolder& temp) {
    const QString file = temp.Path("sheet-" + scale + ".png");
    qputenv("QT_SCALE_FACTOR", scale.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TProgramRun run = RunProgram(Self, {"--draw", file});
    qunsetenv("QT_SCALE_FACTOR");
    EXPECT_EQ(run.Code, 0) << qPrintable(run.Err);
    TDrawing d;
    d.Image = QImage(file).convertToFormat(QImage::Format_RGB32);
    const QStringList logo = d.Image.text("logo").split(',');
    if (logo.size() == 4) {
        const double s = scale.toDouble();
        d.Logo = QRect(qRound(logo[0].toInt() * s), qRound(logo[1].toInt() * s),
                       qRound(logo[2].toInt() * s), qRound(logo[3].toInt() * s));
    }
    return d;
}

TEST(SheetLook, TheSheetLooksAsKeptAtBothScalesAndTheSameAtEither) {
    TTempFolder temp;
    const TDrawing at100 = Draw("1", temp);
    const TDrawing at150 = Draw("1.5", temp);
    ASSERT_FALSE(at100.Image.isNull());
    ASSERT_FALSE(at150.Image.isNull());
    // At 150 per cent the sheet has one and a half times the pixels, not a larger layout.
    EXPECT_EQ(at150.Image.size(), at100.Image.size() * 1.5);
    ExpectLikeKeptPicture(at100.Image, "look/sheet-100", 2, 64);
    ExpectLikeKeptPicture(at150.Image, "look/sheet-150", 2, 64);

    // Brought back to the size of the first, the second shows the same sheet: fields, labels
    // and frames where they were. Text is drawn anew at each size: about 0.7 per cent of the
    // pixels differ there.
    const QImage back =
        at150.Image.scaled(at100.Image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(DifferingPixels(back, at100.Image, 64), back.width() * back.height() * 15 / 1000);

    // The design's picture is scaled smoothly: pixel by pixel it would hold only the colours
    // it has at 100 per cent; smoothly, its edges take colours between them.
    ASSERT_FALSE(at100.Logo.isEmpty());
    ASSERT_EQ(at150.Logo.size(), at100.Logo.size() * 1.5);
    QSet<QRgb> original;
    const QImage small = at100.Image.copy(at100.Logo);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            original.insert(small.pixel(x, y));
    const QImage large = at150.Image.copy(at150.Logo);
    int between = 0;
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            between += original.contains(large.pixel(x, y)) ? 0 : 1;
    EXPECT_GT(between, large.width() * large.height() / 20);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--draw")
            return DrawSheet(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    Self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
