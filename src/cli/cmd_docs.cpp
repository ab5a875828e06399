// docs: the required documents of a report file, listed, added to, batch-added and checked
// against the attachment folder, through the same storage as the documents window.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <optional>

#include "cli/cli.h"
#include "cli/open_case.h"
#include "data/app_path.h"
#include "impdoc/batch.h"
#include "impdoc/doc_list_export.h"
#include "impdoc/imp_docs.h"
#include "impdoc/scan_bind.h"
#include "impdoc/scan_pages.h"
#include "platform/db/db_error.h"
#include "platform/scan/scanner.h"

namespace {

// Prepares the case's documents and loads them all; false (told) when the attachment storage
// is not set up.
bool LoadAllDocs(TImpDocCase& docs, QTextStream& err) {
    // Prepare returns 1 when no storage path is defined and 2 when the defined path does not
    // exist. Any other value goes on to load every document of the case.
    switch (docs.Prepare()) {
        case 1:
            err << "未定义要件的存储路径，请与系统管理员联系！\n";
            return false;
        case 2:
            err << "定义的要件存储路径不存在，请与系统管理员联系！\n";
            return false;
        default:
            docs.Load(TImpDocScope::All());
            return true;
    }
}

// The case's document of that name, made (with its type's defaults when the business has a
// type of that name) when there is none.
TImpDoc* DocumentNamed(TImpDocCase& docs, const TOpenedCase& c, const QString& name) {
    // An existing document is matched by exact name. Otherwise the business's document types are
    // searched, and if several share the name the last one's defaults are used. With no match, the
    // new document gets type 0, a count of 1 and no appended description.
    for (const auto& d : docs.Docs())
        if (d->ImpDocName == name)
            return d.get();
    int typeId = 0;
    QString appendDes;
    int count = 1;
    for (const TImpDocType& t :
         GetBizImpDocTypes(*c.Main, *c.Rec, c.Ctrl->BizID, c.Ctrl->RecItem.RecID))
        if (t.ImpDocName == name) {
            typeId = t.ImpDocID;
            appendDes = t.AppendDes;
            count = t.DefaultCount;
        }
    return docs.NewDocument(name, typeId, count, appendDes);
}

// Writes tab-separated lines. A document without pages gets one line with empty page columns. Each
// page line gives the number, name, page, content id, file name, and "yes" only when the page is
// stored as a file (save type 0) whose stored path names an existing file.
void ListDocs(TImpDocCase& docs, QTextStream& out) {
    for (const auto& d : docs.Docs()) {
        if (d->Pages.empty())
            out << d->ImpDocNum << '\t' << Escaped(d->ImpDocName) << "\t\t\t\t\n";
        for (const auto& p : d->Pages) {
            const QString stored = docs.Paths().StoredFile(p->FileName);
            const bool exists =
                p->ImpDocSaveType == 0 && !stored.isEmpty() && QFileInfo(stored).isFile();
            out << d->ImpDocNum << '\t' << Escaped(d->ImpDocName) << '\t' << p->ImpDocPage << '\t'
                << p->ImpDocContentID << '\t' << Escaped(p->FileName) << '\t'
                << (exists ? "yes" : "no") << '\n';
        }
    }
}

}  // namespace

int RunDocs(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    QString mode;
    QString docName;
    QStringList files;
    QStringList caseArgs;
    bool haveReport = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The three modes exclude each other. --add takes the next argument as the document name,
        // and its files come as the other arguments.
        if (a == u"--add" || a == u"--batch" || a == u"--check") {
            if (!mode.isEmpty()) {
                err << "--add、--batch、--check 只能选一个。\n";
                return 2;
            }
            mode = a;
            if (a == u"--add") {
                if (i + 1 >= args.size()) {
                    err << "--add 需要要件名称和文件。\n";
                    return 2;
                }
                docName = args[++i];
            }
        } else if (a == u"--home" && i + 1 < args.size()) {
            // --home with its value and the first plain word (the report file) go to OpenCase.
            // Every other argument, including any unrecognised option, is collected as a file.
            caseArgs << a << args[++i];
        } else if (!haveReport && !a.startsWith(u"--")) {
            caseArgs << a;
            haveReport = true;
        } else {
            files << a;
        }
    }
    if ((mode == u"--add" || mode == u"--batch") && files.isEmpty()) {
        err << "没有给出要添加的文件。\n";
        return 2;
    }
    try {
        TOpenedCase c;
        QStringList rest;
        // Only adding writes. Listing and checking open the case for looking.
        const bool writes = mode == u"--add" || mode == u"--batch";
        if (!OpenCase(caseArgs, writes ? TAccess::Write : TAccess::Look, c, rest, err))
            return 1;
        if (mode == u"--check") {
            // Writes one line per problem, tagged missing, stray or orphan. The exit code is 1
            // when any problem was found.
            const TStorageProblems problems = CheckAttachmentFolder(*c.Rec, c.ReportFile);
            for (const QString& m : problems.MissingFiles)
                out << "missing\t" << m << '\n';
            for (const QString& s : problems.StrayFiles)
                out << "stray\t" << s << '\n';
            for (const QString& o : problems.OrphanPages)
                out << "orphan\t" << o << '\n';
            return problems.MissingFiles.isEmpty() && problems.StrayFiles.isEmpty() &&
                           problems.OrphanPages.isEmpty()
                       ? 0
                       : 1;
        }
        // The case's documents are scoped by record id, business id and report file. The same
        // scope is built by the export and scan commands below.
        TImpDocCase docs(*c.Rec, *c.Main, {c.Ctrl->RecItem.RecID, c.Ctrl->BizID, 0, c.ReportFile});
        if (!LoadAllDocs(docs, err))
            return 1;
        int rc = 0;
        if (mode == u"--add") {
            TImpDoc* doc = DocumentNamed(docs, c, docName);
            QStringList tooLarge;
            for (const QString& f : files) {
                // Files that are too large are skipped and reported together in one message, while
                // the other files are still added.
                if (docs.TooLarge(f)) {
                    tooLarge << f;
                    continue;
                }
                if (!docs.AddPage(doc, f)) {
                    err << "无法读取文件：" << f << "\n";
                    rc = 1;
                }
            }
            if (!tooLarge.isEmpty()) {
                ShowInfo(TooLargeText(tooLarge, docs.MaxFileSizeMegabytes()));
                rc = 1;
            }
            // Save runs even after some files failed, so the pages that were added are kept. The
            // exit code still shows the failure.
            if (!docs.Save())
                rc = 1;
        } else if (mode == u"--batch") {
            if (!BatchAddImpDocs(docs, files))
                rc = 1;
        }
        // Working copies are removed before the listing. The listing is printed only when no mode
        // was given.
        docs.RemoveWorkingCopies();
        PrintMessages(*prompts, err);
        if (mode.isEmpty())
            ListDocs(docs, out);
        return rc;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

// docs-export: writes the case's document list to a workbook and prints the number of rows.
// Exactly one remaining argument is required, and it must end in .xlsx in any letter case.
int RunDocsExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, TAccess::Look, c, rest, err))
            return 1;
        if (rest.size() != 1 || !rest[0].endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
            err << "需要一个 .xlsx 输出文件名。\n";
            return 2;
        }
        TImpDocCase docs(*c.Rec, *c.Main, {c.Ctrl->RecItem.RecID, c.Ctrl->BizID, 0, c.ReportFile});
        if (!LoadAllDocs(docs, err))
            return 1;
        std::vector<const TImpDoc*> list;
        for (const auto& d : docs.Docs())
            list.push_back(d.get());
        const TDocList rows = BuildDocList(
            DocListTitle(*c.Rec, c.Ctrl->RecItem.RecID, QFileInfo(c.ReportFile).fileName()), list,
            FirstGroupRecords(*c.Ctrl));
        // The rows are already built at this point, so the working copies can go before the
        // workbook is written.
        docs.RemoveWorkingCopies();
        QString error;
        if (!WriteDocListWorkbook(rows, rest[0], QDateTime::currentDateTime(), &error)) {
            err << error << "\n";
            return 1;
        }
        out << rows.Rows.size() << "\n";
        return 0;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

int RunScan(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TScanner scanner;
        // --list is taken only as the sole argument. Anywhere else it would be passed to OpenCase
        // as a case argument.
        if (args == QStringList{"--list"}) {
            if (!scanner.LibraryLoaded()) {
                err << kNoScanLibraryText << "\n";
                return 1;
            }
            for (const TScanDevice& d : scanner.Devices())
                out << d.Name << '\t' << d.Vendor << '\t' << d.Model << '\t' << d.Type << '\n';
            return 0;
        }
        QStringList caseArgs, rest;
        QString docName, device;
        int pages = 0;
        bool pdf = false;
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            const bool more = i + 1 < args.size();
            // Words that are not scan options go to OpenCase. Anything it leaves over is refused
            // below.
            if (a == u"--pdf")
                pdf = true;
            else if (a == u"--doc" && more)
                docName = args[++i];
            else if (a == u"--device" && more)
                device = args[++i];
            else if (a == u"--pages" && more)
                pages = args[++i].toInt();
            else
                caseArgs << a;
        }
        if (docName.isEmpty()) {
            err << "需要 --doc 要件名称。\n";
            return 2;
        }
        TOpenedCase c;
        if (!OpenCase(caseArgs, TAccess::Write, c, rest, err))
            return 1;
        if (!rest.isEmpty()) {
            err << "多余的参数：" << rest.join(u' ') << "\n";
            return 2;
        }
        TImpDocCase docs(*c.Rec, *c.Main, {c.Ctrl->RecItem.RecID, c.Ctrl->BizID, 0, c.ReportFile});
        if (!LoadAllDocs(docs, err))
            return 1;
        TImpDoc* doc = DocumentNamed(docs, c, docName);
        TScanSettings settings;
        // Without --device, the scanner stored in the settings is used. MaxPages is 0 when --pages
        // is not given.
        settings.Device = device.isEmpty() ? DefaultScanner(SettingsPath()) : device;
        settings.MaxPages = pages;
        int stored = 0;
        // Bound into one PDF, the pages are scanned into the document's own folder first, as
        // the scan-and-bind window scans them.
        std::optional<TScanBindPages> binding;
        if (pdf) {
            binding =
                TScanBindPages::ForDocument(docs.Paths().Work, doc->ImpDocNum, doc->ImpDocName);
            // The folder is cleared first because the PDF is later bound from every picture that
            // Images() lists.
            binding->Clear();
        }
        // Called for each scanned image. With binding, images are saved as pages 1, 2, 3 and so
        // on, from stored + 1. Otherwise each image is added straight to the document. The
        // callback returns false when the image could not be kept, and stored counts only the
        // images kept.
        const TScanOutcome outcome = scanner.Acquire(settings, [&](const QImage& image) {
            if (binding ? binding->SaveScanned(image, stored + 1).isEmpty()
                        : !AddScannedPage(docs, doc, image))
                return false;
            ++stored;
            return true;
        });
        // The PDF is bound only when at least one page arrived, and it is then added to the
        // document as a single page.
        if (binding && stored > 0) {
            QStringList pictures;
            for (const TScanBindPages::TImage& image : binding->Images())
                pictures << image.Path;
            const QString name = binding->PdfName(QString());
            const TJpegPdfResult bound = binding->Bind(pictures, name);
            if (!bound.Ok() || !docs.AddPage(doc, QDir(binding->Folder()).filePath(name))) {
                err << "PDF文件生成失败：" << bound.Error << "\n";
                return 1;
            }
        }
        int rc = 0;
        // A missing library and a missing device share one message. Other outcomes leave the exit
        // code as it is.
        switch (outcome.Kind) {
            case TScanOutcome::NoLibrary:
            case TScanOutcome::NoDevice:
                err << kNoScannerText << "\n";
                rc = 1;
                break;
            case TScanOutcome::Failed:
                err << kScannerFailedText << "\n";
                rc = 1;
                break;
            default:
                break;
        }
        // What arrived before a failure is kept.
        if (stored > 0 && !docs.Save()) {
            PrintMessages(*prompts, err);
            rc = 1;
        }
        docs.RemoveWorkingCopies();
        // The number of pages kept is printed even when the scan ended in failure.
        out << stored << "\n";
        return rc;
    } catch (const EScannerError& e) {
        err << e.Message << "\n";
        return 1;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
