/*
 * Each TSqlText appends itself to one static list when it is constructed, and All returns that
 * list in construction order.
 */
#include "data/queries.h"

namespace {

QList<const TSqlText*>& Catalogue() {
    static QList<const TSqlText*> texts;
    return texts;
}

}  // namespace

TSqlText::TSqlText(const char* name, const char* text, TKind kind)
    : Name_(QString::fromLatin1(name)), Text_(QString::fromLatin1(text)), Kind_(kind) {
    Catalogue().append(this);
}

const QList<const TSqlText*>& TSqlText::All() {
    return Catalogue();
}
