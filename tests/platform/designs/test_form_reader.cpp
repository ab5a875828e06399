/*
 * Checks the form design reader against text and binary designs: cases written here, a binary twin
 * built byte by byte with TBinWriter, and real design files from the shared data folder when it is
 * present. Trees are compared through Dump, a canonical listing built from DumpValue and
 * DumpProperties, so a mismatch shows where two trees part. ValueOf and ReadText wrap
 * ReadFormStream for a single value or a whole text design. The damage tests cut, corrupt, deepen
 * and enlarge inputs, and require an error whose offset lies inside the data, while the roots read
 * before the damage are kept.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <cstring>

#include "platform/designs/component_tree.h"
#include "test_support.h"

namespace {

// The folder of real designs; tests that read from it call SKIP_WITHOUT_SHARED_DATA first, and the
// offset test treats an empty result as no folder.
QString DfmDir() {
    return SharedDataDir("dfm");
}

// A file that fails to open is reported, but the test goes on with the empty array that readAll
// then gives.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A canonical listing of a tree: two trees are equal exactly when their listings are, and a
// failing comparison shows where they part.
QString DumpProperties(const QList<TProperty>& properties);

// Each kind gets its own prefix, so an integer 5 and a string '5' list differently.
QString DumpValue(const TPropValue& v) {
    switch (v.Kind) {
        case TValueKind::Null:
            return "nil";
        case TValueKind::Integer:
            return "i" + QString::number(v.Int);
        case TValueKind::Float:
            // The shortest form that reads back as the same double, so 0.1 lists as "f0.1" and two
            // floats list alike only when they are equal.
            return "f" + QString::number(v.Float, 'g', QLocale::FloatingPointShortest);
        case TValueKind::String:
            return "s'" + v.Text + "'";
        case TValueKind::Identifier:
            return "id:" + v.Text;
        case TValueKind::Set:
            return "[" + v.Items.join(",") + "]";
        // Nested values recurse, so a list inside a list lists as "(... (...))".
        case TValueKind::List: {
            QStringList items;
            for (const TPropValue& item : v.List)
                items << DumpValue(item);
            return "(" + items.join(" ") + ")";
        }
        // Items recurse through DumpProperties, which is declared above because the two functions
        // call each other.
        case TValueKind::Collection: {
            QStringList items;
            for (const TCollectionItem& item : v.Collection)
                items
                    << QString("item[%1]{%2}").arg(item.Index).arg(DumpProperties(item.Properties));
            return "<" + items.join(" ") + ">";
        }
        case TValueKind::Binary:
            // toHex gives lower case, which is why the text "{0A544269}" lists as "{0a544269}".
            return "{" + QString::fromLatin1(v.Bytes.toHex()) + "}";
    }
    // Reached only for a kind the switch does not handle.
    return "?";
}

// Properties keep their order, so two trees with the same properties in a different order list
// differently.
QString DumpProperties(const QList<TProperty>& properties) {
    QStringList parts;
    for (const TProperty& p : properties)
        parts << p.Name + "=" + DumpValue(p.Value);
    return parts.join("; ");
}

// Indents two spaces per depth, with properties two spaces deeper than their component; an unnamed
// component lists as ":Class".
QString Dump(const TComponentNode& node, int depth = 0) {
    QString s = QString(depth * 2, ' ') + (node.Inherited ? "inherited " : "") +
                (node.Inline ? "inline " : "") + node.Name + ":" + node.ClassName;
    // A negative ChildPos means the design gave no position, and then nothing is listed.
    if (node.ChildPos >= 0)
        s += QString(" [%1]").arg(node.ChildPos);
    for (const TProperty& p : node.Properties)
        s += "\n" + QString(depth * 2 + 2, ' ') + p.Name + " = " + DumpValue(p.Value);
    for (const TComponentNode& child : node.Children)
        s += "\n" + Dump(child, depth + 1);
    return s;
}

// Returned as std::string so that EXPECT_EQ can print both listings when they differ.
std::string Dump(const QList<TComponentNode>& roots) {
    QStringList parts;
    for (const TComponentNode& root : roots)
        parts << Dump(root);
    return parts.join("\n").toStdString();
}

// Depth first: a component is checked before its children, and the first match found wins.
const TComponentNode* FindNode(const QList<TComponentNode>& nodes, const QString& name) {
    for (const TComponentNode& n : nodes) {
        if (n.Name == name)
            return &n;
        if (const TComponentNode* found = FindNode(n.Children, name))
            return found;
    }
    return nullptr;
}

// The binary form written by hand, so that the reader is checked against bytes it did not make.
struct TBinWriter {
    // The bytes written so far; each writer method appends here and returns the writer so calls
    // can chain.
    QByteArray B;

    TBinWriter& Raw(QByteArrayView bytes) {
        B.append(bytes);
        return *this;
    }
    TBinWriter& U8(int v) {
        B.append(static_cast<char>(v));
        return *this;
    }
    // Writes any arithmetic type in little-endian order, whatever the host order is.
    template <typename T>
    TBinWriter& Le(T v) {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        return Raw(QByteArrayView(buf, sizeof(T)));
    }
    // One length byte and then the bytes, so a name or short string must stay under 256 bytes to
    // keep its length.
    TBinWriter& Short(QByteArrayView s) { return U8(int(s.size())).Raw(s); }
    TBinWriter& Component(QByteArrayView cls, QByteArrayView name) {
        return Short(cls).Short(name);
    }
    // The mantissa goes first and the sign and exponent word after it, both little-endian.
    TBinWriter& Extended(quint64 mantissa, quint16 signExponent) {
        return U8(5).Le(mantissa).Le(signExponent);
    }
    // The zero byte that closes a property run, a list, a set, a collection item or a child run.
    TBinWriter& End() { return U8(0); }
};

// The resource header design tools put before the stream.
QByteArray WithResourceHeader(const QByteArray& stream, QByteArrayView name = "TFORM1") {
    // The name and fixed bytes come first; the header ends with the stream's size as a 32-bit
    // little-endian count.
    TBinWriter w;
    w.Raw(QByteArrayView("\xFF\x0A\x00", 3)).Raw(name).U8(0).U8(0x30).U8(0x10);
    w.Le<quint32>(quint32(stream.size()));
    return w.B + stream;
}

// Reads a text design from a C string, without its terminating zero.
TFormReadResult ReadText(const char* text) {
    return ReadFormStream(QByteArray(text));
}

// One property in a one-component design.
TPropValue ValueOf(const QByteArray& valueText) {
    // Wraps the value text in a one-component design with CRLF line ends, so that values spread
    // over several lines can be tested.
    const TFormReadResult r = ReadFormStream("object X: TX\r\n  P = " + valueText + "\r\nend\r\n");
    EXPECT_TRUE(r.Ok()) << valueText.toStdString() << ": " << r.Error.toStdString();
    // A default-constructed value is returned when the read fails or P is missing, and the EXPECT
    // above has already reported it.
    const TPropValue* v = r.Roots.isEmpty() ? nullptr : r.Roots[0].Find("P");
    return v ? *v : TPropValue{};
}

// ---------------------------------------------------------------------------------------------

TEST(FormReaderText, ReadsEveryKindOfValue) {
    // Worked examples: "$00FF00" is hex for 65280; the suffix c divides by 10000, so 125000c is
    // 12.5; the pair #55357#56832 forms one character; + joins strings over lines, and #39 adds a
    // quote; an item with no [n] lists its index as -1.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"-11", "i-11"},
        {"$00FF00", "i65280"},
        {"9223372036854775807", "i9223372036854775807"},
        {"1.5", "f1.5"},
        {"1.5E10", "f1.5e+10"},
        {"2.5E-3", "f0.0025"},
        {"36235.7759611111", "f36235.7759611111"},
        {"0.25s", "f0.25"},
        {"36235.5d", "f36235.5"},
        {"125000c", "f12.5"},
        {"'it''s'", "s'it's'"},
        {"''", "s''"},
        {"'a'#13#10'b'", "s'a\r\nb'"},
        {"#25171#24320", "s'打开'"},
        {"#$41'B'", "s'AB'"},
        {"#55357#56832", "s'😀'"},
        {"'打开'", "s'打开'"},
        {"\r\n    'abc' +\r\n    'def' +\r\n    #39", "s'abcdef''"},
        {"True", "id:True"},
        {"false", "id:False"},
        {"clBtnFace", "id:clBtnFace"},
        {"Form1.Panel1", "id:Form1.Panel1"},
        {"nil", "nil"},
        {"[akLeft, akTop]", "[akLeft,akTop]"},
        {"[0, 2]", "[0,2]"},
        {"[]", "[]"},
        {"(\r\n    'a'\r\n    \r\n      'b' +\r\n      'c'\r\n    12)", "(s'a' s'bc' i12)"},
        {"()", "()"},
        {"<\r\n    item\r\n      Width = 5\r\n    end\r\n    item [2]\r\n"
         "      PickList.Strings = (\r\n        'p')\r\n    end>",
         "<item[-1]{Width=i5} item[2]{PickList.Strings=(s'p')}>"},
        {"<>", "<>"},
        {"{\r\n    0A54\r\n    42 69}", "{0a544269}"},
        {"{}", "{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpValue(ValueOf(c.Text)).toStdString(), c.Expected) << c.Text;
}

// Keywords are case-insensitive (OBJECT, END), a component may lack a name, and [3] sets its child
// position.
TEST(FormReaderText, ReadsHeadersNestingAndDottedNames) {
    const TFormReadResult r = ReadText(
        "inherited Main: TMainForm\n"
        "  Font.Name = 'Tahoma'\n"
        "  object TPage\n"
        "    Caption = 'p'\n"
        "    OBJECT Edit1: TEdit [3]\n"
        "    END\n"
        "  end\n"
        "  inline Frame1: TFrame1\n"
        "  end\n"
        "end\n");
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(Dump(r.Roots),
              "inherited Main:TMainForm\n"
              "  Font.Name = s'Tahoma'\n"
              "  :TPage\n"
              "    Caption = s'p'\n"
              "    Edit1:TEdit [3]\n"
              "  inline Frame1:TFrame1");
}

TEST(FormReaderText, DecodesQuotedBytesAsUtf8OrElseGbk) {
    // "元" in GBK (D4 AA) is also valid UTF-8; the other string shows the design is GBK.
    const TFormReadResult gbk =
        ReadFormStream("object X: TX\n  A = '\xD4\xAA'\n  B = '\xB4\xF2\xBF\xAA'#39'x'\nend\n");
    // The first design has no byte-order mark, so its quoted bytes are tried as UTF-8 and read as
    // GBK only when that fails.
    ASSERT_TRUE(gbk.Ok());
    EXPECT_EQ(gbk.Roots[0].Text("A"), QString::fromUtf8("元"));
    EXPECT_EQ(gbk.Roots[0].Text("B"), QString::fromUtf8("打开'x"));
    const TFormReadResult utf8 =
        ReadFormStream("\xEF\xBB\xBFobject X: TX\n  A = '\xD4\xAA'\n  B = '打开'\nend\n");
    ASSERT_TRUE(utf8.Ok());
    // With a byte-order mark the same two bytes read as UTF-8, giving a different character than
    // in the first design.
    EXPECT_EQ(utf8.Roots[0].Text("A"), QString(QChar(0x052A)));
    EXPECT_EQ(utf8.Roots[0].Text("B"), QString::fromUtf8("打开"));
}

TEST(FormReaderText, LineEndingsDoNotMatter) {
    SKIP_WITHOUT_SHARED_DATA(DfmDir());
    const QByteArray lf = ReadAll(DfmDir() + "/text/cnpack_cnwizards_ToParse_txt.dfm");
    // The same design with every LF made CRLF must give an identical listing.
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(Dump(ReadFormStream(lf).Roots), Dump(ReadFormStream(crlf).Roots));
}

TEST(FormReaderText, ReadsASequenceOfRoots) {
    // The third root sits on one line, so tokens need only whitespace between them, not line ends.
    const TFormReadResult r = ReadText(
        "object A: TLabel\n  Hint = 'InSheetEditForm'\nend\n"
        "object B: TEdit\nend\n"
        "object C: TEdit Left = 1 end");
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    ASSERT_EQ(r.Roots.size(), 3);
    // Property lookups ignore case: "hint" finds Hint.
    EXPECT_EQ(r.Roots[0].Text("hint"), "InSheetEditForm");
    EXPECT_EQ(r.Roots[2].Int("Left"), 1);
}

// ---------------------------------------------------------------------------------------------

// The same design in both forms, together covering every value kind of the binary form.
const char* const kDesignText =
    "object Main: TMainForm\n"
    "  Small = -11\n"
    "  Medium = 1000\n"
    "  Large = 100000\n"
    "  Huge = 5000000000\n"
    "  Ratio = 1.5\n"
    "  Tenth = 0.1\n"
    "  Negative = -2.5\n"
    "  Scale = 0.25s\n"
    "  Price = 125000c\n"
    "  Stamp = 36235.5d\n"
    "  Exact = 0.001\n"
    "  Caption = 'it''s'\n"
    "  Hint = '打开'\n"
    "  Title = #25171#24320'!'\n"
    "  Long = '0123456789012345678901234567890123456789012345678901234567890123456789' +\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123456789' +\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123456789' +\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123456789'\n"
    "  Visible = True\n"
    "  Enabled = False\n"
    "  Align = alClient\n"
    "  PopupMenu = Form1.Menu1\n"
    "  Anchors = [akLeft, akTop]\n"
    "  Font.Style = []\n"
    "  Lines.Strings = (\n"
    "    'a'\n"
    "    12)\n"
    "  Action = nil\n"
    "  Columns = <\n"
    "    item\n"
    "      Width = 5\n"
    "    end\n"
    "    item [3]\n"
    "      Title.Caption = 'x'\n"
    "    end>\n"
    "  Params = <>\n"
    "  Picture.Data = {0A544269}\n"
    "  object Panel1: TPanel [2]\n"
    "    object TPage\n"
    "    end\n"
    "  end\n"
    "  inherited Frame1: TFrame1\n"
    "  end\n"
    "  inline Frame2: TFrame2\n"
    "  end\n"
    "end\n";

// Builds the binary twin of kDesignText: the signature, the root's class and name, each property
// as its name, a type byte and the value, a zero after the properties, then the children and a
// zero after them.
QByteArray DesignBinary() {
    TBinWriter w;
    w.Raw("TPF0").Component("TMainForm", "Main");
    w.Short("Small").U8(2).Le<qint8>(-11);
    w.Short("Medium").U8(3).Le<qint16>(1000);
    w.Short("Large").U8(4).Le<qint32>(100000);
    w.Short("Huge").U8(19).Le<qint64>(5000000000);
    // The reader must turn these ten-byte values into the doubles 1.5, 0.1 and -2.5 that the text
    // gives.
    w.Short("Ratio").Extended(0xC000000000000000ull, 0x3FFF);
    // Rounded, not cut, to the nearest double: 0.1 exactly as the text gives it.
    w.Short("Tenth").Extended(0xCCCCCCCCCCCCCCCDull, 0x3FFB);
    w.Short("Negative").Extended(0xA000000000000000ull, 0xC000);
    w.Short("Scale").U8(15).Le<float>(0.25f);
    w.Short("Price").U8(16).Le<qint64>(125000);
    w.Short("Stamp").U8(17).Le<double>(36235.5);
    w.Short("Exact").U8(21).Le<double>(0.001);
    w.Short("Caption").U8(6).Short("it's");
    // The UTF-8 string carries its byte count first: six here, three bytes for each of the two
    // characters.
    const QByteArray utf8 = QString::fromUtf8("打开").toUtf8();
    w.Short("Hint").U8(20).Le<quint32>(quint32(utf8.size())).Raw(utf8);
    // A count of UTF-16 units, three here, then each unit as 16 bits: the same characters as
    // #25171#24320'!' in the text.
    w.Short("Title").U8(18).Le<quint32>(3).Le<quint16>(25171).Le<quint16>(24320).Le<quint16>('!');
    // Ten digits repeated 28 times give the 280 characters of the four 70-digit text lines, too
    // many for Short's one-byte length, so a 32-bit length is used.
    const QByteArray digits = QByteArray("0123456789").repeated(28);
    w.Short("Long").U8(12).Le<quint32>(quint32(digits.size())).Raw(digits);
    // True and False are a type byte alone, with no value after it.
    w.Short("Visible").U8(9);
    w.Short("Enabled").U8(8);
    w.Short("Align").U8(7).Short("alClient");
    w.Short("PopupMenu").U8(7).Short("Form1.Menu1");
    // A set is a run of short strings closed by a zero; the empty set of Font.Style is the zero
    // alone.
    w.Short("Anchors").U8(11).Short("akLeft").Short("akTop").End();
    w.Short("Font.Style").U8(11).End();
    // Each list entry carries its own type byte, so the string 'a' and the integer 12 can share
    // one list.
    w.Short("Lines.Strings").U8(1).U8(6).Short("a").U8(2).U8(12).End();
    w.Short("Action").U8(13);
    // Each item opens with leading bytes and closes with the zero after its properties; the second
    // item's extra leading bytes must give the index [3] of the text, and a last zero closes the
    // collection.
    w.Short("Columns").U8(14);
    w.U8(1).Short("Width").U8(2).U8(5).End();
    w.U8(2).U8(3).U8(1).Short("Title.Caption").U8(6).Short("x").End();
    w.End();
    w.Short("Params").U8(14).End();
    // A 32-bit byte count then the raw bytes, which must list the same as the braces in the text.
    w.Short("Picture.Data").U8(10).Le<quint32>(4).Raw("\x0A\x54\x42\x69");
    w.End();  // properties
    // Panel1 and both frames start with flag bytes that must give the text's position [2] and its
    // inherited and inline marks, or the listings differ.
    w.U8(0xF2).U8(2).U8(2).Component("TPanel", "Panel1").End();
    // The unnamed page writes an empty name, and its two zeros end its properties and its
    // children.
    w.Component("TPage", "").End().End();
    w.End();  // Panel1
    w.U8(0xF1).Component("TFrame1", "Frame1").End().End();
    w.U8(0xF4).Component("TFrame2", "Frame2").End().End();
    w.End();  // children
    return w.B;
}

// The text design, its binary twin alone, and the twin behind a resource header must all give the
// same listing.
TEST(FormReaderForms, TextAndBinaryFormsGiveTheSameTree) {
    const TFormReadResult text = ReadText(kDesignText);
    ASSERT_TRUE(text.Ok()) << text.Error.toStdString() << " @" << text.ErrorOffset;
    for (const QByteArray& bin :
         {DesignBinary(), WithResourceHeader(DesignBinary(), "TMAINFORM")}) {
        const TFormReadResult r = ReadFormStream(bin);
        ASSERT_TRUE(r.Ok()) << r.Error.toStdString() << " @" << r.ErrorOffset;
        EXPECT_EQ(Dump(r.Roots), Dump(text.Roots));
    }
    const TComponentNode& main = text.Roots[0];
    // Exact equality holds because the extended value for Tenth was rounded to the double nearest
    // 0.1.
    EXPECT_EQ(main.Find("Tenth")->Float, 0.1);
    EXPECT_EQ(main.Text("Long").size(), 280);
    // Lookup ignores case, and the stored False of Enabled wins over the default true.
    EXPECT_TRUE(main.Bool("visible"));
    EXPECT_FALSE(main.Bool("Enabled", true));
}

// Each pair holds the same design saved in both forms in the shared folder.
TEST(FormReaderForms, RealTwinsGiveTheSameTree) {
    SKIP_WITHOUT_SHARED_DATA(DfmDir());
    const struct {
        const char* Text;
        const char* Binary;
    } twins[] = {
        {"cnpack_cnwizards_ToParse_txt.dfm", "cnpack_cnwizards_ToParse_bin.dfm"},
        {"jrsoftware_issrc_Wizard.dfm", "jrsoftware_issrc_Wizard.dfm"},
    };
    for (const auto& t : twins) {
        const TFormReadResult text = ReadFormStream(ReadAll(DfmDir() + "/text/" + t.Text));
        const TFormReadResult bin = ReadFormStream(ReadAll(DfmDir() + "/binary/" + t.Binary));
        ASSERT_TRUE(text.Ok() && bin.Ok()) << t.Text;
        EXPECT_EQ(Dump(bin.Roots), Dump(text.Roots)) << t.Text;
    }
}

TEST(FormReaderBinary, DecodesAnsiStringsAsGbk) {
    TBinWriter w;
    // The short string's bytes are not valid UTF-8 and must be read as GBK.
    w.Raw("TPF0").Component("TLabel", "L").Short("Caption").U8(6).Short("\xB4\xF2\xBF\xAA");
    // The long string's plain ASCII reads the same in any of these encodings.
    w.Short("Hint").U8(12).Le<quint32>(3).Raw("abc").End().End();
    const TFormReadResult r = ReadFormStream(w.B);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Roots[0].Text("Caption"), QString::fromUtf8("打开"));
    EXPECT_EQ(r.Roots[0].Text("Hint"), "abc");
}

TEST(FormReaderBinary, ReadsASequenceOfRoots) {
    TBinWriter one;
    one.Component("TEdit", "A").Short("Left").U8(2).U8(7).End().End();
    TBinWriter two;
    two.Component("TEdit", "B").End().End();
    // The first root sits behind a resource header, the second has its own signature, and the
    // third follows with no signature at all, yet all three must be read.
    const QByteArray data = WithResourceHeader("TPF0" + one.B) + "TPF0" + two.B + two.B;
    const TFormReadResult r = ReadFormStream(data);
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    ASSERT_EQ(r.Roots.size(), 3);
    EXPECT_EQ(r.Roots[0].Int("Left"), 7);
    EXPECT_EQ(r.Roots[2].Name, "B");
}

// ---------------------------------------------------------------------------------------------

TEST(FormReaderRealFiles, EveryFileReads) {
    // Each real file must read to one root with the given class and count of components.
    SKIP_WITHOUT_SHARED_DATA(DfmDir());
    const struct {
        const char* File;
        const char* Class;
        int Components;
    } files[] = {
        {"binary/cnpack_cnwizards_CnProjectBackupSaveFrm.dfm", "TCnProjectBackupSaveForm", 42},
        {"binary/cnpack_cnwizards_ToParse_bin.dfm", "TForm1", 5},
        {"binary/jrsoftware_issrc_CompForm.dfm", "TCompileForm", 116},
        {"binary/jrsoftware_issrc_Wizard.dfm", "TWizardForm", 82},
        {"binary/project-jedi_jvcl_JvChartDemoFm.dfm", "TJvChartDemoForm", 21},
        {"binary/project-jedi_jvcl_JvFormWelcome.dfm", "TFormW", 9},
        {"binary/project-jedi_jvcl_geReport.dfm", "TglRepEditor", 101},
        {"text/cnpack_cnwizards_CnEditSMRUnit.dfm", "TCnEditSMRForm", 50},
        {"text/cnpack_cnwizards_CnProjectUseUnitsFrm.dfm", "TCnProjectUseUnitsForm", 20},
        {"text/cnpack_cnwizards_CnRoFilesList.dfm", "TCnFilesListForm", 34},
        {"text/cnpack_cnwizards_CnTabOrderWizard.dfm", "TCnTabOrderForm", 26},
        {"text/cnpack_cnwizards_CnTestCmdSend.dfm", "TCnCmdSendForm", 14},
        {"text/cnpack_cnwizards_CnTestWideForm.dfm", "TCnTestUnicodeParseForm", 14},
        {"text/cnpack_cnwizards_ToParse_txt.dfm", "TForm1", 5},
        {"text/cnpack_cnwizards_UnitEdit.dfm", "TFormProjectEdit", 74},
        {"text/cnpack_cnwizards_UnitMain.dfm", "TFormMain", 24},
        {"text/jrsoftware_issrc_IDE.MainForm.dfm", "TMainForm", 184},
        {"text/jrsoftware_issrc_Wizard.dfm", "TWizardForm", 82},
        {"text/project-jedi_jvcl_ApptEditUnit.dfm", "TApptEdit", 19},
        {"text/project-jedi_jvcl_CsvDataSourceUnicodeDemoFm.dfm", "TCsvDataSourceForm", 23},
        {"text/project-jedi_jvcl_EDITPICT.DFM", "TPictEditDlg", 16},
        {"text/project-jedi_jvcl_JvDbMaskEditDemoForm.dfm", "TJvDbMaskEditDemoFrm", 12},
        {"text/project-jedi_jvcl_JvgReportEditor.dfm", "TJvgReportEditorForm", 101},
        {"text/project-jedi_jvcl_Main.dfm", "TMainForm", 43},
        {"text/project-jedi_jvcl_MainForm.dfm", "TfrmMain", 28},
        {"text/project-jedi_jvcl_PAGEDEMO.dfm", "TClientAssistant", 114},
        {"text/project-jedi_jvcl_fAboutMe.dfm", "TfrmAboutMe", 13},
    };
    // Counts a component and all its descendants, passing itself in so that the lambda can
    // recurse.
    const auto count = [](const auto& self, const TComponentNode& n) -> int {
        int c = 1;
        for (const TComponentNode& child : n.Children)
            c += self(self, child);
        return c;
    };
    int seen = 0;
    for (const auto& f : files) {
        const TFormReadResult r = ReadFormStream(ReadAll(DfmDir() + "/" + f.File));
        ASSERT_TRUE(r.Ok()) << f.File << ": " << r.Error.toStdString() << " @" << r.ErrorOffset;
        ASSERT_EQ(r.Roots.size(), 1) << f.File;
        EXPECT_EQ(r.Roots[0].ClassName, f.Class) << f.File;
        EXPECT_EQ(count(count, r.Roots[0]), f.Components) << f.File;
        // Counts files from the table, so that the folder check below can catch a file not listed.
        ++seen;
    }
    // A file added to the shared folder belongs in the table above.
    EXPECT_EQ(seen, QDir(DfmDir() + "/text").entryList(QDir::Files).size() +
                        QDir(DfmDir() + "/binary").entryList(QDir::Files).size());
}

TEST(FormReaderRealFiles, KeepsWhatTheFilesSay) {
    SKIP_WITHOUT_SHARED_DATA(DfmDir());
    // A failed read is reported but still returned, so later checks show what was kept.
    const auto read = [](const char* file) {
        TFormReadResult r = ReadFormStream(ReadAll(DfmDir() + "/" + file));
        EXPECT_TRUE(r.Ok()) << file;
        return r;
    };
    const TFormReadResult unitMain = read("text/cnpack_cnwizards_UnitMain.dfm");
    ASSERT_TRUE(FindNode(unitMain.Roots, "BtnOpenLeft"));
    EXPECT_EQ(FindNode(unitMain.Roots, "BtnOpenLeft")->Text("Caption"),
              QString::fromUtf8("打开左侧文件"));

    const TFormReadResult cmdSend = read("text/cnpack_cnwizards_CnTestCmdSend.dfm");
    EXPECT_EQ(cmdSend.Roots[0].Text("Font.Name"), QString::fromUtf8("宋体"));
    EXPECT_EQ(cmdSend.Roots[0].Text("Caption"), QString::fromUtf8("测试 Command 的发送"));

    const TFormReadResult useUnits = read("text/cnpack_cnwizards_CnProjectUseUnitsFrm.dfm");
    ASSERT_TRUE(FindNode(useUnits.Roots, "rbIntf"));
    // The position [3] written in the file must reach the node.
    EXPECT_EQ(FindNode(useUnits.Roots, "rbIntf")->ChildPos, 3);
    EXPECT_TRUE(useUnits.Roots[0].Inherited);

    const TFormReadResult appt = read("text/project-jedi_jvcl_ApptEditUnit.dfm");
    ASSERT_TRUE(FindNode(appt.Roots, "StartDatePicker"));
    EXPECT_EQ(FindNode(appt.Roots, "StartDatePicker")->Find("Date")->Float, 36235.7759611111);

    // The inherited mark must also come through the binary form.
    EXPECT_TRUE(read("binary/cnpack_cnwizards_CnProjectBackupSaveFrm.dfm").Roots[0].Inherited);

    const TFormReadResult chart = read("binary/project-jedi_jvcl_JvChartDemoFm.dfm");
    ASSERT_TRUE(FindNode(chart.Roots, "Chart") && FindNode(chart.Roots, "Panel2"));
    const TPropValue* gap = FindNode(chart.Roots, "Chart")->Find("Options.YGap");
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->Kind, TValueKind::Float);
    EXPECT_EQ(gap->Float, 1.0);
    EXPECT_TRUE(
        FindNode(chart.Roots, "Panel2")->Text("Caption").contains(QString::fromUtf8("Mårten")));

    const TFormReadResult compile = read("binary/jrsoftware_issrc_CompForm.dfm");
    ASSERT_TRUE(FindNode(compile.Roots, "StatusBar"));
    const TPropValue* panels = FindNode(compile.Roots, "StatusBar")->Find("Panels");
    ASSERT_TRUE(panels);
    EXPECT_EQ(panels->Collection.size(), 6);
}

// ---------------------------------------------------------------------------------------------

void ExpectErrorWithin(const QByteArray& data, const std::string& what) {
    // Every damaged read must fail with a message, an offset within the data and at most one
    // partial root.
    const TFormReadResult r = ReadFormStream(data);
    EXPECT_FALSE(r.Ok()) << what << " (" << data.size() << " bytes)";
    EXPECT_FALSE(r.Error.isEmpty()) << what;
    EXPECT_GE(r.ErrorOffset, 0) << what;
    EXPECT_LE(r.ErrorOffset, data.size()) << what;
    EXPECT_LE(r.Roots.size(), 1) << what;
}

TEST(FormReaderDamage, EveryStrictPrefixIsReportedAsDamaged) {
    SKIP_WITHOUT_SHARED_DATA(DfmDir());
    const QByteArray withHeader = ReadAll(DfmDir() + "/binary/cnpack_cnwizards_ToParse_bin.dfm");
    // The bare stream starts at the signature, which skips the resource header.
    const QByteArray stream = withHeader.mid(withHeader.indexOf("TPF0"));
    const QByteArray design = DesignBinary();
    // Every cut shorter than the whole, down to empty, must fail.
    for (const QByteArray& data : {withHeader, stream, design}) {
        for (qsizetype n = 0; n < data.size(); ++n)
            ExpectErrorWithin(data.left(n), "binary prefix");
    }
    for (const QByteArray& text :
         {ReadAll(DfmDir() + "/text/cnpack_cnwizards_ToParse_txt.dfm"), QByteArray(kDesignText)}) {
        // Only the whitespace after the last "end" may go.
        const qsizetype complete = text.lastIndexOf("end") + 3;
        // A text cut anywhere before the end of the last "end" is incomplete, and the full text up
        // to it must read.
        for (qsizetype n = 0; n < complete; ++n)
            ExpectErrorWithin(text.left(n), "text prefix " + std::to_string(n));
        EXPECT_TRUE(ReadFormStream(text.left(complete)).Ok());
    }
}

// Every byte of each design is replaced in turn by each value; the read may succeed or fail, but a
// failure must give an offset inside the data.
TEST(FormReaderDamage, CorruptedBytesNeverCrash) {
    const QByteArray design = DesignBinary();
    const QByteArray text = QByteArray(kDesignText);
    // The binary values are chosen among zeros, type bytes and flag bytes that change how what
    // follows is read.
    for (const char bad : {'\x00', '\x01', '\x0E', '\x7F', '\xF2', '\xFF'}) {
        for (qsizetype i = 0; i < design.size(); ++i) {
            QByteArray d = design;
            d[i] = bad;
            const TFormReadResult r = ReadFormStream(d);
            EXPECT_TRUE(r.Ok() || (r.ErrorOffset >= 0 && r.ErrorOffset <= d.size()))
                << "byte " << i << " set to " << int(bad);
        }
    }
    // The text values are characters that open or join values, so each replacement starts or
    // breaks a token.
    for (const char bad : {'\x00', '\'', '#', '<', '(', '[', '{', '+', '$'}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            QByteArray d = text;
            d[i] = bad;
            const TFormReadResult r = ReadFormStream(d);
            EXPECT_TRUE(r.Ok() || (r.ErrorOffset >= 0 && r.ErrorOffset <= d.size()))
                << "byte " << i << " set to " << int(bad);
        }
    }
}

TEST(FormReaderDamage, ReportsTheOffsetOfTheProblem) {
    // A stream cut at the value of property P, which starts at offset 14.
    const auto prop = [] {
        TBinWriter w;
        // The offset 14 is "TPF0" (4), Short("TEdit") (6), Short("E") (2) and Short("P") (2).
        w.Raw("TPF0").Component("TEdit", "E").Short("P");
        return w;
    };
    // Text offsets point at the offending token: "object A: TA\n" is 13 bytes and "  Left = " is 9
    // more, so the "?" of the first case is at 22.
    const struct {
        const char* What;
        QByteArray Data;
        qint64 Offset;
    } cases[] = {
        {"bad token", "object A: TA\n  Left = ?\nend\n", 22},
        {"unterminated string", "object A: TA\n  Caption = 'abc\n  Left = 1\nend\n", 25},
        {"+ without a string", "object A: TA\n  Hint = 'a' +\nend\n", 28},
        {"missing =", "object A: TA\n  Left 1\nend\n", 20},
        {"odd hex digits", "object A: TA\n  Data = {ABC}\nend\n", 22},
        {"not hex", "object A: TA\n  Data = {AZ}\nend\n", 24},
        {"no end", "object A: TA\n  Left = 1\n", 24},
        {"not a component", "Left = 1\n", 0},
        {"empty", "", 0},
        {"only blanks", " \r\n\t", 4},
        {"integer too large", "object A: TA\n  Left = 99999999999999999999\nend\n", 22},
        {"bad value type", prop().U8(0x42).B, 14},
        {"string past the end", prop().U8(6).U8(200).Raw("ab").B, 15},
        {"long string past the end", prop().U8(12).Le<quint32>(0xFFFFFFF0u).Raw("ab").B, 15},
        {"wide string past the end", prop().U8(18).Le<quint32>(0x80000000u).B, 15},
        {"binary past the end", prop().U8(10).Le<quint32>(5).B, 15},
        {"collection item without list", prop().U8(14).U8(6).Short("x").B, 15},
        // (a real design cut by one byte, when the real files are beside the project)
        {"resource size past the end",
         DfmDir().isEmpty()
             ? QByteArray()
             : ReadAll(DfmDir() + "/binary/cnpack_cnwizards_ToParse_bin.dfm").chopped(1),
         12},
    };
    for (const auto& c : cases) {
        // With no shared folder the last case's data is empty and it is skipped; the case "empty"
        // expects offset 0 and still runs.
        if (c.Data.isEmpty() && c.Offset != 0)
            continue;
        const TFormReadResult r = ReadFormStream(c.Data);
        EXPECT_FALSE(r.Ok()) << c.What;
        EXPECT_FALSE(r.Error.isEmpty()) << c.What;
        EXPECT_EQ(r.ErrorOffset, c.Offset) << c.What << ": " << r.Error.toStdString();
    }
}

// A stream too large for any design is refused before it is read, whatever it holds.
TEST(FormReaderDamage, StreamsLargerThanADesignAreRefusedUnread) {
    QByteArray data = "object A: TForm\n  Left = 1\n";
    // Padding brings the stream to exactly kMaxFormStreamBytes, the largest size read.
    data += QByteArray(kMaxFormStreamBytes - data.size() - 4, ' ') + "end\n";
    ASSERT_EQ(data.size(), kMaxFormStreamBytes);
    EXPECT_TRUE(ReadFormStream(data).Ok());
    // One byte more must be refused before anything is read: no roots and offset 0.
    data.insert(0, ' ');
    const TFormReadResult r = ReadFormStream(data);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.Roots.isEmpty());
    EXPECT_EQ(r.Error, "窗体设计过大：33 MB，最多 32 MB");
    EXPECT_EQ(r.ErrorOffset, 0);
}

TEST(FormReaderDamage, KeepsWhatWasReadBeforeTheDamage) {
    const TFormReadResult r = ReadText(
        "object A: TForm\n  Left = 1\nend\n"
        "object B: TForm\n  Top = 2\n  object C: TEdit\n    Width = 3\n    Text = 'x\n");
    // The read fails at the unterminated string, but A, B and C keep all they held before it, and
    // Text is not added.
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(r.Roots.size(), 2);
    EXPECT_EQ(r.Roots[0].Int("Left"), 1);
    EXPECT_EQ(r.Roots[1].Int("Top"), 2);
    ASSERT_EQ(r.Roots[1].Children.size(), 1);
    EXPECT_EQ(r.Roots[1].Children[0].Int("Width"), 3);
    EXPECT_FALSE(r.Roots[1].Children[0].Find("Text"));

    // A root the damage struck before its class name is not kept.
    const TFormReadResult bin = ReadFormStream(DesignBinary() + QByteArray(1, '\0'));
    // The zero after a complete design begins a root that has no class name, so only the first
    // root is kept and the offset is at the zero.
    EXPECT_FALSE(bin.Ok());
    EXPECT_EQ(bin.Roots.size(), 1);
    EXPECT_EQ(bin.ErrorOffset, DesignBinary().size());
}

TEST(FormReaderDamage, DeepNestingIsRefusedNotFollowed) {
    // Far deeper than any limit, so that following the nesting rather than refusing it would be
    // seen.
    const int deep = 100000;
    QByteArray lists = "object A: TA\n  P = " + QByteArray(deep, '(');
    ExpectErrorWithin(lists, "text lists");
    TBinWriter bin;
    // Each byte opens one more list, as the first list entry in DesignBinary shows.
    bin.Raw("TPF0").Component("TA", "A").Short("P").Raw(QByteArray(deep, '\x01'));
    ExpectErrorWithin(bin.B, "binary lists");

    const auto nested = [](int depth) {
        QByteArray t;
        for (int i = 0; i < depth; ++i)
            t += "object TA\n";
        for (int i = 0; i < depth; ++i)
            t += "end\n";
        return t;
    };
    // 200 nested components are within the limit.
    EXPECT_TRUE(ReadFormStream(nested(200)).Ok());
    const TFormReadResult r = ReadFormStream(nested(deep));
    EXPECT_FALSE(r.Ok());
    // "object TA\n" is 10 bytes, so the error at 2560 falls where the 257th header starts: 256
    // levels are read and the next is refused.
    EXPECT_EQ(r.ErrorOffset, qsizetype(std::strlen("object TA\n")) * 256);
}

TEST(FormReaderTree, ConvenienceReaders) {
    const TFormReadResult r = ReadText(
        "object A: TA\n  Tag = 7\n  Width = 2.0\n  Ratio = 2.5\n  Text = '12'\n"
        "  Flag = True\n  Anchors = [akLeft]\n  Tag = 8\nend\n");
    ASSERT_TRUE(r.Ok());
    const TComponentNode& a = r.Roots[0];
    // The later Tag = 8 replaces the first one, and lookup ignores case.
    EXPECT_EQ(a.Int("tag"), 8);
    // Int accepts a float only when it is whole, and a string that holds an integer.
    EXPECT_EQ(a.Int("Width"), 2);
    EXPECT_EQ(a.Int("Ratio", -1), -1);
    EXPECT_EQ(a.Int("Text"), 12);
    EXPECT_EQ(a.Int("Missing", 5), 5);
    // Text renders numbers, but a set gives the default.
    EXPECT_EQ(a.Text("Ratio"), "2.5");
    EXPECT_EQ(a.Text("Tag"), "8");
    EXPECT_EQ(a.Text("Anchors", "-"), "-");
    EXPECT_TRUE(a.Bool("FLAG"));
    // Bool of a non-boolean property gives the default.
    EXPECT_TRUE(a.Bool("Tag", true));
    EXPECT_EQ(a.Find("Missing"), nullptr);
}

}  // namespace
