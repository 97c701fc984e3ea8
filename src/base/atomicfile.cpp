#include "base/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamrix {

namespace {

QString temporaryTemplate(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX");
}

} // namespace

AtomicFile::AtomicFile(const QString &path, FileReaders readers)
    : QTemporaryFile(temporaryTemplate(path))
    , m_target(path)
    , m_readers(readers)
{
    setAutoRemove(true);
}

AtomicFile::~AtomicFile()
{
    if (!m_committed && isOpen())
        close();
}

bool AtomicFile::open(QIODevice::OpenMode)
{
    m_error.clear();
    if (QFileInfo(m_target).isDir()) {
        m_error = QStringLiteral("is a folder");
        return false;
    }
    if (!QTemporaryFile::open(QIODevice::ReadWrite)) {
        m_error = QTemporaryFile::errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The new file gets the permissions of the regular file it replaces, or
    // those a new file gets (0666 less the umask); never those of a link's
    // target. A file for its owner only keeps at most read and write for the
    // owner. The temporary file is created 0600, so the content is never
    // readable by others on the way.
    struct stat old { };
    const QByteArray target = QFile::encodeName(m_target);
    mode_t mode;
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (m_readers == FileReaders::OwnerOnly)
        mode &= 0600;
    ::fchmod(handle(), mode);
#endif
    return true;
}

bool AtomicFile::commit()
{
    if (!isOpen()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("not open");
        return false;
    }
    bool ok = flush();
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(handle()) == 0;
#endif
    const QString temporary = fileName();
    if (!ok) {
        m_error = QTemporaryFile::errorString();
        close();
        return false; // auto-remove deletes the temporary file
    }
    close();
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_target).constData(), ec);
    if (ec) {
        m_error = QString::fromStdString(ec.message());
        QFile::remove(temporary);
        return false;
    }
    setAutoRemove(false);
    m_committed = true;
    return true;
}

void AtomicFile::cancelWriting()
{
    if (isOpen())
        close();
    remove();
}

QString AtomicFile::errorString() const
{
    return m_error.isEmpty() ? QTemporaryFile::errorString() : m_error;
}

void removeStaleTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    const QDir dir = info.absoluteDir();
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString &name : names)
        if (name.size() == prefix.size() + 6)
            QFile::remove(dir.filePath(name));
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error, FileReaders readers)
{
    AtomicFile file(path, readers);
    if (!file.open() || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeFileReplacing(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (error)
            *error = QStringLiteral("is a folder");
        return false;
    }
    // QSaveFile would write to the target of a link: remove the link itself.
    if (info.isSymLink() && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("cannot replace the link");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tamrix
