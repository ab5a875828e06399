/*
 * Checks the host queries: GetServiceState gives 0 for unknown services and other machines and 4
 * for a spooler whose scheduler listens, GetLocalIP gives a non-loopback dotted address or
 * nothing, and the word-processor checks look for programs on PATH. Each test that changes an
 * environment variable sets it back at its end.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <cstring>

#include "platform/system/host.h"
#include "test_support.h"

namespace {

TEST(Host, ServiceStateOfUnknownServicesAndMachines) {
    EXPECT_EQ(GetServiceState("", "NoSuchService"), 0);
    EXPECT_EQ(GetServiceState("some-other-host", "Spooler"), 0);
    const int spooler = GetServiceState("", "Spooler");
    // The spooler may or may not be running on the test machine, so either value passes.
    EXPECT_TRUE(spooler == 0 || spooler == 4);
}

// The scheduler named by CUPS_SERVER answers for the spooler, as it does for the printing
// clients; one that does not listen means the spooler is stopped.
TEST(Host, TheSpoolerIsTheSchedulerThePrintingClientsUse) {
    TTempFolder temp;
    const QByteArray path = QFile::encodeName(temp.Path("cups.sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    // The address is zero-initialised and one byte is held back, so the path stays terminated even
    // if it is cut short.
    strncpy(un.sun_path, path.constData(), sizeof un.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&un), sizeof un), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    qputenv("CUPS_SERVER", path);
    EXPECT_EQ(GetServiceState("", "Spooler"), 4);
    qputenv("CUPS_SERVER", path + ".none");
    EXPECT_EQ(GetServiceState("", "Spooler"), 0);
    qunsetenv("CUPS_SERVER");
    ::close(fd);
}

TEST(Host, LocalIpIsEmptyOrDotted) {
    const QString ip = GetLocalIP();
    EXPECT_TRUE(ip.isEmpty() ||
                QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(ip).hasMatch());
    EXPECT_FALSE(ip.startsWith("127."));
    EXPECT_FALSE(GetComputerName().isEmpty());
}

TEST(Host, WordProcessorsAreFoundOnThePath) {
    TTempFolder bin;
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the empty temp folder, so neither check can find an installed copy.
    qputenv("PATH", bin.Path().toUtf8());
    EXPECT_FALSE(IsWordInstalled());
    EXPECT_FALSE(IsWpsInstalled());
    for (const char* program : {"soffice", "wps"}) {
        bin.Write(program, "#!/bin/sh\n");
        // Each stub gets owner read and execute permission, as a program found on the path would
        // have.
        QFile::setPermissions(bin.Path(program), QFile::ReadOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(IsWordInstalled());
    EXPECT_TRUE(IsWpsInstalled());
    qputenv("PATH", path);
}

}  // namespace
