// coords: the boundary-point check of a sheet and the area of its parcel, as the sheet's
// buttons compute them, without a window.
#include "cli/cli.h"
#include "cli/open_case.h"
#include "gis/coord_sheet.h"
#include "platform/db/db_error.h"
#include "sheets/groups.h"
#include "sheets/sheet.h"

int RunCoords(const QStringList& args, QTextStream& out, QTextStream& err) {
    TScopedPrompts prompts;
    try {
        TOpenedCase c;
        QStringList rest;
        if (!OpenCase(args, TAccess::Look, c, rest, err))
            return 1;
        TInSheetCtrl& ctrl = *c.Ctrl;
        int sheetID = 0;
        TGroupChoice group;
        for (int i = 0; i < rest.size(); ++i) {
            bool ok = true;
            if (rest[i] == u"--sheet" && i + 1 < rest.size()) {
                sheetID = rest[++i].toInt(&ok);
            } else if (rest[i] == u"--group" && i + 1 < rest.size()) {
                QString error;
                if (!ParseGroupChoice(rest[++i], &group, &error)) {
                    err << error << "\n";
                    return 2;
                }
            } else {
                err << "多余的参数：" << rest[i] << "\n";
                return 2;
            }
            if (!ok) {
                err << "不是数字：" << rest[i] << "\n";
                return 2;
            }
        }
        // A sheet of a group shows one record of it: the one asked for, or the first.
        if (!ShowSheetRecord(ctrl, sheetID, group, err))
            return 2;
        TInSheet* sheet = ctrl.Sheet(ctrl.IndexOfSheetID(sheetID));
        const TCoordFields fields = FindCoordFields(*sheet);
        // Without a window the X column is taken to stand left of the Y column; every
        // question (the conversion) is answered no, so the report file is only read.
        const std::optional<TCoordCheck> check = RunCoordCheck(fields, true);
        for (QString text : prompts->Texts())
            out << text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n')
                << "\n";
        prompts->Records.clear();
        const TParcelRead parcel = ReadParcel(fields);
        if (parcel.Ok())
            out << AreaText(RingsArea(parcel.Rings)) << "\n";
        else
            out << QString(parcel.Warning).replace(QStringLiteral("\r\n"), QStringLiteral(""))
                << "\n";
        return check && check->Passed() && parcel.Ok() ? 0 : 1;
    } catch (const EDatabaseError& e) {
        PrintMessages(*prompts, err);
        err << e.Message() << "\n";
        return 1;
    }
}
