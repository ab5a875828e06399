// show and fill: a report file's sheets through the same engine as the input window,
// built offscreen.
#include <QDir>
#include <QWidget>

#include "app_path.h"
#include "cli.h"
#include "database.h"
#include "db_error.h"
#include "prompts.h"
#include "sheet_ctrl.h"

namespace {

QString Escaped(QString s) {
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

// A report file opened with the configuration of a program folder, its case loaded.
struct TOpenedCase {
    std::unique_ptr<TDatabase> Main, Rec;
    std::vector<std::unique_ptr<QWidget>> Containers;
    std::unique_ptr<TInSheetCtrl> Ctrl;
};

bool OpenCase(const QStringList& args, TOpenedCase& c, QStringList& rest, QTextStream& err) {
    QString report, home;
    for (int i = 0; i < args.size(); ++i) {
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
    SetAppPath(home);
    c.Main = TDatabase::Open(AppPath() + QLatin1String(kConfigDatabaseName));
    c.Rec = TDatabase::Open(report);
    const TRecordSet rec = c.Rec->Query("select RecID, BizID from toRec");
    if (rec.RowCount() == 0) {
        err << "报件文件中没有案卷记录。\n";
        return false;
    }
    const int recID = rec.Value(0, 0).toInt();
    const int bizID = rec.Value(0, 1).toInt();
    c.Ctrl = std::make_unique<TInSheetCtrl>(*c.Main, *c.Rec);
    c.Ctrl->BizID = bizID;
    c.Ctrl->RecItem = {recID, bizID, bizID, 4095};
    c.Ctrl->OnContainerFor = [&c](TInSheet*) {
        c.Containers.push_back(std::make_unique<QWidget>());
        return c.Containers.back().get();
    };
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

void PrintMessages(const TScriptedPrompts& prompts, QTextStream& err) {
    for (const auto& r : prompts.Records)
        err << r.Text << "\n";
}

}  // namespace

int RunShow(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, c, rest, err))
            return 1;
        for (int i = 0; i < c.Ctrl->SheetCount(); ++i) {
            c.Ctrl->SetCurrentSheet(i);
            TInSheet* sheet = c.Ctrl->Sheet(i);
            for (TSheetData* d : sheet->Datas()) {
                TClientDataSet& ds = d->DataSet;
                const bool filtered = ds.Filtered();
                ds.SetFiltered(false);
                for (int r = 1; r <= ds.RecordCount(); ++r) {
                    ds.SetRecNo(r);
                    const int num =
                        d->IsMultiRecord() ? ds.FieldByName(kDetailNum)->AsInteger() : 0;
                    for (const auto& f : sheet->Fields) {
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

int RunFill(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, c, rest, err))
            return 1;
        int sheetID = 0, row = 0;
        QList<std::pair<int, QString>> values;
        for (int i = 0; i < rest.size(); ++i) {
            if (rest[i] == u"--sheet" && i + 1 < rest.size()) {
                sheetID = rest[++i].toInt();
            } else if (rest[i] == u"--row" && i + 1 < rest.size()) {
                row = rest[++i].toInt();
            } else if (rest[i].contains(u'=')) {
                bool ok = false;
                const int id = rest[i].section(u'=', 0, 0).toInt(&ok);
                if (!ok) {
                    err << "无法识别的赋值：" << rest[i] << "\n";
                    return 2;
                }
                values.append({id, rest[i].section(u'=', 1)});
            } else {
                err << "多余的参数：" << rest[i] << "\n";
                return 2;
            }
        }
        for (const auto& [id, value] : values) {
            TCustomField* field = nullptr;
            for (int s = 0; s < c.Ctrl->SheetCount() && !field; ++s) {
                TInSheet* sheet = c.Ctrl->Sheet(s);
                if (sheetID != 0 && sheet->InSheetID != sheetID)
                    continue;
                const int before = c.Ctrl->CurrentSheet;
                c.Ctrl->SetCurrentSheet(s);
                field = sheet->FieldByID(id);
                if (!field)
                    c.Ctrl->SetCurrentSheet(before);
            }
            if (!field || !field->Data()) {
                err << "没有字段 " << id << "\n";
                return 1;
            }
            TSheetData* d = field->Data();
            if (row > 0 && d->IsMultiRecord()) {
                const bool filtered = d->DataSet.Filtered();
                d->DataSet.SetFiltered(false);
                if (!d->DataSet.Locate(kDetailNum, row)) {
                    err << "第 " << row << " 条记录不存在\n";
                    return 1;
                }
                d->DataSet.SetFiltered(filtered);
            }
            // An older version of a version sheet is shown read-only; it takes no input.
            if (!field->Sheet->Editable) {
                err << "表单[" << field->Sheet->InSheetName
                    << "]的这条记录不是最新版本，不能修改。\n";
                return 1;
            }
            field->WriteText(value);
            out << id << '\t' << Escaped(field->GetText()) << '\n';
        }
        const bool saved = c.Ctrl->SaveAll(true);
        PrintMessages(*prompts, err);
        return saved ? 0 : 1;
    } catch (const EAbort&) {
        PrintMessages(*prompts, err);
        return 1;
    } catch (const EDatabaseError& e) {
        PrintMessages(*prompts, err);
        err << e.Message() << "\n";
        return 1;
    }
}
