/*
 * Converts ZIP entry names between stored bytes and text, and decides whether a decoded name may
 * be unpacked. The writer stores GBK only when a name survives a round trip through it, and the
 * reader chooses UTF-8 or GBK from the flag, the host and a UTF-8 check. ZipEntryRelativePath
 * turns a decoded name into a relative path or a TZipNameProblem, which ZipNameProblemText turns
 * into the user's message.
 */
#include "platform/archive/zip_names.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

TZipStoredName EncodeZipName(const QString& name) {
    QStringEncoder encoder("GBK");
    const QByteArray gbk = encoder.encode(name);
    if (!encoder.hasError()) {
        // A character the converter maps only one way (a look-alike) would come back as
        // another name, so the name is kept in GBK only when it reads back the same.
        QStringDecoder decoder("GBK");
        const QString back = decoder.decode(gbk);
        // An emoji fails to encode and falls through to UTF-8 with the flag. A name that encodes
        // without error but reads back as another string does the same.
        if (!decoder.hasError() && back == name)
            return {gbk, false};
    }
    return {name.toUtf8(), true};
}

QString DecodeZipName(const QByteArray& raw, bool utf8Flag, bool unixHost, bool* ok) {
    // Plain ASCII bytes are valid UTF-8 and read the same in GBK, so for them the choice does not
    // change the text. The text is returned even when ok is false.
    const bool utf8 = utf8Flag || (unixHost && IsValidUtf8(raw));
    QStringDecoder decoder(utf8 ? "UTF-8" : "GBK");
    QString name = decoder.decode(raw);
    if (ok)
        *ok = !decoder.hasError();
    return name;
}

// Example: "a\.\b//c" becomes "a/./b//c", whose segments keep a, b and c, giving "a/b/c". "./"
// keeps nothing and is BadName, and "C:x" is DriveLetter.
QString ZipEntryRelativePath(const QString& name, TZipNameProblem* problem) {
    TZipNameProblem found = TZipNameProblem::None;
    QString path = name;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/'))
        found = TZipNameProblem::AbsolutePath;
    else if (path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128)
        found = TZipNameProblem::DriveLetter;
    QStringList kept;
    if (found == TZipNameProblem::None) {
        for (const QString& segment : path.split(u'/')) {
            // ".." is tested before empty and "." segments are dropped, so "a/../b" is refused,
            // never folded into another path.
            if (segment == u"..") {
                found = TZipNameProblem::ParentFolder;
                break;
            }
            // A NUL would cut the name short where the system reads it.
            if (segment.contains(QChar(0))) {
                found = TZipNameProblem::BadName;
                break;
            }
            if (!segment.isEmpty() && segment != u".")
                kept << segment;
        }
    }
    if (found == TZipNameProblem::None && kept.isEmpty())
        found = TZipNameProblem::BadName;
    if (problem)
        *problem = found;
    return found == TZipNameProblem::None ? kept.join(u'/') : QString();
}

QString ZipNameProblemText(TZipNameProblem problem, const QString& name) {
    switch (problem) {
        case TZipNameProblem::None:
            return QString();
        case TZipNameProblem::AbsolutePath:
            return QStringLiteral("文件包中的“%1”是绝对路径，会写到解包文件夹之外。").arg(name);
        case TZipNameProblem::DriveLetter:
            return QStringLiteral("文件包中的“%1”带有盘符，会写到解包文件夹之外。").arg(name);
        case TZipNameProblem::ParentFolder:
            return QStringLiteral("文件包中的“%1”含有上级文件夹“..”，会写到解包文件夹之外。")
                .arg(name);
        case TZipNameProblem::Link:
            return QStringLiteral("文件包中的“%1”是链接，链接可能指向解包文件夹之外。").arg(name);
        case TZipNameProblem::LinkOnDisk:
            return QStringLiteral("解包位置“%1”经过已有的链接，会写到解包文件夹之外。").arg(name);
        case TZipNameProblem::BadName:
            return QStringLiteral("文件包中有无法识别的文件名“%1”。").arg(name);
    }
    return QString();
}
