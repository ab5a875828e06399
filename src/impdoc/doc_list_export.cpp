/*
 * Builds the printable documents list of a case and writes it as a workbook. FirstGroupRecords
 * takes the group records from the sheet controller, DocListTitle reads the title from the report
 * database, and BuildDocList turns the documents into numbered text rows. WriteDocListWorkbook
 * then lays those rows out on one sheet. The three builders feed the writer through TDocList and
 * TDocListGroups and share no other state.
 */
#include "impdoc/doc_list_export.h"

#include "data/queries.h"
#include "impdoc/imp_docs.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "sheets/groups.h"
#include "sheets/kinds.h"
#include "sheets/sheet_ctrl.h"

TDocListGroups FirstGroupRecords(TInSheetCtrl& ctrl) {
    TDocListGroups out;
    TInsheetGroup* first = nullptr;
    // "First" means the first group without a parent in the iteration order of ctrl.Groups.
    for (const auto& [id, group] : ctrl.Groups)
        if (!group->Parent) {
            first = group.get();
            break;
        }
    // Documents belong to records: a first group that holds none (a tab group, or a group of
    // records without any yet) gives the list without groups.
    if (!first || first->GroupTypeID != kGroupTree || ctrl.GroupRecords(first).empty())
        return out;
    out.Caption = first->GroupName;
    const TField* gid = ctrl.GroupInfo.FindField(QStringLiteral("GroupID"));
    const TField* num = ctrl.GroupInfo.FindField(QStringLiteral("DetailNum1"));
    const TField* guid = ctrl.GroupInfo.FindField(QStringLiteral("RecordGUID"));
    // GetGroupRecordText fills text with the record's caption. field is only an out parameter
    // here.
    for (const auto& [detailNum, senior] : ctrl.GroupRecords(first)) {
        int field = 0;
        QString text;
        ctrl.GetGroupRecordText(first, detailNum, field, text);
        QString recordGuid;
        // The GUID comes from the non-deleted GroupInfo row with the same group id and DetailNum1;
        // if several match, the last one wins. When a field is missing the GUID stays empty, and
        // BuildDocList then lists no documents under that record.
        if (gid && num && guid)
            for (const auto& row : ctrl.GroupInfo.Store().Rows)
                if (row->Status != TUpdateStatus::Deleted &&
                    row->Value(gid->Index()).toInt() == first->GroupID &&
                    row->Value(num->Index()).toInt() == detailNum)
                    recordGuid = row->Value(guid->Index()).toString();
        out.Records.append({text, recordGuid});
    }
    return out;
}

QString DocListTitle(TDatabase& recConn, int recID, const QString& dispName) {
    QString bizName, subtitle;
    try {
        // Both query variants give the subtitle column the same alias, so the row is read the same
        // way whichever is used.
        const bool accepted =
            recConn.Query(Sql::Documents::AcceptNoOfCase(), {recID}).RowCount() > 0;
        const TRecordSet title =
            recConn.Query(Sql::Documents::DocListTitle(
                              accepted ? QStringLiteral(" , c.AcceptNo as 要件列表小标题 ")
                                       : QStringLiteral(" , a.RecDispNum as 要件列表小标题 ")),
                          {recID});
        if (title.RowCount() > 0) {
            bizName = title.Value(0, QStringLiteral("BizName")).toString();
            subtitle = title.Value(0, QStringLiteral("要件列表小标题")).toString();
        }
    } catch (const EDatabaseError&) {
        // No title row: the business name stays empty and the case's name stands in.
    }
    if (subtitle.isEmpty())
        subtitle = dispName;
    // Example: business "X" and subtitle "123" give "X--[123]". Without a title row the text
    // starts directly with "--[".
    return bizName + QStringLiteral("--[") + subtitle + u']';
}

TDocList BuildDocList(const QString& title, const std::vector<const TImpDoc*>& docs,
                      const TDocListGroups& groups) {
    TDocList list;
    list.Title = title;
    // Grouping is decided by the caption alone, because TDocListGroups::Empty tests nothing else.
    list.Grouped = !groups.Empty();
    if (list.Grouped)
        list.Captions << groups.Caption;
    list.Captions << QStringLiteral("要件编号") << QStringLiteral("要件名称")
                  << QStringLiteral("要件份数") << QStringLiteral("要件页数");
    // The numbering runs across groups: two documents under the first record get 1 and 2, and one
    // under the next gets 3.
    int number = 0;
    const auto add = [&](const TImpDoc& d, const QString* group) {
        QStringList row;
        if (group)
            row << *group;
        row << QString::number(++number) << d.ImpDocName << QString::number(d.ImpDocCount)
            << QString::number(d.Pages.size());
        list.Rows.push_back(row);
    };
    if (!list.Grouped) {
        for (const TImpDoc* d : docs)
            add(*d, nullptr);
        return list;
    }
    // Records go in tree order and documents in the window's order. A document whose GUID matches
    // no record is left out of a grouped list.
    for (const auto& [caption, guid] : groups.Records)
        for (const TImpDoc* d : docs)
            if (!guid.isEmpty() && d->RecordGUID == guid)
                add(*d, &caption);
    return list;
}

bool WriteDocListWorkbook(const TDocList& list, const QString& fileName, const QDateTime& printed,
                          QString* error) {
    using TAlign = TXlsxCellStyle::TAlign;
    TXlsxSheet sheet(QStringLiteral("要件列表"));
    const int columns = static_cast<int>(list.Captions.size());
    const int last = columns - 1;
    // Text columns (the group and the name) wide, numbers narrow; then the fixed widths of the
    // last five columns, counted from the right.
    for (int c = 0; c < columns; ++c) {
        // Column last-2 is the name column: with 4 captions last=3 and c=1, while grouped, with 5
        // captions, last=4 and c=2. Column 0 is the group column when grouped.
        const bool text = (list.Grouped && c == 0) || c == last - 2;
        sheet.SetColumnWidth(c, text ? 36 : 10);
    }
    // With at most five columns this overrides every width set above. Ungrouped, last-4 is -1, so
    // entry 0 is skipped and columns 0 to 3 get 10, 25, 14, 14. Grouped, columns 0 to 4 get 12,
    // 10, 25, 14, 14.
    const double fromRight[] = {12, 10, 25, 14, 14};
    for (int i = 0; i < 5; ++i)
        if (const int c = last - 4 + i; c >= 0)
            sheet.SetColumnWidth(c, fromRight[i]);

    TXlsxCellStyle title;
    title.FontName = QStringLiteral("黑体");
    title.FontSize = 14;
    title.HAlign = TAlign::Centre;
    title.VCentre = true;
    // The title is merged over rows 0 and 1 across all columns, which the caption row at index 2
    // leaves free.
    sheet.Merge(0, 0, 1, last, list.Title, title);
    sheet.SetRowHeight(0, 22.857142857142858);

    TXlsxCellStyle caption;
    caption.FontName = QStringLiteral("黑体");
    caption.FontSize = 10;
    caption.HAlign = TAlign::Centre;
    caption.VCentre = true;
    caption.Borders = true;
    caption.Wrap = true;
    for (int c = 0; c < columns; ++c)
        sheet.Write(2, c, list.Captions[c], caption);
    TXlsxCellStyle value = caption;
    value.FontName = QStringLiteral("宋体");
    // The "@" text format keeps the numbers written as text from being turned into numeric cells.
    value.NumberFormat = QStringLiteral("@");
    for (size_t r = 0; r < list.Rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            sheet.Write(static_cast<int>(r) + 3, c, list.Rows[r].value(c), value);

    // The signature block under the used range (rows 1 to R), in the last two columns.
    const int usedRows = 3 + static_cast<int>(list.Rows.size());
    TXlsxCellStyle left;
    left.HAlign = TAlign::Left;
    left.VCentre = true;
    left.NumberFormat = QStringLiteral("General");
    TXlsxCellStyle centre = left;
    centre.HAlign = TAlign::Centre;
    // max keeps a one-column list from merging from column -1.
    const int from = std::max(0, last - 1);
    // Example with two rows: usedRows is 5, so the signature, blank and print-time lines go to
    // rows 8, 10 and 12, counted from 0.
    sheet.Merge(usedRows + 3, from, usedRows + 3, last, QStringLiteral("提交材料人确认签字："),
                left);
    sheet.Merge(usedRows + 5, from, usedRows + 5, last, QString(), centre);
    sheet.Merge(
        usedRows + 7, from, usedRows + 7, last,
        QStringLiteral("打印时间：") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        left);
    return sheet.Save(fileName, error);
}
