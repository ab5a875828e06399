#pragma once

#include <QString>

// The state of the running program that every window may read: the open report file and
// its business, the acting user, and the report file the packaging commands last handled.
QString CurReportFile();
void SetCurReportFile(const QString& path);
QString CurBizName();
void SetCurBizName(const QString& name);
QString PackedReportFile();
void SetPackedReportFile(const QString& path);

// This client has one user, fixed at start-up.
int CurUserID();
QString CurUserName();
void SetCurUser(int id, const QString& name);
