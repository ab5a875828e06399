#pragma once

#include <QString>
#include <QStringList>

class TDatabase;

// The tables and views of a configuration database that the program reads.
QStringList ConfigTablesRead();

// What a configuration database holds of what the program reads.
struct TConfigCheck {
    QStringList Missing;     // tables and views the program reads that it lacks
    int Designs = 0;         // sheet designs (contents and scripts) read as forms
    QStringList BadDesigns;  // "InSheetID: what is wrong", for those that could not be read
    bool Ok() const { return Missing.isEmpty() && BadDesigns.isEmpty(); }
};

// Checks a configuration database: the tables and views the program reads, and every sheet
// design read with the form reader (text or binary form). Throws EDatabaseError when the
// designs cannot be queried.
TConfigCheck CheckConfigDatabase(TDatabase& config);
