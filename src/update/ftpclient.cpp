/*
 * Runs FTP and FTPS size queries and downloads through libcurl. Each request is driven to
 * completion by the client's single multi handle in a polling loop on the calling thread.
 * newRequest() builds an easy handle with the shared URL, protocol, time-out, proxy, abort and
 * credential settings; size() and retrieve() adjust it, and perform() runs it and records any
 * failure text in m_error. The shared atomic abort flag is read both by the loop between steps and
 * by libcurl's progress callback.
 */
#include "update/ftpclient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace tamrix {

namespace {

struct GlobalInit {
    // curl_global_init must precede other libcurl use. The function-local static runs it once, and
    // C++11 makes that first initialisation thread-safe.
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureGlobalInit()
{
    static GlobalInit init;
}

struct Sink {
    QFile *file = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

size_t writeToSink(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    // The limit is checked before writing. For example, with maxBytes 100, 90 bytes already
    // written and a 20-byte chunk, tooLarge is set, nothing of the chunk is written, and returning
    // 0 makes libcurl abort the transfer.
    if (sink->written + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    // A short file write also aborts the transfer, but without setting tooLarge.
    if (sink->file->write(data, n) != n)
        return 0;
    sink->written += n;
    return size * count;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

int abortOnFlag(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *flag = static_cast<const std::atomic<bool> *>(user);
    // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK. A null flag never
    // aborts.
    return flag && flag->load() ? 1 : 0;
}

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

FtpClient::FtpClient(Options options, const std::atomic<bool> *abortFlag)
    : m_options(std::move(options))
    , m_abort(abortFlag)
{
    ensureGlobalInit();
    // If creating the multi handle fails, m_multi stays null and perform() then reports every
    // request as not started.
    m_multi = curl_multi_init();
}

FtpClient::~FtpClient()
{
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
}

bool FtpClient::isServerUrl(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps")) && !u.host().isEmpty();
}

void *FtpClient::newRequest(const QString &name)
{
    CURL *easy = curl_easy_init();
    if (!easy)
        return nullptr;
    // The name is percent-encoded: every character outside the unreserved set is escaped, so "a
    // b.txt" becomes "a%20b.txt" and "/" becomes "%2F".
    const QByteArray url = (withoutTrailingSlash(m_options.serverUrl) + QLatin1Char('/')
                            + QString::fromLatin1(QUrl::toPercentEncoding(name)))
                               .toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData()); // libcurl copies strings
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_options.responseTimeoutS));
    // A transfer slower than 1 byte per second for stallTimeoutS seconds is aborted.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.stallTimeoutS));
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L); // passive: EPSV, else PASV
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // A stopped request does not wait for a name lookup still running.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    // Progress has to be switched on, or the transfer-info callback never runs.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &abortOnFlag);
    // libcurl takes a non-const pointer; the callback only reads the flag.
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(m_abort));
    // The size request's "headers" go nowhere (by default libcurl prints them).
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &discard);
    // By default the body is also discarded; only retrieve() installs a real sink.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    if (!m_options.user.isEmpty()) {
        // The toUtf8 temporaries die at the end of the statement, so this relies on libcurl
        // copying string options.
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_options.user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_options.password.toUtf8().constData());
    }
    return easy;
}

bool FtpClient::perform(void *handle)
{
    auto *multi = static_cast<CURLM *>(m_multi);
    auto *easy = static_cast<CURL *>(handle);
    // The caller owns the easy handle and cleans it up. It is attached to the multi handle only
    // for this call and detached on every path once attached.
    if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK) {
        m_error = QStringLiteral("cannot start the request");
        return false;
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        // The flag is also checked between steps, so a stop is seen within one poll even when no
        // progress callback runs.
        if (m_abort && m_abort->load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                finished = true;
            }
        }
        // If nothing is running and no DONE message came for this handle, the request is treated
        // as failed rather than looping forever.
        if (!finished && running == 0) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!finished)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    if (result != CURLE_OK) {
        // "stopped" marks an abort. Other codes keep libcurl's message, which size() compares
        // against.
        m_error = result == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("stopped")
                                                      : QString::fromUtf8(curl_easy_strerror(result));
        return false;
    }
    return true;
}

std::optional<qint64> FtpClient::size(const QString &name)
{
    CURL *easy = static_cast<CURL *>(newRequest(name));
    if (!easy) {
        m_error = QStringLiteral("out of memory");
        return std::nullopt;
    }
    // NOBODY asks for the file's size without transferring its data.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    const bool ok = perform(easy);
    curl_off_t length = -1;
    if (ok)
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_cleanup(easy);
    if (!ok) {
        // A missing file is an answer, not a failure of the connection.
        if (m_error == QString::fromUtf8(curl_easy_strerror(CURLE_REMOTE_FILE_NOT_FOUND)))
            return -1;
        return std::nullopt;
    }
    return length < 0 ? -1 : static_cast<qint64>(length);
}

bool FtpClient::retrieve(const QString &name, const QString &localPath, qint64 expectedSize, qint64 maxBytes)
{
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(localPath, file.errorString());
        return false;
    }
    CURL *easy = static_cast<CURL *>(newRequest(name));
    if (!easy) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    Sink sink{&file, 0, maxBytes, false};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToSink);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // MAXFILESIZE lets libcurl refuse a file whose announced size exceeds maxBytes before any data
    // flows; the sink enforces the same limit on the bytes actually received.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    bool ok = perform(easy);
    curl_easy_cleanup(easy);
    // The file is flushed after the transfer, so a failed final write turns a successful transfer
    // into a failure.
    if (!file.flush())
        ok = false;
    file.close();
    // tooLarge takes precedence over the write error libcurl reported for the refused chunk, so
    // the message names the size limit.
    if (sink.tooLarge) {
        m_error = QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(maxBytes);
        return false;
    }
    // For example, if SIZE announced 1000 bytes but the connection closed cleanly after 800, then
    // 800 != 1000 and the retrieval fails even though libcurl reported success.
    if (ok && expectedSize >= 0 && sink.written != expectedSize) {
        m_error = QStringLiteral("%1: %2 bytes received, %3 announced").arg(name).arg(sink.written).arg(expectedSize);
        return false;
    }
    return ok;
}

} // namespace tamrix
