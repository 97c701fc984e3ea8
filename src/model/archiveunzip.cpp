/*
 * Unpacks one member of a possibly AES-encrypted zip archive into a caller's buffer, and sets the
 * working folder used for unpacking. The member is the archive's own base name with ".BIN"; each
 * failing step answers its own code, and kOk comes only after the read ends without error.
 */
#include "model/archiveunzip.h"
#include "model/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tamrix {

ArchiveUnzip::ArchiveUnzip() : m_workingFolder(defaultWorkingFolder()) {}

// Neither default is created here; setWorkingFolder creates the folder it is given.
QString ArchiveUnzip::defaultWorkingFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\TMP\\");
#else
    return QDir::tempPath() + QStringLiteral("/TMP/");
#endif
}

int ArchiveUnzip::setWorkingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return kEmptyPath;
    // A path that is only one separator is refused before mkpath is tried.
    if (folder == QLatin1String("/") || folder == QLatin1String("\\"))
        return kOnlyDelimiter;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return kFolderNotMade;
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    // The hidden bit is added to the existing attributes; if that fails, the folder stays created
    // but the previous working folder is kept.
    if (attributes == INVALID_FILE_ATTRIBUTES
        || !SetFileAttributesW(native.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
        return kAttributeNotSet;
#endif
    // Elsewhere hiding is a matter of the name; the folder is used as given.
    m_workingFolder = folder;
    return kOk;
}

int ArchiveUnzip::unpackToBuffer(const QString &archivePath, char *buffer, const QByteArray &password,
                             qint64 byteCount, qint64 *unpacked)
{
    // Zeroed first so that every early return reports nothing unpacked.
    if (unpacked)
        *unpacked = 0;
    if (archivePath.isEmpty())
        return kEmptyPath;
    const QFileInfo info(archivePath);
    if (!info.exists() || info.isDir())
        return kArchiveMissing;
    // A byte count of 0 is accepted with a null buffer and reads nothing.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 0) || byteCount < 0 || (byteCount > 0 && !buffer))
        return kSettingsFailed;

    int openError = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!za)
        return kOpenFailed;

    int answer = kUnpackFailed;
    // For x/LABEL.zip the member sought is LABEL.BIN, matched regardless of case; a name with more
    // dots keeps all but the last suffix, as in a.b.BIN.
    const QByteArray member = (info.completeBaseName() + QStringLiteral(".BIN")).toUtf8();
    const zip_int64_t index = zip_name_locate(za, member.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_STRICT);
    QString ignored;
    zip_file_t *zf = index < 0 || !canUnpackMember(za, static_cast<zip_uint64_t>(index), &ignored)
                         ? nullptr
                         : zip_fopen_index_encrypted(za, static_cast<zip_uint64_t>(index), 0,
                                                           password.constData());
    if (zf) {
        qint64 done = 0;
        bool failed = false;
        // Reads until the buffer is full or the member ends: with 4096 bytes wanted and a
        // 1000-byte member, one read returns 1000, the next 0, and *unpacked becomes 1000 with kOk
        // unless the close then fails.
        while (done < byteCount) {
            const zip_int64_t n = zip_fread(zf, buffer + done, static_cast<zip_uint64_t>(byteCount - done));
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        // A member read to its end has had its check (CRC or AES
        // authentication) verified by now; zip_fclose reports a late failure.
        if (zip_fclose(zf) != 0 && done < byteCount)
            failed = true;
        if (!failed) {
            answer = kOk;
            if (unpacked)
                *unpacked = done;
        }
    }
    // Discarding closes the read-only archive without writing anything.
    zip_discard(za);
    return answer;
}

} // namespace tamrix
