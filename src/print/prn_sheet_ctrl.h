#pragma once

#include <memory>
#include <vector>

#include "data/rec_data.h"
#include "print/prn_sheet.h"

class QWidget;

// The print sheets of one case and the one shown.
class TPrnSheetCtrl {
  public:
    TPrnSheetCtrl();
    ~TPrnSheetCtrl();

    TRecItem RecItem;
    int UserID = 0;
    QWidget* ParentControl = nullptr;
    TPrnSheetContext Context;

    // Makes one sheet per print sheet of the case's business, in display order.
    void LoadPrnSheets();
    int Count() const { return static_cast<int>(Sheets_.size()); }
    TCustomPrnSheet* Sheet(int index) const { return Sheets_[index].get(); }
    int CurrentIndex() const { return Current_; }
    TCustomPrnSheet* Current() const { return Current_ >= 0 ? Sheet(Current_) : nullptr; }
    // Shows the sheet, loading it on its first showing; warns with its error text when it
    // cannot be shown.
    void SelectPrnSheet(int index);

  private:
    std::vector<std::unique_ptr<TCustomPrnSheet>> Sheets_;
    int Current_ = -1;
};
