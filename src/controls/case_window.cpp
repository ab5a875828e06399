#include "controls/case_window.h"

namespace {

TCaseWindowFactory gFactories[3];

}  // namespace

void SetCaseWindowFactory(TCaseWindowKind kind, TCaseWindowFactory factory) {
    gFactories[static_cast<int>(kind)] = std::move(factory);
}

TCaseWindowFactory CaseWindowFactory(TCaseWindowKind kind) {
    return gFactories[static_cast<int>(kind)];
}
