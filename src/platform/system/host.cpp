#include "platform/system/host.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QSysInfo>
#include <cstring>

QString GetComputerName() {
    return QSysInfo::machineHostName();
}

QString GetLocalIP() {
    const QByteArray host = GetComputerName().toLocal8Bit();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (host.isEmpty() || getaddrinfo(host.constData(), nullptr, &hints, &res) != 0 || !res)
        return QString();
    char buf[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    const bool loopback = (ntohl(sin->sin_addr.s_addr) >> 24) == 127;
    inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    return loopback ? QString() : QString::fromLatin1(buf);
}

namespace {

bool SocketAnswers(const sockaddr* addr, socklen_t len, int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, addr, len) == 0;
    ::close(fd);
    return ok;
}

bool CupsAnswers() {
    for (const char* path : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        strncpy(un.sun_path, path, sizeof un.sun_path - 1);
        if (SocketAnswers(reinterpret_cast<sockaddr*>(&un), sizeof un, AF_UNIX))
            return true;
    }
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(631);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return SocketAnswers(reinterpret_cast<sockaddr*>(&in), sizeof in, AF_INET);
}

}  // namespace

int GetServiceState(const QString& machineName, const QString& serviceName) {
    if (!machineName.isEmpty() &&
        machineName.compare(GetComputerName(), Qt::CaseInsensitive) != 0 && machineName != u"." &&
        machineName.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return 0;
    if (serviceName.compare(u"Spooler", Qt::CaseInsensitive) == 0)
        return CupsAnswers() ? 4 : 0;
    return 0;
}

bool IsWordInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty();
}

bool IsWpsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("wps")).isEmpty();
}
