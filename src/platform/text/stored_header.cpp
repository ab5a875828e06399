/*
 * Builds and strips the fixed-size header in front of a stored template: the signature padded with
 * spaces to kStoredHeaderBytes, then the body.
 */
#include "platform/text/stored_header.h"

QByteArray WithStoredHeader(const QByteArray& body, const QByteArray& signature) {
    QByteArray header = signature.left(kStoredHeaderBytes);
    header.append(kStoredHeaderBytes - header.size(), ' ');
    return header + body;
}

QByteArray StoredBody(const QByteArray& stored) {
    return stored.size() > kStoredHeaderBytes ? stored.mid(kStoredHeaderBytes) : QByteArray();
}
