#pragma once

#include <QImage>
#include <QString>

class TImpDocCase;
struct TImpDoc;
struct TImpDocPage;

inline const QString kNoScannerText = QStringLiteral("扫描仪输入设备还没有配置，请先配置扫描仪");
inline const QString kScannerFailedText =
    QStringLiteral("找不到扫描仪!请确定扫描仪已正确连接并已准备好");
inline const QString kNoScanLibraryText = QStringLiteral("TWAIN Database管理工具未安装");

// Stores a scanned image as the next page of a document: a JPEG of quality 50 in the working
// folder, named "R<RecID>_<ImpDocNum>_<p>_S<p>.jpg" where p is the document's largest page
// number plus one, added as "添加页" adds a file. Null when it could not be written.
TImpDocPage* AddScannedPage(TImpDocCase& docs, TImpDoc* doc, const QImage& image);

// The scanner chosen last (Filora.Ini, section "Scanner", key "Device"); empty: the first.
QString DefaultScanner(const QString& appPath);
bool SetDefaultScanner(const QString& appPath, const QString& device);
