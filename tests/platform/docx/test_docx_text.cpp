#include <QBuffer>
#include <QImage>

#include "docx_test_support.h"

namespace {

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
    EXPECT_EQ(values.Asked, QStringList{"plain QLR []"});

    // The value keeps the marker's formatting without the strike; "ab" and "cd" keep theirs.
    auto doc = DocumentOf(r.Document);
    QStringList runs;
    for (TXmlNode* run : doc->Root()->Descendants("w:r")) {
        TXmlNode* rPr = run->Child("w:rPr");
        QString format = rPr && rPr->Child("w:strike") ? "S" : "";
        format += rPr && rPr->Child("w:b") ? "B" : "";
        runs.append(run->InnerText() + "/" + format);
    }
    EXPECT_EQ(runs, (QStringList{"甲方：/", "ab/SB", "张三/B", "cd/SB", "。/"}));
}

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
    for (const TCase& c : cases) {
        TFakeValues values;
        values.Plains["QLR"] = {"V", {}};
        TDocxFillResult r = FillBody(c.Body, {Owner}, values);
        EXPECT_EQ(ParagraphTexts(r.Document), QStringList{c.Expected}) << c.Name;
    }
}

TEST(DocxText, DescriptionsAndNamesAreMatchedLiterally) {
    TDocxField field{"M.J*", "面积(m²)[1]+?^$"};
    TFakeValues values;
    values.Plains["M.J*"] = {"12.50", {}};
    TDocxFillResult r = FillBody(
        Para(Struck("面积(m²)[1]+?^$(M.J*|0.00)") + Plain(" ") + Struck("面积(m²)[1]+?^$(MXJ|)")),
        {field}, values);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"12.50 面积(m²)[1]+?^$(MXJ|)"});
    EXPECT_EQ(values.Asked, QStringList{"plain M.J* [0.00]"});
}

TEST(DocxText, ValuesAreWrittenAsTypedWithLineBreaks) {
    TFakeValues values;
    values.Plains["QLR"] = {"A<B> & \"C\"\r\n第二行\n第三行", {}};
    TDocxFillResult r = FillBody(Para(Struck("权利人(QLR|)")), {Owner}, values);
    auto doc = DocumentOf(r.Document);
    TXmlNode* run = doc->Root()->Descendants("w:r").value(0);
    ASSERT_TRUE(run);
    QStringList parts;
    for (TXmlNode* n : run->ChildElements())
        parts.append(n->Name + ":" + n->InnerText());
    EXPECT_EQ(parts, (QStringList{"w:rPr:", "w:t:A<B> & \"C\"", "w:br:", "w:t:第二行",
                                  "w:br:", "w:t:第三行"}));
}

TEST(DocxText, TheFirstSectionsHeaderIsFilledWithTheWholeOption) {
    TFakeValues values;
    values.Plains["QLR"] = {"李四", {}};
    values.Columns["QLR"] = {"x"};
    TDocxFillResult r = FillBody(Para(Struck("权利人(QLR|)")), {Owner}, values,
                                 Para(Struck("权利人(QLR|0.00|VU,A)")));
    EXPECT_EQ(ParagraphTexts(r.Document, "word/header1.xml"), QStringList{"李四"});
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"李四"});
    EXPECT_EQ(values.Asked, (QStringList{"plain QLR [0.00|VU,A]", "plain QLR []"}));
}

TEST(DocxText, ATemplateWithoutMarkersComesBackByteForByte) {
    for (const QString& body :
         {Para(Plain("权利人(QLR|)")), Para(Plain("无标记")), Para(Struck("义务人(YWR|)"))}) {
        QByteArray docx = MakeDocx(body);
        TFakeValues values;
        TDocxFillResult r = FillDocxTemplate(docx, {Owner}, values);
        EXPECT_TRUE(r.Ok);
        EXPECT_FALSE(r.Changed);
        EXPECT_EQ(r.Document, docx);
    }
}

TEST(DocxText, DamagedPackagesAreRefusedWithAMessage) {
    QByteArray good = MakeDocx(Para(Struck("权利人(QLR|)")));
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
    EXPECT_EQ(DocumentKindOf(ZipOf({{"content.xml", "<a/>"}})), TDocumentKind::Unknown);
    EXPECT_EQ(DocumentKindOf("%PDF-1.4"), TDocumentKind::Unknown);
}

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
    values.Plains["ZP"] = {QString(), Png(192, 96, 96)};
    TDocxFillResult r =
        FillBody(Para(Plain("照片：") + Struck("照片(ZP|)") + Plain("止")), {photo}, values);
    ASSERT_TRUE(r.Changed);
    TDocxPackage package;
    QString error;
    ASSERT_TRUE(package.Read(r.Document, &error));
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
    EXPECT_TRUE(rels.contains(("Id=\"" + blip->Attribute("r:embed") + "\"").toUtf8()));
    EXPECT_FALSE(blip->Ancestor("w:r")->Child("w:rPr") &&
                 blip->Ancestor("w:r")->Child("w:rPr")->Child("w:strike"));

    // The filled package is read again as a template.
    TDocxFillResult again = FillDocxTemplate(r.Document, {photo}, values);
    EXPECT_TRUE(again.Ok) << again.Error.toStdString();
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
    EXPECT_EQ(extent->Attribute("cx").toLongLong(), width);
    EXPECT_EQ(extent->Attribute("cy").toLongLong(), width / 2);

    values.Plains["ZP"] = {"（无照片）", {}};
    r = FillBody(Para(Struck("照片(ZP|)")), {photo}, values);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"（无照片）"});

    values.Plains["ZP"] = {QString(), "not a picture"};
    r = FillBody(Para(Struck("照片(ZP|)") + Plain("后")), {photo}, values);
    EXPECT_EQ(ParagraphTexts(r.Document), QStringList{"后"});
}

}  // namespace
