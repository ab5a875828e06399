// Every statement the program sends, in the Jet dialect, translated and run against a schema
// that holds the tables it names: the texts of the catalogue (data/queries.h) as the program
// sends them, and the statements of the corpus (tests/testdata/jet_corpus.txt).
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "test_support.h"

// A text of the catalogue shows by its name in the test output.
void PrintTo(const TSqlText* text, std::ostream* os) {
    *os << text->Name().toStdString();
}

namespace {

struct TEntry {
    QString Id;
    QString Sql;
};

QList<TEntry> ReadCorpus() {
    QFile f(TestDataDir() + "/jet_corpus.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<TEntry> entries;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("@ ") && i + 1 < lines.size())
            entries.append({lines[i].mid(2).trimmed(), lines[i + 1]});
    }
    return entries;
}

std::unique_ptr<TDatabase> CorpusDatabase(const QString& path) {
    auto db = TDatabase::Create(path);
    // One transaction: the schema is written at once rather than statement by statement.
    TTransaction transaction(*db);
    QFile f(TestDataDir() + "/jet_corpus_schema.sql");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString statement;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.trimmed().startsWith("--"))
            continue;
        statement += line + '\n';
        if (!line.trimmed().endsWith(';'))
            continue;
        // Views and binary literals use SQLite's own syntax; the rest goes through the
        // translator.
        if (statement.trimmed().startsWith("CREATE VIEW", Qt::CaseInsensitive) ||
            statement.contains("X'"))
            db->ExecuteNative(statement.trimmed().chopped(1));
        else
            db->Execute(statement);
        statement.clear();
    }
    transaction.Commit();
    return db;
}

// What a text of the catalogue runs with here, by its name: what fills the %1, %2 … of a
// template, the values bound to its "?" marks, the table a condition filters or an order sorts,
// and a statement (SQLite's own) that prepares the schema for it.
struct TSample {
    QStringList Fill;
    QVariantList Values;
    QString Table;
    QString Before;
};

const QString kSheetIds = QStringLiteral("1001,1002,1003,1004");

const QHash<QString, TSample> kSamples = {
    {"Businesses.NameOf", {{}, {101}}},
    {"Phrases.OfBusiness", {{}, {101}}},
    {"Sheets.FieldColumn", {{}, {101101}}},
    {"Businesses.ProcessDefinition", {{}, {101}}},
    {"Businesses.GroupsOfBusinesses", {{"?,?,?"}, {101, 102, 103}}},
    {"Businesses.DocumentGroupOfAlias", {{}, {101, "国有建设用地使用权首次登记"}}},
    {"Businesses.DocumentTypes", {{}, {101}}},
    {"Businesses.DocumentTypesOfGroup", {{}, {101, 1}}},
    {"Sheets.SheetsOfBusiness", {{}, {101}}},
    {"Sheets.FieldsOfSheet", {{}, {1001}}},
    {"Sheets.SheetOfField", {{}, {100101}}},
    {"Sheets.DesignsOfSheets", {{kSheetIds}}},
    {"Sheets.TablesOfSheets", {{kSheetIds}}},
    {"Sheets.SortColumnsOfSheets", {{kSheetIds}}},
    {"Sheets.DetailLinksOfSheets", {{kSheetIds}}},
    {"Sheets.GroupsOfBusiness", {{}, {101}}},
    {"Sheets.GroupMembersOfBusiness", {{}, {101}}},
    {"Sheets.GroupDisplayFieldsOfBusiness", {{}, {101}}},
    {"Sheets.TablesOfBusiness", {{}, {101}}},
    // The owner prefix of "qxMis.tcTDYTCode" is removed before the name is formatted in.
    {"Sheets.LevelTableItems", {{"tcTDYTCode"}}},
    // Of the dictionary description "$qxMis$tcDicXZQH$DM$1$DM,MC$", the owner dropped.
    {"Sheets.DictionaryRows", {{"tcDicXZQH"}}},
    // The schema here has the column that the statement adds to an older report file.
    {"ReportFile.AddCaseGuid", {{}, {}, {}, "ALTER TABLE toRec DROP COLUMN RecGUID"}},
    {"ReportFile.InsertCase", {{}, {1, 101, 5, "0D4E8A2C6B1F3E5A7C9D0B2F4A6C8E1B"}}},
    {"ReportFile.InsertCasePublic", {{}, {1, "国有建设用地使用权首次登记"}}},
    {"ReportFile.SetPageLocation",
     {{}, {"和平里一号宗地首次登记\\R1_1_1_土地登记申请书第1页.jpg", 1}}},
    {"ReportFile.TemplateRows", {{}, {}, "toSheetSQSP"}},
    {"ReportFile.BusinessRow", {{}, {101}, "tcBiz"}},
    {"CaseTables.RowsOfCase", {{}, {1}, "toSheetTDQK"}},
    {"GroupRecords.InTreeOrder", {{}, {}, "toBiz101GroupInfo"}},
    {"GroupRecords.Insert",
     {{"toBiz101GroupInfo"}, {1, 3, 3, 0, "5F0C9A2E7B1D4C3A8E6F0B9D2C4A7E13"}}},
    {"GroupRecords.Record", {{}, {1, 3, 2}, "toBiz101GroupInfo"}},
    {"GroupRecords.ChildRecords", {{}, {1, 4, 2}, "toBiz101GroupInfo"}},
    {"GroupRecords.DocumentsOf", {{"toBiz101GroupInfo", Sql::GroupRecords::Record()}, {1, 3, 2}}},
    {"GroupRecords.Delete", {{"toBiz101GroupInfo", Sql::GroupRecords::ChildRecords()}, {1, 4, 2}}},
    {"GroupRecords.DeleteDocumentPages", {{}, {1, 2}}},
    {"GroupRecords.DeleteDocument", {{}, {1, 2}}},
    {"Documents.OfCase", {{}, {1}}},
    {"Documents.PagesOfCase", {{}, {1}}},
    {"Documents.MaxNum", {{}, {1}}},
    {"Documents.AliasOfCase", {{}, {1}}},
    {"Documents.AcceptNoOfCase", {{}, {1}}},
    {"Documents.DocListTitle", {{" , c.AcceptNo as 要件列表小标题 "}, {1}}},
    {"Documents.Insert",
     {{", PartID", ", ?"},
      {1, 9, 10101, "土地登记申请书", "申请人签字（盖章）", 1, "原件", 0, 3, QVariant(), 2}}},
    {"Documents.Update", {{}, {"土地登记申请书", QVariant(), 2, "复印件", 0, 1, 1}}},
    {"Documents.CountPages", {{}, {1, 1}}},
    {"Documents.Delete", {{}, {1, 2}}},
    {"Documents.InsertPage",
     {{", PartID", ", ?"}, {1, 1, 9, 0, "和平里一号宗地首次登记\\R1_1_9_附图.jpg", 20, 2}}},
    {"Documents.Page", {{}, {1, 1, 1}}},
    {"Documents.DeletePage", {{}, {1, 1, 1}}},
    {"Documents.SetPageContent",
     {{}, {21, "和平里一号宗地首次登记\\R1_1_1_土地登记申请书第1页.jpg", 1, 1, 1}}},
    {"Documents.ContentUses", {{}, {1}}},
    {"Documents.PageHasContent", {{}, {1, 1, 1, 1}}},
    {"Documents.OrderOfCaseDocs", {{"1"}}},
    {"Documents.OrderOfRecordDocs", {{"1", "5F0C9A2E7B1D4C3A8E6F0B9D2C4A7E13"}}},
    {"Documents.OrderOfPages", {{"1_1_", "1", "1"}}},
    {"Documents.CheckFieldsOfBusiness", {{}, {101, 101}}},
    {"Documents.CountOfType", {{}, {10101}}},
    {"Documents.SetCheck", {{"toSheetSQSP", "SQS"}, {1}}},
    {"Documents.ClearCheck", {{"toSheetSQSP", "SQS"}, {1}}},
    {"Documents.PropertyFieldsOfType", {{}, {10101, 101}}},
    {"Documents.CopyProperty", {{"toSheetSQSP", "SQSSM", "ImpDocDescription"}, {10101, 1}}},
    {"Documents.NameListFields", {{}, {101}}},
    {"Documents.NamesOfCase", {{}, {1}}},
    {"Documents.NameListed", {{"toSheetSQSPD1203", "WJMC"}, {1, "土地登记申请书"}}},
    {"Documents.ListName", {{"toSheetSQSPD1203", "WJMC"}, {1, "土地登记申请书", 1}}},
    {"Documents.ListPropertyFields", {{}, {"toSheetSQSPD1203"}}},
    {"Documents.CopyListProperty", {{"toSheetSQSPD1203", "FS", "ImpDocCount", "WJMC"}, {1}}},
    {"Documents.UnlistGone", {{"toSheetSQSPD1203", "WJMC"}, {1, 1}}},
    {"ImpDocSync.BusinessOfSheet", {{}, {1002}}},
    {"ImpDocSync.CheckFieldsOfSheet", {{}, {160, 1002, 101}}},
    {"ImpDocSync.TickedCount", {{"SQS", "toSheetSQSP"}, {1}}},
    {"ImpDocSync.DocumentCount", {{}, {1, 1}}},
    {"ImpDocSync.InsertDocument", {{}, {1, 1, "土地登记申请书"}}},
    {"ImpDocSync.DeleteDocumentOfType", {{}, {1, 1}}},
    {"ImpDocSync.PropertyFieldsOfDocument", {{}, {161, 1002, 1}}},
    {"ImpDocSync.CopyPropertyOfDocument", {{"toSheetSQSP", "ImpDocDescription", "SQSSM"}, {1, 1}}},
    {"ImpDocSync.DocumentNameFields", {{}, {161, 1002}}},
    {"ImpDocSync.ListedNames", {{"WJMC", "toSheetSQSPD1203"}, {1}}},
    {"ImpDocSync.DocumentTypeOfName", {{}, {101, "土地登记申请书"}}},
    {"ImpDocSync.DocumentNamedCount", {{}, {1, "土地登记申请书"}}},
    {"ImpDocSync.OtherPropertyFields", {{}, {161, 1002, "toSheetSQSPD1203"}}},
    {"ImpDocSync.CopyPropertyByName", {{"toSheetSQSPD1203", "ImpDocCount", "FS", "WJMC"}, {1}}},
    {"ImpDocSync.DeleteUnlistedDocuments", {{"WJMC", "toSheetSQSPD1203"}, {1, 1}}},
    {"ImpDocSync.UnlistedPageLocations", {{}, {1, 1}}},
    {"ImpDocSync.DeleteUnlistedPages", {{}, {1, 1}}},
    {"Print.SheetsOfBusiness", {{}, {101}}},
    {"Print.Design", {{}, {11}}},
    {"Print.SourceTables", {{kSheetIds}}},
    {"Print.RowsOfCase", {{"toSheetSQSP"}, {1}}},
    {"Print.MasterDetailLinks", {{kSheetIds}}},
    {"Print.WordFields", {{}, {1002, 102, 115, 116, 162, 165}}},
    {"Print.RelationGroups", {{kSheetIds}}},
    {"Print.GroupNameFields", {{}, {11}}},
    {"Tables.Rows", {{"toSheetSQSP"}}},
    {"Tables.RowsWhere", {{"toSheetSQSP", "RecID = 0"}}},
    {"Tables.NoRows", {{"toSheetSQSP"}}},
    {"Tables.CountOf", {{"select * from toSheetSQSP where RecID = 1"}}},
    {"Tables.InsertRow", {{"toRecPub", "[RecID],[BizAliasName]", "?,?"}, {2, "土地抵押权登记"}}},
};

// The statement that runs a text of the catalogue here; a condition filters its table, an order
// sorts it.
QString RunnableText(const TSqlText& text, const TSample& sample) {
    if (text.Kind() == TSqlText::TKind::Condition)
        return Sql::Tables::RowsWhere(sample.Table, text());
    if (text.Kind() == TSqlText::TKind::Order)
        return Sql::Tables::Rows(sample.Table) + QStringLiteral(" order by ") + text();
    QString sql = text();
    for (const QString& fill : sample.Fill)
        sql = sql.arg(fill);
    return sql;
}

class JetCorpusTest : public ::testing::Test {
  protected:
    void SetUp() override { Db = CorpusDatabase(Temp.Path("corpus.mdb")); }

    TRecordSet Run(const QString& id) {
        for (const TEntry& e : Corpus) {
            if (e.Id == id)
                return Db->Query(e.Sql);
        }
        ADD_FAILURE() << "no entry " << id.toStdString();
        return {};
    }

    TTempFolder Temp;
    std::unique_ptr<TDatabase> Db;
    QList<TEntry> Corpus = ReadCorpus();
};

// One test per text of the catalogue, named after it (Sheets.FieldsOfSheet runs as
// Sheets_FieldsOfSheet).
class CatalogueTextTest : public JetCorpusTest,
                          public ::testing::WithParamInterface<const TSqlText*> {};

TEST_P(CatalogueTextTest, RunsAgainstTheCorpusSchema) {
    const TSqlText& text = *GetParam();
    const TSample sample = kSamples.value(text.Name());
    const QString sql = RunnableText(text, sample);
    ASSERT_FALSE(sql.contains(QRegularExpression("%\\d")))
        << "fill the template: " << sql.toStdString();
    // Each statement runs on the schema as it stands; what it changes is rolled back.
    TTransaction transaction(*Db);
    if (!sample.Before.isEmpty())
        Db->ExecuteNative(sample.Before);
    try {
        TStatement st = Db->Prepare(sql);
        ASSERT_EQ(st.ParameterCount(), sample.Values.size()) << "bind a value to every \"?\"";
        st.BindAll(sample.Values);
        if (st.IsQuery())
            st.Fetch();
        else
            EXPECT_GE(st.Execute(), 0);
    } catch (const EDatabaseError& err) {
        ADD_FAILURE() << sql.toStdString() << "\n" << err.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueTextTest, ::testing::ValuesIn(TSqlText::All()),
                         [](const ::testing::TestParamInfo<const TSqlText*>& info) {
                             return QString(info.param->Name()).replace(u'.', u'_').toStdString();
                         });

TEST(Catalogue, NamesAreUniqueAndEverySampleNamesAText) {
    QSet<QString> names;
    for (const TSqlText* text : TSqlText::All()) {
        EXPECT_FALSE(names.contains(text->Name())) << text->Name().toStdString();
        names << text->Name();
    }
    for (auto it = kSamples.begin(); it != kSamples.end(); ++it)
        EXPECT_TRUE(names.contains(it.key())) << it.key().toStdString();
}

TEST_F(JetCorpusTest, EveryCorpusStatementRuns) {
    ASSERT_GT(Corpus.size(), 40);
    for (const TEntry& e : Corpus) {
        try {
            TStatement st = Db->Prepare(e.Sql);
            if (st.IsQuery())
                st.Fetch();
            else
                st.Execute();
        } catch (const EDatabaseError& err) {
            ADD_FAILURE() << e.Id.toStdString() << ": " << err.Message().toStdString();
        }
    }
}

TEST_F(JetCorpusTest, HandCheckedAnswers) {
    // Pages of document 1: the page file name after "R1_1_<page>_".
    const TRecordSet pages = Run("pages-to-order");
    ASSERT_GT(pages.RowCount(), 0);
    for (int r = 0; r < pages.RowCount(); ++r) {
        const QString loc =
            Db->Query(
                  "select ImpDocStorageLoc from toRecImpDocPage where RecID = 1 and ImpDocNum = 1 "
                  "and ImpDocPage = ?",
                  {pages.Value(r, "impdocpage")})
                .Value(0, 0)
                .toString();
        const int at = loc.indexOf("1_1_");
        const QString expected = loc.mid(loc.indexOf('_', at + 4) + 1);
        EXPECT_EQ(pages.Value(r, "filename").toString(), expected) << loc.toStdString();
    }

    // The next number is one more than the largest of the case.
    const int largest = Db->Query("select max(DetailNum1) from toSheetTDQKD1106 where RecID = 1")
                            .Value(0, 0)
                            .toInt();
    EXPECT_EQ(Run("next-detail-number").Value(0, 0).toInt(), largest + 1);

    // The sort bit picks exactly the fields whose property has 4096 set.
    const TRecordSet sorted = Run("fields-with-sort-bit");
    const TRecordSet all = Db->Query("select InFieldID, InFieldProperty from tcInField");
    int expected = 0;
    for (int r = 0; r < all.RowCount(); ++r)
        expected += (all.Value(r, 1).toInt() / 4096) % 2 == 1;
    EXPECT_GT(expected, 0);
    EXPECT_EQ(sorted.RowCount(), expected);

    // The detail links name their tables through the text-as-condition IIF.
    const TRecordSet links = Db->Query(Sql::Sheets::DetailLinksOfSheets(kSheetIds));
    ASSERT_GT(links.RowCount(), 0);
    for (int r = 0; r < links.RowCount(); ++r)
        EXPECT_FALSE(links.Value(r, "PhySheetName").toString().isEmpty());
}

TEST_F(JetCorpusTest, GroupRecordsFindTheirDocumentsByGuid) {
    // In the schema, document 3 belongs to record 2 of group 3, and document 4 to record 1 of
    // group 4, which stands under record 2 of group 3; documents 1 and 2 belong to no record.
    const QString table = QStringLiteral("toBiz101GroupInfo");
    const struct {
        const TSqlText& Condition;
        QVariantList Values;
        QList<int> Documents;
    } cases[] = {
        {Sql::GroupRecords::Record, {1, 3, 2}, {3}},
        {Sql::GroupRecords::Record, {1, 3, 1}, {}},
        {Sql::GroupRecords::Record, {2, 3, 2}, {}},
        {Sql::GroupRecords::ChildRecords, {1, 4, 2}, {4}},
        {Sql::GroupRecords::ChildRecords, {1, 3, 0}, {3}},
    };
    for (const auto& c : cases) {
        const TRecordSet docs =
            Db->Query(Sql::GroupRecords::DocumentsOf(table, c.Condition()), c.Values);
        QList<int> nums;
        for (int r = 0; r < docs.RowCount(); ++r)
            nums << docs.Value(r, 0).toInt();
        EXPECT_EQ(nums, c.Documents)
            << c.Condition.Name().toStdString() << " " << c.Values[2].toInt();
    }
}

TEST_F(JetCorpusTest, MultiTableUpdatesCopyColumns) {
    const QString sql = [&] {
        for (const TEntry& e : Corpus)
            if (e.Id == u"copy-sheet-column-into-documents")
                return e.Sql;
        return QString();
    }();
    ASSERT_FALSE(sql.isEmpty());
    Db->Execute("update toSheetSQSP set SQSSM = '测试说明' where RecID = 1");
    EXPECT_GE(Db->Execute(sql), 1);
    const TRecordSet rs =
        Db->Query("select ImpDocDescription from toRecImpDoc where RecID = 1 and ImpDocID = 1");
    ASSERT_GT(rs.RowCount(), 0);
    EXPECT_EQ(rs.Value(0, 0).toString(), "测试说明");
}

}  // namespace
