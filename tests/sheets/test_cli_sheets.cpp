
/*
 * Runs the command-line program against a temporary case file and checks what it stores, refuses
 * and prints. Every test goes through Cli, so each run sees the file as the earlier runs left it.
 * Exit code 0 means the command went through, 1 a save or print the program refused, and 2 wrong
 * arguments. Standard output carries listings and group numbers, and the error stream carries
 * reasons and warnings. Several tests chain fills, group edits and shows, then query the file
 * directly to confirm what each run left behind.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "sheet_fixture.h"

namespace {

class CliSheets : public SheetFixture {
  protected:
    using TRun = TProgramRun;
    // Puts the case path after the command and the config home at the end, so {"fill", "101101=x"}
    // runs as "fill <case> 101101=x --home <config>". Rec is reopened only after the run, so later
    // queries read what the program wrote.
    TRun Cli(QStringList args) {
        Rec.reset();  // the program opens the file itself
        args.insert(1, Temp.Path("case.mdb"));
        args << "--home" << Config->Path();
        const TRun r = RunCli(args);
        Rec = TDatabase::Open(Temp.Path("case.mdb"));
        return r;
    }
};

TEST_F(CliSheets, FillWritesAsTypedAndShowReadsBack) {
    // Each argument is "fieldID=value"; these four give the name, certificate number, county code
    // and address of sheet 1011.
    TRun r = Cli({"fill", "101101=长沙某置业有限公司", "101103=91430100MA4L000000", "101105=430104",
                  "101108=岳麓区某路1号"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(Rec->Query("select SQRMC from toSheetTDDJSQS where RecID = 1").Value(0, 0).toString(),
              "长沙某置业有限公司");
    r = Cli({"show"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // Show prints one tab-separated line per field: sheet, row or group record, field ID, label,
    // value. Field 101102 was never given but is still listed with a value.
    EXPECT_TRUE(r.Out.contains("1011\t0\t101101\t申请人名称\t长沙某置业有限公司\n"))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("1011\t0\t101102\t证件种类\t居民身份证\n"));
}

TEST_F(CliSheets, AnEmptiedValueIsNoValueInTheFile) {
    TRun r = Cli({"fill", "101101=甲公司", "101103=91430100MA4L000000", "101105=430104",
                  "101108=岳麓区某路1号", "101104=0731-1234567", "101110=说明"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // An empty value and a value of one space both end as null, and the count of 1 shows both
    // columns are null in that same record.
    r = Cli({"fill", "101104=", "101110= "});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(Rec->Query("select count(*) from toSheetTDDJSQS where LXDH is null and SQSX is null")
                  .Value(0, 0)
                  .toInt(),
              1);
}

// A value longer than its column is cut to what the column holds, as the window cuts it,
// and the fill says so.
TEST_F(CliSheets, AValueCutToItsColumnIsReported) {
    // Each repeat is 7 characters: six Chinese ones of two bytes and the digit of one, which is 13
    // bytes in the byte count the warning reports.
    const QString address = QString("岳麓区某路1号").repeated(5000);
    const TRun r = Cli({"fill", "101101=甲公司", "101103=91430100MA4L000000", "101105=430104",
                        "101108=" + address});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString stored =
        Rec->Query("select ZL from toSheetTDDJSQS where RecID = 1").Value(0, 0).toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_TRUE(address.startsWith(stored));
    EXPECT_LT(stored.size(), address.size());
    EXPECT_TRUE(r.Err.contains(QString("警告：字段 101108（"))) << r.Err.toStdString();
    // 13 bytes times 5000 repeats gives 65000 bytes reported in the warning.
    EXPECT_TRUE(r.Err.contains(QString("的输入值有 %1 个字节，超出了定义的长度").arg(13 * 5000)))
        << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains("101101")) << "values that fit are not reported";
}

TEST_F(CliSheets, AFillThatCannotBeSavedSaysWhyAndFails) {
    // The applicant's name is required.
    const TRun r = Cli({"fill", "101108=岳麓区某路1号"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("不能为空")) << r.Err.toStdString();
    // ZL stays null too, so the address given alongside the missing name is not written.
    EXPECT_EQ(
        Rec->Query("select count(*) from toSheetTDDJSQS where ZL is not null").Value(0, 0).toInt(),
        0);
}

TEST_F(CliSheets, ARefusedFillStoresNothingOfWhatItWasGiven) {
    // The contract number is required: neither value is stored, the sheet switch included.
    const TRun r = Cli({"fill", "--sheet", "1015", "101503=1200.5", "101507=300"});
    // Exit 1 is a refusal of the data, not of the arguments.
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("出让合同编号")) << r.Err.toStdString();
    // Not even an empty record of the chosen sheet remains in the table.
    EXPECT_EQ(Rec->Query("select count(*) from toSheetCRJK").Value(0, 0).toInt(), 0);
}

TEST_F(CliSheets, WrongArgumentsExitWithTwoAndWriteNothing) {
    // One existing row, so "--row 7" points past the rows there are and the final query can show
    // the row is untouched.
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 1)");
    const QList<QStringList> wrong = {
        {"fill", "999999=x"},
        {"fill", "--sheet", "9999", "101101=x"},
        {"fill", "--sheet", "1016", "--row", "7", "101601=x"},
        {"fill", "--sheet", "1016", "--row", "abc", "101601=x"},
        {"fill", "--group", "11:5", "101204=x"},
        {"fill", "--group", "99:1", "101204=x"},
        {"fill", "101204=x"},  // a parcel's sheet without the parcel
        {"fill", "101101=甲公司", "extra"},
        {"groups", "--add", "99"},
        {"groups", "--delete", "11", "5"},
        {"groups", "--rename", "11"},
    };
    // Each argument list must fail with code 2 and some reason on the error stream.
    for (const QStringList& args : wrong) {
        const TRun r = Cli(args);
        EXPECT_EQ(r.Code, 2) << args.join(' ').toStdString() << ": " << r.Err.toStdString();
        EXPECT_FALSE(r.Err.trimmed().isEmpty()) << args.join(' ').toStdString();
    }
    // None of the eleven runs wrote a record or a group.
    EXPECT_EQ(Rec->Query("select count(*) from toSheetTDDJSQS").Value(0, 0).toInt(), 0);
    EXPECT_EQ(Rec->Query("select count(*) from toBiz101GroupInfo").Value(0, 0).toInt(), 0);
    EXPECT_TRUE(
        Rec->Query("select SHYJ from toSheetSHYJ where DetailNum1 = 1").Value(0, 0).isNull());
}

TEST_F(CliSheets, GroupRecordsAreListedAddedRenamedAndDeleted) {
    // "--add" prints the new record's number within its group: group 11 counts 1, 2, and group 12
    // starts again at 1, with "--under" naming its parent parcel.
    EXPECT_EQ(Cli({"groups", "--add", "11", "--name", "宗地甲"}).Out, "1\n");
    EXPECT_EQ(Cli({"groups", "--add", "11", "--name", "宗地乙"}).Out, "2\n");
    EXPECT_EQ(Cli({"groups", "--add", "12", "--under", "2", "--name", "李四"}).Out, "1\n");
    EXPECT_EQ(Cli({"groups", "--add", "12", "--under", "1", "--name", "张三"}).Out, "2\n");
    EXPECT_EQ(Cli({"groups", "--rename", "11", "2", "宗地丙"}).Code, 0);
    // In tree order: each parcel with its owners under it.
    EXPECT_EQ(Cli({"groups"}).Out,
              "11\t1\t0\t宗地甲\n12\t2\t1\t张三\n11\t2\t0\t宗地丙\n12\t1\t2\t李四\n");
    // Each parcel's sheet is filled for the parcel named.
    TRun r = Cli({"fill", "--group", "11:1", "101204=甲路1号"});
    // Only the location is given for parcel 1, so the fill is refused and parcel 1 keeps a null
    // ZL.
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();  // required inputs missing: nothing stored
    r = Cli({"fill", "--group", "11:2", "101201=430104001001GB00002", "101204=丙路2号",
             "101205=071", "101208=800"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(
        Rec->Query("select ZL from toSheetZDJBXX where DetailNum1 = 1").Value(0, 0).isNull());
    EXPECT_EQ(
        Rec->Query("select ZL from toSheetZDJBXX where DetailNum1 = 2").Value(0, 0).toString(),
        "丙路2号");
    r = Cli({"show"});
    // The parcel's name from its group record shows as field 101202.
    EXPECT_TRUE(r.Out.contains("1012\t1\t101202\t宗地名称\t宗地甲\n")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("1012\t2\t101204\t土地坐落\t丙路2号\n"));
    // Deleting the first parcel takes its owner and leaves the second parcel whole.
    EXPECT_EQ(Cli({"groups", "--delete", "11", "1"}).Code, 0);
    // Owner 12:2 (张三) went with parcel 1; owner 12:1 stays under parcel 2.
    EXPECT_EQ(Cli({"groups"}).Out, "11\t2\t0\t宗地丙\n12\t1\t2\t李四\n");
    // The parcel sheet record of parcel 2 keeps its location after the delete.
    EXPECT_EQ(Rec->Query("select ZL from toSheetZDJBXX").Value(0, 0).toString(), "丙路2号");
}

TEST_F(CliSheets, ANewRowIsAppendedNotWrittenOverTheFirst) {
    // Row 1 is there already, so "--row new" must take DetailNum1 2.
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1, SHYJ) values (1, 1, '初审')");
    const TRun r =
        Cli({"fill", "--sheet", "1016", "--row", "new", "101601=复审", "101604=准予登记"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const TRecordSet rows = Rec->Query("select DetailNum1, SHYJ from toSheetSHYJ order by 1");
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Value(0, 1).toString(), "初审");
    EXPECT_EQ(rows.Value(1, 0).toInt(), 2);
    EXPECT_EQ(rows.Value(1, 1).toString(), "复审");
}

TEST_F(CliSheets, ANewPointRowHoldsEveryValueGivenAndEveryCommandTakesOneGroupForm) {
    ASSERT_EQ(Cli({"groups", "--add", "11", "--name", "宗地甲"}).Code, 0);
    ASSERT_EQ(Cli({"groups", "--add", "11", "--name", "宗地乙"}).Code, 0);
    ASSERT_EQ(Cli({"groups", "--add", "12", "--under", "1", "--name", "张三"}).Code, 0);
    // One "--row new" is one point with all its values, under the parcel named.
    TRun r = Cli({"fill", "--sheet", "1013", "--group", "11:2", "--row", "new", "101308=J1",
                  "101309=3512345.125", "101310=40512345.5"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // "--group N" alone is a record of the sheet's own group.
    r = Cli({"fill", "--sheet", "1013", "--group", "2", "--row", "new", "101308=J2",
             "101309=3512346", "101310=40512346"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const TRecordSet points = Rec->Query(
        "select SeniorDetailNum, JZDH, XZB, YZB from toSheetJZDD101306 order by DetailNum1");
    ASSERT_EQ(points.RowCount(), 2);
    EXPECT_EQ(points.Value(0, 0).toInt(), 2);
    EXPECT_EQ(points.Value(0, 1).toString(), "J1");
    EXPECT_DOUBLE_EQ(points.Value(0, 2).toDouble(), 3512345.125);
    EXPECT_DOUBLE_EQ(points.Value(0, 3).toDouble(), 40512345.5);
    EXPECT_EQ(points.Value(1, 1).toString(), "J2");
    EXPECT_DOUBLE_EQ(points.Value(1, 3).toDouble(), 40512346);

    // The same forms name the parcel for coords and detail; another group's number is refused.
    for (const QString& group : {QString("11:2"), QString("2")}) {
        r = Cli({"detail", "--field", "101306", "--group", group, "--export",
                 Temp.Path("points.txt"), "--columns", "界址点号"});
        EXPECT_EQ(r.Code, 0) << group.toStdString() << ": " << r.Err.toStdString();
        QFile out(Temp.Path("points.txt"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // The export writes a header and one line per point, each value followed by a comma and
        // CRLF.
        EXPECT_EQ(out.readAll(), "界址点号,\r\nJ1,\r\nJ2,\r\n") << group.toStdString();
        QFile::remove(Temp.Path("points.txt"));
        r = Cli({"coords", "--sheet", "1013", "--group", group});
        // Two points are too few for a boundary, which coords reports on standard output.
        EXPECT_TRUE(r.Out.contains("点数小于")) << group.toStdString() << r.Out.toStdString();
    }
    for (const QString& command : {QString("coords"), QString("detail"), QString("fill")}) {
        // 12:1 names an owner record, not a parcel, so each command refuses it with code 2 and a
        // reason naming the parcel.
        QStringList args = {command, "--group", "12:1"};
        args << (command == "coords" ? QStringList{"--sheet", "1013"}
                 : command == "detail"
                     ? QStringList{"--field", "101306", "--export", Temp.Path("x.txt")}
                     : QStringList{"--sheet", "1013", "101308=J9"});
        r = Cli(args);
        EXPECT_EQ(r.Code, 2) << command.toStdString();
        EXPECT_TRUE(r.Err.contains("宗地")) << command.toStdString() << r.Err.toStdString();
        // A record part that is no number is a wrong argument as well.
        r = Cli({command, "--group", "11:x"});
        EXPECT_EQ(r.Code, 2) << command.toStdString();
    }
    // None of the refused runs added a point.
    EXPECT_EQ(Rec->Query("select count(*) from toSheetJZDD101306").Value(0, 0).toInt(), 2);
}

TEST_F(CliSheets, ShowOnlyReadsAndASecondWriterIsRefused) {
    ASSERT_EQ(Cli({"fill", "101101=甲公司", "101103=91430100MA4L000000", "101105=430104",
                   "101108=岳麓区某路1号"})
                  .Code,
              0);
    // The fixture's handle is closed so only the show run touches the file between the two hashes.
    Rec.reset();
    const auto checksum = [this] {
        QFile f(Temp.Path("case.mdb"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // MD5 over the whole file: a byte changed by show would change the hash.
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
    };
    const QByteArray before = checksum();
    EXPECT_EQ(Cli({"show"}).Code, 0);
    Rec.reset();
    EXPECT_EQ(checksum(), before);
    // While a window has the case open, a writer is refused with the reason and changes nothing.
    auto window = TDatabase::Open(Temp.Path("case.mdb"));
    // The held write lock stands in for a window editing the case.
    window->LockForWriting();
    const TRun r = Cli({"fill", "101101=乙公司"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("正在被另一个程序修改")) << r.Err.toStdString();
    // Reading is still allowed while another program holds the lock.
    EXPECT_EQ(Cli({"show"}).Code, 0);
    // The refused fill left the earlier name in place.
    EXPECT_EQ(window->Query("select SQRMC from toSheetTDDJSQS").Value(0, 0).toString(), "甲公司");
}

TEST_F(CliSheets, RepeatedRecordsByRow) {
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 1)");
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 2)");
    const QString field = "101601";
    // Only the newest version takes input.
    TRun r = Cli({"fill", "--sheet", "1016", "--row", "2", "101601=同意登记", "101604=准予登记"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    r = Cli({"fill", "--sheet", "1016", "--row", "1", field + "=初审意见", "101604=退回补正"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("不是最新版本")) << r.Err.toStdString();
    r = Cli({"show"});
    // The older row is still listed by show though it cannot be filled.
    EXPECT_TRUE(r.Out.contains("1016\t1\t" + field)) << r.Out.toStdString();
    EXPECT_TRUE(
        Rec->Query("select SHYJ from toSheetSHYJ where DetailNum1 = 1").Value(0, 0).isNull());
    EXPECT_EQ(
        Rec->Query("select SHYJ from toSheetSHYJ where DetailNum1 = 2").Value(0, 0).toString(),
        "同意登记");
}

}  // namespace

namespace {

// The application form as the print window prints it, and over-printed: only the values.
TEST_F(CliSheets, PrintWritesASheetAsPrintedAndOverPrintedWithoutItsForm) {
    TRun r = Cli({"fill", "101101=长沙某置业有限公司", "101103=91430100MA4L000000", "101105=430104",
                  "101108=岳麓区某路1号"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // Print writes the PDF and puts the form number and title first on standard output.
    r = Cli({"print", "--sheet", "10151", "--pdf", Temp.Path("form.pdf")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith("10151\t土地登记申请书\t")) << r.Out.toStdString();
    r = Cli({"print", "--sheet", "10151", "--overprint", "--pdf", Temp.Path("values.pdf")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString form = CompactPdfText(Temp.Path("form.pdf"));
    // CompactPdfText returns a null string when pdftotext is missing, and the PDF checks are
    // skipped.
    if (form.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString values = CompactPdfText(Temp.Path("values.pdf"));
    for (const char* v : {"长沙某置业有限公司", "岳麓区某路1号", "91430100MA4L000000"}) {
        EXPECT_TRUE(form.contains(QString::fromUtf8(v))) << v;
        EXPECT_TRUE(values.contains(QString::fromUtf8(v))) << v;
    }
    EXPECT_TRUE(form.contains("申请人名称"));
    // The overprinted PDF holds the values but not the form's labels.
    EXPECT_FALSE(values.contains("申请人名称")) << values.toStdString();
    // The full form carries a page footer.
    EXPECT_TRUE(form.contains("第1页共")) << form.toStdString();

    r = Cli({"print", "--sheet", "99999", "--pdf", Temp.Path("none.pdf")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("业务没有编号为 99999 的输出表单")) << r.Err.toStdString();
    // A form number the business does not have fails with code 1, and no PDF file is created.
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("none.pdf")));
}

}  // namespace
