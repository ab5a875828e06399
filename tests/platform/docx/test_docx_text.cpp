/*
 * Checks plain markers and whole-package behaviour of FillDocxTemplate. A marker of the form
 * description(NAME|option) counts only when all its text is struck through, by direct formatting
 * or through a chain of character styles, and is replaced by the value with the marker's other
 * formatting kept. Further tests cover several records each filling the body in its own section
 * with its own header, literal matching of names, line breaks in values, filling the first header,
 * byte-identical output when nothing matches, fixed zip entry times, refusal of damaged packages,
 * telling document kinds apart, and picture values embedded as inline drawings. Each test builds a
 * package through the fixture and checks the result by parsing its parts again.
 */
#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "docx_test_support.h"
#include "platform/docx/docx_text.h"

namespace {

// Pairs the field name with the description that comes before it in a marker.
const TDocxField Owner{"QLR", "权利人"};

TEST(DocxText, MarkerSplitAcrossRunsIsReplacedKeepingTheTextAroundIt) {
    // A word processor cut the marker at a spell-check mark and a bookmark; the struck text
    // before and after the marker shares its runs.
    QString body = Para(Plain("甲方：") + Struck("ab权利") + "<w:proofErr w:type=\"spellStart\"/>" +
                        Struck("人(QL") + "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>" +
                        Struck("R|)cd") + "<w:bookmarkEnd w:id=\"0\"/>" + Plain("。"));
    TFakeValues values;
    values.Plains["QLR"] = {"张三", {}};
    TDocxFillResult r = FillBody(body, {Owner}, values);
    ASSERT_TRUE(r.Changed);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"甲方：ab张三cd。"});
    // The option is empty because nothing follows the bar in QLR|.
    EXPECT_EQ(values.Asked, QStringList{"plain QLR []"});

    // The value keeps the marker's formatting without the strike; "ab" and "cd" keep theirs.
    auto doc = DocumentOf(r.Document);
    QStringList runs;
    // Each run is listed as its text, a slash, then S for strike and B for bold.
    for (TXmlNode* run : doc->Root()->Descendants("w:r")) {
        TXmlNode* rPr = run->Child("w:rPr");
        QString format = rPr && rPr->Child("w:strike") ? "S" : "";
        format += rPr && rPr->Child("w:b") ? "B" : "";
        runs.append(run->InnerText() + "/" + format);
    }
    EXPECT_EQ(runs, (QStringList{"甲方：/", "ab/SB", "张三/B", "cd/SB", "。/"}));
}

// A double strike counts as struck, an explicit strike val false does not, and of two markers only
// the struck one is replaced.
TEST(DocxText, OnlyWhollyStruckMarkersOfTheFieldAreReplaced) {
    struct TCase {
        const char* Name;
        QString Body;
        QString Expected;
    } cases[] = {
        {"not struck", Para(Plain("权利人(QLR|)")), "权利人(QLR|)"},
        {"partly struck", Para(Struck("权利人(QL") + Plain("R|)")), "权利人(QLR|)"},
        {"double strike", Para("<w:r><w:rPr><w:dstrike/></w:rPr><w:t>权利人(QLR|)</w:t></w:r>"),
         "V"},
        {"strike off",
         Para("<w:r><w:rPr><w:strike w:val=\"false\"/></w:rPr><w:t>权利人(QLR|)</w:t></w:r>"),
         "权利人(QLR|)"},
        {"other description", Para(Struck("义务人(QLR|)")), "义务人(QLR|)"},
        {"two, second struck", Para(Plain("权利人(QLR|)") + Struck("权利人(QLR|)")),
         "权利人(QLR|)V"},
    };
    // Fresh values for every case so Asked and the tables do not carry over.
    for (const TCase& c : cases) {
        TFakeValues values;
        values.Plains["QLR"] = {"V", {}};
        TDocxFillResult r = FillBody(c.Body, {Owner}, values);
        EXPECT_EQ(ParagraphTexts(r.Document), QStringList{c.Expected}) << c.Name;
    }
}

// Character styles: "Marker" strikes through by the style it is based on, "Cancelled" is based
// on it and switches the line off, "Plain" says nothing.
QByteArray StyledDocx(const QString& body) {
    const QString styles =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:styles %1>"
            "<w:style w:type=\"character\" w:styleId=\"Struck\"><w:rPr><w:strike/></w:rPr>"
            "</w:style><w:style w:type=\"character\" w:styleId=\"Marker\"><w:basedOn "
            "w:val=\"Struck\"/><w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
            "<w:style w:type=\"character\" w:styleId=\"Cancelled\"><w:basedOn w:val=\"Marker\"/>"
            "<w:rPr><w:strike w:val=\"0\"/></w:rPr></w:style><w:style w:type=\"character\" "
            "w:styleId=\"Plain\"><w:rPr><w:b/></w:rPr></w:style></w:styles>")
            .arg(QString::fromLatin1(WordNs()));
    // The styles part is added as an extra package entry, so the filler has to resolve w:rStyle
    // through word/styles.xml.
    return MakeDocx(body, QString(), {{"word/styles.xml", styles.toUtf8()}});
}

// own adds direct run properties after the style reference, to test a direct setting overriding
// the style.
QString StyledRun(const QString& style, const QString& text, const QString& own = QString()) {
    return QStringLiteral("<w:r><w:rPr><w:rStyle w:val=\"%1\"/>%2</w:rPr><w:t>%3</w:t></w:r>")
        .arg(style, own, text);
}

TEST(DocxText, AStrikeThroughGivenByACharacterStyleMarksAMarker) {
    struct TCase {
        const char* Name;
        QString Run;
        QString Expected;
    } cases[] = {
        {"style based on a struck one", StyledRun("Marker", "权利人(QLR|)"), "V"},
        {"style switching it off", StyledRun("Cancelled", "权利人(QLR|)"), "权利人(QLR|)"},
        {"style without it", StyledRun("Plain", "权利人(QLR|)"), "权利人(QLR|)"},
        {"own setting over the style's",
         StyledRun("Marker", "权利人(QLR|)", "<w:strike w:val=\"0\"/>"), "权利人(QLR|)"},
        {"own line on a plain style", StyledRun("Plain", "权利人(QLR|)", "<w:strike/>"), "V"},
    };
    for (const TCase& c : cases) {
        TFakeValues values;
        values.Plains["QLR"] = {"V", {}};
        values.Columns["QLR"] = QStringList{"V"};
        // FillDocxTemplate is called directly because the package needs its styles part, which
        // FillBody does not add.
        TDocxFillResult r = FillDocxTemplate(StyledDocx(Para(c.Run)), {Owner}, values);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(ParagraphTexts(r.Document), QStringList{c.Expected}) << c.Name;
    }

    // The value keeps the style's other looks and shows no line; so do the cells of a table
    // fill, those added included.
    TFakeValues values;
    values.Plains["QLR"] = {"张三", {}};
    values.Columns["MJ"] = QStringList{"1", "2"};
    // The table marker has no comma part: VU alone with no flags still fills.
    const QString table = QStringLiteral(
                              "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
                              "<w:p>%1</w:p></w:tc></w:tr></w:tbl><w:p/>")
                              .arg(StyledRun("Marker", "面积(MJ||VU)"));
    TDocxFillResult r =
        FillDocxTemplate(StyledDocx(Para(StyledRun("Marker", "权利人(QLR|)")) + table),
                         {Owner, {"MJ", "面积"}}, values);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(ParagraphTexts(r.Document), (QStringList{"张三", ""}));
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{"1"}, {"2"}}));
    TXmlDocument styles;
    QString error;
    ASSERT_TRUE(styles.Parse(PartOf(r.Document, "word/styles.xml"), &error));
    // Reading the filled styles part lets IsStruck resolve strikes through styles the way the
    // filler does.
    TRunStyles runStyles;
    runStyles.Read(styles.Root());
    auto doc = DocumentOf(r.Document);
    QStringList shown;
    for (TXmlNode* run : doc->Root()->Descendants("w:r"))
        if (!run->InnerText().isEmpty())
            shown << run->InnerText() + (IsStruck(run, &runStyles) ? "/S" : "/") +
                         (run->Child("w:rPr")->Child("w:rStyle") ? "Marker" : "");
    // All three runs keep the Marker style yet show no line, the added row's 2 included.
    EXPECT_EQ(shown, (QStringList{"张三/Marker", "1/Marker", "2/Marker"}));
    // The line is switched off where the schema puts it: after the style, before the colour.
    EXPECT_EQ(Normalised(PartOf(r.Document, "word/document.xml"), "w:rPr"),
              "<w:rPr><w:rStyle w:val=\"Marker\"/><w:strike w:val=\"0\"/><w:dstrike "
              "w:val=\"0\"/></w:rPr>");
}

// Two records: the owner and the areas of each.
class TTwoRecords : public TDocxValueSource {
  public:
    // Two records; SelectRecord has to come before Plain or Column, which both read Current.
    int Records() override { return 2; }
    void SelectRecord(int index) override { Current = index; }
    TDocxValue Plain(const QString&, const QString&) override {
        return {Current == 0 ? "甲" : "乙", {}};
    }
    QStringList Column(const QString&, const QString&) override {
        return Current == 0 ? QStringList{"1", "2"} : QStringList{"3"};
    }
    // -1 until a record is selected; Plain then answers as for the second record.
    int Current = -1;
};

TEST(DocxText, SeveralRecordsFillTheBodyOnceEachInASectionWithItsOwnHeader) {
    const QString drawing = QStringLiteral(
        "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"图\"/></wp:inline></w:drawing>"
        "</w:r>");
    const QString body = Para(Struck("权利人(QLR|)") + drawing) +
                         QStringLiteral(
                             "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>%1"
                             "</w:tc></w:tr></w:tbl><w:p/>")
                             .arg(Para(Struck("面积(MJ||VU)")));
    TTwoRecords values;
    const TDocxFillResult r = FillDocxTemplate(MakeDocx(body, Para(Struck("权利人(QLR|)"))),
                                               {Owner, {"MJ", "面积"}}, values);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // Each record's copy of the body gives its owner paragraph and the empty paragraph after its
    // table; the tables hold 12 and 3.
    EXPECT_EQ(ParagraphTexts(r.Document), (QStringList{"甲", "", "乙", ""}));
    auto doc = DocumentOf(r.Document);
    TXmlNode* docBody = doc->Root()->Child("w:body");
    QList<TXmlNode*> tables = docBody->Children("w:tbl");
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0]->InnerText(), "12");
    EXPECT_EQ(tables[1]->InnerText(), "3");
    // The first record's section ends in its last paragraph and starts the next on a new page.
    QList<TXmlNode*> sections = docBody->Descendants("w:sectPr");
    ASSERT_EQ(sections.size(), 2);
    // The first sectPr sits in the pPr of the second body paragraph, the one after the first
    // record's table; without w:type the next section starts on a new page.
    EXPECT_EQ(sections[0]->Parent()->Parent(), docBody->Children("w:p").value(1));
    EXPECT_EQ(sections[0]->Child("w:type"), nullptr);
    // The last record's sectPr stays a direct child of the body.
    EXPECT_EQ(sections[1]->Parent(), docBody);
    // Each section's header holds its record's owner.
    auto header = [&](TXmlNode* sectPr) {
        const QString id = sectPr->Child("w:headerReference")->Attribute(QStringLiteral("r:id"));
        auto rels = DocumentOf(r.Document, "word/_rels/document.xml.rels");
        for (TXmlNode* rel : rels->Root()->Children("Relationship"))
            if (rel->Attribute(QStringLiteral("Id")) == id)
                return QString::fromUtf8(
                    PartOf(r.Document, "word/" + rel->Attribute(QStringLiteral("Target"))));
        return QString();
    };
    EXPECT_TRUE(header(sections[0]).contains("甲")) << header(sections[0]).toStdString();
    EXPECT_TRUE(header(sections[1]).contains("乙")) << header(sections[1]).toStdString();
    // The added header part is also listed in [Content_Types].xml.
    EXPECT_TRUE(PartOf(r.Document, "[Content_Types].xml").contains("/word/filora_header1.xml"));
    // Drawings keep numbers of their own.
    QStringList ids;
    // The drawing is copied for each record, and each copy must get its own docPr id, since these
    // ids are to be unique within a document.
    for (TXmlNode* d : docBody->Descendants("wp:docPr"))
        ids << d->Attribute(QStringLiteral("id"));
    EXPECT_EQ(ids.size(), 2);
    EXPECT_NE(ids.value(0), ids.value(1));
}

TEST(DocxText, DescriptionsAndNamesAreMatchedLiterally) {
    // Name and description are full of regular-expression metacharacters; read as a pattern, M.J*
    // would also match MXJ.
    TDocxField field{"M.J*", "面积(m²)[1]+?^$"};
    TFakeValues values;
    values.Plains["M.J*"] = {"12.50", {}};
    TDocxFillResult r = FillBody(
        Para(Struck("面积(m²)[1]+?^$(M.J*|0.00)") + Plain(" ") + Struck("面积(m²)[1]+?^$(MXJ|)")),
        {field}, values);
    // Only the exact name is filled; the MXJ marker stays as text.
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"12.50 面积(m²)[1]+?^$(MXJ|)"});
    EXPECT_EQ(values.Asked, QStringList{"plain M.J* [0.00]"});
}

TEST(DocxText, ValuesAreWrittenAsTypedWithLineBreaks) {
    TFakeValues values;
    // The value holds XML special characters and both CRLF and LF breaks.
    values.Plains["QLR"] = {"A<B> & \"C\"\r\n第二行\n第三行", {}};
    TDocxFillResult r = FillBody(Para(Struck("权利人(QLR|)")), {Owner}, values);
    auto doc = DocumentOf(r.Document);
    TXmlNode* run = doc->Root()->Descendants("w:r").value(0);
    ASSERT_TRUE(run);
    QStringList parts;
    for (TXmlNode* n : run->ChildElements())
        parts.append(n->Name + ":" + n->InnerText());
    // Each line becomes its own w:t separated by w:br, with \r\n counted as a single break, and
    // the special characters come back as the same text.
    EXPECT_EQ(parts, (QStringList{"w:rPr:", "w:t:A<B> & \"C\"", "w:br:", "w:t:第二行",
                                  "w:br:", "w:t:第三行"}));
}

TEST(DocxText, TheFirstSectionsHeaderIsFilledWithTheWholeOption) {
    TFakeValues values;
    values.Plains["QLR"] = {"李四", {}};
    values.Columns["QLR"] = {"x"};
    // Columns is set but never asked: in the header even a marker with a table mode is filled as
    // plain.
    TDocxFillResult r = FillBody(Para(Struck("权利人(QLR|)")), {Owner}, values,
                                 Para(Struck("权利人(QLR|0.00|VU,A)")));
    EXPECT_EQ(ParagraphTexts(r.Document, "word/header1.xml"), QStringList{"李四"});
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"李四"});
    // The header is asked first and gets everything after the first bar as its option; the body
    // marker asks with an empty option.
    EXPECT_EQ(values.Asked, (QStringList{"plain QLR [0.00|VU,A]", "plain QLR []"}));
}

TEST(DocxText, ATemplateWithoutMarkersComesBackByteForByte) {
    // An unstruck marker, no marker, and a struck marker of a field not in the list.
    for (const QString& body :
         {Para(Plain("权利人(QLR|)")), Para(Plain("无标记")), Para(Struck("义务人(YWR|)"))}) {
        QByteArray docx = MakeDocx(body);
        TFakeValues values;
        TDocxFillResult r = FillDocxTemplate(docx, {Owner}, values);
        EXPECT_TRUE(r.Ok);
        EXPECT_FALSE(r.Changed);
        // The bytes must be equal, not merely parse to the same XML.
        EXPECT_EQ(r.Document, docx);
    }
}

// A filled document carries no time of its filling: the same values make the same bytes, so
// that its rendering is found again.
TEST(DocxText, AFilledDocumentIsDatedTheSameWhenever) {
    TFakeValues values;
    values.Plains["QLR"] = {"张三", {}};
    const TDocxFillResult r = FillBody(Para(Struck("权利人(QLR|)")), {Owner}, values);
    ASSERT_TRUE(r.Changed);
    // The result is opened with libzip directly so each entry's stored modification time can be
    // read.
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip does not free the bytes; r.Document keeps them alive while the archive
    // is open.
    zip_source_t* source = zip_source_buffer_create(r.Document.constData(),
                                                    zip_uint64_t(r.Document.size()), 0, &error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(za, nullptr);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    EXPECT_GT(n, 3);
    for (zip_int64_t i = 0; i < n; ++i) {
        // The time as stored: 1980-01-01 00:00, whatever the clock says.
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, zip_uint64_t(i), 0, &st), 0);
        // The stored time has no zone; libzip turns it into epoch seconds through local time and
        // QDateTime turns it back the same way, so the check holds in any zone.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(st.mtime);
        EXPECT_EQ(when.date(), QDate(1980, 1, 1)) << st.name;
        EXPECT_EQ(when.time(), QTime(0, 0)) << st.name;
    }
    zip_discard(za);
    zip_error_fini(&error);
}

TEST(DocxText, DamagedPackagesAreRefusedWithAMessage) {
    QByteArray good = MakeDocx(Para(Struck("权利人(QLR|)")));
    // Half a valid package is expected to give a different message than arbitrary text.
    QByteArray truncated = good.left(good.size() / 2);
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"not a zip", "plain text", "不是 ZIP"},
        {"truncated", truncated, "不是 Word 文档"},
        {"no document", ZipOf({{"word/other.xml", "<a/>"}}), "没有 word/document.xml"},
        {"damaged xml", ZipOf({{"word/document.xml", "<w:document><w:body>"}}), "已损坏"},
        {"doctype", ZipOf({{"word/document.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><x/>"}}),
         "文档类型定义"},
    };
    for (const TCase& c : cases) {
        TFakeValues values;
        TDocxFillResult r = FillDocxTemplate(c.Bytes, {Owner}, values);
        EXPECT_FALSE(r.Ok) << c.Name;
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.Message)))
            << c.Name << ": " << r.Error.toStdString();
    }
}

TEST(DocxText, DocumentKindsAreToldByTheirBytes) {
    EXPECT_EQ(DocumentKindOf(MakeDocx(Para(""))), TDocumentKind::Docx);
    EXPECT_EQ(DocumentKindOf(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12)),
              TDocumentKind::LegacyDoc);
    // A zip without word/document.xml and a PDF header are both Unknown, so being a zip is not
    // enough.
    EXPECT_EQ(DocumentKindOf(ZipOf({{"content.xml", "<a/>"}})), TDocumentKind::Unknown);
    EXPECT_EQ(DocumentKindOf("%PDF-1.4"), TDocumentKind::Unknown);
}

// A solid image with its resolution stored per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
QByteArray Png(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DocxText, APictureFieldBecomesAnEmbeddedInlinePicture) {
    TDocxField photo{"ZP", "照片"};
    TFakeValues values;
    // An empty text with picture bytes asks for an image; 192 x 96 pixels at 96 dpi is 2 x 1
    // inches.
    values.Plains["ZP"] = {QString(), Png(192, 96, 96)};
    TDocxFillResult r =
        FillBody(Para(Plain("照片：") + Struck("照片(ZP|)") + Plain("止")), {photo}, values);
    ASSERT_TRUE(r.Changed);
    TDocxPackage package;
    QString error;
    ASSERT_TRUE(package.Read(r.Document, &error));
    // The picture bytes are stored unchanged under media and linked by an image relationship, with
    // png registered as a content type extension.
    EXPECT_EQ(package.Part("word/media/filora_picture1.png"), values.Plains["ZP"].Picture);
    EXPECT_TRUE(package.Part("[Content_Types].xml").contains("Extension=\"png\""));
    QByteArray rels = package.Part("word/_rels/document.xml.rels");
    EXPECT_TRUE(rels.contains("Target=\"media/filora_picture1.png\""));
    EXPECT_TRUE(rels.contains("relationships/image\""));

    auto doc = DocumentOf(r.Document);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"照片：止"});
    TXmlNode* extent = doc->Root()->Descendants("wp:extent").value(0);
    ASSERT_TRUE(extent);
    // 2 x 1 inches.
    EXPECT_EQ(extent->Attribute("cx"), "1828800");
    EXPECT_EQ(extent->Attribute("cy"), "914400");
    TXmlNode* blip = doc->Root()->Descendants("a:blip").value(0);
    ASSERT_TRUE(blip);
    // The blip's r:embed has to name an Id in the document relationships.
    EXPECT_TRUE(rels.contains(("Id=\"" + blip->Attribute("r:embed") + "\"").toUtf8()));
    // The run that holds the picture must not keep the marker's strike.
    EXPECT_FALSE(blip->Ancestor("w:r")->Child("w:rPr") &&
                 blip->Ancestor("w:r")->Child("w:rPr")->Child("w:strike"));

    // The filled package is read again as a template.
    TDocxFillResult again = FillDocxTemplate(r.Document, {photo}, values);
    EXPECT_TRUE(again.Ok) << again.Error.toStdString();
    // The picture leaves no struck marker behind, so a second fill changes nothing.
    EXPECT_FALSE(again.Changed);
}

TEST(DocxText, AWidePictureIsNarrowedToTheTextWidthAndANullPictureIsText) {
    TDocxField photo{"ZP", "照片"};
    TFakeValues values;
    values.Plains["ZP"] = {QString(), Png(2000, 1000, 100)};  // 20 inches wide
    TDocxFillResult r = FillBody(Para(Struck("照片(ZP|)")), {photo}, values);
    auto doc = DocumentOf(r.Document);
    TXmlNode* extent = doc->Root()->Descendants("wp:extent").value(0);
    ASSERT_TRUE(extent);
    // A4 less 2 x 1134 twips of margins.
    qint64 width = (11906 - 2 * 1134) * 635LL;
    // 11906 - 2268 = 9638 twips, at 635 EMU per twip 6120130 EMU; the height keeps the 2:1 ratio,
    // 3060065.
    EXPECT_EQ(extent->Attribute("cx").toLongLong(), width);
    EXPECT_EQ(extent->Attribute("cy").toLongLong(), width / 2);

    // Text with no picture bytes is written as text even for a picture field.
    values.Plains["ZP"] = {"（无照片）", {}};
    r = FillBody(Para(Struck("照片(ZP|)")), {photo}, values);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"（无照片）"});

    // Bytes that are not an image give neither a picture nor text, leaving only the plain text
    // after the marker.
    values.Plains["ZP"] = {QString(), "not a picture"};
    r = FillBody(Para(Struck("照片(ZP|)") + Plain("后")), {photo}, values);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"后"});
}

}  // namespace
