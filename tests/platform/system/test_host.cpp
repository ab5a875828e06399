#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/system/host.h"
#include "test_support.h"

namespace {

TEST(Host, ServiceStateOfUnknownServicesAndMachines) {
    EXPECT_EQ(GetServiceState("", "NoSuchService"), 0);
    EXPECT_EQ(GetServiceState("some-other-host", "Spooler"), 0);
    const int spooler = GetServiceState("", "Spooler");
    EXPECT_TRUE(spooler == 0 || spooler == 4);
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
    qputenv("PATH", bin.Path().toUtf8());
    EXPECT_FALSE(IsWordInstalled());
    EXPECT_FALSE(IsWpsInstalled());
    for (const char* program : {"soffice", "wps"}) {
        bin.Write(program, "#!/bin/sh\n");
        QFile::setPermissions(bin.Path(program), QFile::ReadOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(IsWordInstalled());
    EXPECT_TRUE(IsWpsInstalled());
    qputenv("PATH", path);
}

}  // namespace
