/*
 * Finds a group's member sheet by its sheet ID, returning the first match, or null.
 */
#include "sheets/groups.h"

TInsheetGroupDetail* TInsheetGroup::DetailOfSheet(int inSheetID) const {
    for (const auto& d : Details)
        if (d->InSheetID == inSheetID)
            return d.get();
    return nullptr;
}

TInsheetGroupDetail* TInsheetGroup::DisplayDetail() const {
    return DetailOfSheet(DisplayInSheetID);
}
