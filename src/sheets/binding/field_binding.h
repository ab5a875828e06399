#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "sheets/sheet_view.h"

class QWidget;
class QCheckBox;
class TDBGrid;
class TField;

// A colour of a sheet's design; invalid for none.
QColor DesignColor(const QVariant& value);

// A field shown in a control: what is typed goes to the field's column as the field takes it,
// the keys of the program's inputs work in the control, and a double-click reaches the field.
// The field owns it; it goes with the field, or when the field is bound to another control.
class TFieldBinding : public QObject, public TFieldControl {
  public:
    TFieldBinding(TCustomField& field, QWidget* control, TSheetView& view);
    ~TFieldBinding() override;

    QWidget* Control() const { return Control_; }
    TCustomField& Field() const { return F_; }

    void TakeFocus() override;
    void SetEditable(bool editable) override;
    bool ShowFile(const QString& path) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BindCommon();
    void BindSysDate();
    void BindBrowse();
    void BindBrowseDetail();
    // A check box of "1" and "0"; the boxes of a group box exclude each other when `radio`.
    void BindCheck(bool radio);
    void BindDictionary();
    void BindGrid(TDBGrid* grid);
    void BoxClicked(QCheckBox* box);
    // Typed text into a column; a refused one takes the focus back to `control`.
    void TakeText(TCustomField& field, TField* column, const QString& text, QWidget* control);
    void DoubleClicked();

    TCustomField& F_;
    QPointer<QWidget> Control_;
    TSheetView& View_;
};

// Binds a field to a control (or binds it again to another).
void BindField(TCustomField& field, QWidget* control, TSheetView& view);
