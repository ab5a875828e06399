/*
 * Shared helpers for the docx fill tests: a scripted value source, readers that turn a filled
 * package back into parsed XML, paragraph texts or table cell texts, and a normaliser that sorts
 * attributes so serialized XML can be compared with hand-written fragments. A test builds a
 * template with the fixture, runs FillBody, then inspects the result with PartOf, DocumentOf,
 * ParagraphTexts or CellTexts. Each reader reopens the package from its bytes, so every call
 * parses afresh and no state is shared between calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>

#include "docx_fixture.h"
#include "platform/docx/docx_fill.h"
#include "platform/docx/docx_package.h"
#include "platform/docx/xml_tree.h"

// gtest uses this overload to show QString values in assertion failures, quoted and converted to
// UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Answers from tables set by the test and notes what it was asked.
class TFakeValues : public TDocxValueSource {
  public:
    // Answers for Plain, keyed by field name; a name not in the table yields a default-constructed
    // TDocxValue.
    QHash<QString, TDocxValue> Plains;
    QHash<QString, QStringList> Columns;
    // Each request in call order, as "plain NAME [option]" or "column NAME [format]", so tests can
    // check both what was asked and how many times.
    QStringList Asked;

    TDocxValue Plain(const QString& fieldName, const QString& option) override {
        Asked.append(QStringLiteral("plain %1 [%2]").arg(fieldName, option));
        return Plains.value(fieldName);
    }
    QStringList Column(const QString& fieldName, const QString& format) override {
        Asked.append(QStringLiteral("column %1 [%2]").arg(fieldName, format));
        return Columns.value(fieldName);
    }
};

// A read failure is recorded as a non-fatal failure and the part is still looked up, so the test
// goes on to its own checks.
inline QByteArray PartOf(const QByteArray& docx, const QString& name) {
    TDocxPackage package;
    QString error;
    EXPECT_TRUE(package.Read(docx, &error)) << error.toStdString();
    return package.Part(name);
}

// The parsed document.xml of a filled package.
inline std::unique_ptr<TXmlDocument> DocumentOf(const QByteArray& docx,
                                                const QString& part = "word/document.xml") {
    auto doc = std::make_unique<TXmlDocument>();
    QString error;
    EXPECT_TRUE(doc->Parse(PartOf(docx, part), &error)) << error.toStdString();
    return doc;
}

// Text of each paragraph of the body.
inline QStringList ParagraphTexts(const QByteArray& docx,
                                  const QString& part = "word/document.xml") {
    QStringList texts;
    auto doc = DocumentOf(docx, part);
    if (!doc->Root())
        return texts;
    // Paragraphs inside any table, nested ones included, are skipped so only paragraphs outside
    // tables are listed.
    for (TXmlNode* p : doc->Root()->Descendants("w:p"))
        if (!p->Ancestor("w:tbl"))
            texts.append(p->InnerText());
    return texts;
}

// Text of every cell of the first table, row by row.
inline QList<QStringList> CellTexts(const QByteArray& docx) {
    QList<QStringList> rows;
    auto doc = DocumentOf(docx);
    // value(0) gives null when the document has no table, and the function then returns an empty
    // list.
    TXmlNode* tbl = doc->Root()->Descendants("w:tbl").value(0);
    if (!tbl)
        return rows;
    for (TXmlNode* tr : tbl->Children("w:tr")) {
        QStringList row;
        for (TXmlNode* tc : tr->Children("w:tc"))
            row.append(tc->InnerText());
        rows.append(row);
    }
    return rows;
}

// Sorts every element's attributes recursively so serialized order no longer depends on how the
// filler or the hand-written fragment ordered them.
inline void SortAttributes(TXmlNode* node) {
    std::sort(node->Attributes.begin(), node->Attributes.end());
    for (int i = 0; i < node->ChildCount(); ++i)
        SortAttributes(node->ChildAt(i));
}

// XML of the first element of that name, attributes in name order, for comparing with a
// fragment written by hand.
inline QString Normalised(const QByteArray& xml, const char* element) {
    TXmlDocument doc;
    QString error;
    // Returns marker strings instead of failing, so EXPECT_EQ shows the cause in its diff.
    if (!doc.Parse(xml, &error))
        return QStringLiteral("unreadable: ") + error;
    // The root itself is taken when it has the name, so a fragment that is just that element works
    // too.
    TXmlNode* node =
        doc.Root()->IsElement(element) ? doc.Root() : doc.Root()->Descendants(element).value(0);
    if (!node)
        return QStringLiteral("none");
    auto copy = node->Clone();
    SortAttributes(copy.get());
    return QString::fromUtf8(WriteXmlNode(copy.get()));
}

// Builds a package from body and optional header XML and fills it; a failed fill is flagged
// without stopping the test.
inline TDocxFillResult FillBody(const QString& body, const QList<TDocxField>& fields,
                                TFakeValues& values, const QString& header = QString()) {
    TDocxFillResult r = FillDocxTemplate(MakeDocx(body, header), fields, values);
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    return r;
}
