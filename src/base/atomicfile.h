#pragma once
// A file written under a temporary name beside its target and put in place
// by one rename when complete: readers see the old file or the new one,
// never a part. Unlike QSaveFile it never follows a symbolic link: the rename
// replaces the name itself, so a link planted where a file is saved cannot
// redirect the write to a file elsewhere.
#include <QString>
#include <QTemporaryFile>

namespace tamrix {

// Who may read a file that is written: as the file it replaces allows (a new
// file as the umask gives it), or only its owner (mode 0600; a wider mode of
// the file it replaces is narrowed): for files that may hold a secret, such
// as the update account's password in Tamrix.ini.
enum class FileReaders {
    AsBefore,
    OwnerOnly,
};

class AtomicFile : public QTemporaryFile {
public:
    explicit AtomicFile(const QString &path, FileReaders readers = FileReaders::AsBefore);
    ~AtomicFile() override;

    // Creates the temporary file beside the target (the mode is always
    // write-only; the argument is accepted for QSaveFile's form).
    bool open(QIODevice::OpenMode mode = QIODevice::WriteOnly) override;
    // Flushes to disk and renames over the target. On failure the target is
    // as it was, the temporary file is gone and errorString() says why.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancelWriting();

    QString targetPath() const { return m_target; }
    QString errorString() const;

private:
    QString m_target;
    FileReaders m_readers;
    QString m_error;
    bool m_committed = false;
};

// Removes temporary files that an interrupted AtomicFile for this target
// left beside it (".NAME.XXXXXX"); links and folders are left alone.
void removeStaleTemporaries(const QString &target);

// Writes data to path through an AtomicFile. On failure answers false and
// fills *error (if given) with the reason.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         FileReaders readers = FileReaders::AsBefore);

// Writes a file the user owns: replaced as a whole, and a symbolic link in
// its place is replaced rather than followed.
bool writeFileReplacing(const QString &path, const QByteArray &bytes, QString *error);

} // namespace tamrix
