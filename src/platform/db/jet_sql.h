#pragma once

#include <QString>

// Translates one statement of the Jet dialect into the SQL that our SQLite files run.
// Throws EDatabaseError naming the statement when it cannot be translated; it never
// returns something that would run a different statement.
QString TranslateJetSql(const QString& jetSql);

// A statement as a message shows it: blanks folded, at most the first 200 characters, and
// then its length.
QString ShownStatement(const QString& sql);

// The name under which an index of a table is stored (index names are per table in the
// Jet dialect, per database file in ours), and the way back.
QString StoredIndexName(const QString& table, const QString& index);
QString IndexNameFromStored(const QString& table, const QString& stored);

// Name of the collation that text columns are created with: text compares without
// regard to case, Chinese in the order of its GBK code.
inline constexpr const char* kJetCollation = "JET";
