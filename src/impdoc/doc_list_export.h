#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TDatabase;
class TInSheetCtrl;
struct TImpDoc;

// The list of a case's documents as it is printed for the applicant to sign: a title, one row
// per document (number, name, copies, pages) and, for a business with sheet groups, the group
// record each document belongs to.
struct TDocList {
    QString Title;
    QStringList Captions;
    std::vector<QStringList> Rows;  // every value as text
    bool Grouped = false;
};

// The records of the first group of the business, as the group tree shows them under its first
// node: the node's caption, then each record's caption and RecordGUID in tree order. Empty
// (the list goes without groups) when that group holds no records.
struct TDocListGroups {
    QString Caption;
    QList<std::pair<QString, QString>> Records;  // caption, RecordGUID
    bool Empty() const { return Caption.isEmpty(); }
};
TDocListGroups FirstGroupRecords(TInSheetCtrl& ctrl);

// The title of the list: the business name, "--[", the case's acceptance number (or, without
// one, its display number; without either, dispName) and "]".
QString DocListTitle(TDatabase& recConn, int recID, const QString& dispName);

// The rows of the list from the documents in the window's order: numbered 1, 2, 3 … and, with
// groups, only the documents of each group record under that record's caption.
TDocList BuildDocList(const QString& title, const std::vector<const TImpDoc*>& docs,
                      const TDocListGroups& groups);

// Writes the list as a workbook laid out for printing: the title over rows 1 and 2, the
// captions in row 3, the documents below with borders, and the applicant's signature line and
// the print time under them. False with the reason in error.
bool WriteDocListWorkbook(const TDocList& list, const QString& fileName, const QDateTime& printed,
                          QString* error);
