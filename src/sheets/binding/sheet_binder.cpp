/*
 * Builds a sheet's controls from its stored design and ties them to the sheet's fields and data.
 * Attach gives a new binder to a controller as its view. BuildControls reads the design into the
 * sheet's container, and BindControls then walks that widget tree and binds each control by its
 * tag: tag 1 means the main data, any other tag a field's ID. PrepareGrids comes after binding: it
 * records each grid's optional columns, and ApplyGridDisplayFields shows those named in the
 * display-field list. Commands are QActions found in a registry by the tag kept in their data.
 */
#include "sheets/binding/sheet_binder.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "controls/qx_db_buttons.h"
#include "platform/db/db_error.h"
#include "platform/designs/component_tree.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/vcl_values.h"
#include "platform/widgets/widget_builder.h"
#include "sheets/binding/field_binding.h"
#include "sheets/binding/file_preview.h"
#include "sheets/binding/image_edit_form.h"
#include "sheets/file_field.h"
#include "sheets/kinds.h"
#include "sheets/ref_fields.h"
#include "sheets/sheet_ctrl.h"

namespace {

// Controls that the VCL paints on their parent rather than as windows of their own.
bool IsGraphicClass(const QString& cls) {
    // Compared case-insensitively, so "TLABEL" counts as graphic.
    static const QStringList kGraphic = {u"TLabel"_qs, u"TShape"_qs,    u"TImage"_qs,
                                         u"TBevel"_qs, u"TPaintBox"_qs, u"TSpeedButton"_qs,
                                         u"TDBText"_qs};
    return kGraphic.contains(cls, Qt::CaseInsensitive);
}

void ForEachChild(QWidget* parent, const std::function<void(QWidget*)>& fn) {
    // Only direct children; layouts and other non-widget children are skipped.
    for (QObject* o : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(o))
            fn(w);
    }
}

// The controls of a sheet: the container they are made in.
struct TSheetWidgets : TSheetControls {
    // A QPointer, so a container deleted elsewhere reads as null.
    QPointer<QWidget> Container;
};

}  // namespace

// ---- commands -----------------------------------------------------------------------------------

void TCommandRegistry::Add(QAction* action, int tag) {
    // Find returns the first action with a tag, so a later action added with the same tag is never
    // found.
    action->setData(tag);
    Actions_.append(action);
}

QAction* TCommandRegistry::Find(int tag) const {
    for (QAction* a : Actions_)
        if (a->data().toInt() == tag)
            return a;
    return nullptr;
}

void TSheetBinder::SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) {
    // With no registry or no action of that tag the call does nothing.
    QAction* a = Commands ? Commands->Find(tag) : nullptr;
    if (!a)
        return;
    a->setEnabled(enabled);
    // All earlier handlers are dropped first, so calling SetCommand again replaces the handler
    // instead of adding one; the action as context ends the connection with the action.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    if (handler)
        QObject::connect(a, &QAction::triggered, a, [handler] { handler(); });
    // Visibility follows later, as the deferred message of the command bar did.
    QTimer::singleShot(0, a, [a, visible] { a->setVisible(visible); });
}

void TSheetBinder::EnableCommand(int tag, bool enabled) {
    if (QAction* a = Commands ? Commands->Find(tag) : nullptr)
        a->setEnabled(enabled);
}

// ---- the binder ---------------------------------------------------------------------------------

TSheetBinder& TSheetBinder::Attach(TInSheetCtrl& controller) {
    // The controller takes ownership; the returned reference lives as long as the controller keeps
    // the view.
    std::unique_ptr<TSheetBinder> binder(new TSheetBinder);
    TSheetBinder& b = *binder;
    controller.SetView(std::move(binder));
    return b;
}

TSheetBinder::~TSheetBinder() = default;

void TSheetBinder::SetContainer(TCustomSheet& sheet, QWidget* container) {
    // Replaces any controls the sheet held before.
    auto widgets = std::make_unique<TSheetWidgets>();
    widgets->Container = container;
    sheet.Controls = std::move(widgets);
}

QWidget* TSheetBinder::ContainerOf(const TCustomSheet& sheet) {
    // Controls set by anything other than SetContainer give null.
    const auto* widgets = dynamic_cast<const TSheetWidgets*>(sheet.Controls.get());
    return widgets ? widgets->Container.data() : nullptr;
}

QWidget* TSheetBinder::ControlOf(const TCustomField& field) {
    const auto* binding = dynamic_cast<const TFieldBinding*>(field.Control.get());
    return binding ? binding->Control() : nullptr;
}

void TSheetBinder::EditPicture(TImageField& field) {
    TSheetData* d = field.Data();
    // A field with no data or no column of its own opens no editor.
    if (!d || !field.OwnColumn())
        return;
    QWidget* control = ControlOf(field);
    TInSheetImageEditForm form(control ? control->window() : nullptr);
    // JPEG is offered only when the field's control is a TqxDBImage.
    form.JpegAllowed = WidgetClass(control) == u"TqxDBImage";
    form.Bind(&d->DataSource, field.FieldName);
    const TCustomSheet* sheet = SheetOf(field);
    // The editor is read-only when the field is, or when the sheet is read-only or not editable.
    form.SetReadOnly(field.ReadOnly || (sheet && (sheet->ReadOnly || !sheet->Editable)));
    form.exec();
}

QString TSheetBinder::ChooseFieldFile(TFileField&) {
    // Word writes .docx nowadays; the older .doc stays.
    return Prompts().OpenFile(
        QStringLiteral("添加文件"), QString(),
        QStringLiteral("Word文档(*.doc *.docx);;图片文件(*.bmp *.jpg *.jpeg)"));
}

// ---- building -----------------------------------------------------------------------------------

void TSheetBinder::BuildControls(TInSheet& sheet) {
    QWidget* container = ContainerOf(sheet);
    // The container is asked for once and remembered on the sheet; later builds reuse it.
    if (!container && OnContainerFor) {
        container = OnContainerFor(&sheet);
        SetContainer(sheet, container);
    }
    if (!container)
        return;
    RegisterQxControls();
    RegisterFilePreview();
    const TFormReadResult read = ReadFormStream(sheet.Content);
    // A design that reads only in part is warned about, and its readable part is still built.
    if (!read.Ok())
        ShowWarning(QStringLiteral("表单[%1]的设计有误（%2，位置 %3），只显示能读出的部分。")
                        .arg(sheet.InSheetName, read.Error)
                        .arg(read.ErrorOffset));
    TWidgetBuilder builder;
    if (sheet.NewSaveFlag) {
        // The scroll box of the design gives its children to the container: graphic controls
        // first (last to first), then the windowed ones in tab order.
        for (const TComponentNode& root : read.Roots) {
            const TComponentNode* box = nullptr;
            // The scroll box is either a root or a root's direct child (the last such child wins);
            // the break below means only the first root holding one is used.
            if (root.ClassName.compare(u"TScrollBox", Qt::CaseInsensitive) == 0)
                box = &root;
            else
                for (const TComponentNode& c : root.Children)
                    if (c.ClassName.compare(u"TScrollBox", Qt::CaseInsensitive) == 0)
                        box = &c;
            if (!box)
                continue;
            QList<const TComponentNode*> graphic, windowed;
            for (const TComponentNode& c : box->Children)
                (IsGraphicClass(c.ClassName) ? graphic : windowed).append(&c);
            std::reverse(graphic.begin(), graphic.end());
            // stable_sort keeps design order among equal tab orders, and a missing TabOrder counts
            // as 0: tab orders 2, 0, 1 are built as 0, 1, 2 and chained in that order.
            std::stable_sort(windowed.begin(), windowed.end(),
                             [](const TComponentNode* a, const TComponentNode* b) {
                                 return a->Int(QStringLiteral("TabOrder"), 0) <
                                        b->Int(QStringLiteral("TabOrder"), 0);
                             });
            for (const TComponentNode* c : graphic)
                builder.Build(*c, container);
            QWidget* previous = nullptr;
            for (const TComponentNode* c : windowed) {
                QWidget* w = builder.Build(*c, container);
                if (w && previous)
                    QWidget::setTabOrder(previous, w);
                if (w)
                    previous = w;
            }
            // Lowering each direct child in turn stacks them in reverse of the list, so the first
            // one listed ends on top and the last at the bottom.
            for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                w->lower();
            break;
        }
        // The scripter is read and thrown away: no script of a design runs.
        ReadFormStream(sheet.Script);
    } else {
        // Old designs: one root after the other, each naming its parent in Hint.
        QWidget* previous = container;
        for (const TComponentNode& root : read.Roots) {
            if (root.ClassName.startsWith(u"TDCScript", Qt::CaseInsensitive))
                continue;
            const QString hint = root.Text(QStringLiteral("Hint"));
            QWidget* parent = nullptr;
            // An empty hint or the names of the form itself place the control on the container.
            if (hint.isEmpty() || hint == u"InSheetEditForm" || hint == u"DesBox") {
                parent = container;
            } else {
                // The previously read component, then its parents up to the container.
                for (QWidget* w = previous; w; w = w->parentWidget()) {
                    if (w->objectName() == hint) {
                        parent = w;
                        break;
                    }
                    if (w == container)
                        break;
                }
                // An unknown parent is noted in BuildNotes and the control goes on the container.
                if (!parent) {
                    sheet.BuildNotes << QStringLiteral("控件“%1”的上级“%2”不存在，已放在表单上。")
                                            .arg(root.Name, hint);
                    parent = container;
                }
            }
            QWidget* w = builder.Build(root, TWidgetBuilder::ChildHost(parent));
            // A control that fails to build does not move the start of the next search.
            if (w)
                previous = w;
        }
    }
    // An invalid colour leaves the container's palette alone.
    if (const QColor form = DesignColor(sheet.FormColor); form.isValid()) {
        QPalette pal = container->palette();
        pal.setColor(QPalette::Window, form);
        container->setPalette(pal);
        container->setAutoFillBackground(true);
    }
    // The container is as large as what it holds, so that a scroll area around it scrolls.
    const QRect used = container->childrenRect();
    // Example: children reaching x 392 and y 290 give a minimum of 400x298.
    container->setMinimumSize(used.right() + 8, used.bottom() + 8);
}

// ---- binding ------------------------------------------------------------------------------------

void TSheetBinder::BindControls(TInSheet& sheet) {
    BindChildren(sheet, ContainerOf(sheet));
}

void TSheetBinder::BindTextButton(TCustomSheet& sheet, TCustomField& field, TqxDBTextBtn* textBtn) {
    // Exporting only reads: it stays at hand on a read-only field.
    textBtn->setEnabled(!field.ReadOnly || textBtn->qxBtnStyle == TqxDBTextBtnStyle::qxbsExpData);
    textBtn->SetDataSource(field.Data() ? &field.Data()->DataSource : nullptr);
    TCustomField* f = &field;
    // The sheet and the field are captured by reference and pointer, so both must outlive the
    // button; the button as context ends the connection with it.
    QObject::connect(textBtn, &QPushButton::clicked, textBtn, [this, &sheet, f, textBtn] {
        switch (textBtn->qxBtnStyle) {
            case TqxDBTextBtnStyle::qxbsRefresh:
                f->ClearValue();
                f->Calculate(true);
                break;
            case TqxDBTextBtnStyle::qxbsParcelCode: {
                QString text;
                // Writes only when the field is writable and the selection handler returned true;
                // a refused write shows its message.
                if (!f->ReadOnly && OnSelectField && OnSelectField(2, textBtn->ProcName, text)) {
                    try {
                        f->WriteText(text);
                    } catch (const EDatabaseError& e) {
                        ShowError(e.Message());
                    }
                }
                break;
            }
            case TqxDBTextBtnStyle::qxbsExpData:
                if (OnExportDetail)
                    OnExportDetail(*f);
                break;
            case TqxDBTextBtnStyle::qxbsImpdata:
                if (OnImportDetail && !f->ReadOnly)
                    OnImportDetail(*f);
                break;
            case TqxDBTextBtnStyle::qxbsImpDocRel: {
                if (!OnImpDocRel)
                    break;
                const QString info = textBtn->AppInfo;
                // AppInfo is read as "id;name": "12;Contract" gives id 12 and name "Contract".
                // Without a semicolon, left(-1) keeps the whole text, so "abc" fails as a number,
                // giving id -1 and an empty name.
                const qsizetype semi = info.indexOf(u';');
                bool ok = false;
                const int id = info.left(semi).trimmed().toInt(&ok);
                const QString name = semi < 0 ? QString() : info.mid(semi + 1);
                try {
                    TField* own = f->OwnColumn();
                    // The name is written only into an empty column; after a refused write the
                    // handler is still called.
                    if (!f->ReadOnly && own && own->AsString().isEmpty())
                        f->WriteText(name);
                } catch (const EDatabaseError& e) {
                    ShowError(e.Message());
                }
                OnImpDocRel(ok ? id : -1, name, textBtn->text());
                break;
            }
            case TqxDBTextBtnStyle::qxbsCustomEx:
                if (textBtn->ProcName.compare(u"setdisplayfield", Qt::CaseInsensitive) == 0 &&
                    OnEditDisplayFields && f->Data()) {
                    TSheetData* d = f->Data();
                    QString list = d->DisplayFieldValue;
                    // A cancelled edit returns with nothing changed.
                    if (!OnEditDisplayFields(&sheet, f->InFieldID, list))
                        return;
                    d->DisplayFieldValue = list;
                    if (TField* col = d->DataSet.FindField(kDisplayField)) {
                        const TBookmark here = d->DataSet.GetBookmark();
                        // Controls are not refreshed row by row; the earlier row is restored, if
                        // still valid, before they are enabled again.
                        d->DataSet.DisableControls();
                        for (d->DataSet.First(); !d->DataSet.Eof(); d->DataSet.Next()) {
                            col->SetValue(list);
                            d->DataSet.Post();
                        }
                        if (d->DataSet.BookmarkValid(here))
                            d->DataSet.GotoBookmark(here);
                        d->DataSet.EnableControls();
                    }
                    // A grid field shows the new column choice at once.
                    if (auto* grid = dynamic_cast<TDBGrid*>(ControlOf(*f)))
                        ApplyGridDisplayFields(sheet, grid);
                } else if (!textBtn->DLLName.isEmpty() && !textBtn->ProcName.isEmpty()) {
                    // Libraries of other programs are not loaded on this system.
                    ShowError(QStringLiteral("无法加载动态链接库：") + textBtn->DLLName);
                }
                break;
            default:
                break;
        }
    });
}

void TSheetBinder::BindChildren(TCustomSheet& sheet, QWidget* container) {
    if (!container)
        return;
    TSheetData* main = sheet.MainData();
    ForEachChild(container, [&](QWidget* w) {
        // Containers that are not data controls are searched too, as are each tab page's widgets.
        if (!w->children().isEmpty() && !dynamic_cast<TDataControl*>(w))
            BindChildren(sheet, TWidgetBuilder::ChildHost(w));
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                BindChildren(sheet, tabs->widget(i));
        const int tag = WidgetTag(w);
        TDataControl* dc = dynamic_cast<TDataControl*>(w);
        // Besides data controls only an OLE container is bound, to the field whose ID is its tag.
        if (!dc) {
            // An OLE container shows a field by its tag.
            if (WidgetClass(w) == u"TOleContainer")
                if (TCustomField* f = sheet.FieldByID(tag))
                    BindField(*f, w, *this);
            return;
        }
        auto* nav = dynamic_cast<TDBNavigator*>(w);
        // Every navigator loses its refresh button.
        if (nav)
            nav->Button(TNavigateButton::Refresh)->hide();
        const QList<TNavigateButton> moves = {TNavigateButton::First, TNavigateButton::Prior,
                                              TNavigateButton::Next, TNavigateButton::Last};
        if (tag == 1) {
            // Tag 1 binds to the main data; a grid there is read-only on a read-only or versions
            // sheet, and a navigator there keeps only the moves on a read-only sheet.
            if (!main)
                return;
            dc->SetDataSource(&main->DataSource);
            if (auto* grid = dynamic_cast<TDBGrid*>(w);
                grid && (sheet.ReadOnly || sheet.InSheetTypeID == kSheetVersions))
                grid->SetReadOnly(true);
            if (nav && sheet.ReadOnly)
                nav->SetVisibleButtons(moves);
            return;
        }
        TCustomField* field = sheet.FieldByID(tag);
        if (!field)
            return;
        try {
            if (auto* textBtn = dynamic_cast<TqxDBTextBtn*>(w)) {
                BindTextButton(sheet, *field, textBtn);
                return;
            }
            if (field->InFieldTypeID == kFieldBrowse ||
                field->InFieldTypeID == kFieldBrowseDetail) {
                BindField(*field, w, *this);
                return;
            }
            TSheetData* data = field->Data();
            if (!data)
                return;
            // Controls directly inside a panel named "CtrlGridPanel" keep the data source they
            // already have.
            if (!w->parentWidget() || w->parentWidget()->objectName() != u"CtrlGridPanel")
                dc->SetDataSource(&data->DataSource);
            if (nav) {
                // A navigator keeps only the moves when every field under this tag is read-only;
                // with no such fields it also keeps only the moves.
                bool allReadOnly = true;
                for (const auto& f : sheet.Fields)
                    if (f->SeniorInFieldID == tag)
                        allReadOnly = allReadOnly && f->ReadOnly;
                if (allReadOnly)
                    nav->SetVisibleButtons(moves);
                return;
            }
            if (auto* navBtn = dynamic_cast<TqxDBNavBtn*>(w)) {
                if (OnSearchDataSet)
                    navBtn->OnQuery = OnSearchDataSet;
                const auto s = navBtn->qxBtnStyle;
                // On a read-only field the buttons that change rows are detached and disabled; the
                // rest keep working.
                if (field->ReadOnly &&
                    (s == TqxNavBtnStyle::qxbsAppend || s == TqxNavBtnStyle::qxbsDelete ||
                     s == TqxNavBtnStyle::qxbsEdit || s == TqxNavBtnStyle::qxbsClear)) {
                    navBtn->SetDataSource(nullptr);
                    navBtn->setEnabled(false);
                }
                return;
            }
            BindField(*field, w, *this);
        } catch (const std::exception&) {
            // A control whose binding throws is left unbound and disabled, and the other controls
            // are still bound.
            dc->SetDataSource(nullptr);
            w->setEnabled(false);
        }
    });
}

// ---- grids --------------------------------------------------------------------------------------

void TSheetBinder::PrepareGrids(TCustomSheet& sheet, QWidget* container) {
    if (!container)
        return;
    ForEachChild(container, [&](QWidget* w) {
        auto* grid = dynamic_cast<TDBGrid*>(w);
        if (!grid) {
            // Grids inside panels and group boxes too; their controls are bound already.
            if (!w->children().isEmpty() && !dynamic_cast<TDataControl*>(w))
                PrepareGrids(sheet, TWidgetBuilder::ChildHost(w));
            return;
        }
        const int tag = WidgetTag(grid);
        if (tag == 1)
            return;
        TCustomField* f = sheet.FieldByID(tag);
        TSheetData* d = f ? f->Data() : nullptr;
        if (!d)
            return;
        // Cleared on every preparing, so the list comes from the column or stays empty.
        d->DisplayFieldValue.clear();
        // Only the first time: columns read-only in the design are recorded as optional and made
        // writable; later calls keep that list.
        if (!d->OptionalColumnsKnown) {
            d->OptionalColumnsKnown = true;
            for (TGridColumn& c : grid->Columns()) {
                if (c.ReadOnly) {
                    d->OptionalColumns << c.FieldName;
                    c.ReadOnly = false;
                }
            }
        }
        ApplyGridDisplayFields(sheet, grid);
    });
}
void TSheetBinder::ApplyGridDisplayFields(TCustomSheet& sheet, TDBGrid* grid) {
    TCustomField* f = sheet.FieldByID(WidgetTag(grid));
    TSheetData* d = f ? f->Data() : nullptr;
    if (!d)
        return;
    try {
        QString list;
        TField* col = d->DataSet.FindField(kDisplayField);
        // The current row's display column wins when there is one and the set is not empty;
        // otherwise the remembered list is used.
        if (col && !d->DataSet.IsEmpty()) {
            list = col->AsString();
            d->DisplayFieldValue = list;
        } else {
            list = d->DisplayFieldValue;
        }
        QStringList shown;
        // Items are field IDs or names: "12, Amount" with field 12 named "Price" shows Price and
        // Amount.
        for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const int id = item.trimmed().toInt(&isNumber);
            TCustomField* named = isNumber ? sheet.FieldByID(id) : nullptr;
            shown << (named ? named->FieldName : item.trimmed());
        }
        // Only optional columns change visibility, and an empty list hides them all.
        for (TGridColumn& c : grid->Columns()) {
            if (d->OptionalColumns.contains(c.FieldName, Qt::CaseInsensitive))
                c.Visible = shown.contains(c.FieldName, Qt::CaseInsensitive);
        }
        grid->ColumnsChanged();
    } catch (...) {
        // A design whose grid does not match its table shows every column.
    }
}
