/*
 * Parses a report template from XML into a TReportTemplate, then checks that every band can fit on
 * a page. ParseReportTemplate runs a TParser, which walks a QXmlStreamReader depth first: the root
 * report element gives the paper, margins and main definition, then each band and its objects
 * follow, and subreports recurse into nested definitions. Every failure, from XML syntax to an
 * out-of-range attribute or a count limit, throws a TParseError holding a result code and a
 * message that starts with the reader's current line. ParseReportTemplate catches it, so the
 * output template is assigned only when parsing and the height check both succeed.
 */
#include "platform/report/report_template.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

// The names match the kind values ReadBand accepts; CheckHeights uses them in its messages, and
// the empty string covers a value outside the enum.
QString BandKindName(TBandKind kind) {
    switch (kind) {
        case TBandKind::Title:
            return QStringLiteral("title");
        case TBandKind::PageHeader:
            return QStringLiteral("pageheader");
        case TBandKind::ColumnHeader:
            return QStringLiteral("columnheader");
        case TBandKind::GroupHeader:
            return QStringLiteral("groupheader");
        case TBandKind::Detail:
            return QStringLiteral("detail");
        case TBandKind::GroupFooter:
            return QStringLiteral("groupfooter");
        case TBandKind::Summary:
            return QStringLiteral("summary");
        case TBandKind::PageFooter:
            return QStringLiteral("pagefooter");
    }
    return QString();
}

// An image counts as data only when bound to a field name; an image with embedded base64 data and
// no name is not data.
bool TReportObject::IsData() const {
    return Kind == TObjectKind::Field || Kind == TObjectKind::Var ||
           (Kind == TObjectKind::Image && !FieldName.isEmpty());
}

// Returns the first band of that kind in declaration order, so a later band of the same kind is
// never found here; null when there is none.
const TReportBand* TReportDef::Band(TBandKind kind) const {
    for (const TReportBand& b : Bands)
        if (b.Kind == kind)
            return &b;
    return nullptr;
}

// A missing band counts as 0 mm, which lets CheckHeights add up the frame heights without checking
// for absent bands.
double TReportDef::Height(TBandKind kind) const {
    const TReportBand* b = Band(kind);
    return b ? b->Height : 0;
}

// Page size minus the four margins; for example a 210×297 page with 10 mm margins gives 190×277.
// ReadPaper rejects results under 1 mm.
QSizeF TReportTemplate::Printable() const {
    const QSizeF page = PageSize();
    return {page.width() - MarginLeft - MarginRight, page.height() - MarginTop - MarginBottom};
}

namespace {

// Thrown by the parser and by CheckHeights; ParseReportTemplate is the only place that catches it.
struct TParseError {
    TReportLoadResult Result;
    QString Message;
};

// The band and object counters span the whole template, subreports included, so the limits apply
// to totals, not to each band.
class TParser {
  public:
    explicit TParser(const QByteArray& xml) : R_(xml) {}

    // The order matters: paper and report attributes are read while the reader still sits on the
    // root start element, before ReadBands moves into its children.
    void Parse(TReportTemplate& t) {
        if (!NextElement())
            Fail(QStringLiteral("没有根元素"));
        if (R_.name() != u"report")
            Fail(QStringLiteral("根元素是“%1”，不是 report").arg(R_.name().toString()));
        ReadPaper(t);
        ReadDefAttributes(t.Main);
        ReadBands(t.Main, 0);
        // Nothing may follow the root but comments; the reader reports a second root.
        while (!R_.atEnd()) {
            R_.readNext();
            if (R_.isStartElement())
                Fail(QStringLiteral("根元素之后还有元素“%1”").arg(R_.name().toString()));
        }
        // A reader error inside the loop leaves atEnd true and ends it, so this check is what
        // reports it.
        CheckXml();
    }

  private:
    // Being noreturn lets helpers such as Flag end with Fail without returning a value. Only the
    // count and depth limits pass TooLarge; everything else is Damaged.
    [[noreturn]] void Fail(const QString& message,
                           TReportLoadResult result = TReportLoadResult::Damaged) {
        throw TParseError{result,
                          QStringLiteral("报表模板第 %1 行：%2").arg(R_.lineNumber()).arg(message)};
    }

    void CheckXml() {
        if (R_.hasError())
            Fail(R_.errorString());
    }

    // The next start element inside the current one; false at its end.
    bool NextElement() {
        // Whitespace between elements is skipped, but any other text fails, quoted to at most 40
        // characters; comments pass silently.
        while (!R_.atEnd()) {
            R_.readNext();
            CheckXml();
            if (R_.isStartElement())
                return true;
            if (R_.isEndElement())
                return false;
            if (R_.isCharacters() && !R_.isWhitespace())
                Fail(QStringLiteral("此处不应有文字“%1”").arg(R_.text().left(40).toString()));
        }
        // Input that runs out before the matching end element leaves a reader error, which fails
        // here.
        CheckXml();
        return false;
    }

    // A missing attribute yields the fallback, a null QString by default, which Number takes as
    // absent.
    QString Attr(const char* name, const QString& fallback = QString()) {
        const QXmlStreamAttributes a = R_.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString()
                                                   : fallback;
    }

    // An absent attribute returns the fallback without a range check. A present one must parse
    // after trimming and lie in [low, high]; for example height="-5" fails against the default low
    // of 0.
    double Number(const char* name, double fallback, double low = 0, double high = kMaxReportMm) {
        const QString text = Attr(name);
        if (text.isNull())
            return fallback;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("属性 %1 的值“%2”不是数").arg(QLatin1String(name), text.left(40)));
        if (v < low || v > high)
            Fail(QStringLiteral("属性 %1 的值 %2 不在 %3 到 %4 之间")
                     .arg(QLatin1String(name))
                     .arg(v)
                     .arg(low)
                     .arg(high));
        return v;
    }

    // Case-insensitive, so "Yes" is true; a missing or blank attribute gives the fallback.
    bool Flag(const char* name, bool fallback = false) {
        const QString text = Attr(name).trimmed().toLower();
        if (text.isEmpty())
            return fallback;
        if (text == u"true" || text == u"yes" || text == u"1")
            return true;
        if (text == u"false" || text == u"no" || text == u"0")
            return false;
        Fail(QStringLiteral("属性 %1 的值“%2”应为 true 或 false").arg(QLatin1String(name), text));
    }

    // "none" gives an invalid QColor, which is not the fallback; any other text must be accepted
    // by QColor::fromString, such as "#ff0000".
    QColor Colour(const char* name, const QColor& fallback) {
        const QString text = Attr(name).trimmed();
        if (text.isEmpty())
            return fallback;
        if (text == u"none")
            return QColor();
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            Fail(
                QStringLiteral("属性 %1 的值“%2”不是颜色").arg(QLatin1String(name), text.left(40)));
        return c;
    }

    // Returns the index of the trimmed, lower-cased value in choices, so callers cast it to an
    // enum or compare it to an index. The fallback may be -1, as ReadBand uses to detect a missing
    // kind.
    int Choice(const char* name, const QStringList& choices, int fallback) {
        const QString text = Attr(name).trimmed().toLower();
        if (text.isEmpty())
            return fallback;
        const int i = choices.indexOf(text);
        if (i < 0)
            Fail(QStringLiteral("属性 %1 的值“%2”应为 %3 之一")
                     .arg(QLatin1String(name), text.left(40), choices.join(u'、')));
        return i;
    }

    void ReadPaper(TReportTemplate& t) {
        // Index 4, "custom", lies past the sizes table, so only it reads paper-width and
        // paper-height (10 to 5000 mm, defaulting to 210×297).
        static const QStringList papers = {"a4", "a3", "b5", "letter", "custom"};
        static const QSizeF sizes[] = {{210, 297}, {297, 420}, {176, 250}, {215.9, 279.4}};
        const int paper = Choice("paper", papers, 0);
        if (paper < 4)
            t.Paper = sizes[paper];
        else
            t.Paper =
                QSizeF(Number("paper-width", 210, 10, 5000), Number("paper-height", 297, 10, 5000));
        t.Landscape = Choice("orientation", {"portrait", "landscape"}, 0) == 1;
        t.MarginLeft = Number("margin-left", 10, 0, 1000);
        t.MarginTop = Number("margin-top", 10, 0, 1000);
        t.MarginRight = Number("margin-right", 10, 0, 1000);
        t.MarginBottom = Number("margin-bottom", 10, 0, 1000);
        // Checked only after all four margins are read; for example 110 mm left and right margins
        // on a 210 mm width leave -10 mm and fail.
        const QSizeF printable = t.Printable();
        if (printable.width() < 1 || printable.height() < 1)
            Fail(QStringLiteral("页边距比纸张还大"));
    }

    // Shared by the root and by each subreport; nodata defaults to "none".
    void ReadDefAttributes(TReportDef& def) {
        def.Pipeline = Attr("pipeline").trimmed();
        def.NoDataBlank = Choice("nodata", {"none", "blank"}, 0) == 1;
    }

    void ReadBands(TReportDef& def, int depth) {
        while (NextElement()) {
            if (R_.name() != u"band")
                Fail(QStringLiteral("不认识的元素“%1”（此处应为 band）").arg(R_.name().toString()));
            // The count rises before the band is read, so the band past kMaxReportBands fails with
            // TooLarge.
            if (++Bands_ > kMaxReportBands)
                Fail(QStringLiteral("报表带超过 %1 个").arg(kMaxReportBands),
                     TReportLoadResult::TooLarge);
            def.Bands.push_back(ReadBand(depth));
        }
    }

    TReportBand ReadBand(int depth) {
        TReportBand band;
        // The line is kept for CheckHeights, which runs after the reader has moved on.
        band.Line = static_cast<int>(R_.lineNumber());
        band.Kind =
            static_cast<TBandKind>(Choice("kind",
                                          {"title", "pageheader", "columnheader", "groupheader",
                                           "detail", "groupfooter", "summary", "pagefooter"},
                                          -1));
        // A missing kind returns Choice's -1 fallback; an unknown kind has already failed inside
        // Choice.
        if (static_cast<int>(band.Kind) < 0)
            Fail(QStringLiteral("报表带缺少 kind 属性"));
        band.Height = Number("height", 0);
        band.Stretch = Flag("stretch");
        band.GroupField = Attr("group").trimmed();
        band.NewPage = Flag("newpage");
        // Group bands need the field whose value changes mark the group.
        if ((band.Kind == TBandKind::GroupHeader || band.Kind == TBandKind::GroupFooter) &&
            band.GroupField.isEmpty())
            Fail(QStringLiteral("分组报表带缺少 group 属性（分组字段）"));
        // Every child element is read as an object; ReadObject rejects names it does not know.
        while (NextElement())
            band.Objects.push_back(ReadObject(depth));
        return band;
    }

    void ReadBox(TReportObject& o) {
        // Each coordinate defaults to 0 and must lie between 0 and kMaxReportMm.
        o.Rect =
            QRectF(Number("left", 0), Number("top", 0), Number("width", 0), Number("height", 0));
    }

    // Font, size, colour and border width and colour keep the values already in s when absent,
    // while bold, italic, underline, wrap and alignment reset to their defaults.
    void ReadStyle(TTextStyle& s) {
        s.Family = Attr("font", s.Family);
        s.PointSize = Number("size", s.PointSize, 1, 500);
        s.Bold = Flag("bold");
        s.Italic = Flag("italic");
        s.Underline = Flag("underline");
        s.Color = Colour("color", s.Color);
        s.HAlign = Choice("align", {"left", "center", "right"}, 0);
        s.VAlign = Choice("valign", {"top", "middle", "bottom"}, 0);
        s.WordWrap = Flag("wrap");
        const QString border = Attr("border").trimmed().toLower();
        // Sides are separated by spaces or commas and add up, so "left, bottom" sets
        // bsLeft|bsBottom, and "all" sets all four whatever else is listed.
        for (const QString& side :
             border.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            if (side == u"all")
                s.Borders = bsLeft | bsTop | bsRight | bsBottom;
            else if (side == u"left")
                s.Borders |= bsLeft;
            else if (side == u"top")
                s.Borders |= bsTop;
            else if (side == u"right")
                s.Borders |= bsRight;
            else if (side == u"bottom")
                s.Borders |= bsBottom;
            else
                Fail(QStringLiteral("边框“%1”应为 left、top、right、bottom 或 all").arg(side));
        }
        s.BorderWidth = Number("border-width", s.BorderWidth, 0, 20);
        s.BorderColor = Colour("border-color", s.BorderColor);
    }

    TReportObject ReadObject(int depth) {
        // A subreport counts as one object, and its inner objects count toward the same total.
        if (++Objects_ > kMaxReportObjects)
            Fail(QStringLiteral("报表对象超过 %1 个").arg(kMaxReportObjects),
                 TReportLoadResult::TooLarge);
        TReportObject o;
        const QStringView name = R_.name();
        ReadBox(o);
        // Text takes its contents as element text; field, var, line and rect must be empty
        // elements.
        if (name == u"text") {
            o.Kind = TObjectKind::Text;
            ReadStyle(o.Style);
            o.Text = ReadText();
        } else if (name == u"field") {
            o.Kind = TObjectKind::Field;
            ReadStyle(o.Style);
            o.Pipeline = Attr("pipeline").trimmed();
            o.FieldName = Attr("name").trimmed();
            o.Format = Attr("format");
            if (o.FieldName.isEmpty())
                Fail(QStringLiteral("数据字段缺少 name 属性"));
            EndEmpty();
        } else if (name == u"var") {
            o.Kind = TObjectKind::Var;
            ReadStyle(o.Style);
            // The index of the kind is cast to TVarKind; a missing kind gives pageno.
            o.Var = static_cast<TVarKind>(
                Choice("kind", {"pageno", "pagecount", "pageof", "date", "time", "datetime"}, 0));
            o.Format = Attr("format");
            EndEmpty();
        } else if (name == u"line" || name == u"rect") {
            o.Kind = name == u"line" ? TObjectKind::Line : TObjectKind::Rect;
            // A missing pen or colour keeps the object's initial value; a missing fill gives an
            // invalid colour.
            o.PenWidth = Number("pen", o.PenWidth, 0, 20);
            o.PenColor = Colour("color", o.PenColor);
            o.Fill = Colour("fill", QColor());
            EndEmpty();
        } else if (name == u"image") {
            o.Kind = TObjectKind::Image;
            o.Pipeline = Attr("pipeline").trimmed();
            o.FieldName = Attr("name").trimmed();
            o.KeepAspect = Choice("fit", {"keep", "stretch"}, 0) == 0;
            const QString data = ReadText();
            // Only an unbound image decodes its text; with a field name the text is read and
            // dropped. Whitespace is stripped because wrapped base64 is common in XML, and
            // decoding stops at any other invalid character.
            if (o.FieldName.isEmpty()) {
                QByteArray base64 = data.toLatin1();
                base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
                const auto decoded =
                    QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    Fail(QStringLiteral("图像的 base64 数据已损坏"));
                o.Image = QImage::fromData(*decoded);
                if (o.Image.isNull())
                    Fail(QStringLiteral("图像数据不是可读的图片"));
            }
        } else if (name == u"subreport") {
            o.Kind = TObjectKind::Subreport;
            // Main bands are depth 0, so subreports may nest kMaxSubreportDepth levels deep.
            if (depth + 1 > kMaxSubreportDepth)
                Fail(QStringLiteral("子报表嵌套超过 %1 层").arg(kMaxSubreportDepth),
                     TReportLoadResult::TooLarge);
            // A section subreport frames itself with its own headers and footer in CheckHeights; a
            // child uses the enclosing frame.
            o.Section = Choice("behaviour", {"child", "section"}, 0) == 1;
            o.Sub = std::make_shared<TReportDef>();
            ReadDefAttributes(*o.Sub);
            if (o.Sub->Pipeline.isEmpty())
                Fail(QStringLiteral("子报表缺少 pipeline 属性"));
            ReadBands(*o.Sub, depth + 1);
        } else {
            Fail(QStringLiteral("不认识的报表对象“%1”").arg(name.toString()));
        }
        return o;
    }

    QString ReadText() {
        // ErrorOnUnexpectedElement turns a child element inside text or image into a reader error;
        // the reader then stops on the end element.
        const QString text = R_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        CheckXml();
        return text;
    }

    void EndEmpty() {
        // Consumes the end element, so any child element fails.
        if (NextElement())
            Fail(QStringLiteral("元素“%1”不应出现在此处").arg(R_.name().toString()));
    }

    QXmlStreamReader R_;
    int Bands_ = 0;
    int Objects_ = 0;
};

// Every band must fit on a page beside the page header, column header and page footer that
// frame it, or generating would never find room for it.
void CheckHeights(const TReportDef& def, const TReportDef& frame, double printable) {
    // For example, with 277 mm printable and a page header of 20, a column header of 10 and a page
    // footer of 15, fixed is 45, so any other band may be at most 232 mm high.
    const double fixed = frame.Height(TBandKind::PageHeader) +
                         frame.Height(TBandKind::ColumnHeader) +
                         frame.Height(TBandKind::PageFooter);
    for (const TReportBand& band : def.Bands) {
        // Framing bands are exempt from subtracting fixed only in the definition that frames
        // itself, that is the main report or a section subreport. They still fail when the three
        // together exceed the page, and the message then reports their sum.
        const bool framing = &def == &frame && (band.Kind == TBandKind::PageHeader ||
                                                band.Kind == TBandKind::ColumnHeader ||
                                                band.Kind == TBandKind::PageFooter);
        const double room = framing ? printable : printable - fixed;
        // The 1e-9 allowance keeps floating-point rounding from rejecting a band that fits
        // exactly.
        if (band.Height > room + 1e-9 || (framing && fixed > printable + 1e-9))
            throw TParseError{
                TReportLoadResult::Damaged,
                QStringLiteral("报表模板第 %1 行：报表带 %2 高 %3 毫米，页面可打印高度只有 %4 "
                               "毫米（已除去页眉、栏头与页脚）")
                    .arg(band.Line)
                    .arg(BandKindName(band.Kind))
                    .arg(framing ? fixed : band.Height)
                    .arg(room)};
        // Nested subreports are checked against the same printable height.
        for (const TReportObject& o : band.Objects)
            if (o.Kind == TObjectKind::Subreport)
                CheckHeights(*o.Sub, o.Section ? *o.Sub : frame, printable);
    }
}

}  // namespace

// Both the parse and the height check work on a local template, so out is left untouched on
// failure; error is optional and receives the message.
TReportLoadResult ParseReportTemplate(const QByteArray& xml, TReportTemplate& out, QString* error) {
    try {
        TReportTemplate t;
        TParser(xml).Parse(t);
        CheckHeights(t.Main, t.Main, t.Printable().height());
        out = std::move(t);
        return TReportLoadResult::Ok;
    } catch (const TParseError& e) {
        if (error)
            *error = e.Message;
        return e.Result;
    }
}
