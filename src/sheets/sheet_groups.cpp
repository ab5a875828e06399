// Sheet groups and group records of the controller.
#include <QScopeGuard>

#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/text/strings.h"
#include "platform/ui/prompts.h"
#include "sheets/kinds.h"
#include "sheets/sheet_ctrl.h"

namespace {

// Builds the name of the business's group-record table, e.g. bizID 7 gives "toBiz7GroupInfo";
// every caller passes it through CheckIdentifier before it goes into a statement.
QString GroupTable(int bizID) {
    return QStringLiteral("toBiz%1GroupInfo").arg(bizID);
}

// Runs a body with a member's data allowing inserts and deletes, as group operations do.
template <typename F>
void WithRowsAllowed(TSheetData* d, F body) {
    // The flags are saved before both are lifted, and the scope guard puts them back even when the
    // body throws, as Post, Apply or a check may.
    const bool ins = d->AllowInsert, del = d->AllowDelete;
    d->AllowInsert = d->AllowDelete = true;
    const auto restore = qScopeGuard([&] {
        d->AllowInsert = ins;
        d->AllowDelete = del;
    });
    body();
}

}  // namespace

// Returns a pointer into Groups, which keeps ownership; null when no group has that id.
TInsheetGroup* TInSheetCtrl::Group(int groupID) const {
    const auto it = Groups.find(groupID);
    return it == Groups.end() ? nullptr : it->second.get();
}

// All four collections are cleared first because the detail maps hold raw pointers into details
// that the old groups own. With no sheets nothing is read and GroupInfo is left as it was.
void TInSheetCtrl::LoadGroups() {
    Groups.clear();
    GroupOrder.clear();
    RecordGroupDetails.clear();
    ListGroupDetails.clear();
    if (Sheets.empty())
        return;
    const TRecordSet groups = Main_.Query(Sql::Sheets::GroupsOfBusiness(), {BizID});
    const TRecordSet members = Main_.Query(Sql::Sheets::GroupMembersOfBusiness(), {BizID});
    const TRecordSet displays = Main_.Query(Sql::Sheets::GroupDisplayFieldsOfBusiness(), {BizID});
    for (int r = 0; r < groups.RowCount(); ++r)
        GroupOrder << groups.Value(r, "GroupID").toInt();
    QList<int> attached;
    // Members are attached sheet by sheet in sheet order, so a group's Position becomes the lowest
    // index of a sheet that reaches it.
    for (int s = 0; s < SheetCount(); ++s) {
        for (int r = 0; r < members.RowCount(); ++r) {
            if (members.Value(r, "InsheetID").toInt() == Sheets[s]->InSheetID) {
                AttachMember(s, members, r, groups, displays);
                attached << r;
            }
        }
    }
    // Member rows matching no sheet are still attached, with index -1, so their groups and chains
    // exist, but they set no Position and get no data.
    for (int r = 0; r < members.RowCount(); ++r)
        if (!attached.contains(r))
            AttachMember(-1, members, r, groups, displays);
    GroupOrder.removeIf([this](int id) { return !Groups.count(id); });
    // The group records are read only when at least one group was built.
    if (!Groups.empty())
        LoadGroupRecords();
}

// Walks from the member's own group up the SeniorGroupID chain. Only the first level gets a detail
// record; each higher level gets the level below as a child. E.g. a member of group 5 whose senior
// is 3, and 3's senior is 0: group 5 gets the detail, group 3 gets child 5, and the walk ends at
// 0. It also ends at an id with no row in the groups result.
void TInSheetCtrl::AttachMember(int sheetIndex, const TRecordSet& members, int row,
                                const TRecordSet& groups, const TRecordSet& displays) {
    int groupID = members.Value(row, "GroupID").toInt();
    TInsheetGroup* below = nullptr;
    bool own = true;
    while (groupID > 0) {
        int gr = -1;
        // When several rows share the id, the last one is used.
        for (int r = 0; r < groups.RowCount(); ++r)
            if (groups.Value(r, "GroupID").toInt() == groupID)
                gr = r;
        if (gr < 0)
            break;
        TInsheetGroup* g = Group(groupID);
        // A group is created the first time any member's chain reaches it; later members reuse the
        // same object.
        if (!g) {
            auto created = std::make_unique<TInsheetGroup>();
            g = created.get();
            g->GroupID = groupID;
            g->GroupName = groups.Value(gr, "GroupName").toString();
            // Read as trimmed text, so a blank or non-numeric senior gives 0 and ends the walk at
            // the loop test.
            g->SeniorGroupID = groups.Value(gr, "SeniorGroupID").toString().trimmed().toInt();
            g->DisplayOrder = groups.Value(gr, "displayorder").toInt();
            g->GroupTypeID = groups.Value(gr, "GroupTypeID").toInt();
            const int prop = groups.Value(gr, "GroupProperty").toInt();
            // GroupProperty bits: 2 single node, 4 in record node, 16 always listed; e.g. 6 sets
            // the first two and clears the third.
            g->GroupIsDisplaySingleNode = (prop & 2) != 0;
            g->GroupIsInRecordNode = (prop & 4) != 0;
            g->GroupAlwaysList = (prop & 16) != 0;
            g->AddRecordHint = groups.Value(gr, "AddRecordHint").toString().trimmed();
            if (g->AddRecordHint.isEmpty())
                g->AddRecordHint = QStringLiteral("记录");
            g->BizID = BizID;
            Groups.emplace(groupID, std::move(created));
        }
        // Position is set only while it is still negative, so the first sheet-bearing member
        // decides it.
        if (g->Position < 0 && sheetIndex >= 0)
            g->Position = sheetIndex;
        if (own) {
            auto detail = std::make_unique<TInsheetGroupDetail>();
            detail->InSheetID = members.Value(row, "InsheetID").toInt();
            detail->GroupID = groupID;
            detail->Group = g;
            detail->SheetIndex = sheetIndex;
            // Property bit 1 marks the member as in the record node, bit 2 as a relation sheet;
            // e.g. 3 sets both.
            const int prop = members.Value(row, "Property").toString().trimmed().toInt();
            detail->SheetIsInRecordNode = (prop & 1) != 0;
            detail->SheetIsRelation = (prop & 2) != 0;
            if (sheetIndex >= 0) {
                TInSheet* sheet = Sheets[sheetIndex].get();
                detail->InSheetName = sheet->InSheetName;
                detail->AllowAddRows = sheet->AllowAddRows;
                TSheetData* main = sheet->MainData();
                if (detail->SheetIsRelation) {
                    // SeniorInFieldID is read only when the members result has that column;
                    // otherwise 0 selects the sheet's main data.
                    const int senior = members.FieldIndex(QStringLiteral("SeniorInFieldID")) >= 0
                                           ? members.Value(row, "SeniorInFieldID").toInt()
                                           : 0;
                    TSheetData* data = main;
                    if (senior > 0 && main) {
                        // The key of a relation data is the main table's upper-cased name, "D" and
                        // the senior field id, e.g. "TBL" and 42 give "TBLD42"; no match leaves
                        // the detail without data.
                        const int i = IndexOfDataUpper(main->PhyName.toUpper() + u'D' +
                                                       QString::number(senior));
                        data = i >= 0 ? Datas[i].get() : nullptr;
                    }
                    detail->Data = data;
                    // Rows of a relation data are added and deleted only by group operations,
                    // which lift these flags for the moment with WithRowsAllowed.
                    if (data)
                        data->AllowInsert = data->AllowDelete = false;
                } else {
                    detail->Data = main;
                }
                // Display fields are gathered only for tree groups and only from members that have
                // a sheet.
                if (g->GroupTypeID == kGroupTree) {
                    for (int r = 0; r < displays.RowCount(); ++r) {
                        if (displays.Value(r, "GroupID").toInt() != groupID ||
                            displays.Value(r, "InSheetID").toInt() != detail->InSheetID)
                            continue;
                        TGroupDisplayField f;
                        f.GroupID = groupID;
                        f.InSheetID = detail->InSheetID;
                        f.InFieldID = displays.Value(r, "InFieldID").toInt();
                        f.InFieldName = displays.Value(r, "InFieldName").toString();
                        const QString senior =
                            displays.Value(r, "SeniorInFieldID").toString().trimmed();
                        // Same key form as above; a blank or "0" senior leaves just the
                        // upper-cased table name.
                        f.DataKey =
                            displays.Value(r, "InSheetPhyName").toString().toUpper() +
                            (senior.isEmpty() || senior == u"0" ? QString() : u'D' + senior);
                        f.InSheetName = displays.Value(r, "InSheetName").toString();
                        f.InFieldDescription = displays.Value(r, "InFieldDescription").toString();
                        f.DisplayOrder = displays.Value(r, "DisplayOrder").toInt();
                        // The first display field met, in the query's DisplayOrder, becomes the
                        // group's own display field.
                        if (g->DisplayFields.isEmpty()) {
                            g->DisplayInSheetID = f.InSheetID;
                            g->DisplayDataKey = f.DataKey;
                            g->DisplayInFieldID = f.InFieldID;
                            g->DisplayFieldName = f.InFieldName;
                        }
                        g->DisplayFields.append(f);
                    }
                }
            }
            // The pointer is taken before the move; the group owns the detail, and the map for the
            // group's kind keeps a non-owning entry keyed by InSheetID.
            TInsheetGroupDetail* raw = detail.get();
            g->Details.push_back(std::move(detail));
            (g->GroupTypeID == kGroupTree ? RecordGroupDetails : ListGroupDetails)
                .insert(raw->InSheetID, raw);
            own = false;
        } else if (below && !g->Children.contains(below)) {
            g->Children.append(below);
            if (!below->Parent)
                below->Parent = g;
        }
        below = g;
        groupID = g->SeniorGroupID;
    }
}

// Opens GroupInfo on the open case's group rows in tree order; a database error leaves it closed,
// and readers test Active before use.
void TInSheetCtrl::LoadGroupRecords() {
    try {
        GroupInfo.OpenTable(*Rec_, CheckIdentifier(GroupTable(BizID)),
                            Sql::CaseTables::RowsOfCase(), {RecItem.RecID},
                            Sql::GroupRecords::InTreeOrder());
    } catch (const EDatabaseError&) {
        GroupInfo.Close();
    }
}

// Returns the new record's DetailNum1, or 0 when nothing was written.
int TInSheetCtrl::AddGroupRecord(TInsheetGroup* group, int groupSeniorID,
                                 const QString& displayText) {
    const QString guid = NewGUIDString();
    if (guid.isEmpty()) {
        ShowWarning(QStringLiteral("生成记录唯一标失败，无法新增记录，请重新增加！"));
        return 0;
    }
    int number = 1;
    // The number is the DetailNum1 of the group's last row, in the query's order, plus one, e.g. 3
    // gives 4; with GroupInfo closed or no rows for the group it stays 1.
    if (GroupInfo.Active()) {
        GroupInfo.SetFilter(QStringLiteral("GroupID = %1").arg(group->GroupID));
        GroupInfo.SetFiltered(true);
        if (!GroupInfo.IsEmpty()) {
            GroupInfo.Last();
            number = GroupInfo.FieldByName(kDetailNum)->AsInteger() + 1;
        }
        GroupInfo.SetFiltered(false);
    }
    // The group row and the rows of its relation sheets are written together or not at all.
    try {
        TTransaction tx(*Rec_);
        // The display member's row is written first with the typed text, then the group row, then
        // an empty row for each other relation member. Each PutGroupRecord here applies its sheet
        // and throws on failure, which lands in the catches below.
        if (TInsheetGroupDetail* shown = group->DisplayDetail())
            PutGroupRecord(shown, group->DisplayFieldName, displayText, true, number,
                           groupSeniorID);
        Rec_->Execute(Sql::GroupRecords::Insert(CheckIdentifier(GroupTable(BizID))),
                      {RecItem.RecID, group->GroupID, number, groupSeniorID, guid});
        for (const auto& d : group->Details)
            if (d->SheetIsRelation && d.get() != group->DisplayDetail())
                PutGroupRecord(d.get(), QString(), QVariant(), true, number, groupSeniorID);
        tx.Commit();
    } catch (const EDatabaseError& e) {
        GroupOperationFailed(QStringLiteral("增加记录失败：") + e.Message());
        return 0;
    } catch (const EAbort&) {
        GroupOperationFailed(QString());
        return 0;
    }
    // GroupInfo is read again so that the new row is among the group rows.
    LoadGroupRecords();
    return number;
}

void TInSheetCtrl::GroupOperationFailed(const QString& message) {
    // An empty message means the error was shown already.
    if (!message.isEmpty())
        ShowError(message);
    // Memory goes back to what the file holds; the input was written before the operation.
    ReopenAll();
}

void TInSheetCtrl::PutGroupRecord(TInsheetGroupDetail* detail, const QString& fieldName,
                                  const QVariant& value, bool apply, int detailNum,
                                  int groupSeniorID) {
    // Only relation members with data take group rows; anything else returns without a change.
    if (!detail || !detail->SheetIsRelation || !detail->Data)
        return;
    TSheetData* d = detail->Data;
    TInSheet* sheet = SheetOfData(d);
    if (sheet)
        sheet->EnsureFields();
    WithRowsAllowed(d, [&] {
        // The filter is lifted so that Locate also finds rows the current filter hides; the guard
        // restores it even when Post throws.
        const bool filtered = d->DataSet.Filtered();
        d->DataSet.SetFiltered(false);
        const auto refilter = qScopeGuard([&] { d->DataSet.SetFiltered(filtered); });
        if (!d->DataSet.Locate(kDetailNum, detailNum)) {
            d->DataSet.Append();
            // A record made for a group record is a new record like any other; its defaults
            // are written with it, not typed by the clerk.
            const bool typed = sheet && sheet->Modified;
            d->ApplyNewRecordDefaults();
            if (sheet)
                sheet->SetModified(typed);
        }
        // A row found by Locate already carries the number, so only an appended row has it
        // written.
        if (d->DataSet.FieldByName(kDetailNum)->AsInteger() != detailNum)
            d->SetColumn(kDetailNum, detailNum);
        if (!fieldName.isEmpty())
            d->SetColumn(fieldName, value);
        d->SetColumn(kGroupSeniorID, groupSeniorID);
        d->DataSet.Post();
        // MaxDetailNum only grows, e.g. 3 with detailNum 5 gives 5, and 7 with 5 stays 7.
        d->MaxDetailNum = std::max(d->MaxDetailNum, detailNum);
    });
    // A failed write becomes an EDatabaseError so that the caller's transaction handling sees it.
    if (apply && detail->SheetIndex >= 0) {
        const TSaveResult written = Sheets[detail->SheetIndex]->Apply();
        if (!written.Ok())
            throw EDatabaseError(written.Text);
    }
}

// Moves the data's cursor to the row numbered detailNum under whatever filter is on; callers that
// must see every row lift the filter first.
bool TInSheetCtrl::LocateDetailRecord(TInsheetGroupDetail* detail, int detailNum) {
    if (!detail || !detail->Data)
        return false;
    TSheetData* d = detail->Data;
    if (!d->DataSet.Locate(kDetailNum, detailNum))
        return false;
    // The record stays current through the sheet's re-reads, whether or not it is shown.
    d->CurDetailNum = detailNum;
    // The detail tables follow the located record.
    d->FilterDetails();
    return true;
}

// Returns whether a row was deleted; the sheet is applied only after a deletion and only when
// asked.
bool TInSheetCtrl::DeleteDetailRecord(TInsheetGroupDetail* detail, int detailNum, bool apply) {
    if (!detail || !detail->Data)
        return false;
    TSheetData* d = detail->Data;
    const bool filtered = d->DataSet.Filtered();
    d->DataSet.SetFiltered(false);
    bool deleted = false;
    {
        // The filter is restored before the sheet is applied, so the write sees the data as the
        // clerk does.
        const auto refilter = qScopeGuard([&] { d->DataSet.SetFiltered(filtered); });
        if (LocateDetailRecord(detail, detailNum)) {
            WithRowsAllowed(d, [&] { d->DataSet.Delete(); });
            deleted = true;
        }
    }
    if (deleted && apply && detail->SheetIndex >= 0) {
        const TSaveResult written = Sheets[detail->SheetIndex]->Apply();
        if (!written.Ok())
            throw EDatabaseError(written.Text);
    }
    return deleted;
}

// Passes the numbers in the first column of the matching group rows to OnDeleteDocuments when
// there are some and a handler is set. Callers run it before deleting the rows, while the query
// can still find them.
void TInSheetCtrl::DeleteGroupDocuments(const QString& condition, const QVariantList& params) {
    const TRecordSet docs = Rec_->Query(
        Sql::GroupRecords::DocumentsOf(CheckIdentifier(GroupTable(BizID)), condition), params);
    QList<int> nums;
    for (int r = 0; r < docs.RowCount(); ++r)
        nums << docs.Value(r, 0).toInt();
    if (!nums.isEmpty() && OnDeleteDocuments)
        OnDeleteDocuments(nums);
}

// Deletes, depth first, the records of a group that hang under record seniorNum of its parent. The
// numbers come from the display member's rows with that GroupSeniorID; e.g. rows numbered 4 and 7
// under senior 2 give {4, 7}. Returns whether any were found. With no display data the list stays
// empty, nothing is deleted at this level, but children are still visited with seniorNum.
bool TInSheetCtrl::DeleteChildRecords(TInsheetGroup* group, int seniorNum) {
    QList<int> numbers;
    if (TInsheetGroupDetail* shown = group->DisplayDetail(); shown && shown->Data) {
        TClientDataSet& ds = shown->Data->DataSet;
        const QString filter = ds.Filter();
        const bool filtered = ds.Filtered();
        ds.SetFilter(QStringLiteral("GroupSeniorID = %1").arg(seniorNum));
        ds.SetFiltered(true);
        // The filtered view is read directly, so the cursor does not move; filter text and state
        // are restored after.
        for (TRow* row : ds.View())
            numbers << row->Value(ds.FieldByName(kDetailNum)->Index()).toInt();
        ds.SetFilter(filter);
        ds.SetFiltered(filtered);
    }
    for (TInsheetGroup* child : group->Children) {
        if (child->GroupTypeID != kGroupTree)
            continue;
        // Children in the record node hang under each found record and are visited once per
        // number; others hang under the same senior as this group.
        if (child->GroupIsInRecordNode)
            for (int n : numbers)
                DeleteChildRecords(child, n);
        else
            DeleteChildRecords(child, seniorNum);
    }
    // Relation rows are deleted without applying; the caller applies every sheet once at the end.
    for (const auto& d : group->Details)
        if (d->SheetIsRelation)
            for (int n : numbers)
                DeleteDetailRecord(d.get(), n, false);
    if (!numbers.isEmpty()) {
        DeleteGroupDocuments(Sql::GroupRecords::ChildRecords(),
                             {RecItem.RecID, group->GroupID, seniorNum});
        Rec_->Execute(Sql::GroupRecords::Delete(CheckIdentifier(GroupTable(BizID)),
                                                Sql::GroupRecords::ChildRecords()),
                      {RecItem.RecID, group->GroupID, seniorNum});
    }
    return !numbers.isEmpty();
}

// Returns false when the pending input cannot be written; nothing is deleted then.
bool TInSheetCtrl::DeleteGroupRecord(TInsheetGroup* group, int detailNum) {
    // What was typed is written first, so that a failed delete can go back to the file.
    if (!ApplyAll())
        return false;
    try {
        TTransaction tx(*Rec_);
        // Only tree children in the record node hang under this record; other children are left
        // alone.
        for (TInsheetGroup* child : group->Children)
            if (child->GroupTypeID == kGroupTree && child->GroupIsInRecordNode)
                DeleteChildRecords(child, detailNum);
        for (const auto& d : group->Details)
            if (d->SheetIsRelation)
                DeleteDetailRecord(d.get(), detailNum, false);
        DeleteGroupDocuments(Sql::GroupRecords::Record(),
                             {RecItem.RecID, group->GroupID, detailNum});
        Rec_->Execute(Sql::GroupRecords::Delete(CheckIdentifier(GroupTable(BizID)),
                                                Sql::GroupRecords::Record()),
                      {RecItem.RecID, group->GroupID, detailNum});
        // The deletes go to the report file at once, as the group rows did.
        for (const auto& s : Sheets) {
            // A sheet is skipped only when it is unmodified and has no data.
            if (!s->Modified && s->Datas().isEmpty())
                continue;
            const TSaveResult written = s->Apply();
            if (!written.Ok())
                throw EDatabaseError(written.Text);
        }
        tx.Commit();
    } catch (const EDatabaseError& e) {
        GroupOperationFailed(QStringLiteral("删除记录失败：") + e.Message());
        return false;
    } catch (const EAbort&) {
        GroupOperationFailed(QString());
        return false;
    }
    LoadGroupRecords();
    return true;
}

// Returns (DetailNum1, GroupSeniorID) of the group's undeleted rows, sorted by number and then
// senior, e.g. (5,1),(2,0) gives (2,0),(5,1); empty when GroupInfo is closed.
QList<std::pair<int, int>> TInSheetCtrl::GroupRecords(const TInsheetGroup* group) const {
    QList<std::pair<int, int>> out;
    if (!GroupInfo.Active())
        return out;
    const int gid = GroupInfo.FieldByName(QStringLiteral("GroupID"))->Index();
    const int num = GroupInfo.FieldByName(kDetailNum)->Index();
    const int senior = GroupInfo.FieldByName(kGroupSeniorID)->Index();
    // The rows as read, whatever filter an operation left on the group rows.
    for (const auto& row : GroupInfo.Store().Rows)
        if (row->Status != TUpdateStatus::Deleted && row->Value(gid).toInt() == group->GroupID)
            out.append({row->Value(num).toInt(), row->Value(senior).toInt()});
    std::sort(out.begin(), out.end());
    return out;
}

// Writes the text into the display field whose id matches and applies its sheet. False when no
// field matches, the member has no data, no row has the number, or the write fails; a non-numeric
// id gives 0. When the data lacks the column, nothing is written but the sheet is still applied
// and true is returned.
bool TInSheetCtrl::SetGroupRecordText(TInsheetGroup* group, int detailNum,
                                      const QString& fieldIDText, const QString& text) {
    const int fieldID = fieldIDText.toInt();
    for (const TGroupDisplayField& f : group->DisplayFields) {
        if (f.InFieldID != fieldID)
            continue;
        TInsheetGroupDetail* detail = group->DetailOfSheet(f.InSheetID);
        if (!detail || !detail->Data)
            return false;
        TClientDataSet& ds = detail->Data->DataSet;
        if (!ds.Locate(kDetailNum, detailNum, {true, false}))
            return false;
        if (ds.FindField(f.InFieldName)) {
            detail->Data->SetColumn(f.InFieldName, text);
            ds.Post();
        }
        if (detail->SheetIndex >= 0) {
            const TSaveResult written = Sheets[detail->SheetIndex]->Apply();
            if (!written.Ok()) {
                if (!written.Text.isEmpty())
                    ShowError(QStringLiteral("修改名称失败：") + written.Text);
                return false;
            }
        }
        return true;
    }
    return false;
}

// Gives the first non-empty trimmed value, over the display fields in order, of the record's
// undeleted row in its relation member, together with the id of the field that gave it. Without
// one, the group's display field id and its AddRecordHint are given.
void TInSheetCtrl::GetGroupRecordText(TInsheetGroup* group, int detailNum, int& displayInFieldID,
                                      QString& text) {
    displayInFieldID = group->DisplayInFieldID;
    text.clear();
    for (const TGroupDisplayField& f : group->DisplayFields) {
        TInsheetGroupDetail* detail = group->DetailOfSheet(f.InSheetID);
        if (!detail || detail->SheetIndex < 0 || !detail->SheetIsRelation || !detail->Data)
            continue;
        TClientDataSet& ds = detail->Data->DataSet;
        const TField* num = ds.FindField(kDetailNum);
        const TField* col = ds.FindField(f.InFieldName);
        if (!num || !col)
            continue;
        // Read from the rows without moving the cursor or the filter.
        for (const auto& row : ds.Store().Rows) {
            if (row->Status == TUpdateStatus::Deleted ||
                row->Value(num->Index()).toInt() != detailNum)
                continue;
            const QString value = row->Value(col->Index()).toString().trimmed();
            if (!value.isEmpty()) {
                displayInFieldID = f.InFieldID;
                text = value;
                return;
            }
        }
    }
    text = group->AddRecordHint;
}

QString TInSheetCtrl::GroupRecordOf(const TCustomSheet& sheet) const {
    // Only members of tree groups are found here, and only multi-record main data has record
    // numbers.
    TInsheetGroupDetail* member = RecordGroupDetails.value(sheet.InSheetID);
    TSheetData* main = sheet.MainData();
    if (!member || !member->Group || !main || !main->IsMultiRecord())
        return QString();
    TInsheetGroup* group = member->Group;
    int num = main->CurDetailNum;
    if (!member->SheetIsRelation) {
        // The sheet's records hang under a record of its group.
        const TField* senior = main->DataSet.FindField(kGroupSeniorID);
        // An empty data gives 0, which stops the loop before any text is read.
        num = senior && !main->DataSet.IsEmpty() ? senior->AsInteger() : 0;
    }
    const TField* groupID = GroupInfo.FindField(QStringLiteral("GroupID"));
    const TField* number = GroupInfo.FindField(kDetailNum);
    const TField* seniorID = GroupInfo.FindField(kGroupSeniorID);
    QStringList names;
    // Builds the path from the innermost record outward, prepending each text, so the outermost
    // group comes first, e.g. "A›B". The walk stops at a group with no parent, one not in the
    // record node, a missing column, a number of 0, or after 16 levels.
    for (int depth = 0; group && num > 0 && depth < 16; ++depth) {
        int displayField = 0;
        QString text;
        const_cast<TInSheetCtrl*>(this)->GetGroupRecordText(group, num, displayField, text);
        names.prepend(text);
        if (!group->Parent || !group->GroupIsInRecordNode || !groupID || !number || !seniorID)
            break;
        // The record of the parent group that this one hangs under.
        int senior = 0;
        // When several rows match, the last one's senior is used.
        for (const auto& row : GroupInfo.Store().Rows)
            if (row->Status != TUpdateStatus::Deleted &&
                row->Value(groupID->Index()).toInt() == group->GroupID &&
                row->Value(number->Index()).toInt() == num)
                senior = row->Value(seniorID->Index()).toInt();
        group = group->Parent;
        num = senior;
    }
    return names.join(QStringLiteral("›"));
}

bool TInSheetCtrl::GetDisplayFieldInfo(TInsheetGroup* group, const QString& fieldIDText,
                                       QString& sheetName, QString& caption) {
    for (const TGroupDisplayField& f : group->DisplayFields) {
        // The field id is compared as text with the trimmed input, so " 12" matches 12 but "012"
        // does not.
        if (QString::number(f.InFieldID) == fieldIDText.trimmed()) {
            sheetName = f.InSheetName;
            caption = f.InFieldDescription;
            return true;
        }
    }
    return false;
}

// Gives the relation data a row for every group record of its group that lacks one, then filters
// it to the records of seniorNum. Always returns true; failures are only shown.
bool TInSheetCtrl::SyncRelationRecords(TInsheetGroupDetail* detail, int seniorNum) {
    if (!detail || !detail->Data || !detail->Group)
        return true;
    TClientDataSet& ds = detail->Data->DataSet;
    QString filter = kGroupSeniorID + QStringLiteral(" = ") + QString::number(seniorNum);
    // When the sheet is also in a list group that sits in the record node under this detail's
    // group, only the row numbered seniorNum is shown; otherwise rows with that senior, and for 0
    // also NULL, e.g. "GroupSeniorID = 0 or GroupSeniorID = NULL ".
    if (TInsheetGroupDetail* tab = ListGroupDetails.value(detail->InSheetID);
        tab && tab->Group && tab->Group->GroupIsInRecordNode && tab->Group->Parent == detail->Group)
        filter = kDetailNum + QStringLiteral(" = ") + QString::number(seniorNum);
    else if (seniorNum == 0)
        filter += QStringLiteral(" or ") + kGroupSeniorID + QStringLiteral(" = NULL ");
    // The bookmark brings the cursor back after the filter changes, if its row is still in the new
    // view.
    const TBookmark current = ds.GetBookmark();
    bool added = false;
    if (GroupInfo.Active()) {
        GroupInfo.SetFilter(QStringLiteral("GroupID = %1").arg(detail->GroupID));
        GroupInfo.SetFiltered(true);
        QList<std::pair<int, int>> missing;
        const TField* num = ds.FindField(kDetailNum);
        // Missing numbers are all gathered first, and the group filter is lifted before any row is
        // written. Without a DetailNum1 column every group record counts as missing.
        for (TRow* row : GroupInfo.View()) {
            const int n = row->Value(GroupInfo.FieldByName(kDetailNum)->Index()).toInt();
            const int senior = row->Value(GroupInfo.FieldByName(kGroupSeniorID)->Index()).toInt();
            bool has = false;
            if (num)
                for (const auto& r : ds.Store().Rows)
                    has = has || (r->Status != TUpdateStatus::Deleted &&
                                  r->Value(num->Index()).toInt() == n);
            if (!has)
                missing.append({n, senior});
        }
        GroupInfo.SetFiltered(false);
        try {
            // Rows are put without applying; a failure stops the loop, but rows added before it
            // stay and are applied below.
            for (const auto& [n, senior] : missing) {
                PutGroupRecord(detail, QString(), QVariant(), false, n, senior);
                added = true;
            }
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
        } catch (const EAbort&) {
            // A check that refused the row has shown its message.
        }
    }
    if (added && detail->SheetIndex >= 0) {
        const TSaveResult written = Sheets[detail->SheetIndex]->Apply();
        // A failed write is shown only when it carries a message.
        if (!written.Ok() && !written.Text.isEmpty())
            ShowError(written.Text);
    }
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    if (ds.BookmarkValid(current))
        ds.GotoBookmark(current);
    return true;
}
