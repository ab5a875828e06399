/*
 * Keeps program-wide state in file-local globals behind getter and setter pairs. The report,
 * business and packed-file values start empty. The user starts as ID 1 with a fixed default name
 * until SetCurUser replaces both.
 */
#include "data/app_state.h"

namespace {
QString gCurReportFile;
QString gCurBizName;
QString gPackedReportFile;
int gCurUserID = 1;
QString gCurUserName = QStringLiteral("系统录入员");
}  // namespace

QString CurReportFile() {
    return gCurReportFile;
}
void SetCurReportFile(const QString& path) {
    gCurReportFile = path;
}
QString CurBizName() {
    return gCurBizName;
}
void SetCurBizName(const QString& name) {
    gCurBizName = name;
}
QString PackedReportFile() {
    return gPackedReportFile;
}
void SetPackedReportFile(const QString& path) {
    gPackedReportFile = path;
}
int CurUserID() {
    return gCurUserID;
}
QString CurUserName() {
    return gCurUserName;
}
void SetCurUser(int id, const QString& name) {
    gCurUserID = id;
    gCurUserName = name;
}
