/*
 * Runs SQL through the translator against a new database that each test creates in its own
 * temporary folder. JetSqlTest evaluates single expressions with a one-row SELECT. JetTableTest
 * adds a seeded table tcBiz and reads one result column as text. Shown turns every result into
 * text, so expected values are written as strings: whole doubles print with no fraction, and null
 * prints as "NULL". The tests cover precedence and rounding, Null handling, text functions,
 * case-insensitive and GBK-ordered comparison, multi-table updates, column metadata, typed round
 * trips and date limits. They also cover the errors raised for statements that cannot be
 * translated or are nested too deeply or chained too long.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/jet_sql.h"
#include "test_support.h"

namespace {

// Gives every test a database of its own. Eval is the single path from an expression text to its
// value.
class JetSqlTest : public ::testing::Test {
  protected:
    // Db is declared after Temp, so it is constructed after the folder exists and destroyed before
    // the folder is.
    void SetUp() override { Db = TDatabase::Create(Temp.Path("t.mdb")); }

    // Wraps the expression as "SELECT <expr> AS v" and returns the one cell. The row-count check
    // does not abort, so a result with a wrong row count comes back as an invalid QVariant, which
    // Shown prints as "NULL". An EDatabaseError from Query is not caught here and reaches the
    // caller, which RuntimeErrorsOfFunctionsFailTheStatement relies on.
    QVariant Eval(const QString& expr) {
        const TRecordSet rs = Db->Query(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v"));
        EXPECT_EQ(rs.RowCount(), 1) << expr.toStdString();
        return rs.RowCount() == 1 ? rs.Value(0, 0) : QVariant();
    }

    TTempFolder Temp;
    std::unique_ptr<TDatabase> Db;
};

struct TExprCase {
    const char* Expr;
    // Compared against Shown's text, so numbers are written without a trailing ".0" and dates in
    // Shown's text form.
    const char* Expected;  // text form of the value, or "NULL"
};

// Invalid and null both print as "NULL". A double equal to its integer part prints as that
// integer, so 3.0 gives "3" while 3.5 and -0.5 keep their fractions. Every other type uses
// QVariant::toString.
QString Shown(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == static_cast<qint64>(d))
            return QString::number(static_cast<qint64>(d));
    }
    return v.toString();
}

TEST_F(JetSqlTest, ExpressionsGiveJetResults) {
    const TExprCase cases[] = {
        // integer division and Mod round their operands half to even first
        {"7 \\ 2", "3"},
        {"7.5 \\ 2", "4"},
        {"6.5 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"7 mod 3", "1"},
        {"-7 mod 3", "-1"},
        {"7.5 mod 2", "0"},
        {"4096 \\ 4096 mod 2", "1"},
        {"12288 \\ 8192 mod 2", "1"},
        {"4096 \\ 8192 mod 2", "0"},
        // precedence: ^, unary -, * /, \, Mod, + -, &, comparisons
        {"2 + 3 * 4", "14"},
        {"10 \\ 3 * 2", "1"},
        {"10 mod 4 \\ 3", "0"},
        {"1 + 10 mod 4", "3"},
        {"-2 ^ 2", "-4"},
        {"2 ^ 3 ^ 2", "64"},
        {"'a' & 1 + 2", "a3"},
        {"IIF(1 & 2 = '12', 'y', 'n')", "y"},
        {"7 / 2", "3.5"},
        // concatenation treats Null as empty; + propagates it
        {"'A' & Null", "A"},
        {"Null & Null", "NULL"},
        {"'x' & 1.5", "x1.5"},
        {"Null + 1", "NULL"},
        {"'1' + '2'", "12"},
        {"'1' + 2", "3"},
        // a run of + or & adds from left to right, whatever its operands
        {"1 + 2 + '3'", "6"},
        {"'1' + '2' + 3", "15"},
        {"1 + Null + 'x'", "NULL"},
        {"#2024-01-31# + 1 + 1", "2024-02-02 00:00:00"},
        {"1 + 2 - 4 + 0.5", "-0.5"},
        {"10 - 2 - 3", "5"},
        {"2 * 3 * 4 / 8 * 2", "6"},
        {"Null & 'a' & Null & 1", "a1"},
        {"Null & Null & Null", "NULL"},
        // IIF: a text condition is true when not null and not empty
        {"IIF('', 1, 2)", "2"},
        {"IIF('x', 1, 2)", "1"},
        {"IIF(Null, 1, 2)", "2"},
        {"IIF(0, 1, 2)", "2"},
        {"IIF(-1, 1, 2)", "1"},
        {"IIF(IsNull(Null), 0, 5) + 1", "1"},
        {"IsNull(Null)", "-1"},
        {"IsNull(0)", "0"},
        // text functions are 1-based and count characters
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', 4)", "def"},
        {"Mid('abc', 5)", ""},
        {"Mid('土地登记', 3)", "登记"},
        {"Mid(Null, 1)", "NULL"},
        {"InStr('abcabc', 'c')", "3"},
        {"InStr(4, 'abcabc', 'c')", "6"},
        {"InStr('abc', 'z')", "0"},
        {"InStr('abc', '')", "1"},
        {"InStr('ABC', 'b')", "2"},
        {"InStr(Null, 'a')", "NULL"},
        {"InStr(9, 'abc', 'a')", "0"},
        {"Len('土地')", "2"},
        {"Len(Null)", "NULL"},
        {"Left('abc', 2)", "ab"},
        {"Right('abc', 2)", "bc"},
        {"Trim('  a b  ')", "a b"},
        {"UCase('abc')", "ABC"},
        {"LCase('ABC')", "abc"},
        {"Nz(Null, 5)", "5"},
        {"Nz(3, 5)", "3"},
        {"Nz(Null)", ""},
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"Val('12.5abc')", "12.5"},
        // literals
        {"True", "-1"},
        {"False", "0"},
        {"'it''s'", "it's"},
        {"\"quoted\"", "quoted"},
        {"#2024-02-29#", "2024-02-29 00:00:00"},
        {"#3/1/2024#", "2024-03-01 00:00:00"},
        {"#2024-01-01 13:05#", "2024-01-01 13:05:00"},
        {"#2024-01-31# + 1", "2024-02-01 00:00:00"},
        {"Year(#2024-05-06#)", "2024"},
    };
    // Each failure names the expression it came from.
    for (const TExprCase& c : cases) {
        EXPECT_EQ(Shown(Eval(QString::fromUtf8(c.Expr))), QString::fromUtf8(c.Expected)) << c.Expr;
    }
}

// Each of these errors must surface as an EDatabaseError from the query instead of a Null or a
// partial result. '1' + 2 gives 3, but 'a' + 1 cannot be made a number and throws.
TEST_F(JetSqlTest, RuntimeErrorsOfFunctionsFailTheStatement) {
    for (const char* expr : {"Mid('abc', 0)", "1 / 0", "5 \\ 0", "5 mod 0", "Left('abc', -1)",
                             "'a' + 1", "CLng(Null)"}) {
        EXPECT_THROW(Eval(QString::fromUtf8(expr)), EDatabaseError) << expr;
    }
}

// Now() must lie within five seconds of the local clock. Date() must be today's midnight, compared
// in the same yyyy-MM-dd HH:mm:ss text form the query returns.
TEST_F(JetSqlTest, NowAndDateAreLocalTime) {
    const QDateTime now = Eval("Now()").toDateTime();
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
    const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0));
    const QString date = Eval("Date()").toString();
    EXPECT_EQ(date, today.toString("yyyy-MM-dd HH:mm:ss"));
}

// Adds tcBiz with nine columns of different types, one of them a bracketed name with a space, and
// four rows inserted through parameters.
class JetTableTest : public JetSqlTest {
  protected:
    // Codes abc, ABC, Abd and b give three distinct values once case is ignored. Flag is true only
    // for the odd BizIDs 1 and 3, and Amount is 10, 20, 30 or 40.
    void SetUp() override {
        JetSqlTest::SetUp();
        Db->Execute(
            "create table tcBiz (BizID long not null, BizName varchar(50), Code char(4), Flag bit, "
            "Amount currency, Ratio double, Born datetime, Note memo, [Full Name] text(20), "
            "constraint PrimaryKey primary key (BizID))");
        const char* rows[][4] = {{"1", "中国", "abc", "10"},
                                 {"2", "北京", "ABC", "20"},
                                 {"3", "安徽", "Abd", "30"},
                                 {"4", "abc", "b", "40"}};
        for (const auto& r : rows) {
            Db->Execute(
                "insert into tcBiz (BizID, BizName, Code, Amount, Flag) values (?, ?, ?, ?, ?)",
                {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                 QString::fromUtf8(r[3]).toDouble(), QString::fromUtf8(r[0]).toInt() % 2 == 1});
        }
    }

    // Collects one column of every row through Shown, so a test can compare the whole result as a
    // list of texts.
    QStringList Column(const QString& sql, int col = 0) {
        QStringList out;
        const TRecordSet rs = Db->Query(sql);
        for (int r = 0; r < rs.RowCount(); ++r)
            out << Shown(rs.Value(r, col));
        return out;
    }
};

// Because abc equals ABC, the group counts by Code are 2, 1 and 1. The smallest Code greater than
// 'ABC' is Abd: abc is equal to 'ABC', not greater than it.
TEST_F(JetTableTest, TextComparesWithoutRegardToCase) {
    EXPECT_EQ(Column("select BizID from tcBiz where Code = 'ABC' order by BizID"),
              QStringList({"1", "2"}));
    EXPECT_EQ(Column("select BizID from tcBiz where Code in ('abd') order by BizID"),
              QStringList({"3"}));
    EXPECT_EQ(Column("select count(*) from (select distinct Code from tcBiz)"), QStringList({"3"}));
    EXPECT_EQ(Column("select Code, count(*) from tcBiz group by Code order by Code", 1),
              QStringList({"2", "1", "1"}));
    EXPECT_EQ(Column("select max(Code) from tcBiz"), QStringList({"b"}));
    EXPECT_EQ(Column("select min(Code) from tcBiz where Code > 'ABC'"), QStringList({"Abd"}));
}

// Jet ignores case in every text comparison, not only in those with a table column: literals,
// function results and computed columns of views and subqueries too. Numbers keep comparing
// as numbers and Chinese keeps its GBK order.
TEST_F(JetSqlTest, EveryTextComparisonIgnoresCase) {
    // Each case yields 1 when the comparison holds. The text pairs would give the opposite result
    // under a case-sensitive or code-point comparison.
    const TExprCase cases[] = {
        {"IIF('a' = 'A', 1, 0)", "1"},
        {"IIF('abc' <> 'ABC', 1, 0)", "0"},
        {"IIF('a' < 'B', 1, 0)", "1"},
        {"IIF('B' >= 'a', 1, 0)", "1"},
        {"IIF('ABC' <= 'abc', 1, 0)", "1"},
        {"IIF(UCase('abc') = 'abc', 1, 0)", "1"},
        {"IIF(Mid('xABCx', 2, 3) = 'abc', 1, 0)", "1"},
        {"IIF('x' & 'Y' = 'XY', 1, 0)", "1"},
        {"IIF('b' between 'A' and 'C', 1, 0)", "1"},
        {"IIF('abc' in ('X', 'ABC'), 1, 0)", "1"},
        {"IIF('abc' not in ('X', 'ABC'), 1, 0)", "0"},
        {"IIF('ABC' like 'ab%', 1, 0)", "1"},
        // 安 (B0B2 in GBK) before 中 (D6D0); by code point it is the other way round.
        {"IIF('安' < '中', 1, 0)", "1"},
        {"IIF('中国' = '中国', 1, 0)", "1"},
        // After a long common beginning: 安 and 北 share their first UTF-8 byte, and only
        // whole characters are compared; case is still ignored there.
        {"IIF('土地登记资料安' < '土地登记资料北', 1, 0)", "1"},
        {"IIF('parcel-register-A' = 'parcel-register-a', 1, 0)", "1"},
        {"IIF('parcel-register-a' < 'parcel-register-B', 1, 0)", "1"},
        {"IIF('parcel-register' < 'parcel-register-', 1, 0)", "1"},
        // Numbers, also computed ones, are not compared as text ('10' < '9').
        {"IIF(10 > 9, 1, 0)", "1"},
        {"IIF(5 + 5 > 9, 1, 0)", "1"},
        {"IIF(Len('abcdefghij') between 9 and 11, 1, 0)", "1"},
        {"IIF(2 in (2.0, 3), 1, 0)", "1"},
    };
    for (const TExprCase& c : cases)
        EXPECT_EQ(Shown(Eval(QString::fromUtf8(c.Expr))), QString::fromUtf8(c.Expected)) << c.Expr;
}

// The view turns Code into computed text with Code & '' and Amount into the number Twice, which is
// 20, 40, 60 and 80 for BizID 1 to 4.
TEST_F(JetTableTest, ComputedColumnsAndResultsCompareWithoutRegardToCase) {
    // Computed columns of a view: text that keeps its case, and a number.
    Db->Execute(
        "create view vcBiz as select BizID, Code & '' as CodeText, Amount * 2 as Twice from tcBiz");
    // Each statement is paired with the whole first column it must return, in order.
    struct TCase {
        const char* Sql;
        QStringList Expected;
    } cases[] = {
        {"select BizID from tcBiz where 'abc' = Code order by BizID", {"1", "2"}},
        {"select BizID from vcBiz where CodeText = 'ABC' order by BizID", {"1", "2"}},
        {"select BizID from vcBiz where CodeText in ('abd', 'B') order by BizID", {"3", "4"}},
        {"select BizID from vcBiz where CodeText > 'ABC' order by BizID", {"3", "4"}},
        {"select BizID from tcBiz where UCase(Code) = 'abc' order by BizID", {"1", "2"}},
        {"select BizID from tcBiz where Mid(Code, 1, 2) = 'AB' order by BizID", {"1", "2", "3"}},
        {"select BizID from tcBiz where Left(Code, 1) between 'a' and 'A' order by BizID",
         {"1", "2", "3"}},
        {"select BizID from vcBiz where CodeText like 'AB%' order by BizID", {"1", "2", "3"}},
        // A computed column of a subquery, distinct values, groups and unions.
        {"select BizID from (select BizID, Code & '' as c from tcBiz) where c = 'Abc' order by "
         "BizID",
         {"1", "2"}},
        {"select count(*) from (select distinct Code & '' from tcBiz)", {"3"}},
        {"select count(*) as n from tcBiz group by Left(Code, 2) order by count(*)", {"1", "3"}},
        {"select count(*) from (select Code & '' as c from tcBiz where BizID = 1 union select Code "
         "& '' from tcBiz where BizID = 2)",
         {"1"}},
        // Chinese in GBK order for computed values too.
        {"select BizName & '' as n from tcBiz where BizID < 4 order by n",
         {"安徽", "北京", "中国"}},
        {"select BizName from tcBiz where BizID < 4 order by BizName & ''",
         {"安徽", "北京", "中国"}},
        {"select max(BizName & '') from tcBiz", {"中国"}},
        // Numbers of a view still compare as numbers: 20 > 9.
        {"select BizID from vcBiz where Twice > 9 order by BizID", {"1", "2", "3", "4"}},
        {"select BizID from vcBiz where Twice between 30 and 60 order by BizID", {"2", "3"}},
        {"select BizID from tcBiz where BizID in (1, 3) order by BizID desc", {"3", "1"}},
        {"select Twice from vcBiz order by Twice desc", {"80", "60", "40", "20"}},
    };
    // Each failure names its statement.
    for (const TCase& c : cases)
        EXPECT_EQ(Column(QString::fromUtf8(c.Sql)), c.Expected) << c.Sql;
}

// In descending order the Latin text abc comes after all three Chinese names.
TEST_F(JetTableTest, ChineseSortsInGbkOrder) {
    // 安 (an) before 北 (bei) before 中 (zhong); their code points run the other way.
    EXPECT_EQ(Column("select BizName from tcBiz where BizID < 4 order by BizName"),
              QStringList({"安徽", "北京", "中国"}));
    EXPECT_EQ(Column("select BizName from tcBiz order by BizName desc"),
              QStringList({"中国", "北京", "安徽", "abc"}));
}

TEST_F(JetTableTest, BitTestsOfIntegerProperties) {
    Db->Execute("create table tcInField (InFieldID long, InFieldProperty long)");
    Db->Execute("insert into tcInField values (1, 512 + 4096)");
    Db->Execute("insert into tcInField values (2, 1024 + 8192)");
    Db->Execute("insert into tcInField values (3, null)");
    Db->Execute("insert into tcInField values (4, 4096 + 8192 + 1024)");
    const QString bit =
        "select InFieldID from tcInField where IIF(IsNull(InFieldProperty),0,InFieldProperty) \\ "
        "%1 "
        "mod 2 = 1 order by InFieldID";
    EXPECT_EQ(Column(bit.arg(512)), QStringList({"1"}));
    EXPECT_EQ(Column(bit.arg(1024)), QStringList({"2", "4"}));
    EXPECT_EQ(Column(bit.arg(4096)), QStringList({"1", "4"}));
    EXPECT_EQ(Column(bit.arg(8192)), QStringList({"2", "4"}));
}

// Max over no rows is null, so the first number is 0 + 1 = 1. After the inserts, RecID 1 holds 1
// and 3 and gives 4. The 9 of RecID 2 is filtered out. The statement spells the column as both
// DetailNum1 and Detailnum1.
TEST_F(JetTableTest, NumberingTakesOneMoreThanTheLargest) {
    Db->Execute("create table toSheet (RecID long, DetailNum1 long)");
    const QString next =
        "select iif( isnull(max(DetailNum1)), 0, max(Detailnum1)) + 1 as N from toSheet where "
        "RecID = 1";
    EXPECT_EQ(Column(next), QStringList({"1"}));
    Db->Execute("insert into toSheet values (1, 1)");
    Db->Execute("insert into toSheet values (1, 3)");
    Db->Execute("insert into toSheet values (2, 9)");
    EXPECT_EQ(Column(next), QStringList({"4"}));
}

// Execute returns the count of rows changed: only RecID 1 with ImpDocID 1 matches here.
TEST_F(JetTableTest, MultiTableUpdate) {
    Db->Execute(
        "create table toRecImpDoc (RecID long, ImpDocID long, ImpDocName varchar(50), Descr "
        "varchar(50))");
    Db->Execute("create table toSheet (RecID long, SQSSM varchar(50))");
    Db->Execute("insert into toRecImpDoc values (1, 1, '申请书', null)");
    Db->Execute("insert into toRecImpDoc values (1, 2, '身份证明', null)");
    Db->Execute("insert into toRecImpDoc values (2, 1, '申请书', null)");
    Db->Execute("insert into toSheet values (1, '说明一')");
    Db->Execute("insert into toSheet values (2, '说明二')");
    EXPECT_EQ(
        Db->Execute(
            " update toRecImpDoc a, toSheet b set a.Descr = b.SQSSM where a.RecID = b.RecID  and "
            "a.RecID = 1 and a.ImpDocID = 1 "),
        1);
    EXPECT_EQ(Column("select Descr from toRecImpDoc order by RecID, ImpDocID"),
              QStringList({"说明一", "NULL", "NULL"}));
    // The table whose columns are set need not come first.
    Db->Execute(
        "update toSheet b, toRecImpDoc a set a.Descr = b.SQSSM & '!' where a.RecID = b.RecID");
    EXPECT_EQ(Column("select Descr from toRecImpDoc order by RecID, ImpDocID"),
              QStringList({"说明一!", "说明一!", "说明二!"}));
    Db->Execute(
        "update toRecImpDoc inner join toSheet on toRecImpDoc.RecID = toSheet.RecID "
        "set toRecImpDoc.ImpDocName = toSheet.SQSSM where toSheet.RecID = 2");
    EXPECT_EQ(Column("select ImpDocName from toRecImpDoc where RecID = 2"),
              QStringList({"说明二"}));
    // Setting columns of both joined tables in one statement is rejected.
    EXPECT_THROW(Db->Execute("update toRecImpDoc a, toSheet b set a.Descr = 1, b.SQSSM = 2"),
                 EDatabaseError);
}

// A query with no rows must still report each column's name, ADO type, defined size, base table
// and nullability, in declaration order. Here bit reports size 2 and memo reports size 0. BizID is
// declared not null, so it is the column checked for Nullable false.
TEST_F(JetTableTest, EmptyQueryStillDescribesItsColumns) {
    const TRecordSet rs = Db->Query("select * from tcBiz where 1<>1");
    EXPECT_EQ(rs.RowCount(), 0);
    ASSERT_EQ(rs.ColumnCount(), 9);
    struct TExpected {
        const char* Name;
        int Ado, Size;
    };
    const TExpected expected[] = {
        {"BizID", adInteger, 4}, {"BizName", adVarWChar, 50}, {"Code", adWChar, 4},
        {"Flag", adBoolean, 2},  {"Amount", adCurrency, 8},   {"Ratio", adDouble, 8},
        {"Born", adDate, 8},     {"Note", adLongVarWChar, 0}, {"Full Name", adVarWChar, 20}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rs.Columns()[i].Name, QString::fromUtf8(expected[i].Name));
        EXPECT_EQ(rs.Columns()[i].Type.AdoType, expected[i].Ado) << expected[i].Name;
        EXPECT_EQ(rs.Columns()[i].Type.DefinedSize, expected[i].Size) << expected[i].Name;
        EXPECT_EQ(rs.Columns()[i].BaseTable, "tcBiz");
    }
    EXPECT_FALSE(rs.Columns()[0].Nullable);
}

// Querying a column before it exists must throw. After it is added as char(32), it reads back as
// adWChar of size 32 and holds null in rows that existed already.
TEST_F(JetTableTest, AddedColumnOfTheGuidProbe) {
    EXPECT_THROW(Db->Query("Select RecGUID from tcBiz "), EDatabaseError);
    Db->Execute("alter table tcBiz add column RecGUID char(32) null ");
    const TRecordSet rs = Db->Query("Select RecGUID from tcBiz ");
    EXPECT_EQ(rs.Columns()[0].Type.AdoType, adWChar);
    EXPECT_EQ(rs.Columns()[0].Type.DefinedSize, 32);
    EXPECT_TRUE(rs.Value(0, 0).isNull());
}

// Values written through parameters come back with their types: Flag as Bool, BizID as Int, and
// Amount of row 1 as 10. The date filter mixes an ISO literal with a month/day/year literal, and
// only row 1's date falls between them.
TEST_F(JetTableTest, TypedValuesComeBackAsWritten) {
    const QDateTime born(QDate(1998, 7, 1), QTime(8, 30, 5));
    Db->Execute("update tcBiz set Born = ?, Ratio = ?, Note = ?, [Full Name] = ? where BizID = 1",
                {born, 0.125, QString("多行\n文本"), QString("全称")});
    const TRecordSet rs = Db->Query(
        "select [Full Name], Born, Ratio, Note, Flag, Amount, BizID from [tcBiz] where BizID = 1");
    EXPECT_EQ(rs.Value(0, "Full Name").toString(), "全称");
    EXPECT_EQ(rs.Value(0, "Born").toDateTime(), born);
    EXPECT_EQ(rs.Value(0, "Ratio").toDouble(), 0.125);
    EXPECT_EQ(rs.Value(0, "Note").toString(), "多行\n文本");
    EXPECT_EQ(rs.Value(0, "Flag").typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs.Value(0, "Flag").toBool());
    EXPECT_EQ(rs.Value(0, "Amount").toDouble(), 10.0);
    EXPECT_EQ(rs.Value(0, "BizID").typeId(), QMetaType::Int);
    EXPECT_EQ(Column("select BizID from tcBiz where Flag = True order by BizID"),
              QStringList({"1", "3"}));
    EXPECT_EQ(Column("select BizID from tcBiz where Born >= #1998-07-01# and Born < #7/2/1998#"),
              QStringList({"1"}));
}

// A date column of an older file may hold a number of days; one outside the years 100 to 9999
// is no date (null), never a wrong one.
TEST_F(JetTableTest, DaysOutsideTheDatesThereAreAreNoDate) {
    // Whole days give the date and the fraction gives the time of day: .5 is noon and .25 is
    // 06:00. 2958465 days is the last day of year 9999 and -657434 the first day of year 100. One
    // day past either end, and both ±1e22, must read back as null.
    const struct {
        double Days;
        QDateTime Expected;  // invalid: null
    } cases[] = {
        {36000.5, QDateTime(QDate(1998, 7, 24), QTime(12, 0))},
        {2958465.25, QDateTime(QDate(9999, 12, 31), QTime(6, 0))},
        {-657434, QDateTime(QDate(100, 1, 1), QTime(0, 0))},
        {2958466, QDateTime()},
        {-657435, QDateTime()},
        {1e22, QDateTime()},
        {-1e22, QDateTime()},
    };
    // Writes the raw day count through a parameter, then reads the column back. An invalid
    // Expected means the value must be null.
    for (const auto& c : cases) {
        Db->Execute("update tcBiz set Born = ? where BizID = 1", {c.Days});
        const QVariant v = Db->Query("select Born from tcBiz where BizID = 1").Value(0, 0);
        if (c.Expected.isValid())
            EXPECT_EQ(v.toDateTime(), c.Expected) << c.Days;
        else
            EXPECT_TRUE(v.isNull()) << c.Days << " gave " << v.toString().toStdString();
    }
}

TEST_F(JetTableTest, StatementsThatCannotBeTranslatedNameTheStatement) {
    // Each statement is either malformed or uses a construct the translator does not take.
    const char* bad[] = {
        "select * from tcBiz; drop table tcBiz",
        "select * from tcBiz where BizName = 'O'Brien'",
        "select Format(BizID, '000') from tcBiz",
        "select top 10 percent * from tcBiz",
        "transform count(*) select BizID from tcBiz pivot Code",
        "select BizID into tcCopy from tcBiz",
        "select * from tcBiz where",
        "select [unclosed from tcBiz",
        "select #not a date# from tcBiz",
    };
    // The error message must contain the first 12 characters of the statement. The final count of
    // 4 shows the table still holds its rows after the statement with "drop table".
    for (const char* sql : bad) {
        try {
            Db->Query(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(sql).left(12)))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(Column("select count(*) from tcBiz"), QStringList({"4"}));
}

// Statements nested deeper than the translator goes end with a message, not a crash; the
// message shows the head of the statement and its length, not all of it.
TEST_F(JetTableTest, DeepNestingEndsWithAMessage) {
    // For example, nested("(", "1", ")", 3) gives "(((1)))".
    const auto nested = [](const QString& open, const QString& inner, const QString& close, int n) {
        return open.repeated(n) + inner + close.repeated(n);
    };
    // Each statement nests thousands of levels deep through a different construct: brackets, IIF,
    // sub-selects, or runs of unary not, minus or plus.
    const struct {
        const char* Name;
        QString Sql;
    } cases[] = {
        {"parentheses", "select " + nested("(", "1", ")", 5000)},
        {"iif", "select " + nested("iif(1=1, ", "1", ", 0)", 5000)},
        {"sub-selects", nested("select * from (", "select 1 as a", ") as t", 7000)},
        {"not", "select 1 from tcBiz where " + QString("not ").repeated(20000) + "1=1"},
        {"minus", "select " + QString("- ").repeated(20000) + "1"},
        {"plus", "select " + QString("+ ").repeated(20000) + "1"},
    };
    // The message must name the 256-level limit and the statement's total length in characters,
    // and stay under 400 characters. A statement of tens of thousands of characters therefore
    // cannot appear in it whole.
    for (const auto& c : cases) {
        try {
            Db->Query(c.Sql);
            ADD_FAILURE() << "accepted: " << c.Name;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains("嵌套超过 256 层")) << c.Name;
            EXPECT_TRUE(e.Message().contains(QString("（共 %1 个字符）").arg(c.Sql.size())))
                << c.Name;
            EXPECT_LT(e.Message().size(), 400) << c.Name;
        }
    }
    // Nesting as deep as a configuration writes is translated as before.
    EXPECT_EQ(Column("select " + nested("(", "1", ")", 30)), QStringList({"1"}));
    EXPECT_EQ(Column("select " + nested("iif(1=1, ", "2", ", 0)", 8)), QStringList({"2"}));
}

// Long chains of one operator, as statistics queries write them, run at any length SQLite
// allows; longer ones end quickly with a message that shows the head of the statement.
TEST_F(JetTableTest, LongChainsOfOperators) {
    // For example, chain("1", " + ", "1", 2) gives "1 + 1 + 1": the first term and then n more,
    // each after the operator.
    const auto chain = [](const QString& first, const QString& op, const QString& term, int n) {
        return first + (op + term).repeated(n);
    };
    // 900 additions of 1 to 1 give 901, and 1000 minus 900 ones gives 100.
    EXPECT_EQ(Column("select " + chain("1", " + ", "1", 900)), QStringList({"901"}));
    EXPECT_EQ(Column("select len(" + chain("'a'", " & ", "'b'", 900) + ")"), QStringList({"901"}));
    EXPECT_EQ(Column("select " + chain("1000", " - ", "1", 900)), QStringList({"100"}));
    // 901 false terms and the final BizID = 3 match exactly one row. The and chain holds for all
    // four rows.
    EXPECT_EQ(Column("select count(*) from tcBiz where " +
                     chain("BizID = -1", " or ", "BizID = -1", 900) + " or BizID = 3"),
              QStringList({"1"}));
    EXPECT_EQ(
        Column("select count(*) from tcBiz where " + chain("BizID > 0", " and ", "BizID > 0", 900)),
        QStringList({"4"}));
    // An IN list of 100,001 entries of -1 plus 3 matches only BizID 3.
    EXPECT_EQ(Column("select count(*) from tcBiz where BizID in (" +
                     chain("-1", ", ", "-1", 100000) + ", 3)"),
              QStringList({"1"}));

    // A 500,000-term chain of + and a 100,000-term chain of or must both fail. The message must
    // say the statement is too long or nested too deep, give its length, and stay under 500
    // characters.
    for (const QString& sql :
         {"select " + chain("1", "+", "1", 500000),
          "select 1 from tcBiz where " + chain("1=1", " or ", "1=1", 100000)}) {
        try {
            Db->Query(sql);
            ADD_FAILURE() << "accepted a chain of " << sql.size() << " characters";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains("过长或嵌套过深"))
                << e.Message().left(300).toStdString();
            EXPECT_TRUE(e.Message().contains(QString("（共 %1 个字符）").arg(sql.size())));
            EXPECT_LT(e.Message().size(), 500);
        }
    }
}

// A missing table and a missing column both throw. The double-quoted "BizID" returns the text
// BizID, not the column's value.
TEST_F(JetTableTest, MissingTableOrColumnRaises) {
    EXPECT_THROW(Db->Query("select * from toNothing"), EDatabaseError);
    EXPECT_THROW(Db->Query("select NoSuchColumn from tcBiz"), EDatabaseError);
    // A double-quoted text is a text, never a column.
    EXPECT_EQ(Column("select \"BizID\" from tcBiz where BizID = 1"), QStringList({"BizID"}));
}

// top 2 with descending order gives the two largest IDs.
TEST_F(JetTableTest, TopDeleteAndIndexes) {
    EXPECT_EQ(Column("select top 2 BizID from tcBiz order by BizID desc"), QStringList({"4", "3"}));
    // The unique index on BizName makes the later insert of a second 北京 throw. After the index is
    // dropped the same insert succeeds, and delete * then removes the two 北京 rows (IDs 2 and 9).
    // The last delete removes the remaining three.
    Db->Execute("create unique index BizName on tcBiz (BizName)");
    Db->Execute("create table tcOther (BizName varchar(10))");
    Db->Execute("create index BizName on tcOther (BizName)");  // index names are per table
    EXPECT_THROW(Db->Execute("insert into tcBiz (BizID, BizName) values (9, '北京')"),
                 EDatabaseError);
    Db->Execute("drop index BizName on tcBiz");
    Db->Execute("insert into tcBiz (BizID, BizName) values (9, '北京')");
    EXPECT_EQ(Db->Execute("delete * from tcBiz where BizName = '北京'"), 2);
    EXPECT_EQ(Db->Execute("delete from tcBiz"), 3);
}

// A stored index name leads back to the name it was made from. The second check finds it again
// with the table name written in another case.
TEST(JetIndexNames, StoredNamesRoundTrip) {
    EXPECT_EQ(IndexNameFromStored("toRec", StoredIndexName("toRec", "PrimaryKey")), "PrimaryKey");
    EXPECT_EQ(IndexNameFromStored("TOREC", StoredIndexName("toRec", "RecID")), "RecID");
}

}  // namespace
