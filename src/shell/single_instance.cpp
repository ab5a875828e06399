#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {

QString RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& title) {
    // The title holds characters that some file systems dislike; its digest names the lock.
    const QByteArray digest =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    FileName_ = QDir(RuntimeFolder())
                    .filePath(QStringLiteral("filora-%1.lock").arg(QString::fromLatin1(digest)));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::TryAcquire() {
    if (Lock_ && Lock_->isLocked())
        return true;
    QDir().mkpath(QFileInfo(FileName_).absolutePath());
    Lock_ = std::make_unique<QLockFile>(FileName_);
    // A running program keeps its lock however long it runs; only a dead owner frees it.
    Lock_->setStaleLockTime(0);
    if (Lock_->tryLock(0))
        return true;
    if (Lock_->error() == QLockFile::LockFailedError) {
        Lock_.reset();
        return false;
    }
    // The lock file cannot be made (no runtime folder): one instance cannot be enforced,
    // which must not keep the program from starting.
    Lock_.reset();
    return true;
}
