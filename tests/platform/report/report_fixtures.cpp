/*
 * Builds inputs for the report tests and turns their output into images. It makes in-memory data
 * sets from typed column specs, wraps bands in a report element, loads templates so that a failed
 * load fails the test, paints pages and compares them with kept pictures.
 */
#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "kept_pictures.h"
#include "platform/report/report.h"
#include "test_support.h"

std::unique_ptr<TClientDataSet> MakeData(const QStringList& columns,
                                         const QList<QVariantList>& rows) {
    QList<TColumnInfo> infos;
    for (const QString& c : columns) {
        // The part after the colon picks the ADO type. With no colon or an unknown type the column
        // stays wide text of 255; the name is the part before the colon.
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
    // Each row is appended, its values set by column position, and posted before the next.
    for (const QVariantList& row : rows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Field(i)->SetValue(row[i]);
        ds->Post();
    }
    return ds;
}

QByteArray ReportXml(const QString& bands, const QString& attributes) {
    // The default page is 100 × 60 mm with 5 mm margins, leaving 90 × 50 mm to print on, and its
    // data comes from the pipeline main.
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
    // 96 / 25.4 is 96 dpi in pixels per millimetre, so the default 100 × 60 mm page becomes 378 ×
    // 227 pixels; 3780 dots per metre records the same resolution in the image.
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
    ExpectLikeKeptPicture(image, "report/" + name, 5, 48);
}
