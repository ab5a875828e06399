/*
 * Parses a form stream into a tree of TComponentNode, choosing from the leading bytes between a
 * token reader for the text form and a byte reader for the binary form. Both walk the data
 * recursively: a component, then its properties, then its children, counting depth against
 * kMaxDepth. Any malformation throws TStreamError, which ReadFormStream catches and stores with
 * its offset. Each node is appended before it is filled, so the partial tree survives an error,
 * and DropEmptyTail then removes the node left without a class name. One TTextDecoder is shared so
 * non-ASCII bytes decode as UTF-8 or GBK.
 */
#include "platform/designs/component_tree.h"

#include <QStringDecoder>
#include <QtEndian>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Lists, collections and components together; a deeper stream is treated as damaged so that a
// hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 256;

// Thrown inside the reader only; ReadFormStream turns it into the result's error.
struct TStreamError {
    // A byte offset into the whole data, counting a leading BOM.
    qint64 Offset;
    QString Message;
};

[[noreturn]] void Fail(qint64 offset, const QString& message) {
    throw TStreamError{offset, message};
}

// An empty run counts as ASCII.
bool IsAscii(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<uchar>(p[i]) >= 0x80)
            return false;
    }
    return true;
}

// Lead bytes C0, C1 and F5 to FF are refused at once, each continuation must be 10xxxxxx, and the
// decoded value is checked afterwards. For example E4 B8 AD gives (4<<12)|(0x38<<6)|0x2D = 0x4E2D,
// a valid three-byte form.
bool IsValidUtf8(const char* p, qsizetype n) {
    const auto* s = reinterpret_cast<const uchar*>(p);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte plus extra continuations must all be present, so a sequence cut off at the
        // end of the run fails.
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uchar t = s[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The decoder is stateless, so each call decodes its bytes on its own and one instance can serve
// every string of a stream.
class TTextDecoder {
  public:
    // Bytes from a Windows code page; old designs come from Chinese Windows.
    QString Ansi(const char* p, qsizetype n) {
        // For ASCII bytes, Latin-1 and ASCII agree, so no code-page lookup is needed.
        if (IsAscii(p, n))
            return QString::fromLatin1(p, n);
        // Without a GBK codec, each byte maps to one character, so the text is kept rather than
        // refused.
        if (!Gbk_.isValid())
            return QString::fromLatin1(p, n);
        return Gbk_.decode(QByteArrayView(p, n));
    }

    // Used for names, where either encoding may appear. Valid UTF-8 wins, otherwise the code page
    // is used.
    QString Utf8OrAnsi(const char* p, qsizetype n) {
        if (IsAscii(p, n))
            return QString::fromLatin1(p, n);
        if (IsValidUtf8(p, n))
            return QString::fromUtf8(p, n);
        return Ansi(p, n);
    }

  private:
    QStringDecoder Gbk_{"GBK", QStringConverter::Flag::Stateless};
};

void AppendCodePoint(QString& s, char32_t code) {
    // Values above 0xFFFF become a surrogate pair, e.g. 0x1F600 gives D83D DE00. Callers keep the
    // value at or below 0x10FFFF.
    if (code <= 0xFFFF) {
        s.append(QChar(static_cast<char16_t>(code)));
    } else {
        s.append(QChar(QChar::highSurrogate(code)));
        s.append(QChar(QChar::lowSurrogate(code)));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSymbolStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<uchar>(c) >= 0x80;
}

bool IsSymbolPart(char c) {
    // The dot makes dotted names such as Font.Name a single token.
    return IsSymbolStart(c) || IsDigit(c) || c == '.';
}

// ---------------------------------------------------------------------------------------------
// Text form

enum class TTok { End, Symbol, String, Integer, Float, Binary, Char };

// Pos is where the token starts. Len is set only for symbols. Text and Bytes are filled only for
// strings and binary data.
struct TToken {
    TTok Kind = TTok::End;
    qint64 Pos = 0;
    qint64 Len = 0;
    char Ch = 0;
    qint64 Int = 0;
    double Float = 0.0;
    QString Text;
    QByteArray Bytes;
};

// Keeps one token of lookahead in Tok_: each parse step expects Tok_ to hold the current token and
// calls Next to move past it.
class TTextReader {
  public:
    TTextReader(const QByteArray& data, qint64 start, TTextDecoder& decoder)
        : D_(data.constData()), N_(data.size()), P_(start), Decoder_(decoder) {
        // A design is written in one encoding, so a single GBK byte pair that happens to
        // form valid UTF-8 must not switch that string to UTF-8.
        Utf8_ = IsValidUtf8(D_ + start, N_ - start);
    }

    void Read(QList<TComponentNode>& roots) {
        Next();
        // A body that is empty or holds only whitespace has no component.
        if (Tok_.Kind == TTok::End)
            Fail(Tok_.Pos, QStringLiteral("数据中没有组件"));
        while (Tok_.Kind != TTok::End) {
            if (!AtObjectKeyword())
                Unexpected(QStringLiteral("object、inherited 或 inline"));
            // The node is appended before it is read, so what was read of it survives an error.
            ReadObject(roots.emplaceBack(), 1);
        }
    }

  private:
    void Next() {
        // Control characters and spaces are skipped, but a NUL is not; it falls through to the
        // unrecognized-character error.
        while (P_ < N_ && static_cast<uchar>(D_[P_]) <= ' ' && D_[P_] != 0)
            ++P_;
        Tok_.Pos = P_;
        if (P_ >= N_) {
            Tok_.Kind = TTok::End;
            return;
        }
        const char c = D_[P_];
        if (IsSymbolStart(c)) {
            while (P_ < N_ && IsSymbolPart(D_[P_]))
                ++P_;
            Tok_.Kind = TTok::Symbol;
            Tok_.Len = P_ - Tok_.Pos;
        } else if (c == '\'' || c == '#') {
            LexString();
        } else if (IsDigit(c) || c == '-' || c == '$') {
            LexNumber();
        } else if (c == '{') {
            LexBinary();
        } else if (c != 0 && std::strchr("=:[]()<>,+", c) != nullptr) {
            Tok_.Kind = TTok::Char;
            Tok_.Ch = c;
            ++P_;
        } else {
            Fail(P_, QStringLiteral("无法识别的字符（0x%1）")
                         .arg(static_cast<uchar>(c), 2, 16, QLatin1Char('0')));
        }
    }

    // Quoted runs and #nnn codes written next to each other form one string.
    void LexString() {
        // A run such as 'ab'#13#10'cd' is one token. Each quoted run is decoded by the stream's
        // encoding, while each # code is appended directly as a code point.
        Tok_.Kind = TTok::String;
        Tok_.Text.clear();
        while (P_ < N_) {
            const qint64 at = P_;
            if (D_[P_] == '#') {
                ++P_;
                // #$41 writes the code in hex, #65 in decimal.
                const bool hex = P_ < N_ && D_[P_] == '$';
                if (hex)
                    ++P_;
                char32_t code = 0;
                int digits = 0;
                for (; P_ < N_; ++P_, ++digits) {
                    const int d = hex ? HexDigit(D_[P_]) : (IsDigit(D_[P_]) ? D_[P_] - '0' : -1);
                    if (d < 0)
                        break;
                    code = code * (hex ? 16 : 10) + d;
                    // Checking after every digit keeps code from overflowing char32_t on a long
                    // run of digits.
                    if (code > 0x10FFFF)
                        Fail(at, QStringLiteral("字符代码超出范围"));
                }
                if (digits == 0)
                    Fail(at, QStringLiteral("# 之后缺少字符代码"));
                AppendCodePoint(Tok_.Text, code);
            } else if (D_[P_] == '\'') {
                ++P_;
                Run_.clear();
                qint64 from = P_;
                for (;;) {
                    // A quoted run must close on its own line.
                    if (P_ >= N_ || D_[P_] == '\n' || D_[P_] == '\r')
                        Fail(at, QStringLiteral("字符串在行末之前没有结束"));
                    if (D_[P_] == '\'') {
                        Run_.append(D_ + from, P_ - from);
                        // A doubled quote is a literal quote, so 'it''s' gives it's.
                        if (P_ + 1 < N_ && D_[P_ + 1] == '\'') {
                            Run_.append('\'');
                            P_ += 2;
                            from = P_;
                            continue;
                        }
                        ++P_;
                        break;
                    }
                    ++P_;
                }
                Tok_.Text += Decode(Run_.constData(), Run_.size());
            } else {
                break;
            }
        }
    }

    // $ numbers take up to 16 hex digits and are negated in unsigned arithmetic, so
    // $FFFFFFFFFFFFFFFF gives -1 and -$8000000000000000 gives the lowest qint64.
    void LexNumber() {
        const qint64 at = P_;
        const bool negative = D_[P_] == '-';
        if (negative)
            ++P_;
        if (P_ < N_ && D_[P_] == '$') {
            ++P_;
            quint64 v = 0;
            int digits = 0;
            for (; P_ < N_ && HexDigit(D_[P_]) >= 0; ++P_, ++digits) {
                // A 17th digit fails, leading zeros included.
                if (digits == 16)
                    Fail(at, QStringLiteral("十六进制数超出范围"));
                v = v * 16 + HexDigit(D_[P_]);
            }
            if (digits == 0)
                Fail(at, QStringLiteral("$ 之后缺少十六进制数字"));
            Tok_.Kind = TTok::Integer;
            Tok_.Int = static_cast<qint64>(negative ? 0 - v : v);
            return;
        }
        // A lone '-' or one followed by a non-digit is not a number.
        if (P_ >= N_ || !IsDigit(D_[P_]))
            Fail(at, QStringLiteral("数字格式不正确"));
        while (P_ < N_ && IsDigit(D_[P_]))
            ++P_;
        Tok_.Kind = TTok::Integer;
        // After the integer digits, any dot, exponent letter, or sign right after e or E makes the
        // token a float, e.g. 1.5e-3.
        while (P_ < N_ &&
               (IsDigit(D_[P_]) || D_[P_] == '.' || D_[P_] == 'e' || D_[P_] == 'E' ||
                ((D_[P_] == '+' || D_[P_] == '-') && (D_[P_ - 1] == 'e' || D_[P_ - 1] == 'E')))) {
            ++P_;
            Tok_.Kind = TTok::Float;
        }
        const qint64 end = P_;
        // Single, currency, date and double values carry a letter after the number.
        char suffix = 0;
        // A suffix makes the value a float even without a point: 12s reads as 12.0.
        if (P_ < N_ && D_[P_] != 0 && std::strchr("cCdDsSfF", D_[P_]) != nullptr) {
            suffix = D_[P_++];
            Tok_.Kind = TTok::Float;
        }
        if (Tok_.Kind == TTok::Integer) {
            // from_chars parses from at, so a leading '-' is included. An out-of-range value such
            // as 9223372036854775808 fails here.
            const auto r = std::from_chars(D_ + at, D_ + end, Tok_.Int);
            if (r.ec != std::errc() || r.ptr != D_ + end)
                Fail(at, QStringLiteral("整数超出范围"));
        } else {
            // A partial parse such as "1e" or an overflow such as 1e400 fails here.
            const auto r = std::from_chars(D_ + at, D_ + end, Tok_.Float);
            if (r.ec != std::errc() || r.ptr != D_ + end || !std::isfinite(Tok_.Float))
                Fail(at, QStringLiteral("浮点数格式不正确"));
            // The text form writes a currency value in ten-thousandths, as it is stored.
            if (suffix == 'c' || suffix == 'C')
                Tok_.Float /= 10000.0;
        }
    }

    // Whitespace, line breaks included, may appear between the hex digits. Digits pair up high
    // nibble first, so {0A FF} gives bytes 0x0A and 0xFF. The reserve is half the distance to the
    // first '}'.
    void LexBinary() {
        const qint64 at = P_++;
        Tok_.Kind = TTok::Binary;
        Tok_.Bytes.clear();
        if (const void* close = std::memchr(D_ + P_, '}', N_ - P_))
            Tok_.Bytes.reserve((static_cast<const char*>(close) - (D_ + P_)) / 2);
        int high = -1;
        for (;; ++P_) {
            if (P_ >= N_)
                Fail(at, QStringLiteral("二进制数据没有以 } 结束"));
            const char c = D_[P_];
            if (c == '}')
                break;
            if (static_cast<uchar>(c) <= ' ' && c != 0)
                continue;
            const int d = HexDigit(c);
            if (d < 0)
                Fail(P_, QStringLiteral("二进制数据中有非十六进制字符"));
            if (high < 0) {
                high = d;
            } else {
                Tok_.Bytes.append(static_cast<char>(high * 16 + d));
                high = -1;
            }
        }
        ++P_;
        // The odd-digit check runs only after the closing brace has been consumed.
        if (high >= 0)
            Fail(at, QStringLiteral("二进制数据的十六进制位数为奇数"));
    }

    // Uses the stream-wide choice made in the constructor, not a per-string guess.
    QString Decode(const char* p, qsizetype n) {
        if (IsAscii(p, n))
            return QString::fromLatin1(p, n);
        return Utf8_ ? QString::fromUtf8(p, n) : Decoder_.Ansi(p, n);
    }

    QString SymbolText() const {
        // In a stream that is not valid UTF-8 as a whole, each symbol still gets its own UTF-8 or
        // code-page choice.
        return Utf8_ ? QString::fromUtf8(D_ + Tok_.Pos, Tok_.Len)
                     : Decoder_.Utf8OrAnsi(D_ + Tok_.Pos, Tok_.Len);
    }

    // Compares the raw token bytes without decoding and ignores case, so END matches. The length
    // test keeps "ends" from matching "end".
    bool SymbolIs(const char* keyword) const {
        const qsizetype n = qsizetype(std::strlen(keyword));
        return Tok_.Kind == TTok::Symbol && Tok_.Len == n &&
               qstrnicmp(D_ + Tok_.Pos, keyword, n) == 0;
    }

    bool AtObjectKeyword() const {
        return SymbolIs("object") || SymbolIs("inherited") || SymbolIs("inline");
    }

    bool IsChar(char c) const { return Tok_.Kind == TTok::Char && Tok_.Ch == c; }

    [[noreturn]] void Unexpected(const QString& expected) const {
        if (Tok_.Kind == TTok::End)
            Fail(Tok_.Pos, QStringLiteral("数据意外结束（应为 %1）").arg(expected));
        // P_ already sits past the current token, so this quotes at most 24 of its bytes.
        const qint64 len = std::min<qint64>(P_ - Tok_.Pos, 24);
        Fail(Tok_.Pos, QStringLiteral("应为 %1，却是 %2")
                           .arg(expected, QString::fromUtf8(D_ + Tok_.Pos, len)));
    }

    void ExpectChar(char c) {
        if (!IsChar(c))
            Unexpected(QStringLiteral("“%1”").arg(QLatin1Char(c)));
        Next();
    }

    // Entered with Tok_ just past '['. It reads one integer in int range and then consumes the
    // closing ']'.
    int ReadIndex() {
        if (Tok_.Kind != TTok::Integer || Tok_.Int < INT_MIN || Tok_.Int > INT_MAX)
            Unexpected(QStringLiteral("位置序号"));
        const int n = static_cast<int>(Tok_.Int);
        Next();
        ExpectChar(']');
        return n;
    }

    // Reads a keyword, then either Name ':' ClassName or ClassName alone, an optional [n],
    // properties, children and end. For example "object Button1: TButton" sets both names, while
    // "object TButton" sets only the class.
    void ReadObject(TComponentNode& node, int depth) {
        if (depth > kMaxDepth)
            Fail(Tok_.Pos, QStringLiteral("组件嵌套层次过深"));
        node.Inherited = SymbolIs("inherited");
        node.Inline = SymbolIs("inline");
        Next();
        if (Tok_.Kind != TTok::Symbol)
            Unexpected(QStringLiteral("组件名或类名"));
        QString first = SymbolText();
        Next();
        if (IsChar(':')) {
            Next();
            if (Tok_.Kind != TTok::Symbol)
                Unexpected(QStringLiteral("类名"));
            node.Name = std::move(first);
            node.ClassName = SymbolText();
            Next();
        } else {
            node.ClassName = std::move(first);
        }
        if (IsChar('[')) {
            Next();
            node.ChildPos = ReadIndex();
        }
        // Properties come first. Once a child keyword appears, only children and end are accepted,
        // so a property after a child is an error.
        while (!SymbolIs("end") && !AtObjectKeyword())
            ReadProperty(node.Properties, depth);
        while (!SymbolIs("end")) {
            if (!AtObjectKeyword())
                Unexpected(QStringLiteral("子组件或 end"));
            ReadObject(node.Children.emplaceBack(), depth + 1);
        }
        // Consumes the end keyword.
        Next();
    }

    void ReadProperty(QList<TProperty>& properties, int depth) {
        if (Tok_.Kind != TTok::Symbol)
            Unexpected(QStringLiteral("属性名或 end"));
        TProperty p;
        p.Name = SymbolText();
        Next();
        ExpectChar('=');
        // depth + 1 makes value nesting count on top of the component's depth.
        p.Value = ReadValue(depth + 1);
        properties.append(std::move(p));
    }

    TPropValue ReadValue(int depth) {
        if (depth > kMaxDepth)
            Fail(Tok_.Pos, QStringLiteral("属性值嵌套层次过深"));
        TPropValue v;
        switch (Tok_.Kind) {
            case TTok::Integer:
                v.Kind = TValueKind::Integer;
                v.Int = Tok_.Int;
                Next();
                return v;
            case TTok::Float:
                v.Kind = TValueKind::Float;
                v.Float = Tok_.Float;
                Next();
                return v;
            case TTok::String:
                v.Kind = TValueKind::String;
                // The text is moved out before Next overwrites the token.
                v.Text = std::move(Tok_.Text);
                Next();
                // 'ab' + 'cd' joins into "abcd"; each operand must be a string token.
                while (IsChar('+')) {
                    Next();
                    if (Tok_.Kind != TTok::String)
                        Unexpected(QStringLiteral("+ 之后的字符串"));
                    v.Text += Tok_.Text;
                    Next();
                }
                return v;
            case TTok::Binary:
                v.Kind = TValueKind::Binary;
                v.Bytes = std::move(Tok_.Bytes);
                // Gives the token a known empty array after the move.
                Tok_.Bytes = QByteArray();
                Next();
                return v;
            case TTok::Symbol:
                // nil reads as Null. True and false are normalized to the spelling the binary
                // reader produces.
                if (SymbolIs("nil")) {
                    v.Kind = TValueKind::Null;
                } else {
                    v.Kind = TValueKind::Identifier;
                    // The binary form stores Booleans as value types, which read as these.
                    if (SymbolIs("true"))
                        v.Text = QStringLiteral("True");
                    else if (SymbolIs("false"))
                        v.Text = QStringLiteral("False");
                    else
                        v.Text = SymbolText();
                }
                Next();
                return v;
            case TTok::Char:
                if (IsChar('['))
                    return ReadSet();
                if (IsChar('('))
                    return ReadList(depth);
                if (IsChar('<'))
                    return ReadCollection(depth);
                break;
            case TTok::End:
                break;
        }
        // An unrelated character such as '=' or the end of the data is not a value.
        Unexpected(QStringLiteral("属性值"));
    }

    // [] is an empty set. Items are symbols or integers separated by commas, with integers kept as
    // text, so [1, 3] gives "1" and "3". A trailing comma fails because ']' is not an element.
    TPropValue ReadSet() {
        TPropValue v;
        v.Kind = TValueKind::Set;
        Next();
        if (IsChar(']')) {
            Next();
            return v;
        }
        for (;;) {
            if (Tok_.Kind == TTok::Symbol)
                v.Items.append(SymbolText());
            else if (Tok_.Kind == TTok::Integer)
                v.Items.append(QString::number(Tok_.Int));
            else
                Unexpected(QStringLiteral("集合元素"));
            Next();
            if (IsChar(']')) {
                Next();
                return v;
            }
            ExpectChar(',');
        }
    }

    TPropValue ReadList(int depth) {
        TPropValue v;
        v.Kind = TValueKind::List;
        Next();
        // The end of the data inside a list fails in ReadValue, which does not accept End.
        while (!IsChar(')'))
            v.List.append(ReadValue(depth + 1));
        Next();
        return v;
    }

    // Reads < item [n] properties end ... >, where each item's index is optional. <> is an empty
    // collection.
    TPropValue ReadCollection(int depth) {
        TPropValue v;
        v.Kind = TValueKind::Collection;
        Next();
        while (!IsChar('>')) {
            if (!SymbolIs("item"))
                Unexpected(QStringLiteral("item 或 >"));
            Next();
            TCollectionItem& item = v.Collection.emplaceBack();
            if (IsChar('[')) {
                Next();
                item.Index = ReadIndex();
            }
            while (!SymbolIs("end"))
                ReadProperty(item.Properties, depth + 1);
            Next();
        }
        Next();
        return v;
    }

    const char* D_;
    qint64 N_;
    qint64 P_;
    TTextDecoder& Decoder_;
    // Set once by the constructor from the whole body.
    bool Utf8_ = true;
    TToken Tok_;
    // A reused buffer for the raw bytes of one quoted run, with doubled quotes already collapsed.
    QByteArray Run_;
};

// ---------------------------------------------------------------------------------------------
// Binary form

enum TBinaryValueType : uchar {
    // The enumerators take the numbers 0 upward in the order listed, and ReadValue compares the
    // stream's type byte with them, so the order fixes what each byte means.
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble,
};

// An 80-bit x87 value: sign, 15-bit exponent and a 64-bit mantissa with an explicit integer bit.
double ExtendedToDouble(const uchar* b) {
    // 1.0 is stored as mantissa 0x8000000000000000 with exponent 16383: 2^63 * 2^(16383 - 16383 -
    // 63) = 1. The 64-bit mantissa is rounded to the 53 bits of a double.
    const quint64 mantissa = qFromLittleEndian<quint64>(b);
    const quint16 signExp = qFromLittleEndian<quint16>(b + 8);
    const int exponent = signExp & 0x7FFF;
    double r;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit integer bit, so only the fraction decides between infinity
        // and NaN.
        r = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    } else if (mantissa == 0) {
        r = 0.0;
    } else {
        // Exponent 0 is scaled as if it were 1. ldexp gives infinity or zero when the value is
        // outside the range of a double.
        r = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    return (signExp & 0x8000) ? -r : r;
}

// P_ is the cursor and End_ the limit of the current resource. Every read goes through Need, which
// checks against End_ first.
class TBinaryReader {
  public:
    TBinaryReader(const QByteArray& data, qint64 start, TTextDecoder& decoder)
        : D_(reinterpret_cast<const uchar*>(data.constData())),
          N_(data.size()),
          P_(start),
          End_(data.size()),
          Decoder_(decoder) {}

    // The data may hold a sequence of resource blocks, each starting with 0xFF, or bare streams.
    // For a resource, End_ is narrowed to its declared size and then restored to the end of the
    // data.
    void Read(QList<TComponentNode>& roots) {
        while (P_ < N_) {
            if (D_[P_] == 0xFF) {
                const qint64 size = ReadResourceHeader();
                End_ = P_ + size;
                ReadComponents(roots);
                End_ = N_;
            } else {
                ReadComponents(roots);
            }
        }
    }

  private:
    // Design tools store the stream as a 16-bit Windows resource; a size field that runs past
    // the data also catches a file shortened by line-ending conversion.
    qint64 ReadResourceHeader() {
        // Skips 3 bytes, then 3 more if the next byte is 0xFF or else a NUL-terminated name, then
        // 2 bytes, then reads a 32-bit size. That size must fit in what is left.
        const qint64 at = P_;
        Need(3, at);
        P_ += 3;
        if (Peek() == 0xFF) {
            Need(3, P_);
            P_ += 3;
        } else {
            // Fails when no NUL appears before End_.
            const void* zero = std::memchr(D_ + P_, 0, End_ - P_);
            if (!zero)
                Fail(P_, QStringLiteral("资源头中的名称没有结束"));
            P_ = static_cast<const uchar*>(zero) - D_ + 1;
        }
        Need(2, P_);
        P_ += 2;
        const qint64 sizeAt = P_;
        const qint64 size = U32();
        if (size > End_ - P_)
            Fail(sizeAt, QStringLiteral("资源头声明的长度（%1 字节）超出数据末尾").arg(size));
        return size;
    }

    // Each root may be preceded by "TPF0", and several roots may follow each other inside one
    // resource. A signature with nothing after it fails.
    void ReadComponents(QList<TComponentNode>& roots) {
        while (P_ < End_) {
            if (End_ - P_ >= 4 && std::memcmp(D_ + P_, "TPF0", 4) == 0) {
                P_ += 4;
                if (P_ >= End_)
                    Fail(P_, QStringLiteral("TPF0 之后数据意外结束"));
            } else if (D_[P_] == 0xFF && End_ == N_) {
                return;
            }
            ReadComponent(roots.emplaceBack(), 1);
        }
    }

    // When at is the cursor the error is a plain unexpected end. When at is a length field's
    // position the message reports the declared length, and at is the offset given.
    void Need(qint64 n, qint64 at) const {
        if (n > End_ - P_) {
            if (at == P_)
                Fail(at, QStringLiteral("数据意外结束"));
            Fail(at, QStringLiteral("长度（%1 字节）超出数据末尾").arg(n));
        }
    }

    uchar Peek() const {
        Need(1, P_);
        return D_[P_];
    }

    uchar U8() {
        Need(1, P_);
        return D_[P_++];
    }

    template <typename T>
    T Fixed() {
        Need(sizeof(T), P_);
        const T v = qFromLittleEndian<T>(D_ + P_);
        P_ += sizeof(T);
        return v;
    }

    qint64 U32() { return Fixed<quint32>(); }

    // A run of bytes whose length the stream declares; the length is checked against what is
    // left before anything is allocated.
    const char* Bytes(qint64 n, qint64 lengthAt) {
        Need(n, lengthAt);
        const char* p = reinterpret_cast<const char*>(D_ + P_);
        P_ += n;
        return p;
    }

    // One length byte, so a name holds at most 255 bytes.
    QString ShortText() {
        const qint64 at = P_;
        const qint64 n = U8();
        return Decoder_.Utf8OrAnsi(Bytes(n, at), n);
    }

    bool AtInteger() const {
        const uchar t = Peek();
        return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64;
    }

    // Only the four integer types are accepted, and reading through ReadValue keeps their sizes in
    // one place.
    int ReadIndex() {
        const qint64 at = P_;
        if (!AtInteger())
            Fail(at, QStringLiteral("位置序号应为整数"));
        const qint64 n = ReadValue(1).Int;
        if (n < INT_MIN || n > INT_MAX)
            Fail(at, QStringLiteral("位置序号超出范围"));
        return static_cast<int>(n);
    }

    // A first byte with the high nibble all set is a flags byte: bit 0 means inherited, bit 1
    // means a position follows, bit 2 means inline. For example 0xF3 is inherited with a ChildPos.
    // Then come the class and name as short strings, where only the name may be empty, then the
    // properties.
    void ReadComponent(TComponentNode& node, int depth) {
        if (depth > kMaxDepth)
            Fail(P_, QStringLiteral("组件嵌套层次过深"));
        const uchar prefix = Peek();
        if ((prefix & 0xF0) == 0xF0) {
            ++P_;
            node.Inherited = prefix & 0x01;
            node.Inline = prefix & 0x04;
            if (prefix & 0x02)
                node.ChildPos = ReadIndex();
        }
        const qint64 classAt = P_;
        node.ClassName = ShortText();
        if (node.ClassName.isEmpty())
            Fail(classAt, QStringLiteral("组件的类名为空"));
        node.Name = ShortText();
        ReadProperties(node.Properties, depth);
        // A zero byte ends the children; any other byte begins a child. The zero is consumed
        // below.
        while (Peek() != 0)
            ReadComponent(node.Children.emplaceBack(), depth + 1);
        ++P_;
    }

    void ReadProperties(QList<TProperty>& properties, int depth) {
        // A zero length byte where a name would start ends the list, so no property has an empty
        // name.
        while (Peek() != 0) {
            TProperty p;
            p.Name = ShortText();
            p.Value = ReadValue(depth + 1);
            properties.append(std::move(p));
        }
        ++P_;
    }

    TPropValue ReadValue(int depth) {
        const qint64 at = P_;
        if (depth > kMaxDepth)
            Fail(at, QStringLiteral("属性值嵌套层次过深"));
        const uchar type = U8();
        TPropValue v;
        switch (type) {
            case vaNull:
            case vaNil:
                v.Kind = TValueKind::Null;
                return v;
            case vaList:
                v.Kind = TValueKind::List;
                // The list ends at a zero byte, which is vaNull's value, so a null cannot be a
                // list element.
                while (Peek() != 0)
                    v.List.append(ReadValue(depth + 1));
                ++P_;
                return v;
            case vaInt8:
                v.Kind = TValueKind::Integer;
                v.Int = Fixed<qint8>();
                return v;
            case vaInt16:
                v.Kind = TValueKind::Integer;
                v.Int = Fixed<qint16>();
                return v;
            case vaInt32:
                v.Kind = TValueKind::Integer;
                v.Int = Fixed<qint32>();
                return v;
            case vaInt64:
                v.Kind = TValueKind::Integer;
                v.Int = Fixed<qint64>();
                return v;
            case vaExtended:
                v.Kind = TValueKind::Float;
                v.Float = ExtendedToDouble(reinterpret_cast<const uchar*>(Bytes(10, P_)));
                return v;
            case vaSingle:
                v.Kind = TValueKind::Float;
                v.Float = qFromLittleEndian<float>(Bytes(4, P_));
                return v;
            case vaDouble:
            case vaDate:
                v.Kind = TValueKind::Float;
                // A date is kept as its raw double.
                v.Float = qFromLittleEndian<double>(Bytes(8, P_));
                return v;
            case vaCurrency:
                v.Kind = TValueKind::Float;
                // A 64-bit integer in ten-thousandths, so 15000 reads as 1.5.
                v.Float = static_cast<double>(Fixed<qint64>()) / 10000.0;
                return v;
            case vaString: {
                v.Kind = TValueKind::String;
                const qint64 lengthAt = P_;
                const qint64 n = U8();
                // An 8-bit length, so at most 255 bytes, decoded by code page.
                v.Text = Decoder_.Ansi(Bytes(n, lengthAt), n);
                return v;
            }
            case vaLString:
            case vaUTF8String: {
                v.Kind = TValueKind::String;
                const qint64 lengthAt = P_;
                const qint64 n = U32();
                const char* p = Bytes(n, lengthAt);
                v.Text = type == vaUTF8String ? QString::fromUtf8(p, n) : Decoder_.Ansi(p, n);
                return v;
            }
            case vaWString: {
                v.Kind = TValueKind::String;
                const qint64 lengthAt = P_;
                const qint64 count = U32();
                // count is at most 2^32 - 1, so count * 2 fits in qint64. It is checked before the
                // string is resized.
                const char* p = Bytes(count * 2, lengthAt);
                v.Text.resize(count);
                char16_t* out = reinterpret_cast<char16_t*>(v.Text.data());
                for (qint64 i = 0; i < count; ++i)
                    out[i] = qFromLittleEndian<quint16>(p + 2 * i);
                return v;
            }
            case vaIdent:
                v.Kind = TValueKind::Identifier;
                v.Text = ShortText();
                return v;
            case vaFalse:
                v.Kind = TValueKind::Identifier;
                v.Text = QStringLiteral("False");
                return v;
            case vaTrue:
                v.Kind = TValueKind::Identifier;
                v.Text = QStringLiteral("True");
                return v;
            case vaBinary: {
                v.Kind = TValueKind::Binary;
                const qint64 lengthAt = P_;
                const qint64 n = U32();
                v.Bytes = QByteArray(Bytes(n, lengthAt), n);
                return v;
            }
            case vaSet:
                v.Kind = TValueKind::Set;
                // Names run until a name of length zero, so an empty set is just that terminator.
                for (QString item = ShortText(); !item.isEmpty(); item = ShortText())
                    v.Items.append(item);
                return v;
            case vaCollection:
                v.Kind = TValueKind::Collection;
                // Items run until a zero byte. Each may start with an integer index, must then
                // have the list marker, and ends its properties with a zero. The final zero is
                // consumed below.
                while (Peek() != 0) {
                    TCollectionItem& item = v.Collection.emplaceBack();
                    if (AtInteger())
                        item.Index = ReadIndex();
                    const qint64 listAt = P_;
                    if (U8() != vaList)
                        Fail(listAt, QStringLiteral("集合项应以列表标记开始"));
                    ReadProperties(item.Properties, depth + 1);
                }
                ++P_;
                return v;
            default:
                // Any type byte past the last enumerator fails with its number.
                Fail(at, QStringLiteral("不认识的值类型 %1").arg(type));
        }
    }

    const uchar* D_;
    qint64 N_;
    qint64 P_;
    qint64 End_;
    TTextDecoder& Decoder_;
};

// Drops the components along the last branch that an error struck before their class name was
// known: they hold nothing worth keeping.
void DropEmptyTail(QList<TComponentNode>* nodes) {
    // Follows the last child at each level. Children are appended only after the class is set, so
    // a node without a class has no children, and a node whose class was read is kept even if its
    // properties are incomplete.
    while (!nodes->isEmpty()) {
        if (nodes->last().ClassName.isEmpty()) {
            nodes->removeLast();
            return;
        }
        nodes = &nodes->last().Children;
    }
}

}  // namespace

QString FormStreamTooLargeText(qint64 bytes) {
    // Rounds up to whole megabytes: 33554433 bytes gives 33, against the limit of 32.
    return QStringLiteral("窗体设计过大：%1 MB，最多 %2 MB")
        .arg((bytes + (1 << 20) - 1) >> 20)
        .arg(kMaxFormStreamBytes >> 20);
}

// The size limit is checked before anything is read. A UTF-8 BOM is skipped. The binary reader is
// chosen when the body begins with TPF0 or the resource header bytes; everything else goes to the
// text reader.
TFormReadResult ReadFormStream(const QByteArray& data) {
    TFormReadResult result;
    if (data.size() > kMaxFormStreamBytes) {
        result.Error = FormStreamTooLargeText(data.size());
        result.ErrorOffset = 0;
        return result;
    }
    TTextDecoder decoder;
    qint64 start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView body = QByteArrayView(data).sliced(start);
    try {
        if (body.isEmpty())
            Fail(start, QStringLiteral("数据为空"));
        if (body.startsWith("TPF0") || body.startsWith(QByteArrayView("\xFF\x0A\x00", 3))) {
            TBinaryReader(data, start, decoder).Read(result.Roots);
            // The binary reader does not fail by itself when it finds no root, e.g. a resource
            // whose declared size is zero.
            if (result.Roots.isEmpty())
                Fail(data.size(), QStringLiteral("数据中没有组件"));
        } else {
            TTextReader(data, start, decoder).Read(result.Roots);
        }
    } catch (const TStreamError& e) {
        result.Error = e.Message;
        result.ErrorOffset = e.Offset;
        // The roots read before the error are kept, minus a node that has no class name.
        DropEmptyTail(&result.Roots);
    }
    return result;
}
