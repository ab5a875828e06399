#pragma once

#include <QString>
#include <memory>

#include "controls/case_window.h"
#include "data/rec_data.h"

// The three actions that open case windows: the input sheet window (tag 201), the required
// documents window (208) and the print window (202, 205 prints without preview).
class TInSheetItemType : public TActItemType {
  public:
    bool Execute() override;
    bool CheckSelection(int flags) override;
};

class TImpDocItemType : public TActItemType {
  public:
    bool Execute() override;
    bool CheckSelection(int flags) override;
};

class TPrnSheetItemType : public TActItemType {
  public:
    bool Execute() override;
    bool CheckSelection(int flags) override;
};

// Enters the three actions into the class registry; running it again changes nothing.
void RegisterCaseActions();

// The message for a window's set-up result, empty for 0.
QString CaseWindowResultText(TCaseWindowKind kind, int result);
// The message shown while a kind of window is not part of this build.
QString CaseWindowMissingText(TCaseWindowKind kind);

// Sets a new case window up for the action tag: shows it as an MDI child, or reports its
// result and discards it. Returns the window shown, or null.
TCaseWindow* SetupAndShowCaseWindow(std::unique_ptr<TCaseWindow> window, int actionTag);
