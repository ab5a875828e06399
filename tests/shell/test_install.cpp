// The tree that "cmake --install" writes under a prefix: the files a desk needs are there, the
// installed programs find their folder without being told, and a user who cannot write that
// folder keeps settings and report files in folders of his own.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "test_support.h"

namespace {

// The environment of a user of the installation: a home, a runtime folder and no program
// folder named.
QProcessEnvironment UserEnvironment(const TTempFolder& temp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FILORA_HOME");
    env.insert("HOME", temp.Path("home"));
    env.insert("XDG_CONFIG_HOME", temp.Path("home/.config"));
    env.insert("XDG_RUNTIME_DIR", temp.Path("run"));
    env.insert("FILORA_REGISTRY_DIR", temp.Path("home/registry"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(temp.Path("home"));
    QDir().mkpath(temp.Path("run"));
    QFile::setPermissions(temp.Path("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

QString RunAs(const QString& program, const QStringList& args, const QProcessEnvironment& env,
              int* code = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    // Standard output only: Qt's own warnings go to the error output.
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Installation, TheInstalledTreeStartsAndFindsItsProgramFolder) {
    TTempFolder temp;
    const QString prefix = temp.Path("usr");
    const TProgramRun install =
        RunProgram("cmake", {"--install", QDir(BinDir()).filePath(".."), "--prefix", prefix});
    ASSERT_EQ(install.Code, 0) << install.Err.toStdString();
    for (const char* file :
         {"bin/filora", "bin/filora-cli", "share/filora/Filora.MDB", "share/filora/help.html",
          "share/filora/help.jpg", "share/applications/cn.filora.Filora.desktop",
          "share/icons/hicolor/scalable/apps/filora.svg", "share/mime/packages/filora.xml",
          "share/metainfo/cn.filora.Filora.metainfo.xml"})
        EXPECT_TRUE(QFileInfo::exists(QDir(prefix).filePath(file))) << file;
    // The icon also as pictures of fixed sizes, drawn and not empty.
    for (int size : {16, 256}) {
        const QImage icon(QDir(prefix).filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/filora.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size));
        if (!icon.isNull())
            EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }
    if (const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        !validate.isEmpty()) {
        const TProgramRun check = RunProgram(
            validate, {QDir(prefix).filePath("share/applications/cn.filora.Filora.desktop")});
        EXPECT_EQ(check.Code, 0) << check.Out.toStdString() << check.Err.toStdString();
    }

    // The program starts up to its business dialog with the installed configuration.
    const QProcessEnvironment env = UserEnvironment(temp);
    QProcessEnvironment probe = env;
    probe.insert("FILORA_STARTUP_PROBE", "1");
    EXPECT_EQ(RunAs(prefix + "/bin/filora", {}, probe).trimmed(), "shown");

    // A user who cannot write the program folder: the new report goes to his documents and
    // the settings to his own folder. Run as root, the command runs as "nobody", for whom
    // the folder is read-only (root writes everywhere).
    QStringList command = {prefix + "/bin/filora-cli", "new", "--biz", "101", "--name", "案卷"};
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable("runuser").isEmpty())
            GTEST_SKIP() << "run as root without runuser: no user to whom the folder is read-only";
        QStringList asNobody = {"-u", "nobody", "--", "env"};
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "FILORA_REGISTRY_DIR",
                              "QT_QPA_PLATFORM"})
            asNobody << QString(v) + "=" + env.value(v);
        command = asNobody + command;
        command.prepend("runuser");
        // The test's folders are its own; nobody may read the installation and use the home.
        QFile::setPermissions(temp.Path(), QFile::permissions(temp.Path()) |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
        for (const QString& dir : {temp.Path("home"), temp.Path("run")})
            RunProgram("chown", {"-R", "nobody", dir});
    }
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(prefix + "/share/filora", readOnly);
    int code = 0;
    const QString made = RunAs(command.takeFirst(), command, env, &code).trimmed();
    QFile::setPermissions(prefix + "/share/filora", readOnly | QFileDevice::WriteOwner);
    ASSERT_EQ(code, 0) << made.toStdString();
    EXPECT_EQ(made, temp.Path("home/Documents/电子报件/案卷.mdb"));
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/share/filora/案卷.mdb"));
}
