#include "sheets/sheet.h"
#include "sheets/kinds.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

#include "controls/qx_db_buttons.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/designs/component_tree.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/vcl_values.h"
#include "platform/widgets/widget_builder.h"
#include "sheets/sheet_ctrl.h"

namespace {

// Controls that the VCL paints on their parent rather than as windows of their own.
bool IsGraphicClass(const QString& cls) {
    static const QStringList kGraphic = {u"TLabel"_qs, u"TShape"_qs,    u"TImage"_qs,
                                         u"TBevel"_qs, u"TPaintBox"_qs, u"TSpeedButton"_qs,
                                         u"TDBText"_qs};
    return kGraphic.contains(cls, Qt::CaseInsensitive);
}

void ForEachChild(QWidget* parent, const std::function<void(QWidget*)>& fn) {
    for (QObject* o : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(o))
            fn(w);
    }
}

}  // namespace

TCustomSheet::~TCustomSheet() = default;

// ---- building -----------------------------------------------------------------------------------

void TCustomSheet::BuildControls() {
    Built = true;
    Content.clear();
    Script.clear();
}

void TInSheet::BuildControls() {
    if (!Container) {
        TCustomSheet::BuildControls();
        return;
    }
    RegisterQxControls();
    const TFormReadResult read = ReadFormStream(Content);
    TWidgetBuilder builder;
    if (NewSaveFlag) {
        // The scroll box of the design gives its children to the container: graphic controls
        // first (last to first), then the windowed ones in tab order.
        for (const TComponentNode& root : read.Roots) {
            const TComponentNode* box = nullptr;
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
            std::stable_sort(windowed.begin(), windowed.end(),
                             [](const TComponentNode* a, const TComponentNode* b) {
                                 return a->Int(QStringLiteral("TabOrder"), 0) <
                                        b->Int(QStringLiteral("TabOrder"), 0);
                             });
            for (const TComponentNode* c : graphic)
                builder.Build(*c, Container);
            QWidget* previous = nullptr;
            for (const TComponentNode* c : windowed) {
                QWidget* w = builder.Build(*c, Container);
                if (w && previous)
                    QWidget::setTabOrder(previous, w);
                if (w)
                    previous = w;
            }
            for (QWidget* w : Container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                w->lower();
            break;
        }
        // The scripter is read and thrown away: no script of a design runs.
        ReadFormStream(Script);
    } else {
        // Old designs: one root after the other, each naming its parent in Hint.
        QWidget* previous = Container;
        for (const TComponentNode& root : read.Roots) {
            if (root.ClassName.startsWith(u"TDCScript", Qt::CaseInsensitive))
                continue;
            const QString hint = root.Text(QStringLiteral("Hint"));
            QWidget* parent = nullptr;
            if (hint.isEmpty() || hint == u"InSheetEditForm" || hint == u"DesBox") {
                parent = Container;
            } else {
                // The previously read component, then its parents up to the container.
                for (QWidget* w = previous; w; w = w->parentWidget()) {
                    if (w->objectName() == hint) {
                        parent = w;
                        break;
                    }
                    if (w == Container)
                        break;
                }
                if (!parent) {
                    BuildNotes << QStringLiteral("控件“%1”的上级“%2”不存在，已放在表单上。")
                                      .arg(root.Name, hint);
                    parent = Container;
                }
            }
            QWidget* w = builder.Build(root, TWidgetBuilder::ChildHost(parent));
            if (w)
                previous = w;
        }
    }
    if (FormColor.isValid()) {
        QPalette pal = Container->palette();
        pal.setColor(QPalette::Window, FormColor);
        Container->setPalette(pal);
        Container->setAutoFillBackground(true);
    }
    // The container is as large as what it holds, so that a scroll area around it scrolls.
    const QRect used = Container->childrenRect();
    Container->setMinimumSize(used.right() + 8, used.bottom() + 8);
    TCustomSheet::BuildControls();
}

void TCustomSheet::BindControls(QWidget* container) {
    if (!container)
        return;
    TSheetData* main = MainData();
    ForEachChild(container, [&](QWidget* w) {
        if (!w->children().isEmpty() && !dynamic_cast<TDataControl*>(w))
            BindControls(TWidgetBuilder::ChildHost(w));
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                BindControls(tabs->widget(i));
        const int tag = WidgetTag(w);
        TDataControl* dc = dynamic_cast<TDataControl*>(w);
        if (!dc) {
            // An OLE container shows a field by its tag.
            if (WidgetClass(w) == u"TOleContainer")
                if (TCustomField* f = FieldByID(tag))
                    f->BindControl(w);
            return;
        }
        auto* nav = dynamic_cast<TDBNavigator*>(w);
        if (nav)
            nav->Button(TNavigateButton::Refresh)->hide();
        const QList<TNavigateButton> moves = {TNavigateButton::First, TNavigateButton::Prior,
                                              TNavigateButton::Next, TNavigateButton::Last};
        if (tag == 1) {
            if (!main)
                return;
            dc->SetDataSource(&main->DataSource);
            if (auto* grid = dynamic_cast<TDBGrid*>(w);
                grid && (ReadOnly || InSheetTypeID == kSheetVersions))
                grid->SetReadOnly(true);
            if (nav && ReadOnly)
                nav->SetVisibleButtons(moves);
            return;
        }
        TCustomField* field = FieldByID(tag);
        if (!field)
            return;
        try {
            if (auto* textBtn = dynamic_cast<TqxDBTextBtn*>(w)) {
                textBtn->setEnabled(!field->ReadOnly);
                textBtn->SetDataSource(field->Data() ? &field->Data()->DataSource : nullptr);
                QObject::connect(textBtn, &QPushButton::clicked, textBtn, [this, field, textBtn] {
                    switch (textBtn->qxBtnStyle) {
                        case TqxDBTextBtnStyle::qxbsRefresh:
                            field->ClearValue();
                            field->Calculate(true);
                            break;
                        case TqxDBTextBtnStyle::qxbsParcelCode: {
                            QString text;
                            if (!field->ReadOnly && Controller && Controller->OnSelectField &&
                                Controller->OnSelectField(2, textBtn->ProcName, text)) {
                                try {
                                    field->WriteText(text);
                                } catch (const EDatabaseError& e) {
                                    ShowError(e.Message());
                                }
                            }
                            break;
                        }
                        case TqxDBTextBtnStyle::qxbsCustomEx:
                            if (textBtn->ProcName.compare(u"setdisplayfield",
                                                          Qt::CaseInsensitive) == 0 &&
                                Controller && Controller->OnEditDisplayFields && field->Data()) {
                                TSheetData* d = field->Data();
                                QString list = d->DisplayFieldValue;
                                if (!Controller->OnEditDisplayFields(this, field->InFieldID, list))
                                    return;
                                d->DisplayFieldValue = list;
                                if (TField* col = d->DataSet.FindField(kDisplayField)) {
                                    const TBookmark here = d->DataSet.GetBookmark();
                                    d->DataSet.DisableControls();
                                    for (d->DataSet.First(); !d->DataSet.Eof(); d->DataSet.Next()) {
                                        col->SetValue(list);
                                        d->DataSet.Post();
                                    }
                                    if (d->DataSet.BookmarkValid(here))
                                        d->DataSet.GotoBookmark(here);
                                    d->DataSet.EnableControls();
                                }
                                if (auto* grid = dynamic_cast<TDBGrid*>(field->Control.data()))
                                    ApplyGridDisplayFields(grid);
                            } else if (!textBtn->DLLName.isEmpty() &&
                                       !textBtn->ProcName.isEmpty()) {
                                // Libraries of other programs are not loaded on this system.
                                ShowError(QStringLiteral("无法加载动态链接库：") +
                                          textBtn->DLLName);
                            }
                            break;
                        default:
                            break;
                    }
                });
                return;
            }
            if (field->InFieldTypeID == kFieldBrowse ||
                field->InFieldTypeID == kFieldBrowseDetail) {
                field->BindControl(w);
                return;
            }
            TSheetData* data = field->Data();
            if (!data)
                return;
            if (!w->parentWidget() || w->parentWidget()->objectName() != u"CtrlGridPanel")
                dc->SetDataSource(&data->DataSource);
            if (nav) {
                bool allReadOnly = true;
                for (const auto& f : Fields)
                    if (f->SeniorInFieldID == tag)
                        allReadOnly = allReadOnly && f->ReadOnly;
                if (allReadOnly)
                    nav->SetVisibleButtons(moves);
                return;
            }
            if (auto* navBtn = dynamic_cast<TqxDBNavBtn*>(w)) {
                if (Controller && Controller->OnSearchDataSet)
                    navBtn->OnQuery = Controller->OnSearchDataSet;
                const auto s = navBtn->qxBtnStyle;
                if (field->ReadOnly &&
                    (s == TqxNavBtnStyle::qxbsAppend || s == TqxNavBtnStyle::qxbsDelete ||
                     s == TqxNavBtnStyle::qxbsEdit || s == TqxNavBtnStyle::qxbsClear)) {
                    navBtn->SetDataSource(nullptr);
                    navBtn->setEnabled(false);
                }
                return;
            }
            field->BindControl(w);
        } catch (const std::exception&) {
            dc->SetDataSource(nullptr);
            w->setEnabled(false);
        }
    });
}

// ---- fields
// ----------------------------------------------------------------------------------------

TCustomField* TCustomSheet::AddField(const QString& className, const QString& fieldName) {
    std::unique_ptr<TCustomField> f = CreateFieldByClassName(className);
    if (!f)
        f = std::make_unique<TCustomField>();
    f->Sheet = this;
    f->FieldName = fieldName;
    Fields.push_back(std::move(f));
    return Fields.back().get();
}

void TInSheet::CreateFields() {
    if (!Controller)
        return;
    const TRecordSet rows = Controller->MainConn().Query(Sql::Sheets::FieldsOfSheet(), {InSheetID});
    const auto text = [&](int r, const char* c) {
        return rows.Value(r, QString::fromLatin1(c)).toString();
    };
    const auto num = [&](int r, const char* c) {
        return rows.Value(r, QString::fromLatin1(c)).toInt();
    };
    for (int r = 0; r < rows.RowCount(); ++r) {
        const QString cls =
            FieldClassNameOfKind(num(r, "InFieldTypeID"), num(r, "DataTypeID"), Controller->Mode);
        TCustomField* f = AddField(cls, text(r, "InFieldName"));
        f->InSheetPhyName = text(r, "InSheetPhyName");
        f->SourcePhyName = text(r, "SourcePhyName");
        f->SourceSheetID = num(r, "SourceSheetID");
        f->SourceFieldName = text(r, "SourceFieldName");
        f->SourceFieldTypeID = num(r, "SourceFieldTypeID");
        f->SetDataIndex(Controller->IndexOfDataUpper(f->InSheetPhyName));
        f->InFieldID = num(r, "InFieldID");
        f->InFieldTypeID = num(r, "InFieldTypeID");
        f->DataTypeID = num(r, "DataTypeID");
        f->SetCaption(text(r, "InFieldDescription"));
        f->InFieldProperty = num(r, "InFieldProperty");
        const int security = num(r, "InSecurityID");
        f->Visible = security != 0;
        f->SetReadOnly(ReadOnly ? true : security != 2);
        f->SetIntInfo(num(r, "InFieldTypeIntInfo"));
        f->SetCharInfo(text(r, "InFieldTypeCharInfo"));
        f->UpdateField = text(r, "UpdateField");
        f->SetDefault(rows.Value(r, QStringLiteral("InFieldDefault")));
        f->ListTypeContent = text(r, "ListTypeContent");
        f->IfNull = num(r, "IfNULL") == 1;
        f->CoreUnique = num(r, "CoreUnique") == 1;
        f->CheckField = num(r, "CheckField") == 1;
        f->RelUpdateField = num(r, "RelUpdateField") == 1;
        f->FieldWrite = num(r, "FieldWrite") == 1;
        f->FieldReWrite = num(r, "FieldReWrite") == 1;
        f->SeniorInFieldID = num(r, "SeniorInFieldID");
        f->AppendOperationInfo = text(r, "AppendOperationInfo");
        f->CalcDone = !f->Computed();
    }
    // A default written into an empty table made its first record: post it.
    for (TSheetData* d : Datas()) {
        if (d->DataSet.State() != TDataSetState::Browse) {
            try {
                d->DataSet.Post();
            } catch (...) {
                // The default row stays in insert state and is posted, with its checks, by the
                // first save.
            }
        }
    }
}

int TCustomSheet::IndexOfFieldID(int id) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields[i]->InFieldID == id)
            return i;
    return -1;
}

int TCustomSheet::IndexOfFieldName(const QString& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields[i]->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TCustomField* TCustomSheet::FieldByID(int id) const {
    const int i = IndexOfFieldID(id);
    return i < 0 ? nullptr : Fields[i].get();
}

TCustomField* TCustomSheet::FindFieldByCharInfo(const QString& text, int seniorID) const {
    for (const auto& f : Fields)
        if (f->CharInfo == text && (seniorID == 0 || f->SeniorInFieldID == seniorID))
            return f.get();
    return nullptr;
}

TCustomField* TCustomSheet::FieldOfColumn(const TSheetData* data, const QString& column) const {
    for (const auto& f : Fields)
        if (f->Data() == data && f->FieldName.compare(column, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

void TCustomSheet::CalculateField(TCustomField* field) {
    // A field already being calculated further up is a cycle of DependsOn: it is not entered
    // again, so the chain ends with the values at hand.
    if (Calculating_.contains(field))
        return;
    Calculating_.append(field);
    for (const QString& id : field->DependsOn.split(u';', Qt::SkipEmptyParts)) {
        TCustomField* dep = FieldByID(id.trimmed().toInt());
        if (dep && !dep->CalcDone)
            CalculateField(dep);
    }
    field->Calculate(field->SeniorInFieldID == 0);
    Calculating_.removeOne(field);
}

void TCustomSheet::ResetCalculated() {
    for (const auto& f : Fields)
        f->CalcDone = !f->Computed();
}

void TCustomSheet::EnsureFields() {
    if (FieldsCreated_)
        return;
    FieldsCreated_ = true;
    CreateFields();
}

void TCustomSheet::CalculateIfPending() {
    if (!CalculationPending || !Built)
        return;
    CalculationPending = false;
    ResetCalculated();
    CalculateAll();
}

void TCustomSheet::SetHookOnChange(bool flag) {
    for (const auto& f : Fields)
        f->SetHookOnChange(flag);
}

void TCustomSheet::CalculateAll() {
    for (const auto& f : Fields)
        if (!f->CalcDone)
            CalculateField(f.get());
    for (const auto& f : Fields)
        f->RunAppendOperations();
    if (!Controller)
        return;
    for (const auto& f : Fields) {
        for (const TFieldTarget& t : ParseTargets(f->UpdateField)) {
            if (t.SheetID == InSheetID)
                continue;
            const int s = Controller->IndexOfSheetID(t.SheetID);
            TCustomField* target = s < 0 ? nullptr : Controller->Sheet(s)->FieldByID(t.FieldID);
            if (target)
                target->Calculate(target->SeniorInFieldID == 0);
        }
    }
}

void TCustomSheet::UpdateFields(bool currentOnly, const QString& targets) {
    if (Controller)
        Controller->UpdateFields(currentOnly, targets);
}

void TCustomSheet::SendFieldMessage(const QString& name, const QString& targets,
                                    const QVariant& value) {
    if (Controller)
        Controller->SendFieldMessage(name, targets, value);
}

void TCustomSheet::AppendRecord(int groupSeniorID) {
    TSheetData* main = MainData();
    if (!main)
        return;
    main->DataSet.Append();
    if (groupSeniorID >= 0) {
        main->SetColumn(kGroupSeniorID, groupSeniorID);
        main->DataSet.Post();
    }
}

// ---- state
// -------------------------------------------------------------------------------------------

QList<TSheetData*> TCustomSheet::Datas() const {
    QList<TSheetData*> out;
    if (!Controller)
        return out;
    for (int i = 0; i < Controller->DataCount(); ++i)
        if (Controller->Data(i)->Sheet == this)
            out << Controller->Data(i);
    return out;
}

int TCustomSheet::DataCount() const {
    return static_cast<int>(Datas().size());
}

TSheetData* TCustomSheet::MainData() const {
    for (TSheetData* d : Datas()) {
        if (IsMultiRecordKind(InSheetTypeID)) {
            if (d->IsMultiRecord() && !d->SeniorData)
                return d;
        } else if (!d->IsMultiRecord()) {
            return d;
        }
    }
    return nullptr;
}

void TCustomSheet::SetActive(bool flag) {
    Active = flag;
    if (flag && !Built) {
        if (!Container && Controller && Controller->OnContainerFor)
            Container = Controller->OnContainerFor(static_cast<TInSheet*>(this));
        BuildControls();
        EnsureFields();
        BindControls(Container);
        // Showing a sheet is not typing into it: the defaults and values the first calculation
        // writes are saved with the sheet, but do not make the clerk answer "是否保存" for it.
        const bool typed = Modified;
        CalculateAll();
        CalculationPending = false;
        SetModified(typed);
    } else if (flag) {
        CalculateIfPending();
    }
    SetHookOnChange(flag);
    for (TSheetData* d : Datas())
        d->SetScrollEvents(flag);
    if (Controller)
        Controller->SetCommand(
            kCmdSave, true,
            flag ? std::function<void()>([this] { CheckAndSave(); }) : std::function<void()>(),
            flag && Modified);
    if (Controller && !Controller->WriteOnSwitch)
        return;
    // What was typed is written when the sheet is left or shown; the sheet stays as modified
    // as it was, whatever the re-read touched.
    const bool was = Modified;
    const TSaveResult written = Apply();
    SetModified(was);
    if (!written.Ok() && !written.Text.isEmpty())
        ShowError(QStringLiteral("表单[%1]的数据未能写入报件文件：").arg(InSheetName) +
                  written.Text);
}

void TCustomSheet::SetModified(bool flag) {
    if (flag != Modified && Controller)
        Controller->SetModifiedCount(Controller->ModifiedCount + (flag ? 1 : -1));
    Modified = flag;
    if (Controller && Active)
        Controller->EnableCommand(kCmdSave, Modified);
}

void TCustomSheet::SetEditable(bool flag) {
    Editable = flag;
    for (const auto& f : Fields) {
        if (!f->Control || f->InFieldTypeID == kFieldBrowse ||
            f->InFieldTypeID == kFieldBrowseDetail)
            continue;
        if (TDataControl* dc = dynamic_cast<TDataControl*>(f->Control.data()))
            dc->SetReadOnly(!flag || f->ReadOnly);
    }
}

void TCustomSheet::SetReadOnly(bool flag) {
    ReadOnly = flag;
    for (const auto& f : Fields)
        f->SetReadOnly(flag || f->ReadOnly);
}

bool TCustomSheet::CheckAndSave() {
    bool allow = true;
    if (OnBeforeSave)
        OnBeforeSave(this, allow);
    if (!allow)
        return false;
    return CheckRequiredAndSave();
}

bool TCustomSheet::CheckRequiredAndSave() {
    const QString text = CheckRequired();
    if (!text.isEmpty()) {
        ShowWarning(text);
        return false;
    }
    const TSaveResult saved = Save();
    if (!saved.Text.isEmpty())
        ShowWarning(saved.Text);
    return saved.Kind == TSaveResult::TKind::Saved;
}

void TCustomSheet::GotoVersion(int n) {
    TSheetData* main = MainData();
    if (!main)
        return;
    if (Modified && !CheckRequiredAndSave())
        return;
    if (main->DataSet.Locate(kDetailNum, n))
        main->CurDetailNum = n;
    else
        Prompts().Message(TPromptKind::Plain, QStringLiteral("该版本已被删除！"));
    if (InSheetTypeID == kSheetVersions)
        SetEditable(n == main->MaxDetailNum);
}

bool TCustomSheet::DeleteDetail(int n) {
    TSheetData* main = MainData();
    if (!main || !main->DataSet.Locate(kDetailNum, n))
        return false;
    try {
        main->DataSet.Delete();
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

// ---- grids
// ---------------------------------------------------------------------------------------------

void TCustomSheet::PrepareGrids(QWidget* container) {
    if (!container)
        return;
    ForEachChild(container, [&](QWidget* w) {
        auto* grid = dynamic_cast<TDBGrid*>(w);
        if (!grid) {
            if (!w->children().isEmpty() && !dynamic_cast<TDataControl*>(w))
                BindControls(w);
            return;
        }
        const int tag = WidgetTag(grid);
        if (tag == 1)
            return;
        TCustomField* f = FieldByID(tag);
        TSheetData* d = f ? f->Data() : nullptr;
        if (!d)
            return;
        d->DisplayFieldValue.clear();
        if (!d->OptionalColumnsKnown) {
            d->OptionalColumnsKnown = true;
            for (TGridColumn& c : grid->Columns()) {
                if (c.ReadOnly) {
                    d->OptionalColumns << c.FieldName;
                    c.ReadOnly = false;
                }
            }
        }
        ApplyGridDisplayFields(grid);
    });
}

void TCustomSheet::ApplyGridDisplayFields(TDBGrid* grid) {
    TCustomField* f = FieldByID(WidgetTag(grid));
    TSheetData* d = f ? f->Data() : nullptr;
    if (!d)
        return;
    try {
        QString list;
        TField* col = d->DataSet.FindField(kDisplayField);
        if (col && !d->DataSet.IsEmpty()) {
            list = col->AsString();
            d->DisplayFieldValue = list;
        } else {
            list = d->DisplayFieldValue;
        }
        QStringList shown;
        for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const int id = item.trimmed().toInt(&isNumber);
            TCustomField* named = isNumber ? FieldByID(id) : nullptr;
            shown << (named ? named->FieldName : item.trimmed());
        }
        for (TGridColumn& c : grid->Columns()) {
            if (d->OptionalColumns.contains(c.FieldName, Qt::CaseInsensitive))
                c.Visible = shown.contains(c.FieldName, Qt::CaseInsensitive);
        }
        grid->ColumnsChanged();
    } catch (...) {
        // A design whose grid does not match its table shows every column.
    }
}

// ---- checking and saving
// -------------------------------------------------------------------------

QString TInSheet::CheckRequired() {
    QStringList captions;
    bool duplicates = false;
    for (TSheetData* d : Datas()) {
        TClientDataSet& ds = d->DataSet;
        // The text still in a control counts as typed.
        ds.UpdateRecord();
        const bool scrolled = d->DataSet.AfterScroll != nullptr;
        d->SetScrollEvents(false);
        const auto collect = [&]() {
            for (const auto& f : Fields) {
                if (f->Data() != d || f->IfNull || f->ReadOnly)
                    continue;
                TField* col = f->OwnColumn();
                if (col && (col->IsNull() || col->AsString().trimmed().isEmpty()) &&
                    !captions.contains(f->Caption))
                    captions << f->Caption;
            }
        };
        const bool perRecord = IsMultiRecordKind(InSheetTypeID) || !d->IsMultiRecord();
        if (perRecord) {
            // A table without a row lacks every required input as much as an empty row does.
            collect();
        } else {
            QStringList names;
            TCustomField* docName = nullptr;
            for (const auto& f : Fields)
                if (f->Data() == d && f->InFieldTypeID == kFieldImpDocProperty &&
                    f->CharInfo == u"ImpDocName")
                    docName = f.get();
            ds.CheckBrowseMode();
            for (ds.First(); !ds.Eof(); ds.Next()) {
                collect();
                if (docName)
                    names << docName->GetText();
                if (ds.RecNo() == ds.RecordCount())
                    break;
            }
            names.sort();
            for (int i = 1; i < names.size(); ++i)
                if (names[i] == names[i - 1])
                    duplicates = true;
        }
        d->SetScrollEvents(scrolled);
    }
    QString text;
    if (!captions.isEmpty())
        text = QStringLiteral("表单[") + InSheetName + QStringLiteral("]的字段：“") +
               captions.join(QStringLiteral("，")) + QStringLiteral("”不能为空");
    if (duplicates)
        text += QStringLiteral("表单[") + InSheetName + QStringLiteral("]填写的要件名称有重复！");
    return text;
}

TSaveResult TInSheet::WriteRows(bool quiet) {
    if (!Controller)
        return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QList<TSheetData*> datas = Datas();
    try {
        CalculateIfPending();
        for (TSheetData* d : datas)
            d->DataSet.CheckBrowseMode();
        // Every table of the sheet is written in one transaction; inside a save of the whole
        // case it is part of that one.
        TDatabase& db = Controller->RecConn();
        TTransaction tx(db);
        for (TSheetData* d : datas)
            d->ApplyUpdates();
        FullSavePending_ = FullSavePending_ || !quiet;
        if (!AfterWritePending_) {
            AfterWritePending_ = true;
            db.OnRollback([this] { AfterWritePending_ = FullSavePending_ = false; });
            db.OnCommit([this] { AfterWrite(); });
        }
        tx.Commit();
    } catch (const EAbort&) {
        // The check that stopped the post has shown its message.
        return TSaveResult::Failure(QString());
    } catch (const EDatabaseError& e) {
        return TSaveResult::Failure(e.Message());
    }
    return {};
}

void TInSheet::AfterWrite() {
    const bool full = FullSavePending_;
    AfterWritePending_ = FullSavePending_ = false;
    if (full)
        SetModified(false);
    for (TSheetData* d : Datas())
        d->Open();
    if (TSheetData* main = MainData())
        main->IsEmpty = false;
    if (OnSaved)
        OnSaved(this);
}

TSaveResult TInSheet::Save() {
    return WriteRows(false);
}

TSaveResult TInSheet::Apply() {
    return WriteRows(true);
}
