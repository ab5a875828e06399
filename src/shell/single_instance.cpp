#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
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
    ServerName_ = QDir(RuntimeFolder())
                      .filePath(QStringLiteral("filora-%1.sock").arg(QString::fromLatin1(digest)));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Listen(std::function<void(const QString&)> open) {
    Server_ = std::make_unique<QLocalServer>();
    Server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that crashed is ours to replace: we hold the lock.
    QLocalServer::removeServer(ServerName_);
    if (!Server_->listen(ServerName_)) {
        Server_.reset();
        return false;
    }
    QObject::connect(
        Server_.get(), &QLocalServer::newConnection, Server_.get(),
        [server = Server_.get(), open = std::move(open)] {
            while (QLocalSocket* peer = server->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, open] {
                    // One path a line, at most a few kilobytes: a path, no more.
                    while (peer->canReadLine()) {
                        const QString path = QString::fromUtf8(peer->readLine(8192)).trimmed();
                        if (!path.isEmpty())
                            open(path);
                    }
                    if (peer->bytesAvailable() > 8192)
                        peer->abort();
                });
            }
        });
    return true;
}

bool TSingleInstance::HandOver(const QString& path) const {
    QLocalSocket socket;
    socket.connectToServer(ServerName_);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(path.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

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
