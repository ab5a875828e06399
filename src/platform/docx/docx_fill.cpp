/*
 * Fills a .docx template's struck-through markers with values from a TDocxValueSource by editing
 * the XML parts held in a TDocxPackage. FillDocxTemplate reads the package and hands it to TFill.
 * TFill::Run parses the document, the styles and the first section's default header, then fills
 * each field in the header and the body, either once or, through FillCopies, once per record. A
 * plain marker becomes text or an inline picture, which is stored as a new media part with its own
 * relationship and content type. A table marker hands its cell run to a TTableFiller, whose merges
 * are finished after all fields. The relationship and content-type parts are parsed only when
 * needed, and parts are written back only when something changed; otherwise the caller gets the
 * template bytes.
 */
#include "platform/docx/docx_fill.h"

#include <zip.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "platform/docx/docx_package.h"
#include "platform/docx/docx_table.h"
#include "platform/docx/docx_text.h"
#include "platform/docx/xml_tree.h"

namespace {

const QString DocumentPart = QStringLiteral("word/document.xml");
const QString DocumentRels = QStringLiteral("word/_rels/document.xml.rels");
const QString ContentTypes = QStringLiteral("[Content_Types].xml");
// Relationship and content-type URIs written into the rels and content-types parts for added
// pictures and per-record headers.
const QString ImageRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
const QString HeaderRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/header");
const QString HeaderContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
// What holds one record's copy of the body while it is filled; it never reaches the document.
const QString CopyElement = QStringLiteral("filora-copy");

// One marker's place in a paragraph's text: Start at the description's first character, End one
// past the closing parenthesis, and Option the text between the head and that parenthesis.
struct TMarker {
    int Start;
    int End;
    QString Option;
};

// What every marker of the field starts with.
QString MarkerHead(const TDocxField& field) {
    // For Description "Area" and Name "MJ" the head is "Area(MJ|". The description must match in
    // full, so the same name under another description is not found.
    return field.Description + QLatin1Char('(') + field.Name + QLatin1Char('|');
}

// The next marker of the field (its head given) in the text from `from` on, struck through or
// not.
bool FindMarker(const QString& text, const QString& head, int from, TMarker* marker) {
    int start = text.indexOf(head, from);
    if (start < 0)
        return false;
    // The option runs to the first ')' after the head, so it can't contain one. A head with no ')'
    // after it makes the search fail for the rest of that paragraph.
    int close = text.indexOf(QLatin1Char(')'), start + head.size());
    if (close < 0)
        return false;
    marker->Start = start;
    marker->End = close + 1;
    // Example: in "see Area(MJ|0.00) m2" with head "Area(MJ|", Start is 4, the ')' is at 16, End
    // is 17, and Option is mid(12, 4) = "0.00".
    marker->Option = text.mid(start + head.size(), close - start - head.size());
    return true;
}

// Reads "format|MO,FLAGS"; false for an option that names no known mode.
bool ParseTableFill(const QString& option, QString* format, TTableFill* fill) {
    // Called only with an option that holds '|'. For "0.00|VU,AC": format "0.00", mode "VU", and
    // flags "AC" read from the fourth character on, which sets MergeSame and Tag but not
    // ZeroEmpty. The separator character itself is skipped, whatever it is.
    int bar = option.indexOf(QLatin1Char('|'));
    *format = option.left(bar);
    QString rest = option.mid(bar + 1);
    fill->Mode = rest.left(2).toUpper();
    static const QStringList modes = {"HF", "VF", "HU", "VU"};
    // The mode is compared in upper case. Fewer than two characters after the bar, or a pair
    // outside the four modes, makes FillBody leave the marker as it is.
    if (rest.size() < 2 || !modes.contains(fill->Mode))
        return false;
    QString flags = rest.mid(3).toUpper();
    fill->ZeroEmpty = flags.contains(QLatin1Char('B'));
    fill->MergeSame = flags.contains(QLatin1Char('A'));
    fill->Tag = flags.contains(QLatin1Char('C'));
    return true;
}

// The paragraphs of a part in document order, those of text boxes and nested tables included.
QList<TXmlNode*> Paragraphs(TXmlNode* root) {
    return root->Descendants("w:p");
}

// A target starting with '/' is package-absolute ("/word/header2.xml" → "word/header2.xml"); any
// other target is relative to word/ ("header2.xml" → "word/header2.xml").
QString ResolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("word/") + target;
}

// Run parses each part into a tree once, the fill methods edit those trees in place, and Run
// serializes them back into Package_ only if Changed_ is set. Rels_ and Types_ are parsed on first
// need; their own flags decide whether they are written back.
class TFill {
  public:
    TFill(TDocxPackage& package, TDocxValueSource& values) : Package_(package), Values_(values) {}

    bool Run(const QList<TDocxField>& fields, QString* error);
    bool Changed() const { return Changed_; }

  private:
    bool Load(const QString& part, TXmlDocument& doc, QString* error);
    bool LoadRels(QString* error);
    bool LoadTypes(QString* error);
    // A relationship of the document to the target (relative to word/); its id.
    QString AddRelationship(const QString& type, const QString& target);
    QString FirstHeaderPart();
    // The body written once for each of several records, each filled with its record's
    // values, in a section of its own with its own header.
    bool FillCopies(TXmlNode* body, int copies, const QList<TDocxField>& fields,
                    const QString& headerPart, QString* error);
    void LoadStyleBorders();
    // Replaces the struck-through markers of the field in the header with plain text.
    bool FillHeader(TXmlNode* root, const TDocxField& field);
    // Fills the field's markers in the paragraphs, which it keeps in step with the tables it
    // fills.
    bool FillBody(QList<TXmlNode*>& paragraphs, const TDocxField& field, QString* error);
    bool InsertPicture(TXmlNode* run, const QByteArray& bytes);
    qint64 TextWidthEmu(TXmlNode* paragraph);
    QString AddMedia(const QByteArray& bytes, const QByteArray& format);

    TDocxPackage& Package_;
    TDocxValueSource& Values_;
    TXmlDocument Document_;
    TXmlDocument Rels_;
    bool RelsLoaded_ = false;
    bool RelsChanged_ = false;
    TXmlDocument Types_;
    bool TypesLoaded_ = false;
    bool TypesChanged_ = false;
    TXmlDocument Styles_;
    // Table border elements by style id. They point into Styles_, so they stay valid as long as
    // this object does.
    QHash<QString, const TXmlNode*> StyleBorders_;
    TRunStyles RunStyles_;
    std::unique_ptr<TTableFiller> Tables_;
    bool Changed_ = false;
    int PictureCount_ = 0;
};

bool TFill::Load(const QString& part, TXmlDocument& doc, QString* error) {
    if (!doc.Parse(Package_.Part(part), error)) {
        *error = QStringLiteral("Word 文档的“%1”无法读取：%2").arg(part, *error);
        return false;
    }
    return true;
}

bool TFill::LoadRels(QString* error) {
    // Parsed once. Later calls leave Rels_ alone, so relationships added since are kept.
    if (RelsLoaded_)
        return true;
    // A document without a rels part gets an empty Relationships root, so pictures and headers can
    // still be referenced.
    if (!Package_.Contains(DocumentRels)) {
        QString empty = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
        Package_.SetPart(DocumentRels, empty.toUtf8());
    }
    if (!Load(DocumentRels, Rels_, error))
        return false;
    RelsLoaded_ = true;
    return true;
}

bool TFill::LoadTypes(QString* error) {
    if (TypesLoaded_)
        return true;
    if (!Load(ContentTypes, Types_, error))
        return false;
    TypesLoaded_ = true;
    return true;
}

QString TFill::AddRelationship(const QString& type, const QString& target) {
    // Ids run rIdFilora1, rIdFilora2, … and the first one not already present is taken, so ids
    // never repeat across calls. Rels_ must already be loaded.
    QSet<QString> ids;
    for (TXmlNode* rel : Rels_.Root()->Children("Relationship"))
        ids.insert(rel->Attribute(QStringLiteral("Id")));
    QString id;
    for (int n = 1;; ++n) {
        id = QStringLiteral("rIdFilora%1").arg(n);
        if (!ids.contains(id))
            break;
    }
    auto rel = NewElement(QStringLiteral("Relationship"));
    rel->SetAttribute(QStringLiteral("Id"), id);
    rel->SetAttribute(QStringLiteral("Type"), type);
    rel->SetAttribute(QStringLiteral("Target"), target);
    Rels_.Root()->Append(std::move(rel));
    RelsChanged_ = true;
    return id;
}

QString TFill::FirstHeaderPart() {
    TXmlNode* body = Document_.Root()->Child("w:body");
    if (!body)
        return QString();
    // The first section ends at the first paragraph that carries section properties, or at
    // the body's own when there is one section.
    TXmlNode* sectPr = nullptr;
    for (TXmlNode* p : body->Children("w:p")) {
        TXmlNode* pPr = p->Child("w:pPr");
        if (pPr && (sectPr = pPr->Child("w:sectPr")))
            break;
    }
    if (!sectPr)
        sectPr = body->Child("w:sectPr");
    if (!sectPr)
        return QString();
    QString id;
    // A reference without w:type counts as the default one. If there are several, the last one is
    // used.
    for (TXmlNode* ref : sectPr->Children("w:headerReference"))
        if (ref->Attribute(QStringLiteral("w:type"), QStringLiteral("default")) ==
            QLatin1String("default"))
            id = ref->Attribute(QStringLiteral("r:id"));
    QString error;
    // Without a default header reference, or without a readable rels part, no header is filled.
    if (id.isEmpty() || !LoadRels(&error))
        return QString();
    for (TXmlNode* rel : Rels_.Root()->Children("Relationship"))
        if (rel->Attribute(QStringLiteral("Id")) == id)
            return ResolveTarget(rel->Attribute(QStringLiteral("Target")));
    return QString();
}

void TFill::LoadStyleBorders() {
    // Without a readable styles part, RunStyles_ and StyleBorders_ stay empty.
    QString error;
    if (!Package_.Contains(QStringLiteral("word/styles.xml")) ||
        !Styles_.Parse(Package_.Part(QStringLiteral("word/styles.xml")), &error))
        return;
    // The run styles serve the strike-through tests and cuts done by the fill methods.
    RunStyles_.Read(Styles_.Root());
    QHash<QString, TXmlNode*> styles;
    for (TXmlNode* s : Styles_.Root()->Children("w:style"))
        styles.insert(s->Attribute(QStringLiteral("w:styleId")), s);
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // A style without borders of its own shows those of the style it is based on.
        TXmlNode* s = it.value();
        // The basedOn chain is followed at most ten steps, which also ends a cycle. A style whose
        // chain has no borders is left out of the map.
        for (int depth = 0; s && depth < 10; ++depth) {
            TXmlNode* tblPr = s->Child("w:tblPr");
            if (TXmlNode* borders = tblPr ? tblPr->Child("w:tblBorders") : nullptr) {
                StyleBorders_.insert(it.key(), borders);
                break;
            }
            TXmlNode* based = s->Child("w:basedOn");
            s = based ? styles.value(based->Attribute(QStringLiteral("w:val"))) : nullptr;
        }
    }
}

bool TFill::FillHeader(TXmlNode* root, const TDocxField& field) {
    const QString head = MarkerHead(field);
    bool changed = false;
    for (TXmlNode* p : Paragraphs(root)) {
        int from = 0;
        TMarker m;
        while (true) {
            // The paragraph is read again on each pass because CutRange has rewritten its runs and
            // shifted the text.
            TParagraphText text = ReadParagraph(p);
            if (!FindMarker(text.Text, head, from, &m))
                break;
            // A marker that is not struck through is ordinary text; the search moves one character
            // past its start.
            if (!IsRangeStruck(text, m.Start, m.End, &RunStyles_)) {
                from = m.Start + 1;
                continue;
            }
            // Only Text is used in a header; a picture value is not inserted there.
            QString value = Values_.Plain(field.Name, m.Option).Text;
            TXmlNode* run = CutRange(p, m.Start, m.End, &RunStyles_);
            AppendRunText(run, value);
            // The search goes on after the inserted value, so a value that contains the head is
            // not filled again. Example: a marker at 4 replaced by "12.5" resumes at 8.
            from = m.Start + int(value.size());
            changed = true;
        }
    }
    return changed;
}

bool TFill::FillBody(QList<TXmlNode*>& paragraphs, const TDocxField& field, QString* error) {
    const QString head = MarkerHead(field);
    // index and from together are the search position. A failed search moves to the next
    // paragraph, starting from its beginning.
    int index = 0;
    int from = 0;
    while (index < paragraphs.size()) {
        TXmlNode* p = paragraphs[index];
        TParagraphText text = ReadParagraph(p);
        TMarker m;
        if (!FindMarker(text.Text, head, from, &m)) {
            ++index;
            from = 0;
            continue;
        }
        // This is set before the strike test so that an unstruck marker is passed over on the next
        // pass of the same paragraph.
        from = m.Start + 1;
        if (!IsRangeStruck(text, m.Start, m.End, &RunStyles_))
            continue;
        // An option without '|' is a plain value; an option with one fills a table.
        if (!m.Option.contains(QLatin1Char('|'))) {
            TDocxValue value = Values_.Plain(field.Name, m.Option);
            TXmlNode* run = CutRange(p, m.Start, m.End, &RunStyles_);
            Changed_ = true;
            if (!value.Picture.isEmpty()) {
                // If the bytes are no readable image, the marker is still removed and nothing
                // takes its place.
                InsertPicture(run, value.Picture);
                // The marker's text is gone, so the search goes on where it began.
                from = m.Start;
            } else {
                AppendRunText(run, value.Text);
                from = m.Start + int(value.Text.size());
            }
            continue;
        }
        QString format;
        TTableFill fill;
        // A table option outside a table cell, or with an unknown mode, leaves the marker
        // untouched.
        if (!ParseTableFill(m.Option, &format, &fill) || !p->Ancestor("w:tc"))
            continue;
        QStringList column = Values_.Column(field.Name, format);
        TXmlNode* tc = p->Ancestor("w:tc");
        // The cell is rewritten: go on from its first paragraph, which stays. Only the table's
        // paragraphs change, and they stand together in the list: they alone are read again.
        TXmlNode* tbl = tc->Parent() ? tc->Parent()->Parent() : nullptr;
        const QList<TXmlNode*> before = tbl ? Paragraphs(tbl) : QList<TXmlNode*>();
        // tableStart is where the table's first paragraph sits in the list. It is -1 when that
        // paragraph isn't listed, and then the list is not spliced.
        const int tableStart = before.isEmpty() ? -1 : int(paragraphs.indexOf(before.first()));
        const int first = int(paragraphs.indexOf(tc->Descendants("w:p").value(0)));
        TXmlNode* run = CutRange(p, m.Start, m.End, &RunStyles_);
        // The run's properties are copied before Fill rewrites the cell, so the formatting is
        // taken from a node the fill can't alter.
        std::unique_ptr<TXmlNode> rPr;
        if (TXmlNode* own = run->Child("w:rPr"))
            rPr = own->Clone();
        // A failed table fill stops the whole fill with its error.
        if (!Tables_->Fill(run, fill, column, rPr.get(), error))
            return false;
        Changed_ = true;
        if (tableStart >= 0) {
            const QList<TXmlNode*> after = Paragraphs(tbl);
            // Example: if the table's paragraphs were at 5..7 (three of them) and there are seven
            // after the fill, the list becomes list[0..5) + the seven + the old list from 8 on, so
            // the paragraphs after the table keep their order.
            paragraphs =
                paragraphs.mid(0, tableStart) + after + paragraphs.mid(tableStart + before.size());
        }
        // first is -1 if the cell's first paragraph wasn't listed; the search then restarts at the
        // start of the list.
        index = std::max(0, first);
        from = 0;
    }
    return true;
}

qint64 TFill::TextWidthEmu(TXmlNode* paragraph) {
    // The section is found through the paragraph's top-level ancestor in the body. The first body
    // paragraph at or after it that has section properties ends its section; past all of them, the
    // body's own w:sectPr applies.
    TXmlNode* body = Document_.Root()->Child("w:body");
    TXmlNode* top = paragraph;
    while (top->Parent() && top->Parent() != body)
        top = top->Parent();
    TXmlNode* sectPr = nullptr;
    if (top->Parent() == body)
        for (int i = body->IndexOf(top); i < body->ChildCount() && !sectPr; ++i) {
            TXmlNode* c = body->ChildAt(i);
            TXmlNode* pPr = c->IsElement("w:p") ? c->Child("w:pPr") : nullptr;
            sectPr = pPr ? pPr->Child("w:sectPr") : nullptr;
        }
    if (!sectPr && body)
        sectPr = body->Child("w:sectPr");
    TXmlNode* size = sectPr ? sectPr->Child("w:pgSz") : nullptr;
    TXmlNode* margins = sectPr ? sectPr->Child("w:pgMar") : nullptr;
    // Twentieths of a point; 635 EMU each. Without page settings: 6 inches.
    qint64 twips = size ? size->Attribute(QStringLiteral("w:w")).toLongLong() : 0;
    if (margins)
        twips -= margins->Attribute(QStringLiteral("w:left")).toLongLong() +
                 margins->Attribute(QStringLiteral("w:right")).toLongLong();
    // Example: w:w 11906 with left and right margins of 1800 gives 8306 twips × 635 = 5,274,310
    // EMU. The fallback is 6 × 914400 = 5,486,400 EMU.
    return twips > 0 ? twips * 635 : 6LL * 914400;
}

QString TFill::AddMedia(const QByteArray& bytes, const QByteArray& format) {
    QString error;
    // If rels or types can't be read, the id is empty, nothing is stored, and the picture is not
    // inserted.
    if (!LoadRels(&error) || !LoadTypes(&error))
        return QString();
    QString extension = format == "jpeg" ? QStringLiteral("jpeg") : QString::fromLatin1(format);
    QString part;
    // Names run filora_picture1.png, filora_picture2.png, … and the first free one is taken;
    // Contains ignores case.
    for (int n = 1;; ++n) {
        part = QStringLiteral("word/media/filora_picture%1.%2").arg(n).arg(extension);
        if (!Package_.Contains(part))
            break;
    }
    Package_.SetPart(part, bytes);
    bool typed = false;
    // A Default content type is added once per extension (compared without case) at the front of
    // the list, for example "image/png".
    for (TXmlNode* d : Types_.Root()->Children("Default"))
        if (d->Attribute(QStringLiteral("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
            typed = true;
    if (!typed) {
        auto d = NewElement(QStringLiteral("Default"));
        d->SetAttribute(QStringLiteral("Extension"), extension);
        d->SetAttribute(QStringLiteral("ContentType"), QStringLiteral("image/") + extension);
        Types_.Root()->Insert(0, std::move(d));
        TypesChanged_ = true;
    }
    return AddRelationship(ImageRelType, part.mid(5));  // relative to word/
}

bool TFill::InsertPicture(TXmlNode* run, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the bytes before read() consumes them.
    QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    QByteArray stored = bytes;
    static const QList<QByteArray> kept = {"png", "jpeg", "gif", "bmp"};
    // PNG, JPEG, GIF and BMP are stored as they are; any other format Qt can read is stored
    // re-encoded as PNG.
    if (!kept.contains(format)) {
        stored.clear();
        QBuffer png(&stored);
        png.open(QIODevice::WriteOnly);
        if (!image.save(&png, "PNG"))
            return false;
        format = "png";
    }
    // A picture without a resolution is taken at 96 dpi, as word processors do.
    auto dpi = [](int dotsPerMeter) {
        // Example: 3780 dots per metre × 0.0254 = 96.01, which rounds to 96 dpi. A positive value
        // small enough to round to 0 still gives 1 dpi.
        return dotsPerMeter > 0 ? std::max(1.0, std::round(dotsPerMeter * 0.0254)) : 96.0;
    };
    // Example: 960 px at 96 dpi is 10 inches, or 9,144,000 EMU at 914400 per inch.
    qint64 cx = qint64(image.width() / dpi(image.dotsPerMeterX()) * 914400);
    qint64 cy = qint64(image.height() / dpi(image.dotsPerMeterY()) * 914400);
    qint64 limit = TextWidthEmu(run);
    // A picture wider than the text column is scaled down, keeping its aspect ratio: 9,144,000 ×
    // 6,858,000 against a 5,274,310 limit becomes 5,274,310 × 3,955,732. The height is never
    // limited.
    if (cx > limit) {
        cy = cy * limit / cx;
        cx = limit;
    }
    QString id = AddMedia(stored, format);
    if (id.isEmpty())
        return false;
    // The drawing id is one more than the largest in the document, so it is unique there.
    int docPrId = 0;
    for (TXmlNode* d : Document_.Root()->Descendants("wp:docPr"))
        docPrId = std::max(docPrId, d->Attribute(QStringLiteral("id")).toInt());
    ++docPrId;
    ++PictureCount_;
    QString xml =
        QStringLiteral(
            "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
            "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
            "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
            "<wp:docPr id=\"%3\" name=\"图片 %3\"/><wp:cNvGraphicFramePr>"
            "<a:graphicFrameLocks "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"picture%3\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip r:embed=\"%4\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
            "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic></wp:inline></w:drawing>")
            .arg(cx)
            .arg(cy)
            .arg(docPrId)
            .arg(id);
    TXmlDocument drawing;
    QString error;
    // The markup is parsed as a document of its own, and its root is cloned into the run where the
    // marker's text was.
    if (!drawing.Parse(xml.toUtf8(), &error))
        return false;
    run->Append(drawing.Root()->Clone());
    return true;
}

namespace {

// The section properties that end the first section of the nodes, or null when the first
// section runs past them.
TXmlNode* FirstSectionEnd(TXmlNode* scope) {
    for (TXmlNode* p : scope->Descendants("w:p")) {
        TXmlNode* pPr = p->Child("w:pPr");
        if (TXmlNode* sectPr = pPr ? pPr->Child("w:sectPr") : nullptr)
            return sectPr;
    }
    return nullptr;
}

// Ends the copy with a section of the document's last section's properties, starting the next
// copy on a new page; the properties placed.
TXmlNode* EndSection(TXmlNode* copy, const TXmlNode* lastSection) {
    auto sectPr = lastSection ? lastSection->Clone() : NewElement(QStringLiteral("w:sectPr"));
    sectPr->RemoveChildren("w:type");  // a new page, whatever the last section does
    TXmlNode* last = copy->ChildCount() > 0 ? copy->ChildAt(copy->ChildCount() - 1) : nullptr;
    TXmlNode* pPr = last && last->IsElement("w:p") ? last->Child("w:pPr") : nullptr;
    // An empty paragraph is appended when the copy doesn't end in a paragraph, or when its last
    // paragraph already ends a section, since one paragraph carries only one sectPr.
    if (!last || !last->IsElement("w:p") || (pPr && pPr->Child("w:sectPr"))) {
        last = copy->Append(NewElement(QStringLiteral("w:p")));
        pPr = nullptr;
    }
    if (!pPr)
        pPr = last->Insert(0, NewElement(QStringLiteral("w:pPr")));
    // Section properties stand last in a paragraph's properties, before a tracked change.
    TXmlNode* change = pPr->Child("w:pPrChange");
    return change ? pPr->InsertBefore(change, std::move(sectPr)) : pPr->Append(std::move(sectPr));
}

// Points every default header reference of the section at the new relationship id. A section
// without one is left unchanged.
void SetDefaultHeader(TXmlNode* sectPr, const QString& id) {
    for (TXmlNode* ref : sectPr->Children("w:headerReference"))
        if (ref->Attribute(QStringLiteral("w:type"), QStringLiteral("default")) ==
            QLatin1String("default"))
            ref->SetAttribute(QStringLiteral("r:id"), id);
}

}  // namespace

bool TFill::FillCopies(TXmlNode* body, int copies, const QList<TDocxField>& fields,
                       const QString& headerPart, QString* error) {
    // The body's content, without the last section's properties, is the model of each copy.
    TXmlNode* lastSection = body->Child("w:sectPr");
    std::vector<std::unique_ptr<TXmlNode>> model;
    // Walking backwards lets Take remove children without shifting those still to visit, and
    // inserting at the front keeps document order.
    for (int i = body->ChildCount() - 1; i >= 0; --i)
        if (body->ChildAt(i) != lastSection)
            model.insert(model.begin(), body->Take(body->ChildAt(i)));
    // The template header's bytes are read before the first copy, because the first copy writes
    // its filled header over that part.
    const QByteArray headerTemplate =
        headerPart.isEmpty() ? QByteArray() : Package_.Part(headerPart);
    // The model is out of the body now, so its drawings don't count. Each copy's drawings are
    // numbered on from the largest id left.
    int docPrId = 0;
    for (TXmlNode* d : Document_.Root()->Descendants("wp:docPr"))
        docPrId = std::max(docPrId, d->Attribute(QStringLiteral("id")).toInt());
    for (int i = 0; i < copies; ++i) {
        auto holder = NewElement(CopyElement);
        for (const auto& node : model)
            holder->Append(node->Clone());
        // Each copy is filled inside its own holder before the body's final sectPr, so its nodes
        // stay grouped until the holders are unwrapped.
        TXmlNode* copy = lastSection ? body->InsertBefore(lastSection, std::move(holder))
                                     : body->Append(std::move(holder));
        // Drawings of the template are numbered anew in each copy.
        for (TXmlNode* d : copy->Descendants("wp:docPr"))
            d->SetAttribute(QStringLiteral("id"), QString::number(++docPrId));
        // Every copy but the last ends in a section break of its own; the last one ends at the
        // body's sectPr.
        TXmlNode* end = i < copies - 1 ? EndSection(copy, lastSection) : lastSection;
        // The header is attached to the section that ends first in the copy: a break within the
        // template if there is one, otherwise the copy's end.
        TXmlNode* firstEnd = FirstSectionEnd(copy);
        if (!firstEnd)
            firstEnd = end;
        // The record is selected before its header and body are filled.
        Values_.SelectRecord(i);
        TXmlDocument header;
        QString part = headerPart;
        if (!headerPart.isEmpty()) {
            if (!header.Parse(headerTemplate, error))
                return false;
            // The first copy keeps the template's header; each other one has a header of its
            // own, filled with its record's values.
            if (i > 0 && firstEnd && LoadRels(error) && LoadTypes(error)) {
                // New headers are named filora_header1.xml, filora_header2.xml, … taking the first
                // free name. Each is declared by an Override content type and gets a relationship.
                for (int n = 1;; ++n) {
                    part = QStringLiteral("word/filora_header%1.xml").arg(n);
                    if (!Package_.Contains(part))
                        break;
                }
                Package_.SetPart(part, headerTemplate);
                auto type = NewElement(QStringLiteral("Override"));
                type->SetAttribute(QStringLiteral("PartName"), QLatin1Char('/') + part);
                type->SetAttribute(QStringLiteral("ContentType"), HeaderContentType);
                Types_.Root()->Append(std::move(type));
                TypesChanged_ = true;
                SetDefaultHeader(firstEnd, AddRelationship(HeaderRelType, part.mid(5)));
            }
        }
        // The paragraph list is taken per copy, so each fill searches only this copy.
        QList<TXmlNode*> paragraphs = Paragraphs(copy);
        for (const TDocxField& field : fields) {
            if (field.Name.isEmpty())
                continue;
            if (!headerPart.isEmpty())
                FillHeader(header.Root(), field);
            if (!FillBody(paragraphs, field, error))
                return false;
        }
        // Each copy's header is written whether or not it changed: the first copy's into the
        // template part, the others into their new parts.
        if (!headerPart.isEmpty())
            Package_.SetPart(part, header.Write());
    }
    // The copies take their place in the body.
    for (int i = body->ChildCount() - 1; i >= 0; --i) {
        TXmlNode* copy = body->ChildAt(i);
        if (copy->Kind != TXmlNode::ElementNode || copy->Name != CopyElement)
            continue;
        while (copy->ChildCount() > 0)
            body->InsertBefore(copy, copy->Take(copy->ChildAt(0)));
        body->Remove(copy);
    }
    Changed_ = true;
    return true;
}

// Order matters here: the styles are read before the table filler is built from their maps, and
// the header part is resolved from the document before any field is filled.
bool TFill::Run(const QList<TDocxField>& fields, QString* error) {
    if (!Package_.Contains(DocumentPart)) {
        *error = QStringLiteral("文件不是 Word 文档（.docx）：其中没有 word/document.xml");
        return false;
    }
    if (!Load(DocumentPart, Document_, error))
        return false;
    LoadStyleBorders();
    Tables_ = std::make_unique<TTableFiller>(StyleBorders_, &RunStyles_);
    QString headerPart = FirstHeaderPart();
    TXmlDocument header;
    // A header reference whose part is missing counts as no header.
    bool hasHeader = !headerPart.isEmpty() && Package_.Contains(headerPart);
    if (hasHeader && !Load(headerPart, header, error))
        return false;
    bool headerChanged = false;
    TXmlNode* body = Document_.Root()->Child("w:body");
    if (!body) {
        *error = QStringLiteral("Word 文档的 word/document.xml 中没有正文");
        return false;
    }
    // More than one record goes through FillCopies. Otherwise record 0 is selected and the body is
    // filled in place.
    const int copies = Values_.Records();
    if (copies > 1) {
        if (!FillCopies(body, copies, fields, hasHeader ? headerPart : QString(), error))
            return false;
    } else {
        Values_.SelectRecord(0);
        QList<TXmlNode*> paragraphs = Paragraphs(body);
        for (const TDocxField& field : fields) {
            if (field.Name.isEmpty())
                continue;
            if (hasHeader && FillHeader(header.Root(), field))
                headerChanged = true;
            if (!FillBody(paragraphs, field, error))
                return false;
        }
    }
    // The table filler's pending merges are finished once, after all fields, over the whole body.
    Tables_->FinishMerges(body);
    if (headerChanged) {
        Package_.SetPart(headerPart, header.Write());
        Changed_ = true;
    }
    // Nothing filled: no part is rewritten, and FillDocxTemplate returns the template's own bytes.
    if (!Changed_)
        return true;
    Package_.SetPart(DocumentPart, Document_.Write());
    if (RelsChanged_)
        Package_.SetPart(DocumentRels, Rels_.Write());
    if (TypesChanged_)
        Package_.SetPart(ContentTypes, Types_.Write());
    return true;
}

}  // namespace

// Any failure returns Ok false with Error set. An unchanged fill returns the input bytes as they
// are, with Changed false.
TDocxFillResult FillDocxTemplate(const QByteArray& docx, const QList<TDocxField>& fields,
                                 TDocxValueSource& values) {
    TDocxFillResult result;
    TDocxPackage package;
    if (!package.Read(docx, &result.Error))
        return result;
    TFill fill(package, values);
    if (!fill.Run(fields, &result.Error))
        return result;
    if (!fill.Changed()) {
        result.Ok = true;
        result.Document = docx;
        return result;
    }
    // A failed write leaves Document empty, so Ok and Changed stay false.
    result.Document = package.Write(&result.Error);
    result.Ok = !result.Document.isEmpty();
    result.Changed = result.Ok;
    return result;
}

TDocumentKind DocumentKindOf(const QByteArray& bytes) {
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.startsWith(compound))
        return TDocumentKind::LegacyDoc;
    if (!bytes.startsWith(QByteArray("PK\x03\x04", 4)))
        return TDocumentKind::Unknown;
    zip_error_t error;
    zip_error_init(&error);
    // The source doesn't own the bytes (freep 0); they only need to outlive the archive, which is
    // discarded before returning.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    // An archive that failed to open doesn't take over its source, so the source is freed here.
    if (!za) {
        if (source)
            zip_source_free(source);
        return TDocumentKind::Unknown;
    }
    // A ZIP file counts as Docx only if it holds word/document.xml, matched without case.
    bool docx = zip_name_locate(za, DocumentPart.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    zip_discard(za);
    return docx ? TDocumentKind::Docx : TDocumentKind::Unknown;
}
