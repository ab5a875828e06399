// Uploads to a real vsftpd on loopback: folders made level by level, resuming after a broken
// connection, a larger file on the server, cancelling, deleting, and a server that is not there.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "ftp_server.h"
#include "packaging/ftp_transfer.h"
#include "test_support.h"

namespace {

QByteArray Content(int size) {
    QByteArray data(size, '\0');
    QRandomGenerator gen(7);
    for (char& c : data)
        c = static_cast<char>(gen.bounded(256));
    return data;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FtpUpload : public ::testing::Test {
  protected:
    // A server, slowed down when a test needs time to act during a transfer.
    void Serve(int maxRate = 0) {
        Server = std::make_unique<TFtpServerProcess>(Temp, maxRate);
        if (!Server->Problem().isEmpty())
            GTEST_SKIP() << Server->Problem().toStdString();
    }
    TFTPFileTransfer Transfer() const {
        TFtpServer s;
        s.Host = "127.0.0.1";
        s.Port = Server->Port();
        s.User = "anonymous";
        TFTPFileTransfer t(s);
        t.PauseMs = 20;
        return t;
    }
    TTempFolder Temp;
    std::unique_ptr<TFtpServerProcess> Server;
};

}  // namespace

TEST_F(FtpUpload, FoldersAreMadeLevelByLevelAndDeleteRemovesTheFile) {
    Serve();
    if (IsSkipped())
        return;
    const QByteArray data = Content(70000);
    Temp.Write("local/案卷.zip", data);
    TFTPFileTransfer t = Transfer();
    QStringList captions;
    TTransferWatch watch;
    watch.Caption = [&](const QString& c) {
        if (captions.isEmpty() || captions.last() != c)
            captions << c;
    };
    ASSERT_EQ(t.UploadFile(Temp.Path("local/"), "案卷.zip", "pub\\a\\b\\c", watch),
              TFTPFileTransfer::Uploaded)
        << t.LastError().toStdString();
    EXPECT_EQ(ReadAll(Server->Path("pub/a/b/c/案卷.zip")), data);
    EXPECT_EQ(captions, QStringList({"准备上传文件", "正在上传文件", "正在传输文件"}));

    EXPECT_EQ(t.DeleteRemoteFile("案卷.zip", "pub\\a\\b\\c"), 1);
    EXPECT_FALSE(QFile::exists(Server->Path("pub/a/b/c/案卷.zip")));
    EXPECT_EQ(t.DeleteRemoteFile("案卷.zip", "pub\\a\\b\\c"), 0);  // nothing left to delete

    // A local file that is not there; a server that is not there, after every try.
    EXPECT_EQ(t.UploadFile(Temp.Path("local"), "无.zip", "pub"), TFTPFileTransfer::Failed);
    Server->Stop();
    t.Tries = 3;
    int tries = 0;
    watch.Caption = [&](const QString& c) { tries += c == u"正在上传文件"; };
    EXPECT_EQ(t.UploadFile(Temp.Path("local"), "案卷.zip", "pub", watch), TFTPFileTransfer::Failed);
    EXPECT_EQ(tries, 3);
    EXPECT_FALSE(t.LastError().isEmpty());
    EXPECT_EQ(t.DeleteRemoteFile("案卷.zip", "pub"), 0);
}

TEST_F(FtpUpload, ABrokenConnectionIsResumedFromWhatTheServerHas) {
    Serve(200000);
    if (IsSkipped())
        return;
    const QByteArray data = Content(600000);
    Temp.Write("p.zip", data);
    TFTPFileTransfer t = Transfer();
    QList<qint64> starts;
    bool cut = false;
    TTransferWatch watch;
    watch.TryStarted = [&](qint64 offset, qint64) { starts << offset; };
    watch.Progress = [&](qint64 done, qint64) {
        // Cut once the server has stored part of the file: what is sent may still wait in the
        // sockets' buffers, on a busy machine all of it.
        if (!cut && done > 200000 && QFileInfo(Server->Path("pub/in/p.zip")).size() > 0) {
            cut = true;
            Server->CutSessions();
        }
        return true;
    };
    ASSERT_EQ(t.UploadFile(Temp.Path(), "p.zip", "pub/in", watch), TFTPFileTransfer::Uploaded)
        << t.LastError().toStdString();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], 0);
    // The second try sent only what the server lacked.
    EXPECT_GT(starts[1], 0);
    EXPECT_LT(starts[1], data.size());
    EXPECT_EQ(ReadAll(Server->Path("pub/in/p.zip")), data);
}

TEST_F(FtpUpload, ALargerFileOnTheServerIsDeletedAndSentAgain) {
    Serve();
    if (IsSkipped())
        return;
    const QByteArray data = Content(5000);
    Temp.Write("p.zip", data);
    QDir().mkpath(Server->Path("pub/in"));
    QFile bigger(Server->Path("pub/in/p.zip"));
    ASSERT_TRUE(bigger.open(QIODevice::WriteOnly));
    bigger.write(Content(9000));
    bigger.close();
    TFTPFileTransfer t = Transfer();
    QList<qint64> starts;
    TTransferWatch watch;
    watch.TryStarted = [&](qint64 offset, qint64) { starts << offset; };
    EXPECT_EQ(t.UploadFile(Temp.Path(), "p.zip", "pub/in", watch), TFTPFileTransfer::Uploaded);
    EXPECT_EQ(starts, QList<qint64>({9000, 0}));
    EXPECT_EQ(ReadAll(Server->Path("pub/in/p.zip")), data);

    // With a single try the mismatch is the result, and no file is left.
    ASSERT_TRUE(bigger.open(QIODevice::WriteOnly));
    bigger.write(Content(9000));
    bigger.close();
    t.Tries = 1;
    EXPECT_EQ(t.UploadFile(Temp.Path(), "p.zip", "pub/in"), TFTPFileTransfer::SizeMismatch);
    EXPECT_FALSE(QFile::exists(Server->Path("pub/in/p.zip")));
}

TEST_F(FtpUpload, CancellingInTheThirdTryStopsThereAndLeavesNothing) {
    Serve(200000);
    if (IsSkipped())
        return;
    Temp.Write("p.zip", Content(600000));
    TFTPFileTransfer t = Transfer();
    int tries = 0;
    qint64 start = 0;
    TTransferWatch watch;
    watch.TryStarted = [&](qint64 offset, qint64) {
        ++tries;
        start = offset;
    };
    bool cutThisTry = false;
    int lastTry = 0;
    // Each try is cut once the server has 60 kB more than it had when the try began.
    watch.Progress = [&](qint64 done, qint64) {
        if (lastTry != tries) {
            lastTry = tries;
            cutThisTry = false;
        }
        if (tries < 3 && !cutThisTry && done > start + 60000) {
            cutThisTry = true;
            Server->CutSessions();
        }
        return tries < 3;  // the third try is cancelled at once
    };
    EXPECT_EQ(t.UploadFile(Temp.Path(), "p.zip", "pub", watch), TFTPFileTransfer::Cancelled);
    EXPECT_EQ(tries, 3);
    EXPECT_FALSE(QFile::exists(Server->Path("pub/p.zip")));
}

TEST_F(FtpUpload, TheCommandUploadsAndReportsTheOutcomeInItsExitCode) {
    Serve();
    if (IsSkipped())
        return;
    Temp.Write("case.zip", Content(12345));
    const QString url = QString("ftp://127.0.0.1:%1/pub/收件").arg(Server->Port());
    TProgramRun run = RunCli({"upload", Temp.Path("case.zip"), "--server", url});
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadAll(Server->Path("pub/收件/case.zip")).size(), 12345);
    run = RunCli({"upload", Temp.Path("case.zip"), "--server", url, "--delete"});
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Server->Path("pub/收件/case.zip")));
    run = RunCli({"upload", Temp.Path("case.zip"), "--server", "http://example.org/"});
    EXPECT_EQ(run.Code, 2);
    Server->Stop();
    run =
        RunCli({"upload", Temp.Path("case.zip"), "--server", url, "--tries", "2", "--pause", "10"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.contains("文件服务器传输失败")) << run.Err.toStdString();
}
