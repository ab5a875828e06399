#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Filling a word-processor template (.docx) read and written as XML.
//
// A marker is a field's description, "(", its name, "|", an option and ")", all struck
// through: "权利人(QLR|)". An option without "|" is a display format; one with "|" fills a
// table: the format, "|", a mode of two letters (HF, VF, HU, VU), one separator and flags
// (B, A, C): "面积(MJ|0.00|VU,AC)".

struct TDocxField {
    QString Name;
    QString Description;
};

struct TDocxValue {
    QString Text;
    QByteArray Picture;  // not empty: the field is a picture, shown in place of the marker
};

// What the template's fields hold; the caller knows its sheets, this library does not.
class TDocxValueSource {
  public:
    virtual ~TDocxValueSource() = default;
    // The value formatted with the whole option.
    virtual TDocxValue Plain(const QString& fieldName, const QString& option) = 0;
    // The values of a table fill, one per row, formatted with the format.
    virtual QStringList Column(const QString& fieldName, const QString& format) = 0;

    // How many records the document is filled for: with more than one, the body is written
    // once for each, each in a section of its own that starts a new page and has its own
    // header. SelectRecord(i) comes before the values of record i are asked for.
    virtual int Records() { return 1; }
    virtual void SelectRecord(int index) { Q_UNUSED(index); }
};

struct TDocxFillResult {
    bool Ok = false;
    bool Changed = false;  // false: Document is the template, byte for byte
    QByteArray Document;
    QString Error;
};

TDocxFillResult FillDocxTemplate(const QByteArray& docx, const QList<TDocxField>& fields,
                                 TDocxValueSource& values);

enum class TDocumentKind { Docx, LegacyDoc, Unknown };

// What the bytes hold: a ZIP package with word/document.xml, or a compound file of the older
// binary format.
TDocumentKind DocumentKindOf(const QByteArray& bytes);
