/*
 * Reports facts about the computer the program runs on: its host name, the IPv4 address that name
 * resolves to, whether the printing scheduler accepts connections, and whether office programs can
 * be found on the executable search path. A service counts as running only when a stream
 * connection to it succeeds; the socket is closed at once and nothing is sent. GetServiceState
 * knows only "Spooler", which it checks through CupsAnswers.
 */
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

// A successful connect is the whole test, so a blocking connect can make the caller wait.
// SOCK_CLOEXEC keeps the descriptor out of child processes.
bool SocketAnswers(const sockaddr* addr, socklen_t len, int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, addr, len) == 0;
    ::close(fd);
    return ok;
}

bool UnixSocketAnswers(const QByteArray& path) {
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero in sun_path, else the socket is taken as
    // not answering.
    if (path.size() >= static_cast<int>(sizeof un.sun_path))
        return false;
    strncpy(un.sun_path, path.constData(), sizeof un.sun_path - 1);
    return SocketAnswers(reinterpret_cast<sockaddr*>(&un), sizeof un, AF_UNIX);
}

// With no family hint the resolver may return IPv4 and IPv6 addresses; each is tried in order
// until one connects.
bool HostAnswers(const QByteArray& host, const QByteArray& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.constData(), port.constData(), &hints, &res) != 0 || !res)
        return false;
    bool ok = false;
    for (addrinfo* a = res; a && !ok; a = a->ai_next)
        ok = SocketAnswers(a->ai_addr, a->ai_addrlen, a->ai_family);
    freeaddrinfo(res);
    return ok;
}

// The scheduler the printing clients talk to: the one CUPS_SERVER names (a socket path or
// host[:port]), as the CUPS clients themselves do, else the local one.
bool CupsAnswers() {
    const QByteArray server = qgetenv("CUPS_SERVER");
    if (!server.isEmpty()) {
        if (server.startsWith('/'))
            return UnixSocketAnswers(server);
        // The last colon separates the port, so "printhost:8631" tries port 8631; without a colon,
        // or with one in the first position, the whole value is the host and port 631 is used.
        const int colon = server.lastIndexOf(':');
        return colon > 0 ? HostAnswers(server.left(colon), server.mid(colon + 1))
                         : HostAnswers(server, "631");
    }
    // The two usual socket locations are tried before the loopback TCP port.
    for (const char* path : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
        if (UnixSocketAnswers(path))
            return true;
    }
    return HostAnswers("127.0.0.1", "631");
}

}  // namespace

int GetServiceState(const QString& machineName, const QString& serviceName) {
    // An empty name, ".", "localhost" or this computer's own name (case-insensitive) means this
    // machine; any other name gives 0 without a check.
    if (!machineName.isEmpty() &&
        machineName.compare(GetComputerName(), Qt::CaseInsensitive) != 0 && machineName != u"." &&
        machineName.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return 0;
    if (serviceName.compare(u"Spooler", Qt::CaseInsensitive) == 0)
        return CupsAnswers() ? 4 : 0;
    return 0;
}

// True when either LibreOffice launcher name is found on the search path.
bool IsWordInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty();
}

bool IsWpsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("wps")).isEmpty();
}
