#pragma once

#include <QString>

struct sqlite3;

// Registers the functions and the text collation that translated statements use.
void RegisterJetFunctions(sqlite3* db);

// Compares two texts as text columns compare: <0, 0 or >0.
int JetCompareText(QStringView a, QStringView b);
