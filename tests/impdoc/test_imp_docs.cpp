// The documents of a case: names, numbering, the save and its order, the reference rule,
// recovery of an interrupted save, the batch rule and the synchronisation with the sheets,
// on the shipped configuration and real report files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine_fixture.h"
#include "impdoc/batch.h"
#include "impdoc/imp_docs.h"
#include "platform/archive/zip_archive.h"

namespace {

// An unreadable or missing file gives an empty array, so it never equals any expected content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A case with RecID 1, business 101 and, as the third field, the value later stored as PartID 7,
// whose files sit in the "case" folder beside case.mdb. Prepare must return 0 before Load. Working
// copies are removed on teardown, and Prompts records the message boxes and supplies their
// answers.
class ImpDocTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Docs = std::make_unique<TImpDocCase>(*Rec, *Main,
                                             TImpDocCase::TCase{1, 101, 7, Temp.Path("case.mdb")});
        ASSERT_EQ(Docs->Prepare(), 0);
        Docs->Load(TImpDocScope::All());
    }
    void TearDown() override {
        if (Docs)
            Docs->RemoveWorkingCopies();
        EngineFixture::TearDown();
    }
    // A source file of its own content.
    QString Source(const QString& name, const QByteArray& content = QByteArray()) {
        // By default the content is the file's own name, so a stored copy can be traced to its
        // source.
        Temp.Write("src/" + name, content.isEmpty() ? name.toUtf8() : content);
        return Temp.Path("src/" + name);
    }
    QString Stored(const QString& name) const { return Temp.Path("case/" + name); }
    // The checks read the file in SQLite's own dialect.
    int Count(const QString& sql) { return Rec->QueryNative(sql).Value(0, 0).toInt(); }
    QStringList Column(const QString& sql) {
        const TRecordSet rs = Rec->QueryNative(sql);
        QStringList out;
        for (int r = 0; r < rs.RowCount(); ++r)
            out << rs.Value(r, 0).toString();
        return out;
    }

    std::unique_ptr<TImpDocCase> Docs;
    TScopedPrompts Prompts;
};

TEST(ImpDocNames, PrefixLocationAndKindFollowTheStoredName) {
    struct {
        const char* File;
        const char* Prefix;
    } prefixes[] = {{"R12_3_4_S4.jpg", "R12_3_4_"},
                    {"R12_3_4_a_b.jpg", "R12_3_4_"},
                    {"page.jpg", ""},
                    {"one_x.jpg", "one_"}};
    // The cases cover a name in the R-number pattern, one with extra underscores, one with no
    // underscore and a short prefix.
    for (const auto& c : prefixes)
        EXPECT_EQ(PrefixOfFileName(c.File), c.Prefix) << c.File;
    EXPECT_EQ(NameWithoutPrefix("R12_3_4_S4.jpg", "R12_3_4_"), "S4.jpg");

    struct {
        const char* Location;
        const char* File;
    } locations[] = {{"案卷\\R1_1_1_a.jpg", "R1_1_1_a.jpg"},
                     {"案卷/R1_1_1_a.jpg", "R1_1_1_a.jpg"},
                     {"/etc/passwd", ""},
                     {"..\\..\\etc\\passwd", ""},
                     {"案卷\\..", ""},
                     {"C:\\R1_1_1_a.jpg", ""},
                     {"a\\b\\c.jpg", ""},
                     {"R1_1_1_a.jpg", ""},
                     {"", ""}};
    // Only "folder separator file" is accepted, with either slash. Absolute paths, drive letters,
    // "..", deeper paths, a bare name and an empty text all give an empty result.
    for (const auto& c : locations)
        EXPECT_EQ(FileNameOfLocation(c.Location), c.File) << c.Location;

    // The page file name is "R" followed by the case, document and page numbers, then the name
    // with characters Windows refuses replaced by '_'.
    EXPECT_EQ(PageFileName(12, 3, 4, "合同:第1页?.jpg"), "R12_3_4_合同_第1页_.jpg");
    EXPECT_EQ(WindowsSafeFileName("a\\b/c*d\"e<f>g|h"), "a_b_c_d_e_f_g_h");

    struct {
        const char* File;
        TPageKind Kind;
    } kinds[] = {{"a.tif", TPageKind::Image}, {"a.TIFF", TPageKind::Image},
                 {"a.pcx", TPageKind::Image}, {"a.PDF", TPageKind::Pdf},
                 {"a.doc", TPageKind::Other}, {"jpg", TPageKind::Other}};
    // The kind follows the extension regardless of case; a bare "jpg" has no extension and so
    // counts as Other.
    for (const auto& c : kinds)
        EXPECT_EQ(PageKindOf(c.File), c.Kind) << c.File;
}

TEST(ImpDocNames, BatchRuleFindsDocumentAndPage) {
    struct {
        const char* File;
        const char* Doc;
        int Page;
        bool Matched;
    } cases[] = {
        {"身份证明（正本-2）_扫描.jpg", "身份证明", 2, true},
        {"合同（甲-3）_a.pdf", "合同", 3, true},
        {"合同(甲-3)_a.pdf", "合同", 3, true},
        {"合同（甲—3）_a.pdf", "合同", 3, true},
        {"合同（甲-3）＿a.pdf", "合同", 3, true},
        {"甲（x-2）_b.jpg", "甲", 2, true},
        {"封面_1.jpg", "封面_1", 1, false},
        {"甲（1-x）_b.jpg", "甲（1-x）_b", 1, false},
        {"甲（1-）_b.jpg", "甲（1-）_b", 1, false},
        {"扫描件.jpg", "扫描件", 1, false},
    };
    // A matched name is the document name, then a bracket group (full- or half-width) ending in a
    // dash and a page number, then an underscore, full-width or not. Anything else keeps the whole
    // base name as the document and takes page 1.
    for (const auto& c : cases) {
        const TBatchName n = ParseBatchName(QString::fromUtf8(c.File));
        EXPECT_EQ(n.DocName, QString::fromUtf8(c.Doc)) << c.File;
        EXPECT_EQ(n.Page, c.Page) << c.File;
        EXPECT_EQ(n.Matched, c.Matched) << c.File;
    }
}

// The first document is number 1. Pages are numbered after the last existing page, and content IDs
// 1 to 5 are handed out at the save. The row of RecID 2 shows that another case's documents do not
// raise this case's next number, which stays 2.
TEST_F(ImpDocTest, PagesAreNumberedAfterTheLastAndContentsAtSave) {
    TImpDoc* doc = Docs->NewDocument("土地登记申请书", 10101);
    EXPECT_EQ(doc->ImpDocNum, 1);
    Docs->AddPage(doc, Source("p1.jpg"));
    Docs->AddPage(doc, Source("p2.jpg"));
    ASSERT_TRUE(Docs->Save());
    // Another case's document raises nothing for this case's numbers.
    Rec->Execute("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName) values (2, 9, 'x')");

    doc = Docs->Doc(1);
    ASSERT_NE(doc, nullptr);
    for (const char* name : {"a.jpg", "b.pdf", "c.doc"})
        Docs->AddPage(doc, Source(name));
    EXPECT_EQ(Docs->NewDocument("授权委托书")->ImpDocNum, 2);
    ASSERT_TRUE(Docs->Save());

    EXPECT_EQ(
        Column("select ImpDocPage || ':' || ImpDocContentID || ':' || ImpDocStorageLoc "
               "from toRecImpDocPage where RecID = 1 order by ImpDocPage"),
        QStringList({"1:1:case\\R1_1_1_p1.jpg", "2:2:case\\R1_1_2_p2.jpg", "3:3:case\\R1_1_3_a.jpg",
                     "4:4:case\\R1_1_4_b.pdf", "5:5:case\\R1_1_5_c.doc"}));
    // Five and zero pages, display orders 0 and 1, and the case's PartID 7 on both documents.
    EXPECT_EQ(Column("select ImpDocPages || ':' || DisplayOrder || ':' || PartID from "
                     "toRecImpDoc where RecID = 1 order by ImpDocNum"),
              QStringList({"5:0:7", "0:1:7"}));
    EXPECT_EQ(ReadAll(Stored("R1_1_4_b.pdf")), "b.pdf");
    EXPECT_FALSE(Docs->Modified());
    // The shown name drops the stored "R1_1_3_" prefix.
    EXPECT_EQ(Docs->Doc(1)->Pages[2]->ShownName(), "a.jpg");
}

TEST_F(ImpDocTest, DeletingRemovesRowsAndOnlyUnsharedFiles) {
    TImpDoc* doc = Docs->NewDocument("申请人身份证明", 10102);
    Docs->AddPage(doc, Source("a.jpg"));
    Docs->AddPage(doc, Source("b.jpg"));
    Docs->AddPage(doc, Source("c.jpg"));
    ASSERT_TRUE(Docs->Save());
    // A workflow system's copy of the file names the same content from another case.
    Rec->Execute(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
        "ImpDocStorageLoc, ImpDocContentID) values (2, 1, 1, 0, 'case\\R1_1_3_c.jpg', 3)");

    doc = Docs->Doc(1);
    // The page numbers are not closed up after a delete: pages 1 and 3 remain.
    Docs->DeletePage(doc, doc->Pages[1].get());              // not the last one
    EXPECT_TRUE(QFileInfo::exists(Stored("R1_1_2_b.jpg")));  // nothing before the save
    ASSERT_TRUE(Docs->Save());
    EXPECT_FALSE(QFileInfo::exists(Stored("R1_1_2_b.jpg")));
    EXPECT_EQ(Column("select ImpDocPage from toRecImpDocPage where RecID = 1 order by 1"),
              QStringList({"1", "3"}));

    Docs->DeleteDocument(Docs->Doc(1));
    ASSERT_TRUE(Docs->Save());
    EXPECT_EQ(Count("select count(*) from toRecImpDoc where RecID = 1"), 0);
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage where RecID = 1"), 0);
    EXPECT_FALSE(QFileInfo::exists(Stored("R1_1_1_a.jpg")));
    // The file of page 3 stays because a row of RecID 2 still points to the same location.
    EXPECT_TRUE(QFileInfo::exists(Stored("R1_1_3_c.jpg")));
}

TEST_F(ImpDocTest, ABadNameSavesNothing) {
    struct {
        QStringList Names;
        QString Message;
    } cases[] = {
        {{"土地登记申请书", "  "}, "要件名称不能为空！"},
        {{"契税完税凭证", "授权委托书", "契税完税凭证"},
         "要件名称\"契税完税凭证\"有重复，请修正！"},
    };
    // Each case reloads first, so unsaved documents from the previous case are dropped. A refused
    // save shows one message, keeps the changes pending and writes no row and no file, not even a
    // hidden one.
    for (const auto& c : cases) {
        Docs->Load(TImpDocScope::All());
        for (const QString& n : c.Names)
            Docs->AddPage(Docs->NewDocument(n), Source("a.jpg"));
        Prompts->Records.clear();
        EXPECT_FALSE(Docs->Save());
        EXPECT_EQ(Prompts->Texts(), QStringList{c.Message});
        EXPECT_TRUE(Docs->Modified());
        EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 0);
        EXPECT_TRUE(QDir(Temp.Path("case")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ImpDocTest, AFailedCopyCommitsNothingAndKeepsTheStoredFiles) {
    TImpDoc* doc = Docs->NewDocument("土地登记申请书", 10101);
    Docs->AddPage(doc, Source("old.jpg", "old"));
    ASSERT_TRUE(Docs->Save());
    doc = Docs->Doc(1);
    // An edited page, a new one and one whose working copy went away.
    const QString edited = Docs->FetchPageFile(*doc->Pages[0]);
    ASSERT_FALSE(edited.isEmpty());
    Temp.Write("ignored", "");
    QFile::remove(edited);
    QFile f(edited);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edited");
    f.close();
    Docs->PageEdited(doc->Pages[0].get());
    Docs->AddPage(doc, Source("new.jpg"));
    TImpDocPage* lost = Docs->AddPage(doc, Source("lost.jpg"));
    QFile::remove(Docs->WorkingFile(*lost));
    // Deletes the first page unless that page is the lost one, which here means the edited old
    // page.
    Docs->DeletePage(doc, doc->Pages[0].get() == lost ? doc->Pages[1].get() : doc->Pages[0].get());
    Prompts->Records.clear();

    // Nothing of a refused save is stored, and every page of it is named.
    EXPECT_FALSE(Docs->Save());
    EXPECT_EQ(Prompts->Texts(),
              QStringList{"以下文件保存失败:\n\rR1_1_2_new.jpg\n\rR1_1_3_lost.jpg\n\r"});
    EXPECT_TRUE(Docs->Modified());
    // Only the row saved first remains, still pointing to the old content ID and file.
    EXPECT_EQ(Column("select ImpDocStorageLoc || ':' || ImpDocContentID from toRecImpDocPage"),
              QStringList{"case\\R1_1_1_old.jpg:1"});
    EXPECT_EQ(ReadAll(Stored("R1_1_1_old.jpg")), "old");
    EXPECT_EQ(QDir(Temp.Path("case")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"R1_1_1_old.jpg"});
}

TEST_F(ImpDocTest, AnEditedPageReplacesItsStoredFile) {
    TImpDoc* doc = Docs->NewDocument("土地登记申请书", 10101);
    Docs->AddPage(doc, Source("scan.jpg", "before"));
    ASSERT_TRUE(Docs->Save());
    TImpDocPage* page = Docs->Doc(1)->Pages[0].get();
    const QString working = Docs->FetchPageFile(*page);
    QFile f(working);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("after");
    f.close();
    Docs->PageEdited(page);
    // The stored file takes the edited content, and the page gets the next content ID, 2.
    ASSERT_TRUE(Docs->Save());
    EXPECT_EQ(ReadAll(Stored("R1_1_1_scan.jpg")), "after");
    EXPECT_EQ(Count("select ImpDocContentID from toRecImpDocPage"), 2);
}

TEST_F(ImpDocTest, AnInterruptedSaveIsFinishedOrUndoneOnTheNextLoad) {
    TImpDoc* doc = Docs->NewDocument("土地登记申请书", 10101);
    Docs->AddPage(doc, Source("a.jpg", "old"));
    ASSERT_TRUE(Docs->Save());
    // Committed: the row holds the new content; its copy waits under its work name.
    const QString work = WorkFileName(Stored("R1_1_1_a.jpg"));
    const QString workName = QFileInfo(work).fileName();
    // Writes a save note naming the work file, the stored file, three further fields and a content
    // ID, and places the work file's content beside it.
    const auto writeNote = [&](int contentID) {
        Temp.Write("case/" + kSaveNoteName, ("put\t" + workName + "\tR1_1_1_a.jpg\t1\t1\t1\t" +
                                             QString::number(contentID) + "\n")
                                                .toUtf8());
        Temp.Write("case/" + workName, "new");
    };
    writeNote(1);
    // The row holds content ID 1, which matches the note, so Prepare moves the work copy over the
    // stored file and removes the note.
    TImpDocCase again(*Rec, *Main, {1, 101, 7, Temp.Path("case.mdb")});
    ASSERT_EQ(again.Prepare(), 0);
    EXPECT_EQ(ReadAll(Stored("R1_1_1_a.jpg")), "new");
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(Stored(kSaveNoteName)));

    // Not committed: the row still holds the old content; the copy is thrown away.
    writeNote(5);
    // Content ID 5 does not match the row's 1, so the work copy is discarded. The stored file
    // keeps "new" from the previous step.
    TImpDocCase third(*Rec, *Main, {1, 101, 7, Temp.Path("case.mdb")});
    ASSERT_EQ(third.Prepare(), 0);
    EXPECT_EQ(ReadAll(Stored("R1_1_1_a.jpg")), "new");
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(Stored(kSaveNoteName)));

    // Packing finishes a pending save as a load would.
    Temp.Write("case/R1_1_1_a.jpg", "older");
    writeNote(1);
    // The same recovery runs without opening a case, given only the report file's path.
    FinishInterruptedImpDocSave(Temp.Path("case.mdb"));
    EXPECT_EQ(ReadAll(Stored("R1_1_1_a.jpg")), "new");
    EXPECT_FALSE(QFileInfo::exists(Stored(kSaveNoteName)));
}

// One page row holds an absolute path and the other a path that climbs out of the folder. Neither
// is fetched, and deleting their document leaves the outside file untouched.
TEST_F(ImpDocTest, RowsThatPointOutsideTheFolderAreNeverFollowed) {
    Temp.Write("secret.txt", "secret");
    Rec->Execute("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName) values (1, 1, '外来')");
    Rec->Execute(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
        "ImpDocStorageLoc, ImpDocContentID) values (1, 1, 1, 0, ?, 1)",
        {Temp.Path("secret.txt")});
    Rec->Execute(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
        "ImpDocStorageLoc, ImpDocContentID) values (1, 1, 2, 0, '..\\secret.txt', 2)");
    Docs->Load(TImpDocScope::All());
    TImpDoc* doc = Docs->Doc(1);
    ASSERT_EQ(doc->Pages.size(), 2u);
    for (const auto& p : doc->Pages)
        EXPECT_TRUE(Docs->FetchPageFile(*p).isEmpty());
    Docs->DeleteDocument(doc);
    ASSERT_TRUE(Docs->Save());
    EXPECT_EQ(ReadAll(Temp.Path("secret.txt")), "secret");
}

TEST_F(ImpDocTest, FileSizeLimitIsInclusive) {
    // The limit in megabytes is read by Prepare, so raising it again afterwards does not change
    // the limited case. 1 MB is counted as 1000000 bytes, and a file of exactly that size is
    // allowed.
    Main->Execute("update tcSysInfoOption set IntOption = 1 where OptionID = 7");
    TImpDocCase limited(*Rec, *Main, {1, 101, 7, Temp.Path("case.mdb")});
    ASSERT_EQ(limited.Prepare(), 0);
    Main->Execute("update tcSysInfoOption set IntOption = 20 where OptionID = 7");
    EXPECT_FALSE(limited.TooLarge(Source("exact.jpg", QByteArray(1000000, 'x'))));
    EXPECT_TRUE(limited.TooLarge(Source("over.jpg", QByteArray(1000001, 'x'))));
    // The files are joined by commas, and the limit is given in M.
    EXPECT_EQ(TooLargeText({"/a/b.jpg", "/a/c.jpg"}, 1),
              "文件：/a/b.jpg,/a/c.jpg\r文件大小超出系统规定的最大值:1M, 不能添加到系统中。");
}

// Pages 1 and 3 of the contract already exist, so after one question answered "yes" they are
// offset by the last page, 4, and become 5 and 7. A name known to the configuration gets its type
// ID 10103, and an unmatched name gets 0. A new document keeps the whole source name in its stored
// file.
TEST_F(ImpDocTest, BatchAddSortsFilesIntoDocumentsAndPages) {
    TImpDoc* contract = Docs->NewDocument("合同");
    for (int i = 1; i <= 4; ++i)
        Docs->AddPage(contract, Source(QString("p%1.jpg").arg(i)));
    ASSERT_TRUE(Docs->Save());
    // Pages 1 and 3 exist: the user is asked and they are stored after page 4.
    Prompts->Answers = {"yes"};
    ASSERT_TRUE(BatchAddImpDocs(
        *Docs, {Source("合同（甲-1）_a.jpg"), Source("合同（甲-3）_b.jpg"),
                Source("国有建设用地使用权出让合同（正本-2）_c.jpg"), Source("封面_1.jpg")}));
    EXPECT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Column("select ImpDocName || ':' || ImpDocID from toRecImpDoc order by ImpDocNum"),
              QStringList({"合同:0", "国有建设用地使用权出让合同:10103", "封面_1:0"}));
    EXPECT_EQ(Column("select ImpDocNum || ':' || ImpDocPage from toRecImpDocPage where ImpDocNum "
                     "= 1 and ImpDocPage > 4 order by 1"),
              QStringList({"1:5", "1:7"}));
    EXPECT_EQ(Column("select ImpDocStorageLoc from toRecImpDocPage where ImpDocNum > 1 order by "
                     "ImpDocNum"),
              QStringList({"case\\R1_2_2_国有建设用地使用权出让合同（正本-2）_c.jpg",
                           "case\\R1_3_1_封面_1.jpg"}));
}

TEST_F(ImpDocTest, BatchWithTwoFilesForOnePageAddsNothing) {
    Prompts->Records.clear();
    // Both names match page 2 of document "甲", so the whole batch is refused before anything is
    // added.
    EXPECT_FALSE(BatchAddImpDocs(*Docs, {Source("甲（1-2）_a.jpg"), Source("甲（x-2）_b.jpg")}));
    EXPECT_EQ(Prompts->Texts(), QStringList{"要件下存在相同页号的要件页,无法批量添加要件页！"});
    EXPECT_TRUE(Docs->Docs().empty());
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 0);

    // Declining the question about refused files also adds nothing.
    Main->Execute("update tcSysInfoOption set IntOption = 1 where OptionID = 7");
    TImpDocCase limited(*Rec, *Main, {1, 101, 7, Temp.Path("case.mdb")});
    ASSERT_EQ(limited.Prepare(), 0);
    Main->Execute("update tcSysInfoOption set IntOption = 20 where OptionID = 7");
    limited.Load(TImpDocScope::All());
    Prompts->Answers = {"no"};
    // The 1000001-byte file exceeds the 1 MB limit. Answering "no" to the question about it drops
    // the valid file too.
    EXPECT_FALSE(BatchAddImpDocs(
        limited, {Source("big.jpg", QByteArray(1000001, 'x')), Source("封面_1.jpg")}));
    EXPECT_TRUE(limited.Docs().empty());
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 0);
}

// Only the sheet row of RecID 1 is touched, while RecID 2 keeps nulls. One flag becomes "1"
// because the identity document is present, and the other becomes "0". The detail table is
// rewritten from the documents, with each name and its copy count (2 as given, and 1 by default).
TEST_F(ImpDocTest, SavingDocumentsSetsTheSheetsCheckAndNameList) {
    Rec->Execute("insert into toSheetTDDJSQS (RecID) values (1)");
    Rec->Execute("insert into toSheetTDDJSQS (RecID) values (2)");
    Rec->Execute(
        "insert into toSheetTDDJSQSD101111 (RecID, DetailNum1, CLMC) values (1, 1, '旧材料')");
    const int id = Docs->NewDocument("申请人身份证明", 10102, 2, "复印件")->ImpDocNum;
    Docs->NewDocument("补充材料");
    ASSERT_TRUE(Docs->Save());
    EXPECT_EQ(Column("select ifnull(YTJSFZM, '') || ':' || ifnull(YTJCRHT, '') from "
                     "toSheetTDDJSQS order by RecID"),
              QStringList({"1:0", ":"}));
    EXPECT_EQ(
        Column("select CLMC || ':' || ifnull(FS, '') from toSheetTDDJSQSD101111 where RecID = 1 "
               "order by DetailNum1"),
        QStringList({"申请人身份证明:2", "补充材料:1"}));

    Docs->DeleteDocument(Docs->Doc(id));
    ASSERT_TRUE(Docs->Save());
    // Once the identity document is gone, its flag falls to "0" and its detail row is removed.
    EXPECT_EQ(Column("select YTJSFZM from toSheetTDDJSQS where RecID = 1"), QStringList{"0"});
    EXPECT_EQ(Column("select CLMC from toSheetTDDJSQSD101111 where RecID = 1"),
              QStringList{"补充材料"});
}

TEST_F(ImpDocTest, GroupRecordDocumentsGoWithTheirFilesWhenCommitted) {
    TImpDoc* doc = Docs->NewDocument("宗地一的权属证明");
    Docs->AddPage(doc, Source("a.jpg"));
    ASSERT_TRUE(Docs->Save());
    {
        TTransaction tx(*Rec);
        // The call sits inside a transaction that is never committed. Its row deletes are rolled
        // back, and the file has not been removed.
        DeleteGroupRecordImpDocs(*Main, *Rec, Temp.Path("case.mdb"), 101, 1, {1});
        // Rolled back: rows and file stay.
    }
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 1);
    EXPECT_TRUE(QFileInfo::exists(Stored("R1_1_1_a.jpg")));
    {
        TTransaction tx(*Rec);
        DeleteGroupRecordImpDocs(*Main, *Rec, Temp.Path("case.mdb"), 101, 1, {1});
        // Even inside the transaction, the file stays until the commit.
        EXPECT_TRUE(QFileInfo::exists(Stored("R1_1_1_a.jpg")));
        tx.Commit();
    }
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 0);
    EXPECT_FALSE(QFileInfo::exists(Stored("R1_1_1_a.jpg")));
}

TEST_F(ImpDocTest, ScopeOfAGroupRecordShowsAndCreatesItsDocuments) {
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, RecordGUID, "
        "DisplayOrder) values (1, 4, '宗地甲图', 'G1', 0)");
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, DisplayOrder) values (1, "
        "2, '申请书', 0)");
    // Only the document with RecordGUID G1 is loaded. A new one is still numbered after the case's
    // highest number, 4, and is saved under G1.
    Docs->Load(TImpDocScope::Record("G1"));
    ASSERT_EQ(Docs->Docs().size(), 1u);
    EXPECT_EQ(Docs->NewDocument("宗地甲界址")->ImpDocNum, 5);
    ASSERT_TRUE(Docs->Save());
    EXPECT_EQ(
        Column("select ImpDocName from toRecImpDoc where RecordGUID = 'G1' order by ImpDocNum"),
        QStringList({"宗地甲图", "宗地甲界址"}));
    // CaseOnly loads the documents that have no RecordGUID.
    Docs->Load(TImpDocScope::CaseOnly());
    ASSERT_EQ(Docs->Docs().size(), 1u);
    EXPECT_EQ(Docs->Docs()[0]->ImpDocName, "申请书");
}

TEST_F(ImpDocTest, CliListsAddsAndChecks) {
    const QString report = Temp.Path("case.mdb");
    // Closes the fixture's connection so that the external program can open the report file.
    Rec.reset();
    const QString home = Temp.Path("home");
    QDir().mkpath(home);
    QFile::copy(Config->Path("Filora.MDB"), home + "/Filora.MDB");
    TProgramRun run =
        RunCli({"docs", report, "--home", home, "--add", "申请人身份证明", Source("身份证.jpg")});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    run = RunCli({"docs", report, "--home", home});
    // Fields are separated by tabs, and the last field says whether the stored file exists.
    EXPECT_EQ(run.Out, "1\t申请人身份证明\t1\t1\tR1_1_1_身份证.jpg\tyes\n");
    EXPECT_EQ(RunCli({"docs", report, "--home", home, "--check"}).Code, 0);

    QFile::remove(Stored("R1_1_1_身份证.jpg"));
    Temp.Write("case/多余.jpg", "x");
    run = RunCli({"docs", report, "--home", home, "--check"});
    EXPECT_EQ(run.Code, 1);
    // A missing stored file and an unknown file in the folder each give a line, and the exit code
    // becomes 1.
    EXPECT_EQ(run.Out, "missing\t1\t1\t1\tcase\\R1_1_1_身份证.jpg\nstray\t多余.jpg\n");

    // A page row whose document is gone is told too.
    QFile::remove(Temp.Path("case/多余.jpg"));
    Temp.Write("case/R1_1_1_身份证.jpg", "x");
    Temp.Write("case/R1_9_1_旧.jpg", "x");
    TDatabase::Open(report)->Execute(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
        "ImpDocStorageLoc, ImpDocContentID) values (1, 9, 1, 0, 'case\\R1_9_1_旧.jpg', 7)");
    run = RunCli({"docs", report, "--home", home, "--check"});
    EXPECT_EQ(run.Code, 1);
    // A page row whose document number 9 has no document row is reported as an orphan.
    EXPECT_EQ(run.Out, "orphan\t1\t9\t1\tcase\\R1_9_1_旧.jpg\n");
}

}  // namespace

namespace {

// Reuses the documents fixture under its own suite name.
class RelatedDoc : public ImpDocTest {};

}  // namespace

// The document an input sheet's button names: found by number, or by type and name, alone in
// the set; a missing one is made and written by the save, the others left as they were.
TEST_F(RelatedDoc, TheNamedDocumentIsLoadedAloneOrMade) {
    TImpDoc* application = Docs->NewDocument("土地登记申请书", 7001);
    TImpDoc* identity = Docs->NewDocument("申请人身份证明", 7002);
    ASSERT_TRUE(Docs->AddPage(identity, Source("id.jpg")));
    const int applicationNum = application->ImpDocNum, identityNum = identity->ImpDocNum;
    ASSERT_TRUE(Docs->Save()) << Docs->LastError().toStdString();

    // LoadRelated looks a document up by its number when one is given, and by type and name when
    // the number is −1. The found document is loaded alone, with its pages, and its number is
    // returned.
    EXPECT_EQ(Docs->LoadRelated(identityNum, -1, QString()), identityNum);
    ASSERT_EQ(Docs->Docs().size(), 1u);
    EXPECT_EQ(Docs->Docs()[0]->Pages.size(), 1u);
    EXPECT_EQ(Docs->LoadRelated(-1, 7001, "土地登记申请书"), applicationNum);
    ASSERT_EQ(Docs->Docs().size(), 1u);
    EXPECT_TRUE(Docs->Docs()[0]->Pages.empty());

    // A name taken under another type is the same document: a second one of that name would
    // make every later save of the documents window refuse.
    EXPECT_EQ(Docs->LoadRelated(-1, 7009, "土地登记申请书"), applicationNum);

    // A name the case lacks is made, with one copy, and nothing to save until a page comes.
    const int made = Docs->LoadRelated(-1, 7009, "宗地图");
    // The made document takes the next free number, above both saved documents, with the type ID
    // passed in and one copy.
    EXPECT_GT(made, identityNum);
    ASSERT_EQ(Docs->Docs().size(), 1u);
    EXPECT_EQ(Docs->Docs()[0]->ImpDocID, 7009);
    EXPECT_EQ(Docs->Docs()[0]->ImpDocCount, 1);
    EXPECT_FALSE(Docs->Modified());
    ASSERT_TRUE(Docs->AddPage(Docs->Doc(made), Source("made.jpg")));
    ASSERT_TRUE(Docs->Save()) << Docs->LastError().toStdString();
    // After the save there are three documents and two page rows, one for the identity document
    // and one for the made one.
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 3);
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 2);
    EXPECT_EQ(Column("select ImpDocName from toRecImpDoc order by ImpDocNum"),
              QStringList({"土地登记申请书", "申请人身份证明", "宗地图"}));
}
