// show, fill and groups: a report file's sheets and group records through the same engine
// as the input window, built offscreen.
#include <QDir>
#include <QSet>

#include "cli/cli.h"
#include "cli/open_case.h"
#include "data/app_path.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "impdoc/batch.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/typed_text.h"
#include "platform/ui/prompts.h"
#include "sheets/groups.h"
#include "sheets/kinds.h"
#include "sheets/sheet_ctrl.h"

// Makes a value fit on one tab-separated line. The backslash is doubled first so the escapes added
// after it are not doubled again: a tab becomes "\t", while a literal "\t" in the text becomes
// "\\t".
QString Escaped(QString s) {
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

// Opens the configuration database and the report file, checks the file, and loads a TInSheetCtrl
// for its case into c. The report path is the first argument not starting with "--", and the home
// folder comes from --home; everything else, including a second positional argument, goes to rest
// for the caller. Missing input returns false with a message on err, while errors from opening the
// databases propagate to callers that catch EDatabaseError.
bool OpenCase(const QStringList& args, TAccess access, TOpenedCase& c, QStringList& rest,
              QTextStream& err) {
    QString report, home;
    for (int i = 0; i < args.size(); ++i) {
        // A --home in last place has no value and goes to rest.
        if (args[i] == u"--home" && i + 1 < args.size())
            home = args[++i];
        else if (report.isEmpty() && !args[i].startsWith(u"--"))
            report = args[i];
        else
            rest << args[i];
    }
    if (report.isEmpty() || home.isEmpty()) {
        err << "需要报件文件和 --home 程序文件夹。\n";
        return false;
    }
    // The app path must be set before AppPath() builds the configuration database's name.
    SetAppPath(home);
    c.Main = TDatabase::Open(AppPath() + QLatin1String(kConfigDatabaseName),
                             TDatabase::TOpenMode::ReadOnly);
    // Looking never changes the file; writing takes the file from every other writer.
    c.Rec = TDatabase::Open(report, access == TAccess::Look ? TDatabase::TOpenMode::ReadOnly
                                                            : TDatabase::TOpenMode::ReadWrite);
    // This is checked before locking, so a file that is not a report file is never locked.
    if (!IsReportDatabase(*c.Rec)) {
        err << kNotReportFileText << "\n";
        return false;
    }
    if (access == TAccess::Write)
        c.Rec->LockForWriting();
    // Only the first row is used: its first column is the case record ID, its second the business
    // ID.
    const TRecordSet rec = c.Rec->Query(Sql::ReportFile::CaseAndBusiness());
    if (rec.RowCount() == 0) {
        err << "报件文件中没有案卷记录。\n";
        return false;
    }
    const int recID = rec.Value(0, 0).toInt();
    const int bizID = rec.Value(0, 1).toInt();
    c.ReportFile = report;
    // The controller is built on the two databases just opened into c.
    c.Ctrl = std::make_unique<TInSheetCtrl>(*c.Main, *c.Rec);
    // The import hooks get the report path through a lambda that captures it by value.
    InstallImpDocHooks(*c.Ctrl, [report] { return report; });
    c.Ctrl->BizID = bizID;
    c.Ctrl->RecItem = {recID, bizID, bizID, 4095};
    // With WriteOnSwitch off, changing sheets writes nothing; RunFill saves explicitly through
    // SaveModified.
    c.Ctrl->WriteOnSwitch = false;
    // Any load code other than the three named is reported as a sheet whose type disagrees with
    // its structure.
    switch (c.Ctrl->Load()) {
        case kLoadOk:
            return true;
        case kLoadNoSheet:
            err << "未配置可操作的工作表单！\n";
            return false;
        case kLoadNoTable:
            err << "可操作工作表单中有未生成物理表的表单！\n";
            return false;
        default:
            err << "表单中有类型与结构不一致的表单！\n";
            return false;
    }
}

// Parses "GROUP:RECORD" or a bare "RECORD" into choice. With one part GroupID is 0 and the whole
// text is the record, so "7" gives group 0, record 7, and "3:7" gives group 3, record 7. Three or
// more parts leave okRecord false, and non-numbers, a record of zero or less, or a negative group
// are refused with the usage text in error.
bool ParseGroupChoice(const QString& text, TGroupChoice* choice, QString* error) {
    const QStringList parts = text.split(u':');
    bool okGroup = true, okRecord = false;
    choice->GroupID = parts.size() == 2 ? parts[0].trimmed().toInt(&okGroup) : 0;
    choice->Record = parts.size() <= 2 ? parts.last().trimmed().toInt(&okRecord) : 0;
    if (!okGroup || !okRecord || choice->Record <= 0 || choice->GroupID < 0) {
        *error = QStringLiteral("--group 的格式为 分组号:记录号（记录号为正整数）：%1").arg(text);
        return false;
    }
    return true;
}

// Makes the sheet with ID sheetID current and, when its records belong to a group, moves to the
// group record in choice. Group 0 in choice accepts the sheet's own group, while any other group
// number must match it. Without a positive record number the group's first record is taken; a
// missing sheet, group or record gives false and a message.
bool ShowSheetRecord(TInSheetCtrl& ctrl, int sheetID, const TGroupChoice& choice,
                     QTextStream& err) {
    const int index = ctrl.IndexOfSheetID(sheetID);
    if (index < 0) {
        err << QStringLiteral("本业务没有表单 %1").arg(sheetID) << "\n";
        return false;
    }
    ctrl.SetCurrentSheet(index);
    // A sheet whose records are not part of a group needs no record located.
    if (TInsheetGroupDetail* member = ctrl.RecordGroupDetails.value(sheetID)) {
        if (choice.GroupID != 0 && choice.GroupID != member->Group->GroupID) {
            err << QStringLiteral("表单 %1 的记录属于分组“%2”（分组号 %3），不属于分组 %4")
                       .arg(sheetID)
                       .arg(member->Group->GroupName)
                       .arg(member->Group->GroupID)
                       .arg(choice.GroupID)
                << "\n";
            return false;
        }
        const int groupRecord = choice.Record;
        const auto records = ctrl.GroupRecords(member->Group);
        // With record 0 and group records numbered 4 and 9, wanted is 4; an empty group gives 0,
        // which is reported as missing.
        const int wanted = groupRecord > 0     ? groupRecord
                           : records.isEmpty() ? 0
                                               : records.first().first;
        if (wanted == 0 || !ctrl.LocateDetailRecord(member, wanted)) {
            err << QStringLiteral("分组“%1”中没有记录 %2").arg(member->Group->GroupName).arg(wanted)
                << "\n";
            return false;
        }
    }
    return true;
}

void PrintMessages(const TScriptedPrompts& prompts, QTextStream& err) {
    // Each recorded prompt text goes to err, one per line, in the order recorded.
    for (const auto& r : prompts.Records)
        err << r.Text << "\n";
}

namespace {

// A wrong argument: the message is printed, nothing is written, the exit code is 2.
struct EUsage {
    // Caught by RunFill and RunGroups, which print Message and return 2.
    QString Message;
};

// Parses text as an int or throws EUsage naming what was expected together with the text given.
int ToNumber(const QString& text, const QString& what) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw EUsage{QStringLiteral("%1不是数字：%2").arg(what, text)};
    return n;
}

TInsheetGroup* GroupOf(TInSheetCtrl& ctrl, const QString& text) {
    TInsheetGroup* g = ctrl.Group(ToNumber(text, QStringLiteral("分组号")));
    // A missing group and a group of a type other than kGroupTree fail with the same message.
    if (!g || g->GroupTypeID != kGroupTree)
        throw EUsage{QStringLiteral("本业务没有可增加记录的分组 %1").arg(text)};
    return g;
}

// Returns the senior record number of detailNum in group and throws EUsage when the group has no
// such record; several callers use it only to prove that the record exists.
int SeniorOfRecord(TInSheetCtrl& ctrl, TInsheetGroup* group, int detailNum) {
    for (const auto& [num, senior] : ctrl.GroupRecords(group))
        if (num == detailNum)
            return senior;
    throw EUsage{QStringLiteral("分组“%1”中没有记录 %2").arg(group->GroupName).arg(detailNum)};
}

// Group records as the sheet tree nests them: each record, then what hangs under it.
void PrintGroup(TInSheetCtrl& ctrl, TInsheetGroup* group, int senior, QTextStream& out) {
    // Only records whose senior is the given one print at this level; top-level groups are called
    // with senior 0.
    for (const auto& [num, gs] : ctrl.GroupRecords(group)) {
        if (gs != senior)
            continue;
        int field = 0;
        QString name;
        // Reads the record's display name; the field number returned is not used here.
        ctrl.GetGroupRecordText(group, num, field, name);
        // Each line holds the group ID, record number, senior record number and escaped name.
        out << group->GroupID << '\t' << num << '\t' << gs << '\t' << Escaped(name) << '\n';
        // Children in the record node nest under each record, with that record as their senior.
        for (TInsheetGroup* child : group->Children)
            if (child->GroupTypeID == kGroupTree && child->GroupIsInRecordNode)
                PrintGroup(ctrl, child, num, out);
    }
    // Other tree children follow all records of this group, with this group's own senior.
    for (TInsheetGroup* child : group->Children)
        if (child->GroupTypeID == kGroupTree && !child->GroupIsInRecordNode)
            PrintGroup(ctrl, child, senior, out);
}

// One FIELDID=VALUE of fill, found before anything is written.
struct TAssignment {
    // The index of the sheet that owns the field, found before writing; -1 until then.
    int SheetIndex = -1;
    int FieldID = 0;
    QString Value;
};

}  // namespace

// Lists every field value of every sheet of the case, one tab-separated line per field and row:
// sheet ID, detail number (0 for single-record data), field ID, caption and text. The file is
// opened for looking only.
int RunShow(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, TAccess::Look, c, rest, err))
            return 1;
        for (int i = 0; i < c.Ctrl->SheetCount(); ++i) {
            // Each sheet is made current before its data sets are read.
            c.Ctrl->SetCurrentSheet(i);
            TInSheet* sheet = c.Ctrl->Sheet(i);
            for (TSheetData* d : sheet->Datas()) {
                TClientDataSet& ds = d->DataSet;
                // Every row of the case: those of every group record and master record.
                const bool filtered = ds.Filtered();
                // The filter is off during the walk, and the previous state is restored after it.
                ds.SetFiltered(false);
                // Record numbers run from 1 to RecordCount, so an empty data set prints nothing.
                for (int r = 1; r <= ds.RecordCount(); ++r) {
                    ds.SetRecNo(r);
                    const int num =
                        d->IsMultiRecord() ? ds.FieldByName(kDetailNum)->AsInteger() : 0;
                    for (const auto& f : sheet->Fields) {
                        // Only fields bound to this data set print for its rows.
                        if (f->Data() != d)
                            continue;
                        out << sheet->InSheetID << '\t' << num << '\t' << f->InFieldID << '\t'
                            << Escaped(f->Caption) << '\t' << Escaped(f->GetText()) << '\n';
                    }
                }
                ds.SetFiltered(filtered);
            }
        }
        PrintMessages(*prompts, err);
        return 0;
    } catch (const EDatabaseError& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

// Writes FIELDID=VALUE pairs into the case under a write lock. --sheet limits the fields to one
// sheet, --row picks a row number or "new", and --group picks a group record. All arguments and
// fields are checked before anything is written, and each value written is echoed with the text
// read back from it. Exit code 2 on usage errors, 1 when input is refused or saving fails, 0 after
// a save.
int RunFill(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, TAccess::Write, c, rest, err))
            return 1;
        TInSheetCtrl& ctrl = *c.Ctrl;
        int sheetID = 0;
        QString row;
        QString groupText;
        QList<TAssignment> values;
        for (int i = 0; i < rest.size(); ++i) {
            if (rest[i] == u"--sheet" && i + 1 < rest.size()) {
                sheetID = ToNumber(rest[++i], QStringLiteral("表单号"));
            } else if (rest[i] == u"--row" && i + 1 < rest.size()) {
                row = rest[++i];
                // A row number is checked here but kept as text; only "new" and whole numbers
                // pass.
                if (row != u"new")
                    ToNumber(row, QStringLiteral("记录号"));
            } else if (rest[i] == u"--group" && i + 1 < rest.size()) {
                groupText = rest[++i];
            } else if (rest[i].contains(u'=')) {
                // The value is everything after the first '=', so "12=a=b" sets field 12 to "a=b"
                // and "12=" sets it to empty text.
                values.append({-1, ToNumber(rest[i].section(u'=', 0, 0), QStringLiteral("字段号")),
                               rest[i].section(u'=', 1)});
            } else {
                throw EUsage{QStringLiteral("多余的参数：") + rest[i]};
            }
        }
        // An unknown --sheet is refused even when no values are given.
        if (sheetID != 0 && ctrl.IndexOfSheetID(sheetID) < 0)
            throw EUsage{QStringLiteral("本业务没有表单 %1").arg(sheetID)};
        // Every field is found before the first value is written; only the sheets written
        // are opened, as a clerk opens only those.
        for (TAssignment& a : values) {
            // The configuration database names each field's sheet; that sheet must be loaded, must
            // be the --sheet sheet when one is given, and the field on it must be bound to data.
            const TRecordSet owner =
                ctrl.MainConn().Query(Sql::Sheets::SheetOfField(), {a.FieldID});
            const int s = owner.RowCount() ? ctrl.IndexOfSheetID(owner.Value(0, 0).toInt()) : -1;
            if (s >= 0 && (sheetID == 0 || ctrl.Sheet(s)->InSheetID == sheetID)) {
                // The sheet is made current before its field is looked up.
                ctrl.SetCurrentSheet(s);
                if (TCustomField* f = ctrl.Sheet(s)->FieldByID(a.FieldID); f && f->Data())
                    a.SheetIndex = s;
            }
            if (a.SheetIndex < 0)
                throw EUsage{QStringLiteral("没有字段 %1").arg(a.FieldID)};
        }
        // The group record chosen, as a click on it in the sheet tree chooses it.
        TInsheetGroup* group = nullptr;
        TGroupChoice choice;
        if (!groupText.isEmpty()) {
            QString error;
            if (!ParseGroupChoice(groupText, &choice, &error))
                throw EUsage{error};
            // A group number must name a tree group that holds the record; a bare record number is
            // checked against the sheet's own group later.
            if (choice.GroupID != 0) {
                group = GroupOf(ctrl, QString::number(choice.GroupID));
                SeniorOfRecord(ctrl, group, choice.Record);
            }
        }
        const int groupRecord = choice.Record;
        // The record of each group is entered once, and "--row new" makes one row per table
        // that takes every value given: entering the record again would post the new row.
        QSet<TInsheetGroupDetail*> entered;
        QSet<TSheetData*> added;
        // Everything typed is saved together, or nothing of it.
        TTransaction tx(ctrl.RecConn());
        for (const TAssignment& a : values) {
            ctrl.SetCurrentSheet(a.SheetIndex);
            TInSheet* sheet = ctrl.Sheet(a.SheetIndex);
            TCustomField* field = sheet->FieldByID(a.FieldID);
            TSheetData* d = field->Data();
            TInsheetGroupDetail* member = ctrl.RecordGroupDetails.value(sheet->InSheetID);
            const bool inGroup = member && member->SheetIsRelation;
            const bool relation = inGroup && member->Data == d;
            // The first value on a grouped sheet moves to its group record, and later values for
            // the same member reuse it.
            if (inGroup && !entered.contains(member)) {
                // "--group N" alone is a record of the sheet's own group.
                TInsheetGroup* own = group ? group : groupRecord > 0 ? member->Group : nullptr;
                if (!own || member->Group != own)
                    throw EUsage{
                        QStringLiteral("表单[%1]的记录属于分组“%2”，请用 --group %3:记录号 "
                                       "指定要填写的记录。")
                            .arg(sheet->InSheetName, member->Group->GroupName)
                            .arg(member->Group->GroupID)};
                // This also throws when the record is not in the group.
                const int senior = SeniorOfRecord(ctrl, own, groupRecord);
                // A group record missing from this sheet's table is put there first, then located
                // again.
                if (!ctrl.LocateDetailRecord(member, groupRecord)) {
                    ctrl.PutGroupRecord(member, QString(), QVariant(), false, groupRecord, senior);
                    ctrl.LocateDetailRecord(member, groupRecord);
                }
                entered.insert(member);
            }
            // "new" appends one row per data set, however many values go into it, and is refused
            // for single-record tables and for the group's relation table.
            if (row == u"new") {
                if (!d->IsMultiRecord() || relation)
                    throw EUsage{
                        QStringLiteral("表单[%1]的这张表不能增加记录。").arg(sheet->InSheetName)};
                if (!added.contains(d)) {
                    d->DataSet.Append();
                    added.insert(d);
                }
            } else if (!row.isEmpty() && d->IsMultiRecord() && !relation) {
                // A row among those the sheet shows: a detail table shows its master's rows.
                const int n = row.toInt();
                if (!d->DataSet.Locate(kDetailNum, n))
                    throw EUsage{QStringLiteral("表单[%1]没有第 %2 条记录。")
                                     .arg(sheet->InSheetName)
                                     .arg(n)};
                d->CurDetailNum = n;
                d->FilterDetails();
            }
            // An older version of a version sheet is shown read-only; it takes no input.
            if (!sheet->Editable) {
                err << "表单[" << sheet->InSheetName << "]的这条记录不是最新版本，不能修改。\n";
                return 1;
            }
            field->WriteText(a.Value);
            // Text longer than its column is cut, as the input window cuts it; say so here.
            if (const TField* column = field->OwnColumn();
                column && column->DataType() == ftWideString && column->Size() > 0 &&
                GbkLength(a.Value) > column->Size())
                err << QStringLiteral(
                           "警告：字段 %1（%2）的输入值有 %3 个字节，超出了定义的长度 "
                           "%4，只保存了前 %4 个字节。\n")
                           .arg(a.FieldID)
                           .arg(field->Caption)
                           .arg(GbkLength(a.Value))
                           .arg(column->Size());
            // The text is read back after writing, so a cut value shows as stored.
            out << a.FieldID << '\t' << Escaped(field->GetText()) << '\n';
        }
        // Commit happens only when SaveModified reports success; otherwise the prompts recorded
        // explain why, and the exit code is 1.
        const bool saved = ctrl.SaveModified();
        if (saved)
            tx.Commit();
        PrintMessages(*prompts, err);
        return saved ? 0 : 1;
    } catch (const EUsage& e) {
        err << e.Message << "\n";
        return 2;
    } catch (const EAbort&) {
        PrintMessages(*prompts, err);
        // An abort with no prompt recorded gets a general message that nothing was saved.
        if (prompts->Records.isEmpty())
            err << "输入未被接受，没有保存任何数据。\n";
        return 1;
    } catch (const EDatabaseError& e) {
        // Prompts are printed before the database error.
        PrintMessages(*prompts, err);
        err << e.Message() << "\n";
        return 1;
    }
}

// Lists the tree group records of the case or, with --add, --rename or --delete, changes one. Any
// of those three flags anywhere in the arguments opens the file for writing; listing opens it for
// looking only.
int RunGroups(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        const bool changes =
            args.contains(u"--add") || args.contains(u"--rename") || args.contains(u"--delete");
        if (!OpenCase(args, changes ? TAccess::Write : TAccess::Look, c, rest, err))
            return 1;
        TInSheetCtrl& ctrl = *c.Ctrl;
        // Returns rest[i], or throws EUsage when the argument list ends early.
        const auto arg = [&](int i) {
            if (i >= rest.size())
                throw EUsage{QStringLiteral("参数不全：") + rest.join(u' ')};
            return rest[i];
        };
        if (rest.isEmpty()) {
            // Top-level tree groups print in GroupOrder, skipping those with a negative Position;
            // subgroups print through PrintGroup's recursion.
            for (int id : ctrl.GroupOrder)
                if (TInsheetGroup* g = ctrl.Group(id);
                    g && g->GroupTypeID == kGroupTree && !g->Parent && g->Position >= 0)
                    PrintGroup(ctrl, g, 0, out);
            return 0;
        }
        bool done = false;
        if (rest[0] == u"--add") {
            TInsheetGroup* group = GroupOf(ctrl, arg(1));
            // under stays 0 without --under.
            int under = 0;
            QString name;
            for (int i = 2; i < rest.size(); ++i) {
                if (rest[i] == u"--under")
                    under = ToNumber(arg(++i), QStringLiteral("上级记录号"));
                else if (rest[i] == u"--name")
                    name = arg(++i);
                else
                    throw EUsage{QStringLiteral("多余的参数：") + rest[i]};
            }
            // A group nested in its parent's record node needs under to be a record of the parent;
            // any other group takes no --under.
            if (group->Parent && group->GroupIsInRecordNode)
                SeniorOfRecord(ctrl, group->Parent, under);
            else if (under != 0)
                throw EUsage{
                    QStringLiteral("分组“%1”的记录不挂在上级记录下。").arg(group->GroupName)};
            // Without display fields the add is refused before anything is changed.
            if (group->DisplayFields.isEmpty())
                throw EUsage{QStringLiteral("本阶段未配置分组显示字段所在的表单,不能增加记录！")};
            // A positive number is the new record's number and is printed; zero or less counts as
            // failure.
            const int number = ctrl.AddGroupRecord(group, under, name);
            if (number > 0)
                out << number << '\n';
            done = number > 0;
        } else if (rest[0] == u"--rename") {
            TInsheetGroup* group = GroupOf(ctrl, arg(1));
            const int num = ToNumber(arg(2), QStringLiteral("记录号"));
            SeniorOfRecord(ctrl, group, num);
            int field = 0;
            QString old;
            // Only the field number of the record's display text is used: it tells
            // SetGroupRecordText which field takes the new name.
            ctrl.GetGroupRecordText(group, num, field, old);
            done = ctrl.SetGroupRecordText(group, num, QString::number(field), arg(3));
        } else if (rest[0] == u"--delete") {
            TInsheetGroup* group = GroupOf(ctrl, arg(1));
            const int num = ToNumber(arg(2), QStringLiteral("记录号"));
            SeniorOfRecord(ctrl, group, num);
            done = ctrl.DeleteGroupRecord(group, num);
        } else {
            // An unknown first argument is a usage error.
            throw EUsage{QStringLiteral("多余的参数：") + rest[0]};
        }
        PrintMessages(*prompts, err);
        // Exit code 0 only when the requested change reported success; prompts are printed either
        // way.
        return done ? 0 : 1;
    } catch (const EUsage& e) {
        err << e.Message << "\n";
        return 2;
    } catch (const EDatabaseError& e) {
        PrintMessages(*prompts, err);
        err << e.Message() << "\n";
        return 1;
    }
}
