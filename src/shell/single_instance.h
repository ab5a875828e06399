#pragma once

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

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

    // The program holding the lock takes files from later starts: `open` gets each path. The
    // socket is open to this user only.
    bool Listen(std::function<void(const QString& path)> open);
    // A later start hands its file to the running program; false when none takes it.
    bool HandOver(const QString& path) const;

  private:
    QString FileName_;
    QString ServerName_;
    std::unique_ptr<QLockFile> Lock_;
    std::unique_ptr<QLocalServer> Server_;
};
