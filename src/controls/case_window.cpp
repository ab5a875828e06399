/*
 * Keeps one window factory per TCaseWindowKind and one required-document opener in file-level
 * storage; the window-owning layers set them and callers read copies.
 */
#include "controls/case_window.h"

namespace {

// One slot per enum value, indexed by the value cast to int.
TCaseWindowFactory gFactories[3];
TImpDocRelOpener gImpDocRelOpener;

}  // namespace

void SetCaseWindowFactory(TCaseWindowKind kind, TCaseWindowFactory factory) {
    gFactories[static_cast<int>(kind)] = std::move(factory);
}

TCaseWindowFactory CaseWindowFactory(TCaseWindowKind kind) {
    return gFactories[static_cast<int>(kind)];
}

void SetImpDocRelOpener(TImpDocRelOpener opener) {
    gImpDocRelOpener = std::move(opener);
}

TImpDocRelOpener ImpDocRelOpener() {
    return gImpDocRelOpener;
}
