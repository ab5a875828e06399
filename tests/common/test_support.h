#pragma once

#include <QString>
#include <QTemporaryDir>

// Folder of the test fixtures (tests/data).
QString TestDataDir();
// Folder of the built programs.
QString BinDir();
// Folder of the sources.
QString SourceDir();

// A temporary folder for one test, removed at its end.
class TTempFolder {
  public:
    TTempFolder();
    QString Path(const QString& name = QString()) const;
    void Write(const QString& name, const QByteArray& content) const;

  private:
    QTemporaryDir Dir_;
};
