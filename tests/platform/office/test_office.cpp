/*
 * Tests TOfficeRenderer against an installed LibreOffice. A DOCX template is filled by
 * FillDocxTemplate, rendered to PDF and read back with pdftotext. A legacy .doc is converted to
 * DOCX and filled. A kept-warm instance renders several documents in turn. The fixture skips each
 * test when soffice or pdftotext is missing, points the renderer's cache at a temporary folder,
 * and clears FILORA_SOFFICE before and after so that one test's override does not reach the next.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "docx_fixture.h"
#include "platform/docx/docx_fill.h"
#include "platform/office/office_renderer.h"
#include "test_support.h"

namespace {

// Fills the QLR field with names holding <, & and >, which must come through XML and PDF
// unchanged; any other field gets one fixed second value, and every column yields the same three
// rows.
class TValues : public TDocxValueSource {
  public:
    TDocxValue Plain(const QString& field, const QString&) override {
        return {field == "QLR" ? "张三 <&> 李四" : "第二份", {}};
    }
    QStringList Column(const QString&, const QString&) override { return {"甲", "乙", "丙"}; }
};

QString PdfText(const QString& pdf) {
    // The output argument "-" makes pdftotext write the text to standard output, which RunProgram
    // captures.
    TProgramRun run = RunProgram("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    return run.Out;
}

class OfficeRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        qunsetenv("FILORA_SOFFICE");
        if (!TOfficeRenderer::Available())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        TOfficeRenderer::SetCacheFolder(Cache_.Path("office"));
    }
    void TearDown() override {
        // Stops the warm instance that one test starts, so it does not outlive the test.
        TOfficeRenderer::KeepWarm(false);
        qunsetenv("FILORA_SOFFICE");
    }

    QByteArray Filled(const QString& field) {
        TValues values;
        // One struck-through run holds the given field and a one-cell table holds the column L, so
        // the PDF shows both a plain value and the three column values.
        QByteArray docx = MakeDocx(
            "<w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>权利人(" + field +
            "|)</w:t></w:r></w:p>"
            "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol "
            "w:w=\"3000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:rPr><w:strike/></w:rPr>"
            "<w:t>列(L||VU,)</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
        TDocxFillResult r = FillDocxTemplate(docx, {{field, "权利人"}, {"L", "列"}}, values);
        EXPECT_TRUE(r.Ok && r.Changed) << r.Error.toStdString();
        return r.Document;
    }

    TTempFolder Cache_;
};

TEST_F(OfficeRenderer, AFilledDocumentRendersToPdfOnceAndThenComesFromTheCache) {
    QByteArray docx = Filled("QLR");
    QString pdf, error;
    ASSERT_TRUE(TOfficeRenderer::RenderPdf(docx, &pdf, &error)) << error.toStdString();
    QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("张三 <&> 李四")) << text.toStdString();
    for (const char* v : {"甲", "乙", "丙"})
        EXPECT_TRUE(text.contains(v)) << v;
    EXPECT_TRUE(pdf.startsWith(Cache_.Path("office")));
    // No work folder is left behind.
    EXPECT_EQ(QDir(Cache_.Path("office")).entryList({"work-*"}, QDir::Dirs).size(), 0);

    // The same content again needs no LibreOffice at all.
    qputenv("FILORA_SOFFICE", "/nonexistent/soffice");
    QString again;
    // The identical document is found in the cache and gives the same path, although soffice now
    // points at a program that does not exist.
    ASSERT_TRUE(TOfficeRenderer::RenderPdf(docx, &again, &error)) << error.toStdString();
    EXPECT_EQ(again, pdf);
    // Other content does, and says what is missing.
    EXPECT_FALSE(TOfficeRenderer::Available());
    // Changing the field to X changes the document, so it misses the cache and fails with an error
    // that names LibreOffice.
    EXPECT_FALSE(TOfficeRenderer::RenderPdf(Filled("X"), &again, &error));
    EXPECT_TRUE(error.contains("LibreOffice")) << error.toStdString();
}

TEST_F(OfficeRenderer, ALegacyDocBecomesADocxThatFills) {
    // The .doc is made by LibreOffice from a template.
    QByteArray docx =
        MakeDocx("<w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>权利人(QLR|)</w:t></w:r></w:p>");
    Cache_.Write("t.docx", docx);
    // The -env:UserInstallation option gives this soffice run its own profile inside the temporary
    // folder.
    TProgramRun made = RunProgram(
        TOfficeRenderer::SofficeProgram(),
        {"-env:UserInstallation=file://" + Cache_.Path("profile-doc"), "--headless", "--norestore",
         "--convert-to", "doc:MS Word 97", "--outdir", Cache_.Path(), Cache_.Path("t.docx")});
    QFile doc(Cache_.Path("t.doc"));
    // When no .doc appeared, the soffice output is shown with the failure.
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << made.Out.toStdString() << made.Err.toStdString();
    QByteArray legacy = doc.readAll();
    ASSERT_EQ(DocumentKindOf(legacy), TDocumentKind::LegacyDoc);

    QByteArray converted;
    QString error;
    ASSERT_TRUE(TOfficeRenderer::ConvertToDocx(legacy, &converted, &error)) << error.toStdString();
    EXPECT_EQ(DocumentKindOf(converted), TDocumentKind::Docx);
    TValues values;
    TDocxFillResult r = FillDocxTemplate(converted, {{"QLR", "权利人"}}, values);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.Changed);
}

TEST_F(OfficeRenderer, AWarmInstanceRendersOneDocumentAfterAnother) {
    // Three documents differing in their field go through one warm instance; QLR is filled with
    // the names, and A and B with the second value.
    TOfficeRenderer::KeepWarm(true);
    for (const char* field : {"QLR", "A", "B"}) {
        QString pdf, error;
        ASSERT_TRUE(TOfficeRenderer::RenderPdf(Filled(field), &pdf, &error))
            << field << ": " << error.toStdString();
        EXPECT_TRUE(PdfText(pdf).contains(field[0] == 'Q' ? "张三" : "第二份")) << field;
    }
}

}  // namespace
