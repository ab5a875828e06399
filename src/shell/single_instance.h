#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One running program per user session: a lock file in the user's runtime folder, named
// after the program's title. The lock of a program that crashed (its process is gone) does
// not count.
class TSingleInstance {
  public:
    explicit TSingleInstance(const QString& title);
    ~TSingleInstance();

    // True when this process now holds the lock, false when another running program does.
    bool TryAcquire();
    const QString& LockFileName() const { return FileName_; }

  private:
    QString FileName_;
    std::unique_ptr<QLockFile> Lock_;
};
