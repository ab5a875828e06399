// The configuration database that ships with the program, built from config/, checked
// against the statements the client runs on it and against its own consistency: the sheet
// tables behind the fields, the dictionaries, the groups, the designs and the files of the
// program folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <memory>

#include "data/config_builder.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "test_support.h"

namespace {

// Compared and streamed as std::string so that gtest prints the texts of a failed check.
std::string S(const QString& s) {
    return s.toStdString();
}

// Joins without spaces, for example {1011, 1012} gives "1011,1012"; an empty list gives an empty
// text. The result serves both as an expected value and as the contents of an SQL "in (...)" list.
QString IdList(const QList<int>& ids) {
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// ------------------------------------------------------------------ a reader for design texts

// One component of a design text: its class, name, one-line property values, the field names
// of a grid's columns and its parent (-1 for a root).
struct TComponent {
    QString Name, Class;
    QHash<QString, QByteArray> Props;
    QStringList GridColumns;
    int Parent = -1;

    // A component without a Tag, or with a non-numeric one, reads as 0.
    int Tag() const { return Props.value(QStringLiteral("Tag"), "0").toInt(); }
    // Strips one pair of enclosing quotes, so 'DesBox' becomes DesBox; a value that is a single
    // quote character is kept as it is.
    QString Text(const QString& prop) const {
        QByteArray v = Props.value(prop);
        if (v.size() >= 2 && v.startsWith('\'') && v.endsWith('\''))
            v = v.mid(1, v.size() - 2);
        return QString::fromLatin1(v);  // only ASCII values are compared
    }
};

// Reads the text form of a component stream ("object Name: TClass", properties, "end"),
// skipping the bodies of string lists, collections and binary values; the items of a
// collection contribute their FieldName values. Returns an error text, empty on success.
QString ReadDesign(const QByteArray& data, QList<TComponent>& out, QList<int>& roots) {
    static const QRegularExpression objectLine(QStringLiteral("^object (\\w+): (\\w+)$"));
    static const QRegularExpression fieldNameLine(QStringLiteral("^FieldName = '(\\w+)'$"));
    const QList<QByteArray> lines = data.split('\n');
    // Indexes into `out` of the objects still open; the last one receives the properties read.
    QList<int> stack;
    // The index `i` is also advanced by skipTo, so lines consumed by a multi-line value are not
    // read again as properties.
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith("object ")) {
            const auto m = objectLine.match(QString::fromLatin1(t));
            if (!m.hasMatch())
                return QStringLiteral("line %1: bad object line").arg(i + 1);
            TComponent c;
            c.Name = m.captured(1);
            c.Class = m.captured(2);
            c.Parent = stack.isEmpty() ? -1 : stack.last();
            // A component opened while nothing is open is a root; in the old design format every
            // control is one.
            if (stack.isEmpty())
                roots << int(out.size());
            // The index is taken before the append, so it is the position the new component will
            // occupy.
            stack << int(out.size());
            out << c;
            continue;
        }
        if (t == "end") {
            if (stack.isEmpty())
                return QStringLiteral("line %1: end without object").arg(i + 1);
            stack.removeLast();
            continue;
        }
        const int eq = t.indexOf(" = ");
        // Rejects a line without " = ", one that begins with it, and a property before any object.
        if (eq <= 0 || stack.isEmpty())
            return QStringLiteral("line %1: not a property").arg(i + 1);
        const QString key = QString::fromLatin1(t.left(eq));
        const QByteArray value = t.mid(eq + 3);
        TComponent& c = out[stack.last()];
        // Consumes lines up to and including the first one ending in `close`; it returns false
        // when the data ends first. Inside a collection the "end" lines of its items are consumed
        // here, so they never pop the stack, and each item's FieldName line adds a grid column.
        const auto skipTo = [&](char close) {
            while (++i < lines.size()) {
                const QByteArray l = lines[i].trimmed();
                if (close == '>') {
                    const auto m = fieldNameLine.match(QString::fromLatin1(l));
                    if (m.hasMatch())
                        c.GridColumns << m.captured(1);
                }
                if (l.endsWith(close))
                    return true;
            }
            return false;
        };
        // A list that opens and closes on the same line, such as "(a b)", is kept whole; otherwise
        // only the opening line is stored as the value.
        if ((value == "(" || (value.startsWith('(') && !value.endsWith(')'))) && !skipTo(')'))
            return QStringLiteral("%1: string list without end").arg(key);
        if (value.startsWith('{') && !value.endsWith('}') && !skipTo('}'))
            return QStringLiteral("%1: binary value without end").arg(key);
        if (value.startsWith('<') && !value.endsWith('>') && !skipTo('>'))
            return QStringLiteral("%1: collection without end").arg(key);
        c.Props.insert(key, value);
    }
    // The error names the innermost object left open.
    if (!stack.isEmpty())
        return QStringLiteral("object %1 without end").arg(out[stack.last()].Name);
    return QString();
}

// Classes that a sheet design may hold.
const QSet<QString> kDesignClasses = {"TDBEdit",        "TDBMemo",     "TDBRichEdit",
                                      "TDBComboBox",    "TDBCheckBox", "TDBLookupComboBox",
                                      "TDBNavigator",   "TDBGrid",     "TDBCtrlGrid",
                                      "TDBImage",       "TLabel",      "TEdit",
                                      "TMemo",          "TRichEdit",   "TPanel",
                                      "TGroupBox",      "TRadioGroup", "TShape",
                                      "TImage",         "TBevel",      "TSplitter",
                                      "TPageControl",   "TTabSheet",   "TStatusBar",
                                      "TScrollBox",     "TPaintBox",   "TOleContainer",
                                      "TPopupDataList", "TDCScripter", "TqxDBNavBtn",
                                      "TqxDBTextBtn",   "TqxDBImage",  "TqxButton",
                                      "TQXGISControl"};

// ------------------------------------------------------------------ fixture

class SampleConfig : public ::testing::Test {
  protected:
    // The database is built once for the whole suite; a build or open error is kept in BuildError_
    // and leaves Db_ null.
    static void SetUpTestSuite() {
        Folder_ = std::make_unique<TTempFolder>();
        const QString file = Folder_->Path(QStringLiteral("Filora.MDB"));
        try {
            BuildConfigDatabase(QDir(SourceDir()).filePath(QStringLiteral("config")), file);
            Db_ = TDatabase::Open(file);
        } catch (const EConfigSourceError& e) {
            BuildError_ = e.Message();
        } catch (const EDatabaseError& e) {
            BuildError_ = e.Message();
        }
    }
    static void TearDownTestSuite() {
        // The database is closed before the temporary folder and its file are removed.
        Db_.reset();
        Folder_.reset();
    }
    // Stops each test of a suite whose database could not be built, with the build's message.
    void SetUp() override { ASSERT_TRUE(Db_ != nullptr) << S(BuildError_); }

    // The statements of the client come from its catalogue (data/queries.h) with their values
    // bound, so that the texts checked here are those the program sends.
    static TRecordSet Q(const QString& sql, const QVariantList& params = {}) {
        // An exception thrown here leaves the test, and gtest reports it as a failure.
        return Db_->Query(sql, params);
    }

    // Runs a query; a failure is reported with the statement and the database's message.
    static bool Answers(const QString& sql, const QVariantList& params = {}) {
        // A failure is recorded without stopping the test; the result rows are discarded.
        try {
            Db_->Query(sql, params);
            return true;
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << S(sql) << "\n" << S(e.Message());
            return false;
        }
    }

    // The column names of a table in upper case; empty when there is no such table.
    static QSet<QString> ColumnsOf(const QString& table) {
        // "where 1 = 0" returns no rows but the full column list. Names are upper-cased so that
        // checks ignore case, and any database error, a missing table included, gives the empty
        // set that callers take as "no such table".
        QSet<QString> names;
        try {
            const TRecordSet rs = Db_->Query("select * from " + table + " where 1 = 0");
            for (const TColumnInfo& c : rs.Columns())
                names << c.Name.toUpper();
        } catch (const EDatabaseError&) {
        }
        return names;
    }

    // A null value counts as 0.
    static QList<int> Ints(const TRecordSet& rs, const QString& column) {
        QList<int> values;
        for (int r = 0; r < rs.RowCount(); ++r)
            values << rs.Value(r, column).toInt();
        return values;
    }

    static QList<int> SheetsOf(int bizID) {
        return Ints(Q(Sql::Sheets::SheetsOfBusiness(), {bizID}), "InSheetID");
    }

    static inline std::unique_ptr<TTempFolder> Folder_;
    static inline std::unique_ptr<TDatabase> Db_;
    static inline QString BuildError_;
};

// The ids of every business the sample configuration defines, in their listed order.
const QList<int> kBusinesses = {101, 102, 103, 104};

// ------------------------------------------------------------------ catalogue

TEST_F(SampleConfig, EveryTableAndViewOfTheCatalogueAnswersWithItsColumns) {
    // Each table or view must answer a select of exactly these columns; a missing column fails the
    // query. "*" only checks that toRecAct exists. The loop after the catalogue also requires the
    // five case tables to be empty.
    const QList<QPair<QString, QString>> catalogue = {
        {"tcBiz", "BizID, BizName, Displayorder"},
        {"tcBizInSheet", "BizID, InSheetID"},
        {"tcInSheet",
         "InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, InSheetOwner, DisplayOrder"},
        {"tcInField",
         "InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, SeniorInFieldID"},
        {"vcInField",
         "InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, "
         "InFieldTypeIntInfo, "
         "InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, InFieldDefault, "
         "ListTypeContent, UpdateField, InSheetPhyName, InSheetOwner, SourcePhyName, SourceOwner, "
         "SourceSheetID, SourceFieldName, SourceFieldTypeID, AppendOperationInfo"},
        {"tcInSheetDesign",
         "InSheetID, Content, Script, FormColor, FieldBackColor, FieldForeColor, Property, "
         "NewSaveFlag"},
        {"TcInSheetGroup",
         "GroupID, GroupName, SeniorGroupID, displayorder, GroupTypeID, GroupProperty, "
         "AddRecordHint, BizID"},
        {"tcInsheetGroupDetail", "groupid, InsheetId, Property, SeniorInFieldID"},
        {"TcGroupDisplayField", "GroupID, InFieldID, DisplayOrder"},
        {"tcPrnSheet",
         "PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, BizID, DisplayOrder, "
         "InSheetID"},
        {"tcPrnSheetDesign", "PrnSheetID, FormTag, Content, InSheetIDs"},
        {"tcImpDocType",
         "ImpDocID, BizID, ImpDocName, ImpDocDescription, DefaultCount, AppendDes, DisplayOrder"},
        {"tcimpdocgroupdetail", "impdocgroupid, impdocid"},
        {"tcbizalias", "bizid, bizaliasname, impdocgroupid"},
        {"tcPhrase", "PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder"},
        {"tcSysInfoOption", "OptionID, IntOption"},
        {"tcWFProcDef", "ProcDefID, BizID"},
        {"vcReceiveGroupExpand", "GroupID, GroupName, GroupLevel"},
        {"vcReceiveGroupBiz", "GroupID, BizID, BizName, displayorder"},
        {"tcSysServer", "HostID, ServerInstance, ServerTypeID, Username, Password"},
        {"tcSysHost", "HostID, HostName, IPAddress, SubNetID"},
        {"tcSysIPMap", "HostID, SubNetID, MapIPAddress"},
        {"toRec", "RecID, BizID, RecYear, RecYearNum, ProcDefID, RecGUID, RecDispNum"},
        {"toRecPub", "RecID, BizAliasName, AcceptNo"},
        {"toRecAct", "*"},
        {"toRecImpDoc",
         "RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes, "
         "ImpDocPages, DisplayOrder, PartID, RecordGUID"},
        {"toRecImpDocPage",
         "RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, ImpDocStorageLoc, "
         "ImpDocContentID, PartID"},
    };
    for (const auto& [table, columns] : catalogue)
        Answers("select " + columns + " from " + table);
    // The template tables hold no case: a new report file receives case 1 by insert.
    for (const char* t : {"toRec", "toRecPub", "toRecAct", "toRecImpDoc", "toRecImpDocPage"})
        EXPECT_EQ(Q(QStringLiteral("select * from %1").arg(QString::fromLatin1(t))).RowCount(), 0)
            << t;
}

TEST_F(SampleConfig, TaskPaneAndSheetQueriesListTheBusinessesAndTheirSheets) {
    const TRecordSet biz = Q(Sql::Businesses::List());
    // The businesses come in the order of their ids.
    EXPECT_EQ(S(IdList(Ints(biz, "BizID"))), "101,102,103,104");
    EXPECT_EQ(S(biz.Value(0, "BizName").toString()), "国有建设用地使用权首次登记");

    // business -> sheets in display order, each as number:kind
    const QMap<int, QString> expected = {
        {101, "1011:1,1012:3,1013:3,1014:3,1015:200,1016:2"},
        {102, "1021:1,1022:1,1023:3,1024:1,1025:2"},
        {103, "1031:1,1032:3,1033:1"},
        {104, "1041:200"},
    };
    // Each sheet is written as id:kind in the order the query returns, so the comparison checks
    // the order as well; kinds 2 and 3 are treated as multi-record by later checks.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TRecordSet rs = Q(Sql::Sheets::SheetsOfBusiness(), {it.key()});
        QStringList got;
        for (int r = 0; r < rs.RowCount(); ++r)
            got << rs.Value(r, "InSheetID").toString() + ":" +
                       rs.Value(r, "InSheetTypeID").toString();
        EXPECT_EQ(S(got.join(u',')), S(it.value())) << it.key();
    }
}

TEST_F(SampleConfig, DesignQueryFindsTheDesignOfEverySheetInItsFormat) {
    // Sheets whose designs are stored in the new format, which keeps a separate script.
    const QSet<int> newFormat = {1011, 1013, 1022, 1023, 1032, 1041};
    for (int biz : kBusinesses) {
        const QList<int> sheets = SheetsOf(biz);
        const TRecordSet byIds = Q(Sql::Sheets::DesignsOfSheets(IdList(sheets)));
        const TRecordSet byBiz =
            Q(" select * from tcInSheetDesign where InSheetID in (select InSheetID from "
              "tcBizInSheet where BizID = ?)",
              {biz});
        // Both the catalogue query and a hand-written subquery must find exactly one design per
        // sheet of the business.
        EXPECT_EQ(byIds.RowCount(), sheets.size()) << biz;
        EXPECT_EQ(byBiz.RowCount(), sheets.size()) << biz;
        ASSERT_GE(byIds.FieldIndex("NewSaveFlag"), 0);
        for (int r = 0; r < byIds.RowCount(); ++r) {
            const int id = byIds.Value(r, "InSheetID").toInt();
            const bool isNew = byIds.Value(r, "NewSaveFlag").toInt() != 0;
            EXPECT_EQ(isNew, newFormat.contains(id)) << id;
            EXPECT_FALSE(byIds.Value(r, "Content").toByteArray().isEmpty()) << id;
            // A null script marks exactly the old-format designs.
            EXPECT_EQ(byIds.Value(r, "Script").isNull(), !isNew) << id;
        }
    }
}

// ------------------------------------------------------------------ controller queries

TEST_F(SampleConfig, DataQueryNamesTablesThatTheTemplateHolds) {
    // business -> table/sheet/read flag of every row of the data query
    const QMap<int, QStringList> expected = {
        {101,
         {"toRecImpDoc/1011/0", "toSheetTDDJSQS/1011/1", "toSheetTDDJSQSD101111/1011/1",
          "toSheetZDJBXX/1012/1", "toSheetJZD/1013/1", "toSheetJZDD101306/1013/1",
          "toSheetQLR/1014/1", "toSheetCRJK/1015/1", "toSheetSHYJ/1016/1"}},
        {102,
         {"toRecImpDoc/1021/0", "toSheetDYSQS/1021/1", "toSheetDYTDQD/1022/1",
          "toSheetDYTDQDD102202/1022/1", "toSheetDYQR/1023/1", "toSheetDYHT/1024/1",
          "toSheetDYSH/1025/1"}},
        {103,
         {"toSheetBGSQS/1031/1", "toSheetBGZD/1032/1", "toSheetBGZDD103208/1032/1",
          "toSheetBJJK/1033/1", "toSheetBJJKD103306/1033/1"}},
        {104, {"toSheetCXSQ/1041/1"}},
    };
    // Each row is written as table/sheet/read flag; rows must come in ascending sheet order, while
    // the order within a sheet is free because both lists are sorted before they are compared.
    // Every named table must also answer a select of the template case, RecID 0.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TRecordSet rs = Q(Sql::Sheets::TablesOfSheets(IdList(SheetsOf(it.key()))));
        QStringList got;
        int lastSheet = 0;
        for (int r = 0; r < rs.RowCount(); ++r) {
            const QString table = rs.Value(r, "InSheetPhyName").toString();
            const int sheet = rs.Value(r, "InSheetID").toInt();
            EXPECT_GE(sheet, lastSheet) << "rows are ordered by sheet";
            lastSheet = sheet;
            EXPECT_EQ(S(rs.Value(r, "InSheetOwner").toString()), "qxMis") << S(table);
            got << QStringLiteral("%1/%2/%3")
                       .arg(table)
                       .arg(sheet)
                       .arg(rs.Value(r, "ReadFlag").toInt());
            // the controller reads each table of the case from the report file
            Answers(QStringLiteral("select * from %1 where RecID = %2").arg(table).arg(0));
        }
        QStringList want = it.value();
        got.sort();
        want.sort();
        EXPECT_EQ(S(got.join(u' ')), S(want.join(u' '))) << it.key();
    }
}

TEST_F(SampleConfig, SortQueryGivesEachTableItsSortString) {
    // business -> table:sort string folded as the controller folds the rows
    const QMap<int, QString> expected = {
        {101, "toSheetJZDD101306:XH ASC;toSheetZDJBXX:ZDDM ASC"},
        {102, "toSheetDYQR:SW ASC;toSheetDYTDQDD102202:PGJZ DESC"},
        {103, ""},
        {104, ""},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TRecordSet rs = Q(Sql::Sheets::SortColumnsOfSheets(IdList(SheetsOf(it.key()))));
        // A QMap keeps the tables in alphabetical order, and a table's fields join by commas in
        // the order of the rows; orderValue 1 means DESC and any other value ASC. Business 101
        // thus gives "toSheetJZDD101306:XH ASC;toSheetZDJBXX:ZDDM ASC", and a business without
        // sort fields gives an empty text.
        QMap<QString, QStringList> sort;
        for (int r = 0; r < rs.RowCount(); ++r)
            sort[rs.Value(r, "InSheetPhyName").toString()]
                << rs.Value(r, "InFieldName").toString() +
                       (rs.Value(r, "orderValue").toInt() == 1 ? " DESC" : " ASC");
        QStringList got;
        for (auto s = sort.begin(); s != sort.end(); ++s)
            got << s.key() + ":" + s.value().join(u',');
        EXPECT_EQ(S(got.join(u';')), S(it.value())) << it.key();
    }
}

TEST_F(SampleConfig, DetailLinkQueryLinksOnlyDetailTablesOfMultiRecordSheets) {
    const TRecordSet linked = Q(Sql::Sheets::DetailLinksOfSheets(IdList(SheetsOf(101))));
    // Business 101 has exactly one link, from the detail table of its sheet 1013 to that sheet's
    // main table, with no senior table between them.
    ASSERT_EQ(linked.RowCount(), 1);
    EXPECT_EQ(S(linked.Value(0, "PhySheetName").toString()), "toSheetJZDD101306");
    EXPECT_EQ(S(linked.Value(0, "SeniorPhySheetName").toString()), "");
    EXPECT_EQ(S(linked.Value(0, "MainPhySheetName").toString()), "toSheetJZD");
    // 1022 keeps its detail table under a single-record sheet; 116 tables are never linked
    for (int biz : {102, 103, 104})
        EXPECT_EQ(Q(Sql::Sheets::DetailLinksOfSheets(IdList(SheetsOf(biz)))).RowCount(), 0) << biz;
}

TEST_F(SampleConfig, FieldQueryDerivesRequiredAndReadOnlyFromThePropertyBits) {
    struct TCase {
        int Sheet, Field, IfNull, Security;
    };
    // Read together, the cases show that bit 512 clears IfNULL (required), bit 1024 sets
    // InSecurityID to 1 (read-only), and bits 4096 and 8192 affect neither; a field without a
    // property has IfNULL 1 and InSecurityID 2.
    const TCase cases[] = {
        {1012, 101201, 0, 2},  // 512 + 4096
        {1016, 101602, 0, 1},  // 512 + 1024: required and read-only
        {1024, 102402, 1, 1},  // 1024
        {1011, 101104, 1, 2},  // no property
        {1022, 102207, 1, 2},  // 4096 + 8192
    };
    for (const TCase& c : cases) {
        const TRecordSet rs = Q(Sql::Sheets::FieldsOfSheet(), {c.Sheet});
        // The field must be among the rows, and every row must belong to the sheet that was asked
        // for.
        bool found = false;
        for (int r = 0; r < rs.RowCount(); ++r) {
            EXPECT_EQ(rs.Value(r, "InSheetID").toInt(), c.Sheet);
            if (rs.Value(r, "InFieldID").toInt() != c.Field)
                continue;
            found = true;
            EXPECT_EQ(rs.Value(r, "IfNULL").toInt(), c.IfNull) << c.Field;
            EXPECT_EQ(rs.Value(r, "InSecurityID").toInt(), c.Security) << c.Field;
        }
        EXPECT_TRUE(found) << c.Field;
    }
}

// ------------------------------------------------------------------ content

TEST_F(SampleConfig, EveryFieldKindSheetKindAndPropertyBitIsPresent) {
    // The join supplies each field's sheet kind.
    const TRecordSet f =
        Q("select f.InFieldID, f.InSheetID, f.InFieldTypeID, f.InFieldTypeIntInfo, "
          "f.InFieldTypeCharInfo, f.DataTypeID, f.InFieldProperty, f.InFieldDefault, "
          "f.ListTypeContent, f.UpdateField, f.AppendOperationInfo, f.SeniorInFieldID, "
          "s.InSheetTypeID from tcInField f, tcInSheet s where f.InSheetID = s.InSheetID");
    // The sets collect what occurs in any field of the whole configuration; the checks after the
    // loop then require each listed value to occur at least once.
    QSet<int> kinds, dataTypes, bits;
    QSet<QString> variants;  // kind:detail of the variants a kind must show
    QHash<int, int> sheetKindOf;
    for (int r = 0; r < f.RowCount(); ++r) {
        const int kind = f.Value(r, "InFieldTypeID").toInt();
        const int sheetKind = f.Value(r, "InSheetTypeID").toInt();
        const QString ci = f.Value(r, "InFieldTypeCharInfo").toString();
        const int ii = f.Value(r, "InFieldTypeIntInfo").toInt();
        const int prop = f.Value(r, "InFieldProperty").toInt();
        kinds << kind;
        // Data types are counted only for kind 101, the plain field.
        if (kind == 101)
            dataTypes << f.Value(r, "DataTypeID").toInt();
        for (int bit : {512, 1024, 4096, 8192})
            if (prop & bit)
                bits << bit;
        // The aggregate's name is the part before the first '#', so a character info of the form
        // "SUM#<field>#" counts as "105:SUM".
        if (kind == 105)
            variants << "105:" + ci.section(u'#', 0, 0);
        if (kind == 113 || kind == 205 || kind == 210)
            variants << QStringLiteral("%1:%2").arg(kind).arg(ii);
        // Kinds 102 and 116 must each occur both under a multi-record sheet (kind 2 or 3) and
        // under a single-record one.
        if (kind == 102 || kind == 116)
            variants << QStringLiteral("%1 under %2")
                            .arg(kind)
                            .arg(QLatin1String(sheetKind == 2 || sheetKind == 3 ? "multi"
                                                                                : "single"));
        if (kind == 161 && ci == "ImpDocName" && !f.Value(r, "SeniorInFieldID").isNull())
            variants << "161 document names";
        if (kind == 161 && f.Value(r, "SeniorInFieldID").isNull() && ii > 0)
            variants << "161 of a document";
        if (!f.Value(r, "InFieldDefault").toString().isEmpty())
            variants << "default";
        // Matches a quoted choice that holds a blank but no quote or comma, such as "a b" in
        // quotes.
        if (f.Value(r, "ListTypeContent")
                .toString()
                .contains(QRegularExpression("\"[^\",]* [^\",]*\"")))
            variants << "quoted choice with a blank";
        const QString app = f.Value(r, "AppendOperationInfo").toString();
        if (kind == 124 && app.contains("DicLinkage#") && app.contains("UpdateFieldFromDic#"))
            variants << "124 linkage";
        // UpdateField holds "field=sheet" pairs separated by ';'; a pair whose sheet is the
        // field's own sheet counts as an update within it.
        for (const QString& pair :
             f.Value(r, "UpdateField").toString().split(u';', Qt::SkipEmptyParts))
            variants << (pair.section(u'=', 1) == f.Value(r, "InSheetID").toString()
                             ? "update within"
                             : "update across");
        // Used as a set; the stored value has no meaning.
        sheetKindOf[sheetKind] = 1;
    }
    for (int k : {101, 102, 104, 105, 106, 108, 109, 113, 115, 116,
                  118, 123, 124, 160, 161, 205, 208, 209, 210, 211})
        EXPECT_TRUE(kinds.contains(k)) << "field kind " << k;
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(dataTypes.contains(t)) << "plain field of data type " << t;
    for (int b : {512, 1024, 4096, 8192})
        EXPECT_TRUE(bits.contains(b)) << "property bit " << b;
    for (int k : {1, 2, 3, 200})
        EXPECT_TRUE(sheetKindOf.contains(k)) << "sheet kind " << k;
    for (const char* v : {"105:SUM",
                          "105:STRSUM",
                          "105:AVG",
                          "105:MAX",
                          "105:MIN",
                          "105:COUNT",
                          "113:0",
                          "113:1",
                          "113:2",
                          "113:3",
                          "205:1",
                          "205:2",
                          "210:1",
                          "210:2",
                          "102 under single",
                          "102 under multi",
                          "116 under single",
                          "116 under multi",
                          "161 document names",
                          "161 of a document",
                          "default",
                          "quoted choice with a blank",
                          "124 linkage",
                          "update within",
                          "update across"})
        EXPECT_TRUE(variants.contains(v)) << v;
    // three check fields on one sheet (they share one group box in its design)
    EXPECT_EQ(Q("select InFieldID from tcInField where InFieldTypeID = 123 and InSheetID = 1021")
                  .RowCount(),
              3);
}

TEST_F(SampleConfig, FieldsMatchTheirTablesDictionariesAndReferences) {
    const TRecordSet f =
        Q("select InFieldID, InSheetID, InFieldName, InFieldTypeID, InFieldTypeCharInfo, "
          "SeniorInFieldID, UpdateField, SourcePhyName, SourceSheetID, SourceFieldName, "
          "AppendOperationInfo, InSheetPhyName from vcInField");
    // The maps cover every field before any check runs, so a check can look up fields of other
    // sheets.
    QHash<int, int> sheetOf, kindOf, bizOf;
    QHash<int, QString> updatesOf;
    for (int r = 0; r < f.RowCount(); ++r) {
        sheetOf[f.Value(r, "InFieldID").toInt()] = f.Value(r, "InSheetID").toInt();
        kindOf[f.Value(r, "InFieldID").toInt()] = f.Value(r, "InFieldTypeID").toInt();
        updatesOf[f.Value(r, "InFieldID").toInt()] = f.Value(r, "UpdateField").toString();
    }
    // A sheet listed under several businesses keeps the business of its last row.
    const TRecordSet members = Q("select BizID, InSheetID from tcBizInSheet");
    for (int r = 0; r < members.RowCount(); ++r)
        bizOf[members.Value(r, "InSheetID").toInt()] = members.Value(r, "BizID").toInt();
    // Each "id=sheet" pair must name an existing field that belongs to that sheet; for example
    // "101602=1016" holds because field 101602 is on sheet 1016.
    const auto targetsExist = [&](int field, const QString& targets) {
        for (const QString& pair : targets.split(u';', Qt::SkipEmptyParts)) {
            const int id = pair.section(u'=', 0, 0).toInt();
            EXPECT_TRUE(sheetOf.contains(id) && sheetOf[id] == pair.section(u'=', 1).toInt())
                << field << " names " << S(pair);
        }
    };
    // A field reference in character info is a number between two '#'.
    static const QRegularExpression reference("#(\\d+)#");
    static const QRegularExpression aggregate("^(SUM|STRSUM|AVG|MAX|MIN|COUNT)#(\\d+)#$");
    for (int r = 0; r < f.RowCount(); ++r) {
        const int id = f.Value(r, "InFieldID").toInt();
        const int kind = f.Value(r, "InFieldTypeID").toInt();
        const QString name = f.Value(r, "InFieldName").toString().toUpper();
        const QString ci = f.Value(r, "InFieldTypeCharInfo").toString();
        // One query per field, on the table of the field's sheet.
        const QSet<QString> columns = ColumnsOf(f.Value(r, "InSheetPhyName").toString());
        SCOPED_TRACE(id);
        // Stops the test at the first field whose sheet has no table.
        ASSERT_FALSE(columns.isEmpty()) << S(f.Value(r, "InSheetPhyName").toString());
        // browse, detail and browse-detail fields have no column of their own
        if (kind != 102 && kind != 108 && kind != 115 && kind != 116)
            EXPECT_TRUE(columns.contains(name)) << S(name);
        // Detail fields need the numbering columns on their sheet's table.
        if (kind == 102 || kind == 116)
            EXPECT_TRUE(columns.contains("DETAILNUM1") && columns.contains("SENIORDETAILNUM") &&
                        columns.contains("GROUPSENIORID"));
        if (kind == 124) {
            EXPECT_TRUE(columns.contains(name + "_INDEX") && columns.contains(name + "_NAME"));
            // The character info splits into six parts by '$': part 1 names a dictionary table and
            // part 2 one of its columns, and part 3 is an index into the ';' list of part 4, so
            // "…$1$A;B$…" is valid with two columns, while an index of 2 would not be.
            const QStringList parts = ci.split(u'$');
            ASSERT_EQ(parts.size(), 6) << S(ci);
            const QSet<QString> dic = ColumnsOf(parts[1]);
            EXPECT_TRUE(dic.contains(parts[2].toUpper())) << S(ci);
            const QStringList list = parts[4].split(u';');
            EXPECT_LT(parts[3].toInt(), list.size()) << S(ci);
            for (const QString& c : list)
                EXPECT_TRUE(dic.contains(c.toUpper())) << S(ci);
            // DicLinkage#targets#label#filter and UpdateFieldFromDic#targets#column
            for (const QString& item :
                 f.Value(r, "AppendOperationInfo").toString().split(u'&', Qt::SkipEmptyParts)) {
                const QStringList op = item.split(u'#');
                ASSERT_GE(op.size(), 3) << S(item);
                targetsExist(id, op[1]);
                if (op[0] == "UpdateFieldFromDic")
                    EXPECT_TRUE(dic.contains(op[2].toUpper())) << S(item);
                if (op[0] == "DicLinkage") {
                    ASSERT_GE(op.size(), 4) << S(item);
                    // Only the first target of the list is taken; its own character info names, in
                    // its second '$' part, the table in which the filter column must exist.
                    const int target = op[1].section(u'=', 0, 0).toInt();
                    const TRecordSet t =
                        Q(QStringLiteral(
                              "select InFieldTypeCharInfo from tcInField where InFieldID = %1")
                              .arg(target));
                    ASSERT_EQ(t.RowCount(), 1);
                    const QString filterColumn = op[3].section(u'=', 0, 0);
                    EXPECT_TRUE(ColumnsOf(t.Value(0, 0).toString().section(u'$', 1, 1))
                                    .contains(filterColumn.toUpper()))
                        << S(item);
                }
            }
        }
        if (!f.Value(r, "SourcePhyName").isNull()) {
            const QSet<QString> source = ColumnsOf(f.Value(r, "SourcePhyName").toString());
            EXPECT_FALSE(source.isEmpty()) << S(f.Value(r, "SourcePhyName").toString());
            if (!f.Value(r, "SourceFieldName").isNull())
                EXPECT_TRUE(source.contains(f.Value(r, "SourceFieldName").toString().toUpper()));
            EXPECT_FALSE(f.Value(r, "SourceSheetID").isNull());
        }
        targetsExist(id, f.Value(r, "UpdateField").toString());
        // The character info of these kinds must hold at least one #id# reference, and each
        // reference must be a known field.
        if (kind == 104 || kind == 106) {
            auto refs = reference.globalMatch(ci);
            EXPECT_TRUE(refs.hasNext()) << S(ci);
            while (refs.hasNext())
                EXPECT_TRUE(sheetOf.contains(refs.next().captured(1).toInt())) << S(ci);
        }
        if (kind == 105) {
            const auto m = aggregate.match(ci);
            ASSERT_TRUE(m.hasMatch()) << S(ci);
            // Over a column of its own sheet, or of another sheet of its business, which then
            // tells it of every change.
            const int over = m.captured(2).toInt();
            ASSERT_TRUE(sheetOf.contains(over)) << S(ci);
            // For a cross-sheet aggregate of field X over field Y, both sheets share a business
            // and Y's UpdateField holds "X=<sheet of X>".
            if (sheetOf[over] != sheetOf[id]) {
                EXPECT_EQ(bizOf.value(sheetOf[over]), bizOf.value(sheetOf[id])) << S(ci);
                EXPECT_TRUE(updatesOf.value(over).split(u';').contains(
                    QString("%1=%2").arg(id).arg(sheetOf[id])))
                    << S(ci);
            }
        }
        // A field without a senior reads as 0 and is skipped; a senior must be a field of kind
        // 102, 115 or 116.
        const int senior = f.Value(r, "SeniorInFieldID").toInt();
        if (senior > 0)
            EXPECT_TRUE(kindOf.value(senior) == 102 || kindOf.value(senior) == 116 ||
                        kindOf.value(senior) == 115);
    }
    // main tables of multi-record sheets number their records; single-record ones do not
    const TRecordSet sheets = Q("select InSheetID, InSheetTypeID, InSheetPhyName from tcInSheet");
    // A sheet's main table has DETAILNUM1 exactly when the sheet is of kind 2 or 3.
    for (int r = 0; r < sheets.RowCount(); ++r) {
        const QSet<QString> columns = ColumnsOf(sheets.Value(r, "InSheetPhyName").toString());
        const int kind = sheets.Value(r, "InSheetTypeID").toInt();
        EXPECT_EQ(columns.contains("DETAILNUM1"), kind == 2 || kind == 3)
            << sheets.Value(r, 0).toInt();
        if (kind == 2 || kind == 3)
            EXPECT_TRUE(columns.contains("GROUPSENIORID")) << sheets.Value(r, 0).toInt();
    }
}

// ------------------------------------------------------------------ groups

TEST_F(SampleConfig, GroupQueriesDescribeTreeGroupsSubgroupsAndTabGroups) {
    const TRecordSet groups = Q(Sql::Sheets::GroupsOfBusiness(), {101});
    // Group 12 hangs under group 11, and group 13 is of type 1, the tab group of the test's title.
    ASSERT_EQ(S(IdList(Ints(groups, "GroupID"))), "11,12,13");
    EXPECT_EQ(S(IdList(Ints(groups, "GroupTypeID"))), "0,0,1");
    EXPECT_EQ(groups.Value(1, "SeniorGroupID").toInt(), 11);
    const int parcel = groups.Value(0, "GroupProperty").toInt(),
              owner = groups.Value(1, "GroupProperty").toInt();
    EXPECT_TRUE((parcel & 2) && (parcel & 16)) << "display single node, always list";
    EXPECT_TRUE(owner & 4) << "records hang under the parcel records";
    EXPECT_EQ(S(groups.Value(0, "AddRecordHint").toString()), "宗地");

    const TRecordSet members = Q(Sql::Sheets::GroupMembersOfBusiness(), {101});
    QStringList got;
    for (int r = 0; r < members.RowCount(); ++r)
        got << QStringLiteral("%1:%2:%3")
                   .arg(members.Value(r, "GroupID").toInt())
                   .arg(members.Value(r, "InsheetID").toInt())
                   .arg(members.Value(r, "Property").toInt());
    // Each member is group:sheet:property; in the expected list, the members with property 3 carry
    // bit 2 and are relation members.
    EXPECT_EQ(S(got.join(u',')), "11:1012:3,11:1013:3,12:1014:3,13:1015:0,13:1016:0");

    for (int biz : {101, 103}) {
        SCOPED_TRACE(biz);
        const QList<int> sheets = SheetsOf(biz);
        const TRecordSet m = Q(Sql::Sheets::GroupMembersOfBusiness(), {biz});
        // Only members with property bit 2 are entered here; any other sheet looks up as 0, which
        // matches no group.
        QHash<int, int> relationOf;  // sheet -> group of a relation member
        for (int r = 0; r < m.RowCount(); ++r) {
            EXPECT_TRUE(sheets.contains(m.Value(r, "InsheetID").toInt()));
            if (m.Value(r, "Property").toInt() & 2)
                relationOf[m.Value(r, "InsheetID").toInt()] = m.Value(r, "GroupID").toInt();
        }
        const TRecordSet display = Q(Sql::Sheets::GroupDisplayFieldsOfBusiness(), {biz});
        ASSERT_GT(display.RowCount(), 0);
        // Each display field must belong to a relation member of its own group, and its column
        // must exist in that sheet's table.
        for (int r = 0; r < display.RowCount(); ++r) {
            // a record's name is kept in a relation member of its group
            EXPECT_EQ(relationOf.value(display.Value(r, "InSheetID").toInt()),
                      display.Value(r, "GroupID").toInt())
                << display.Value(r, "InFieldID").toInt();
            EXPECT_TRUE(ColumnsOf(display.Value(r, "InSheetPhyName").toString())
                            .contains(display.Value(r, "InFieldName").toString().toUpper()));
        }
        // The case's group table carries the business id in its name, for example
        // toBiz101GroupInfo; both statements must run on it.
        Answers(
            QStringLiteral(
                "select *  from toBiz%1GroupInfo  where RecID = %2  order by GroupID,DetailNum1 ")
                .arg(biz)
                .arg(1));
        Answers(
            QStringLiteral(
                "select RecID,GroupID,DetailNum1,GroupSeniorID,RecordGUID from toBiz%1GroupInfo")
                .arg(biz));
    }
    // Ordered by DisplayOrder, so row 0 is the first display field of group 11.
    const TRecordSet first =
        Q("select c.InFieldID from TcGroupDisplayField c where c.GroupID = 11 order by "
          "c.DisplayOrder");
    EXPECT_EQ(first.Value(0, 0).toInt(), 101202) << "宗地名称 names the parcel records";
    // Businesses 102 and 104 have no groups at all.
    for (int biz : {102, 104})
        EXPECT_EQ(Q(QStringLiteral("select GroupID from TcInSheetGroup where BizID=%1").arg(biz))
                      .RowCount(),
                  0)
            << biz;
}

// ------------------------------------------------------------------ business dialog and documents

TEST_F(SampleConfig, BusinessDialogViewsGiveLevelsAndTheUngroupedBusiness) {
    const TRecordSet groups = Q(Sql::Businesses::Groups());
    QStringList got;
    for (int r = 0; r < groups.RowCount(); ++r)
        got << QStringLiteral("%1:%2")
                   .arg(groups.Value(r, "GroupID").toInt())
                   .arg(groups.Value(r, "GroupLevel").toInt());
    // Each group is written as id:level; a level-2 group follows the level-1 group it belongs to.
    EXPECT_EQ(S(got.join(u',')), "1:1,2:2,3:2,4:2,5:1,6:2,7:1");

    // Four placeholders for four bound ids; a business outside every group comes back with group
    // -1.
    const TRecordSet biz =
        Q(Sql::Businesses::GroupsOfBusinesses(QStringLiteral("?,?,?,?")), {101, 102, 103, 104});
    QMap<int, int> groupOf;
    for (int r = 0; r < biz.RowCount(); ++r)
        groupOf[biz.Value(r, "BizID").toInt()] = biz.Value(r, "GroupID").toInt();
    EXPECT_EQ(biz.RowCount(), 4);
    EXPECT_EQ(groupOf.value(101), 2);
    EXPECT_EQ(groupOf.value(102), 6);
    EXPECT_EQ(groupOf.value(103), 3);
    EXPECT_EQ(groupOf.value(104), -1);
    EXPECT_FALSE(biz.Value(0, "BizName").toString().isEmpty());
    // A single placeholder finds one row.
    EXPECT_EQ(Q(Sql::Businesses::GroupsOfBusinesses(QStringLiteral("?")), {102}).RowCount(), 1);
}

TEST_F(SampleConfig, DocumentTypesFollowTheBusinessAlias) {
    // An alias without a document group reads as -1 and lists every document type of the business;
    // otherwise only that group's types are listed. Business 101 thus gives eight types under its
    // first alias and five under the second.
    const auto types = [&](int biz, const QString& alias) {
        const TRecordSet g = Q(Sql::Businesses::DocumentGroupOfAlias(), {biz, alias});
        const int group = g.RowCount() == 0 ? -1 : g.Value(0, 0).toInt();
        if (group == -1)
            return Q(Sql::Businesses::DocumentTypes(), {biz});
        return Q(Sql::Businesses::DocumentTypesOfGroup(), {biz, group});
    };
    struct TCase {
        int Biz;
        const char* Alias;
        const char* Ids;
    };
    const TCase cases[] = {
        {101, "国有建设用地使用权首次登记", "10101,10102,10103,10104,10105,10106,10107,10108"},
        {101, "国有建设用地使用权首次登记（划拨）", "10101,10102,10105,10106,10107"},
        {102, "土地抵押权登记", "10201,10202,10203,10205,10206"},
        {103, "土地用途变更登记", "10301,10302,10303,10304,10305"},
        {104, "土地登记资料查询申请", "10401,10402,10403"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(S(IdList(Ints(types(c.Biz, c.Alias), "ImpDocID"))), c.Ids) << c.Alias;

    // the documents window takes a missing or zero count as 1 and lists an empty kind by the name
    // alone
    const TRecordSet counts =
        Q("select ImpDocID, DefaultCount, AppendDes from tcImpDocType where ImpDocID in "
          "(10105,10108,10305,10403) order by ImpDocID");
    ASSERT_EQ(counts.RowCount(), 4);
    EXPECT_EQ(counts.Value(0, "DefaultCount").toInt(), 2);
    EXPECT_TRUE(counts.Value(1, "DefaultCount").isNull());
    EXPECT_TRUE(counts.Value(2, "AppendDes").toString().isEmpty());
    EXPECT_EQ(counts.Value(3, "DefaultCount").toInt(), 0);

    // every document a check or property field names is a document type of its business
    const TRecordSet tied =
        Q("select a.InFieldID, a.InFieldTypeIntInfo, b.BizID from vcInField a, tcBizInSheet b "
          "where a.InSheetID = b.InSheetID and (a.InFieldTypeID = 160 or (a.InFieldTypeID = 161 "
          "and a.SeniorInFieldID is null))");
    ASSERT_GT(tied.RowCount(), 0);
    for (int r = 0; r < tied.RowCount(); ++r)
        EXPECT_EQ(Q(QStringLiteral(
                        "select ImpDocName from tcImpDocType where ImpDocID = %1 and BizID = %2")
                        .arg(tied.Value(r, 1).toInt())
                        .arg(tied.Value(r, 2).toInt()))
                      .RowCount(),
                  1)
            << tied.Value(r, 0).toInt();
}

TEST_F(SampleConfig, PhrasesOptionsAndProcessDefinitions) {
    static const QRegularExpression fieldMarker("\\$(\\d+)\\$");
    for (int biz : {101, 102, 103, 104}) {
        bool fieldMarkers = false, outsideMarkers = false, blanks = false;
        // The double spaces are kept so that the text matches the statement the program sends.
        const TRecordSet rs =
            Q(QStringLiteral("select PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder  "
                             "from tcPhrase  where BizID = %1")
                  .arg(biz));
        ASSERT_GT(rs.RowCount(), 0) << biz;
        const QString sheets = IdList(SheetsOf(biz));
        for (int r = 0; r < rs.RowCount(); ++r) {
            const QString text = rs.Value(r, "PhraseContent").toString();
            // Phrase codes are at most 10 characters long.
            EXPECT_LE(rs.Value(r, "PhraseCode").toString().size(), 10);
            // Each $id$ marker must name a field on one of the business's own sheets.
            auto it = fieldMarker.globalMatch(text);
            while (it.hasNext()) {
                fieldMarkers = true;
                EXPECT_EQ(Q(QStringLiteral("select InFieldID from tcInField where InFieldID = %1 "
                                           "and InSheetID in (%2)")
                                .arg(it.next().captured(1), sheets))
                              .RowCount(),
                          1)
                    << S(text);
            }
            // The two other kinds of marker are only detected here, with &…& and #…# patterns.
            outsideMarkers |= text.contains(QRegularExpression("&[^&]+&"));
            blanks |= text.contains(QRegularExpression("#[^#]+#"));
        }
        // Every business shows each kind of marker in its phrases.
        EXPECT_TRUE(fieldMarkers && outsideMarkers && blanks) << biz;
    }

    EXPECT_EQ(Q("Select IntOption from tcSysInfoOption where OptionID = 7 ").Value(0, 0).toInt(),
              20);
    // Businesses 101 to 103 have exactly one process definition each, and 104 has none.
    for (int biz : {101, 102, 103})
        EXPECT_EQ(Q(Sql::Businesses::ProcessDefinition(), {biz}).RowCount(), 1) << biz;
    EXPECT_EQ(Q(Sql::Businesses::ProcessDefinition(), {104}).RowCount(), 0);
}

// ------------------------------------------------------------------ templates of a new report file

TEST_F(SampleConfig, TemplateTablesOfEveryBusinessCanBeCopied) {
    Answers(Sql::ReportFile::ProbeCaseGuid());
    const TRecordSet all = Q(Sql::Businesses::Ids());
    QStringList groupInfoTables;
    for (int r = 0; r < all.RowCount(); ++r) {
        // A business has a template group table only when tcBiz<id>GroupInfo exists; the sample
        // has these only for 101 and 103.
        const QString name = QStringLiteral("tcBiz%1GroupInfo").arg(all.Value(r, 0).toInt());
        if (!ColumnsOf(name).isEmpty())
            groupInfoTables << name;
    }
    EXPECT_EQ(S(groupInfoTables.join(u',')), "tcBiz101GroupInfo,tcBiz103GroupInfo");
    for (int biz : kBusinesses) {
        SCOPED_TRACE(biz);
        EXPECT_EQ(Q(Sql::Tables::RowsWhere(QStringLiteral("tcBiz"), Sql::ReportFile::BusinessRow()),
                    {biz})
                      .RowCount(),
                  1);
        // Every table of a new case, namely the five case tables, the business's sheet tables and
        // both template group tables, must answer the template-rows statement.
        QStringList tables = {"toRec", "toRecAct", "toRecImpDoc", "toRecImpDocPage", "toRecPub"};
        const TRecordSet phys = Q(Sql::Sheets::TablesOfBusiness(), {biz});
        ASSERT_GT(phys.RowCount(), 0);
        for (int r = 0; r < phys.RowCount(); ++r)
            tables << phys.Value(r, 0).toString();
        tables << groupInfoTables;
        for (const QString& t : tables)
            Answers(Sql::Tables::RowsWhere(t, Sql::ReportFile::TemplateRows()));
        // the group records of a case exist exactly for the businesses that have groups
        const bool hasGroups =
            Q(QStringLiteral("select GroupID from TcInSheetGroup where BizID=%1").arg(biz))
                .RowCount() > 0;
        // A business has a case group table exactly when it defines groups.
        EXPECT_EQ(!ColumnsOf(QStringLiteral("toBiz%1GroupInfo").arg(biz)).isEmpty(), hasGroups);
    }
    // default rows travel with the template
    const TRecordSet defaults = Q("select JKFS, SKDW from toSheetCRJK where RecID = 0");
    // Template rows, those with RecID 0, hold defaults that are copied into each new case.
    ASSERT_EQ(defaults.RowCount(), 1);
    EXPECT_EQ(S(defaults.Value(0, "JKFS").toString()), "一次性缴纳");
    EXPECT_EQ(Q("select * from tcBiz101GroupInfo where RecID = 0").RowCount(), 3);
}

// ------------------------------------------------------------------ designs and program folder

TEST_F(SampleConfig, EveryDesignReadsAndBindsToTheFieldsOfItsSheet) {
    const TRecordSet designs =
        Q("select InSheetID, Content, Script, NewSaveFlag from tcInSheetDesign");
    // One design per sheet.
    ASSERT_EQ(designs.RowCount(), Q("select InSheetID from tcInSheet").RowCount());
    // Styles and classes are gathered over all designs and checked after the loop.
    QSet<QString> textStyles, navStyles, clickStyles, classes;
    for (int d = 0; d < designs.RowCount(); ++d) {
        const int sheet = designs.Value(d, "InSheetID").toInt();
        SCOPED_TRACE(sheet);
        QList<TComponent> comps;
        QList<int> roots;
        const QString error = ReadDesign(designs.Value(d, "Content").toByteArray(), comps, roots);
        ASSERT_TRUE(error.isEmpty()) << S(error);
        if (designs.Value(d, "NewSaveFlag").toInt() != 0) {
            // A new-format design has one root, a scroll box, and its script parses to one
            // scripter component.
            ASSERT_EQ(roots.size(), 1);
            EXPECT_EQ(S(comps[roots[0]].Class), "TScrollBox");
            QList<TComponent> script;
            QList<int> scriptRoots;
            ASSERT_TRUE(ReadDesign(designs.Value(d, "Script").toByteArray(), script, scriptRoots)
                            .isEmpty());
            ASSERT_EQ(scriptRoots.size(), 1);
            // The root is at index 0 because components are stored in reading order.
            EXPECT_EQ(S(script[0].Class), "TDCScripter");
        } else {
            // the old format: every root names its parent in its Hint, the container or a
            // component on the parent chain of the root read before it
            int previous = -1;
            // Old-format controls are all roots, and each one's Hint names its parent. The search
            // starts at the previous root and climbs its parent chain: with roots A (Hint DesBox),
            // B (Hint A) and C (Hint A), C starts at B, finds that B is not A and moves to B's
            // parent, A. Setting Parent here extends the chains of the roots that follow; scripter
            // roots are skipped and never become the previous root.
            for (int r : roots) {
                TComponent& c = comps[r];
                if (c.Class == "TDCScripter")
                    continue;
                const QString hint = c.Text("Hint");
                if (hint != "DesBox" && hint != "InSheetEditForm") {
                    int p = previous;
                    while (p >= 0 && comps[p].Name != hint)
                        p = comps[p].Parent;
                    EXPECT_GE(p, 0) << S(c.Name) << " names " << S(hint);
                    c.Parent = p;
                }
                previous = r;
            }
        }
        const TRecordSet fields =
            Q(QStringLiteral("select InFieldID, InFieldName, SeniorInFieldID from tcInField "
                             "where InSheetID = %1")
                  .arg(sheet));
        QHash<int, QString> nameOf;
        for (int r = 0; r < fields.RowCount(); ++r)
            nameOf[fields.Value(r, 0).toInt()] = fields.Value(r, 1).toString();
        QSet<QString> names;
        QSet<int> tags;
        QHash<int, QStringList> gridColumns;  // detail field -> column names of its grid
        // Every component must be of an allowed class, and names must be unique within the design.
        for (const TComponent& c : comps) {
            EXPECT_TRUE(kDesignClasses.contains(c.Class)) << S(c.Class);
            EXPECT_FALSE(names.contains(c.Name)) << "duplicate name " << S(c.Name);
            names << c.Name;
            classes << c.Class;
            const int tag = c.Tag();
            // Tags 0 and 1 are not checked; a larger tag must be a field of this sheet, and a
            // DataField must equal that field's name exactly.
            if (tag > 1) {
                EXPECT_TRUE(nameOf.contains(tag)) << S(c.Name) << " tag " << tag;
                tags << tag;
                if (c.Props.contains("DataField"))
                    EXPECT_EQ(S(c.Text("DataField")), S(nameOf.value(tag))) << S(c.Name);
            }
            // The grid's columns are filed under its tag, which is the id of its detail field.
            if (c.Class == "TDBGrid")
                gridColumns[tag] << c.GridColumns;
            if (c.Class == "TqxDBTextBtn")
                textStyles << c.Text("qxBtnStyle");
            if (c.Class == "TqxDBNavBtn")
                navStyles << c.Text("qxBtnStyle");
            // Dotted properties such as CantonInfo.CantonList are read as single keys.
            if (c.Class == "TqxButton") {
                clickStyles << c.Text("ClickStyle");
                // the linkage button fills its fields from a level table as deep as the list
                const QStringList targets =
                    c.Text("CantonInfo.CantonList").split(u';', Qt::SkipEmptyParts);
                // Each target must be a field name of this sheet, and the table named after the
                // first '=' of Param must have as many levels as there are targets; with three
                // targets, Max(iLevel) must be 3.
                if (c.Text("CantonInfo.TypeName") == "LinkageEditBtn") {
                    for (const QString& t : targets)
                        EXPECT_TRUE(nameOf.values().contains(t)) << S(t);
                    const QString table = c.Text("CantonInfo.Param").section(u'=', 1);
                    EXPECT_EQ(Q("select Max(iLevel) from " + table).Value(0, 0).toInt(),
                              targets.size());
                }
            }
            // The last dot-separated part of ProcName names a level table, which the catalogue
            // query must be able to read.
            if (c.Class == "TqxDBTextBtn" && c.Text("qxBtnStyle") == "qxbsParcelCode")
                Answers(Sql::Sheets::LevelTableItems(c.Text("ProcName").section(u'.', -1)));
        }
        // every field shows in the design: a control tagged with its number, or a column of
        // the grid of the detail field it belongs to
        for (int r = 0; r < fields.RowCount(); ++r) {
            // A top-level field must have a control tagged with its id; a field under a senior
            // must be a column of the grid tagged with the senior's id.
            const int id = fields.Value(r, 0).toInt();
            if (fields.Value(r, 2).isNull())
                EXPECT_TRUE(tags.contains(id)) << id;
            else
                EXPECT_TRUE(gridColumns.value(fields.Value(r, 2).toInt()).contains(nameOf[id]))
                    << id;
        }
        // the three check boxes of a sheet share one group box (they act as radio buttons)
        if (sheet == 1021) {
            // Parents are written as class:name, and a check box without a parent adds an empty
            // text; one entry in the set means that the three share a parent. Re-parenting from
            // the Hint makes this work for old-format designs as well.
            QSet<QString> parents;
            for (const TComponent& c : comps)
                if (c.Class == "TDBCheckBox" && c.Tag() >= 102104 && c.Tag() <= 102106)
                    parents << (c.Parent >= 0 ? comps[c.Parent].Class + ":" + comps[c.Parent].Name
                                              : QString());
            ASSERT_EQ(parents.size(), 1);
            EXPECT_TRUE(parents.begin()->startsWith("TGroupBox:"));
        }
    }
    for (const char* s : {"qxbsRefresh", "qxbsImpdata", "qxbsExpData", "qxbsImpDocRel",
                          "qxbsParcelCode", "qxbsCustomEx"})
        EXPECT_TRUE(textStyles.contains(s)) << s;
    for (const char* s : {"qxbsAppend", "qxbsDelete", "qxbsClear", "qxbsQuery"})
        EXPECT_TRUE(navStyles.contains(s)) << s;
    for (const char* s : {"qxCheckCoord", "qxPreviewLand", "qxBsCustomClick"})
        EXPECT_TRUE(clickStyles.contains(s)) << s;
    // All the allowed classes except TRadioGroup, TPaintBox and TPopupDataList must occur in some
    // design.
    for (const char* c : {"TDBEdit",       "TDBMemo",     "TDBRichEdit",
                          "TDBComboBox",   "TDBCheckBox", "TDBLookupComboBox",
                          "TDBNavigator",  "TDBGrid",     "TDBCtrlGrid",
                          "TDBImage",      "TLabel",      "TEdit",
                          "TMemo",         "TRichEdit",   "TPanel",
                          "TGroupBox",     "TShape",      "TImage",
                          "TBevel",        "TSplitter",   "TPageControl",
                          "TTabSheet",     "TStatusBar",  "TScrollBox",
                          "TOleContainer", "TDCScripter", "TqxDBNavBtn",
                          "TqxDBTextBtn",  "TqxDBImage",  "TqxButton",
                          "TQXGISControl"})
        EXPECT_TRUE(classes.contains(c)) << c;
}

TEST_F(SampleConfig, DetailColumnFilesListFieldsOfTheirDetailTables) {
    // the detail grids whose "显示列" button opens the detail-column dialog
    const QList<int> details = {101306, 102202};
    for (int detail : details) {
        SCOPED_TRACE(detail);
        const TRecordSet d =
            Q(QStringLiteral("select InSheetPhyName from vcInField where InFieldID = %1")
                  .arg(detail));
        ASSERT_EQ(d.RowCount(), 1);
        // The detail table of each of these fields must have a DISPLAYFIELD column.
        EXPECT_TRUE(ColumnsOf(d.Value(0, 0).toString()).contains("DISPLAYFIELD"));

        // The file of a detail field is named after its id, in config/programfolder.
        QFile file(
            QDir(SourceDir()).filePath(QStringLiteral("config/programfolder/%1.xml").arg(detail)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << S(file.fileName());
        QXmlStreamReader xml(&file);
        int depth = 0, items = 0;
        // `depth` counts the open elements, so the root is at depth 1. Every element needs a
        // title, and elements below the root that carry a fieldID are counted; each such fieldID
        // must be a field whose senior is this detail field.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                if (xml.tokenType() == QXmlStreamReader::EndElement)
                    --depth;
                continue;
            }
            ++depth;
            EXPECT_FALSE(xml.attributes().value(QStringLiteral("title")).isEmpty());
            const QString fieldID = xml.attributes().value(QStringLiteral("fieldID")).toString();
            if (depth == 1 || fieldID.isEmpty())
                continue;
            ++items;
            EXPECT_EQ(Q(QStringLiteral("select InFieldID from tcInField where InFieldID = %1 and "
                                       "SeniorInFieldID = %2")
                            .arg(fieldID)
                            .arg(detail))
                          .RowCount(),
                      1)
                << S(fieldID);
        }
        EXPECT_FALSE(xml.hasError()) << S(xml.errorString());
        // A file without any field entry fails.
        EXPECT_GT(items, 0);
    }
}

TEST_F(SampleConfig, FieldSelectionTablesAreInLevelOrder) {
    for (const char* table : {"tcSelQSLY", "tcSelXZQH"}) {
        const TRecordSet rs = Q(Sql::Sheets::LevelTableItems(QString::fromLatin1(table)));
        // A table needs at least two rows, and its first row is at level 1.
        ASSERT_GT(rs.RowCount(), 1) << table;
        EXPECT_EQ(rs.Value(0, "iLevel").toInt(), 1) << table;
        // A row may go at most one level deeper than the row before it but may return to any
        // shallower level, so 1,2,3,1,2 passes while 1,3 fails.
        for (int r = 1; r < rs.RowCount(); ++r) {
            EXPECT_LE(rs.Value(r, "iLevel").toInt(), rs.Value(r - 1, "iLevel").toInt() + 1)
                << table << " row " << r;
            EXPECT_FALSE(rs.Value(r, "ItemText").toString().isEmpty());
            EXPECT_GT(rs.Value(r, "ItemID").toInt(), 0);
        }
    }
}

}  // namespace
