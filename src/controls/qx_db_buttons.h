#pragma once

#include <QPushButton>

#include "platform/widgets/db_controls.h"

// The navigator button styles, in their stream order.
enum class TqxNavBtnStyle {
    qxbsFirst,
    qxbsPrior,
    qxbsNext,
    qxbsLast,
    qxbsAppend,
    qxbsDelete,
    qxbsEdit,
    qxbsClear,
    qxbsQuery
};

// The text button styles, in their stream order.
enum class TqxDBTextBtnStyle {
    qxbsRefresh,
    qxbsRelCheck,
    qxbsRelUpdateQuery,
    qxbsRelUpdate,
    qxbsRelUpdateDetail,
    qxbsImpdata,
    qxbsCoreQuery,
    qxbsCustom,
    qxbsExpData,
    qxbsCustomEx,
    qxbsImpDocRel,
    qxbsWordAdvice,
    qxbsParcelCode,
    qxSetTemplateData,
    qxbsMultiAdvice
};

TqxNavBtnStyle NavBtnStyleFromName(const QString& name);
TqxDBTextBtnStyle TextBtnStyleFromName(const QString& name);

// A button that moves or edits the data set of its data source.
class TqxDBNavBtn : public QPushButton, public TDataControl {
    Q_OBJECT
  public:
    explicit TqxDBNavBtn(QWidget* parent = nullptr);
    TqxNavBtnStyle qxBtnStyle = TqxNavBtnStyle::qxbsFirst;
    bool ConfirmDelete = true;
    // Opens the sheet search dialog for the data set (the query style).
    std::function<void(TClientDataSet*)> OnQuery;

    void SetDataSource(TDataSource* source) override;
    void SetReadOnly(bool readOnly) override;
    void SetStyle(TqxNavBtnStyle style);
    // Enabled as the style and the data set's state allow.
    void UpdateEnabled();
    void Act();

  private:
    class TNavLink : public TDataLink {
      public:
        TqxDBNavBtn* Owner = nullptr;
        void ActiveChanged() override { Owner->UpdateEnabled(); }
        void DataSetChanged() override { Owner->UpdateEnabled(); }
        void DataSetScrolled(int) override { Owner->UpdateEnabled(); }
        void EditingChanged() override { Owner->UpdateEnabled(); }
    };
    TNavLink NavLink_;
};

struct TqxEditCoreBizInfo {
    QString CoreBizID;
    QString CoreBizName;
};

// A button bound to one field; the sheets give each style its meaning.
class TqxDBTextBtn : public QPushButton, public TDataControl {
    Q_OBJECT
  public:
    explicit TqxDBTextBtn(QWidget* parent = nullptr);
    TqxDBTextBtnStyle qxBtnStyle = TqxDBTextBtnStyle::qxbsRefresh;
    QString DLLName;
    QString ProcName;
    QString AppInfo;  // ";"-separated name=value pairs

    const TqxEditCoreBizInfo& EditCoreBizInfo() const { return CoreBizInfo_; }
    // Copies the values and keeps the "CoreBizID" pair of AppInfo in step.
    void SetEditCoreBizInfo(const TqxEditCoreBizInfo& info);

  private:
    TqxEditCoreBizInfo CoreBizInfo_;
};

// What a design's button does when clicked, beyond the ordinary click.
enum class TqxClickStyle {
    qxCheckOldCode,
    qxCheckNewCode,
    qxLocateLand,
    qxAutoCreateLand,
    qxCustomClick,
    qxImportLand,
    qxPreviewLand,
    qxCheckCoord,
    qxBsCustomClick
};
TqxClickStyle ClickStyleFromName(const QString& name);

// The canton settings of a button; the linkage selection reads its list and parameters.
struct TqxCantonInfo {
    QString CantonList;
    QString TypeName;
    QString Param;
    void Assign(const TqxCantonInfo& source) { *this = source; }
};

// A push button of a sheet design whose click style gives it a meaning; the layer that knows
// the sheets carries out the styles (SetClickHandler).
class TqxButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TqxButton(QWidget* parent = nullptr);
    TqxClickStyle ClickStyle = TqxClickStyle::qxCustomClick;
    QString CodeEdit;  // the name of an edit control of the design
    TqxCantonInfo CantonInfo;
    QString FieldList;
    QString TypeName;
    QString Param;

    // Whether the style acts in this system: preview, coordinate check, and the linkage
    // selection of a custom click whose canton type is "LinkageEditBtn".
    bool StyleActs() const;
    // The ordinary click, then the style's action.
    void Click();

    using TClickHandler = std::function<void(TqxButton&)>;
    // Installs what runs the acting styles; returns the one replaced.
    static TClickHandler SetClickHandler(TClickHandler handler);
};

// Registers the design classes of this library with the widget builder.
void RegisterQxControls();
