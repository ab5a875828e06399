#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TImpDocCase;
class TInSheetCtrl;

// What the name of a file says about the page it holds: "身份证明（正本-2）_扫描.jpg" is page
// 2 of the document 身份证明. A name that does not follow the rule is page 1 of the document
// named like the file without its extension.
struct TBatchName {
    QString DocName;
    int Page = 1;
    bool Matched = false;
};
TBatchName ParseBatchName(const QString& fileName);

// Adds files as pages of the documents their names say, creating documents as needed, asks
// what the rule's questions ask, saves and reads the documents again. False when nothing was
// added (cancelled, refused, or the save failed).
bool BatchAddImpDocs(TImpDocCase& docs, const QStringList& files);

// Makes the group-record deletion of a controller remove the documents of the deleted
// records together with their stored files. The report file is asked for when a deletion
// runs, since saving it under a new name moves it.
void InstallImpDocHooks(TInSheetCtrl& ctrl, std::function<QString()> reportFile);
