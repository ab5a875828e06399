#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

// The icon of a file by the kind of its content, looked up once for each extension: page
// lists show many files of few kinds.
class TFileIconCache {
  public:
    // The icon for a file of that name; the file need not exist.
    QIcon IconOf(const QString& fileName);
    // How many extensions have been looked up.
    int Size() const { return static_cast<int>(Icons_.size()); }

  private:
    QHash<QString, QIcon> Icons_;  // by lower-case extension
};
