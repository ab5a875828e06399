/*
 * Packs a row of QVariant values into one heap block and reads them back cell by cell. A block
 * starts with a header word that holds the offset width code, a flag for cells holding live
 * objects, and the value count. After it come n+1 offsets of 1, 2 or 4 bytes, one kind byte per
 * value, and then the values, each aligned for its kind. Small integers take their fewest signed
 * bytes, doubles are stored as floats when exact, and text is Latin-1 when possible, while
 * QDateTime and other variants are objects built in place. Those objects are why failed
 * construction, copying and freeing walk the cells and run constructors and destructors by hand,
 * while every other byte is copied raw.
 */
#include "platform/db/packed_values.h"

#include <QByteArray>
#include <QDateTime>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

// The layout of a block, as the packing code reads it.
struct TPackedLayout {
    static constexpr quint32 kWidthMask = TPackedValues::kWidthMask;
    static constexpr quint32 kObjects = TPackedValues::kObjects;
    static constexpr int kCountShift = TPackedValues::kCountShift;
    static constexpr size_t kHeader = TPackedValues::kHeader;
    static size_t Aligned(size_t pos, TPackedValues::TKind kind) {
        return TPackedValues::Aligned(pos, kind);
    }
    // Aligned looks kinds up by value, so kAlign must have exactly one entry for each kind value
    // from 0 through Variant, the kind PlanOf falls back to.
    static_assert(std::size(TPackedValues::kAlign) ==
                  static_cast<size_t>(TPackedValues::TKind::Variant) + 1);
};

namespace {

using TKind = TPackedValues::TKind;
// Local names for the layout constants, so the code below reads them unqualified.
constexpr quint32 kWidthMask = TPackedLayout::kWidthMask;
constexpr quint32 kObjects = TPackedLayout::kObjects;
constexpr int kCountShift = TPackedLayout::kCountShift;
constexpr size_t kHeader = TPackedLayout::kHeader;

size_t Aligned(size_t pos, TKind kind) {
    return TPackedLayout::Aligned(pos, kind);
}

// The fewest bytes that hold the value as a signed little-endian number; none for 0.
quint32 SignedBytes(qint64 v) {
    // Zero takes no bytes: a cell of size 0 is what ReadSigned turns back into 0.
    if (v == 0)
        return 0;
    for (quint32 n = 1; n < 8; ++n) {
        // n bytes hold -2^(8n-1) up to 2^(8n-1)-1; 200 fails n=1 (limit 128) and fits n=2 (limit
        // 32768), while -128 still fits one byte.
        const qint64 limit = qint64(1) << (8 * n - 1);
        if (v >= -limit && v < limit)
            return n;
    }
    // Values that need all eight bytes, such as the smallest qint64.
    return 8;
}

void WriteSigned(unsigned char* to, qint64 v, size_t n) {
    // Going through the unsigned form keeps the shifts defined and gives a negative value's two's
    // complement bytes, lowest first.
    const quint64 u = static_cast<quint64>(v);
    for (size_t k = 0; k < n; ++k)
        to[k] = static_cast<unsigned char>(u >> (8 * k));
}

qint64 ReadSigned(const unsigned char* from, size_t n) {
    if (n == 0)
        return 0;
    quint64 u = 0;
    for (size_t k = 0; k < n; ++k)
        u |= static_cast<quint64>(from[k]) << (8 * k);
    // The top stored byte's sign bit is shifted up to bit 63 and back arithmetically: one byte
    // 0xFF is shifted left 56 and right 56 to give -1, while 0x7F gives 127.
    const int unused = static_cast<int>(64 - 8 * n);
    return static_cast<qint64>(u << unused) >> unused;
}

bool FitsFloat(double d) {
    // Exact only if the float converts back to the same double: 0.5 does, 0.1 does not and keeps 8
    // bytes, and NaN and infinities fail the FLT_MAX test and keep 8 too.
    return std::fabs(d) <= FLT_MAX && static_cast<double>(static_cast<float>(d)) == d;
}

// Whether every character is below U+0100; short texts, the most of them, are looked at here
// rather than through a call.
bool IsLatin1(const QString& s) {
    if (s.size() > 32)
        return QtPrivate::isLatin1(QStringView(s));
    // OR-ing all code units leaves a bit at 0x100 or above set if any single unit has one, so one
    // test covers the whole string.
    char16_t all = 0;
    for (const QChar c : s)
        all |= c.unicode();
    return all < 0x100;
}

// What a value becomes in a block.
struct TPlan {
    TKind Kind;
    quint32 Size;
};

TPlan PlanOf(const QVariant& v) {
    // The type and the nullness are read from the variant's data, without the calls into
    // QtCore that isValid, isNull and typeId make: rows are packed by the million.
    const QVariant::Private& d = v.data_ptr();
    const QtPrivate::QMetaTypeInterface* type = d.typeInterface();
    if (!type)
        return {TKind::Null, 0};
    if (d.is_null)  // a typed null: kept as it is
        return {TKind::Variant, sizeof(QVariant)};
    switch (QMetaType(type).id()) {
        case QMetaType::Bool:
            return {*static_cast<const bool*>(v.constData()) ? TKind::True : TKind::False, 0};
        case QMetaType::Int:
            return {TKind::Int, SignedBytes(*static_cast<const int*>(v.constData()))};
        case QMetaType::LongLong:
            return {TKind::LongLong, SignedBytes(*static_cast<const qlonglong*>(v.constData()))};
        case QMetaType::Double:
            return {TKind::Double, FitsFloat(*static_cast<const double*>(v.constData())) ? 4u : 8u};
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isNull())
                return {TKind::NullText, 0};
            const auto n = static_cast<size_t>(s.size());
            // A length past 2^31-1 would make the 2n-byte Utf16 size overflow 32 bits, so such a
            // text falls through to a whole QVariant.
            if (n > 0x7fffffffu)
                break;
            // Latin-1 takes one byte per character and Utf16 two; a given text always gets the
            // same kind and size, which SameAs depends on.
            if (IsLatin1(s))
                return {TKind::Latin1, static_cast<quint32>(n)};
            return {TKind::Utf16, static_cast<quint32>(2 * n)};
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            // A null byte array gets no kind of its own and is kept whole in a QVariant, which
            // keeps its nullness; so is one too large for a 32-bit size.
            if (b.isNull() || static_cast<size_t>(b.size()) > 0xffffffffu)
                break;
            return {TKind::Bytes, static_cast<quint32>(b.size())};
        }
        case QMetaType::QDateTime:
            // A QDateTime is held as a live object constructed in the block, not as bytes.
            return {TKind::DateTime, sizeof(QDateTime)};
        default:
            break;
    }
    return {TKind::Variant, sizeof(QVariant)};
}

// The plans of the values being packed: on the stack for a row of up to 64 values, else in a
// vector kept between rows, so that packing allocates nothing but the block.
constexpr size_t kStackPlans = 64;
// Its storage stays after a row, so later wide rows on the same thread reuse it; thread_local
// keeps threads from sharing it.
thread_local std::vector<TPlan> tPlans;

// The end of a block whose offsets are `width` bytes.
size_t Layout(const TPlan* plans, size_t n, size_t width) {
    // The fixed part is the header, n+1 offsets (the last is the block's end) and n kind bytes;
    // for 3 values at width 2 the data starts at kHeader + 8 + 3, then each value is aligned for
    // its kind.
    size_t pos = kHeader + (n + 1) * width + n;
    for (size_t i = 0; i < n; ++i)
        pos = Aligned(pos, plans[i].Kind) + plans[i].Size;
    return pos;
}

// Offsets are written in host byte order, the order BlockSize reads them in; the caller has
// already made sure the value fits the width.
void WriteOffset(unsigned char* at, size_t width, size_t value) {
    if (width == 1) {
        *at = static_cast<unsigned char>(value);
    } else if (width == 2) {
        const auto v = static_cast<quint16>(value);
        std::memcpy(at, &v, 2);
    } else {
        const auto v = static_cast<quint32>(value);
        std::memcpy(at, &v, 4);
    }
}

}  // namespace

TPackedValues::TPackedValues(const QVariant* values, int count) {
    // No values means no block is made; Free, BlockSize and copying treat a missing block as
    // empty.
    if (count <= 0)
        return;
    // The count is kept in the header bits above kCountShift, so it must be below
    // 2^(32-kCountShift).
    if (count >= (1 << (32 - kCountShift)))
        throw std::length_error("too many values for one row");
    const auto n = static_cast<size_t>(count);
    TPlan stackPlans[kStackPlans];
    TPlan* plans = stackPlans;
    if (n > kStackPlans) {
        tPlans.resize(n);
        plans = tPlans.data();
    }
    bool objects = false;
    // The layout with 1-byte offsets, worked out as the values are planned.
    size_t total = kHeader + (n + 1) + n;
    for (size_t i = 0; i < n; ++i) {
        const TPlan p = PlanOf(values[i]);
        plans[i] = p;
        // Any DateTime or Variant cell sets the header flag that makes Free and the copy
        // constructor walk the cells.
        objects |= p.Kind == TKind::DateTime || p.Kind == TKind::Variant;
        total = Aligned(total, p.Kind) + p.Size;
    }
    size_t width = 1, code = 0;
    // The offsets must hold the block's end, so the width grows until the total fits: over 255
    // bytes needs 2-byte offsets and over 65535 needs 4, and each step recomputes the total
    // because wider offsets move and realign everything after them.
    if (total > 0xff) {
        width = 2, code = 1;
        total = Layout(plans, n, 2);
        if (total > 0xffff) {
            width = 4, code = 2;
            total = Layout(plans, n, 4);
            if (total > 0xffffffffu)
                throw std::length_error("a row too large to keep");
        }
    }
    // Raw storage, with positions aligned from its start; objects in it are made by placement new
    // below and destroyed by hand.
    auto* data = static_cast<unsigned char*>(::operator new(total));
    // The low bits hold the width code (0, 1 or 2, the width being 1 << code), then the objects
    // flag, then the count shifted up.
    const quint32 header = static_cast<quint32>(code) | (objects ? kObjects : 0) |
                           (static_cast<quint32>(n) << kCountShift);
    std::memcpy(data, &header, kHeader);
    unsigned char* offsets = data + kHeader;
    unsigned char* kinds = offsets + (n + 1) * width;
    const size_t first = kHeader + (n + 1) * width + n;
    size_t pos = first;
    size_t i = 0;
    try {
        for (; i < n; ++i) {
            const TPlan& p = plans[i];
            // The stored offset is the position before this kind's alignment padding.
            WriteOffset(offsets + i * width, width, pos);
            kinds[i] = static_cast<unsigned char>(p.Kind);
            pos = Aligned(pos, p.Kind);
            unsigned char* to = data + pos;
            const QVariant& v = values[i];
            switch (p.Kind) {
                case TKind::Null:
                case TKind::False:
                case TKind::True:
                case TKind::NullText:
                    break;
                case TKind::Int:
                    WriteSigned(to, *static_cast<const int*>(v.constData()), p.Size);
                    break;
                case TKind::LongLong:
                    WriteSigned(to, *static_cast<const qlonglong*>(v.constData()), p.Size);
                    break;
                case TKind::Double: {
                    const double d = *static_cast<const double*>(v.constData());
                    if (p.Size == 4) {
                        const auto f = static_cast<float>(d);
                        std::memcpy(to, &f, 4);
                    } else {
                        std::memcpy(to, &d, 8);
                    }
                    break;
                }
                case TKind::Latin1: {
                    const QChar* s = static_cast<const QString*>(v.constData())->constData();
                    // Every character was found to be below U+0100, so its low byte is the whole
                    // of it.
                    for (size_t k = 0; k < p.Size; ++k)
                        to[k] = static_cast<unsigned char>(s[k].unicode());
                    break;
                }
                case TKind::Utf16:
                    std::memcpy(to, static_cast<const QString*>(v.constData())->constData(),
                                p.Size);
                    break;
                case TKind::Bytes:
                    if (p.Size > 0)
                        std::memcpy(to, static_cast<const QByteArray*>(v.constData())->constData(),
                                    p.Size);
                    break;
                case TKind::DateTime:
                    // These copy constructors are the only steps here that can throw, which is
                    // what the catch handles.
                    new (to) QDateTime(*static_cast<const QDateTime*>(v.constData()));
                    break;
                case TKind::Variant:
                    new (to) QVariant(v);
                    break;
            }
            pos += p.Size;
        }
    } catch (...) {
        // A variant that could not be copied: the objects made before it go with the block.
        pos = first;
        for (size_t j = 0; j < i; ++j) {
            pos = Aligned(pos, plans[j].Kind);
            if (plans[j].Kind == TKind::DateTime)
                std::launder(reinterpret_cast<QDateTime*>(data + pos))->~QDateTime();
            else if (plans[j].Kind == TKind::Variant)
                std::launder(reinterpret_cast<QVariant*>(data + pos))->~QVariant();
            pos += plans[j].Size;
        }
        ::operator delete(data);
        throw;
    }
    // The last offset is the block's end, which BlockSize later reads back as the size.
    WriteOffset(offsets + n * width, width, pos);
    Data_ = data;
}

TPackedValues::TPackedValues(const TPackedValues& other) {
    if (!other.Data_)
        return;
    const size_t size = other.BlockSize();
    auto* data = static_cast<unsigned char*>(::operator new(size));
    // Plain kinds are complete after the byte copy; object cells now hold copied bytes that are
    // not yet objects.
    std::memcpy(data, other.Data_, size);
    if (other.Header() & kObjects) {
        // The objects are copied as objects, over their bytes; should a copy fail, those made
        // before it go with the block.
        const int n = other.Count();
        int i = 0;
        const auto object = [&](int at) {
            const TCell c = other.Cell(at);
            // Both blocks share one layout, so a cell lies at the same distance from the start in
            // each.
            return std::pair(data + (c.Data_ - other.Data_), c);
        };
        try {
            for (; i < n; ++i) {
                const auto [to, c] = object(i);
                if (c.Kind_ == TKind::DateTime)
                    new (to) QDateTime(*std::launder(reinterpret_cast<const QDateTime*>(c.Data_)));
                else if (c.Kind_ == TKind::Variant)
                    new (to) QVariant(*std::launder(reinterpret_cast<const QVariant*>(c.Data_)));
            }
        } catch (...) {
            // Only cells before i had objects made; plain kinds in that range are passed over.
            for (int j = 0; j < i; ++j) {
                const auto [to, c] = object(j);
                if (c.Kind_ == TKind::DateTime)
                    std::launder(reinterpret_cast<QDateTime*>(to))->~QDateTime();
                else if (c.Kind_ == TKind::Variant)
                    std::launder(reinterpret_cast<QVariant*>(to))->~QVariant();
            }
            ::operator delete(data);
            throw;
        }
    }
    Data_ = data;
}

TPackedValues& TPackedValues::operator=(const TPackedValues& other) {
    if (this != &other) {
        // Copying first means a throwing copy leaves *this as it was; the move then frees the old
        // block.
        TPackedValues copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TPackedValues& TPackedValues::operator=(TPackedValues&& other) noexcept {
    if (this != &other) {
        Free();
        Data_ = other.Data_;
        other.Data_ = nullptr;
    }
    return *this;
}

void TPackedValues::Free() {
    if (!Data_)
        return;
    const quint32 header = Header();
    if (header & kObjects) {
        // Only the cells that hold objects are looked at: their kinds say which.
        const size_t n = header >> kCountShift;
        // Same arithmetic as the constructor: the kind bytes follow the header and the n+1
        // offsets, the width being 1 << code.
        const unsigned char* kinds =
            Data_ + kHeader + (n + 1) * (size_t(1) << (header & kWidthMask));
        for (size_t i = 0; i < n; ++i) {
            const auto kind = static_cast<TKind>(kinds[i]);
            // Plain cells are skipped without working out their positions.
            if (kind != TKind::DateTime && kind != TKind::Variant)
                continue;
            const TCell c = Cell(static_cast<int>(i));
            if (kind == TKind::DateTime)
                std::launder(reinterpret_cast<const QDateTime*>(c.Data_))->~QDateTime();
            else
                std::launder(reinterpret_cast<const QVariant*>(c.Data_))->~QVariant();
        }
    }
    ::operator delete(Data_);
    // Cleared so that calling Free again does nothing.
    Data_ = nullptr;
}

size_t TPackedValues::BlockSize() const {
    if (!Data_)
        return 0;
    const quint32 header = Header();
    const size_t n = header >> kCountShift;
    // This points at offset slot n, the last one, which holds the block's end and so its size.
    const unsigned char* end = Data_ + kHeader + n * (size_t(1) << (header & kWidthMask));
    switch (header & kWidthMask) {
        case 0:
            return *end;
        case 1: {
            quint16 v;
            std::memcpy(&v, end, 2);
            return v;
        }
        default: {
            quint32 v;
            std::memcpy(&v, end, 4);
            return v;
        }
    }
}

std::vector<QVariant> TPackedValues::ToVector() const {
    const int n = Count();
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(Value(i));
    return out;
}

// ---- cells ------------------------------------------------------------------------------------

bool TPackedValues::TCell::IsNull() const {
    // A typed null is stored as a Variant, so that variant is asked; a NullText cell counts as not
    // null here.
    if (Kind_ == TKind::Null)
        return true;
    if (Kind_ == TKind::Variant)
        return std::launder(reinterpret_cast<const QVariant*>(Data_))->isNull();
    return false;
}

qint64 TPackedValues::TCell::Integer() const {
    // Only True and the integer kinds give a number; False, doubles, text and all other kinds give
    // 0.
    switch (Kind_) {
        case TKind::True:
            return 1;
        case TKind::Int:
        case TKind::LongLong:
            // A size of 0 reads as 0, the value SignedBytes stores in no bytes.
            return ReadSigned(Data_, Size_);
        default:
            return 0;
    }
}

double TPackedValues::TCell::Number() const {
    if (Kind_ != TKind::Double)
        return static_cast<double>(Integer());
    if (Size_ == 4) {
        float f;
        std::memcpy(&f, Data_, 4);
        // Widening a float is exact, so a double packed in 4 bytes returns unchanged.
        return f;
    }
    double d;
    std::memcpy(&d, Data_, 8);
    return d;
}

QStringView TPackedValues::TCell::Text(QString& scratch) const {
    // Utf16 text is viewed in place, without a copy, and stays valid only while the block does.
    if (Kind_ == TKind::Utf16)
        return QStringView(reinterpret_cast<const char16_t*>(Data_),
                           static_cast<qsizetype>(Size_ / 2));
    // NullText, Bytes and all other kinds give a null view.
    if (Kind_ != TKind::Latin1)
        return QStringView();
    if (Size_ == 0)
        return QStringView(u"", 0);  // empty, and not null as a null text is
    // Latin-1 bytes are widened into scratch, so the view lasts only as long as scratch is left
    // unchanged.
    scratch.resize(static_cast<qsizetype>(Size_));
    char16_t* to = reinterpret_cast<char16_t*>(scratch.data());
    for (size_t k = 0; k < Size_; ++k)
        to[k] = Data_[k];
    return QStringView(scratch);
}

void TPackedValues::TCell::AppendText(std::vector<char16_t>& out) const {
    if (Kind_ == TKind::Utf16) {
        const auto* from = reinterpret_cast<const char16_t*>(Data_);
        out.insert(out.end(), from, from + Size_ / 2);
    } else if (Kind_ == TKind::Latin1) {
        // Each unsigned byte widens to the char16_t code unit of the same value.
        out.insert(out.end(), Data_, Data_ + Size_);
    }
}

bool TPackedValues::TCell::SameAs(const TCell& other) const {
    // Objects are never reported the same, even when equal, since their bytes are not comparable;
    // different kinds or sizes differ too, so int 5 and long long 5 are not the same.
    if (Kind_ != other.Kind_ || Size_ != other.Size_ || Kind_ == TKind::DateTime ||
        Kind_ == TKind::Variant)
        return false;
    // NaN is never the same as itself, as in floating-point comparison.
    if (Kind_ == TKind::Double && std::isnan(Number()))
        return false;
    // Otherwise the bytes decide: 0.0 and -0.0, both stored as floats, differ in the sign byte and
    // are not the same.
    return Size_ == 0 || std::memcmp(Data_, other.Data_, Size_) == 0;
}

QVariant TPackedValues::TCell::Value() const {
    switch (Kind_) {
        case TKind::Null:
            return QVariant();
        case TKind::False:
            return QVariant(false);
        case TKind::True:
            return QVariant(true);
        case TKind::Int:
            // Int cells were packed from an int, so the narrowing gives that int back.
            return QVariant(static_cast<int>(ReadSigned(Data_, Size_)));
        case TKind::LongLong:
            return QVariant(static_cast<qlonglong>(ReadSigned(Data_, Size_)));
        case TKind::Double:
            return QVariant(Number());
        case TKind::Latin1:
            return QVariant(QString::fromLatin1(reinterpret_cast<const char*>(Data_),
                                                static_cast<qsizetype>(Size_)));
        case TKind::Utf16:
            return QVariant(
                QString(reinterpret_cast<const QChar*>(Data_), static_cast<qsizetype>(Size_ / 2)));
        case TKind::NullText:
            return QVariant(QString());
        case TKind::Bytes:
            return QVariant(
                QByteArray(reinterpret_cast<const char*>(Data_), static_cast<qsizetype>(Size_)));
        case TKind::DateTime:
            return QVariant(*std::launder(reinterpret_cast<const QDateTime*>(Data_)));
        case TKind::Variant:
            // The stored variant is copied out and the block keeps its own.
            return *std::launder(reinterpret_cast<const QVariant*>(Data_));
    }
    // Reached only for a kind byte outside the enumerators.
    return QVariant();
}
