/*
 * Compares a configuration database with the tables and views the program reads, then tries each
 * stored sheet design with the form reader. Names come from the SQLite catalog and match without
 * regard to case, so tcbizalias is found whatever case the database uses. The catalog and design
 * queries are not caught here.
 */
#include "data/config_check.h"

#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/db/record_set.h"
#include "platform/designs/component_tree.h"

QStringList ConfigTablesRead() {
    return {QStringLiteral("tcBiz"),
            QStringLiteral("tcBizInSheet"),
            QStringLiteral("tcbizalias"),
            QStringLiteral("tcWFProcDef"),
            QStringLiteral("vcReceiveGroupExpand"),
            QStringLiteral("vcReceiveGroupBiz"),
            QStringLiteral("tcDataType"),
            QStringLiteral("tcInSheet"),
            QStringLiteral("tcInField"),
            QStringLiteral("vcInField"),
            QStringLiteral("tcInSheetDesign"),
            QStringLiteral("TcInSheetGroup"),
            QStringLiteral("tcInsheetGroupDetail"),
            QStringLiteral("TcGroupDisplayField"),
            QStringLiteral("tcImpDocType"),
            QStringLiteral("tcimpdocgroupdetail"),
            QStringLiteral("tcPhrase"),
            QStringLiteral("tcSysInfoOption"),
            QStringLiteral("tcPrnSheet"),
            QStringLiteral("tcPrnSheetDesign"),
            QStringLiteral("toRec"),
            QStringLiteral("toRecPub"),
            QStringLiteral("toRecAct"),
            QStringLiteral("toRecImpDoc"),
            QStringLiteral("toRecImpDocPage")};
}

TConfigCheck CheckConfigDatabase(TDatabase& config) {
    TConfigCheck check;
    QStringList present;
    const TRecordSet names = config.QueryNative(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    for (int r = 0; r < names.RowCount(); ++r)
        present << names.Value(r, 0).toString();
    for (const QString& t : ConfigTablesRead())
        if (!present.contains(t, Qt::CaseInsensitive))
            check.Missing << t;
    // Without the design table the query below would fail, so the result stops at the missing
    // list.
    if (check.Missing.contains(QStringLiteral("tcInSheetDesign")))
        return check;
    const TRecordSet designs = config.Query(QStringLiteral(
        "SELECT InSheetID, Content, Script FROM tcInSheetDesign ORDER BY InSheetID"));
    for (int r = 0; r < designs.RowCount(); ++r) {
        // Columns 1 and 2 are Content and Script. An empty one is neither counted nor reported,
        // and a row with both readable counts twice in Designs.
        for (int part : {1, 2}) {
            const QByteArray data = designs.Value(r, part).toByteArray();
            if (data.isEmpty())
                continue;
            const TFormReadResult read = ReadFormStream(data);
            if (read.Ok())
                ++check.Designs;
            else
                check.BadDesigns << QStringLiteral("%1（%2）：%3")
                                        .arg(designs.Value(r, 0).toString(),
                                             part == 1 ? QStringLiteral("内容")
                                                       : QStringLiteral("脚本"),
                                             read.Error);
        }
    }
    return check;
}
