/*
 * Reads page numbers out of batch file names, adds a batch of files to a case's documents, and
 * installs the hook that removes documents when group records are deleted. BatchAddImpDocs maps
 * each file to an existing or a new document through ParseBatchName. It may ask up to two
 * questions and stops on a duplicate page inside the batch. It then gives each file its final page
 * number, adds the pages through TImpDocCase::AddPage and saves. When it cancels, it deletes the
 * documents it made and reloads the case if the case had no changes before.
 */
#include "impdoc/batch.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "data/queries.h"
#include "impdoc/imp_docs.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_ctrl.h"

namespace {

// The last of the first kind, else the last of the second; -1 when neither is there.
int LastOf(const QString& text, QChar first, QChar second) {
    // The first kind wins wherever it stands: in "a（b(c" the result is the index of "（", even
    // though "(" comes later.
    const int at = text.lastIndexOf(first);
    return at >= 0 ? at : text.lastIndexOf(second);
}

bool Ask(const QString& text) {
    return Prompts().Ask(TPromptKind::Warning, text, TPromptButtons::YesNo) == TPromptAnswer::Yes;
}

}  // namespace

// Traced on "身份证明（正本-2）_扫描.jpg": the head is "身份证明（正本-2）", with open at 4, dash at 7 and close at
// 9. The number is mid(8, 1) = "2", so the result is document "身份证明", page 2, Matched.
TBatchName ParseBatchName(const QString& fileName) {
    TBatchName unmatched;
    const QFileInfo info(fileName);
    // Only the last extension goes, so "a.b.jpg" gives the document "a.b". A name without a dot is
    // kept whole.
    unmatched.DocName =
        fileName.contains(u'.') ? fileName.left(fileName.lastIndexOf(u'.')) : fileName;
    // The ASCII underscore is used whenever there is one. The full-width one counts only when no
    // ASCII underscore exists.
    int underscore = fileName.indexOf(u'_');
    if (underscore < 0)
        underscore = fileName.indexOf(QChar(0xFF3F));  // ＿
    if (underscore < 0)
        return unmatched;
    const QString head = fileName.left(underscore);
    const int open = LastOf(head, QChar(0xFF08), u'(');   // （
    const int close = LastOf(head, QChar(0xFF09), u')');  // ）
    const int dash = LastOf(head, u'-', QChar(0x2014));   // —
    // All three marks must be present, and the dash must come before the closing bracket.
    // Otherwise the page number would be read from an empty or reversed span.
    if (open < 0 || close < 0 || dash < 0 || dash >= close)
        return unmatched;
    const QString number = head.mid(dash + 1, close - dash - 1);
    // Only ASCII digits pass, so "-2" or a full-width "２" is unmatched. A number too large for int
    // makes toInt clear ok, and page 0 is refused too.
    bool ok = !number.isEmpty();
    for (QChar c : number)
        ok = ok && c >= u'0' && c <= u'9';
    const int page = ok ? number.toInt(&ok) : 0;
    if (!ok || page <= 0)
        return unmatched;
    return {head.left(open), page, true};
}

// The pages are added only after every question has been answered. Until then the pre-batch pages
// are all that hasPage and maxPage see.
bool BatchAddImpDocs(TImpDocCase& docs, const QStringList& files) {
    struct TCandidate {
        QString Path;
        TImpDoc* Doc;
        int Page;
    };
    QStringList refused;
    QList<TCandidate> accepted;
    QList<TImpDoc*> appended;
    const bool wasModified = docs.Modified();
    // Maps a type name to its type id. If the query fails the map stays empty, and new documents
    // get type 0.
    QHash<QString, int> typeIds;
    try {
        const TRecordSet types =
            docs.Main().Query(Sql::Businesses::DocumentTypes(), {docs.Case().BizID});
        for (int r = 0; r < types.RowCount(); ++r)
            typeIds.insert(types.Value(r, QStringLiteral("ImpDocName")).toString(),
                           types.Value(r, QStringLiteral("ImpDocID")).toInt());
    } catch (const EDatabaseError&) {
    }
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        // Each refused name gets a leading space, so joining them with an empty separator spaces
        // them out in the prompt.
        if (docs.TooLarge(path) || !QFileInfo(path).isFile()) {
            refused.append(u' ' + name);
            continue;
        }
        const TBatchName parsed = ParseBatchName(name);
        TImpDoc* doc = nullptr;
        // When several documents share the name, the last one in Docs() is taken.
        for (const auto& d : docs.Docs())
            if (d->ImpDocName == parsed.DocName)
                doc = d.get();
        if (!doc) {
            // The document is created at once, so later files of the same name find it in Docs().
            // appended keeps it so a cancel can delete it again.
            doc = docs.NewDocument(parsed.DocName, typeIds.value(parsed.DocName, 0));
            appended.append(doc);
        }
        accepted.append({path, doc, parsed.Page});
    }
    if (accepted.isEmpty())
        return false;

    QHash<TImpDoc*, int> maxPage;
    for (const auto& d : docs.Docs())
        maxPage.insert(d.get(), d->MaxPage());
    const auto hasPage = [](const TImpDoc* d, int page) {
        for (const auto& p : d->Pages)
            if (p->ImpDocPage == page)
                return true;
        return false;
    };
    bool cancelled = false;
    if (!refused.isEmpty())
        cancelled = !Ask(QStringLiteral("要件文件名 ") + refused.join(QString()) +
                         QStringLiteral(" 不符合命名规则或文件过大，如果继续增加要件，") +
                         QStringLiteral("系统将忽略这些文件。继续吗？"));
    if (!cancelled) {
        QString existing;
        for (const TCandidate& c : accepted)
            if (hasPage(c.Doc, c.Page))
                existing += QStringLiteral("  ") + QFileInfo(c.Path).fileName();
        if (!existing.isEmpty())
            cancelled =
                !Ask(QStringLiteral("要件文件名 ") + existing +
                     QStringLiteral(" 中的要件页号已存在于同名要件中, ") +
                     QStringLiteral("系统保存后的内部页号将与显示页号不同，是否继续添加？"));
    }
    if (!cancelled) {
        // The check uses the page numbers as parsed. Two files that both say page 1 of one
        // document stop the whole batch, even if both would be shifted.
        QSet<std::pair<TImpDoc*, int>> seen;
        for (const TCandidate& c : accepted) {
            if (seen.contains({c.Doc, c.Page})) {
                ShowWarning(QStringLiteral("要件下存在相同页号的要件页,无法批量添加要件页！"));
                cancelled = true;
                break;
            }
            seen.insert({c.Doc, c.Page});
        }
    }
    // DeleteDocument marks the case modified. When it was clean before the batch, Load rereads the
    // stored state and clears the flag again.
    if (cancelled) {
        for (TImpDoc* d : appended)
            docs.DeleteDocument(d);
        if (!wasModified)
            docs.Load(docs.Scope());
        return false;
    }
    // A file keeps its number when that was free before the batch; one whose number stood
    // before is shifted past the pages that stood before, and, when that meets another page
    // of the batch, to the next number free.
    QSet<std::pair<TImpDoc*, int>> taken;
    // The free numbers are reserved first, so a shifted page cannot land on a number a later file
    // of the batch keeps.
    for (const TCandidate& c : accepted)
        if (!hasPage(c.Doc, c.Page))
            taken.insert({c.Doc, c.Page});
    QList<int> pages;
    for (const TCandidate& c : accepted) {
        int page = c.Page;
        // Example: a document has pages 1 to 3 (max 3) and the batch holds pages 1 and 4. Page 4
        // is free and reserved. Page 1 becomes 1+3=4, which is taken, so it moves on to 5.
        if (hasPage(c.Doc, page)) {
            page += maxPage.value(c.Doc);
            while (hasPage(c.Doc, page) || taken.contains({c.Doc, page}))
                ++page;
            taken.insert({c.Doc, page});
        }
        pages.append(page);
    }
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        const TCandidate& c = accepted[i];
        // Pages already added in this loop stay in the case as unsaved changes when a later one
        // fails.
        if (!docs.AddPage(c.Doc, c.Path, pages[i])) {
            ShowWarning(StoreFailedText({QFileInfo(c.Path).fileName()}));
            return false;
        }
    }
    // The result of Save is returned as it stands; the save reloads the documents when it
    // succeeds.
    return docs.Save();
}

// The hook keeps a reference to ctrl, so the controller must outlive it. reportFile is called on
// each deletion, so the path used is the one current at that time.
void InstallImpDocHooks(TInSheetCtrl& ctrl, std::function<QString()> reportFile) {
    ctrl.OnDeleteDocuments = [&ctrl, reportFile = std::move(reportFile)](const QList<int>& nums) {
        DeleteGroupRecordImpDocs(ctrl.MainConn(), ctrl.RecConn(), reportFile(), ctrl.BizID,
                                 ctrl.RecItem.RecID, nums);
    };
}
