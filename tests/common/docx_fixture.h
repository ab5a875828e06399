/*
 * Builds small word-processor packages in memory. MakeDocx writes the content types, the package
 * relationships, document.xml with one A4 section, and the document's relationships, plus an
 * optional header part and any extra parts. ZipOf then packs them with libzip into a QByteArray.
 * Struck, Plain and Para make the run and paragraph XML that callers put into the body. A header
 * shows up in three places that must agree: its content-type override, the rId7 relationship and
 * the section's headerReference.
 */
#pragma once

// Small word-processor packages written from XML text, so that each test shows the
// document.xml it fills.

#include <zip.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdlib>
#include <cstring>

// Each pair is an entry name and its bytes, added in list order.
inline QByteArray ZipOf(const QList<QPair<QString, QByteArray>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty memory buffer serves as the archive's target. The archive is only written into it
    // by zip_close.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // zip_close would otherwise free the target, and its bytes are read after the close.
    zip_source_keep(target);
    for (const auto& part : parts) {
        // zip_source_buffer with freep 1 takes the copy and frees it itself. The +1 keeps the
        // allocation non-empty for a part of zero bytes.
        void* copy = std::malloc(static_cast<size_t>(part.second.size()) + 1);
        std::memcpy(copy, part.second.constData(), static_cast<size_t>(part.second.size()));
        zip_source_t* s =
            zip_source_buffer(za, copy, static_cast<zip_uint64_t>(part.second.size()), 1);
        zip_file_add(za, part.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // The whole archive is written into target here.
    zip_close(za);
    QByteArray out;
    zip_source_open(target);
    // The size comes from seeking to the end, and the read then starts again from offset 0.
    zip_source_seek(target, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    out.resize(static_cast<qsizetype>(size));
    zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

// These namespace declarations go on both the document and the header roots, so body and header
// XML may use the w, r and wp prefixes.
inline const char* WordNs() {
    return "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
}

// A package whose body is `body` (A4, 2 cm margins: 6.3 inches of text width), with a default
// header of `header` when given, and extra parts.
inline QByteArray MakeDocx(const QString& body, const QString& header = QString(),
                           const QList<QPair<QString, QByteArray>>& extra = {}) {
    // %1 gets the header's override only when a header is given.
    QString types =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>%1</Types>")
            .arg(header.isEmpty() ? QString()
                                  : QStringLiteral("<Override PartName=\"/word/header1.xml\" "
                                                   "ContentType=\"application/"
                                                   "vnd.openxmlformats-officedocument."
                                                   "wordprocessingml.header+xml\"/>"));
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    QString docRels =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "%1</Relationships>")
            .arg(header.isEmpty() ? QString()
                                  : QStringLiteral("<Relationship Id=\"rId7\" "
                                                   "Type=\"http://schemas.openxmlformats.org/"
                                                   "officeDocument/2006/relationships/header\" "
                                                   "Target=\"header1.xml\"/>"));
    // The page is 11906 by 16838 twips with 1134-twip margins, which leaves 11906 − 2×1134 = 9638
    // twips of text width. Header and footer sit 567 twips from the edge.
    QString document =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document %1><w:body>%2<w:sectPr>%3<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
            "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
            "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>")
            .arg(QString::fromLatin1(WordNs()), body,
                 header.isEmpty()
                     ? QString()
                     : QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"rId7\"/>"));
    QList<QPair<QString, QByteArray>> parts = {{"[Content_Types].xml", types.toUtf8()},
                                               {"_rels/.rels", rels.toUtf8()},
                                               {"word/document.xml", document.toUtf8()},
                                               {"word/_rels/document.xml.rels", docRels.toUtf8()}};
    // The header part is written only when a header is given, matching the override and the
    // relationship above.
    if (!header.isEmpty())
        parts.append({"word/header1.xml", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                                         "standalone=\"yes\"?><w:hdr %1>%2</w:hdr>")
                                              .arg(QString::fromLatin1(WordNs()), header)
                                              .toUtf8()});
    // Extra parts go in after the standard ones, in the given order.
    parts.append(extra);
    return ZipOf(parts);
}

// Runs and paragraphs: struck through, plain.
inline QString Struck(const QString& text) {
    // Bold and strike-through. xml:space preserve keeps leading and trailing spaces of the text.
    return QStringLiteral("<w:r><w:rPr><w:b/><w:strike/></w:rPr><w:t xml:space=\"preserve\">") +
           text + QStringLiteral("</w:t></w:r>");
}
inline QString Plain(const QString& text) {
    // The text is put in unescaped, so any & or < in it must already be XML-escaped.
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + text +
           QStringLiteral("</w:t></w:r>");
}
// The runs are wrapped as given, so a paragraph may mix struck and plain runs.
inline QString Para(const QString& runs) {
    return QStringLiteral("<w:p>") + runs + QStringLiteral("</w:p>");
}
