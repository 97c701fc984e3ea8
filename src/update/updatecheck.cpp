/*
 * Checks an FTP update server and keeps one verified, newer installer in a local update folder.
 * run() performs the server steps, then on every path deletes the temporary download and the
 * successor folder and re-evaluates the folder from disk, so the reported state rests on what the
 * folder holds. The server steps fetch the info file and its Ed25519 signature into side files,
 * verify and parse them, and stop if the release is not newer than the program or than a ready
 * release already held. Otherwise the installer is downloaded into a successor folder and its
 * SHA-256 checked; installer, signature and info file are then moved over the folder's copies, and
 * every other entry is removed.
 */
#include "update/updatecheck.h"

#include "base/folders.h"
#include "update/ftpclient.h"
#include "update/updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace tamrix {

namespace {

// Reads a small regular file (no link) of at most `maxBytes`.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxBytes)
{
    // Links and oversized files are refused before opening. At most maxBytes + 1 bytes are then
    // read, so a file that grew after the size check is still caught.
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.isSymLink() || fi.size() > maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

bool replaceFile(const QString &from, const QString &to)
{
    // The target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(to);
    return QFile::rename(from, to);
}

// Renames `from` to `to`, replacing `to` in one step.
bool moveOver(const QString &from, const QString &to)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing target, unlike QFile::rename. The paths are
    // passed in the local 8-bit encoding.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    return !error;
}

// Removes an entry of the update folder without following a link.
void removeWithoutFollowing(const QString &path)
{
    const QFileInfo fi(path);
    // A link, even one to a folder, is removed as a file, so its target is left alone. A real
    // folder is emptied first and then removed.
    if (fi.isSymLink() || !fi.isDir()) {
        QFile::remove(path);
        return;
    }
    emptyFolder(path);
    QDir().rmdir(path);
}

QString releaseText(const UpdateInfo &info)
{
    // The time is padded to four digits, so 930 becomes "0930". With a version, the text becomes
    // "version (date 0930)".
    QString text = QStringLiteral("%1 %2").arg(info.release.date).arg(info.release.time, 4, 10, QLatin1Char('0'));
    if (info.hasVersion)
        text = info.version + QStringLiteral(" (") + text + QLatin1Char(')');
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write or a failed flush counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

QString updateStateName(UpdateState state)
{
    switch (state) {
    case UpdateState::Idle: return QStringLiteral("idle");
    case UpdateState::Downloading: return QStringLiteral("downloading");
    case UpdateState::Ready: return QStringLiteral("ready");
    }
    return {};
}

bool isUpdateFolder(const QString &folder)
{
    // The path is cleaned before its last name is compared, so a trailing slash or ".." segments
    // are resolved first. It must then be a real folder, not a link.
    QString clean = QDir::cleanPath(folder);
    const QFileInfo fi(clean);
    return fi.fileName() == QLatin1String(kUpdateFolderName) && fi.isDir() && !fi.isSymLink();
}

LocalUpdate evaluateLocalUpdate(const QString &folder, const QByteArray &publicKey, const ProgramRelease &own)
{
    LocalUpdate local;
    // The checks run in order and the first one that fails sets reason and problem. ready is set
    // only after all of them pass.
    if (!isUpdateFolder(folder)) {
        local.reason = QStringLiteral("not an update folder");
        local.problem = LocalProblem::Missing;
        return local;
    }
    const QDir dir(folder);
    const auto info = readSmallFile(dir.filePath(QLatin1String(kUpdateInfoName)), kMaxUpdateInfoSize);
    if (!info) {
        local.reason = QStringLiteral("no info file");
        local.problem = LocalProblem::Missing;
        return local;
    }
    // The signature may be at most kEd25519SignatureSize bytes. The info file is parsed only after
    // the signature verifies against publicKey.
    const auto signature = readSmallFile(dir.filePath(QLatin1String(kUpdateSignatureName)), kEd25519SignatureSize);
    if (!signature || !verifyEd25519(publicKey, *info, *signature)) {
        local.reason = QStringLiteral("the info file's signature does not verify");
        local.problem = LocalProblem::Damaged;
        return local;
    }
    local.info = parseUpdateInfo(*info);
    // NotNewer means the files are intact but offer nothing; Missing and Damaged describe the
    // files themselves.
    if (!offersNewerVersion(local.info, own)) {
        local.reason = QStringLiteral("no newer version");
        local.problem = LocalProblem::NotNewer;
        return local;
    }
    // The installer name has to be a plain name before it is joined to the folder path.
    if (!isSafeInstallerName(local.info.installerName) || local.info.installerSha256.isEmpty()) {
        local.reason = QStringLiteral("no usable installer name or checksum");
        local.problem = LocalProblem::Missing;
        return local;
    }
    const QString installer = dir.filePath(local.info.installerName);
    const QFileInfo fi(installer);
    if (!fi.isFile() || fi.isSymLink()) {
        local.reason = QStringLiteral("no installer");
        local.problem = LocalProblem::Missing;
        return local;
    }
    if (sha256OfFile(installer) != local.info.installerSha256) {
        local.reason = QStringLiteral("the installer's checksum does not match");
        local.problem = LocalProblem::Damaged;
        return local;
    }
    local.ready = true;
    // The path is absolute, so it stays usable whatever the caller's current directory is.
    local.installerPath = fi.absoluteFilePath();
    return local;
}

UpdateCheck::UpdateCheck(UpdateServer server, QString folder, const std::atomic<bool> *stop)
    : m_server(std::move(server))
    , m_folder(std::move(folder))
    , m_stop(stop)
{
}

void UpdateCheck::setTimeouts(int connectMs, int responseS, int stallS)
{
    m_connectMs = connectMs;
    m_responseS = responseS;
    m_stallS = stallS;
}

QString UpdateCheck::path(const char *name) const
{
    return QDir(m_folder).filePath(QLatin1String(name));
}

UpdateCheckResult UpdateCheck::run()
{
    UpdateCheckResult result;
    // Without an update folder or a usable server URL the server is not contacted, but the folder
    // is still cleaned and evaluated below.
    if (!isUpdateFolder(m_folder))
        result.serverNote = QStringLiteral("not an update folder");
    else if (!FtpClient::isServerUrl(m_server.url))
        result.serverNote = QStringLiteral("no ftp:// or ftps:// server");
    else
        serverSteps(result);
    // These removals run on every outcome, including a stop or a failure midway, so no temporary
    // download or partly filled successor folder outlives a run.
    QFile::remove(path(kDownloadName));
    removeWithoutFollowing(path(kSuccessorFolderName));
    result.local = evaluateLocalUpdate(m_folder, m_server.publicKey, m_own);
    // The state is Ready when the folder now holds a verified newer installer, whether it was
    // downloaded in this run or earlier.
    result.state = result.local.ready ? UpdateState::Ready : UpdateState::Idle;
    return result;
}

bool UpdateCheck::download(FtpClient &ftp, const QString &name, const QString &target, qint64 maxBytes,
                           QString *note)
{
    const QString temp = path(kDownloadName);
    QFile::remove(temp);
    // The size is asked first, so a missing (-1), empty or oversized file fails before any
    // transfer. For example, maxBytes 4096 and a SIZE reply of 5000 give the note "name has the
    // size 5000".
    const auto size = ftp.size(name);
    if (!size) {
        *note = ftp.errorString();
        return false;
    }
    if (*size <= 0 || *size > maxBytes) {
        *note = QStringLiteral("%1 has the size %2").arg(name).arg(*size);
        return false;
    }
    // The announced size is passed as expectedSize, so a transfer that ends short fails.
    if (!ftp.retrieve(name, temp, *size, maxBytes)) {
        *note = ftp.errorString();
        QFile::remove(temp);
        return false;
    }
    // Only a complete download whose size matches replaces the target.
    if (!replaceFile(temp, target)) {
        *note = QStringLiteral("cannot rename the download to %1").arg(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool UpdateCheck::serverSteps(UpdateCheckResult &result)
{
    FtpClient::Options options;
    options.serverUrl = m_server.url;
    options.user = m_server.user;
    options.password = m_server.password;
    options.connectTimeoutMs = m_connectMs;
    options.responseTimeoutS = m_responseS;
    options.stallTimeoutS = m_stallS;
    FtpClient ftp(options, m_stop);
    QString &note = result.serverNote;

    const auto infoSize = ftp.size(QLatin1String(kUpdateInfoName));
    // A failed size query means the server could not be asked. Any answer, even -1, sets
    // serverReached below.
    if (!infoSize) {
        note = ftp.errorString();
        return false;
    }
    result.serverReached = true;
    // A missing info file is a normal outcome: the steps end with a note and return true.
    if (*infoSize <= 0) {
        note = QStringLiteral("the server has no %1").arg(QLatin1String(kUpdateInfoName));
        return true;
    }

    // The info file and its signature, checked before anything else is done.
    const QString fetchedInfo = path(kFetchedInfoName);
    const QString fetchedSignature = path(kFetchedSignatureName);
    const auto dropFetched = [&] {
        QFile::remove(fetchedInfo);
        QFile::remove(fetchedSignature);
    };
    // Because || short-circuits, the signature is fetched only once the info file has arrived.
    // Either failure drops both side files.
    if (!download(ftp, QLatin1String(kUpdateInfoName), fetchedInfo, kMaxUpdateInfoSize, &note)
        || !download(ftp, QLatin1String(kUpdateSignatureName), fetchedSignature, kEd25519SignatureSize, &note)) {
        dropFetched();
        return false;
    }
    // The side files are read back through readSmallFile, so the same size and link checks apply
    // to them as to local files.
    const auto infoBytes = readSmallFile(fetchedInfo, kMaxUpdateInfoSize);
    const auto signature = readSmallFile(fetchedSignature, kEd25519SignatureSize);
    if (!infoBytes || !signature || !verifyEd25519(m_server.publicKey, *infoBytes, *signature)) {
        note = QStringLiteral("the signature of %1 does not verify").arg(QLatin1String(kUpdateInfoName));
        dropFetched();
        return false;
    }
    const UpdateInfo info = parseUpdateInfo(*infoBytes);
    // A release that is not newer than the running program ends the steps with no note.
    if (!offersNewerVersion(info, m_own))
        return true;
    if (!isSafeInstallerName(info.installerName)) {
        note = QStringLiteral("the installer name is not a plain file name");
        return true;
    }
    if (info.installerSha256.isEmpty()) {
        note = QStringLiteral("the info file gives no checksum of the installer");
        return true;
    }
    // What the folder holds stays until a later release has been downloaded
    // and checked: a replayed older or equal info file changes nothing.
    const LocalUpdate held = evaluateLocalUpdate(m_folder, m_server.publicKey, m_own);
    // The download is skipped when a ready release is held and the server's release does not
    // supersede it. A note is written only when the server offers a different installer, so seeing
    // the same release again stays silent.
    if (held.ready && !supersedesRelease(info, held.info)) {
        if (held.info.installerName != info.installerName || held.info.installerSha256 != info.installerSha256)
            note = QStringLiteral("the server's release %1 is not newer than the one held, %2")
                       .arg(releaseText(info), releaseText(held.info));
        return true;
    }

    const auto installerSize = ftp.size(info.installerName);
    if (!installerSize) {
        note = ftp.errorString();
        return false;
    }
    // A missing or empty installer on the server ends the steps without a note.
    if (*installerSize <= 0)
        return true;
    if (*installerSize > kMaxInstallerSize) {
        note = QStringLiteral("the installer is larger than %1 bytes").arg(kMaxInstallerSize);
        return false;
    }

    // A held installer stays offered while its successor downloads.
    if (m_downloading && !held.ready)
        m_downloading();
    const QString successor = path(kSuccessorFolderName);
    // Any leftover successor, even a link of that name, is removed so that mkdir gets a fresh
    // folder.
    removeWithoutFollowing(successor);
    if (!QDir().mkdir(successor)) {
        note = QStringLiteral("cannot make the folder %1").arg(successor);
        return false;
    }
    const QDir next(successor);
    const QString installer = next.filePath(info.installerName);
    if (!download(ftp, info.installerName, installer, kMaxInstallerSize, &note))
        return false;
    // The checksum is checked before the signed files are written next to the installer.
    if (sha256OfFile(installer) != info.installerSha256) {
        note = QStringLiteral("the installer's checksum does not match the info file");
        return false;
    }
    // The verified bytes held in memory are written, not the side files, so what moves in is
    // exactly what was verified.
    if (!writeFile(next.filePath(QLatin1String(kUpdateSignatureName)), *signature)
        || !writeFile(next.filePath(QLatin1String(kUpdateInfoName)), *infoBytes)) {
        note = QStringLiteral("cannot write the info file");
        return false;
    }
    // The swap: the installer first, the info file last (it makes the
    // installer count), then whatever the folder held before goes.
    const QDir dir(m_folder);
    // keep also lists the names that the cleanup below spares.
    const QString keep[] = {info.installerName, QLatin1String(kUpdateSignatureName), QLatin1String(kUpdateInfoName)};
    for (const QString &name : keep)
        if (!moveOver(next.filePath(name), dir.filePath(name))) {
            note = QStringLiteral("cannot move %1 into the update folder").arg(name);
            return false;
        }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        if (std::find(std::begin(keep), std::end(keep), entry.fileName()) == std::end(keep))
            removeWithoutFollowing(entry.absoluteFilePath());
    result.downloaded = true;
    return true;
}

} // namespace tamrix
