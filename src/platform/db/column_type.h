#pragma once

#include <QString>

// ADO data type codes, as the catalogue and record sets report them.
enum TAdoType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// How values of a column are held in memory once read.
enum class TValueClass { Integer, Float, Boolean, DateTime, Text, Binary, Any };

// The type of a column: ADO code with defined size, precision and numeric scale.
struct TColumnType {
    int AdoType = adVariant;
    int DefinedSize = 0;
    int Precision = 0;
    int NumericScale = 0;

    bool operator==(const TColumnType&) const = default;
};

// Type of a column from the declared type text stored in a database file.
TColumnType ColumnTypeFromDeclared(const QString& declared);

// Declared type text that stores a column of the given type with the right affinity;
// ColumnTypeFromDeclared(DeclaredFromColumnType(t)) gives t back for every type we keep.
QString DeclaredFromColumnType(const TColumnType& type);

TValueClass ValueClassOf(int adoType);
bool IsTextType(int adoType);
