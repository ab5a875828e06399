// Access databases written by Access itself (../shared/data/mdb), imported and compared with
// what mdbtools' own mdb-export prints of them: every table, every row, every value; and the
// files that cannot be imported, which leave nothing under the output name.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/access/access_import.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/db/record_set.h"
#include "test_support.h"

namespace {

// The database that mdbtools' own route makes of an Access file: its schema and INSERT
// statements (binary data as blobs, dates in ISO form) run by sqlite3.
bool Reference(const QString& file, const QString& out) {
    // mdb-schema with the sqlite backend prints the CREATE statements, and each table's INSERT
    // statements are appended after them, so sqlite3 builds every table before any row arrives.
    QString script = RunProgram("mdb-schema", {file, "sqlite"}).Out;
    // mdb-tables -1 prints one table name per line; SkipEmptyParts drops the empty piece after the
    // last newline.
    for (const QString& t :
         RunProgram("mdb-tables", {"-1", file}).Out.split('\n', Qt::SkipEmptyParts))
        script += RunProgram("mdb-export",
                             {"-I", "sqlite", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", file, t})
                      .Out;
    // The whole script goes to sqlite3 on standard input, with the output path as its database
    // file; only sqlite3's exit code decides the result.
    return RunProgram("sqlite3", {out}, QString(), script.toUtf8()).Code == 0;
}

// One value of ours against the reference's.
bool Same(const QVariant& ours, const QVariant& theirs, int adoType) {
    // A null matches only a null; once both sides hold a value, the column's ADO type decides how
    // they are compared.
    if (theirs.isNull() || ours.isNull())
        return theirs.isNull() == ours.isNull();
    // Each class converts both sides to one C++ type first, so a value held as text on one side
    // and as a number on the other still compares by value.
    switch (ValueClassOf(adoType)) {
        case TValueClass::Integer:
            return ours.toLongLong() == theirs.toLongLong();
        case TValueClass::Boolean:
            return ours.toBool() == theirs.toBool();
        case TValueClass::Float: {
            const double a = ours.toDouble(), b = theirs.toDouble();
            // Relative tolerance with a floor of 1: for b = 1000 the values may differ by 0.001,
            // for b = 0.5 only by 1e-6, so values near zero are in effect compared absolutely.
            return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
        }
        case TValueClass::DateTime:
            // Both sides are cut to whole seconds, the precision of the "%Y-%m-%d %H:%M:%S" form
            // that Reference asks mdb-export for, so sub-second parts never count.
            return ours.toDateTime().toString("yyyy-MM-dd hh:mm:ss") ==
                   theirs.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
        case TValueClass::Binary:
            return ours.toByteArray() == theirs.toByteArray();
        default:
            // Text and every class not listed above compare as strings.
            return ours.toString() == theirs.toString();
    }
}

}  // namespace

namespace {

// SharedDataDir("mdb") is where the sample files sit; each test gets its own TTempFolder for
// imported and reference databases.
class AccessImport : public ::testing::Test {
  protected:
    void SetUp() override {
        Samples = SharedDataDir("mdb");
        // Without both tools no reference can be built, so the tests are skipped rather than
        // failed.
        if (QStandardPaths::findExecutable("mdb-export").isEmpty() ||
            QStandardPaths::findExecutable("sqlite3").isEmpty())
            GTEST_SKIP() << "mdb-export (mdbtools) or sqlite3 is not installed; "
                            "scripts/install-deps.sh installs them";
    }
    TTempFolder Temp;
    QString Samples;
};

}  // namespace

// Each sample is imported and checked for its Jet version and table list, then every table is
// compared cell by cell with the database that Reference builds from the same file.
TEST_F(AccessImport, EverySampleGivesTheTablesRowsAndValuesThatMdbExportReads) {
    SKIP_WITHOUT_SHARED_DATA(Samples);
    const struct {
        const char* File;
        const char* Version;
    } samples[] = {{"testV1997.mdb", "Jet 3"},
                   {"test2V2000.mdb", "Jet 4"},
                   {"queryTestV2000.mdb", "Jet 4"},
                   {"fixedNumericTestV2003.mdb", "Jet 4"},
                   {"testUnicodeCompV2003.mdb", "Jet 4"}};
    for (const auto& s : samples) {
        const QString source = QDir(Samples).filePath(s.File);
        // The output is named after the sample, so the checks after the loop can reopen
        // testV1997.mdb.db and testUnicodeCompV2003.mdb.db.
        const QString out = Temp.Path(QString(s.File) + ".db");
        const TAccessImport import = ImportAccessDatabase(source, out);
        // An ASSERT inside the loop ends the whole test at the first sample that fails to import;
        // later samples are not reached.
        ASSERT_TRUE(import.Ok()) << s.File << ": " << import.Error.toStdString();
        EXPECT_EQ(import.Version, s.Version) << s.File;
        const TProgramRun tables = RunProgram("mdb-tables", {"-1", source});
        QStringList names;
        for (const TAccessTable& t : import.Tables)
            names << t.Name;
        // Names must match in count and in order, so the import keeps the order that mdb-tables
        // prints.
        EXPECT_EQ(names, tables.Out.split('\n', Qt::SkipEmptyParts)) << s.File;

        const QString reference = Temp.Path(QString(s.File) + ".ref.db");
        ASSERT_TRUE(Reference(source, reference)) << s.File;
        const auto db = TDatabase::Open(out, TDatabase::TOpenMode::ReadOnly);
        const auto ref = TDatabase::Open(reference, TDatabase::TOpenMode::ReadOnly);
        for (const TAccessTable& t : import.Tables) {
            // Square brackets quote names with spaces or reserved words, such as the table called
            // Table in the Unicode sample.
            const QString all = "SELECT * FROM [" + t.Name + "]";
            const TRecordSet ours = db->Query(all);
            const TRecordSet theirs = ref->Query(all);
            // Counts are asserted before the cell loop, because that loop indexes both record sets
            // with our row and column counts.
            ASSERT_EQ(ours.RowCount(), theirs.RowCount()) << s.File << " " << t.Name.toStdString();
            ASSERT_EQ(ours.ColumnCount(), theirs.ColumnCount());
            // The row count the import reports must equal what was actually written.
            EXPECT_EQ(t.Rows, ours.RowCount());
            // The ADO type comes from our record set, so the comparison class follows the type the
            // import gave each column.
            for (int r = 0; r < ours.RowCount(); ++r)
                for (int c = 0; c < ours.ColumnCount(); ++c)
                    EXPECT_TRUE(
                        Same(ours.Value(r, c), theirs.Value(r, c), ours.Columns()[c].Type.AdoType))
                        << s.File << " " << t.Name.toStdString() << " row " << r << " "
                        << ours.Columns()[c].Name.toStdString() << ": ours "
                        << ours.Value(r, c).toString().toStdString() << ", mdbtools "
                        << theirs.Value(r, c).toString().toStdString();
        }
    }

    // The Jet 3 table with every kind of column: types, primary key and index kept.
    const auto db = TDatabase::Open(Temp.Path("testV1997.mdb.db"));
    // TCatalog reads the imported schema back; Table1 is the Jet 3 sample's table with one column
    // of each kind.
    const auto table = TCatalog(*db).FindTable("Table1");
    ASSERT_TRUE(table);
    QList<int> types;
    for (const TCatalogColumn& c : table->Columns)
        types << c.Type.AdoType;
    EXPECT_EQ(types, QList<int>({adVarWChar, adVarWChar, adUnsignedTinyInt, adSmallInt, adInteger,
                                 adDouble, adDate, adCurrency, adBoolean}));
    // The first text column keeps its declared length of 50.
    EXPECT_EQ(table->Columns[0].Type.DefinedSize, 50);
    // Each index is written as its columns, a colon and the flags "pk" and "u": "A:pku" is a
    // unique primary key on A, and "B:" is a plain index on B.
    QStringList indexes;
    for (const TCatalogIndex& i : table->Indexes)
        indexes << QString("%1:%2%3").arg(i.Columns.join(','), i.PrimaryKey ? "pk" : "",
                                          i.Unique ? "u" : "");
    // Sorted, because the order in which the catalog lists indexes is not under test.
    indexes.sort();
    EXPECT_EQ(indexes, QStringList({"A:pku", "B:"}));
    // Text in other scripts, exact.
    const auto unicode = TDatabase::Open(Temp.Path("testUnicodeCompV2003.mdb.db"));
    // Row 3 holds Cyrillic text, and exact equality shows that no character was lost in the
    // conversion.
    EXPECT_EQ(unicode->Query("SELECT [Unicode] FROM [Table] WHERE [ID] = 3").Value(0, 0), "Мир");
}

// Each unusable source must fail with a message containing the expected phrase and leave no file
// under its output name or beside it.
TEST_F(AccessImport, WhatCannotBeImportedIsToldAndNothingIsWritten) {
    SKIP_WITHOUT_SHARED_DATA(Samples);
    QFile sample(QDir(Samples).filePath("testV1997.mdb"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray jet3 = sample.readAll();
    // A table name with a character that our statements cannot hold.
    QByteArray renamed = jet3;
    // Guards the replacement below: if the name were absent, renamed.mdb would be an unchanged
    // copy and would import cleanly.
    ASSERT_GT(renamed.count("Table4"), 0);
    // The new name has the same length, so the file's layout is unchanged and only the name
    // differs; the hyphen is what the import must refuse.
    renamed.replace("Table4", "Tab-e4");
    Temp.Write("renamed.mdb", renamed);
    Temp.Write("cut.mdb", jet3.left(6000));
    // A database password: Jet 3 keeps it masked in the header.
    QByteArray locked = jet3;
    // Each of the 20 bytes from 0x42 is XORed with 0x41; the import must answer the result with
    // the password phrase.
    for (int i = 0x42; i < 0x42 + 20; ++i)
        locked[i] = static_cast<char>(locked[i] ^ 0x41);
    Temp.Write("locked.mdb", locked);
    // Jet 4 keeps it as UTF-16 under the same mask, masked again with the creation date: on the
    // bytes as stored, a password shows as itself.
    QFile sample4(QDir(Samples).filePath("fixedNumericTestV2003.mdb"));
    ASSERT_TRUE(sample4.open(QIODevice::ReadOnly));
    QByteArray locked4 = sample4.readAll();
    const QString password = QStringLiteral("地籍2007");
    // Each UTF-16 unit of the six-character password is XORed in little-endian order, cell() into
    // 0x42 + 2i and row() into 0x43 + 2i, so 12 bytes from 0x42 change.
    for (qsizetype i = 0; i < password.size(); ++i) {
        locked4[0x42 + 2 * i] = static_cast<char>(locked4[0x42 + 2 * i] ^ password[i].cell());
        locked4[0x43 + 2 * i] = static_cast<char>(locked4[0x43 + 2 * i] ^ password[i].row());
    }
    Temp.Write("locked4.mdb", locked4);
    Temp.Write("note.mdb", "这不是数据库");
    // An existing destination must be refused, not overwritten; the check of leftovers below
    // expects it still there.
    Temp.Write("existing.db", "old");
    { auto ours = TDatabase::Create(Temp.Path("ours.db")); }
    const struct {
        const char* Source;
        const char* Dest;
        const char* Message;
    } cases[] = {
        {"renamed.mdb", "out1.db", "表名“Tab-e4”不是有效的名称"},
        {"cut.mdb", "out2.db", "文件已损坏，或已加密"},
        {"locked.mdb", "out7.db", "设有密码"},
        {"locked4.mdb", "out8.db", "设有密码"},
        {"note.mdb", "out3.db", "不是 Access 数据库文件"},
        {"ours.db", "out4.db", "不是 Access 数据库文件"},
        {"gone.mdb", "out5.db", "无法读取文件"},
        {"renamed.mdb", "existing.db", "已存在"},
    };
    // renamed.mdb appears twice; with existing.db as the output, the expected phrase is the one
    // about an existing output, so that check must come before the source is read. gone.mdb is
    // never written.
    for (const auto& c : cases) {
        const TAccessImport import = ImportAccessDatabase(Temp.Path(c.Source), Temp.Path(c.Dest));
        EXPECT_FALSE(import.Ok()) << c.Source;
        EXPECT_TRUE(import.Error.contains(QString::fromUtf8(c.Message)))
            << c.Source << ": " << import.Error.toStdString();
    }
    // Nothing under the output names, and no work file beside them.
    QStringList left = QDir(Temp.Path()).entryList(QDir::Files);
    // The seven expected names are exactly the files this test wrote, so any out*.db or work file
    // left by a failed import would show up.
    left.sort();
    EXPECT_EQ(left, QStringList({"cut.mdb", "existing.db", "locked.mdb", "locked4.mdb", "note.mdb",
                                 "ours.db", "renamed.mdb"}));

    // Cancelled: nothing either.
    const TAccessImport cancelled =
        ImportAccessDatabase(QDir(Samples).filePath("testUnicodeCompV2003.mdb"),
                             Temp.Path("out6.db"), [](qint64, qint64) { return false; });
    // The progress callback always returns false, which stops the import; it must report failure
    // and leave nothing at out6.db.
    EXPECT_FALSE(cancelled.Ok());
    EXPECT_FALSE(QFile::exists(Temp.Path("out6.db")));
}
