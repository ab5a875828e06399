/*
 * Converts between the type text declared for a column in a SQLite schema and a TColumnType, and
 * sorts ADO codes into the classes that decide how read values are held. ColumnTypeFromDeclared
 * splits the text into a name and an optional one or two numbers. It handles the sized text,
 * character, decimal and binary names itself, then looks fixed names up in kTypeNames.
 * DeclaredFromColumnType writes one name per ADO code. Reading that name back gives the type
 * again, except where sizes or defaults are normalised. IsTextType is ValueClassOf narrowed to one
 * class.
 */
#include "platform/db/column_type.h"

#include <QRegularExpression>

namespace {

// One entry of the lookup table: an upper-case declared name and the full type it stands for.
// Several names share one type, so the table maps many to one and only DeclaredFromColumnType
// picks the name that is written.
struct TTypeName {
    const char* Name;
    TColumnType Type;
};

// Declared names as this layer writes them, plus the common names of other tools.
const TTypeName kTypeNames[] = {
    {"LONG", {adInteger, 4, 10, 0}},        {"INTEGER", {adInteger, 4, 10, 0}},
    {"INT", {adInteger, 4, 10, 0}},         {"COUNTER", {adInteger, 4, 10, 0}},
    {"SHORT", {adSmallInt, 2, 5, 0}},       {"SMALLINT", {adSmallInt, 2, 5, 0}},
    {"BYTE", {adUnsignedTinyInt, 1, 3, 0}}, {"TINYINT", {adUnsignedTinyInt, 1, 3, 0}},
    {"BIGINT", {adBigInt, 8, 19, 0}},       {"SINGLE", {adSingle, 4, 7, 0}},
    {"DOUBLE", {adDouble, 8, 15, 0}},       {"FLOAT", {adDouble, 8, 15, 0}},
    {"REAL", {adDouble, 8, 15, 0}},         {"CURRENCY", {adCurrency, 8, 19, 4}},
    {"MONEY", {adCurrency, 8, 19, 4}},      {"BIT", {adBoolean, 2, 0, 0}},
    {"BOOLEAN", {adBoolean, 2, 0, 0}},      {"YESNO", {adBoolean, 2, 0, 0}},
    {"DATETIME", {adDate, 8, 0, 0}},        {"DATE", {adDate, 8, 0, 0}},
    {"TIMESTAMP", {adDate, 8, 0, 0}},       {"LONGTEXT", {adLongVarWChar, 0, 0, 0}},
    {"MEMO", {adLongVarWChar, 0, 0, 0}},    {"TEXT", {adLongVarWChar, 0, 0, 0}},
    {"CLOB", {adLongVarWChar, 0, 0, 0}},    {"LONGBINARY", {adLongVarBinary, 0, 0, 0}},
    {"BLOB", {adLongVarBinary, 0, 0, 0}},   {"GUID", {adGUID, 16, 0, 0}},
};

}  // namespace

TColumnType ColumnTypeFromDeclared(const QString& declared) {
    // Group 1 is the name, letters and spaces only, taken lazily so the trailing spaces go to \s*.
    // Groups 2 and 3 are the optional size or precision and scale. A name with a digit or
    // underscore, such as VARCHAR2, does not match and gives the default type, adVariant, which
    // ValueClassOf classes as Any.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return {};
    // Upper-casing makes the lookup case-blind. A missing group 3 converts to 0, so "DECIMAL(10)"
    // has scale 0.
    const QString name = m.captured(1).toUpper();
    const bool hasSize = m.hasCaptured(2) && !m.captured(2).isEmpty();
    const int n1 = m.captured(2).toInt();
    const int n2 = m.captured(3).toInt();
    // Plain TEXT falls through to the table as a long text, but TEXT(50) becomes a sized one. For
    // example, "varchar( 50 )" gives {adVarWChar, 50, 0, 0}, and bare VARCHAR gives size 255.
    if (name == u"VARCHAR" || name == u"NVARCHAR" || name == u"CHARACTER VARYING" ||
        (name == u"TEXT" && hasSize))
        return {adVarWChar, hasSize ? n1 : 255, 0, 0};
    if (name == u"CHAR" || name == u"NCHAR" || name == u"CHARACTER")
        return {adWChar, hasSize ? n1 : 1, 0, 0};
    // Here the first number is the precision and the size is always 19. For example,
    // "DECIMAL(10,2)" gives {adNumeric, 19, 10, 2}, and bare NUMERIC gives precision 18, scale 0.
    if (name == u"DECIMAL" || name == u"NUMERIC")
        return {adNumeric, 19, hasSize ? n1 : 18, n2};
    if (name == u"VARBINARY" || name == u"BINARY")
        return {adVarBinary, hasSize ? n1 : 510, 0, 0};
    // Names that take no size are matched exactly. "INT(11)" still matches INT, because the
    // numbers are dropped.
    for (const auto& t : kTypeNames) {
        if (name == QLatin1String(t.Name))
            return t.Type;
    }
    return {};
}

// Returns an empty string for codes it does not know, adVariant and adEmpty among them.
QString DeclaredFromColumnType(const TColumnType& t) {
    switch (t.AdoType) {
        case adSmallInt:
            return QStringLiteral("SHORT");
        case adUnsignedTinyInt:
            return QStringLiteral("BYTE");
        case adBigInt:
            return QStringLiteral("BIGINT");
        case adInteger:
            return QStringLiteral("LONG");
        case adSingle:
            return QStringLiteral("SINGLE");
        case adDouble:
            return QStringLiteral("DOUBLE");
        case adCurrency:
            return QStringLiteral("CURRENCY");
        case adDecimal:
        case adNumeric:
        case adVarNumeric:
            // A precision of 0 is written as 18. The scale is written as it is, so {adNumeric, 19,
            // 0, 0} gives "DECIMAL(18,0)".
            return QStringLiteral("DECIMAL(%1,%2)")
                .arg(t.Precision > 0 ? t.Precision : 18)
                .arg(t.NumericScale);
        case adBoolean:
            return QStringLiteral("BIT");
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            return QStringLiteral("DATETIME");
        case adChar:
        case adWChar:
            return QStringLiteral("CHAR(%1)").arg(t.DefinedSize > 0 ? t.DefinedSize : 1);
        case adVarChar:
        case adVarWChar:
            // Sizes outside 1–255 are written as a long text. For example, {adVarWChar, 300} gives
            // "LONGTEXT", which reads back as adLongVarWChar and not as the sized type.
            if (t.DefinedSize <= 0 || t.DefinedSize > 255)
                return QStringLiteral("LONGTEXT");
            return QStringLiteral("VARCHAR(%1)").arg(t.DefinedSize);
        case adLongVarChar:
        case adLongVarWChar:
            return QStringLiteral("LONGTEXT");
        case adBinary:
        case adVarBinary:
            return QStringLiteral("VARBINARY(%1)").arg(t.DefinedSize > 0 ? t.DefinedSize : 510);
        case adLongVarBinary:
            return QStringLiteral("LONGBINARY");
        case adGUID:
            return QStringLiteral("GUID");
        default:
            return QString();
    }
}

// Codes not listed, adVariant among them, give Any, which makes the reader keep values as they are
// stored. GUIDs count as text.
TValueClass ValueClassOf(int adoType) {
    switch (adoType) {
        case adSmallInt:
        case adInteger:
        case adUnsignedTinyInt:
        case adBigInt:
            return TValueClass::Integer;
        case adSingle:
        case adDouble:
        case adCurrency:
        case adDecimal:
        case adNumeric:
        case adVarNumeric:
            return TValueClass::Float;
        case adBoolean:
            return TValueClass::Boolean;
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            return TValueClass::DateTime;
        case adGUID:
        case adChar:
        case adWChar:
        case adVarChar:
        case adLongVarChar:
        case adVarWChar:
        case adLongVarWChar:
            return TValueClass::Text;
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return TValueClass::Binary;
        default:
            return TValueClass::Any;
    }
}

bool IsTextType(int adoType) {
    return ValueClassOf(adoType) == TValueClass::Text;
}
