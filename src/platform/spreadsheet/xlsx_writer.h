#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Writes one worksheet of texts to an .xlsx file: the captions in row 1, the rows below, every
// column 15 wide, every cell of the used range stored as text ("@"), aligned left and
// centred vertically. False with the reason in error.
bool WriteXlsxTable(const QString& fileName, const QString& sheetName, const QStringList& captions,
                    const std::vector<QStringList>& rows, QString* error);
