#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "sheets/sheet_view.h"

class QAction;
class QWidget;
class TClientDataSet;
class TDBGrid;
class TInSheetCtrl;

// The command items that the controller and the sheets drive, found by their tag.
class TCommandRegistry {
  public:
    void Add(QAction* action, int tag);
    QAction* Find(int tag) const;  // the first with that tag
    const QList<QAction*>& Actions() const { return Actions_; }

  private:
    QList<QAction*> Actions_;
};

// Shows the sheets of a controller in widgets: makes each sheet's controls from its design the
// first time it is shown, binds them to the fields and tables, and drives the command items.
class TSheetBinder : public TSheetView {
  public:
    // Makes the binder of a controller, which owns it from then on.
    static TSheetBinder& Attach(TInSheetCtrl& controller);
    ~TSheetBinder() override;
    TSheetBinder(const TSheetBinder&) = delete;
    TSheetBinder& operator=(const TSheetBinder&) = delete;

    // The command items of the window; none without one.
    TCommandRegistry* Commands = nullptr;
    // Makes the container of a sheet the first time it is shown (unless it was given one).
    std::function<QWidget*(TInSheet*)> OnContainerFor;
    // The detail-column dialog of a text button: sheet, field number, current list; false when
    // cancelled.
    std::function<bool(TCustomSheet*, int fieldID, QString& list)> OnEditDisplayFields;
    // The search dialog of a data set (navigator buttons of the query style).
    std::function<void(TClientDataSet*)> OnSearchDataSet;
    // The export and the import of a detail grid's rows (its text buttons of those styles).
    std::function<void(TCustomField&)> OnExportDetail;
    std::function<void(TCustomField&)> OnImportDetail;
    // The window of the required document that a button names (its application info holds
    // "type id;document name"): type id (-1 when none), name, caption of the button.
    std::function<void(int impDocID, const QString& name, const QString& caption)> OnImpDocRel;
    // The field-selection dialog: mode, table; false when cancelled.
    std::function<bool(int mode, const QString& table, QString& text)> OnSelectField;

    void BuildControls(TInSheet& sheet) override;
    void BindControls(TInSheet& sheet) override;
    void SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) override;
    void EnableCommand(int tag, bool enabled) override;
    void EditPicture(TImageField& field) override;
    QString ChooseFieldFile(TFileField& field) override;

    // Grids of a container: columns that a design made read-only are shown only as the rows'
    // detail-column list says.
    void PrepareGrids(TCustomSheet& sheet, QWidget* container);
    void ApplyGridDisplayFields(TCustomSheet& sheet, TDBGrid* grid);

    // The container a sheet is shown in (given before it is shown, or made for it); the
    // control a field is shown in. Null when there is none.
    static void SetContainer(TCustomSheet& sheet, QWidget* container);
    static QWidget* ContainerOf(const TCustomSheet& sheet);
    static QWidget* ControlOf(const TCustomField& field);

  private:
    TSheetBinder() = default;
    void BindChildren(TCustomSheet& sheet, QWidget* container);
    void BindTextButton(TCustomSheet& sheet, TCustomField& field, class TqxDBTextBtn* button);
};
