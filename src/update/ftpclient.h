#pragma once
// The FTP client of the update (libcurl): size query and retrieval of files
// of one server folder, passive mode, over "ftp://" or "ftps://". One client
// keeps its control connection between requests until it is destroyed.
//
// Every request can be stopped from another thread through the abort flag:
// the transfer loop looks at it every 100 ms. A server that does not answer
// within the connect time-out, whose reply does not come within the response
// time-out, or whose data stalls for the stall time-out fails the request.
#include <QString>

#include <atomic>
#include <optional>

namespace tamrix {

class FtpClient {
public:
    struct Options {
        QString serverUrl; // "ftp://host[:port]/folder" or "ftps://..."
        QString user;      // empty: anonymous
        QString password;
        int connectTimeoutMs = 1000;
        int responseTimeoutS = 20;
        int stallTimeoutS = 20;
    };

    FtpClient(Options options, const std::atomic<bool> *abortFlag);
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // The size of a file of the server folder as its SIZE reply gives it:
    // -1 for any reply other than 213. Empty optional when the request failed
    // (no connection, time-out, stopped).
    std::optional<qint64> size(const QString &name);

    // Retrieves a file of the server folder into `localPath`, which is made
    // anew (never resumed). Fails when more than `maxBytes` arrive, when
    // `expectedSize` is not negative and another amount arrived, or on any
    // transfer error. A failed retrieval may leave a partial local file.
    bool retrieve(const QString &name, const QString &localPath, qint64 expectedSize, qint64 maxBytes);

    // Why the last request failed.
    QString errorString() const { return m_error; }

    // True when the server URL names an FTP or FTPS server.
    static bool isServerUrl(const QString &url);

private:
    struct Private;
    bool perform(void *easy);
    void *newRequest(const QString &name);

    Options m_options;
    const std::atomic<bool> *m_abort;
    void *m_multi = nullptr;
    QString m_error;
};

} // namespace tamrix
