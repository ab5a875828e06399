#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/text/stored_header.h"

// The parsed form of a report template (docs/report-templates.md describes the XML).

enum class TReportLoadResult { Ok, LegacyFormat, Damaged, TooLarge };

// Bounds on what a template may hold; a template beyond one is refused with a message.
constexpr qsizetype kMaxTemplateBytes = 16 * 1024 * 1024;
constexpr int kMaxReportBands = 1000;     // all bands, those of subreports included
constexpr int kMaxReportObjects = 20000;  // all objects of all bands
constexpr int kMaxSubreportDepth = 8;     // subreports inside subreports
constexpr int kMaxReportPages = 10000;    // pages one generation may make
constexpr double kMaxReportMm = 10000;    // any length or position

enum class TBandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

QString BandKindName(TBandKind kind);

enum class TObjectKind { Text, Field, Var, Line, Rect, Image, Subreport };

enum class TVarKind { PageNo, PageCount, PageOf, Date, Time, DateTime };

enum TBorderSide { bsLeft = 1, bsTop = 2, bsRight = 4, bsBottom = 8 };

struct TTextStyle {
    QString Family = QStringLiteral("WenQuanYi Micro Hei");
    double PointSize = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;
    int HAlign = 0;  // 0 left, 1 centre, 2 right
    int VAlign = 0;  // 0 top, 1 middle, 2 bottom
    bool WordWrap = false;
    int Borders = 0;  // TBorderSide bits
    double BorderWidth = 0.2;
    QColor BorderColor = Qt::black;
};

struct TReportDef;

struct TReportObject {
    TObjectKind Kind = TObjectKind::Text;
    QRectF Rect;  // mm, from the band's top left corner
    TTextStyle Style;
    QString Text;      // static text
    QString Pipeline;  // fields and images from fields; empty: the band's pipeline
    QString FieldName;
    QString Format;
    TVarKind Var = TVarKind::PageNo;
    double PenWidth = 0.2;
    QColor PenColor = Qt::black;
    QColor Fill;   // invalid: not filled
    QImage Image;  // embedded
    bool KeepAspect = true;
    std::shared_ptr<TReportDef> Sub;
    bool Section = false;  // a subreport started on pages of its own, else printed in its band

    bool IsData() const;
};

struct TReportBand {
    TBandKind Kind = TBandKind::Detail;
    double Height = 0;
    bool Stretch = false;
    QString GroupField;    // group header and footer
    bool NewPage = false;  // a group header that starts a new page
    int Line = 0;          // of the template, for messages
    std::vector<TReportObject> Objects;
};

// A report or a subreport: its pipeline and bands.
struct TReportDef {
    QString Pipeline;
    bool NoDataBlank = false;
    std::vector<TReportBand> Bands;

    const TReportBand* Band(TBandKind kind) const;
    double Height(TBandKind kind) const;
};

struct TReportTemplate {
    QSizeF Paper{210, 297};  // portrait, mm
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    TReportDef Main;

    QSizeF PageSize() const { return Landscape ? Paper.transposed() : Paper; }
    QSizeF Printable() const;
};

// Parses a template's XML into `out`; on failure says why in `error`.
TReportLoadResult ParseReportTemplate(const QByteArray& xml, TReportTemplate& out, QString* error);
