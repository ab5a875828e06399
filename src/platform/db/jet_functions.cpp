/*
 * Gives statements translated from the Jet dialect Jet's own semantics inside SQLite, as scalar
 * functions named jet_* and one text collation. Each function reads its operands through ArgText
 * or ArgNumber, which map SQLite's storage classes to text or to a TNumber. A function fails by
 * setting an error on its context, which makes SQLite fail the statement, and every helper that
 * sets one returns false so its caller simply returns. RegisterJetFunctions must run on a
 * connection before it prepares any statement that names these functions or kJetCollation. The
 * collation and JetCompareText share one lazily built table of sort keys, so texts order the same
 * in SQLite and in memory.
 */
#include "platform/db/jet_functions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QStringEncoder>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/db/jet_sql.h"
#include "platform/db/value_text.h"

namespace {

// ---- values --------------------------------------------------------------------------------

QString ArgText(sqlite3_value* v) {
    // Integers become decimal text and floats go through JetNumberText. Null becomes an empty
    // QString, so callers that must tell null apart test IsNull first.
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return JetNumberText(sqlite3_value_double(v));
        case SQLITE_NULL:
            return QString();
        default:
            // The text pointer is taken before the byte count, so the count is that of the UTF-8
            // form just produced; blobs are decoded here as UTF-8 too.
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
    }
}

void ResultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `u` dies when this
    // function returns.
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, double d) {
    // A finite whole result whose size fits in a 64-bit integer is returned as an integer, so 2^10
    // comes back as 1024 rather than 1024.0. Fractions, infinities and NaN stay doubles.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

struct TNumber {
    bool Ok = false;
    bool IsInt = false;
    sqlite3_int64 I = 0;
    double D = 0;
};

// The number a text holds, if it holds one.
TNumber TextNumber(const QString& text) {
    TNumber n;
    // Blanks around the number are ignored, so " 42 " is the integer 42. Integers are tried first
    // so that large integer texts stay exact; "1.5" or "1e3" fall through to a double that is not
    // IsInt.
    const QString s = text.trimmed();
    bool ok = false;
    const qlonglong i = s.toLongLong(&ok);
    if (ok) {
        n.Ok = n.IsInt = true;
        n.I = i;
        n.D = static_cast<double>(i);
        return n;
    }
    n.D = s.toDouble(&ok);
    n.Ok = ok;
    return n;
}

// Null and blob values come back with Ok false, which callers report as a type mismatch.
TNumber ArgNumber(sqlite3_value* v) {
    TNumber n;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            n.Ok = n.IsInt = true;
            n.I = sqlite3_value_int64(v);
            n.D = static_cast<double>(n.I);
            return n;
        case SQLITE_FLOAT:
            n.Ok = true;
            n.D = sqlite3_value_double(v);
            return n;
        case SQLITE_TEXT:
            return TextNumber(ArgText(v));
        default:
            return n;
    }
}

// Length -1 makes SQLite read the message up to its terminating NUL.
void TypeMismatch(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "类型不匹配", -1);
}
void InvalidCall(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "无效的过程调用或参数", -1);
}

// Whole number of an operand as the Jet dialect rounds it: half to even.
bool ArgWhole(sqlite3_context* ctx, sqlite3_value* v, sqlite3_int64* out) {
    // Integer operands pass unchanged. A double goes through nearbyint, which under the default
    // rounding mode rounds half to even: 2.5 gives 2 and 3.5 gives 4. Text is parsed first, so
    // "2.5" also gives 2.
    const TNumber n = ArgNumber(v);
    if (!n.Ok) {
        TypeMismatch(ctx);
        return false;
    }
    if (n.IsInt) {
        *out = n.I;
        return true;
    }
    const double r = std::nearbyint(n.D);
    // Anything beyond the 64-bit range, or infinite or NaN, is an overflow error instead of an
    // undefined cast.
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18) {
        sqlite3_result_error(ctx, "溢出", -1);
        return false;
    }
    *out = static_cast<sqlite3_int64>(r);
    return true;
}

// ---- functions ----------------------------------------------------------------------------

void FnTrue(sqlite3_context* ctx, int, sqlite3_value** a) {
    // Null is false and numbers are true when non-zero. Any other value is true when it has at
    // least one byte, so the text "0" counts as true and only an empty text is false.
    switch (sqlite3_value_type(a[0])) {
        case SQLITE_NULL:
            sqlite3_result_int(ctx, 0);
            return;
        case SQLITE_INTEGER:
            sqlite3_result_int(ctx, sqlite3_value_int64(a[0]) != 0);
            return;
        case SQLITE_FLOAT:
            sqlite3_result_int(ctx, sqlite3_value_double(a[0]) != 0.0);
            return;
        default:
            sqlite3_result_int(ctx, sqlite3_value_bytes(a[0]) > 0);
            return;
    }
}

// "&" of any number of operands, left to right: null only when all are null.
void FnCat(sqlite3_context* ctx, int n, sqlite3_value** a) {
    // Null operands add nothing, so ('a', NULL) gives 'a'. Numbers join in their text form.
    QString text;
    bool allNull = true;
    for (int k = 0; k < n; ++k) {
        allNull = allNull && IsNull(a[k]);
        text += ArgText(a[k]);
    }
    if (allNull)
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, text);
}

// An operand or a partial sum of "+".
struct TSum {
    // The operand keeps its own storage class, because a text joins with text and may be read as a
    // date, while a number may not.
    enum { Null, Int, Float, Text } Kind = Null;
    sqlite3_int64 I = 0;
    double D = 0;
    QString T;

    static TSum Of(sqlite3_value* v) {
        TSum s;
        switch (sqlite3_value_type(v)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                s.Kind = Int;
                s.I = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                s.Kind = Float;
                s.D = sqlite3_value_double(v);
                break;
            default:
                s.Kind = Text;
                s.T = ArgText(v);
                break;
        }
        return s;
    }
    TNumber Number() const {
        TNumber n;
        switch (Kind) {
            case Int:
                n.Ok = n.IsInt = true;
                n.I = I;
                n.D = static_cast<double>(I);
                break;
            case Float:
                n.Ok = true;
                n.D = D;
                break;
            case Text:
                n = TextNumber(T);
                break;
            case Null:
                break;
        }
        return n;
    }
};

// "+" of two operands as Jet adds them: null with a null, texts joined, a date moved by a
// number of days, else numbers added. False on a type mismatch.
bool AddTo(TSum& sum, const TSum& b) {
    // A null on either side makes the sum null. It then stays null for every later operand, and
    // those operands are never checked for a mismatch.
    if (sum.Kind == TSum::Null || b.Kind == TSum::Null) {
        sum = TSum();
        return true;
    }
    // Two texts join and are not added, so '1' + '2' is '12'.
    if (sum.Kind == TSum::Text && b.Kind == TSum::Text) {
        sum.T += b.T;
        return true;
    }
    // A text on either side that parses as a date, with a number on the other, moves the date by
    // that many days. The fraction counts as milliseconds, so 1.5 moves it 36 hours, and the
    // result is date text.
    const TSum* parts[2] = {&sum, &b};
    for (int k = 0; k < 2; ++k) {
        if (parts[k]->Kind != TSum::Text)
            continue;
        const QDateTime dt = JetDateFromText(parts[k]->T);
        const TNumber days = parts[1 - k]->Number();
        if (dt.isValid() && days.Ok) {
            sum.T =
                JetDateText(dt.addMSecs(static_cast<qint64>(std::llround(days.D * 86400000.0))));
            sum.Kind = TSum::Text;
            return true;
        }
    }
    // Otherwise both sides must read as numbers: '3' + 4 gives 7, while 'x' + 4 returns false and
    // becomes a type mismatch.
    const TNumber x = sum.Number();
    const TNumber y = b.Number();
    if (!x.Ok || !y.Ok)
        return false;
    sqlite3_int64 total = 0;
    // Two integers stay an exact integer unless the 64-bit sum overflows; in that case, and
    // whenever a double takes part, the sum becomes a double.
    if (x.IsInt && y.IsInt && !__builtin_add_overflow(x.I, y.I, &total)) {
        sum.Kind = TSum::Int;
        sum.I = total;
        return true;
    }
    sum.Kind = TSum::Float;
    sum.D = x.D + y.D;
    return true;
}

// "+" of any number of operands, left to right.
void FnAdd(sqlite3_context* ctx, int n, sqlite3_value** a) {
    // The sum folds left to right, so '1' + '2' + 3 becomes '12' + 3, which gives 15. With no
    // operands the result is null.
    TSum sum = n > 0 ? TSum::Of(a[0]) : TSum();
    for (int k = 1; k < n; ++k) {
        if (!AddTo(sum, TSum::Of(a[k]))) {
            TypeMismatch(ctx);
            return;
        }
    }
    switch (sum.Kind) {
        case TSum::Null:
            sqlite3_result_null(ctx);
            return;
        case TSum::Int:
            sqlite3_result_int64(ctx, sum.I);
            return;
        case TSum::Float:
            sqlite3_result_double(ctx, sum.D);
            return;
        case TSum::Text:
            ResultText(ctx, sum.T);
            return;
    }
}

// Null on either side gives null. The quotient is always a double, so 6 / 3 gives 2.0. A zero
// divisor, including -0.0, is an error and not an infinity.
void FnDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TNumber x = ArgNumber(a[0]);
    const TNumber y = ArgNumber(a[1]);
    if (!x.Ok || !y.Ok) {
        TypeMismatch(ctx);
        return;
    }
    if (y.D == 0.0) {
        sqlite3_result_error(ctx, "除数为零", -1);
        return;
    }
    sqlite3_result_double(ctx, x.D / y.D);
}

void FnIntDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 x = 0, y = 0;
    if (!ArgWhole(ctx, a[0], &x) || !ArgWhole(ctx, a[1], &y))
        return;
    if (y == 0) {
        sqlite3_result_error(ctx, "除数为零", -1);
        return;
    }
    sqlite3_result_int64(ctx, x / y);
}

// Operands are rounded like those of integer division, and the remainder takes the dividend's
// sign: -7 mod 3 gives -1, and 5.5 mod 3 is 6 mod 3, giving 0.
void FnMod(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 x = 0, y = 0;
    if (!ArgWhole(ctx, a[0], &x) || !ArgWhole(ctx, a[1], &y))
        return;
    if (y == 0) {
        sqlite3_result_error(ctx, "除数为零", -1);
        return;
    }
    sqlite3_result_int64(ctx, x % y);
}

// The power is computed on doubles; ResultNumber returns whole results as integers.
void FnPow(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TNumber x = ArgNumber(a[0]);
    const TNumber y = ArgNumber(a[1]);
    if (!x.Ok || !y.Ok) {
        TypeMismatch(ctx);
        return;
    }
    ResultNumber(ctx, std::pow(x.D, y.D));
}

// Start counts from 1 in UTF-16 units, and a null length acts like no length. A start below 1 or a
// negative length is an invalid call. A start past the end gives empty text, so Mid('abc', 5) is
// '', and Mid('abcdef', 3, 2) is 'cd'.
void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 start = 0, len = -1;
    if (!ArgWhole(ctx, a[1], &start))
        return;
    if (argc == 3 && !IsNull(a[2]) && !ArgWhole(ctx, a[2], &len))
        return;
    if (start < 1 || (argc == 3 && !IsNull(a[2]) && len < 0)) {
        InvalidCall(ctx);
        return;
    }
    const QString s = ArgText(a[0]);
    if (start > s.size()) {
        ResultText(ctx, QString());
        return;
    }
    ResultText(
        ctx, len < 0 ? s.mid(start - 1) : s.mid(start - 1, std::min<sqlite3_int64>(len, s.size())));
}

// In the three-argument form the start comes first. A null start is an invalid call, while a null
// text or a null search string only gives null.
void FnInStr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    sqlite3_int64 start = 1;
    int k = 0;
    if (argc == 3) {
        if (IsNull(a[0])) {
            InvalidCall(ctx);
            return;
        }
        if (!ArgWhole(ctx, a[0], &start))
            return;
        if (start < 1) {
            InvalidCall(ctx);
            return;
        }
        k = 1;
    }
    if (IsNull(a[k]) || IsNull(a[k + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = ArgText(a[k]);
    const QString sub = ArgText(a[k + 1]);
    // A start past the end finds nothing (0), even for an empty search string. Otherwise an empty
    // search string is found at the start itself.
    if (start > s.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (sub.isEmpty()) {
        sqlite3_result_int64(ctx, start);
        return;
    }
    // The search ignores case and its 0-based index is shifted to 1-based; not found (-1) becomes
    // 0. InStr(2, 'abcabc', 'B') gives 2.
    sqlite3_result_int64(ctx, s.indexOf(sub, start - 1, Qt::CaseInsensitive) + 1);
}

// The length is counted in UTF-16 units of the text form, so a number measures its formatted text.
void FnLen(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, ArgText(a[0]).size());
}

// A count beyond the text returns the whole text, which QString::left and right do by themselves;
// a negative count is an invalid call.
template <bool FromLeft>
void FnSide(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 n = 0;
    if (!ArgWhole(ctx, a[1], &n))
        return;
    if (n < 0) {
        InvalidCall(ctx);
        return;
    }
    const QString s = ArgText(a[0]);
    ResultText(ctx, FromLeft ? s.left(n) : s.right(n));
}

// Only U+0020 spaces are removed; tabs and other blanks are kept.
template <bool Left, bool Right>
void FnTrim(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = ArgText(a[0]);
    qsizetype b = 0, e = s.size();
    if (Left)
        while (b < e && s[b] == u' ')
            ++b;
    if (Right)
        while (e > b && s[e - 1] == u' ')
            --e;
    ResultText(ctx, s.mid(b, e - b));
}

template <bool Upper>
void FnCase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, Upper ? ArgText(a[0]).toUpper() : ArgText(a[0]).toLower());
}

// A non-null first operand is returned with its own type. Otherwise the second operand is returned
// as it is, even when it is null, and without one the result is empty text.
void FnNz(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (!IsNull(a[0]))
        sqlite3_result_value(ctx, a[0]);
    else if (argc == 2)
        sqlite3_result_value(ctx, a[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// These read the local clock and return date text. Time carries the time of day on the fixed date
// 1899-12-30.
void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, JetDateText(QDateTime::currentDateTime()));
}
void FnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, JetDateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
}
void FnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, JetDateText(QDateTime(QDate(1899, 12, 30), QTime::currentTime())));
}

// Unlike most functions here, the conversions treat a null operand as an error and do not return
// null.
void FnCStr(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_error(ctx, "无效使用 Null", -1);
        return;
    }
    ResultText(ctx, ArgText(a[0]));
}

template <sqlite3_int64 Lo, sqlite3_int64 Hi>
void FnCWhole(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_error(ctx, "无效使用 Null", -1);
        return;
    }
    sqlite3_int64 n = 0;
    if (!ArgWhole(ctx, a[0], &n))
        return;
    if (n < Lo || n > Hi) {
        sqlite3_result_error(ctx, "溢出", -1);
        return;
    }
    sqlite3_result_int64(ctx, n);
}

// The result is always a double, including for integer operands and numeric text.
void FnCDbl(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_error(ctx, "无效使用 Null", -1);
        return;
    }
    const TNumber n = ArgNumber(a[0]);
    if (!n.Ok) {
        TypeMismatch(ctx);
        return;
    }
    sqlite3_result_double(ctx, n.D);
}

// Spaces and tabs are removed everywhere before parsing, so "1 2 3abc" gives 123. A text with no
// leading number, such as "abc", parses from an empty prefix and gives 0. There is no exponent,
// and "12.5.3" stops at 12.5.
void FnVal(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_error(ctx, "无效使用 Null", -1);
        return;
    }
    // The longest leading number, blanks inside it ignored.
    QString s = ArgText(a[0]);
    s.remove(u' ');
    s.remove(u'\t');
    qsizetype end = 0;
    if (end < s.size() && (s[end] == u'-' || s[end] == u'+'))
        ++end;
    while (end < s.size() && s[end].isDigit())
        ++end;
    if (end < s.size() && s[end] == u'.') {
        ++end;
        while (end < s.size() && s[end].isDigit())
            ++end;
    }
    ResultNumber(ctx, s.left(end).toDouble());
}

// Op works on the double value. With floor, -1.5 gives -2; with trunc it gives -1. Whole results
// come back as integers.
template <double (*Op)(double)>
void FnMath(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TNumber n = ArgNumber(a[0]);
    if (!n.Ok) {
        TypeMismatch(ctx);
        return;
    }
    ResultNumber(ctx, Op(n.D));
}

double Sign(double d) {
    return d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
}

// The result is -1, 0 or 1; NaN compares neither above nor below zero and gives 0.
void FnSgn(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TNumber n = ArgNumber(a[0]);
    if (!n.Ok) {
        TypeMismatch(ctx);
        return;
    }
    sqlite3_result_int(ctx, static_cast<int>(Sign(n.D)));
}

// Digits default to 0, and the value is scaled, rounded half to even, then scaled back. Round(2.5)
// gives 2 and Round(0.125, 2) is 12.5 rounded to 12, giving 0.12. Negative digits are an invalid
// call.
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TNumber n = ArgNumber(a[0]);
    sqlite3_int64 digits = 0;
    if (!n.Ok) {
        TypeMismatch(ctx);
        return;
    }
    if (argc == 2 && !ArgWhole(ctx, a[1], &digits))
        return;
    if (digits < 0) {
        InvalidCall(ctx);
        return;
    }
    const double scale = std::pow(10.0, static_cast<double>(digits));
    ResultNumber(ctx, std::nearbyint(n.D * scale) / scale);
}

// Part 0 reads the year, 1 the month and 2 the day. The operand is parsed from its text form, so a
// number that JetDateFromText rejects is a type mismatch.
template <int Part>
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = JetDateFromText(ArgText(a[0]));
    if (!dt.isValid()) {
        TypeMismatch(ctx);
        return;
    }
    const QDate d = dt.date();
    sqlite3_result_int(ctx, Part == 0 ? d.year() : (Part == 1 ? d.month() : d.day()));
}

// The count is capped at 1 << 20 (1,048,576) spaces. A null count fails in ArgWhole as a type
// mismatch.
void FnSpace(sqlite3_context* ctx, int, sqlite3_value** a) {
    sqlite3_int64 n = 0;
    if (!ArgWhole(ctx, a[0], &n))
        return;
    if (n < 0 || n > 1 << 20) {
        InvalidCall(ctx);
        return;
    }
    ResultText(ctx, QString(n, u' '));
}

// ---- collation ----------------------------------------------------------------------------

// Sort key of every character of the basic plane: ASCII letters folded to upper case,
// characters GBK knows by their GBK code (which puts the common Chinese characters in
// the order of their reading), the rest after them by code point.
const quint32* SortKeys() {
    // The table is built on the first call, once for the program, by a thread-safe static
    // initializer. The ASCII folding makes 'a' and 'A' sort as equal.
    static const std::unique_ptr<quint32[]> keys = [] {
        auto k = std::make_unique<quint32[]>(0x10000);
        for (quint32 c = 0; c < 0x80; ++c)
            k[c] = (c >= 'a' && c <= 'z') ? c - 32 : c;
        // Each character is followed by a marker byte, so characters that encode to
        // nothing or to a substitute keep their place.
        QString all;
        all.reserve(0x20000);
        for (quint32 c = 0x80; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF) {
                all.append(QChar(static_cast<char16_t>(c)));
                all.append(QChar(u'\x01'));
            }
        }
        QStringEncoder enc("GBK");
        // Without a GBK encoder the byte array is empty, and every non-ASCII character keeps its
        // code-point key 0x10000 + c.
        const QByteArray bytes = enc.isValid() ? enc.encode(all) : QByteArray();
        qsizetype p = 0;
        for (quint32 c = 0x80; c < 0x10000; ++c) {
            k[c] = 0x10000 + c;
            if ((c >= 0xD800 && c <= 0xDFFF) || p >= bytes.size())
                continue;
            // The bytes before the next marker are this character's encoding. Only a two-byte code
            // with a lead byte above 0x80 gives a key, from 0x8000 upwards, which places it after
            // every ASCII key and before every 0x10000 + c key.
            const qsizetype end = bytes.indexOf('\x01', p);
            if (end < 0)
                break;
            if (end - p == 2 && static_cast<quint8>(bytes[p]) > 0x80)
                k[c] = (quint32(static_cast<quint8>(bytes[p])) << 8) |
                       static_cast<quint8>(bytes[p + 1]);
            p = end + 1;
        }
        return k;
    }();
    return keys.get();
}

// The lead byte decides how many continuation bytes follow: one for 0xC0 and up, two for 0xE0,
// three for 0xF0. A stray continuation byte counts as a character by itself. Decoding stops at the
// end or at a byte that does not continue the sequence, so a cut sequence never reads past the
// end.
quint32 NextKey(const unsigned char*& p, const unsigned char* end, const quint32* keys) {
    quint32 c = *p++;
    if (c >= 0x80) {
        int extra = c >= 0xF0 ? 3 : (c >= 0xE0 ? 2 : (c >= 0xC0 ? 1 : 0));
        c &= (0x3F >> extra);
        while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
            c = (c << 6) | (*p++ & 0x3F);
    }
    // Characters above the basic plane get 0x10000 + c, for example 0x2F600 for U+1F600. That
    // sorts them after every key in the table.
    return c < 0x10000 ? keys[c] : 0x10000 + c;
}

// SQLite's collation callback: a negative, zero or positive result orders the two UTF-8 texts by
// their sort keys.
int JetCollate(void*, int n1, const void* s1, int n2, const void* s2) {
    const quint32* keys = SortKeys();
    auto p = static_cast<const unsigned char*>(s1);
    auto q = static_cast<const unsigned char*>(s2);
    const unsigned char* e1 = p + n1;
    const unsigned char* e2 = q + n2;
    // Equal bytes are equal characters: the comparison starts with the character in which the
    // two first differ. Texts that an index holds many times over differ late or not at all.
    const int shorter = n1 < n2 ? n1 : n2;
    int same = 0;
    for (quint64 a, b; same + 8 <= shorter; same += 8) {
        std::memcpy(&a, p + same, 8);
        std::memcpy(&b, q + same, 8);
        if (a != b)
            break;
    }
    while (same < shorter && p[same] == q[same])
        ++same;
    // Backing up over continuation bytes moves the start to the lead byte of the character in
    // which the texts differ, so that character is decoded whole. When one text is a prefix of the
    // other, no backing up is needed.
    while (same > 0 && same < shorter && (p[same] & 0xC0) == 0x80)
        --same;
    p += same;
    q += same;
    while (p < e1 && q < e2) {
        // When both bytes are ASCII, the table is indexed directly and UTF-8 decoding is skipped.
        if (*p < 0x80 && *q < 0x80) {
            const quint32 a = keys[*p++], b = keys[*q++];
            if (a != b)
                return a < b ? -1 : 1;
            continue;
        }
        const quint32 a = NextKey(p, e1, keys);
        const quint32 b = NextKey(q, e2, keys);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When all keys are equal, the shorter text sorts first: "ab" comes before "abc", and "abc"
    // equals "ABC".
    if (p < e1)
        return 1;
    if (q < e2)
        return -1;
    return 0;
}

}  // namespace

// Orders UTF-16 texts exactly as JetCollate orders their UTF-8 forms. A surrogate pair is joined
// into one code point keyed 0x10000 + c, as NextKey keys it, and a lone surrogate takes its table
// key.
int JetCompareText(QStringView a, QStringView b) {
    const quint32* keys = SortKeys();
    auto key = [keys](QStringView s, qsizetype& i) -> quint32 {
        const char16_t c = s[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
            return 0x10000 + QChar::surrogateToUcs4(c, s[i++].unicode());
        return keys[c];
    };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const quint32 x = key(a, i);
        const quint32 y = key(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void RegisterJetFunctions(sqlite3* db) {
    struct TDef {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
        bool Deterministic;
    };
    // SQLite picks an entry by its name and argument count, with -1 taking any count, so jet_mid
    // with 2 or 3 arguments shares FnMid, which reads argc. The clock functions are not
    // deterministic, so SQLite evaluates every call and never factors one out.
    static const TDef kDefs[] = {
        {"jet_true", 1, FnTrue, true},
        {"jet_cat", -1, FnCat, true},
        {"jet_add", -1, FnAdd, true},
        {"jet_div", 2, FnDiv, true},
        {"jet_idiv", 2, FnIntDiv, true},
        {"jet_mod", 2, FnMod, true},
        {"jet_pow", 2, FnPow, true},
        {"jet_mid", 2, FnMid, true},
        {"jet_mid", 3, FnMid, true},
        {"jet_instr", 2, FnInStr, true},
        {"jet_instr", 3, FnInStr, true},
        {"jet_len", 1, FnLen, true},
        {"jet_left", 2, FnSide<true>, true},
        {"jet_right", 2, FnSide<false>, true},
        {"jet_trim", 1, FnTrim<true, true>, true},
        {"jet_ltrim", 1, FnTrim<true, false>, true},
        {"jet_rtrim", 1, FnTrim<false, true>, true},
        {"jet_ucase", 1, FnCase<true>, true},
        {"jet_lcase", 1, FnCase<false>, true},
        {"jet_nz", 1, FnNz, true},
        {"jet_nz", 2, FnNz, true},
        {"jet_now", 0, FnNow, false},
        {"jet_date", 0, FnDate, false},
        {"jet_time", 0, FnTime, false},
        {"jet_cstr", 1, FnCStr, true},
        {"jet_clng", 1, FnCWhole<-2147483648LL, 2147483647LL>, true},
        {"jet_cint", 1, FnCWhole<-32768, 32767>, true},
        {"jet_cdbl", 1, FnCDbl, true},
        {"jet_val", 1, FnVal, true},
        {"jet_int", 1, FnMath<std::floor>, true},
        {"jet_fix", 1, FnMath<std::trunc>, true},
        {"jet_abs", 1, FnMath<std::fabs>, true},
        {"jet_sgn", 1, FnSgn, true},
        {"jet_round", 1, FnRound, true},
        {"jet_round", 2, FnRound, true},
        {"jet_year", 1, FnDatePart<0>, true},
        {"jet_month", 1, FnDatePart<1>, true},
        {"jet_day", 1, FnDatePart<2>, true},
        {"jet_space", 1, FnSpace, true},
    };
    for (const TDef& d : kDefs) {
        sqlite3_create_function_v2(db, d.Name, d.Args,
                                   SQLITE_UTF8 | (d.Deterministic ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, d.Fn, nullptr, nullptr, nullptr);
    }
    // The collation compares UTF-8 texts under the name kJetCollation, in the order JetCompareText
    // also uses.
    sqlite3_create_collation_v2(db, kJetCollation, SQLITE_UTF8, nullptr, JetCollate, nullptr);
}
