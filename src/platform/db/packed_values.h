#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstddef>
#include <cstring>
#include <vector>

// The values of one row packed in one heap block: a row of many columns costs one
// allocation and about the bytes its values need, where a vector of variants costs 32 bytes
// a cell and one more block for each text.
//
// The block is a header word (the number of cells, the width of the offsets, whether any cell
// holds an object), the offset of each cell and of the end (1, 2 or 4 bytes each, as the size
// of the block needs), one kind byte a cell, then the cells. A cell holds:
//   - nothing for a null, false or true;
//   - an int or a qlonglong in as few little-endian bytes as it needs, sign-extended back;
//   - a double in 4 bytes when a float holds it exactly, else in 8;
//   - a text in one byte a character when every character is below U+0100, else in UTF-16
//     (aligned to 2 bytes so that it can be viewed in place);
//   - the bytes of a byte array;
//   - a QDateTime object, or for any other value the QVariant itself (aligned to 8 bytes),
//     destroyed with the block.
// Value(i) gives back a variant equal to the one stored, of the same type, with the same
// nullness (a null text stays a null text, an empty one empty).
class TPackedValues {
  public:
    enum class TKind : quint8 {
        Null,      // an invalid variant
        False,     // bool
        True,      // bool
        Int,       // int
        LongLong,  // qlonglong
        Double,    // double
        Latin1,    // a text of characters below U+0100
        Utf16,     // any other text
        NullText,  // a null QString
        Bytes,     // a QByteArray that is not null
        DateTime,  // a QDateTime object
        Variant,   // any other variant, as an object
    };

    // One cell, read where it is: filter, sort and locate look at numbers and texts without
    // making variants of them. Valid while its block is unchanged.
    class TCell {
      public:
        TKind Kind() const { return Kind_; }
        // Invalid, or a variant that says it is null.
        bool IsNull() const;
        // A text: Latin1, Utf16 or NullText.
        bool IsText() const {
            return Kind_ == TKind::Latin1 || Kind_ == TKind::Utf16 || Kind_ == TKind::NullText;
        }
        // A whole number (False, True, Int or LongLong), or any number (those and Double).
        bool IsInteger() const {
            return Kind_ == TKind::False || Kind_ == TKind::True || Kind_ == TKind::Int ||
                   Kind_ == TKind::LongLong;
        }
        bool IsNumber() const { return IsInteger() || Kind_ == TKind::Double; }
        // The value of a whole number (true is 1), else 0.
        qint64 Integer() const;
        // The value of a number, else 0.
        double Number() const;
        // The text of a text cell: a view of the block for UTF-16, else of `scratch`, which it
        // overwrites; a null view for a null text or any other cell. The view lasts while both
        // the block and `scratch` do and are not changed.
        QStringView Text(QString& scratch) const;
        // Appends the characters of a text cell to `out`.
        void AppendText(std::vector<char16_t>& out) const;
        QVariant Value() const;
        // Whether the two cells hold the same value in the same bytes, which makes their values
        // equal; false for objects and for a NaN, which equals nothing, whose values decide.
        bool SameAs(const TCell& other) const;

      private:
        friend class TPackedValues;
        TCell(const unsigned char* data, size_t size, TKind kind)
            : Data_(data), Size_(size), Kind_(kind) {}
        const unsigned char* Data_;
        size_t Size_;
        TKind Kind_;
    };

    TPackedValues() = default;
    TPackedValues(const QVariant* values, int count);
    explicit TPackedValues(const std::vector<QVariant>& values)
        : TPackedValues(values.data(), static_cast<int>(values.size())) {}
    TPackedValues(const TPackedValues& other);
    TPackedValues(TPackedValues&& other) noexcept : Data_(other.Data_) { other.Data_ = nullptr; }
    TPackedValues& operator=(const TPackedValues& other);
    TPackedValues& operator=(TPackedValues&& other) noexcept;
    ~TPackedValues() { Free(); }

    // The number of cells; 0 for a default-constructed one.
    int Count() const { return Data_ ? static_cast<int>(Header() >> kCountShift) : 0; }
    bool IsEmpty() const { return Count() == 0; }

    // A cell; a Null one for an index out of range.
    TCell Cell(int i) const;
    // The value of a cell; an invalid variant for an index out of range.
    QVariant Value(int i) const { return Cell(i).Value(); }
    std::vector<QVariant> ToVector() const;
    TKind Kind(int i) const { return Cell(i).Kind(); }
    // Whether the value is invalid or null, as QVariant says of it.
    bool IsNull(int i) const { return Cell(i).IsNull(); }
    // Whether the cell equals the value, as QVariant's == compares them.
    bool Equals(int i, const QVariant& value) const { return Value(i) == value; }
    // The bytes of the block.
    size_t BlockSize() const;

  private:
    // The header word: the width of the offsets (0: 1 byte, 1: 2, 2: 4), whether a cell holds
    // an object, and the number of cells above that.
    static constexpr quint32 kWidthMask = 3;
    static constexpr quint32 kObjects = 4;
    static constexpr int kCountShift = 3;
    static constexpr size_t kHeader = sizeof(quint32);
    // The alignment of each kind's cell, by kind.
    static constexpr unsigned char kAlign[] = {
        1, 1, 1, 1, 1, 1, 1, alignof(char16_t), 1, 1, alignof(QDateTime), alignof(QVariant)};
    static size_t Aligned(size_t pos, TKind kind) {
        const size_t align = kAlign[static_cast<size_t>(kind)];
        return (pos + align - 1) & ~(align - 1);
    }

    quint32 Header() const {
        quint32 header;
        std::memcpy(&header, Data_, kHeader);
        return header;
    }
    void Free();

    unsigned char* Data_ = nullptr;

    friend struct TPackedLayout;
};

inline TPackedValues::TCell TPackedValues::Cell(int i) const {
    if (!Data_ || i < 0)
        return {nullptr, 0, TKind::Null};
    const quint32 header = Header();
    const size_t n = header >> kCountShift;
    if (static_cast<size_t>(i) >= n)
        return {nullptr, 0, TKind::Null};
    const unsigned char* offsets = Data_ + kHeader;
    size_t start, end, width;
    // Cell i runs from offset i to offset i + 1, each of the block's offset width.
    const auto bounds = [&]<typename TOffset>(TOffset) {
        TOffset v[2];
        std::memcpy(v, offsets + sizeof(TOffset) * static_cast<size_t>(i), sizeof v);
        width = sizeof(TOffset);
        start = v[0];
        end = v[1];
    };
    switch (header & kWidthMask) {
        case 0:
            bounds(quint8());
            break;
        case 1:
            bounds(quint16());
            break;
        default:
            bounds(quint32());
            break;
    }
    const auto kind = static_cast<TKind>(offsets[(n + 1) * width + i]);
    start = Aligned(start, kind);
    return {Data_ + start, end - start, kind};
}
