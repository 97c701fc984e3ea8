#pragma once
// The single-instance guard: one running copy of the program per user
// session. The guard is a lock file named "Tamrix.lock" in the session's
// runtime folder (or the folder named by TAMRIX_LOCK_DIR); a lock left by a
// crashed copy is taken over.
//
// The copy that holds the guard listens on a local socket beside the lock
// ("Tamrix.socket", for this user only); a later copy started with files
// hands them over to it instead of running (the desktop's "open with").
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace tamrix {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &lockFolder = defaultLockFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the guard. False when another running copy holds it. Once taken,
    // the copy listens for files from later copies.
    bool acquire();
    // Gives the guard back (also done by the destructor).
    void release();
    bool isHeld() const;

    // Hands files (absolute paths) to the copy that holds the guard. True
    // when that copy has taken them within `timeoutMs`.
    bool handOver(const QStringList &paths, int timeoutMs = 5000) const;

    static QString defaultLockFolder();

signals:
    // Files handed over by a later copy, in the order given.
    void filesReceived(const QStringList &paths);

private:
    void listen();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

// The message of a hand-over: "TAMRIX-OPEN", then each path, each of them
// followed by a NUL byte, then one more NUL byte. Paths are UTF-8.
QByteArray handOverMessage(const QStringList &paths);

// Reads a hand-over message as it arrives. An empty optional while it is
// incomplete; otherwise the paths, or an error for anything else than a
// message of absolute paths (at most kMaxHandOverBytes in all).
struct HandOverParse {
    bool valid = false;
    QStringList paths;
};
inline constexpr qsizetype kMaxHandOverBytes = 64 * 1024;
std::optional<HandOverParse> parseHandOver(const QByteArray &bytes);

} // namespace tamrix
