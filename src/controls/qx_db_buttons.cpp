/*
 * Turns design-stream property names into the button enums, runs the navigator button against a
 * client data set while tracking that set's state, keeps a text button's AppInfo in step with its
 * core business info, routes the acting click styles of TqxButton through one process-wide
 * handler, and registers these classes with the widget builder. The navigator button learns of
 * data set changes through its private data link, whose callbacks each call UpdateEnabled. Act
 * calls UpdateEnabled again after the operation. Each builder callback copies a design node's
 * properties onto a new widget.
 */
#include "controls/qx_db_buttons.h"

#include <QPainter>

#include "controls/mdi_wallpaper.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/widget_builder.h"

namespace {

// Matches the name against `names` without regard to case, and the matching position becomes the
// enum value, so the list must follow the enum's declaration order. For example, "QXBSNEXT"
// matches the third name, i is 2, and the result is qxbsNext. A name matching nothing gives `def`.
template <typename E>
E EnumFromName(const QString& name, std::initializer_list<const char*> names, E def) {
    int i = 0;
    for (const char* n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
        ++i;
    }
    return def;
}

}  // namespace

TqxNavBtnStyle NavBtnStyleFromName(const QString& name) {
    // An unknown or missing style name falls back to qxbsFirst.
    return EnumFromName(name,
                        {"qxbsFirst", "qxbsPrior", "qxbsNext", "qxbsLast", "qxbsAppend",
                         "qxbsDelete", "qxbsEdit", "qxbsClear", "qxbsQuery"},
                        TqxNavBtnStyle::qxbsFirst);
}

TqxDBTextBtnStyle TextBtnStyleFromName(const QString& name) {
    // Names are matched exactly as spelled here, including the odd one out, qxSetTemplateData, at
    // position 13. An unknown name gives qxbsRefresh.
    return EnumFromName(name,
                        {"qxbsRefresh", "qxbsRelCheck", "qxbsRelUpdateQuery", "qxbsRelUpdate",
                         "qxbsRelUpdateDetail", "qxbsImpdata", "qxbsCoreQuery", "qxbsCustom",
                         "qxbsExpData", "qxbsCustomEx", "qxbsImpDocRel", "qxbsWordAdvice",
                         "qxbsParcelCode", "qxSetTemplateData", "qxbsMultiAdvice"},
                        TqxDBTextBtnStyle::qxbsRefresh);
}

// ---- TqxDBNavBtn
// ----------------------------------------------------------------------------------------

TqxDBNavBtn::TqxDBNavBtn(QWidget* parent) : QPushButton(parent) {
    // The link's callbacks dereference Owner, so it is set before anything can reach the link.
    NavLink_.Owner = this;
    connect(this, &QPushButton::clicked, this, [this] { Act(); });
    // With no data source yet the data set is null, so the button starts disabled.
    UpdateEnabled();
}

void TqxDBNavBtn::SetDataSource(TDataSource* source) {
    // The base control and the navigation link both get the source. UpdateEnabled and Act read the
    // data set through the link only.
    TDataControl::SetDataSource(source);
    NavLink_.SetDataSource(source);
    UpdateEnabled();
}

void TqxDBNavBtn::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    UpdateEnabled();
}

void TqxDBNavBtn::SetStyle(TqxNavBtnStyle style) {
    qxBtnStyle = style;
    UpdateEnabled();
}

// With no data set, or an inactive one, every style is disabled. Otherwise each style is enabled
// only if its operation makes sense at the current record.
void TqxDBNavBtn::UpdateEnabled() {
    TClientDataSet* ds = NavLink_.DataSet();
    if (!ds || !ds->Active()) {
        setEnabled(false);
        return;
    }
    const bool canModify = !Link_.ControlReadOnly;
    // Row numbers count from 1. On record 1 of 5, First and Prior are off. On record 5 of 5, Next
    // and Last are off. An empty set counts as being at both ends.
    const bool atStart = ds->Bof() || ds->RecNo() <= 1;
    const bool atEnd = ds->Eof() || ds->RecNo() >= ds->RecordCount();
    bool on = true;
    switch (qxBtnStyle) {
        case TqxNavBtnStyle::qxbsFirst:
        case TqxNavBtnStyle::qxbsPrior:
            on = !atStart;
            break;
        case TqxNavBtnStyle::qxbsNext:
        case TqxNavBtnStyle::qxbsLast:
            on = !atEnd;
            break;
        case TqxNavBtnStyle::qxbsAppend:
            on = canModify;
            break;
        case TqxNavBtnStyle::qxbsEdit:
            // Edit is offered only while the set is browsing, not while it is already editing or
            // inserting.
            on = canModify && ds->State() != TDataSetState::Edit &&
                 ds->State() != TDataSetState::Insert;
            break;
        case TqxNavBtnStyle::qxbsDelete:
        case TqxNavBtnStyle::qxbsClear:
            // Delete and Clear need a writable control and at least one record. Query needs only a
            // record.
            on = canModify && !ds->IsEmpty();
            break;
        case TqxNavBtnStyle::qxbsQuery:
            on = !ds->IsEmpty();
            break;
    }
    setEnabled(on);
}

// Carries out the style's operation on the linked data set, and does nothing without an active
// set. EAbort ends the operation silently and database errors are shown. Any other exception
// leaves Act without reaching the final UpdateEnabled.
void TqxDBNavBtn::Act() {
    TClientDataSet* ds = NavLink_.DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        switch (qxBtnStyle) {
            case TqxNavBtnStyle::qxbsFirst:
                ds->First();
                break;
            case TqxNavBtnStyle::qxbsPrior:
                ds->Prior();
                break;
            case TqxNavBtnStyle::qxbsNext:
                ds->Next();
                break;
            case TqxNavBtnStyle::qxbsLast:
                ds->Last();
                break;
            case TqxNavBtnStyle::qxbsAppend:
                ds->Append();
                break;
            case TqxNavBtnStyle::qxbsEdit:
                ds->Edit();
                break;
            case TqxNavBtnStyle::qxbsDelete:
                // When ConfirmDelete is set, declining the prompt returns before the data set is
                // touched and before any state refresh.
                if (ConfirmDelete && !Confirm(QStringLiteral("删除记录吗?")))
                    return;
                ds->Delete();
                break;
            case TqxNavBtnStyle::qxbsClear:
                if (ConfirmDelete && !Confirm(QStringLiteral("删除记录吗?")))
                    return;
                // Clear goes to the last record and deletes one record at a time until the set is
                // empty. If a delete throws, the loop stops and the remaining records stay.
                ds->Last();
                while (!ds->IsEmpty())
                    ds->Delete();
                break;
            case TqxNavBtnStyle::qxbsQuery:
                // The query style does nothing unless OnQuery is set.
                if (OnQuery)
                    OnQuery(ds);
                break;
        }
    } catch (const EAbort&) {
        // A handler that stopped the operation has said why, or meant to say nothing.
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    }
    UpdateEnabled();
}

// ---- TqxDBTextBtn
// -----------------------------------------------------------------------------------------

TqxDBTextBtn::TqxDBTextBtn(QWidget* parent) : QPushButton(parent) {}

// Rebuilds AppInfo pair by pair, matching the key before the first '=' after trimming and without
// regard to case. "A=1;coreBizId=7;B=2" with ID "9" becomes "A=1;CoreBizID=9;B=2", keeping the
// pair's place. With an empty ID it becomes "A=1;B=2". If CoreBizID appears more than once, only
// the first keeps its place and the rest are dropped. Empty segments such as ";;" are dropped as
// well.
void TqxDBTextBtn::SetEditCoreBizInfo(const TqxEditCoreBizInfo& info) {
    CoreBizInfo_ = info;
    QStringList pairs;
    bool replaced = false;
    for (const QString& pair : AppInfo.split(u';', Qt::SkipEmptyParts)) {
        if (pair.section(u'=', 0, 0).trimmed().compare(u"CoreBizID", Qt::CaseInsensitive) == 0) {
            if (!info.CoreBizID.isEmpty() && !replaced)
                pairs << QStringLiteral("CoreBizID=") + info.CoreBizID;
            // Set even when the new ID is empty, so every old CoreBizID pair is removed rather
            // than kept.
            replaced = true;
            continue;
        }
        pairs << pair;
    }
    // With no CoreBizID pair before, the new one goes at the end.
    if (!replaced && !info.CoreBizID.isEmpty())
        pairs << QStringLiteral("CoreBizID=") + info.CoreBizID;
    AppInfo = pairs.join(u';');
}

// ---- TqxButton
// ---------------------------------------------------------------------------------------------

namespace {

// A function-local static, created on first use: one handler serves every TqxButton in the
// process.
TqxButton::TClickHandler& ClickHandler() {
    static TqxButton::TClickHandler handler;
    return handler;
}

}  // namespace

TqxClickStyle ClickStyleFromName(const QString& name) {
    static const char* const kNames[] = {"qxCheckOldCode",   "qxCheckNewCode", "qxLocateLand",
                                         "qxAutoCreateLand", "qxCustomClick",  "qxImportLand",
                                         "qxPreviewLand",    "qxCheckCoord",   "qxBsCustomClick"};
    // Unlike the other name lookups, an unknown name here gives qxCustomClick rather than the
    // first enumerator.
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TqxClickStyle>(i);
    return TqxClickStyle::qxCustomClick;
}

TqxButton::TqxButton(QWidget* parent) : QPushButton(parent) {
    // The handler is looked up at click time, so a handler installed after a button was built
    // still serves that button.
    connect(this, &QPushButton::clicked, this, [this] {
        if (StyleActs() && ClickHandler())
            ClickHandler()(*this);
    });
}

bool TqxButton::StyleActs() const {
    // Only these three cases act. The canton type is compared case-sensitively, so
    // "linkageeditbtn" does not count.
    return ClickStyle == TqxClickStyle::qxPreviewLand ||
           ClickStyle == TqxClickStyle::qxCheckCoord ||
           (ClickStyle == TqxClickStyle::qxBsCustomClick &&
            CantonInfo.TypeName == u"LinkageEditBtn");
}

void TqxButton::Click() {
    // Goes through QPushButton::click(), so the clicked signal fires and the connected lambda runs
    // the style's action.
    click();
}

TqxButton::TClickHandler TqxButton::SetClickHandler(TClickHandler handler) {
    // Moves the current handler out to hand it back, then installs the new one. Installing an
    // empty function turns the acting styles off.
    TClickHandler previous = std::move(ClickHandler());
    ClickHandler() = std::move(handler);
    return previous;
}

// ---- registration
// ------------------------------------------------------------------------------------------

void RegisterQxControls() {
    // A button whose meaning (coordinate check, parcel preview) the coordinate layer gives.
    TWidgetBuilder::RegisterClass(
        QStringLiteral("TqxButton"), [](const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
            auto* b = new TqxButton(parent);
            // Every '&' is stripped from the caption, so "&Save" shows as "Save".
            b->setText(n.Text(QStringLiteral("Caption")).remove(u'&'));
            b->ClickStyle = ClickStyleFromName(n.Text(QStringLiteral("ClickStyle")));
            b->CodeEdit = n.Text(QStringLiteral("CodeEdit"));
            b->CantonInfo.CantonList = n.Text(QStringLiteral("CantonInfo.CantonList"));
            b->CantonInfo.TypeName = n.Text(QStringLiteral("CantonInfo.TypeName"));
            b->CantonInfo.Param = n.Text(QStringLiteral("CantonInfo.Param"));
            b->FieldList = n.Text(QStringLiteral("FieldList"));
            b->TypeName = n.Text(QStringLiteral("TypeName"));
            b->Param = n.Text(QStringLiteral("Param"));
            return b;
        });
    // The map control lives with the coordinate layer, which registers it; without that layer
    // a design still shows the control's place.
    if (!TWidgetBuilder::IsRegistered(QStringLiteral("TQXGISControl")))
        TWidgetBuilder::RegisterClass(QStringLiteral("TQXGISControl"),
                                      [](const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
                                          // An empty framed panel that only keeps the control's
                                          // place in the layout.
                                          auto* f = new QFrame(parent);
                                          f->setFrameShape(QFrame::StyledPanel);
                                          return static_cast<QWidget*>(f);
                                      });
    TWidgetBuilder::RegisterClass(
        QStringLiteral("TqxDBNavBtn"),
        [](const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
            auto* b = new TqxDBNavBtn(parent);
            b->setText(n.Text(QStringLiteral("Caption")).remove(u'&'));
            // Goes through SetStyle rather than the field so the enabled state is worked out for
            // the new style.
            b->SetStyle(NavBtnStyleFromName(n.Text(QStringLiteral("qxBtnStyle"))));
            // A node without ConfirmDelete gets true.
            b->ConfirmDelete = n.Bool(QStringLiteral("ConfirmDelete"), true);
            return b;
        });
    TWidgetBuilder::RegisterClass(
        QStringLiteral("TqxDBTextBtn"),
        [](const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
            auto* b = new TqxDBTextBtn(parent);
            b->setText(n.Text(QStringLiteral("Caption")).remove(u'&'));
            b->qxBtnStyle = TextBtnStyleFromName(n.Text(QStringLiteral("qxBtnStyle")));
            b->DLLName = n.Text(QStringLiteral("DLLName"));
            b->ProcName = n.Text(QStringLiteral("ProcName"));
            b->AppInfo = n.Text(QStringLiteral("AppInfo"));
            b->SetDataField(n.Text(QStringLiteral("DataField")));
            const QString id = n.Text(QStringLiteral("EditCoreBizInfo.CoreBizID"));
            const QString name = n.Text(QStringLiteral("EditCoreBizInfo.CoreBizName"));
            // Only when the stream holds either part of the core business info.
            if (!id.isEmpty() || !name.isEmpty()) {
                const QString appInfo = b->AppInfo;
                // The setter stores the info but also rewrites the CoreBizID pair; the line below
                // undoes that rewrite.
                b->SetEditCoreBizInfo({id, name});
                // The stream holds AppInfo as it was saved; reading keeps it.
                b->AppInfo = appInfo;
            }
            return b;
        });
    TWidgetBuilder::RegisterClass(
        QStringLiteral("TqxDBImage"),
        [](const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
            auto* i = new TDBImage(parent);
            i->Stretch = n.Bool(QStringLiteral("Stretch"));
            i->SetDataField(n.Text(QStringLiteral("DataField")));
            // A paste replaces the image only if the user answers Yes to the prompt. Any other
            // answer leaves `allow` false.
            i->OnPasteQuery = [](TDBImage*, bool& allow) {
                allow = Prompts().Ask(TPromptKind::Confirmation,
                                      QStringLiteral("是否用剪贴板中的图片替换当前图片？"),
                                      TPromptButtons::YesNo) == TPromptAnswer::Yes;
            };
            return i;
        });
}
