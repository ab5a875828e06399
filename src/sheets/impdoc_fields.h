#pragma once

#include "sheets/fields.h"

class TDatabase;

// Kind 160: a check box ("1" or "0") that puts a required document (IntInfo, the ImpDocID)
// on the case's list when the sheet is saved, and takes it off when cleared.
class TImpDocCheckField : public TCustomField {
  public:
    const char* ClassName() const override { return "TImpDocCheckField"; }
    bool Computed() const override { return true; }
    // An empty box becomes 0, or 1 when the case lists its document already.
    void Calculate(bool currentOnly) override;

    // Whether the case's list of documents (the table SourcePhyName) holds the document.
    bool DocumentListed() const;
};

// Kind 161: an input whose column feeds the toRecImpDoc column its CharInfo names; in a detail
// table, the one named "ImpDocName" lists the documents by name.
class TImpDocPropertyField : public TCustomField {
  public:
    const char* ClassName() const override { return "TImpDocPropertyField"; }
    bool Computed() const override { return true; }
};

// Brings the case's list of required documents in line with the check and property fields of
// a sheet after its full save, in the report file's transaction open now: check fields add and
// remove their documents, property fields copy their columns, document lists of detail tables
// add the documents they name and remove the others with their pages. A statement that fails
// is left out; a query that fails raises EDatabaseError. The files of the pages removed are
// deleted from the attachment folder once the transaction commits.
void SyncSheetFieldsToImpDocs(TDatabase& config, TDatabase& report, int recID, int inSheetID);

void RegisterImpDocFieldKinds();
