/*
 * Each FTP operation here builds a fresh libcurl easy handle through NewHandle, which applies the
 * login, the TLS choice, the timeouts and the discarding callbacks that every request shares. The
 * operation then sets its own options, performs one request and turns the libcurl result code into
 * a return value plus error text. Url turns a remote path into the URL that every handle is given.
 * Upload streams the local file through ReadChunk and reports through Progressed, both working on
 * one TSend that lives for that call. TFtpSizeProbe instead keeps one handle and performs it again
 * on each Size call.
 */
#include "platform/net/ftp_client.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <memory>

namespace {

// libcurl is made ready once for the process, before the first handle.
void InitCurl() {
    // The function-local static runs curl_global_init once, on the first call, even when several
    // threads call at the same time; its result is not checked.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

// The deleter lets TCurl own a handle and clean it up on every return path of the functions below.
struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using TCurl = std::unique_ptr<CURL, TCurlFree>;

// The deleter frees the command list that Delete builds, once the request that uses it has been
// performed.
struct TListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Accepts and drops every byte. Returning size * count tells libcurl that everything was consumed;
// returning less would make it abort the transfer.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Returns a null TCurl when curl_easy_init fails, so every caller checks the handle first. libcurl
// copies string options, so the temporary UTF-8 buffers may end right after each call.
TCurl NewHandle(const TFtpServer& s, const QString& url) {
    InitCurl();
    TCurl c(curl_easy_init());
    if (!c)
        return c;
    curl_easy_setopt(c.get(), CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, s.User.toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, s.Password.toUtf8().constData());
    // Tries explicit TLS and stays on a plain connection when the server does not offer it.
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 60L);
    // A transfer that stands still for a minute has failed.
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    // Transfers in binary mode, so file bytes are never changed for line endings.
    curl_easy_setopt(c.get(), CURLOPT_TRANSFERTEXT, 0L);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads of the
    // process.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    // What the server says about a file is read through the handle, never printed.
    curl_easy_setopt(c.get(), CURLOPT_HEADERFUNCTION, Discard);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Discard);
    return c;
}

// Prefers the text libcurl wrote into the error buffer, trimmed. It falls back to the generic text
// for the code when the buffer is null or empty.
QString ErrorText(CURLcode code, const char* detail) {
    const QString more = detail && *detail ? QString::fromUtf8(detail).trimmed()
                                           : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("文件服务器传输失败：%1").arg(more);
}

}  // namespace

QString TFtpClient::Url(const QString& remotePath) const {
    QString path;
    for (const QString& part : QString(remotePath).replace(u'\\', u'/').split(u'/')) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(p));
    }
    if (remotePath.endsWith(u'/') || remotePath.endsWith(u'\\') || path.isEmpty())
        path += u'/';
    return QStringLiteral("ftp://%1:%2%3").arg(Server_.Host).arg(Server_.Port).arg(path);
}

// Requests the login folder with NOBODY, so the request connects and logs in but downloads no
// listing.
bool TFtpClient::Check(QString* error) const {
    TCurl c = NewHandle(Server_, Url(QStringLiteral("/")));
    if (!c) {
        *error = QStringLiteral("无法初始化网络传输。");
        return false;
    }
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK) {
        *error = ErrorText(rc, detail);
        return false;
    }
    return true;
}

// With NOBODY on a file URL, libcurl asks for the file's size instead of downloading it. A missing
// file and an unreadable path both count as "not there" and return -1 without error text.
qint64 TFtpClient::RemoteSize(const QString& remotePath, QString* error) const {
    TCurl c = NewHandle(Server_, Url(remotePath));
    if (!c) {
        *error = QStringLiteral("无法初始化网络传输。");
        return -2;
    }
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c.get());
    // No such file, or no such folder on the way to it.
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_REMOTE_ACCESS_DENIED)
        return -1;
    if (rc != CURLE_OK) {
        *error = ErrorText(rc, detail);
        return -2;
    }
    // The size stays -1, which is returned as "not there", when the server gave no size.
    curl_off_t size = -1;
    curl_easy_getinfo(c.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size < 0 ? -1 : static_cast<qint64>(size);
}

// When the handle cannot be made, Handle_ stays null and every Size call returns -2. No error
// buffer is set here, so a failure carries no reason.
TFtpSizeProbe::TFtpSizeProbe(const TFtpClient& client, const QString& remotePath) {
    TCurl c = NewHandle(client.Server_, client.Url(remotePath));
    if (!c)
        return;
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    // The answer must come quickly, or the transfer it watches would wait for it.
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, 10L);
    // Ownership moves to the raw Handle_, which only the destructor frees.
    Handle_ = c.release();
}

TFtpSizeProbe::~TFtpSizeProbe() {
    if (Handle_)
        curl_easy_cleanup(static_cast<CURL*>(Handle_));
}

// Each call performs the same handle again, so libcurl can reuse the connection it already holds
// when the server kept it open.
qint64 TFtpSizeProbe::Size() {
    if (!Handle_)
        return -2;
    CURL* c = static_cast<CURL*>(Handle_);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_REMOTE_ACCESS_DENIED)
        return -1;
    if (rc != CURLE_OK)
        return -2;
    curl_off_t size = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size < 0 ? -1 : static_cast<qint64>(size);
}

namespace {

// The state shared by ReadChunk and Progressed during one Upload. Offset is the count of bytes
// already on the server and Total is the full local size. Cancelled tells a stop asked for by
// progress apart from other failures.
struct TSend {
    QFile* File;
    qint64 Offset;
    qint64 Total;
    const TFtpClient::TProgress* Progress;
    bool Cancelled = false;
};

// Reads up to size * count bytes from the file's current position, which Upload placed at Offset.
// A return of 0 at end of file ends the upload, and a read error aborts it.
size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<TSend*>(user);
    const qint64 n = s->File->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

// The sent count covers only this transfer, so Offset is added to report whole-file progress.
// Example: resuming at 4000 of 10000 with 1000 sent reports 5000 of 10000. An empty function never
// stops the transfer, and a nonzero return makes libcurl abort.
int Progressed(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* s = static_cast<TSend*>(user);
    if (s->Progress && *s->Progress && !(*s->Progress)(s->Offset + sent, s->Total)) {
        s->Cancelled = true;
        return 1;
    }
    return 0;
}

}  // namespace

TFtpClient::TEnd TFtpClient::Upload(const QString& localFile, qint64 offset,
                                    const QString& remotePath, const TProgress& progress,
                                    QString* error) const {
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件“%1”").arg(localFile);
        return TEnd::Refused;
    }
    const qint64 total = file.size();
    // A negative offset becomes 0, a fresh upload that overwrites the remote file. An offset past
    // the end becomes the file size, so no bytes are left to send.
    offset = std::clamp<qint64>(offset, 0, total);
    file.seek(offset);
    TCurl c = NewHandle(Server_, Url(remotePath));
    if (!c) {
        *error = QStringLiteral("无法初始化网络传输。");
        return TEnd::Refused;
    }
    TSend send{&file, offset, total, &progress};
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_APPEND, offset > 0 ? 1L : 0L);
    // Creates the missing remote folders and tries entering a folder again even when creating it
    // failed, for instance because it appeared in the meantime.
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &send);
    // Announces only the bytes that remain from the offset on.
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(total - offset));
    // libcurl calls the progress function only once progress is switched on here.
    curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, Progressed);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &send);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc == CURLE_OK)
        return TEnd::Done;
    // Cancelled is checked before the code, because the code of a stop asked for by progress says
    // nothing about the connection.
    if (send.Cancelled) {
        *error = QStringLiteral("传输已取消。");
        return TEnd::Cancelled;
    }
    *error = ErrorText(rc, detail);
    // These codes mean the connection failed, stalled or broke off, including the one-minute
    // low-speed limit, so the caller may resume from the size on the server. Every other failure,
    // such as a rejected login or a missing permission, counts as Refused.
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_WEIRD_SERVER_REPLY:
            return TEnd::ConnectionLost;
        default:
            return TEnd::Refused;
    }
}

// Example: "a/b/c.txt" gives the folder "a/b/" and the name "c.txt", while "c.txt" gives the
// folder "/". Trailing separators are removed first so that a name is found.
bool TFtpClient::Delete(const QString& remotePath, QString* error) const {
    // The folder is entered first; the file is deleted by its name there.
    QString path = QString(remotePath).replace(u'\\', u'/');
    while (path.endsWith(u'/'))
        path.chop(1);
    const int cut = path.lastIndexOf(u'/');
    const QString folder = cut >= 0 ? path.left(cut + 1) : QStringLiteral("/");
    const QString name = path.mid(cut + 1);
    TCurl c = NewHandle(Server_, Url(folder.isEmpty() ? QStringLiteral("/") : folder));
    if (!c) {
        *error = QStringLiteral("无法初始化网络传输。");
        return false;
    }
    // POSTQUOTE commands run after libcurl has entered the folder from the URL, so DELE takes the
    // bare name. NOBODY keeps the request from fetching a listing.
    std::unique_ptr<curl_slist, TListFree> commands(
        curl_slist_append(nullptr, ("DELE " + name).toUtf8().constData()));
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.get(), CURLOPT_POSTQUOTE, commands.get());
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK) {
        *error = ErrorText(rc, detail);
        return false;
    }
    return true;
}
