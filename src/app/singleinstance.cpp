/*
 * Keeps one running copy of the program per lock folder and lets later copies pass their files to
 * it. acquire takes a lock file and, only when that works, opens a local socket in the same
 * folder. handOver, used by a copy that did not get the lock, sends the paths over that socket and
 * waits for the OK answer. handOverMessage and parseHandOver share one message format. The server
 * feeds each connection's gathered bytes to parseHandOver until it gives a verdict, then emits
 * filesReceived for an accepted message.
 */
#include "app/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

namespace tamrix {

namespace {

constexpr char kHandOverHeader[] = "TAMRIX-OPEN";
constexpr char kHandOverAnswer[] = "OK\n";

QString socketPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Tamrix.socket"));
}

} // namespace

QByteArray handOverMessage(const QStringList &paths)
{
    // The format is the header, then each path as UTF-8, each ended by a NUL, then an empty
    // record: one path "/a" gives "TAMRIX-OPEN\0/a\0\0".
    QByteArray message(kHandOverHeader);
    message += '\0';
    for (const QString &path : paths)
        message += path.toUtf8() + '\0';
    message += '\0';
    return message;
}

std::optional<HandOverParse> parseHandOver(const QByteArray &bytes)
{
    const QByteArray header = QByteArray(kHandOverHeader) + '\0';
    // Only the bytes received so far are compared, so a header still arriving is not rejected. A
    // default HandOverParse means reject, and nullopt means wait for more.
    const qsizetype compared = std::min(bytes.size(), header.size());
    if (bytes.size() > kMaxHandOverBytes || bytes.first(compared) != header.first(compared))
        return HandOverParse{};
    if (bytes.size() < header.size())
        return std::nullopt;
    HandOverParse result;
    qsizetype at = header.size();
    while (true) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            return std::nullopt; // the path goes on
        if (end == at) {
            // The empty record ends the message; nothing may follow it.
            if (end + 1 != bytes.size())
                return HandOverParse{};
            result.valid = true;
            return result;
        }
        const QByteArray raw = bytes.sliced(at, end - at);
        const QString path = QString::fromUtf8(raw);
        // Invalid UTF-8 or a relative path rejects the whole message.
        if (path.toUtf8() != raw || !QDir::isAbsolutePath(path))
            return HandOverParse{};
        result.paths << path;
        at = end + 1;
    }
}

SingleInstance::SingleInstance(const QString &lockFolder, QObject *parent)
    : QObject(parent)
    , m_folder(lockFolder)
{
    QDir().mkpath(lockFolder);
    m_lock = std::make_unique<QLockFile>(QDir(lockFolder).filePath(QStringLiteral("Tamrix.lock")));
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    // When this object already holds the lock nothing is done, and no second server is opened.
    if (m_lock->isLocked())
        return true;
    // Zero wait: fails at once when another copy holds the lock.
    if (!m_lock->tryLock(0))
        return false;
    // The server is opened only after the lock is taken, so only the holder removes and replaces
    // the socket.
    listen();
    return true;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crashed copy: the guard is ours, so it is stale.
    QLocalServer::removeServer(socketPath(m_folder));
    if (!m_server->listen(socketPath(m_folder))) {
        // The program runs on; later copies then only show that it runs.
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Each connection has its own buffer, because a message may arrive in several reads.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const std::optional<HandOverParse> parsed = parseHandOver(*buffer);
                if (!parsed)
                    return;
                // Only an accepted message is answered. A rejected one is closed without an
                // answer, which makes the sender's handOver return false.
                if (parsed->valid) {
                    socket->write(kHandOverAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
                if (parsed->valid)
                    emit filesReceived(parsed->paths);
            });
        }
    });
}

void SingleInstance::release()
{
    // Also called by the destructor; each step checks its state first, so a second call does
    // nothing.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

bool SingleInstance::isHeld() const
{
    return m_lock->isLocked();
}

bool SingleInstance::handOver(const QStringList &paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(handOverMessage(paths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // Reads until the three bytes of "OK\n" are in or a wait times out, and each wait may take the
    // full time-out.
    while (answer.size() < qsizetype(sizeof kHandOverAnswer) - 1 && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == kHandOverAnswer;
}

QString SingleInstance::defaultLockFolder()
{
    // The environment variable takes precedence. Otherwise the runtime folder is used, or the
    // temporary folder where there is none.
    const QString env = qEnvironmentVariable("TAMRIX_LOCK_DIR");
    if (!env.isEmpty())
        return env;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime;
}

} // namespace tamrix
