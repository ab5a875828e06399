#pragma once

#include <QByteArray>

// A template stored in a database column is preceded by a header of this many bytes, which
// readers skip: it names what follows, the rest is padding.
constexpr int kStoredHeaderBytes = 1000;

// The body behind a header that starts with the signature (cut to the header's size).
QByteArray WithStoredHeader(const QByteArray& body, const QByteArray& signature);
// What follows the header; empty when the stored bytes are no longer than the header.
QByteArray StoredBody(const QByteArray& stored);

// The signature of a report template of this system.
inline const QByteArray kReportTemplateSignature =
    QByteArrayLiteral("Filora report template 1 (XML follows after 1000 bytes)\r\n");
