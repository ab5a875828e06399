#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/client_data_set.h"

class TReport;

// A data set of our own columns ("Name:text", "Id:int", "Area:float", "Day:date",
// "Photo:blob") holding the given rows.
std::unique_ptr<TClientDataSet> MakeData(const QStringList& columns,
                                         const QList<QVariantList>& rows);

// A report element around bands, on a small custom paper unless attributes say otherwise.
QByteArray ReportXml(const QString& bands, const QString& attributes = QString());

// Loads a template and fails the test with its message when it does not load.
void LoadOrFail(TReport& report, const QByteArray& xml);

// A page painted at 96 dpi on white.
QImage RenderPage(const TReport& report, int page);

// Compares with tests/testdata/report/NAME.png: at most 0.5% of the pixels may differ by more
// than a small tolerance. With FILORA_UPDATE_REFERENCES=1 the reference is written instead.
void ExpectLooksLikeReference(const QImage& image, const QString& name);
