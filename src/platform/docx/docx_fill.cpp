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
const QString ImageRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");

struct TMarker {
    int Start;
    int End;
    QString Option;
};

// The next marker of the field in the text from `from` on, struck through or not.
bool FindMarker(const QString& text, const TDocxField& field, int from, TMarker* marker) {
    QString head = field.Description + QLatin1Char('(') + field.Name + QLatin1Char('|');
    int start = text.indexOf(head, from);
    if (start < 0)
        return false;
    int close = text.indexOf(QLatin1Char(')'), start + head.size());
    if (close < 0)
        return false;
    marker->Start = start;
    marker->End = close + 1;
    marker->Option = text.mid(start + head.size(), close - start - head.size());
    return true;
}

// Reads "format|MO,FLAGS"; false for an option that names no known mode.
bool ParseTableFill(const QString& option, QString* format, TTableFill* fill) {
    int bar = option.indexOf(QLatin1Char('|'));
    *format = option.left(bar);
    QString rest = option.mid(bar + 1);
    fill->Mode = rest.left(2).toUpper();
    static const QStringList modes = {"HF", "VF", "HU", "VU"};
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

QString ResolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("word/") + target;
}

class TFill {
  public:
    TFill(TDocxPackage& package, TDocxValueSource& values) : Package_(package), Values_(values) {}

    bool Run(const QList<TDocxField>& fields, QString* error);
    bool Changed() const { return Changed_; }

  private:
    bool Load(const QString& part, TXmlDocument& doc, QString* error);
    bool LoadRels(QString* error);
    QString FirstHeaderPart();
    void LoadStyleBorders();
    // Replaces the struck-through markers of the field in the header with plain text.
    bool FillHeader(TXmlNode* root, const TDocxField& field);
    bool FillBody(TXmlNode* root, const TDocxField& field, QString* error);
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
    QHash<QString, const TXmlNode*> StyleBorders_;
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
    if (RelsLoaded_)
        return true;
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
    for (TXmlNode* ref : sectPr->Children("w:headerReference"))
        if (ref->Attribute(QStringLiteral("w:type"), QStringLiteral("default")) ==
            QLatin1String("default"))
            id = ref->Attribute(QStringLiteral("r:id"));
    QString error;
    if (id.isEmpty() || !LoadRels(&error))
        return QString();
    for (TXmlNode* rel : Rels_.Root()->Children("Relationship"))
        if (rel->Attribute(QStringLiteral("Id")) == id)
            return ResolveTarget(rel->Attribute(QStringLiteral("Target")));
    return QString();
}

void TFill::LoadStyleBorders() {
    QString error;
    if (!Package_.Contains(QStringLiteral("word/styles.xml")) ||
        !Styles_.Parse(Package_.Part(QStringLiteral("word/styles.xml")), &error))
        return;
    QHash<QString, TXmlNode*> styles;
    for (TXmlNode* s : Styles_.Root()->Children("w:style"))
        styles.insert(s->Attribute(QStringLiteral("w:styleId")), s);
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // A style without borders of its own shows those of the style it is based on.
        TXmlNode* s = it.value();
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
    bool changed = false;
    for (TXmlNode* p : Paragraphs(root)) {
        int from = 0;
        TMarker m;
        while (true) {
            TParagraphText text = ReadParagraph(p);
            if (!FindMarker(text.Text, field, from, &m))
                break;
            if (!IsRangeStruck(text, m.Start, m.End)) {
                from = m.Start + 1;
                continue;
            }
            QString value = Values_.Plain(field.Name, m.Option).Text;
            TXmlNode* run = CutRange(p, m.Start, m.End);
            AppendRunText(run, value);
            from = m.Start + int(value.size());
            changed = true;
        }
    }
    return changed;
}

bool TFill::FillBody(TXmlNode* root, const TDocxField& field, QString* error) {
    QList<TXmlNode*> paragraphs = Paragraphs(root);
    int index = 0;
    int from = 0;
    while (index < paragraphs.size()) {
        TXmlNode* p = paragraphs[index];
        TParagraphText text = ReadParagraph(p);
        TMarker m;
        if (!FindMarker(text.Text, field, from, &m)) {
            ++index;
            from = 0;
            continue;
        }
        from = m.Start + 1;
        if (!IsRangeStruck(text, m.Start, m.End))
            continue;
        if (!m.Option.contains(QLatin1Char('|'))) {
            TDocxValue value = Values_.Plain(field.Name, m.Option);
            TXmlNode* run = CutRange(p, m.Start, m.End);
            Changed_ = true;
            if (!value.Picture.isEmpty()) {
                InsertPicture(run, value.Picture);
                from = m.Start;
            } else {
                AppendRunText(run, value.Text);
                from = m.Start + int(value.Text.size());
            }
            continue;
        }
        QString format;
        TTableFill fill;
        if (!ParseTableFill(m.Option, &format, &fill) || !p->Ancestor("w:tc"))
            continue;
        QStringList column = Values_.Column(field.Name, format);
        TXmlNode* tc = p->Ancestor("w:tc");
        // The cell is rewritten: go on from its first paragraph, which stays.
        QList<TXmlNode*> cellParagraphs = tc->Descendants("w:p");
        int first = paragraphs.indexOf(cellParagraphs.first());
        TXmlNode* run = CutRange(p, m.Start, m.End);
        std::unique_ptr<TXmlNode> rPr;
        if (TXmlNode* own = run->Child("w:rPr"))
            rPr = own->Clone();
        if (!Tables_->Fill(run, fill, column, rPr.get(), error))
            return false;
        Changed_ = true;
        paragraphs = Paragraphs(root);
        index = std::max(0, first);
        from = 0;
    }
    return true;
}

qint64 TFill::TextWidthEmu(TXmlNode* paragraph) {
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
    return twips > 0 ? twips * 635 : 6LL * 914400;
}

QString TFill::AddMedia(const QByteArray& bytes, const QByteArray& format) {
    QString error;
    if (!LoadRels(&error))
        return QString();
    if (!TypesLoaded_) {
        if (!Load(ContentTypes, Types_, &error))
            return QString();
        TypesLoaded_ = true;
    }
    QString extension = format == "jpeg" ? QStringLiteral("jpeg") : QString::fromLatin1(format);
    QString part;
    for (int n = 1;; ++n) {
        part = QStringLiteral("word/media/filora_picture%1.%2").arg(n).arg(extension);
        if (!Package_.Contains(part))
            break;
    }
    Package_.SetPart(part, bytes);
    bool typed = false;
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
    rel->SetAttribute(QStringLiteral("Type"), ImageRelType);
    rel->SetAttribute(QStringLiteral("Target"), part.mid(5));  // relative to word/
    Rels_.Root()->Append(std::move(rel));
    RelsChanged_ = true;
    return id;
}

bool TFill::InsertPicture(TXmlNode* run, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    QByteArray stored = bytes;
    static const QList<QByteArray> kept = {"png", "jpeg", "gif", "bmp"};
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
        return dotsPerMeter > 0 ? std::max(1.0, std::round(dotsPerMeter * 0.0254)) : 96.0;
    };
    qint64 cx = qint64(image.width() / dpi(image.dotsPerMeterX()) * 914400);
    qint64 cy = qint64(image.height() / dpi(image.dotsPerMeterY()) * 914400);
    qint64 limit = TextWidthEmu(run);
    if (cx > limit) {
        cy = cy * limit / cx;
        cx = limit;
    }
    QString id = AddMedia(stored, format);
    if (id.isEmpty())
        return false;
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
    if (!drawing.Parse(xml.toUtf8(), &error))
        return false;
    run->Append(drawing.Root()->Clone());
    return true;
}

bool TFill::Run(const QList<TDocxField>& fields, QString* error) {
    if (!Package_.Contains(DocumentPart)) {
        *error = QStringLiteral("文件不是 Word 文档（.docx）：其中没有 word/document.xml");
        return false;
    }
    if (!Load(DocumentPart, Document_, error))
        return false;
    LoadStyleBorders();
    Tables_ = std::make_unique<TTableFiller>(StyleBorders_);
    QString headerPart = FirstHeaderPart();
    TXmlDocument header;
    bool hasHeader = !headerPart.isEmpty() && Package_.Contains(headerPart);
    if (hasHeader && !Load(headerPart, header, error))
        return false;
    bool headerChanged = false;
    TXmlNode* body = Document_.Root()->Child("w:body");
    if (!body) {
        *error = QStringLiteral("Word 文档的 word/document.xml 中没有正文");
        return false;
    }
    for (const TDocxField& field : fields) {
        if (field.Name.isEmpty())
            continue;
        if (hasHeader && FillHeader(header.Root(), field))
            headerChanged = true;
        if (!FillBody(body, field, error))
            return false;
    }
    Tables_->FinishMerges(body);
    if (headerChanged) {
        Package_.SetPart(headerPart, header.Write());
        Changed_ = true;
    }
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
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!za) {
        if (source)
            zip_source_free(source);
        return TDocumentKind::Unknown;
    }
    bool docx = zip_name_locate(za, DocumentPart.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    zip_discard(za);
    return docx ? TDocumentKind::Docx : TDocumentKind::Unknown;
}
