/*
 * Turns a loaded report template into pages of positioned items, and paints those pages onto
 * printers, PDF files or any painter. TReportGenerator walks the main definition and its
 * subreports band by band. Before each band it sets a pipeline's current row so that field objects
 * read it. It breaks texts into lines at a fixed layout resolution, and opens and closes pages as
 * bands run out of room. Page numbers are filled in only after every page exists. TReport holds
 * the template, pipelines and pages; PaintPage scales each page's millimetre coordinates into the
 * target rectangle.
 */
#include "platform/report/report.h"

#include "platform/text/stored_header.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "platform/db/client_data_set.h"
#include "platform/formats/date_format.h"
#include "platform/formats/display_format.h"
#include "platform/report/pipeline.h"

namespace {

// Texts are broken into lines at this resolution, whatever device they are painted on.
constexpr double kLayoutDpi = 1200;
// Texts keep this far (mm) from the left and right edges of their box and its borders.
constexpr double kTextPadding = 0.5;

// Every refusal is an exception. Run catches it to end the pipelines and drop the partial pages,
// then rethrows it.
[[noreturn]] void Refuse(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Hinting is switched off so that glyph advances do not snap to a device's pixel grid.
// Measurements taken on the layout image then carry over to other resolutions.
QFont FontOf(const TTextStyle& s) {
    QFont f(s.Family);
    f.setPointSizeF(s.PointSize);
    f.setBold(s.Bold);
    f.setItalic(s.Italic);
    f.setUnderline(s.Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A 1x1 image serves only as a device of kLayoutDpi for font metrics and text layout. 1200 dpi
// over 0.0254 m per inch gives 47244 dots per metre.
const QImage& LayoutDevice() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(kLayoutDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

}  // namespace

// ---- the generator ---------------------------------------------------------------------------

class TReportGenerator {
  public:
    // The generator keeps references to the report and its template, so both must outlive it. The
    // printable size is read once, here.
    explicit TReportGenerator(TReport& report)
        : R_(report), T_(report.Template_), Printable_(T_.Printable()) {}

    void Run() {
        // A preset print time gives reproducible dates. Otherwise one clock reading serves every
        // date object in the run.
        Now_ = R_.PrintTime_.isValid() ? R_.PrintTime_ : QDateTime::currentDateTime();
        R_.Pages_.clear();
        try {
            Frame_ = &T_.Main;
            RunDef(T_.Main, 0, 0, true);
            ClosePage();
        } catch (...) {
            for (TDBPipeline* p : R_.Pipelines_)
                p->End();
            R_.Pages_.clear();
            throw;
        }
        // Page numbers and counts are known only once every page exists. Their items were emitted
        // with empty text and are filled here.
        ResolveVariables();
    }

  private:
    // The style is shared with every emitted item, so painting can tell consecutive items of one
    // style apart by pointer. LineHeight is in mm.
    struct TFontInfo {
        std::shared_ptr<const TTextStyle> Style;
        QFont Font;
        double LineHeight = 0;  // mm
        double PxPerMm = 0;
    };
    struct TFieldRef {
        TDBPipeline* Pipeline = nullptr;
        TField* Field = nullptr;
    };
    // Lines are broken before the band's height is settled, so the same lines decide the height
    // and are then emitted.
    struct TPlaced {
        const TReportObject* Object;
        QStringList Lines;
        double Needed = 0;  // mm, the height its text takes
    };

    // line is the template line quoted in the message. Definition and section lookups pass 0.
    TDBPipeline* Pipeline(const QString& name, int line) {
        TDBPipeline* p = R_.FindPipeline(name);
        if (!p)
            Refuse(QStringLiteral("报表模板第 %1 行使用的数据管道“%2”不存在").arg(line).arg(name));
        return p;
    }

    const TFontInfo& Font(const TReportObject& o) {
        auto it = Fonts_.find(&o);
        if (it != Fonts_.end())
            return it->second;
        TFontInfo info;
        info.Style = std::make_shared<const TTextStyle>(o.Style);
        info.Font = FontOf(o.Style);
        const QFontMetricsF fm(info.Font, &LayoutDevice());
        info.PxPerMm = kLayoutDpi / 25.4;
        info.LineHeight = fm.height() / info.PxPerMm;
        return Fonts_.emplace(&o, std::move(info)).first->second;
    }

    // The object's own pipeline name wins over its definition's. An unknown field is refused only
    // when the data set is open; with a closed or absent one the null field is cached and the
    // object prints empty. The lookup runs once per object.
    const TFieldRef& FieldOf(const TReportObject& o, const TReportDef& def, int line) {
        auto it = Fields_.find(&o);
        if (it != Fields_.end())
            return it->second;
        TFieldRef ref;
        const QString name = o.Pipeline.isEmpty() ? def.Pipeline : o.Pipeline;
        if (name.isEmpty())
            Refuse(QStringLiteral("报表模板第 %1 行的数据字段“%2”没有数据管道")
                       .arg(line)
                       .arg(o.FieldName));
        ref.Pipeline = Pipeline(name, line);
        ref.Field = ref.Pipeline->FindField(o.FieldName);
        const TClientDataSet* ds = ref.Pipeline->DataSet();
        if (!ref.Field && ds && ds->Active())
            Refuse(QStringLiteral("报表模板第 %1 行：数据管道“%2”没有字段“%3”")
                       .arg(line)
                       .arg(name, o.FieldName));
        return Fields_.emplace(&o, ref).first->second;
    }

    // Null and invalid values print as empty text. A display format that throws a std::exception
    // falls back to the plain field text.
    QString FieldText(const TReportObject& o, const TReportDef& def, int line) {
        const TFieldRef& ref = FieldOf(o, def, line);
        if (!ref.Field)
            return QString();
        const QVariant v = TDBPipeline::Value(ref.Pipeline->CurrentRow(), ref.Field);
        if (!v.isValid() || v.isNull())
            return QString();
        const TFieldType type = ref.Field->DataType();
        if (o.Format.isEmpty())
            return FieldValueText(v, type);
        try {
            return TqxDisplayFormat::Format(o.Format, int(type), v);
        } catch (const std::exception&) {
            return FieldValueText(v, type);
        }
    }

    // Without a format each kind uses a default pattern. All three read the single Now_ taken at
    // the start of Run.
    QString DateText(const TReportObject& o) {
        switch (o.Var) {
            case TVarKind::Date:
                return FormatDateTime(o.Format.isEmpty() ? QStringLiteral("yyyy-mm-dd") : o.Format,
                                      Now_);
            case TVarKind::Time:
                return FormatDateTime(o.Format.isEmpty() ? QStringLiteral("hh:nn:ss") : o.Format,
                                      Now_);
            case TVarKind::DateTime:
                return FormatDateTime(
                    o.Format.isEmpty() ? QStringLiteral("yyyy-mm-dd hh:nn:ss") : o.Format, Now_);
            default:
                return QString();
        }
    }

    // Unwrapped text splits only at its own line feeds, with carriage returns dropped. Wrapped
    // text is laid out at the layout resolution: line feeds become line separators so that
    // QTextLayout breaks there. Trailing separators and spaces are trimmed from each line. Empty
    // text gives no lines, so it takes no height.
    QStringList BreakLines(const TFontInfo& font, const QString& text, double widthMm, bool wrap) {
        if (text.isEmpty())
            return {};
        if (!wrap) {
            if (!text.contains(u'\n'))
                return {text};
            QString t = text;
            t.remove(u'\r');
            return t.split(u'\n');
        }
        QString t = text;
        t.remove(u'\r');
        t.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(t, font.Font, &LayoutDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Example: a 30 mm box, less 1 mm of padding, is 29 mm, about 1370 layout pixels.
            line.setLineWidth(widthMm * font.PxPerMm);
            QString part = t.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == u' '))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
        return lines;
    }

    // ---- pages ----------------------------------------------------------------------------

    double Bottom() const {
        // The frame's page footer bands are reserved at the foot of every page, so body bands stop
        // above them. With no footer, the whole printable height is usable.
        double footer = 0;
        for (const TReportBand& b : Frame_->Bands)
            if (b.Kind == TBandKind::PageFooter)
                footer += b.Height;
        return Printable_.height() - footer;
    }

    void OpenPage(bool columnHeader) {
        // The cap is checked before a page is added, so the page count never exceeds
        // kMaxReportPages.
        if (static_cast<int>(R_.Pages_.size()) >= kMaxReportPages)
            Refuse(QStringLiteral("报表超过 %1 页，已停止生成").arg(kMaxReportPages));
        R_.Pages_.emplace_back();
        PageOpen_ = true;
        PageHasBody_ = false;
        Y_ = 0;
        // The caller leaves out column headers when it prints them itself after a title.
        PrintFrameBands(TBandKind::PageHeader);
        if (columnHeader)
            PrintFrameBands(TBandKind::ColumnHeader);
    }

    void PrintFrameBands(TBandKind kind) {
        // Frame bands never stretch: each is emitted at its template height.
        for (const TReportBand& b : Frame_->Bands)
            if (b.Kind == kind) {
                Emit(b, *Frame_, 0, Y_, b.Height, Place(b, *Frame_));
                Y_ += b.Height;
            }
    }

    void ClosePage() {
        if (!PageOpen_)
            return;
        // Footers sit at the foot of the page, whatever height the body filled.
        Y_ = Bottom();
        // A page is often closed after the next row became current: its footer shows the
        // rows last printed on it.
        std::vector<std::pair<TDBPipeline*, const TRow*>> current;
        for (const auto& [p, row] : LastPrinted_)
            if (p->Running()) {
                current.emplace_back(p, p->CurrentRow());
                p->SetCurrentRow(row);
            }
        PrintFrameBands(TBandKind::PageFooter);
        // The rows are restored, so the run goes on from the row it had reached.
        for (const auto& [p, row] : current)
            p->SetCurrentRow(row);
        PageOpen_ = false;
    }

    // Room for a band of height h: a new page when it does not fit; the height it gets.
    double MakeRoom(const TReportBand& band, double h) {
        // The first body band opens a page lazily, with its column headers.
        if (!PageOpen_)
            OpenPage(true);
        if (Y_ + h > Bottom() + 1e-6) {
            // A page with no body yet is kept, because a new page would start with the same
            // headers.
            if (PageHasBody_) {
                ClosePage();
                OpenPage(true);
            }
            if (Y_ + h > Bottom() + 1e-6) {
                // Heights were checked on loading: only text grown past a whole page lands
                // here, and it is cut at the page's end.
                if (!band.Stretch || Bottom() - Y_ < band.Height)
                    Refuse(QStringLiteral("报表模板第 %1 行的报表带 %2 高 %3 毫米，放不进页面")
                               .arg(band.Line)
                               .arg(BandKindName(band.Kind))
                               .arg(h));
                // Example: a band of template height 20 mm whose text needs 250 mm, with Y_ at 30
                // and Bottom at 260, is cut to 230 mm.
                h = Bottom() - Y_;
            }
        }
        return h;
    }

    // ---- bands ----------------------------------------------------------------------------

    std::vector<TPlaced> Place(const TReportBand& band, const TReportDef& def) {
        // Only Text and Field objects are measured. Field text is read now, from the current row,
        // so Place must run after the row is set. Example: 3 lines of 4.2 mm need 12.6 mm.
        std::vector<TPlaced> placed;
        placed.reserve(band.Objects.size());
        for (const TReportObject& o : band.Objects) {
            TPlaced p{&o, {}, 0};
            if (o.Kind == TObjectKind::Text || o.Kind == TObjectKind::Field) {
                const QString text =
                    o.Kind == TObjectKind::Text ? o.Text : FieldText(o, def, band.Line);
                const TFontInfo& font = Font(o);
                // The width is at least 1 mm, so a box narrower than its padding still yields
                // lines.
                p.Lines = BreakLines(font, text, std::max(1.0, o.Rect.width() - 2 * kTextPadding),
                                     o.Style.WordWrap);
                p.Needed = p.Lines.size() * font.LineHeight;
            }
            placed.push_back(std::move(p));
        }
        return placed;
    }

    void Emit(const TReportBand& band, const TReportDef& def, double x, double top, double h,
              std::vector<TPlaced> placed) {
        // Items go on the page last opened. Adding the margins turns band coordinates into page
        // millimetres.
        TReportPage& page = R_.Pages_.back();
        const double left = T_.MarginLeft + x;
        const double y0 = T_.MarginTop + top;
        // grown is how far the band exceeds its template height. It is zero for bands printed at
        // their own height.
        const double grown = h - band.Height;
        for (TPlaced& p : placed) {
            const TReportObject& o = *p.Object;
            QRectF r = o.Rect.translated(left, y0);
            // In a grown band the objects that reach its bottom grow with it, so that the
            // cells and rules of a row stay one height.
            if (grown > 0 && o.Rect.bottom() >= band.Height - 0.01)
                r.setHeight(r.height() + grown);
            TReportItem item;
            // Overprint painting shows only items marked as data.
            item.Data = o.IsData();
            switch (o.Kind) {
                case TObjectKind::Text:
                case TObjectKind::Field:
                case TObjectKind::Var: {
                    const TFontInfo& font = Font(o);
                    item.Kind = TReportItem::Text;
                    item.Style = font.Style;
                    item.LineHeight = font.LineHeight;
                    if (o.Kind == TObjectKind::Var) {
                        if (o.Var == TVarKind::PageNo || o.Var == TVarKind::PageCount ||
                            o.Var == TVarKind::PageOf) {
                            // A page variable carries its kind and one empty line until
                            // ResolveVariables fills it in.
                            item.Var = static_cast<int>(o.Var);
                            item.Lines = QStringList{QString()};
                        } else {
                            item.Lines = QStringList{DateText(o)};
                        }
                    } else {
                        // Wrapping text in a stretched band grows to its needed height, but never
                        // past the band's bottom.
                        if (band.Stretch && o.Style.WordWrap)
                            r.setHeight(std::min(std::max(r.height(), p.Needed), y0 + h - r.top()));
                        // Lines that do not fit the box are left out; one line always shows.
                        const int fit = std::max(1, int((r.height() + 0.01) / font.LineHeight));
                        // Example: a 10 mm box with 4.2 mm lines keeps int(10.01 / 4.2) = 2 lines.
                        if (p.Lines.size() > fit)
                            p.Lines = p.Lines.mid(0, fit);
                        item.Lines = std::move(p.Lines);
                    }
                    break;
                }
                case TObjectKind::Line:
                case TObjectKind::Rect:
                    item.Kind = o.Kind == TObjectKind::Line ? TReportItem::Line : TReportItem::Box;
                    item.PenWidth = o.PenWidth;
                    item.PenColor = o.PenColor;
                    item.Fill = o.Fill;
                    break;
                case TObjectKind::Image:
                    item.Kind = TReportItem::Image;
                    item.KeepAspect = o.KeepAspect;
                    // A fixed picture comes from the template. A data picture is decoded from a
                    // byte-array field value; any other value leaves it null.
                    if (o.FieldName.isEmpty()) {
                        item.Picture = o.Image;
                    } else {
                        const TFieldRef& ref = FieldOf(o, def, band.Line);
                        const QVariant v = TDBPipeline::Value(
                            ref.Pipeline ? ref.Pipeline->CurrentRow() : nullptr, ref.Field);
                        if (v.typeId() == QMetaType::QByteArray)
                            item.Picture = QImage::fromData(v.toByteArray());
                    }
                    // An image with nothing to show adds no item.
                    if (item.Picture.isNull())
                        continue;
                    break;
                case TObjectKind::Subreport:
                    // Subreports are not items: PrintBand runs them after the band is emitted.
                    continue;
            }
            // The rect is set after the switch because the text case may have stretched it.
            item.Rect = r;
            page.Items.push_back(std::move(item));
        }
    }

    // A band is measured, given room and emitted, and then its subreports run. A stretched band is
    // as tall as its lowest wrapped text's top plus that text's needed height, and never shorter
    // than the template height. Example: a box at 5 mm needing 12.6 mm makes the band 17.6 mm.
    void PrintBand(const TReportBand& band, const TReportDef& def, double x, int depth) {
        std::vector<TPlaced> placed = Place(band, def);
        double h = band.Height;
        if (band.Stretch)
            for (const TPlaced& p : placed)
                if (p.Object->Style.WordWrap)
                    h = std::max(h, p.Object->Rect.top() + p.Needed);
        h = MakeRoom(band, h);
        const double top = Y_;
        Emit(band, def, x, top, h, std::move(placed));
        Y_ = top + h;
        PageHasBody_ = true;
        // The row just printed is remembered per pipeline for the page footer.
        if (auto it = DefPipeline_.find(&def); it != DefPipeline_.end() && it->second)
            LastPrinted_[it->second] = it->second->CurrentRow();
        // A child subreport starts at its place in the band and flows on from there; the
        // parent goes on below the band or below the child, whichever ends lower.
        const size_t bandPage = R_.Pages_.size();
        const double bandBottom = Y_;
        bool hasSection = false;
        for (const TReportObject& o : band.Objects) {
            if (o.Kind != TObjectKind::Subreport)
                continue;
            if (o.Section) {
                hasSection = true;
                continue;
            }
            // While still on the band's page, a child starts at its own top inside the band, held
            // above the page foot.
            if (R_.Pages_.size() == bandPage && PageOpen_)
                Y_ = std::min(top + o.Rect.top(), Bottom());
            RunDef(*o.Sub, x + o.Rect.left(), depth + 1, false);
            // A page break during the child already leaves Y_ below the band, so only the
            // same-page case needs the check.
            if (R_.Pages_.size() == bandPage)
                Y_ = std::max(Y_, bandBottom);
        }
        // Section subreports run after every child subreport, each on pages of its own.
        if (hasSection)
            for (const TReportObject& o : band.Objects)
                if (o.Kind == TObjectKind::Subreport && o.Section)
                    RunSection(*o.Sub, depth + 1);
    }

    void PrintBands(const TReportDef& def, TBandKind kind, double x, int depth) {
        for (const TReportBand& b : def.Bands)
            if (b.Kind == kind)
                PrintBand(b, def, x, depth);
    }

    // A section frames its own pages with its own page header, column header and footer. The
    // current page is closed and Frame_ is swapped for the run, then restored. An empty section is
    // skipped unless NoDataBlank asks for a blank run.
    void RunSection(const TReportDef& def, int depth) {
        TDBPipeline* p = Pipeline(def.Pipeline, 0);
        if (p->Rows().empty() && !def.NoDataBlank)
            return;
        ClosePage();
        const TReportDef* frame = Frame_;
        Frame_ = &def;
        RunDef(def, 0, depth, true);
        ClosePage();
        Frame_ = frame;
    }

    // Header and footer bands gathered by the field they break on. Key is null when there is no
    // pipeline or it lacks the field.
    struct TGroup {
        QString Field;
        TField* Key = nullptr;
        std::vector<const TReportBand*> Headers, Footers;
    };

    // Prints the title; then, for each row, the footers of the groups that ended, the headers of
    // the groups that start and the detail bands; then the remaining footers and the summary.
    // frame says whether this definition frames its own pages.
    void RunDef(const TReportDef& def, double x, int depth, bool frame) {
        if (depth > kMaxSubreportDepth)
            Refuse(QStringLiteral("子报表嵌套超过 %1 层").arg(kMaxSubreportDepth));
        TDBPipeline* p = def.Pipeline.isEmpty() ? nullptr : Pipeline(def.Pipeline, 0);
        // Without a pipeline the definition runs once, with a null row.
        std::vector<const TRow*> rows = p ? p->Rows() : std::vector<const TRow*>{nullptr};
        // With no rows the definition is skipped, unless NoDataBlank runs it once with a null row
        // so that its fields print empty.
        if (rows.empty()) {
            if (!def.NoDataBlank)
                return;
            rows.push_back(nullptr);
        }
        // Begin would reset the row that an enclosing run of the same pipeline depends on, so such
        // reuse is refused.
        if (p && p->Running())
            Refuse(QStringLiteral("数据管道“%1”在自己的子报表中又被使用").arg(p->Name()));

        std::vector<TGroup> groups;
        for (const TReportBand& b : def.Bands) {
            if (b.Kind != TBandKind::GroupHeader && b.Kind != TBandKind::GroupFooter)
                continue;
            // Headers and footers naming the same field, in any case, share one group.
            auto g = std::find_if(groups.begin(), groups.end(), [&](const TGroup& x) {
                return x.Field.compare(b.GroupField, Qt::CaseInsensitive) == 0;
            });
            if (g == groups.end()) {
                TGroup n;
                n.Field = b.GroupField;
                n.Key = p ? p->FindField(b.GroupField) : nullptr;
                // A missing group field is refused only when the data set is open.
                if (!n.Key && p && p->DataSet() && p->DataSet()->Active())
                    Refuse(QStringLiteral("报表模板第 %1 行的分组字段“%2”不在数据管道“%3”中")
                               .arg(b.Line)
                               .arg(b.GroupField, p->Name()));
                groups.push_back(n);
                g = groups.end() - 1;
            }
            (b.Kind == TBandKind::GroupHeader ? g->Headers : g->Footers).push_back(&b);
        }

        DefPipeline_[&def] = p;
        if (p) {
            // Forgetting the last printed row keeps a footer from showing a row from an earlier
            // run of this pipeline.
            LastPrinted_.erase(p);
            p->Begin();
            // The page header of the first page shows the first row.
            p->SetCurrentRow(rows.front());
        }
        if (frame) {
            // A framing definition starts on a fresh page, unless the open page has no body yet.
            if (PageOpen_ && PageHasBody_)
                ClosePage();
            if (!PageOpen_)
                OpenPage(false);
            PrintBands(def, TBandKind::Title, x, depth);
            PrintFrameBands(TBandKind::ColumnHeader);
        } else {
            PrintBands(def, TBandKind::Title, x, depth);
        }
        const int n = static_cast<int>(groups.size());
        auto footers = [&](int from) {
            for (int g = n - 1; g >= from; --g)
                for (const TReportBand* b : groups[g].Footers)
                    PrintBand(*b, def, x, depth);
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            // level is the first group whose key differs from the previous row; that group and
            // every inner one close and reopen. With groups region and city, row (N,B) after (N,A)
            // gives level 1, (S,A) after (N,B) gives 0, and an unchanged row gives n. Keys compare
            // as QVariants, so a null Key makes all rows equal.
            int level = 0;
            if (i > 0) {
                level = n;
                for (int g = 0; g < n; ++g)
                    if (TDBPipeline::Value(rows[i], groups[g].Key) !=
                        TDBPipeline::Value(rows[i - 1], groups[g].Key)) {
                        level = g;
                        break;
                    }
                footers(level);
            }
            // The footers above printed before this step, so they still show the last row of their
            // group.
            if (p)
                p->SetCurrentRow(rows[i]);
            for (int g = level; g < n; ++g)
                for (const TReportBand* b : groups[g].Headers) {
                    // A NewPage header breaks the page only after the first row and only when the
                    // page has body, so a group that begins at the top of a page does not leave a
                    // blank page.
                    if (b->NewPage && PageOpen_ && PageHasBody_ && i > 0) {
                        ClosePage();
                        OpenPage(true);
                    }
                    PrintBand(*b, def, x, depth);
                }
            PrintBands(def, TBandKind::Detail, x, depth);
        }
        // The last row closes every group.
        footers(0);
        PrintBands(def, TBandKind::Summary, x, depth);
        // The last page's footer still sees the last row.
        if (frame)
            ClosePage();
        if (p)
            p->End();
    }

    // Example: on a 5-page report the third page's PageNo item reads 3 and its PageCount item
    // reads 5. PageOf, the remaining kind, combines both in one text.
    void ResolveVariables() {
        const int count = static_cast<int>(R_.Pages_.size());
        for (int i = 0; i < count; ++i)
            for (TReportItem& item : R_.Pages_[i].Items) {
                if (item.Var < 0)
                    continue;
                switch (static_cast<TVarKind>(item.Var)) {
                    case TVarKind::PageNo:
                        item.Lines = {QString::number(i + 1)};
                        break;
                    case TVarKind::PageCount:
                        item.Lines = {QString::number(count)};
                        break;
                    default:
                        item.Lines = {QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(count)};
                        break;
                }
            }
    }

    TReport& R_;
    const TReportTemplate& T_;
    const QSizeF Printable_;
    const TReportDef* Frame_ = nullptr;  // whose page header, column header and footer frame pages
    QDateTime Now_;
    double Y_ = 0;  // mm below the printable area's top
    // PageOpen_ is false between ClosePage and the next OpenPage. PageHasBody_ turns true with the
    // first body band, so headers alone never force a break.
    bool PageOpen_ = false;
    bool PageHasBody_ = false;
    std::unordered_map<const TReportObject*, TFontInfo> Fonts_;
    std::unordered_map<const TReportObject*, TFieldRef> Fields_;
    // The pipeline each definition ran with, or null when it has none, used to record printed
    // rows.
    std::unordered_map<const TReportDef*, TDBPipeline*> DefPipeline_;
    // The last row printed per pipeline, shown again by the page footer when the page closes.
    std::unordered_map<TDBPipeline*, const TRow*> LastPrinted_;
};

// ---- the report ------------------------------------------------------------------------------

TReport::TReport() = default;
TReport::~TReport() = default;

// Size, emptiness and the first character are checked in that order, so a binary or non-XML file
// is reported without parsing. A UTF-8 byte-order mark and leading whitespace are skipped. The
// template and pages are replaced only on success; a failed load keeps the previous template.
TReportLoadResult TReport::LoadTemplate(const QByteArray& xml, QString* error) {
    auto fail = [&](TReportLoadResult result, const QString& message) {
        if (error)
            *error = message;
        return result;
    };
    if (xml.size() > kMaxTemplateBytes)
        return fail(TReportLoadResult::TooLarge,
                    QStringLiteral("报表模板有 %1 字节，超过上限 %2 MB")
                        .arg(xml.size())
                        .arg(kMaxTemplateBytes / (1024 * 1024)));
    qsizetype start = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < xml.size() && QChar::isSpace(uchar(xml[start])))
        ++start;
    if (start == xml.size())
        return fail(TReportLoadResult::Damaged, QStringLiteral("报表模板是空的"));
    // The message tells a legacy binary template apart from other non-XML content by its leading
    // signature.
    if (xml[start] != '<')
        return fail(
            TReportLoadResult::LegacyFormat,
            QStringLiteral("报表模板不是本系统的 XML 格式（%1）")
                .arg(xml.mid(start).startsWith("TPF0") ? QStringLiteral("为旧版报表的二进制格式")
                                                       : QStringLiteral("内容不是 XML")));
    TReportTemplate t;
    const TReportLoadResult result = ParseReportTemplate(xml, t, error);
    if (result != TReportLoadResult::Ok)
        return result;
    Template_ = std::move(t);
    // Pages built from the old template are dropped.
    Pages_.clear();
    return result;
}

TReportLoadResult TReport::LoadStoredTemplate(const QByteArray& stored, QString* error) {
    // The fixed-size header must be present before StoredBody strips it.
    if (stored.size() < kStoredHeaderBytes) {
        if (error)
            *error = QStringLiteral("存储的报表模板只有 %1 字节，不足 %2 字节的头部")
                         .arg(stored.size())
                         .arg(kStoredHeaderBytes);
        return TReportLoadResult::Damaged;
    }
    return LoadTemplate(StoredBody(stored), error);
}

QByteArray TReport::StoredTemplate(const QByteArray& xml) {
    return WithStoredHeader(xml, kReportTemplateSignature);
}

bool TReport::IsStoredTemplate(const QByteArray& bytes) {
    return bytes.startsWith(kReportTemplateSignature);
}

void TReport::AddPipeline(TDBPipeline* pipeline) {
    // Null and duplicate pipelines are ignored.
    if (pipeline && std::find(Pipelines_.begin(), Pipelines_.end(), pipeline) == Pipelines_.end())
        Pipelines_.push_back(pipeline);
}

// Names match without regard to case. When two names differ only in case, the first one added
// wins.
TDBPipeline* TReport::FindPipeline(const QString& name) const {
    for (TDBPipeline* p : Pipelines_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

namespace {

// Visits a definition and every subreport below it, parents first, passing the nesting depth.
template <typename F>
void EachDef(const TReportDef& def, int depth, const F& f) {
    f(def, depth);
    for (const TReportBand& b : def.Bands)
        for (const TReportObject& o : b.Objects)
            if (o.Sub)
                EachDef(*o.Sub, depth + 1, f);
}

// The same walk over a mutable tree, without the depth.
template <typename F>
void EachDef(TReportDef& def, const F& f) {
    f(def);
    for (TReportBand& b : def.Bands)
        for (TReportObject& o : b.Objects)
            if (o.Sub)
                EachDef(*o.Sub, f);
}

}  // namespace

bool TReport::HasSectionSubreport() const {
    bool found = false;
    EachDef(Template_.Main, 0, [&](const TReportDef& def, int) {
        for (const TReportBand& b : def.Bands)
            for (const TReportObject& o : b.Objects)
                found = found || (o.Sub && o.Section);
    });
    return found;
}

// Every definition, nested ones included, then runs once with empty fields instead of being
// skipped when it has no rows.
void TReport::SetNoDataBlank() {
    EachDef(Template_.Main, [](TReportDef& def) { def.NoDataBlank = true; });
}

// Generation can throw std::runtime_error; the pages are then empty.
void TReport::Generate() {
    TReportGenerator(*this).Run();
}

QStringList TReport::PageTexts(int index) const {
    QStringList texts;
    // Each text item's lines are joined by line feeds, in the order the items were emitted.
    for (const TReportItem& item : Pages_.at(index).Items)
        if (item.Kind == TReportItem::Text)
            texts << item.Lines.join(u'\n');
    return texts;
}

// One line per band, indented two spaces per level. A subreport line sits two spaces deeper than
// its band, and the subreport's bands sit four spaces deeper.
QStringList TReport::Bands() const {
    QStringList out;
    std::function<void(const TReportDef&, int)> list = [&](const TReportDef& def, int depth) {
        for (const TReportBand& b : def.Bands) {
            QString line = QString(depth * 2, u' ') + BandKindName(b.Kind) +
                           QStringLiteral(" height=%1").arg(b.Height);
            if (!def.Pipeline.isEmpty())
                line += QStringLiteral(" pipeline=") + def.Pipeline;
            if (!b.GroupField.isEmpty())
                line += QStringLiteral(" group=") + b.GroupField;
            if (b.Stretch)
                line += QStringLiteral(" stretch");
            out << line;
            for (const TReportObject& o : b.Objects)
                if (o.Sub) {
                    out << QString(depth * 2 + 2, u' ') +
                               (o.Section ? QStringLiteral("subreport section pipeline=")
                                          : QStringLiteral("subreport child pipeline=")) +
                               o.Sub->Pipeline;
                    list(*o.Sub, depth + 2);
                }
        }
    };
    list(Template_.Main, 0);
    return out;
}

// Each reference is pipeline.field, with the definition's pipeline used for objects that name
// none. Duplicates are dropped and first occurrences keep their order.
QStringList TReport::FieldReferences() const {
    QStringList out;
    EachDef(Template_.Main, 0, [&](const TReportDef& def, int) {
        for (const TReportBand& b : def.Bands) {
            if (!b.GroupField.isEmpty())
                out << def.Pipeline + u'.' + b.GroupField;
            for (const TReportObject& o : b.Objects)
                if (!o.FieldName.isEmpty())
                    out << (o.Pipeline.isEmpty() ? def.Pipeline : o.Pipeline) + u'.' + o.FieldName;
        }
    });
    out.removeDuplicates();
    return out;
}

// ---- painting --------------------------------------------------------------------------------

void TReport::PaintPage(int index, QPainter& painter, const QRectF& target) const {
    if (index < 0 || index >= PageCount())
        return;
    // Items are in mm. sx and sy convert them to target units separately, so a target of another
    // aspect ratio stretches the page. Example: a page 210 mm wide onto a 2480-pixel target gives
    // sx ≈ 11.81.
    const QSizeF page = PageSizeMm();
    const double sx = target.width() / page.width();
    const double sy = target.height() / page.height();
    auto map = [&](const QRectF& r) {
        return QRectF(target.left() + r.left() * sx, target.top() + r.top() * sy, r.width() * sx,
                      r.height() * sy);
    };
    // Pen widths scale with the page. A zero or negative width draws a hairline.
    auto pen = [&](const QColor& c, double mm) {
        QPen p(c, mm * sx);
        p.setCosmetic(false);
        if (mm <= 0)
            p = QPen(c, 0);  // a hairline
        p.setCapStyle(Qt::FlatCap);
        return p;
    };
    // Font sizes are in device points, so the page scale is divided by the device's logical dpi.
    // Without a device, 96 dpi is assumed.
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    const double pad = kTextPadding * sx;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TTextStyle* lastStyle = nullptr;
    for (const TReportItem& item : Pages_[index].Items) {
        if (OverPrint_ && !item.Data)
            continue;
        const QRectF r = map(item.Rect);
        switch (item.Kind) {
            case TReportItem::Text: {
                const TTextStyle& s = *item.Style;
                // Font and pen change only when the style pointer changes. Line and box items
                // reset lastStyle because they replace the pen.
                if (lastStyle != &s) {
                    QFont f = FontOf(s);
                    // The font's points are of the device; the page is scaled into the target.
                    f.setPointSizeF(s.PointSize * sy * 25.4 / dpiY);
                    // Example: 10 pt onto a 300 dpi target at sy 11.81 gives 10 × 11.81 × 25.4 /
                    // 300 ≈ 10 points.
                    painter.setFont(f);
                    painter.setPen(s.Color);
                    lastStyle = &s;
                }
                const double lineH = item.LineHeight * sy;
                const double textH = lineH * item.Lines.size();
                double y = r.top();
                // VAlign 1 centres the block of lines in the box, and 2 puts it at the bottom.
                if (s.VAlign == 1)
                    y += (r.height() - textH) / 2;
                else if (s.VAlign == 2)
                    y += r.height() - textH;
                const Qt::Alignment h = s.HAlign == 1   ? Qt::AlignHCenter
                                        : s.HAlign == 2 ? Qt::AlignRight
                                                        : Qt::AlignLeft;
                for (const QString& line : item.Lines) {
                    painter.drawText(QRectF(r.left() + pad, y, r.width() - 2 * pad, lineH),
                                     h | Qt::AlignVCenter, line);
                    y += lineH;
                }
                // Borders are left out in overprint, which paints data only.
                if (s.Borders && !OverPrint_) {
                    painter.setPen(pen(s.BorderColor, s.BorderWidth));
                    if (s.Borders & bsLeft)
                        painter.drawLine(r.topLeft(), r.bottomLeft());
                    if (s.Borders & bsTop)
                        painter.drawLine(r.topLeft(), r.topRight());
                    if (s.Borders & bsRight)
                        painter.drawLine(r.topRight(), r.bottomRight());
                    if (s.Borders & bsBottom)
                        painter.drawLine(r.bottomLeft(), r.bottomRight());
                    // The text colour is restored because lastStyle stays set, so the next item of
                    // the same style would not set the pen again.
                    painter.setPen(s.Color);
                }
                break;
            }
            case TReportItem::Line:
                painter.setPen(pen(item.PenColor, item.PenWidth));
                painter.drawLine(r.topLeft(), r.bottomRight());
                lastStyle = nullptr;
                break;
            case TReportItem::Box:
                // A filled box with no pen width gets no outline. An unfilled box of zero width
                // still gets a hairline.
                painter.setPen(item.PenWidth > 0 || !item.Fill.isValid()
                                   ? pen(item.PenColor, item.PenWidth)
                                   : QPen(Qt::NoPen));
                painter.setBrush(item.Fill.isValid() ? QBrush(item.Fill) : QBrush(Qt::NoBrush));
                painter.drawRect(r);
                painter.setBrush(Qt::NoBrush);
                lastStyle = nullptr;
                break;
            case TReportItem::Image: {
                QRectF box = r;
                // An image that keeps its aspect ratio is centred in its box at the largest size
                // that fits.
                if (item.KeepAspect) {
                    const QSizeF size =
                        QSizeF(item.Picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    box = QRectF(r.left() + (r.width() - size.width()) / 2,
                                 r.top() + (r.height() - size.height()) / 2, size.width(),
                                 size.height());
                }
                painter.drawImage(box, item.Picture);
                break;
            }
        }
    }
    painter.restore();
}

namespace {

// Margins are zero because every item's position already includes the template margins. FuzzyMatch
// lets a size close to a standard paper be treated as that paper.
QPageLayout LayoutOf(const TReportTemplate& t) {
    return QPageLayout(QPageSize(t.Paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       t.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool TReport::Print(QPrinter& printer, int copies, const QString& documentName, QString* error) {
    if (Pages_.empty()) {
        if (error)
            *error = QStringLiteral("报表没有可打印的页");
        return false;
    }
    printer.setDocName(documentName);
    // Full-page mode makes the painter's origin the paper's corner, matching the item coordinates.
    printer.setFullPage(true);
    // A printer that refuses the paper keeps its own, and the pages are scaled onto it.
    printer.setPageLayout(LayoutOf(Template_));
    // When the printer cannot make copies itself, the whole page run is sent once per copy.
    int rounds = 1;
    if (copies > 1) {
        if (printer.supportsMultipleCopies())
            printer.setCopyCount(copies);
        else
            rounds = copies;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印（打印机“%1”）").arg(printer.printerName());
        return false;
    }
    const QRectF target(QPointF(0, 0),
                        printer.pageLayout().fullRectPixels(printer.resolution()).size());
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < PageCount(); ++i) {
            // Every page after the very first needs newPage, across rounds too. On failure the
            // painter is ended before the error is reported.
            if ((round > 0 || i > 0) && !printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("打印第 %1 页时出错").arg(i + 1);
                return false;
            }
            PaintPage(i, painter, target);
        }
    painter.end();
    // Errors the printer reports only at the end are caught here.
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("打印出错（打印机“%1”）").arg(printer.printerName());
        return false;
    }
    return true;
}

bool TReport::WritePdf(const QString& fileName, QString* error) {
    if (Pages_.empty()) {
        if (error)
            *error = QStringLiteral("报表没有可输出的页");
        return false;
    }
    QPdfWriter writer(fileName);
    // Pages are painted at 300 dpi through the same PaintPage used for printing.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Filora"));
    writer.setPageLayout(LayoutOf(Template_));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件“%1”").arg(fileName);
        return false;
    }
    const QRectF target(QPointF(0, 0),
                        writer.pageLayout().fullRectPixels(writer.resolution()).size());
    for (int i = 0; i < PageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        PaintPage(i, painter, target);
    }
    // Ending the painter finishes the file, so a failure to write shows up here.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("写入 PDF 文件“%1”时出错").arg(fileName);
        return false;
    }
    return true;
}
