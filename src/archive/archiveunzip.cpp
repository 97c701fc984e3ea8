/*
 * Unpacks one member of a zip archive straight into a caller's buffer, and keeps a working folder
 * that each instance starts with. unpackToBuffer checks its arguments first. It then lists the
 * archive through ArchiveReader to find the regular member whose name is the archive's base name
 * plus ".BIN". Finally it reads that member by its index with stopAtLimit, so a member longer than
 * byteCount is cut off there instead of being refused. The working folder is only stored here;
 * setWorkingFolder makes it on disk before taking it.
 */
#include "archive/archiveunzip.h"
#include "archive/archivereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tamrix {

ArchiveUnzip::ArchiveUnzip()
    : m_workingFolder(defaultWorkingFolder())
{
}

QString ArchiveUnzip::defaultWorkingFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\TMP\\");
#else
    // Elsewhere the folder sits below the system temporary folder, e.g. "/tmp/TMP/" when
    // tempPath() is "/tmp".
    return QDir::tempPath() + QStringLiteral("/TMP/");
#endif
}

int ArchiveUnzip::setWorkingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return kEmptyPath;
    if (folder == QLatin1String("/") || folder == QLatin1String("\\"))
        return kOnlyDelimiter;
    // The isDir test makes sure the path really names a folder, not only that mkpath answered
    // true.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return kFolderNotMade;
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    // The folder's existing attributes are kept and only the hidden flag is added; the working
    // folder changes only after this succeeds.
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
    if (unpacked)
        *unpacked = 0;
    if (archivePath.isEmpty())
        return kEmptyPath;
    const QFileInfo info(archivePath);
    if (!info.exists() || info.isDir())
        return kArchiveMissing;
    // A byteCount of 0 needs no buffer: the read then stops before the first byte and answers kOk
    // with 0 unpacked.
    if (byteCount < 0 || (byteCount > 0 && !buffer))
        return kSettingsFailed;

    std::vector<ArchiveMember> members;
    QString error;
    if (!ArchiveReader::list(archivePath, &members, &error))
        return kOpenFailed;
    // For "C:/fw/FW.BPP" completeBaseName() gives "FW", so the member looked for is "FW.BIN",
    // compared without regard to letter case.
    const QString wanted = info.completeBaseName() + QStringLiteral(".BIN");
    const auto member = std::find_if(members.begin(), members.end(), [&](const ArchiveMember &m) {
        return m.regularFile && m.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (member == members.end())
        return kUnpackFailed;

    qint64 done = 0;
    // With stopAtLimit the reader hands over at most byteCount bytes in total, and done moves the
    // write position along after each chunk.
    const ArchiveReadEnd end = ArchiveReader::read(
        archivePath, member->index, password, byteCount,
        [&](const char *data, qint64 size) {
            std::memcpy(buffer + done, data, static_cast<size_t>(size));
            done += size;
            return true;
        },
        &error, /*stopAtLimit=*/true);
    if (end != ArchiveReadEnd::Ok)
        return kUnpackFailed;
    if (unpacked)
        *unpacked = done;
    return kOk;
}

} // namespace tamrix
