/*
 * Keeps the rows of a query or table in memory so code and controls can browse, filter, sort, edit
 * and write them back. Rows live packed in a TRowStore that data sets may share; View_ lists the
 * store's rows that pass the filter, in sort order, and Cur_ indexes it. TField reads and writes
 * through the data set: edits go to Buffer_ until Post writes them into the row and marks it
 * Modified or Inserted, and UpdateBatch writes pending rows to the base table by rowid. Changes
 * reach controls through NotifyAll, TDataSource and TDataLink, and CheckBrowseMode posts or drops
 * a pending edit before moves and changes of filter or sort.
 */
#include "platform/db/client_data_set.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/jet_functions.h"
#include "platform/db/value_text.h"

// ---- field types ------------------------------------------------------------------------------

TFieldType FieldTypeOfColumn(const TColumnType& type) {
    // Single and double both become ftFloat, and the decimal kinds become ftBCD. A type not listed
    // is ftUnknown, which Converted treats as text and ValueKindName calls a text value.
    switch (type.AdoType) {
        case adSmallInt:
            return ftSmallint;
        case adInteger:
            return ftInteger;
        case adUnsignedTinyInt:
            return ftWord;
        case adBigInt:
            return ftLargeint;
        case adSingle:
        case adDouble:
            return ftFloat;
        case adCurrency:
            return ftCurrency;
        case adDecimal:
        case adNumeric:
        case adVarNumeric:
            return ftBCD;
        case adBoolean:
            return ftBoolean;
        case adDBDate:
            return ftDate;
        case adDBTime:
            return ftTime;
        case adDate:
        case adDBTimeStamp:
            return ftDateTime;
        case adChar:
        case adVarChar:
            return ftString;
        case adWChar:
        case adVarWChar:
            return ftWideString;
        case adLongVarChar:
        case adLongVarWChar:
            return ftMemo;
        case adGUID:
            return ftGuid;
        case adBinary:
        case adVarBinary:
            return ftVarBytes;
        case adLongVarBinary:
            return ftBlob;
        default:
            return ftUnknown;
    }
}

namespace {

// An invalid variant and a null one of any type both count as null.
bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Compares two values of one field: null first, numbers as numbers, texts as text
// columns compare, dates in time order.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = true) {
    // The result is always -1, 0 or 1. caseInsensitive matters only when both sides are text.
    // Example: "10" against 9 parses as 10 and gives 1, while "abc" against 9 compares the texts
    // "abc" and "9".
    const bool na = IsNullValue(a), nb = IsNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString || tb == QMetaType::QString) {
        if (ta == QMetaType::QString && tb == QMetaType::QString) {
            if (caseInsensitive)
                return JetCompareText(a.toString(), b.toString());
            const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // A text against a number: as numbers when the text is one.
        bool ok = false;
        const double x =
            ta == QMetaType::QString ? a.toString().trimmed().toDouble(&ok) : a.toDouble(&ok);
        bool ok2 = false;
        const double y =
            tb == QMetaType::QString ? b.toString().trimmed().toDouble(&ok2) : b.toDouble(&ok2);
        if (ok && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
        return JetCompareText(a.toString(), b.toString());
    }
    if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Integers and booleans compare as 64-bit integers, true counting as 1. Any other pair falls
    // to the double comparison below.
    if ((ta == QMetaType::Int || ta == QMetaType::LongLong || ta == QMetaType::Bool) &&
        (tb == QMetaType::Int || tb == QMetaType::LongLong || tb == QMetaType::Bool)) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A row id as the database gives it, an int or a qlonglong, read without QVariant's general
// conversion: every row read has one.
qint64 RowIdOf(const QVariant& v) {
    // Reads QVariant's internal data through data_ptr to take an int or qlonglong without a
    // conversion. A null variant and any other type go through toLongLong.
    const QVariant::Private& d = v.data_ptr();
    if (const QtPrivate::QMetaTypeInterface* type = d.typeInterface(); type && !d.is_null) {
        const int id = QMetaType(type).id();
        if (id == QMetaType::Int)
            return *static_cast<const int*>(v.constData());
        if (id == QMetaType::LongLong)
            return *static_cast<const qlonglong*>(v.constData());
    }
    return v.toLongLong();
}

// LIKE of ADO filters and of partial keys: "%" or "*" for any run, "_" or "?" for one.
bool LikeMatch(QStringView text, QStringView pattern) {
    // Matching is case-insensitive, and a mismatch after a wildcard retries one character further
    // on. Example: "abcbd" against "a%bd" lets % absorb "bc" after two retries and matches. There
    // is no escape for a literal % or _, and empty text matches only a pattern of wildcards.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'_' || pattern[p] == u'?' ||
             QChar(pattern[p]).toCaseFolded() == QChar(text[t]).toCaseFolded())) {
            ++t;
            ++p;
        } else if (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Wildcards left at the end of the pattern match the empty rest of the text.
    while (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*'))
        ++p;
    return p == pattern.size();
}

// What a value of the type is called in a message ("不是字段“面积”的有效数值").
QString ValueKindName(TFieldType t) {
    // Integer types, then the other numeric types, booleans and date types each get their own
    // word. Anything else is called a text value.
    switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
            return QStringLiteral("整数值");
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return QStringLiteral("数值");
        case ftBoolean:
            return QStringLiteral("逻辑值");
        case ftDate:
        case ftTime:
        case ftDateTime:
            return QStringLiteral("日期值");
        default:
            return QStringLiteral("文本值");
    }
}

}  // namespace

// ---- TField -------------------------------------------------------------------------------------

TField::TField(TClientDataSet* dataSet, int index, QString name, TFieldType type,
               const TColumnType& column)
    : DataSet_(dataSet),
      Index_(index),
      FieldName_(std::move(name)),
      DataType_(type),
      Column_(column) {}

void TField::Attach(int index, const TColumnInfo& column) {
    // Every setting goes back to its default before the field is bound to its new column, so
    // nothing set for the earlier column carries over.
    static_cast<TFieldSettings&>(*this) = TFieldSettings();
    Required = !column.Nullable;
    Index_ = index;
    FieldName_ = column.Name;
    DataType_ = FieldTypeOfColumn(column.Type);
    Column_ = column.Type;
}

void TField::CheckAttached() const {
    // A negative index marks a field not bound to a column; every read and write of its value
    // stops here and never reads another column.
    if (Index_ < 0)
        throw EDatabaseError(
            QStringLiteral("字段“%1”已不在数据集中：数据集重新打开后没有这一列。").arg(FieldName_));
}

QVariant TField::Value() const {
    // During Edit or Insert this is the buffer, otherwise the current row; with no current row it
    // is null.
    CheckAttached();
    return DataSet_->CurrentValue(Index_);
}
QVariant TField::OldValue() const {
    // Null while inserting and for a row that was inserted, since such rows have no value read
    // from the table.
    CheckAttached();
    return DataSet_->OriginalValue(Index_);
}
bool TField::IsNull() const {
    return IsNullValue(Value());
}

QString FieldValueText(const QVariant& v, TFieldType type) {
    // A date-time shows as its date alone in a date field, or in a date-time field when its time
    // is midnight. A time field shows only the time.
    if (IsNullValue(v))
        return QString();
    switch (v.typeId()) {
        case QMetaType::Double:
            return JetNumberText(v.toDouble());
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (type == ftDate || (dt.time() == QTime(0, 0) && type != ftTime))
                return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
            if (type == ftTime)
                return dt.time().toString(QStringLiteral("HH:mm:ss"));
            return JetDateText(dt);
        }
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return v.toString();
    }
}

QString TField::AsString() const {
    return FieldValueText(Value(), DataType_);
}

int TField::AsInteger() const {
    // Null gives 0 and true gives -1. Text is trimmed and parsed as a number, then rounded with
    // nearbyint, which in the default rounding mode takes halves to even: "2.5" gives 2 and "3.5"
    // gives 4. A magnitude beyond 2147483647 throws.
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || std::fabs(d) > 2147483647.0)
        throw EDatabaseError(QStringLiteral("“%1”不是有效的整数值").arg(v.toString()));
    return static_cast<int>(std::nearbyint(d));
}

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    // No check is made here: a value that does not convert gets QVariant's own result, which is 0.
    return IsNullValue(v) ? 0 : v.toLongLong();
}

double TField::AsFloat() const {
    // Null gives 0.0; text that does not parse as a number throws instead of giving 0.
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0.0;
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("“%1”不是有效的数值").arg(v.toString()));
    return d;
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    // Null is false.
    return !IsNullValue(v) && v.toBool();
}

QDateTime TField::AsDateTime() const {
    // A value that is not a date-time is read from its text by JetDateFromText.
    const QVariant v = Value();
    if (IsNullValue(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return JetDateFromText(v.toString());
}

QVariant TField::Converted(const QVariant& value) const {
    // SetValue and Locate both convert through here. The fail lambda returns a QVariant only in
    // type, so each branch can return it; it always throws the field's message.
    if (IsNullValue(value))
        return QVariant();
    const auto fail = [&]() -> QVariant {
        throw EDatabaseError(InvalidValueText(value.toString()));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (DataType_) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint: {
            // Blank text in a numeric field becomes null rather than an error.
            if (isText && value.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const double d =
                isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return fail();
            // Example: " 12.6 " for ftInteger parses as 12.6 and rounds to the int 13.
            const double r = std::nearbyint(d);
            if (DataType_ == ftLargeint) {
                // 9.2e18 lies just under the 64-bit limit, so the cast to qlonglong stays in
                // range.
                if (std::fabs(r) > 9.2e18)
                    return fail();
                return QVariant(static_cast<qlonglong>(r));
            }
            // Only the int range is tested here; the smallint and word ranges are checked by Post.
            if (std::fabs(r) > 2147483647.0)
                return QVariant(r);  // kept; the post reports the overflow
            return QVariant(static_cast<int>(r));
        }
        case ftFloat:
        case ftCurrency:
        case ftBCD: {
            if (isText && value.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const double d =
                isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
            if (!ok)
                return fail();
            return QVariant(d);
        }
        case ftBoolean:
            if (isText) {
                const QString t = value.toString().trimmed();
                // True is "true", "-1" or "1" and false is "false" or "0", with case ignored for
                // the words. Blank text is null, and anything else fails.
                if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"-1" || t == u"1")
                    return QVariant(true);
                if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0")
                    return QVariant(false);
                if (t.isEmpty())
                    return QVariant();
                return fail();
            }
            return QVariant(value.toBool());
        case ftDate:
        case ftTime:
        case ftDateTime: {
            if (value.typeId() == QMetaType::QDateTime)
                return value;
            if (value.typeId() == QMetaType::QDate)
                return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
            if (value.typeId() == QMetaType::QTime)
                return QVariant(QDateTime(QDate(1899, 12, 30), value.toTime()));
            if (isText) {
                const QString t = value.toString().trimmed();
                if (t.isEmpty())
                    return QVariant();
                QDateTime dt = JetDateFromText(t);
                // Text JetDateFromText cannot read is tried once more as a bare HH:mm:ss time.
                if (!dt.isValid()) {
                    const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
                    if (tm.isValid())
                        dt = QDateTime(QDate(1899, 12, 30), tm);
                }
                if (!dt.isValid())
                    return fail();
                return QVariant(dt);
            }
            return fail();
        }
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
            return QVariant(value.toByteArray());
        default:
            // Text and unknown types keep doubles and date-times in the same text forms that
            // FieldValueText shows.
            if (value.typeId() == QMetaType::Double)
                return QVariant(JetNumberText(value.toDouble()));
            if (value.typeId() == QMetaType::QDateTime)
                return QVariant(JetDateText(value.toDateTime()));
            return QVariant(value.toString());
    }
}

QString TField::InvalidValueText(const QString& text) const {
    return QStringLiteral("“%1”不是字段“%2”的有效%3")
        .arg(text, DisplayName(), ValueKindName(DataType_));
}

void TField::SetValue(const QVariant& value) {
    // The value is converted before WriteValue, so a failed conversion throws without starting an
    // edit.
    CheckAttached();
    DataSet_->WriteValue(Index_, Converted(value));
}

void TField::SetAsString(const QString& text) {
    SetValue(QVariant(text));
}

// ---- data links and sources
// ----------------------------------------------------------------------

TDataLink::~TDataLink() {
    // Leaving the source also removes this link from the source's list, so the source never calls
    // a destroyed link.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source) {
    // Setting the source already held does nothing and sends no notice. Any other change,
    // including to null, calls ActiveChanged.
    if (Source_ == source)
        return;
    if (Source_) {
        auto& links = Source_->Links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    Source_ = source;
    if (Source_)
        Source_->Links_.push_back(this);
    ActiveChanged();
}

TClientDataSet* TDataLink::DataSet() const {
    return Source_ ? Source_->DataSet() : nullptr;
}

TDataSource::TDataSource(TClientDataSet* dataSet) {
    // Registers with the data set at once, so the new source hears its events from then on.
    SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
    // Leaves the data set first, which still tells every link Active, then detaches each link. The
    // list is copied because SetDataSource erases from Links_ during the loop.
    SetDataSet(nullptr);
    for (TDataLink* link : std::vector<TDataLink*>(Links_))
        link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
    // The old data set drops this source and the new one adds it, and links hear Active even when
    // the new data set is null.
    if (DataSet_ == dataSet)
        return;
    if (DataSet_)
        DataSet_->RemoveDataSource(this);
    DataSet_ = dataSet;
    if (DataSet_)
        DataSet_->AddDataSource(this);
    Notify(TEvent::Active);
}

void TDataSource::Notify(TEvent event, TField* field, int distance) {
    // A disabled source passes on only UpdateData, so a post still collects what controls hold.
    // The list is copied so a handler may attach or detach links.
    if (!Enabled && event != TEvent::UpdateData)
        return;
    for (TDataLink* link : std::vector<TDataLink*>(Links_)) {
        switch (event) {
            case TEvent::Active:
                link->ActiveChanged();
                break;
            case TEvent::Changed:
                link->DataSetChanged();
                break;
            case TEvent::Scrolled:
                link->DataSetScrolled(distance);
                break;
            case TEvent::Record:
                link->RecordChanged(field);
                break;
            case TEvent::Editing:
                link->EditingChanged();
                break;
            case TEvent::Layout:
                link->LayoutChanged();
                break;
            case TEvent::UpdateData:
                link->UpdateData();
                break;
        }
    }
}

// ---- filters
// -------------------------------------------------------------------------------------

struct TClientDataSet::TFilterNode {
    enum class TKind { And, Or, Compare } Kind = TKind::Compare;
    // The terms of an And or an Or, in order: a chain of any length is one node, so that only
    // parentheses make the tree deeper.
    std::vector<std::shared_ptr<TFilterNode>> Items;
    // Field holds the column index at parse time, so the tree is valid only for the field layout
    // it was parsed against.
    int Field = -1;
    QString Op;
    QVariant Value;  // null for NULL
    // What a row's cell is compared with, worked out once: the operator, and a number's value.
    enum class TOp { Eq, Ne, Lt, Gt, Le, Ge, Like } OpCode = TOp::Eq;
    enum class TLiteral { Null, Integer, Number, Text, Other } Literal = TLiteral::Null;
    qint64 Integer = 0;
    double Number = 0;

    void Prepare() {
        // An operator text not in the table leaves OpCode at Eq; the parser makes only these
        // seven.
        static const std::pair<const char16_t*, TOp> kOps[] = {
            {u"=", TOp::Eq},  {u"<>", TOp::Ne}, {u"<", TOp::Lt},     {u">", TOp::Gt},
            {u"<=", TOp::Le}, {u">=", TOp::Ge}, {u"LIKE", TOp::Like}};
        for (const auto& [text, op] : kOps)
            if (Op == QStringView(text))
                OpCode = op;
        // Integers and booleans fill both Integer and Number, so integer cells compare exactly and
        // floating cells as doubles. Date-times fall into Other.
        switch (IsNullValue(Value) ? QMetaType::UnknownType : Value.typeId()) {
            case QMetaType::UnknownType:
                Literal = TLiteral::Null;
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                Literal = TLiteral::Integer;
                Integer = Value.toLongLong();
                Number = Value.toDouble();
                break;
            case QMetaType::Double:
                Literal = TLiteral::Number;
                Number = Value.toDouble();
                break;
            case QMetaType::QString:
                Literal = TLiteral::Text;
                break;
            default:
                Literal = TLiteral::Other;
                break;
        }
    }
};

namespace {

// A recursive-descent parser: an OR chain of AND chains of factors, where a factor is a
// parenthesised expression or a field, an operator and a literal. AND binds tighter: "a=1 OR b=2
// AND c=3" gives Or[a=1, And[b=2, c=3]].
class TFilterParser {
  public:
    using TNode = std::shared_ptr<void>;
    TFilterParser(const QString& text, const TClientDataSet& ds) : Text_(text), Ds_(ds) {}

    template <typename TNodeT>
    std::shared_ptr<TNodeT> Parse() {
        // The whole text must be used: anything left after the expression fails at its position.
        auto n = Or<TNodeT>();
        SkipBlanks();
        if (P_ < Text_.size())
            Fail();
        return n;
    }

  private:
    // Only a reference is held, so the text must outlive the parser; each use builds and runs the
    // parser within one expression.
    const QString& Text_;
    const TClientDataSet& Ds_;
    qsizetype P_ = 0;
    int Depth_ = 0;

    // Parentheses nest at most this deep.
    static constexpr int kMaxDepth = 256;

    // P_ is zero-based, so the position reported counts from 1.
    [[noreturn]] void Fail() const {
        throw EDatabaseError(
            QStringLiteral("过滤条件“%1”无法识别（位置 %2）。").arg(Text_).arg(P_ + 1));
    }
    void SkipBlanks() {
        while (P_ < Text_.size() && Text_[P_].isSpace())
            ++P_;
    }
    // Case is ignored, and the word must not run on into a name: "ANDY=1" does not read as AND
    // followed by "Y=1". Near the end, mid returns less text and the comparison fails.
    bool Keyword(const char* kw) {
        SkipBlanks();
        const QLatin1String k(kw);
        if (Text_.mid(P_, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = P_ + k.size();
        if (end < Text_.size() && (Text_[end].isLetterOrNumber() || Text_[end] == u'_'))
            return false;
        P_ = end;
        return true;
    }
    bool Char(QChar c) {
        SkipBlanks();
        if (P_ < Text_.size() && Text_[P_] == c) {
            ++P_;
            return true;
        }
        return false;
    }

    // Terms joined by a keyword: one node for the whole chain, or the term alone.
    template <typename TNodeT, typename F>
    std::shared_ptr<TNodeT> Chain(const char* keyword, typename TNodeT::TKind kind, F term) {
        // A single term comes back as it is, so no node holds just one item. "a=1 AND b=2 AND c=3"
        // becomes one And node with three items.
        auto first = term();
        if (!Keyword(keyword))
            return first;
        auto n = std::make_shared<TNodeT>();
        n->Kind = kind;
        n->Items.push_back(first);
        do
            n->Items.push_back(term());
        while (Keyword(keyword));
        return n;
    }
    template <typename TNodeT>
    std::shared_ptr<TNodeT> Or() {
        return Chain<TNodeT>("OR", TNodeT::TKind::Or, [this] { return And<TNodeT>(); });
    }
    template <typename TNodeT>
    std::shared_ptr<TNodeT> And() {
        return Chain<TNodeT>("AND", TNodeT::TKind::And, [this] { return Factor<TNodeT>(); });
    }
    template <typename TNodeT>
    std::shared_ptr<TNodeT> Factor() {
        if (Char(u'(')) {
            // Each parenthesis recurses through Or, And and Factor, so the depth limit also bounds
            // the stack a filter text can use.
            if (Depth_ >= kMaxDepth)
                throw EDatabaseError(
                    QStringLiteral("过滤条件的括号嵌套超过 %1 层。").arg(kMaxDepth));
            ++Depth_;
            auto n = Or<TNodeT>();
            --Depth_;
            if (!Char(u')'))
                Fail();
            return n;
        }
        auto n = std::make_shared<TNodeT>();
        n->Field = FieldName();
        SkipBlanks();
        // Two-character operators are tried first, so "<=" is not read as "<" followed by a
        // literal "=".
        static const char* const kOps[] = {"<=", ">=", "<>", "=", "<", ">"};
        for (const char* op : kOps) {
            if (Text_.mid(P_, qsizetype(strlen(op))) == QLatin1String(op)) {
                n->Op = QLatin1String(op);
                P_ += qsizetype(strlen(op));
                break;
            }
        }
        if (n->Op.isEmpty()) {
            if (Keyword("LIKE"))
                n->Op = QStringLiteral("LIKE");
            else
                Fail();
        }
        n->Value = Literal();
        // LIKE takes only a quoted text: "Name LIKE 5" fails, since an unquoted number parses as a
        // number.
        if (n->Op == u"LIKE" && n->Value.typeId() != QMetaType::QString)
            Fail();
        // NULL goes only with = or <>: "x > NULL" fails. Prepare keeps the operator, and Matches
        // turns the two cases into null tests.
        if (IsNullValue(n->Value) && n->Op != u"=" && n->Op != u"<>")
            Fail();
        n->Prepare();
        return n;
    }
    // A bracketed name may hold any character but ']', spaces included; a bare name is letters,
    // digits and underscores. An empty or unknown name fails.
    int FieldName() {
        SkipBlanks();
        QString name;
        if (P_ < Text_.size() && Text_[P_] == u'[') {
            const qsizetype end = Text_.indexOf(u']', P_);
            if (end < 0)
                Fail();
            name = Text_.mid(P_ + 1, end - P_ - 1);
            P_ = end + 1;
        } else {
            const qsizetype start = P_;
            while (P_ < Text_.size() && (Text_[P_].isLetterOrNumber() || Text_[P_] == u'_'))
                ++P_;
            name = Text_.mid(start, P_ - start);
        }
        TField* f = name.isEmpty() ? nullptr : Ds_.FindField(name);
        if (!f)
            Fail();
        return f->Index();
    }
    // A quote inside a quoted text is doubled: 'O''Brien' gives O'Brien. A #…# literal must read
    // as a date-time.
    QVariant Literal() {
        SkipBlanks();
        if (P_ >= Text_.size())
            Fail();
        const QChar c = Text_[P_];
        if (c == u'\'' || c == u'"') {
            QString v;
            ++P_;
            for (;;) {
                if (P_ >= Text_.size())
                    Fail();
                if (Text_[P_] == c) {
                    if (P_ + 1 < Text_.size() && Text_[P_ + 1] == c) {
                        v += c;
                        P_ += 2;
                        continue;
                    }
                    ++P_;
                    break;
                }
                v += Text_[P_++];
            }
            return QVariant(v);
        }
        if (c == u'#') {
            const qsizetype end = Text_.indexOf(u'#', P_ + 1);
            if (end < 0)
                Fail();
            const QDateTime dt = JetDateFromText(Text_.mid(P_ + 1, end - P_ - 1));
            if (!dt.isValid())
                Fail();
            P_ = end + 1;
            return QVariant(dt);
        }
        if (Keyword("NULL"))
            return QVariant();
        const qsizetype start = P_;
        if (c == u'-' || c == u'+')
            ++P_;
        while (P_ < Text_.size() && (Text_[P_].isDigit() || Text_[P_] == u'.'))
            ++P_;
        bool ok = false;
        const double d = Text_.mid(start, P_ - start).toDouble(&ok);
        if (!ok)
            Fail();
        // 9e15 is below 2^53, so such a double holds the integer exactly before the cast. "42"
        // gives the integer 42 and "2.5" the double 2.5.
        if (d == std::trunc(d) && std::fabs(d) < 9e15)
            return QVariant(static_cast<qlonglong>(d));
        return QVariant(d);
    }
};

}  // namespace

// ---- TClientDataSet
// -------------------------------------------------------------------------------

TClientDataSet::TClientDataSet() : Store_(std::make_shared<TRowStore>()) {}

TClientDataSet::~TClientDataSet() {
    // Sources are detached from a copy of the list, since SetDataSet removes each one from
    // Sources_.
    for (TDataSource* s : std::vector<TDataSource*>(Sources_))
        s->SetDataSet(nullptr);
}

const QString& TClientDataSet::BaseTable() const {
    return Store_->BaseTable;
}

namespace {

// The column of a query's rows named "__rowid", which holds the rows' ids in their base table
// and is no field; -1 when there is none.
int RowIdColumnOf(const QList<TColumnInfo>& columns) {
    // Matched without regard to case; when several columns carry the name, the last one is taken.
    int found = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].Name.compare(u"__rowid", Qt::CaseInsensitive) == 0)
            found = c;
    return found;
}

// Packs a row of a query into the store. The row id stands first in the rows of OpenTable:
// the values after it are packed where they are; a row id elsewhere has them gathered first.
void PackRow(TRowStore& store, QVariant* cells, int n, int rowIdColumn,
             std::vector<QVariant>& gathered) {
    // Example: five cells with the row id at 0 pack cells 1 to 4 in place. With the row id at 2,
    // cells 0, 1, 3 and 4 are moved into gathered, which is reused from row to row. A row with no
    // row id column keeps TRow's default id.
    auto row = std::make_shared<TRow>();
    if (rowIdColumn < 0) {
        row->Values = TPackedValues(cells, n);
    } else {
        row->RowId = RowIdOf(cells[rowIdColumn]);
        if (rowIdColumn == 0 || rowIdColumn == n - 1) {
            row->Values = TPackedValues(cells + (rowIdColumn == 0 ? 1 : 0), n - 1);
        } else {
            gathered.clear();
            for (int c = 0; c < n; ++c)
                if (c != rowIdColumn)
                    gathered.push_back(std::move(cells[c]));
            row->Values = TPackedValues(gathered);
        }
    }
    store.Rows.push_back(std::move(row));
}

// The columns of the store, and its base table: the one given, else the first column's.
void SetColumns(TRowStore& store, const QList<TColumnInfo>& columns, int rowIdColumn,
                const QString& baseTable) {
    // The row id column is left out, so field index i is packed value i.
    for (int c = 0; c < columns.size(); ++c)
        if (c != rowIdColumn)
            store.Columns.append(columns[c]);
    store.BaseTable = baseTable;
    if (store.BaseTable.isEmpty()) {
        for (const TColumnInfo& col : store.Columns) {
            if (!col.BaseTable.isEmpty()) {
                store.BaseTable = col.BaseTable;
                break;
            }
        }
    }
}

}  // namespace

void TClientDataSet::Open(TRecordSet rows, const QString& baseTable) {
    auto store = std::make_shared<TRowStore>();
    const int n = rows.ColumnCount();
    const int rowIdColumn = RowIdColumnOf(rows.Columns());
    const int count = rows.RowCount();
    store->Rows.reserve(count);
    // Cells are stored row after row: with three columns, row 2 is cells 6 to 8.
    std::vector<QVariant>& cells = rows.Cells();
    std::vector<QVariant> gathered;
    for (int r = 0; r < count; ++r) {
        QVariant* cell = cells.data() + static_cast<size_t>(r) * n;
        PackRow(*store, cell, n, rowIdColumn, gathered);
        // The variants are let go as their row is packed, while they are at hand.
        for (int c = 0; c < n; ++c)
            cell[c] = QVariant();
    }
    SetColumns(*store, rows.Columns(), rowIdColumn, baseTable);
    // Nothing of the current data set changes until the new store is complete.
    OpenStore(std::move(store));
}

void TClientDataSet::OpenTable(TDatabase& db, const QString& table, const QString& where,
                               const QVariantList& params, const QString& orderBy) {
    // Only the table name is checked. where and orderBy are SQL text appended as they are, and
    // values belong in params.
    CheckIdentifier(table);
    // The row id is selected as the first column, so PackRow packs each row without gathering.
    QString sql = QStringLiteral("select rowid as [__rowid], * from [%1]").arg(table);
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + where;
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    // The rows are packed as they are read, never held as variants all at once; a query that
    // fails leaves the data set as it was.
    auto store = std::make_shared<TRowStore>();
    int rowIdColumn = -2;  // not looked for yet
    std::vector<QVariant> gathered;
    const QList<TColumnInfo> columns = db.QueryEach(
        sql, params, [&](const QList<TColumnInfo>& columns, std::vector<QVariant>& values) {
            // The row id column is found on the first row only. With no rows it stays unknown,
            // which is why SetColumns looks again in the columns returned.
            if (rowIdColumn == -2)
                rowIdColumn = RowIdColumnOf(columns);
            PackRow(*store, values.data(), static_cast<int>(values.size()), rowIdColumn, gathered);
        });
    store->Rows.shrink_to_fit();
    SetColumns(*store, columns, RowIdColumnOf(columns), table);
    OpenStore(std::move(store));
}

void TClientDataSet::OpenStore(std::shared_ptr<TRowStore> store) {
    // Close resets the filter tree and sort keys but keeps their texts and Filtered_, so
    // BuildFields can rebuild both against the new columns.
    Close();
    Store_ = std::move(store);
    BuildFields();
    State_ = TDataSetState::Browse;
    Rebuild(nullptr);
    // The cursor goes to the first row without a post or scroll events; AfterOpen comes after the
    // Active notice.
    MoveTo(View_.empty() ? -1 : 0, false);
    NotifyAll(TDataSource::TEvent::Active);
    Fire(AfterOpen);
}

void TClientDataSet::CreateDataSet(const QList<TColumnInfo>& columns) {
    // Starts an empty store with the given columns. Unlike OpenStore, it fires no AfterOpen.
    Close();
    auto store = std::make_shared<TRowStore>();
    store->Columns = columns;
    Store_ = std::move(store);
    BuildFields();
    State_ = TDataSetState::Browse;
    Rebuild(nullptr);
    MoveTo(-1, false);
    NotifyAll(TDataSource::TEvent::Active);
}

void TClientDataSet::ShareRowsOf(const TClientDataSet& source) {
    Close();
    // Both data sets now hold one TRowStore: a post, delete or UpdateBatch through either changes
    // the same rows. Each keeps its own view, cursor, filter and sort, and field settings are
    // copied by position.
    Store_ = source.Store_;
    BuildFields();
    for (int i = 0; i < FieldCount() && i < source.FieldCount(); ++i)
        Fields_[i]->AssignSettings(*source.Field(i));
    State_ = TDataSetState::Browse;
    Rebuild(nullptr);
    MoveTo(View_.empty() ? -1 : 0, false);
    NotifyAll(TDataSource::TEvent::Active);
}

void TClientDataSet::Close() {
    // Closing an inactive data set does nothing.
    if (State_ == TDataSetState::Inactive)
        return;
    State_ = TDataSetState::Inactive;
    View_.clear();
    // Fields are detached, not destroyed, and kept in Detached_ so a later opening can reuse them.
    DetachFields();
    Buffer_.clear();
    Cur_ = -1;
    Bof_ = Eof_ = true;
    Store_ = std::make_shared<TRowStore>();
    FilterTree_.reset();
    SortKeys_.clear();
    NotifyAll(TDataSource::TEvent::Active);
}

void TClientDataSet::DetachFields() {
    // Fields are moved in reverse, so Detached_ ends with the last field first and the first field
    // last.
    for (auto it = Fields_.rbegin(); it != Fields_.rend(); ++it) {
        (*it)->Detach();
        Detached_.push_back(std::move(*it));
    }
    Fields_.clear();
}

void TClientDataSet::BuildFields() {
    DetachFields();
    // A column takes the field object of its name, that of the last opening first: a caller
    // that holds a field goes on with the column after a re-read. The columns of a re-read
    // mostly come as before, so the field in the same place is tried first.
    const size_t detached = Detached_.size();
    for (int i = 0; i < Store_->Columns.size(); ++i) {
        const TColumnInfo& c = Store_->Columns[i];
        const auto same = [&c](const std::unique_ptr<TField>& f) {
            return f && f->FieldName().compare(c.Name, Qt::CaseInsensitive) == 0;
        };
        std::unique_ptr<TField> f;
        // With the layout unchanged, column i's old field sits at detached-1-i: with three old
        // fields, column 0 looks at Detached_[2]. The index is read only when i < detached.
        const size_t guess = detached - 1 - static_cast<size_t>(i);
        if (static_cast<size_t>(i) < detached && same(Detached_[guess])) {
            f = std::move(Detached_[guess]);
        } else {
            // Otherwise the newest detached field of the same name is searched from the end.
            const auto it = std::find_if(Detached_.rbegin(), Detached_.rend(), same);
            if (it != Detached_.rend())
                f = std::move(*it);
        }
        if (f)
            f->Attach(i, c);
        else
            f = std::make_unique<TField>(this, i, c.Name, FieldTypeOfColumn(c.Type), c.Type);
        // Set here for new fields too, since only Attach sets it from the column.
        f->Required = !c.Nullable;
        Fields_.push_back(std::move(f));
    }
    // Each field taken above left a null slot. Fields no column claimed stay owned in Detached_,
    // so a pointer a caller holds to one does not dangle.
    std::erase(Detached_, nullptr);
    // A filter and a sort name fields; keep them when the fields are the same.
    if (!FilterText_.isEmpty()) {
        // A filter naming a column that is gone no longer parses. The tree is dropped, so every
        // row shows while FilterText_ is kept.
        try {
            FilterTree_ = TFilterParser(FilterText_, *this).Parse<TFilterNode>();
        } catch (const EDatabaseError&) {
            FilterTree_.reset();
        }
    }
    if (!SortText_.isEmpty()) {
        const QString sort = SortText_;
        SortKeys_.clear();
        try {
            // SetSort rebuilds SortKeys_ from the text; when a sort column is gone, the text is
            // cleared and rows keep store order.
            SetSort(sort);
        } catch (const EDatabaseError&) {
            SortText_.clear();
        }
    }
}

TField* TClientDataSet::FindField(const QString& name) const {
    // Names mostly come spelt as the table spells them, which is the cheaper comparison.
    for (const auto& f : Fields_) {
        // With two fields whose names differ only in case, the exact spelling wins.
        if (f->FieldName() == name)
            return f.get();
    }
    for (const auto& f : Fields_) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField* TClientDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("数据集中没有字段“%1”。").arg(name));
    return f;
}

// ---- the view
// -------------------------------------------------------------------------------------

bool TClientDataSet::Matches(const TRow& row) const {
    if (row.Status == TUpdateStatus::Deleted)
        return false;
    if (!Filtered_ || !FilterTree_)
        return true;
    using TNode = TFilterNode;
    // A text is looked at in its row, and a number compared as a number, without a variant
    // made of either; other values compare as variants.
    static thread_local QString scratch;
    // scratch is passed to Text as storage for the view it returns, one per thread; the view is
    // used before the next call.
    const auto eval = [&row](const auto& self, const TNode& n) -> bool {
        switch (n.Kind) {
            case TNode::TKind::And:
                return std::all_of(n.Items.begin(), n.Items.end(),
                                   [&](const auto& item) { return self(self, *item); });
            case TNode::TKind::Or:
                return std::any_of(n.Items.begin(), n.Items.end(),
                                   [&](const auto& item) { return self(self, *item); });
            case TNode::TKind::Compare:
                break;
        }
        const TPackedValues::TCell cell = row.Values.Cell(n.Field);
        // A NULL literal tests only nullness. A null cell fails every other comparison, <>
        // included: "x <> 5" leaves out rows where x is null.
        if (n.Literal == TNode::TLiteral::Null)
            return n.OpCode == TNode::TOp::Eq ? cell.IsNull() : !cell.IsNull();
        if (cell.IsNull())
            return false;
        int c;
        if (cell.Kind() == TPackedValues::TKind::Latin1 ||
            cell.Kind() == TPackedValues::TKind::Utf16) {
            const QStringView text = cell.Text(scratch);
            if (n.OpCode == TNode::TOp::Like)
                return LikeMatch(text, *static_cast<const QString*>(n.Value.constData()));
            // A number literal against a text cell goes through CompareValues, which compares as
            // numbers when the text parses: a cell "10" is greater than 5.
            c = n.Literal == TNode::TLiteral::Text
                    ? JetCompareText(text, *static_cast<const QString*>(n.Value.constData()))
                    : CompareValues(QVariant(text.toString()), n.Value);
        } else if (cell.IsInteger() && n.Literal == TNode::TLiteral::Integer) {
            // An integer cell against an integer literal compares as 64-bit integers, without a
            // detour through double.
            const qint64 x = cell.Integer();
            c = x < n.Integer ? -1 : (x > n.Integer ? 1 : 0);
        } else if (cell.IsNumber() && (n.Literal == TNode::TLiteral::Integer ||
                                       n.Literal == TNode::TLiteral::Number)) {
            const double x = cell.Number();
            c = x < n.Number ? -1 : (x > n.Number ? 1 : 0);
        } else {
            const QVariant v = cell.Value();
            if (n.OpCode == TNode::TOp::Like)
                return LikeMatch(v.toString(), n.Value.toString());
            QVariant literal = n.Value;
            // A date-time cell against a quoted text reads the text as a date-time first, so a
            // date can be written in quotes as well as between # signs.
            if (v.typeId() == QMetaType::QDateTime && literal.typeId() == QMetaType::QString)
                literal = QVariant(JetDateFromText(literal.toString()));
            c = CompareValues(v, literal);
        }
        // LIKE never gets here: its literal is text, so it returns in the text branch or the last
        // one. The default is >=.
        switch (n.OpCode) {
            case TNode::TOp::Eq:
                return c == 0;
            case TNode::TOp::Ne:
                return c != 0;
            case TNode::TOp::Lt:
                return c < 0;
            case TNode::TOp::Gt:
                return c > 0;
            case TNode::TOp::Le:
                return c <= 0;
            default:
                return c >= 0;
        }
    };
    return eval(eval, *FilterTree_);
}

void TClientDataSet::Rebuild(TRow* keep) {
    // Every store row is tested, so the cost grows with the store, not the view.
    View_.clear();
    View_.reserve(Store_->Rows.size());
    for (const auto& r : Store_->Rows) {
        if (Matches(*r))
            View_.push_back(r.get());
    }
    if (!SortKeys_.empty())
        SortView();
    int at = View_.empty() ? -1 : 0;
    // The kept row keeps the cursor when it is still shown. Otherwise the old index is clamped:
    // with the cursor at 7 and five rows left, it goes to 4. With no earlier cursor it goes to the
    // first row.
    if (keep) {
        const auto it = std::find(View_.begin(), View_.end(), keep);
        if (it != View_.end())
            at = static_cast<int>(it - View_.begin());
        else if (Cur_ >= 0)
            at = std::min<int>(Cur_, static_cast<int>(View_.size()) - 1);
    }
    Cur_ = at;
    Bof_ = Eof_ = View_.empty();
}

int TClientDataSet::CompareRows(const TRow& a, const TRow& b) const {
    // Compares through variants; SortView uses its own faster keys, and Post uses this to place a
    // single appended row.
    for (const auto& [field, desc] : SortKeys_) {
        const int c = CompareValues(a.Values.Cell(field).Value(), b.Values.Cell(field).Value());
        if (c != 0)
            return desc ? -c : c;
    }
    return 0;
}

void TClientDataSet::SortView() {
    // The keys are taken out of the rows once, so that the comparisons touch plain numbers
    // and the text of the strings rather than variants.
    struct TKey {
        enum class TKind { Number, Text, Other } Kind;
        bool Desc;
        std::vector<double> Numbers;
        std::vector<char16_t> Characters;  // the texts one after another
        std::vector<QStringView> Texts;
        std::vector<QVariant> Values;
        std::vector<char> Nulls;
    };
    const size_t n = View_.size();
    std::vector<TKey> keys;
    // The kind is settled over every row before anything is extracted, since a key must be read
    // the same way for all rows.
    for (const auto& [field, desc] : SortKeys_) {
        TKey k;
        k.Desc = desc;
        const TFieldType t = Fields_[field]->DataType();
        const bool number = t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint ||
                            t == ftFloat || t == ftCurrency || t == ftBCD || t == ftBoolean;
        const bool text = t == ftString || t == ftWideString || t == ftMemo || t == ftGuid;
        k.Kind = number ? TKey::TKind::Number : (text ? TKey::TKind::Text : TKey::TKind::Other);
        k.Nulls.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const TPackedValues::TCell cell = View_[i]->Values.Cell(field);
            k.Nulls[i] = cell.IsNull();
            if (k.Nulls[i])
                continue;
            // Demotion to Other is for the whole column: one text in a number column makes every
            // comparison of that key go through CompareValues.
            if (k.Kind == TKey::TKind::Number && cell.IsText())
                k.Kind = TKey::TKind::Other;  // a text in a number column: compare the slow way
            if (k.Kind == TKey::TKind::Text && !cell.IsText())
                k.Kind = TKey::TKind::Other;
        }
        std::vector<std::pair<size_t, size_t>> spans;  // of the texts in Characters
        for (size_t i = 0; i < n; ++i) {
            const TPackedValues::TCell cell = View_[i]->Values.Cell(field);
            if (k.Kind == TKey::TKind::Number) {
                k.Numbers.push_back(k.Nulls[i]        ? 0.0
                                    : cell.IsNumber() ? cell.Number()
                                                      : cell.Value().toDouble());
            } else if (k.Kind == TKey::TKind::Text) {
                const size_t start = k.Characters.size();
                if (!k.Nulls[i])
                    cell.AppendText(k.Characters);
                spans.emplace_back(start, k.Characters.size() - start);
            } else {
                k.Values.push_back(cell.Value());
            }
        }
        // Views into Characters are made only after all texts are appended, because appending can
        // move the buffer and leave earlier views pointing at freed memory.
        for (const auto& [start, length] : spans)
            k.Texts.emplace_back(k.Characters.data() + start, static_cast<qsizetype>(length));
        keys.push_back(std::move(k));
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    // The sort is stable, so equal keys keep store order. Nulls sort first ascending and last
    // descending: [3, null, 1] gives null, 1, 3, and descending 3, 1, null.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const TKey& k : keys) {
            int c;
            if (k.Nulls[a] || k.Nulls[b])
                c = k.Nulls[a] == k.Nulls[b] ? 0 : (k.Nulls[a] ? -1 : 1);
            else if (k.Kind == TKey::TKind::Number)
                c = k.Numbers[a] < k.Numbers[b] ? -1 : (k.Numbers[a] > k.Numbers[b] ? 1 : 0);
            else if (k.Kind == TKey::TKind::Text)
                c = JetCompareText(k.Texts[a], k.Texts[b]);
            else
                c = CompareValues(k.Values[a], k.Values[b]);
            if (c != 0)
                return k.Desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<TRow*> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = View_[order[i]];
    View_.swap(sorted);
}

void TClientDataSet::SetFilter(const QString& filter) {
    // The text is parsed before anything changes, so a bad filter throws without posting or
    // touching the current filter. Blank text clears the tree, and every row shows.
    std::shared_ptr<TFilterNode> tree;
    if (!filter.trimmed().isEmpty())
        tree = TFilterParser(filter, *this).Parse<TFilterNode>();
    CheckBrowseMode();
    FilterText_ = filter;
    FilterTree_ = tree;
    // While Filtered_ is off, the new text is only stored and applied when filtering is turned on.
    if (Filtered_ && Active()) {
        Rebuild(CurrentRow());
        NotifyAll(TDataSource::TEvent::Changed);
    }
}

void TClientDataSet::SetFiltered(bool on) {
    // Setting the value already held does nothing, not even the post of a pending edit.
    if (Filtered_ == on)
        return;
    CheckBrowseMode();
    Filtered_ = on;
    if (Active()) {
        Rebuild(CurrentRow());
        NotifyAll(TDataSource::TEvent::Changed);
    }
}

// Example: "Name DESC, Id" gives Name descending then Id ascending. A part with a third word, an
// unknown field or a word other than ASC or DESC makes the whole text fail before anything
// changes. An empty text sorts nothing, leaving store order.
void TClientDataSet::SetSort(const QString& sort) {
    std::vector<std::pair<int, bool>> keys;
    for (const QString& part : sort.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ');
        TField* f = words.isEmpty() ? nullptr : FindField(words[0]);
        bool desc = false;
        if (words.size() == 2) {
            if (words[1].compare(u"DESC", Qt::CaseInsensitive) == 0)
                desc = true;
            else if (words[1].compare(u"ASC", Qt::CaseInsensitive) != 0)
                f = nullptr;
        }
        if (!f || words.size() > 2)
            throw EDatabaseError(QStringLiteral("排序“%1”无法识别。").arg(sort));
        keys.emplace_back(f->Index(), desc);
    }
    CheckBrowseMode();
    SortText_ = sort;
    SortKeys_ = std::move(keys);
    if (Active()) {
        Rebuild(CurrentRow());
        NotifyAll(TDataSource::TEvent::Changed);
    }
}

// ---- navigation
// -------------------------------------------------------------------------------------

TRow* TClientDataSet::CurrentRow() const {
    return Cur_ >= 0 && Cur_ < static_cast<int>(View_.size()) ? View_[Cur_] : nullptr;
}

void TClientDataSet::Fire(const std::function<void(TClientDataSet*)>& handler) {
    // A handler left unset is skipped.
    if (handler)
        handler(this);
}

void TClientDataSet::MoveTo(int index, bool events) {
    // An empty view only resets the cursor: no post and no events.
    if (View_.empty()) {
        Cur_ = -1;
        Bof_ = Eof_ = true;
        return;
    }
    // Out-of-range indexes are clamped: 99 in a five-row view goes to 4.
    const int target = std::clamp(index, 0, static_cast<int>(View_.size()) - 1);
    if (events) {
        // Without events nothing is posted; only opening uses that, with no edit pending.
        CheckBrowseMode();
        Fire(BeforeScroll);
    }
    // Distance counts from the old cursor, which is -1 before the first move.
    const int distance = target - Cur_;
    Cur_ = target;
    Bof_ = Eof_ = false;
    if (events) {
        NotifyAll(TDataSource::TEvent::Scrolled, nullptr, distance);
        Fire(AfterScroll);
    }
}

void TClientDataSet::First() {
    MoveTo(0, true);
    // Bof is set after the move, since MoveTo clears both flags on a non-empty view.
    Bof_ = true;
}

void TClientDataSet::Last() {
    MoveTo(static_cast<int>(View_.size()) - 1, true);
    Eof_ = true;
}

void TClientDataSet::Next() {
    // At the last row there is no move, but pending edits are still posted and Eof is set. A loop
    // of Next until Eof visits the last row once and stops.
    if (View_.empty() || Cur_ >= static_cast<int>(View_.size()) - 1) {
        CheckBrowseMode();
        Eof_ = true;
        Bof_ = View_.empty();
        return;
    }
    MoveTo(Cur_ + 1, true);
}

void TClientDataSet::Prior() {
    // The mirror of Next: at the first row or on an empty view, Bof is set with no move.
    if (View_.empty() || Cur_ <= 0) {
        CheckBrowseMode();
        Bof_ = true;
        Eof_ = View_.empty();
        return;
    }
    MoveTo(Cur_ - 1, true);
}

void TClientDataSet::MoveBy(int distance) {
    // Zero does nothing, not even a post. Beyond either end the move is clamped and Bof or Eof
    // set: from row 3, MoveBy(-10) goes to row 0 with Bof.
    if (distance == 0)
        return;
    const int target = Cur_ + distance;
    MoveTo(target, true);
    if (target < 0)
        Bof_ = true;
    if (target >= static_cast<int>(View_.size()))
        Eof_ = true;
}

void TClientDataSet::SetRecNo(int recNo) {
    // Record numbers count from 1.
    MoveTo(recNo - 1, true);
}

bool TClientDataSet::Locate(const QString& fields, const QVariantList& values,
                            TLocateOptions options) {
    std::vector<TField*> fs;
    // Names are separated by ';', and each must exist.
    for (const QString& name : fields.split(u';', Qt::SkipEmptyParts))
        fs.push_back(FieldByName(name.trimmed()));
    if (fs.size() != static_cast<size_t>(values.size()))
        throw EDatabaseError(QStringLiteral("查找的字段与值的个数不符：%1").arg(fields));
    CheckBrowseMode();
    std::vector<QVariant> wanted;
    std::vector<QString> wantedTexts;
    for (size_t i = 0; i < fs.size(); ++i) {
        // Wanted values are converted to each field's type, so "12" finds the integer 12, and a
        // value that does not convert throws. Null matches only null.
        wanted.push_back(IsNullValue(values[i]) ? QVariant() : fs[i]->Converted(values[i]));
        wantedTexts.push_back(wanted.back().toString());
    }
    const Qt::CaseSensitivity cs =
        options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString scratch;
    for (int r = 0; r < static_cast<int>(View_.size()); ++r) {
        bool all = true;
        const TPackedValues& row = View_[r]->Values;
        for (size_t i = 0; i < fs.size() && all; ++i) {
            const TPackedValues::TCell cell = row.Cell(fs[i]->Index());
            const QVariant& w = wanted[i];
            if (IsNullValue(w) || cell.IsNull()) {
                all = IsNullValue(w) && cell.IsNull();
            } else if (cell.IsText()) {
                const QStringView a = cell.Text(scratch);
                const QString& b = wantedTexts[i];
                // Case and partial-key options apply only to text cells. Example: {"wa"} with both
                // options finds the first Name beginning with "wa" or "WA".
                all = options.PartialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                // Other cells must compare equal through CompareValues.
                all = CompareValues(cell.Value(), w) == 0;
            }
        }
        if (all) {
            MoveTo(r, true);
            return true;
        }
    }
    // When no row matches, the cursor stays where it was.
    return false;
}

TBookmark TClientDataSet::GetBookmark() const {
    TRow* row = CurrentRow();
    // A bookmark is a weak pointer to the row; it is empty with no current row.
    return row ? row->weak_from_this() : TBookmark();
}

bool TClientDataSet::BookmarkValid(const TBookmark& bookmark) const {
    // A row that still exists but is hidden by the filter gives false.
    const auto row = bookmark.lock();
    return row && std::find(View_.begin(), View_.end(), row.get()) != View_.end();
}

void TClientDataSet::GotoBookmark(const TBookmark& bookmark) {
    const auto row = bookmark.lock();
    const auto it = row ? std::find(View_.begin(), View_.end(), row.get()) : View_.end();
    if (it == View_.end())
        throw EDatabaseError(QStringLiteral("找不到书签所指的记录。"));
    MoveTo(static_cast<int>(it - View_.begin()), true);
}

// ---- editing
// ------------------------------------------------------------------------------------------

void TClientDataSet::SetState(TDataSetState state) {
    if (State_ == state)
        return;
    State_ = state;
    NotifyAll(TDataSource::TEvent::Editing);
}

QVariant TClientDataSet::CurrentValue(int field) const {
    // The index is not checked here; it comes from a bound field.
    if (State_ == TDataSetState::Edit || State_ == TDataSetState::Insert)
        return Buffer_[field];
    const TRow* row = CurrentRow();
    return row ? row->Value(field) : QVariant();
}

QVariant TClientDataSet::OriginalValue(int field) const {
    // A modified row gives its values from before the first edit, and an inserted row or one being
    // inserted gives null.
    if (State_ == TDataSetState::Insert)
        return QVariant();
    const TRow* row = CurrentRow();
    if (!row || row->Status == TUpdateStatus::Inserted)
        return QVariant();
    return row->OriginalValue(field);
}

void TClientDataSet::WriteValue(int field, const QVariant& value) {
    // Writing to a field in Browse starts an edit, or an insert when the view is empty; an
    // inactive data set throws below.
    if (State_ == TDataSetState::Browse)
        Edit();
    if (State_ != TDataSetState::Edit && State_ != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("数据集不在编辑状态。"));
    TField* f = Fields_[field].get();
    if (f->ReadOnly)
        throw EDatabaseError(QStringLiteral("字段“%1”不能修改。").arg(f->DisplayName()));
    // Modified_ is set before the notice and OnChange, so their handlers already see the record as
    // changed.
    Buffer_[field] = value;
    Modified_ = true;
    NotifyAll(TDataSource::TEvent::Record, f);
    if (f->OnChange)
        f->OnChange(f);
}

void TClientDataSet::StartInsert(bool append) {
    if (!Active())
        throw EDatabaseError(QStringLiteral("数据集没有打开。"));
    // A pending edit is posted before BeforeInsert; the new row is not in the store until Post.
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    InsertAppend_ = append;
    Buffer_.assign(Fields_.size(), QVariant());
    Modified_ = false;
    SetState(TDataSetState::Insert);
    // When OnNewRecord throws, the data set returns to Browse with the buffer cleared, and the
    // error goes on without AfterInsert.
    try {
        Fire(OnNewRecord);
    } catch (...) {
        SetState(TDataSetState::Browse);
        Buffer_.clear();
        throw;
    }
    // What the new-record handler set (keys, numbers) is no input: a record left without
    // any is dropped when the cursor leaves it.
    Modified_ = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

int TClientDataSet::InsertRow() const {
    // Example: with ten rows and the cursor at 3, Insert shows the new row at 3; Append, or no
    // cursor, shows it at 10, after the last.
    if (State_ != TDataSetState::Insert)
        return -1;
    return InsertAppend_ || Cur_ < 0 ? static_cast<int>(View_.size()) : Cur_;
}

void TClientDataSet::Append() {
    StartInsert(true);
}
void TClientDataSet::Insert() {
    StartInsert(false);
}

void TClientDataSet::Edit() {
    // Already editing or inserting, this does nothing and fires no events.
    if (State_ == TDataSetState::Edit || State_ == TDataSetState::Insert)
        return;
    if (!Active())
        throw EDatabaseError(QStringLiteral("数据集没有打开。"));
    // With no rows there is nothing to edit, so an insert is started.
    if (View_.empty()) {
        Append();
        return;
    }
    Fire(BeforeEdit);
    // The buffer starts as a copy of every value of the current row.
    Buffer_ = CurrentRow()->Values.ToVector();
    Modified_ = false;
    SetState(TDataSetState::Edit);
    Fire(AfterEdit);
}

void TClientDataSet::UpdateRecord() {
    // Asks the links for values typed into controls and not yet written to fields; UpdateData
    // passes even while controls are disabled.
    if (State_ == TDataSetState::Edit || State_ == TDataSetState::Insert)
        NotifyAll(TDataSource::TEvent::UpdateData);
}

void TClientDataSet::Post() {
    if (State_ != TDataSetState::Edit && State_ != TDataSetState::Insert)
        return;
    // Controls' pending values are gathered before BeforePost and the checks, so they are checked
    // too.
    UpdateRecord();
    Fire(BeforePost);
    try {
        for (const auto& f : Fields_) {
            const QVariant& v = Buffer_[f->Index()];
            if (f->Required && IsNullValue(v))
                throw EDatabaseError(QStringLiteral("字段“%1”必须有值。").arg(f->DisplayName()));
            if (IsNullValue(v))
                continue;
            const TFieldType t = f->DataType();
            if (t != ftInteger && t != ftSmallint && t != ftWord)
                continue;
            const double d = v.toDouble();
            // Example: 40000 in an ftSmallint field fails, and an ftWord field takes 0 to 255.
            const bool overflow = (t == ftInteger && (d > 2147483647.0 || d < -2147483648.0)) ||
                                  (t == ftSmallint && (d > 32767 || d < -32768)) ||
                                  (t == ftWord && (d > 255 || d < 0));
            if (overflow)
                throw EDatabaseError(
                    QStringLiteral("字段“%1”的值超出了范围。").arg(f->DisplayName()));
        }
    } catch (const EDatabaseError& e) {
        // OnPostError may set Abort, which calls Abort; the error is rethrown in every case.
        TDataAction action = TDataAction::Fail;
        if (OnPostError)
            OnPostError(this, e, action);
        if (action == TDataAction::Abort)
            Abort();
        throw;
    }
    TRow* posted = nullptr;
    bool reshape = true;
    if (State_ == TDataSetState::Edit) {
        TRow* row = CurrentRow();
        // Only a changed column of the sort or of the filter can move the row or hide it;
        // any other edit leaves the view as it is, which keeps a walk over many rows linear.
        const std::function<bool(const TFilterNode&, int)> inFilter = [&](const TFilterNode& n,
                                                                          int field) {
            // Recursion goes through std::function because a lambda cannot name itself.
            if (n.Kind != TFilterNode::TKind::Compare)
                return std::any_of(n.Items.begin(), n.Items.end(),
                                   [&](const auto& item) { return inFilter(*item, field); });
            return n.Field == field;
        };
        reshape = false;
        // The loop stops at the first changed column that can move or hide the row.
        for (size_t i = 0; Modified_ && i < Buffer_.size() && !reshape; ++i) {
            if (row->Values.Equals(static_cast<int>(i), Buffer_[i]))
                continue;
            const int field = static_cast<int>(i);
            reshape = std::any_of(SortKeys_.begin(), SortKeys_.end(),
                                  [field](const auto& k) { return k.first == field; }) ||
                      (Filtered_ && FilterTree_ && inFilter(*FilterTree_, field));
        }
        const auto same = [&] {
            if (row->ValueCount() != static_cast<int>(Buffer_.size()))
                return false;
            for (size_t i = 0; i < Buffer_.size(); ++i)
                if (!row->Values.Equals(static_cast<int>(i), Buffer_[i]))
                    return false;
            return true;
        };
        // A value typed back to what it was leaves the row untouched and still Unmodified.
        if (Modified_ && !same()) {
            // Original is taken only at the first change, so later edits keep the table's values
            // for UpdateBatch to compare with. An inserted row stays Inserted with no Original.
            if (row->Status == TUpdateStatus::Unmodified) {
                row->Original = std::move(row->Values);
                row->Status = TUpdateStatus::Modified;
            }
            row->Values = TPackedValues(Buffer_);
        }
        posted = row;
    } else {
        auto row = std::make_shared<TRow>();
        row->Values = TPackedValues(Buffer_);
        row->Status = TUpdateStatus::Inserted;
        posted = row.get();
        // The store keeps rows in the order they came; a row inserted before the current one
        // stands before it there too, so the unsorted view shows it in place.
        TRow* before = InsertAppend_ ? nullptr : CurrentRow();
        auto& rows = Store_->Rows;
        const auto it = before ? std::find_if(rows.begin(), rows.end(),
                                              [before](const auto& r) { return r.get() == before; })
                               : rows.end();
        // An appended row, or one inserted with no current row, goes last in the store.
        rows.insert(it, std::move(row));
        // A new row that the view shows goes straight to its place, so that many rows
        // appended one after another cost no rebuild of the view each.
        if (Matches(*posted) && (SortKeys_.empty() || !before)) {
            auto at = View_.end();
            if (before) {
                // An inserted row takes the cursor row's place in the view and the cursor's index.
                at = std::find(View_.begin(), View_.end(), before);
            } else if (!SortKeys_.empty() &&
                       (View_.empty() || CompareRows(*posted, *View_.back()) < 0)) {
                // The sort is stable in the order of the store, where an appended row is last;
                // rows appended in their sort order (an import) go last without a search.
                at = std::upper_bound(
                    View_.begin(), View_.end(), posted,
                    [this](const TRow* a, const TRow* b) { return CompareRows(*a, *b) < 0; });
            }
            // An appended row that sorts after the last row goes to the end; otherwise upper_bound
            // puts it after rows with equal keys, where the stable sort would.
            Cur_ = static_cast<int>(at - View_.begin());
            View_.insert(at, posted);
            reshape = false;
        }
    }
    Buffer_.clear();
    Modified_ = false;
    State_ = TDataSetState::Browse;
    // A row that does not fit the fast paths goes through Rebuild. If the filter now hides it, the
    // cursor is clamped to its old index.
    if (reshape)
        Rebuild(posted);
    Bof_ = Eof_ = View_.empty();
    NotifyAll(TDataSource::TEvent::Editing);
    NotifyAll(TDataSource::TEvent::Changed);
    Fire(AfterPost);
}

void TClientDataSet::Cancel() {
    // Outside Edit and Insert this does nothing. The row itself was never changed, so dropping the
    // buffer restores it.
    if (State_ != TDataSetState::Edit && State_ != TDataSetState::Insert)
        return;
    Fire(BeforeCancel);
    const bool wasInsert = State_ == TDataSetState::Insert;
    Buffer_.clear();
    Modified_ = false;
    SetState(TDataSetState::Browse);
    NotifyAll(TDataSource::TEvent::Changed);
    Fire(AfterCancel);
    // An insert moved the cursor off the shown row, so leaving it counts as a scroll back.
    if (wasInsert)
        Fire(AfterScroll);
}

void TClientDataSet::Delete() {
    // A record being inserted is not in the store, so deleting it cancels the insert.
    if (State_ == TDataSetState::Insert) {
        Cancel();
        return;
    }
    TRow* row = CurrentRow();
    if (!row)
        throw EDatabaseError(QStringLiteral("没有可以删除的记录。"));
    // The row asked for is the one deleted, wherever the handlers moved the cursor.
    const TBookmark asked = GetBookmark();
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    // A pending edit of the row is dropped, not posted.
    if (State_ == TDataSetState::Edit) {
        Buffer_.clear();
        Modified_ = false;
        State_ = TDataSetState::Browse;
    }
    const std::shared_ptr<TRow> kept = asked.lock();
    const auto inView = kept ? std::find(View_.begin(), View_.end(), kept.get()) : View_.end();
    // The row is looked up again after the handlers; if it left the view, nothing is deleted.
    if (inView == View_.end())
        throw EDatabaseError(QStringLiteral("要删除的记录已不存在，没有删除任何记录。"));
    Cur_ = static_cast<int>(inView - View_.begin());
    row = kept.get();
    const int at = Cur_;
    auto& rows = Store_->Rows;
    // A row inserted since the last write is removed outright, since the table never held it.
    if (row->Status == TUpdateStatus::Inserted) {
        rows.erase(std::find_if(rows.begin(), rows.end(),
                                [row](const auto& r) { return r.get() == row; }));
    } else {
        // Values are put back to the originals, and the row stays, marked Deleted, until
        // UpdateBatch deletes it by rowid.
        if (row->Status == TUpdateStatus::Modified)
            row->Values = std::move(row->Original);
        row->Status = TUpdateStatus::Deleted;
    }
    Rebuild(nullptr);
    // The cursor keeps its index, clamped: deleting index 4 of five rows leaves the cursor at 3.
    Cur_ = View_.empty() ? -1 : std::min(at, static_cast<int>(View_.size()) - 1);
    Bof_ = Eof_ = View_.empty();
    NotifyAll(TDataSource::TEvent::Editing);
    NotifyAll(TDataSource::TEvent::Changed);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TClientDataSet::CheckBrowseMode() {
    // An insert with no input: controls are asked for pending text first, and if still nothing,
    // the blank record is dropped instead of posted.
    if (State_ == TDataSetState::Insert && !Modified_) {
        UpdateRecord();
        if (!Modified_) {
            Cancel();
            return;
        }
    }
    if (State_ == TDataSetState::Edit || State_ == TDataSetState::Insert)
        Post();
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    if (State_ == TDataSetState::Insert)
        return TUpdateStatus::Inserted;
    const TRow* row = CurrentRow();
    return row ? row->Status : TUpdateStatus::Unmodified;
}

bool TClientDataSet::ChangesPending() const {
    // An insert counts even when nothing was typed; an edit counts only once changed. Deleted rows
    // count too, though the view does not show them.
    if (State_ == TDataSetState::Insert || (State_ == TDataSetState::Edit && Modified_))
        return true;
    return std::any_of(Store_->Rows.begin(), Store_->Rows.end(),
                       [](const auto& r) { return r->Status != TUpdateStatus::Unmodified; });
}

void TClientDataSet::UpdateBatch(TDatabase& db) {
    // A pending edit is posted first, so it is written with the rest.
    CheckBrowseMode();
    const QString& table = Store_->BaseTable;
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("数据集没有可以写回的表。"));
    const auto quote = [](const QString& name) {
        QString q = name;
        q.replace(u'"', QStringLiteral("\"\""));
        return u'"' + q + u'"';
    };
    const QString qt = quote(table);
    const int n = FieldCount();
    std::vector<std::pair<TRow*, qint64>> newIds;
    {
        // Deletes, updates and inserts run in store order within one transaction, and the rows
        // change only after Commit returns.
        TTransaction tx(db);
        // Rows with the same columns share one prepared statement: preparing costs more than
        // writing a row.
        std::map<QString, TStatement> prepared;
        // Inserts are keyed by which columns hold values. With three columns, a row with values in
        // columns 0 and 2 has the key {1, 0, 1} and shares its statement with every such row.
        std::map<QByteArray, TStatement> inserts;
        const auto run = [&](const QString& sql, const QVariantList& params) {
            auto it = prepared.find(sql);
            if (it == prepared.end())
                it = prepared.emplace(sql, db.PrepareNativeStatement(sql)).first;
            it->second.BindAll(params);
            it->second.Execute();
        };
        for (const auto& r : Store_->Rows) {
            switch (r->Status) {
                case TUpdateStatus::Unmodified:
                    break;
                case TUpdateStatus::Deleted:
                    // A row with row id 0 has no known table row and is skipped, for deletes and
                    // updates alike.
                    if (r->RowId != 0)
                        run(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(qt), {r->RowId});
                    break;
                case TUpdateStatus::Modified: {
                    QStringList sets;
                    QVariantList params;
                    for (int c = 0; c < n; ++c) {
                        // Cells of the same bytes hold the same value: only the others are
                        // made variants of and compared.
                        const TPackedValues::TCell now = r->Values.Cell(c);
                        const TPackedValues::TCell was = r->Original.Cell(c);
                        // Equal bytes mean equal values; differing bytes are compared as values,
                        // so two nulls or equal values are not written.
                        if (now.SameAs(was))
                            continue;
                        const QVariant a = now.Value();
                        const QVariant b = was.Value();
                        if (IsNullValue(a) == IsNullValue(b) && (IsNullValue(a) || a == b))
                            continue;
                        sets << quote(Fields_[c]->FieldName()) + QStringLiteral(" = ?");
                        params << a;
                    }
                    // Only changed columns are set; a row with none left runs no statement.
                    if (sets.isEmpty() || r->RowId == 0)
                        break;
                    params << r->RowId;
                    run(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(qt, sets.join(u',')),
                        params);
                    break;
                }
                case TUpdateStatus::Inserted: {
                    // The statement is made once for each set of columns that hold values.
                    QByteArray filled(n, '\0');
                    QVariantList params;
                    for (int c = 0; c < n; ++c) {
                        // Null cells are left out of the statement, so the table's defaults apply;
                        // a row of only nulls uses DEFAULT VALUES.
                        if (r->Values.IsNull(c))
                            continue;
                        filled[c] = 1;
                        params << r->Value(c);
                    }
                    auto it = inserts.find(filled);
                    if (it == inserts.end()) {
                        QStringList cols, marks;
                        for (int c = 0; c < n; ++c) {
                            if (filled[c]) {
                                cols << quote(Fields_[c]->FieldName());
                                marks << QStringLiteral("?");
                            }
                        }
                        const QString sql =
                            cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qt)
                                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(qt, cols.join(u','), marks.join(u','));
                        it = inserts.emplace(filled, db.PrepareNativeStatement(sql)).first;
                    }
                    it->second.BindAll(params);
                    it->second.Execute();
                    // Ids are gathered here and set on the rows only after the commit.
                    newIds.emplace_back(r.get(), db.LastInsertRowId());
                    break;
                }
            }
        }
        tx.Commit();
    }
    // Written: the rows are what the table holds now. Inside a caller's transaction that is
    // so only until a rollback, which puts the rows back as pending changes.
    struct TRowState {
        std::shared_ptr<TRow> Row;
        TUpdateStatus Status;
        TPackedValues Original;
        qint64 RowId;
    };
    std::vector<TRowState> before;
    // A transaction the caller still holds can be rolled back after this returns, so the state of
    // every changed row is kept for that case.
    const bool undoable = db.TransactionDepth() > 0;
    auto& rows = Store_->Rows;
    if (undoable) {
        for (const auto& r : rows)
            if (r->Status != TUpdateStatus::Unmodified)
                before.push_back({r, r->Status, r->Original, r->RowId});
        // The closure holds the store, the old row order and each row's old status, original
        // values and id. The weak pointer tells whether the data set still exists before its view
        // is rebuilt.
        db.OnRollback([this, alive = std::weak_ptr<bool>(Alive_), store = Store_, order = rows,
                       before = std::move(before)] {
            // Rows appended since stay; rows the write removed come back.
            std::vector<std::shared_ptr<TRow>> merged = order;
            // Rows added to the store since the write are appended after the old order, which also
            // brings back deleted rows.
            for (const auto& r : store->Rows)
                if (std::find(order.begin(), order.end(), r) == order.end())
                    merged.push_back(r);
            store->Rows = std::move(merged);
            for (const TRowState& b : before) {
                // A row inserted by the write and deleted afterwards has no table row once the
                // insert is rolled back, so it is dropped.
                if (b.Status == TUpdateStatus::Inserted &&
                    b.Row->Status == TUpdateStatus::Deleted) {
                    // Inserted, then deleted: as if it had never been.
                    std::erase(store->Rows, b.Row);
                    continue;
                }
                b.Row->Status = b.Status;
                b.Row->Original = b.Original;
                b.Row->RowId = b.RowId;
            }
            // The view is rebuilt only when the data set still exists and still shows this store.
            if (!alive.expired() && store == Store_)
                Rebuild(CurrentRow());
        });
    }
    // New rows get their table ids, so later edits and deletes can address them by rowid.
    for (const auto& [row, id] : newIds)
        row->RowId = id;
    // Deleted rows leave the store, and the others become Unmodified with no original values.
    std::erase_if(rows, [](const auto& r) { return r->Status == TUpdateStatus::Deleted; });
    for (const auto& r : rows) {
        r->Status = TUpdateStatus::Unmodified;
        r->Original = TPackedValues();
    }
    Rebuild(CurrentRow());
}

void TClientDataSet::CancelBatch() {
    // A pending edit or insert is dropped, not posted.
    if (State_ == TDataSetState::Edit || State_ == TDataSetState::Insert)
        Cancel();
    auto& rows = Store_->Rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const auto& r) { return r->Status == TUpdateStatus::Inserted; }),
               rows.end());
    for (const auto& r : rows) {
        // Modified rows get their original values back; deleted rows are shown again as
        // Unmodified, their values restored at deletion.
        if (r->Status == TUpdateStatus::Modified)
            r->Values = std::move(r->Original);
        r->Original = TPackedValues();
        r->Status = TUpdateStatus::Unmodified;
    }
    Rebuild(CurrentRow());
    NotifyAll(TDataSource::TEvent::Changed);
}

// ---- controls
// -----------------------------------------------------------------------------------------

void TClientDataSet::DisableControls() {
    // Calls nest: each DisableControls needs its own EnableControls.
    ++DisableCount_;
}

void TClientDataSet::SettingsChanged() {
    NotifyAll(TDataSource::TEvent::Changed);
}

void TClientDataSet::EnableControls() {
    // A surplus call is ignored. Only the call that reaches zero sends the one Changed held back,
    // and only if something was suppressed.
    if (DisableCount_ == 0)
        return;
    if (--DisableCount_ == 0 && PendingChanged_) {
        PendingChanged_ = false;
        NotifyAll(TDataSource::TEvent::Changed);
    }
}

void TClientDataSet::AddDataSource(TDataSource* source) {
    Sources_.push_back(source);
}

void TClientDataSet::RemoveDataSource(TDataSource* source) {
    Sources_.erase(std::remove(Sources_.begin(), Sources_.end(), source), Sources_.end());
}

void TClientDataSet::NotifyAll(TDataSource::TEvent event, TField* field, int distance) {
    // While controls are disabled, the links hear one "changed" when they are enabled
    // again; a post still asks them for their pending text.
    if (DisableCount_ > 0 && event != TDataSource::TEvent::UpdateData) {
        // Every suppressed event, a scroll or an Active notice included, is folded into that
        // single Changed.
        PendingChanged_ = true;
        return;
    }
    // Sources are notified from a copy, so a handler may add or remove sources.
    for (TDataSource* s : std::vector<TDataSource*>(Sources_))
        s->Notify(event, field, distance);
}
