// Every statement the program sends, in the Jet dialect, run against a schema that holds
// the tables it names.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "test_support.h"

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
    return db;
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

TEST_F(JetCorpusTest, EveryStatementRuns) {
    ASSERT_GT(Corpus.size(), 80);
    for (const TEntry& e : Corpus) {
        // The probe adds a column that the schema here has already.
        if (e.Id == u"add-case-guid-column") {
            EXPECT_THROW(Db->Execute(e.Sql), EDatabaseError);
            continue;
        }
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
    const TRecordSet links = Run("detail-links-of-sheets");
    ASSERT_GT(links.RowCount(), 0);
    for (int r = 0; r < links.RowCount(); ++r)
        EXPECT_FALSE(links.Value(r, "PhySheetName").toString().isEmpty());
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
