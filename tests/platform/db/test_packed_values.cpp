/*
 * Tests TPackedValues, which packs a row of QVariants into one block and gives each one back with
 * its kind and nullness, or through a TCell that reads numbers and text in place. Samples pairs
 * each value with the kind it must pack as: integer widths, doubles with sign and infinity, null
 * versus empty text and bytes, Latin-1 versus wider text, dates, and types kept as a whole
 * variant. ExpectSame checks each round trip more strictly than QVariant equality. Further tests
 * cover byte-level equality of cells, rows big enough to need wider offsets, and deep copies under
 * copy, assignment and move.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "platform/db/packed_values.h"

namespace {

using TKind = TPackedValues::TKind;

// What the variants of a row may hold, each with the kind it is packed as.
struct TSample {
    const char* Name;
    QVariant Value;
    TKind Kind;
};

// Null and empty differ in kind: QString() packs as NullText while "" packs as Latin1, and
// QByteArray() packs as Variant while an empty QByteArray packs as Bytes. Text whose characters
// all lie at or below U+00FF packs as Latin1, including é and ÿ; Chinese and a surrogate pair pack
// as Utf16. 127, -128, 128, -129, 8388608 and the int limits must all stay Int. An invalid
// QDateTime is still DateTime, while QDate, a typed null and a list pack as Variant.
std::vector<TSample> Samples() {
    const qint64 big = std::numeric_limits<qint64>::max();
    return {
        {"invalid", QVariant(), TKind::Null},
        {"false", QVariant(false), TKind::False},
        {"true", QVariant(true), TKind::True},
        {"int 0", QVariant(0), TKind::Int},
        {"int 127", QVariant(127), TKind::Int},
        {"int -128", QVariant(-128), TKind::Int},
        {"int 128", QVariant(128), TKind::Int},
        {"int -129", QVariant(-129), TKind::Int},
        {"int 8388608", QVariant(8388608), TKind::Int},
        {"int max", QVariant(std::numeric_limits<int>::max()), TKind::Int},
        {"int min", QVariant(std::numeric_limits<int>::min()), TKind::Int},
        {"longlong 5", QVariant(qlonglong(5)), TKind::LongLong},
        {"longlong 2^40", QVariant(qlonglong(1) << 40), TKind::LongLong},
        {"longlong max", QVariant(qlonglong(big)), TKind::LongLong},
        {"longlong min", QVariant(qlonglong(-big - 1)), TKind::LongLong},
        {"double 1.25", QVariant(1.25), TKind::Double},
        {"double 0.1", QVariant(0.1), TKind::Double},
        {"double -0", QVariant(-0.0), TKind::Double},
        {"double 1e300", QVariant(1e300), TKind::Double},
        {"double 1e-310", QVariant(1e-310), TKind::Double},
        {"double inf", QVariant(std::numeric_limits<double>::infinity()), TKind::Double},
        {"null text", QVariant(QString()), TKind::NullText},
        {"empty text", QVariant(QString("")), TKind::Latin1},
        {"ascii", QVariant(QString("C00099990")), TKind::Latin1},
        {"latin-1", QVariant(QString::fromUtf8("café ÿ")), TKind::Latin1},
        {"chinese", QVariant(QString::fromUtf8("某某市某某区12号")), TKind::Utf16},
        {"surrogates", QVariant(QString::fromUtf8("𠀀a")), TKind::Utf16},
        {"null bytes", QVariant(QByteArray()), TKind::Variant},
        {"empty bytes", QVariant(QByteArray("")), TKind::Bytes},
        {"bytes", QVariant(QByteArray("a\0b", 3)), TKind::Bytes},
        {"local date", QVariant(QDateTime(QDate(2020, 1, 2), QTime(8, 30, 1, 5))), TKind::DateTime},
        {"utc date", QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc())),
         TKind::DateTime},
        {"invalid date", QVariant(QDateTime()), TKind::DateTime},
        {"date", QVariant(QDate(2021, 3, 4)), TKind::Variant},
        {"typed null", QVariant(QMetaType::fromType<int>()), TKind::Variant},
        {"list", QVariant(QStringList({"a", "b"})), TKind::Variant},
    };
}

void ExpectSame(const QVariant& got, const QVariant& want, const char* name) {
    EXPECT_EQ(got.isValid(), want.isValid()) << name;
    EXPECT_EQ(got.isNull(), want.isNull()) << name;
    EXPECT_EQ(got.typeId(), want.typeId()) << name;
    EXPECT_EQ(got, want) << name;
    if (want.typeId() == QMetaType::QString)
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << name;
    if (want.typeId() == QMetaType::QByteArray)
        EXPECT_EQ(got.toByteArray().isNull(), want.toByteArray().isNull()) << name;
    if (want.typeId() == QMetaType::Double)
        EXPECT_EQ(std::signbit(got.toDouble()), std::signbit(want.toDouble())) << name;
    if (want.typeId() == QMetaType::QDateTime)
        EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec()) << name;
}

// Every value comes back as it went in: type, nullness and value, whatever stands around it.
TEST(PackedValues, ValuesComeBackAsTheyWentIn) {
    // All samples go into one block, so each value is read back with different values packed
    // around it.
    const std::vector<TSample> samples = Samples();
    std::vector<QVariant> values;
    for (const TSample& s : samples)
        values.push_back(s.Value);
    const TPackedValues packed(values);
    ASSERT_EQ(packed.Count(), static_cast<int>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        const int at = static_cast<int>(i);
        EXPECT_EQ(packed.Kind(at), samples[i].Kind) << samples[i].Name;
        ExpectSame(packed.Value(at), samples[i].Value, samples[i].Name);
        EXPECT_EQ(packed.IsNull(at), !samples[i].Value.isValid() || samples[i].Value.isNull())
            << samples[i].Name;
        // Equals must hold between each cell and the variant it was packed from.
        EXPECT_TRUE(packed.Equals(at, samples[i].Value)) << samples[i].Name;
    }
    // Each value alone too, where the block is smallest.
    for (const TSample& s : samples)
        ExpectSame(TPackedValues(&s.Value, 1).Value(0), s.Value, s.Name);
    // NaN never equals itself, so ExpectSame cannot check it; isnan does instead.
    EXPECT_TRUE(std::isnan(
        TPackedValues(std::vector<QVariant>{QVariant(std::nan(""))}).Value(0).toDouble()));
    // Out of range, or nothing packed: no value.
    EXPECT_FALSE(packed.Value(-1).isValid());
    // One past the last index, like -1, gives an invalid QVariant.
    EXPECT_FALSE(packed.Value(packed.Count()).isValid());
    EXPECT_EQ(TPackedValues().Count(), 0);
    // A default block holds no values, and any index gives an invalid QVariant.
    EXPECT_FALSE(TPackedValues().Value(0).isValid());
}

// The numbers and texts that filter and sort read without a variant.
TEST(PackedValues, NumbersAndTextsReadInPlace) {
    // A bool reads as an integer number, 1 or 0. Texts, null or not, read as Number 0. A date is
    // neither a number nor a text.
    const TPackedValues packed(std::vector<QVariant>{
        QVariant(-129), QVariant(qlonglong(1) << 40), QVariant(0.1), QVariant(1.25), QVariant(true),
        QVariant(false), QVariant(QString("abc")), QVariant(QString::fromUtf8("北京a")),
        QVariant(QString("")), QVariant(QString()),
        QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0)))});
    const struct {
        bool Integer, Number, Text;
        double Value;
    } cells[] = {
        {true, true, false, -129.0}, {true, true, false, 1099511627776.0},
        {false, true, false, 0.1},   {false, true, false, 1.25},
        {true, true, false, 1.0},    {true, true, false, 0.0},
        {false, false, true, 0.0},   {false, false, true, 0.0},
        {false, false, true, 0.0},   {false, false, true, 0.0},
        {false, false, false, 0.0},
    };
    ASSERT_EQ(packed.Count(), static_cast<int>(std::size(cells)));
    // Integer is checked only where the cell is an integer, against the expected value cast to
    // qint64, e.g. 1099511627776 for 2^40.
    for (int i = 0; i < packed.Count(); ++i) {
        const TPackedValues::TCell cell = packed.Cell(i);
        EXPECT_EQ(cell.IsInteger(), cells[i].Integer) << i;
        EXPECT_EQ(cell.IsNumber(), cells[i].Number) << i;
        EXPECT_EQ(cell.IsText(), cells[i].Text) << i;
        EXPECT_EQ(cell.Number(), cells[i].Value) << i;
        if (cells[i].Integer)
            EXPECT_EQ(cell.Integer(), static_cast<qint64>(cells[i].Value)) << i;
    }
    // The same scratch string goes to every Text call, and each result is checked before the next
    // call.
    QString scratch;
    EXPECT_EQ(packed.Cell(6).Text(scratch), u"abc");
    EXPECT_EQ(packed.Cell(7).Text(scratch), QString::fromUtf8("北京a"));
    // An empty text is empty and not null, as a null text is null: startsWith tells them apart.
    EXPECT_FALSE(packed.Cell(8).Text(scratch).isNull());
    // Cell 8 holds "" and cell 9 holds QString(); only the second reads back as null.
    EXPECT_TRUE(packed.Cell(8).Text(scratch).isEmpty());
    EXPECT_TRUE(packed.Cell(9).Text(scratch).isNull());
    // Appends the UTF-16 units of cells 6 to 9 one after another. The empty and null texts add
    // nothing, so the result is "abc" followed by "北京a".
    std::vector<char16_t> all;
    for (int i = 6; i <= 9; ++i)
        packed.Cell(i).AppendText(all);
    EXPECT_EQ(QStringView(all.data(), static_cast<qsizetype>(all.size())),
              QString::fromUtf8("abc北京a"));
}

// Cells of the same bytes are the same value; where kinds or bytes differ, or a cell holds an
// object or a NaN, the values decide.
TEST(PackedValues, SameBytesAreTheSameValue) {
    // SameAs true means the values are equal. False leaves the decision to a comparison of the
    // values. So int 3 against double 3.0, NaN against NaN, and two equal dates are all expected
    // to give false. Null, equal texts and equal bytes give true.
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4));
    const double nan = std::nan("");
    const std::vector<QVariant> a = {QVariant(),
                                     QVariant(3),
                                     QVariant(3),
                                     QVariant(1.5),
                                     QVariant(nan),
                                     QVariant(QString("ab")),
                                     QVariant("北京"),
                                     QVariant("ab"),
                                     QVariant(when),
                                     QVariant(QString()),
                                     QVariant(QByteArray("x"))};
    const std::vector<QVariant> b = {QVariant(),
                                     QVariant(3),
                                     QVariant(3.0),
                                     QVariant(1.5),
                                     QVariant(nan),
                                     QVariant(QString("ab")),
                                     QVariant("北京"),
                                     QVariant("ac"),
                                     QVariant(when),
                                     QVariant(QString()),
                                     QVariant(QByteArray("x"))};
    // One entry for each pair of a and b, in order.
    const bool same[] = {true, true, false, true, false, true, true, false, false, true, true};
    const TPackedValues x(a), y(b);
    for (int i = 0; i < x.Count(); ++i)
        EXPECT_EQ(x.Cell(i).SameAs(y.Cell(i)), same[i]) << i;
}

// Rows past 255 and past 65,535 bytes take wider offsets; every cell stays where it was put.
TEST(PackedValues, LargeRows) {
    // 10, 300 and 40000 put the row under 255 bytes, past 255, and past 65,535.
    for (const int length : {10, 300, 40000}) {
        const QString latin(length, QChar('x'));
        const QString wide(length, QChar(0x4e2d));
        // Each row mixes short fixed-size cells with three long ones and a date kept as a variant,
        // so cells after the long ones depend on the wider offsets.
        const std::vector<QVariant> values = {QVariant(1),
                                              QVariant(latin),
                                              QVariant(QDateTime(QDate(2020, 1, 1), QTime(1, 2))),
                                              QVariant(wide),
                                              QVariant(2.5),
                                              QVariant(QByteArray(length, 'b')),
                                              QVariant(false),
                                              QVariant(QDate(2020, 5, 6))};
        const TPackedValues packed(values);
        // The row holds the Latin text at one byte per character, the wide text at two, and the
        // bytes at one. Its block is therefore at least 4 × length.
        EXPECT_GE(packed.BlockSize(), static_cast<size_t>(length) * 4) << length;
        for (size_t i = 0; i < values.size(); ++i)
            ExpectSame(packed.Value(static_cast<int>(i)), values[i], "large row");
    }
}

// A copy holds its own dates and variants: it outlives the block it was copied from, and so
// does a block after being assigned or moved.
TEST(PackedValues, CopiesAreDeep) {
    // A fixed offset of 3600 seconds is checked again after copying, since QDateTime equality
    // alone would not show a lost offset.
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4), QTimeZone(3600));
    const QStringList list{"a", "b"};
    auto original = std::make_unique<TPackedValues>(
        std::vector<QVariant>{QVariant(when), QVariant(list), QVariant(QString::fromUtf8("甲"))});
    TPackedValues copy(*original);
    TPackedValues assigned;
    assigned = *original;
    TPackedValues source(*original);
    TPackedValues moved(std::move(source));
    // Every copy is read only after the block it came from is destroyed.
    original.reset();
    // Each copy holds the list as a holder of its own: Qt's count of the list's holders says
    // so, where copied bytes would leave the test's list alone once the original is gone.
    EXPECT_FALSE(list.isDetached());
    // The copy-constructed, copy-assigned and move-constructed blocks must each give back all
    // three values.
    for (const TPackedValues* p : {&copy, &assigned, &moved}) {
        EXPECT_EQ(p->Value(0).toDateTime(), when);
        EXPECT_EQ(p->Value(0).toDateTime().offsetFromUtc(), 3600);
        EXPECT_EQ(p->Value(1).toStringList(), list);
        EXPECT_EQ(p->Value(2).toString(), QString::fromUtf8("甲"));
    }
    // Move assignment leaves the source with no values, while the target keeps the list.
    copy = std::move(assigned);
    EXPECT_EQ(assigned.Count(), 0);
    EXPECT_EQ(copy.Value(1).toStringList(), list);
    // Assigning a block to itself through a reference must leave its values readable.
    const TPackedValues& self = copy;
    copy = self;
    EXPECT_EQ(copy.Value(1).toStringList(), list);
}

}  // namespace
