#include "impdoc/scan_pages.h"

#include <QDir>
#include <QTemporaryDir>

#include "impdoc/imp_docs.h"
#include "platform/settings/ini_file.h"

TImpDocPage* AddScannedPage(TImpDocCase& docs, TImpDoc* doc, const QImage& image) {
    if (!doc || image.isNull())
        return nullptr;
    // The picture is written under its own name, "S<p>.jpg", and added as a chosen file is:
    // the page takes the prefix of its case, document and number.
    const int page = doc->MaxPage() + 1;
    const QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("S%1.jpg").arg(page));
    if (!scratch.isValid() || !image.save(file, "JPG", 50))
        return nullptr;
    return docs.AddPage(doc, file, page);
}

QString DefaultScanner(const QString& appPath) {
    return TIniFile(QDir(appPath).filePath(QStringLiteral("Filora.Ini")))
        .ReadString(QStringLiteral("Scanner"), QStringLiteral("Device"));
}

bool SetDefaultScanner(const QString& appPath, const QString& device) {
    TIniFile ini(QDir(appPath).filePath(QStringLiteral("Filora.Ini")));
    ini.WriteString(QStringLiteral("Scanner"), QStringLiteral("Device"), device);
    return ini.UpdateFile();
}
