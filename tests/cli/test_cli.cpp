/*
 * Drives the command-line tool through RunCli for each subcommand (sql, mkconfig, copy-table, dfm,
 * eval, format and report-check) and checks its exit code, standard output and standard error.
 * Exit code 0 means success, 1 means the operation failed with a message on standard error, and 2
 * means a usage error such as a missing argument. The database tests work on copies of the shipped
 * configuration database inside a temporary folder. The design-file tests that need the shared
 * sample folder are skipped when that folder is absent.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "test_support.h"

namespace {

using TRun = TProgramRun;

TRun Cli(const QStringList& args) {
    return RunCli(args);
}

// Each test gets its own fresh database copy with a table t whose columns cover the long, text,
// date-time, double and memo types.
class CliSqlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Db = Temp.Path("t.mdb");
        // The shipped configuration database is a real one to start from.
        ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", Db));
        ASSERT_EQ(
            Cli({"sql", Db,
                 "create table t (id long, name varchar(20), born datetime, r double, n memo)"})
                .Code,
            0);
    }
    TTempFolder Temp;
    QString Db;
};

TEST_F(CliSqlTest, QueriesPrintRowsAndStatementsPrintChanges) {
    // The three --param values bind in order to the ? marks, and the date is written inline as a
    // literal. "OK n" reports how many rows the statement changed.
    TRun r = Cli({"sql", Db, "insert into t values (?, ?, #2024-05-06 07:08:09#, 2.50, ?)",
                  "--param", "1", "--param", "宗地", "--param", "a\tb"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "OK 1\n");
    Cli({"sql", Db, "insert into t (id) values (2)"});
    r = Cli({"sql", Db, "select id, name, born, r, n, r * 2 from t order by id"});
    EXPECT_EQ(r.Code, 0);
    // A query prints a tab-separated header and then one line per row. The unnamed expression
    // takes the engine's name Expr1000, a tab inside a value is written as backslash-t, null
    // prints as \N, and 2.50 prints as 2.5.
    EXPECT_EQ(r.Out,
              "id\tname\tborn\tr\tn\tExpr1000\n"
              "1\t宗地\t2024-05-06 07:08:09\t2.5\ta\\tb\t5\n"
              "2\t\\N\t\\N\t\\N\t\\N\t\\N\n");
    // The update has no filter, so it changes both rows and reports 2.
    r = Cli({"sql", Db, "update t set name = 'x'"});
    EXPECT_EQ(r.Out, "OK 2\n");
}

TEST_F(CliSqlTest, ErrorsGoToStandardErrorWithExitCodeOne) {
    // An unknown column gives exit code 1, nothing on standard output, and a message on standard
    // error.
    TRun r = Cli({"sql", Db, "select nothing from t"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Out.isEmpty());
    EXPECT_FALSE(r.Err.isEmpty());
    // A missing database file is an error, and the tool must not create it.
    r = Cli({"sql", Temp.Path("missing.mdb"), "select 1"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("missing.mdb")));
    // Two statements in one argument are refused. The count that follows shows the drop never ran,
    // since t still exists.
    r = Cli({"sql", Db, "select 1; drop table t"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(Cli({"sql", Db, "select count(*) as n from t"}).Out, "n\n0\n");
}

TEST(CliMkConfig, BuildsTheShippedConfiguration) {
    TTempFolder t;
    // mkconfig builds a database from the config folder; a folder that does not exist gives exit
    // code 1.
    const TRun r = Cli({"mkconfig", SourceDir() + "/config", t.Path("Filora.MDB")});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(t.Path("Filora.MDB")));
    const TRun bad = Cli({"mkconfig", t.Path("nothing"), t.Path("x.mdb")});
    EXPECT_EQ(bad.Code, 1);
}

}  // namespace

namespace {

TEST(CliCopyTable, CopiesAndReportsRows) {
    TTempFolder t;
    const QString src = t.Path("src.mdb"), dst = t.Path("dst.mdb");
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", src));
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", dst));
    // The source table gets two rows, and only the first one matches the filter used below.
    Cli({"sql", src, "create table toSheet (RecID long, Name varchar(10), Extra long)"});
    Cli({"sql", src, "insert into toSheet values (0, '模板', 1)"});
    Cli({"sql", src, "insert into toSheet values (3, '其他', 2)"});
    // --filter picks the rows, --fields lists the columns to copy separated by semicolons, and
    // --to names the target table. Standard output prints the number of rows copied.
    TRun r = Cli({"copy-table", src, dst, "toSheet", "--filter", "RecID = 0", "--fields",
                  "RecID;Name", "--to", "toCopy"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "1\n");
    // The Extra column is left out of the copy because --fields does not list it.
    EXPECT_EQ(Cli({"sql", dst, "select * from toCopy"}).Out, "RecID\tName\n0\t模板\n");
    r = Cli({"copy-table", src, dst, "toMissing"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("源数据库中 \"toMissing\" 不存在!")) << r.Err.toStdString();
}

}  // namespace

namespace {

QString DfmFile(const QString& name) {
    return SharedDataDir("dfm") + "/" + name;
}

// A small text-form design with one sample of each value kind: strings with #nn character codes
// and doubled quotes, an integer, a float, a set, a string list, a collection with an optional
// [index], hex data, nil, an unnamed object, and an object with an [index].
const char* const kSmallDesign =
    "object Main: TForm\r\n"
    "  Caption = 'a'#13#10'b''s'\r\n"
    "  Tag = 5\r\n"
    "  Ratio = 1.5\r\n"
    "  Anchors = [akLeft, akTop]\r\n"
    "  Lines.Strings = (\r\n"
    "    'x'\r\n"
    "    'y')\r\n"
    "  Panels = <\r\n"
    "    item\r\n"
    "      Width = 50\r\n"
    "    end\r\n"
    "    item [2]\r\n"
    "      Text = 'z'\r\n"
    "    end>\r\n"
    "  Picture.Data = {0A54}\r\n"
    "  Action = nil\r\n"
    "  object TPage\r\n"
    "    object Edit1: TEdit [1]\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

TEST(CliDfm, PrintsComponentsWithTheirProperties) {
    TTempFolder t;
    t.Write("small.dfm", kSmallDesign);
    const TRun r = Cli({"dfm", t.Path("small.dfm")});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    // The text listing keeps each value as spelled in the source, drops the "object" and "end"
    // words, puts a string list on one line, and closes a collection with ">".
    EXPECT_EQ(r.Out,
              "Main: TForm\n"
              "  Caption = 'a'#13#10'b''s'\n"
              "  Tag = 5\n"
              "  Ratio = 1.5\n"
              "  Anchors = [akLeft, akTop]\n"
              "  Lines.Strings = ('x', 'y')\n"
              "  Panels = <\n"
              "    item\n"
              "      Width = 50\n"
              "    item [2]\n"
              "      Text = 'z'\n"
              "  >\n"
              "  Picture.Data = {0A54}\n"
              "  Action = nil\n"
              "  TPage\n"
              "    Edit1: TEdit [1]\n");
}

// The same design saved in text form and in binary form must produce identical JSON.
TEST(CliDfm, JsonIsTheSameForTextAndBinaryForms) {
    SKIP_WITHOUT_SHARED_DATA(SharedDataDir("dfm"));
    const TRun text = Cli({"dfm", DfmFile("text/cnpack_cnwizards_ToParse_txt.dfm"), "--json"});
    const TRun bin = Cli({"dfm", "--json", DfmFile("binary/cnpack_cnwizards_ToParse_bin.dfm")});
    ASSERT_EQ(text.Code, 0) << text.Err.toStdString();
    ASSERT_EQ(bin.Code, 0) << bin.Err.toStdString();
    // The JSON is an array of components, each with class, name, properties and children.
    const QJsonDocument doc = QJsonDocument::fromJson(text.Out.toUtf8());
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc, QJsonDocument::fromJson(bin.Out.toUtf8()));
    const QJsonObject root = doc.array().at(0).toObject();
    EXPECT_EQ(root["class"], "TForm1");
    EXPECT_EQ(root["name"], "Form1");
    const QJsonObject props = root["properties"].toObject();
    EXPECT_EQ(props["Left"], 192);
    EXPECT_EQ(props["Caption"], "Form1");
    EXPECT_EQ(props["Color"], "clBtnFace");
    EXPECT_EQ(props["Font.Style"], QJsonArray());
    const QJsonArray children = root["children"].toArray();
    ASSERT_EQ(children.size(), 4);
    EXPECT_EQ(children[3].toObject()["properties"].toObject()["Lines.Strings"],
              QJsonArray({"Memo1"}));

    TTempFolder t;
    t.Write("small.dfm", kSmallDesign);
    const TRun small = Cli({"dfm", t.Path("small.dfm"), "--json"});
    const QJsonObject p = QJsonDocument::fromJson(small.Out.toUtf8())
                              .array()
                              .at(0)
                              .toObject()["properties"]
                              .toObject();
    // In JSON, strings are decoded: character codes become characters and a doubled quote becomes
    // one quote. Sets and collections become arrays, hex data becomes a string, and nil becomes
    // null.
    EXPECT_EQ(p["Caption"], "a\r\nb's");
    EXPECT_EQ(p["Ratio"], 1.5);
    EXPECT_EQ(p["Anchors"], QJsonArray({"akLeft", "akTop"}));
    EXPECT_EQ(p["Panels"], QJsonArray({QJsonObject{{"Width", 50}}, QJsonObject{{"Text", "z"}}}));
    EXPECT_EQ(p["Picture.Data"], "0A54");
    EXPECT_EQ(p["Action"], QJsonValue::Null);
}

TEST(CliDfm, DamagedOrMissingFilesExitWithOne) {
    SKIP_WITHOUT_SHARED_DATA(SharedDataDir("dfm"));
    TTempFolder t;
    QFile f(DfmFile("text/cnpack_cnwizards_ToParse_txt.dfm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // The copy is cut just before "object Button1", so parsing fails partway through.
    t.Write("cut.dfm", whole.left(whole.indexOf("object Button1")));
    const TRun r = Cli({"dfm", t.Path("cut.dfm")});
    EXPECT_EQ(r.Code, 1);
    // Whatever parsed before the cut is still printed. The error gives the cut offset, which is
    // also the length of the cut file.
    EXPECT_TRUE(r.Out.startsWith("Form1: TForm1\n")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("  Edit1: TEdit\n"));
    EXPECT_TRUE(r.Err.contains(QString::number(whole.indexOf("object Button1"))))
        << r.Err.toStdString();

    EXPECT_EQ(Cli({"dfm", t.Path("missing.dfm")}).Code, 1);
    // Leaving out the file argument is a usage error and gives exit code 2.
    EXPECT_EQ(Cli({"dfm"}).Code, 2);
}

}  // namespace

namespace {

TEST(CliEval, PrintsTheValueOrTheErrorAndItsPosition) {
    // ^ binds tighter than * and /: 3^2 = 9, and (1+2)*9/2 = 13.5.
    TRun r = Cli({"eval", "(1+2)*3^2/2"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "13.5\n");
    // --postfix prints the postfix form on one line before the value, with the leading minus kept
    // on the literal -5.
    r = Cli({"eval", "-5+1", "--postfix"});
    EXPECT_EQ(r.Out, "-5 1 +\n-4\n");

    // Each failure prints its message to standard error. The parser errors carry the position the
    // tool reports in parentheses, while division by zero carries none.
    const struct {
        const char* Expression;
        const char* Err;
    } kErrors[] = {
        {"2*", "Syntax Error with Operators（位置 2）\n"},
        {"1 + 2", "Spell Check Error! press DEL please!（位置 1）\n"},
        {"((1)+2", "Syntax Error!()（位置 1）\n"},
        {"1/(2-2)", "Float OverFlow\n"},
    };
    for (const auto& e : kErrors) {
        r = Cli({"eval", e.Expression});
        EXPECT_EQ(r.Code, 1) << e.Expression;
        EXPECT_TRUE(r.Out.isEmpty());
        EXPECT_EQ(r.Err, QString::fromUtf8(e.Err));
    }
    EXPECT_EQ(Cli({"eval"}).Code, 2);
}

// --type chooses the value type by number and --format the display pattern. The options may come
// in either order, as the fourth case shows.
TEST(CliFormat, FormatsAValueOfATypeUnderTheEngineSettings) {
    const struct {
        QStringList Args;
        const char* Out;
    } kCases[] = {
        {{"--type", "7", "--format", "人民币大写", "100000000"}, "壹亿元整\n"},
        {{"--type", "6", "--format", "#,0.00", "-1234.5"}, "-1,234.50\n"},
        {{"--type", "11", "2008-03-04 13:05:09"}, "2008-03-04 13:05:09\n"},
        {{"--format", "pdddd", "--type", "9", "2008-12-31"}, "二○○八年十二月三十一日\n"},
        {{"--type", "5", "--format", "是;否", "false"}, "否\n"},
        {{"--type", "1", "--format", "!9999-99-99;0;_", "20080102"}, "2008-01-02\n"},
    };
    for (const auto& c : kCases) {
        const TRun r = Cli(QStringList{"format"} + c.Args);
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_EQ(r.Out, QString::fromUtf8(c.Out)) << c.Args.join(' ').toStdString();
    }
    // Text that is not a number gives 1, and so does a pattern with two %s. Leaving out --type is
    // a usage error and gives 2.
    EXPECT_EQ(Cli({"format", "--type", "6", "abc"}).Code, 1);
    EXPECT_EQ(Cli({"format", "--type", "1", "--format", "%s%s", "x"}).Code, 1);
    EXPECT_EQ(Cli({"format", "--format", "0", "1"}).Code, 2);
}

TEST(CliReportCheck, ListsBandsAndFieldsOrSaysWhatIsWrong) {
    TTempFolder temp;
    // The template has a page header and a detail band on the Parcel pipeline, and the detail band
    // holds a subreport on the Owner pipeline.
    const QByteArray xml = R"(<report paper="A4" pipeline="Parcel">
  <band kind="pageheader" height="12"><text width="50" height="8">宗地表</text></band>
  <band kind="detail" height="8">
    <field name="ParcelNo" width="30" height="8"/>
    <subreport pipeline="Owner" left="30"><band kind="detail" height="6"><field name="Name" width="30" height="6"/></band></subreport>
  </band>
</report>
)";
    // Bands are indented by nesting and show their height and the pipeline they take. Fields are
    // named with their pipeline as a prefix.
    const QString listing =
        "bands:\n"
        "  pageheader height=12 pipeline=Parcel\n"
        "  detail height=8 pipeline=Parcel\n"
        "    subreport child pipeline=Owner\n"
        "      detail height=6 pipeline=Owner\n"
        "fields:\n"
        "  Parcel.ParcelNo\n"
        "  Owner.Name\n";
    temp.Write("t.xml", xml);
    TRun r = Cli({"report-check", temp.Path("t.xml")});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, listing);
    // As stored in a column, after its 1000-byte header.
    QByteArray stored = "FILORA-REPORT-TEMPLATE/1 XML\n";
    stored += QByteArray(1000 - stored.size(), ' ') + xml;
    temp.Write("stored.bin", stored);
    r = Cli({"report-check", temp.Path("stored.bin")});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, listing);

    // A zero-filled 1000-byte header followed by data that is not XML is rejected with the
    // old-report-format message.
    QByteArray legacy(1000, '\0');
    legacy += "TPF0\x0bTppReport";
    temp.Write("legacy.bin", legacy);
    r = Cli({"report-check", temp.Path("legacy.bin")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("旧版报表格式")) << r.Err.toStdString();
    temp.Write("bad.xml", "<report>\n<band kind=\"detail\" height=\"8\">\n</report>");
    r = Cli({"report-check", temp.Path("bad.xml")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("第 3 行")) << r.Err.toStdString();
    EXPECT_EQ(Cli({"report-check", temp.Path("missing.xml")}).Code, 1);
}

}  // namespace
