#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "platform/report/report.h"
#include "test_support.h"

std::unique_ptr<TClientDataSet> MakeData(const QStringList& columns,
                                         const QList<QVariantList>& rows) {
    QList<TColumnInfo> infos;
    for (const QString& c : columns) {
        const QString type = c.section(u':', 1);
        TColumnType t{adVarWChar, 255, 0, 0};
        if (type == u"int")
            t = {adInteger, 4, 10, 0};
        else if (type == u"float")
            t = {adDouble, 8, 15, 0};
        else if (type == u"date")
            t = {adDate, 8, 0, 0};
        else if (type == u"memo")
            t = {adLongVarWChar, 0, 0, 0};
        else if (type == u"blob")
            t = {adLongVarBinary, 0, 0, 0};
        infos.append(TColumnInfo{c.section(u':', 0, 0), t});
    }
    auto ds = std::make_unique<TClientDataSet>();
    ds->CreateDataSet(infos);
    for (const QVariantList& row : rows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Field(i)->SetValue(row[i]);
        ds->Post();
    }
    return ds;
}

QByteArray ReportXml(const QString& bands, const QString& attributes) {
    const QString attrs = attributes.isEmpty()
                              ? QStringLiteral(
                                    "paper=\"custom\" paper-width=\"100\" paper-height=\"60\" "
                                    "margin-left=\"5\" margin-top=\"5\" margin-right=\"5\" "
                                    "margin-bottom=\"5\" pipeline=\"main\"")
                              : attributes;
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report %1>\n%2\n</report>\n")
        .arg(attrs, bands)
        .toUtf8();
}

void LoadOrFail(TReport& report, const QByteArray& xml) {
    QString error;
    ASSERT_EQ(report.LoadTemplate(xml, &error), TReportLoadResult::Ok) << error.toStdString();
}

QImage RenderPage(const TReport& report, int page) {
    const QSizeF mm = report.PageSizeMm();
    const double pxPerMm = 96 / 25.4;
    QImage image(qRound(mm.width() * pxPerMm), qRound(mm.height() * pxPerMm),
                 QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    report.PaintPage(page, painter, QRectF(QPointF(0, 0), image.size()));
    painter.end();
    return image;
}

void ExpectLooksLikeReference(const QImage& image, const QString& name) {
    const QString path = TestDataDir() + "/report/" + name + ".png";
    if (qEnvironmentVariable("FILORA_UPDATE_REFERENCES") == u"1") {
        QDir().mkpath(TestDataDir() + "/report");
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        GTEST_SKIP() << "FILORA_UPDATE_REFERENCES=1: wrote the reference " << path.toStdString()
                     << " instead of comparing";
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
    ASSERT_EQ(reference.size(), image.size());
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            differing += d > 48;
        }
    }
    const qint64 allowed = qint64(actual.width()) * actual.height() / 200;
    if (differing > allowed) {
        const QString saved = QDir::temp().filePath("filora-report-" + name + ".png");
        actual.save(saved);
        ADD_FAILURE() << name.toStdString() << ": " << differing << " pixels differ (at most "
                      << allowed << "); the rendering is in " << saved.toStdString();
    }
}
