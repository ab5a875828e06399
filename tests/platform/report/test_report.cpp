/*
 * Tests TReport from template to output. LoadTemplate and LoadStoredTemplate must refuse bad or
 * oversized templates with a result code and a message. Generate lays bands out over pages from
 * TDBPipeline data sets, and pages are painted, written as PDF and printed. Each test loads a
 * template, adds its pipelines, calls Generate, and then reads PageCount, PageTexts, page items or
 * rendered images. Templates come from ReportXml, by default a 100 × 60 mm page with 5 mm margins
 * and the pipeline main.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "report_fixtures.h"
#include "test_support.h"

namespace {

// Spliced into each text element as %1, so every item is set in the same named font.
const QString kFont = QStringLiteral("font=\"WenQuanYi Micro Hei\"");

// Joins the texts of all pages in page order, for checks that do not care where page breaks fall.
QStringList AllTexts(const TReport& r) {
    QStringList all;
    for (int i = 0; i < r.PageCount(); ++i)
        all += r.PageTexts(i);
    return all;
}

// ---- loading ---------------------------------------------------------------------------------

TEST(ReportLoad, RefusedTemplatesSayWhy) {
    // Ten thousand one-millimetre bands, far past the limit whose 1000 the message must name.
    QString tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand += "<band kind=\"detail\" height=\"1\"/>\n";
    // On A4, 297 mm less two 10 mm margins leaves 277, so a 280 band fails, and a 100 header plus
    // a 100 footer leave 77 for an 80 band. On the default page 50 mm can be printed, so a 30
    // header plus a 40 child band do not fit.
    const QString a4 = "paper=\"A4\" margin-top=\"10\" margin-bottom=\"10\"";
    // Each case pairs input bytes with the expected result and a fragment the message must
    // contain: non-XML and older binary bytes count as legacy, wrong but parseable XML as damaged,
    // and size limits as too large.
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        TReportLoadResult Result;
        QString Message;  // a part of the message
    } cases[] = {
        {"not xml", "hello, report", TReportLoadResult::LegacyFormat, "不是 XML"},
        {"streamed objects", QByteArray("TPF0\x09TReport\x06Report", 18),
         TReportLoadResult::LegacyFormat, "旧版"},
        {"empty", "  \n", TReportLoadResult::Damaged, "空"},
        {"bad nesting",
         "<report>\n<band kind=\"detail\" height=\"5\">\n<text>a</txt>\n</band></report>",
         TReportLoadResult::Damaged, "第 3 行"},
        {"other root", "<html/>", TReportLoadResult::Damaged, "不是 report"},
        {"unknown object", ReportXml("<band kind=\"detail\" height=\"5\"><circle/></band>"),
         TReportLoadResult::Damaged, "circle"},
        {"bad number", ReportXml("<band kind=\"detail\" height=\"五\"/>"),
         TReportLoadResult::Damaged, "height"},
        {"group without field", ReportXml("<band kind=\"groupheader\" height=\"5\"/>"),
         TReportLoadResult::Damaged, "group"},
        {"ten thousand bands", ReportXml(tenThousand), TReportLoadResult::TooLarge, "1000"},
        {"band taller than the page", ReportXml("<band kind=\"detail\" height=\"280\"/>", a4),
         TReportLoadResult::Damaged, "280"},
        {"band beside header and footer too tall",
         ReportXml("<band kind=\"pageheader\" height=\"100\"/><band kind=\"pagefooter\" "
                   "height=\"100\"/><band kind=\"detail\" height=\"80\"/>",
                   a4),
         TReportLoadResult::Damaged, "可打印高度"},
        {"child band too tall",
         ReportXml("<band kind=\"pageheader\" height=\"30\"/><band kind=\"detail\" height=\"5\">"
                   "<subreport pipeline=\"d\"><band kind=\"detail\" height=\"40\"/></subreport>"
                   "</band>"),
         TReportLoadResult::Damaged, "40"},
        {"too big", QByteArray(kMaxTemplateBytes + 1, ' '), TReportLoadResult::TooLarge, "16 MB"},
    };
    // A fresh report for each case, so no earlier load affects the result.
    for (const TCase& c : cases) {
        TReport report;
        QString error;
        EXPECT_EQ(report.LoadTemplate(c.Bytes, &error), c.Result) << c.Name;
        EXPECT_TRUE(error.contains(c.Message)) << c.Name << ": " << error.toStdString();
    }
}

TEST(ReportLoad, NestingOfSubreportsIsBounded) {
    QString xml = "<band kind=\"detail\" height=\"1\"/>";
    // Wraps a one-millimetre band in subreports kMaxSubreportDepth + 1 times, one level past the
    // limit, each with its own pipeline p0, p1 and so on.
    for (int i = 0; i <= kMaxSubreportDepth; ++i)
        xml = QString(
                  "<band kind=\"detail\" height=\"1\"><subreport pipeline=\"p%1\">%2"
                  "</subreport></band>")
                  .arg(i)
                  .arg(xml);
    TReport report;
    QString error;
    // Too deep a nesting is reported as TooLarge, not as Damaged.
    EXPECT_EQ(report.LoadTemplate(ReportXml(xml), &error), TReportLoadResult::TooLarge);
    EXPECT_TRUE(error.contains("嵌套")) << error.toStdString();
}

TEST(ReportLoad, StoredTemplatesSkipTheirHeader) {
    const QByteArray xml = ReportXml("<band kind=\"title\" height=\"10\"/>");
    // StoredTemplate puts kStoredHeaderBytes of header before the XML, so the stored size is
    // exactly that plus the XML's size.
    const QByteArray stored = TReport::StoredTemplate(xml);
    EXPECT_EQ(stored.size(), kStoredHeaderBytes + xml.size());
    EXPECT_TRUE(TReport::IsStoredTemplate(stored));
    TReport report;
    QString error;
    EXPECT_EQ(report.LoadStoredTemplate(stored, &error), TReportLoadResult::Ok);
    EXPECT_EQ(report.Bands(), QStringList{"title height=10 pipeline=main"});

    // Another engine's header before its own binary form.
    QByteArray legacy(kStoredHeaderBytes, '\x01');
    legacy += QByteArray("TPF0\x0bTppReport", 15);
    EXPECT_EQ(report.LoadStoredTemplate(legacy, &error), TReportLoadResult::LegacyFormat);
    // The stored bytes cut to 999 are Damaged, and the message must name 1000.
    EXPECT_EQ(report.LoadStoredTemplate(stored.left(999), &error), TReportLoadResult::Damaged);
    EXPECT_TRUE(error.contains("1000")) << error.toStdString();
    // A refused template leaves the one loaded before.
    EXPECT_EQ(report.Bands(), QStringList{"title height=10 pipeline=main"});
}

TEST(ReportLoad, BandsAndFieldReferencesForACheck) {
    TReport report;
    LoadOrFail(report, ReportXml(R"(
<band kind="groupheader" height="6" group="Town"><field name="Town"/></band>
<band kind="detail" height="6" stretch="true">
  <field name="Name"/><field pipeline="Case" name="CaseNo"/><field name="name"/>
  <subreport pipeline="Parcels" behaviour="section">
    <band kind="detail" height="5"><field name="Area"/></band>
  </subreport>
</band>)"));
    // Each line gives kind, height and pipeline, then group or stretch. A subreport line names its
    // behaviour, and each nesting level indents two spaces, its bands taking the subreport's
    // pipeline.
    EXPECT_EQ(report.Bands(), (QStringList{"groupheader height=6 pipeline=main group=Town",
                                           "detail height=6 pipeline=main stretch",
                                           "  subreport section pipeline=Parcels",
                                           "    detail height=5 pipeline=Parcels"}));
    // References come in template order as pipeline.field, with unqualified ones under the
    // report's main pipeline; Name and name both appear, so letter case is kept.
    EXPECT_EQ(report.FieldReferences(),
              (QStringList{"main.Town", "main.Name", "Case.CaseNo", "main.name", "Parcels.Area"}));
    EXPECT_TRUE(report.HasSectionSubreport());
}

TEST(ReportLoad, TheDocumentedExampleLoads) {
    // The full example in the project documentation must load with its 10 bands and 7 field
    // references. It runs from the first <?xml after that heading to the next code fence.
    QFile doc(SourceDir() + "/docs/report-templates.md");
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    const qsizetype start = text.indexOf("<?xml", text.indexOf("## A full example"));
    const qsizetype end = text.indexOf("```", start);
    // indexOf gives −1 when a marker is missing, which this assertion catches.
    ASSERT_GT(start, 0);
    TReport report;
    LoadOrFail(report, text.mid(start, end - start).toUtf8());
    EXPECT_EQ(report.Bands().size(), 10);
    EXPECT_EQ(report.FieldReferences(),
              (QStringList{"Case.CaseNo", "Parcel.Town", "Parcel.ParcelNo", "Parcel.Location",
                           "Parcel.Area", "Case.Seal", "Owner.Name"}));
}

// ---- generating ------------------------------------------------------------------------------

// A4 with a page header and a footer that counts pages, one 8 mm detail per row: 32 rows a page.
QByteArray ListXml() {
    // A4 is 297 mm: less the 10 mm margins that leaves 277, less the 10 mm header and footer 257,
    // and 257 / 8 = 32.1 gives 32 detail rows. The pipeline is named List.
    return ReportXml(QString(R"(
<band kind="pageheader" height="10"><text %1 width="50" height="8">宗地清单</text></band>
<band kind="detail" height="8"><field %1 name="Name" width="60" height="8"/></band>
<band kind="pagefooter" height="10"><var %1 kind="pageof" width="60" height="8"/></band>)")
                         .arg(kFont),
                     "paper=\"A4\" margin-top=\"10\" margin-bottom=\"10\" pipeline=\"List\"");
}

TEST(ReportGenerate, DetailOverflowsOntoPagesOfTheDataSetsView) {
    QList<QVariantList> rows;
    for (int i = 1; i <= 70; ++i)
        rows.append({QString("宗地%1").arg(i), i});
    // 70 rows are filtered to Id ≤ 60 and the cursor is moved to record 5. The report must print
    // the filtered view, 32 rows then 28, and leave the cursor where it was.
    auto ds = MakeData({"Name", "Id:int"}, rows);
    ds->SetFilter("Id <= 60");
    ds->SetFiltered(true);
    ds->SetRecNo(5);
    TDBPipeline list("list", ds.get());  // matched without regard to case
    TReport report;
    LoadOrFail(report, ListXml());
    report.AddPipeline(&list);
    report.Generate();
    ASSERT_EQ(report.PageCount(), 2);
    const QStringList first = report.PageTexts(0), second = report.PageTexts(1);
    EXPECT_EQ(first.front(), "宗地清单");
    EXPECT_EQ(first.back(), "第 1 页 共 2 页");
    EXPECT_EQ(second.back(), "第 2 页 共 2 页");
    // 32 detail rows plus the page header and footer texts.
    EXPECT_EQ(first.size(), 32 + 2);
    EXPECT_EQ(first[1], "宗地1");
    EXPECT_EQ(second[1], "宗地33");
    EXPECT_EQ(second[second.size() - 2], "宗地60");
    EXPECT_EQ(ds->RecNo(), 5);  // the cursor did not move

    // After sorting descending, the same report regenerates with the highest Id first.
    ds->SetSort("Id DESC");
    report.Generate();
    EXPECT_EQ(report.PageTexts(0)[1], "宗地60");
}

TEST(ReportGenerate, GroupHeadersAndFootersBreakOnTheirField) {
    auto ds = MakeData({"Town", "Name"},
                       {{"甲镇", "a"}, {"甲镇", "b"}, {"乙镇", "c"}, {"丙镇", "d"}, {"丙镇", "e"}});
    TDBPipeline main("main", ds.get());
    // The group header names town and the group footer Town; both must break on the field Town, so
    // group names match without regard to case.
    const QString bands = QString(R"(
<band kind="groupheader" height="6" group="town" %2><field %1 name="Town" width="40" height="6"/></band>
<band kind="detail" height="6"><field %1 name="Name" width="40" height="6"/></band>
<band kind="groupfooter" height="6" group="Town"><text %1 width="40" height="6">小计</text></band>
<band kind="summary" height="6"><text %1 width="40" height="6">合计</text></band>)");
    const QString pageBands = QString(R"(
<band kind="pageheader" height="6"><field %1 name="Town" width="40" height="6"/></band>
<band kind="pagefooter" height="6"><field %1 name="Name" width="40" height="6"/></band>)");
    TReport report;
    LoadOrFail(report, ReportXml(bands.arg(kFont, "")));
    report.AddPipeline(&main);
    report.Generate();
    // Each group prints its header, rows and footer in turn, and the summary comes once at the
    // end.
    EXPECT_EQ(AllTexts(report), (QStringList{"甲镇", "a", "b", "小计", "乙镇", "c", "小计", "丙镇",
                                             "d", "e", "小计", "合计"}));
    // A new page for each town; the page header shows the row the page starts with, the
    // footer the last row printed on it.
    LoadOrFail(report, ReportXml(bands.arg(kFont, "newpage=\"true\"") + pageBands.arg(kFont)));
    report.Generate();
    ASSERT_EQ(report.PageCount(), 3);
    // Page one: page header, group header, rows a and b, subtotal, then the footer showing b.
    EXPECT_EQ(report.PageTexts(0), (QStringList{"甲镇", "甲镇", "a", "b", "小计", "b"}));
    EXPECT_EQ(report.PageTexts(1), (QStringList{"乙镇", "乙镇", "c", "小计", "c"}));
    EXPECT_EQ(report.PageTexts(2).last(), "e");
}

TEST(ReportGenerate, ChildSubreportPrintsTheRowsLinkedToItsMasterRow) {
    auto masters = MakeData({"Id:int", "Owner"}, {{1, "张三"}, {2, "李四"}, {3, "王五"}});
    // Keys compare as numbers: "1.0" belongs to the master row 1.
    auto parcels = MakeData({"OwnerId", "Parcel"}, {{"1", "P-11"}, {"2", "P-21"}, {"1.0", "P-12"}});
    TDBPipeline owner("Owner", masters.get()), parcel("Parcel", parcels.get());
    // Links parcel to owner by Id = OwnerId. Each master row prints only its matching children in
    // data set order, so P-12 follows P-11.
    parcel.SetMasterLink(&owner, "Id", "OwnerId");
    TReport report;
    LoadOrFail(report, ReportXml(QString(R"(
<band kind="detail" height="6">
  <field %1 name="Owner" width="30" height="6"/>
  <subreport pipeline="parcel" left="30" top="6">
    <band kind="detail" height="5"><field %1 name="Parcel" width="30" height="5"/></band>
  </subreport>
</band>)")
                                     .arg(kFont),
                                 "paper=\"A4\" pipeline=\"owner\""));
    report.AddPipeline(&owner);
    report.AddPipeline(&parcel);
    report.Generate();
    EXPECT_EQ(AllTexts(report), (QStringList{"张三", "P-11", "P-12", "李四", "P-21", "王五"}));
    // Child rows stand below their master row, at the subreport's place.
    const auto& items = report.Page(0).Items;
    // The 10 is the page's left margin, as none is given, plus the subreport's left of 30. The
    // first child stands 6 mm below its master, matching top="6", and the next master starts 5 mm,
    // one child band, below the last child.
    EXPECT_DOUBLE_EQ(items[1].Rect.left(), 10 + 30);
    EXPECT_DOUBLE_EQ(items[1].Rect.top(), items[0].Rect.top() + 6);
    EXPECT_DOUBLE_EQ(items[3].Rect.top(), items[2].Rect.top() + 5);

    // Blank forms for a master without rows, then no link: every row under every master.
    report.SetNoDataBlank();
    report.Generate();
    // The first five texts are the linked rows as before; the third owner has no parcels, so a
    // blank child band prints an empty field after that owner's name.
    EXPECT_EQ(AllTexts(report).mid(5), (QStringList{"王五", ""}));
    parcel.SetMasterLink(nullptr, {}, {});
    report.Generate();
    // Without a link every master prints all three parcels: 3 + 3 × 3 = 12 texts.
    EXPECT_EQ(AllTexts(report).size(), 3 + 3 * 3);
}

TEST(ReportGenerate, SectionSubreportStartsItsOwnPages) {
    auto cases = MakeData({"No"}, {{"K1"}});
    auto owners = MakeData({"Owner"}, {{"张三"}, {"李四"}});
    TDBPipeline c("Case", cases.get()), o("Owners", owners.get());
    TReport report;
    LoadOrFail(report, ReportXml(QString(R"(
<band kind="pageheader" height="6"><text %1 width="30" height="6">主表</text></band>
<band kind="detail" height="6"><field %1 name="No" width="30" height="6"/>
  <subreport pipeline="Owners" behaviour="section">
    <band kind="pageheader" height="6"><text %1 width="30" height="6">权利人</text></band>
    <band kind="detail" height="6"><field %1 name="Owner" width="30" height="6"/></band>
  </subreport>
</band>
<band kind="summary" height="6"><text %1 width="30" height="6">完</text></band>)")
                                     .arg(kFont),
                                 "paper=\"A4\" pipeline=\"Case\""));
    report.AddPipeline(&c);
    report.AddPipeline(&o);
    report.Generate();
    // The section subreport breaks out of the main flow. Page 1 has the main header and K1, page 2
    // the subreport's own header and owners, and page 3 returns to the main header for the
    // summary.
    ASSERT_EQ(report.PageCount(), 3);
    EXPECT_EQ(report.PageTexts(0), (QStringList{"主表", "K1"}));
    EXPECT_EQ(report.PageTexts(1), (QStringList{"权利人", "张三", "李四"}));
    EXPECT_EQ(report.PageTexts(2), (QStringList{"主表", "完"}));
}

TEST(ReportGenerate, NoDataGivesTheBlankFormOrNoPages) {
    auto ds = MakeData({"Name"}, {});
    TDBPipeline main("main", ds.get());
    const QString bands = QString(R"(
<band kind="title" height="8"><text %1 width="40" height="8">申请表</text></band>
<band kind="detail" height="8"><text %1 width="20" height="8">姓名</text>
  <field %1 name="Name" left="20" width="40" height="8" border="all"/></band>)")
                              .arg(kFont);
    TReport report;
    LoadOrFail(report, ReportXml(bands));
    report.AddPipeline(&main);
    report.Generate();
    // With no rows and no blank-form setting there are no pages, and WritePdf then fails with a
    // message.
    EXPECT_EQ(report.PageCount(), 0);
    QString error;
    EXPECT_FALSE(report.WritePdf(QDir::temp().filePath("filora-none.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());

    // SetNoDataBlank prints the form once, with the field empty.
    report.SetNoDataBlank();
    report.Generate();
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_EQ(report.PageTexts(0), (QStringList{"申请表", "姓名", ""}));
}

TEST(ReportGenerate, FieldsPrintThroughTheirDisplayFormat) {
    auto ds =
        MakeData({"Day:date", "Area:float", "Name"}, {{QDate(2024, 3, 5), 1234.5, "A<B & C"}});
    TDBPipeline main("main", ds.get());
    // In yyyy年mm月dd日 the mm stands for the month. #,##0.00 groups thousands and keeps two
    // decimals, and an empty format prints the plain value.
    struct TCase {
        QString Field, Format, Expected;
    } cases[] = {
        {"Day", "yyyy年mm月dd日", "2024年03月05日"},
        {"Day", "", "2024-03-05"},
        {"Area", "#,##0.00", "1,234.50"},
        {"Area", "", "1234.5"},
        {"Name", "", "A<B & C"},
        {"Name", "%s %s", "A<B & C"},  // a format that fails prints the plain value
    };
    for (const TCase& c : cases) {
        TReport report;
        // The format is HTML-escaped because it sits inside an XML attribute; the value A<B & C
        // must still come out unescaped.
        LoadOrFail(report, ReportXml(QString("<band kind=\"detail\" height=\"8\"><field %1 "
                                             "name=\"%2\" format=\"%3\" width=\"60\" "
                                             "height=\"8\"/></band>")
                                         .arg(kFont, c.Field, c.Format.toHtmlEscaped())));
        // The one pipeline is added to each new report in turn.
        report.AddPipeline(&main);
        report.Generate();
        ASSERT_EQ(report.PageCount(), 1);
        EXPECT_EQ(report.PageTexts(0), QStringList{c.Expected})
            << c.Field.toStdString() << " " << c.Format.toStdString();
    }
}

TEST(ReportGenerate, UnknownPipelinesAndFieldsAreNamed) {
    auto ds = MakeData({"Name"}, {{"x"}});
    TDBPipeline main("main", ds.get());
    TReport report;
    LoadOrFail(report, ReportXml("<band kind=\"detail\" height=\"8\"><field name=\"Nome\" "
                                 "width=\"20\" height=\"8\"/></band>"));
    // Without a pipeline named main Generate throws. With it, the misspelt field Nome must be
    // named in the exception, and no pages remain.
    EXPECT_THROW(report.Generate(), std::runtime_error);  // no pipeline "main"
    report.AddPipeline(&main);
    try {
        report.Generate();
        FAIL() << "an unknown field generated";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Nome")) << e.what();
    }
    EXPECT_EQ(report.PageCount(), 0);
}

TEST(ReportGenerate, PagesAreBounded) {
    QList<QVariantList> rows;
    // kMaxReportPages + 1 rows of a 40 mm band. The default page prints 50 mm, so one row fits per
    // page and the report would need one page more than the limit.
    for (int i = 0; i <= kMaxReportPages; ++i)
        rows.append(QVariantList{i});
    auto ds = MakeData({"Id:int"}, rows);
    TDBPipeline main("main", ds.get());
    TReport report;
    LoadOrFail(report, ReportXml("<band kind=\"detail\" height=\"40\"/>"));
    report.AddPipeline(&main);
    try {
        report.Generate();
        FAIL() << "generated more than the page limit";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::number(kMaxReportPages)));
    }
}

const QString kWrapBand = R"(
<band kind="detail" height="6" stretch="true">
  <field %1 name="Name" width="30" height="6" wrap="true" border="all"/>
  <field %1 name="Id" left="30" width="15" height="6" border="all" align="right"/>
</band>)";

TEST(ReportGenerate, WrappedTextStretchesItsBand) {
    const QString memo = "本宗地位于城关镇东街，四至清楚，界址点经实地测量确认无误。";
    // A memo that wraps onto several lines, a short name, and the memo repeated 100 times, longer
    // than any page.
    auto ds = MakeData({"Name:memo", "Id:int"}, {{memo, 1}, {"短", 2}, {memo.repeated(100), 3}});
    TDBPipeline main("main", ds.get());
    TReport report;
    LoadOrFail(report, ReportXml(kWrapBand.arg(kFont)));
    report.AddPipeline(&main);
    report.Generate();
    const auto& items = report.Page(0).Items;
    ASSERT_GE(items.size(), 4u);
    // Items come in band order, Name then Id for each row, so 0 and 1 are the first row and 2 the
    // second.
    const TReportItem &memoItem = items[0], &idItem = items[1], &shortItem = items[2];
    EXPECT_GT(memoItem.Lines.size(), 1);
    // The wrapped lines joined give the memo back, so wrapping loses no characters.
    EXPECT_EQ(memoItem.Lines.join(""), memo);
    EXPECT_GT(memoItem.Rect.height(), 6);
    // The cell beside it grows with the band, and the next row starts below it.
    EXPECT_DOUBLE_EQ(idItem.Rect.height(), memoItem.Rect.height());
    EXPECT_DOUBLE_EQ(shortItem.Rect.top(), memoItem.Rect.bottom());
    EXPECT_EQ(shortItem.Lines, QStringList{"短"});
    // Text longer than a page is cut at the page's end, never paged on for ever.
    EXPECT_EQ(report.PageCount(), 2);
    const auto& last = report.Page(1).Items;
    // The paper is 60 mm with a 5 mm bottom margin, so nothing may end below 55 mm; the 1e-6
    // allows for rounding.
    EXPECT_LE(last[0].Rect.bottom(), 60 - 5 + 1e-6);
    ExpectLooksLikeReference(RenderPage(report, 0), "wrap_stretch");
}

TEST(ReportGenerate, ImagesFromFieldsAreDataAndEmbeddedOnesAreForm) {
    // Encodes a solid image as PNG bytes, used both as a blob value and, in base64, as an embedded
    // image.
    auto png = [](QColor colour, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    auto ds = MakeData({"Photo:blob"}, {{png(Qt::blue, 20, 10)}, {QVariant()}});
    TDBPipeline main("main", ds.get());
    TReport report;
    LoadOrFail(report,
               ReportXml(QString("<band kind=\"detail\" height=\"20\">"
                                 "<image width=\"10\" height=\"10\">%1</image>"
                                 "<image name=\"Photo\" left=\"20\" width=\"40\" height=\"10\"/>"
                                 "</band>")
                             .arg(QString::fromLatin1(png(Qt::red, 4, 4).toBase64()))));
    report.AddPipeline(&main);
    report.Generate();
    const auto& items = report.Page(0).Items;
    // The embedded image appears on both rows and the photo on the first only, because the null
    // blob prints nothing.
    ASSERT_EQ(items.size(), 3u);  // the second row has no photo
    // Data is false for the embedded image and true for the field image, whose picture keeps the
    // 20 × 10 pixels of the blob.
    EXPECT_FALSE(items[0].Data);
    EXPECT_EQ(items[0].Picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(items[1].Data);
    EXPECT_EQ(items[1].Picture.size(), QSize(20, 10));
    EXPECT_FALSE(items[2].Data);
}

// ---- painting --------------------------------------------------------------------------------

QByteArray FormXml() {
    // A red filled rectangle, rules, a static caption and bordered data fields.
    return ReportXml(QString(R"(
<band kind="title" height="12">
  <rect left="0" top="0" width="90" height="10" pen="0.5" fill="#ffdddd" color="#cc0000"/>
  <text %1 size="14" bold="true" left="0" top="1" width="90" height="8" align="center">土地登记申请表</text>
</band>
<band kind="detail" height="8">
  <text %1 width="25" height="8" valign="middle" border="all">权利人</text>
  <field %1 name="Name" left="25" width="40" height="8" valign="middle" border="all"/>
  <field %1 name="Area" format="0.00" left="65" width="25" height="8" valign="middle" align="right" border="all"/>
</band>
<band kind="summary" height="8">
  <line left="0" top="2" width="90" height="0" pen="0.3"/>
  <var %1 kind="pageof" left="0" top="3" width="90" height="5" align="right"/>
</band>)")
                         .arg(kFont));
}

TEST(ReportPaint, PageMatchesItsReferenceAndOverPrintLeavesOutTheForm) {
    // Two rows; 123.456 prints through the format 0.00.
    auto ds = MakeData({"Name", "Area:float"}, {{"张三", 123.456}, {"李四", 7.0}});
    TDBPipeline main("main", ds.get());
    TReport report;
    LoadOrFail(report, FormXml());
    report.AddPipeline(&main);
    report.Generate();
    ASSERT_EQ(report.PageCount(), 1);
    const QImage normal = RenderPage(report, 0);
    ExpectLooksLikeReference(normal, "form");

    report.SetOverPrint(true);
    const QImage over = RenderPage(report, 0);
    ExpectLooksLikeReference(over, "form_overprint");
    // Only data is left: no red fill, no caption or borders, and the values still there.
    int red = 0, dark = 0;
    // Red over green by more than 40 is met by the #cc0000 frame colour (204 over 0). A value
    // under 100 marks the dark printed values.
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x) {
            const QColor c = over.pixelColor(x, y);
            red += c.red() - c.green() > 40;
            dark += c.value() < 100;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(dark, 0);
    report.SetOverPrint(false);
    // Turning overprint off again must give the first render pixel for pixel.
    EXPECT_EQ(RenderPage(report, 0), normal);
}

TEST(ReportPaint, PdfHoldsTheValuesAsText) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QList<QVariantList> rows;
    for (int i = 1; i <= 40; ++i)
        rows.append({i == 7 ? "A<B & C" : QString("宗地%1").arg(i), i});
    auto ds = MakeData({"Name", "Id:int"}, rows);
    TDBPipeline list("List", ds.get());
    TReport report;
    LoadOrFail(report, ListXml());
    report.AddPipeline(&list);
    report.Generate();
    ASSERT_EQ(report.PageCount(), 2);
    TTempFolder temp;
    QString error;
    ASSERT_TRUE(report.WritePdf(temp.Path("list.pdf"), &error)) << error.toStdString();
    const TProgramRun run = RunProgram(pdftotext, {temp.Path("list.pdf"), "-"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    // pdftotext leaves out the spaces between Chinese characters.
    const QString text = QString(run.Out).remove(u' ');
    for (const char* expected : {"宗地清单", "A<B&C", "宗地40", "第1页共2页", "第2页共2页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n"
                                                                << run.Out.toStdString();
    // pdftotext ends each page with a form feed, so two form feeds mean two pages.
    EXPECT_EQ(run.Out.count(QChar(u'\f')), 2);  // pages

    // The printer path paints the same pages; a PDF printer takes copies one after the other.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp.Path("printed.pdf"));
    // Two copies to a PDF printer: the value of row 7 appears twice, and the form feeds double to
    // four.
    ASSERT_TRUE(report.Print(printer, 2, "宗地清单", &error)) << error.toStdString();
    const TProgramRun printed = RunProgram(pdftotext, {temp.Path("printed.pdf"), "-"});
    EXPECT_EQ(printed.Out.count("A<B & C"), 2);
    EXPECT_EQ(printed.Out.count(QChar(u'\f')), 4);
}

}  // namespace
