/*
 * Parses and writes the update server's info file, and decides from it whether a release is newer
 * than the program or than an installer already held. parseUpdateInfo splits the bytes into lines
 * and fills UpdateInfo through infoNumber and hexSha256. offersNewerVersion and supersedesRelease
 * compare the release stamp first, through isNewerRelease, and the version second. updateInfoBytes
 * writes the same layout back, so its output parses to the values it was given.
 */
#include "update/updateinfo.h"

#include <limits>

namespace tamrix {

namespace {

QByteArrayView withoutCr(QByteArrayView line)
{
    // Only one CR is dropped: the one that a CR LF line end leaves before the LF that was cut off.
    if (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    return line;
}

QByteArray hexSha256(QByteArrayView text)
{
    if (text.size() != 64)
        return {};
    // fromHex would silently skip characters that are not hex digits, so each character is checked
    // here; a line with any other character decodes to empty instead of to a shorter hash.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return {};
    return QByteArray::fromHex(text.toByteArray());
}

} // namespace

std::uint32_t infoNumber(QByteArrayView text)
{
    if (text.isEmpty())
        return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The check runs after every digit, so value stays below 2^31 and the next multiplication
        // by 10 cannot overflow; "2147483648" gives 0.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return 0;
    }
    return static_cast<std::uint32_t>(value);
}

UpdateInfo parseUpdateInfo(const QByteArray &bytes)
{
    UpdateInfo info;
    QList<QByteArrayView> lines;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf('\n');
        if (lf < 0) {
            lines.append(withoutCr(rest));
            break;
        }
        // Only the first six lines are kept, but every LF-ended line is still counted in
        // lineCount.
        if (lines.size() < 6)
            lines.append(withoutCr(rest.first(lf)));
        ++info.lineCount;
        rest = rest.sliced(lf + 1);
    }
    // The loop counted the LF-ended lines; a last line without LF counts too.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        ++info.lineCount;

    if (lines.size() > 0)
        info.enabled = lines[0] == QByteArrayView("1");
    if (lines.size() > 1)
        info.release.date = infoNumber(lines[1]);
    if (lines.size() > 2)
        info.release.time = infoNumber(lines[2]);
    if (lines.size() > 3)
        info.installerName = QString::fromLatin1(lines[3]);
    if (lines.size() > 4)
        info.installerSha256 = hexSha256(lines[4]);
    if (lines.size() > 5) {
        info.hasVersion = true;
        info.version = QString::fromLatin1(lines[5]);
    }
    return info;
}

bool isNewerRelease(const ReleaseStamp &release, const ReleaseStamp &own)
{
    // The date decides first, and the time only on an equal date: with the same date, time 930
    // against 1015 is not newer, while a later date wins whatever the times are.
    return release.date > own.date || (release.date == own.date && release.time > own.time);
}

bool offersNewerVersion(const UpdateInfo &info, const ProgramRelease &own)
{
    if (info.lineCount <= 3 || !info.enabled || !isNewerRelease(info.release, own.stamp))
        return false;
    return !info.hasVersion || (isValidVersion(info.version) && compareVersions(info.version, own.version) > 0);
}

bool supersedesRelease(const UpdateInfo &info, const UpdateInfo &held)
{
    if (!isNewerRelease(info.release, held.release))
        return false;
    // When either side lacks a usable version, only the stamp decides; an invalid version in info
    // fails only when held has a valid one.
    if (!info.hasVersion || !held.hasVersion || !isValidVersion(held.version))
        return true;
    return isValidVersion(info.version) && compareVersions(info.version, held.version) > 0;
}

bool isSafeInstallerName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.'
                        || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    for (const char *own : {kUpdateInfoName, kUpdateSignatureName, kFetchedInfoName, kFetchedSignatureName,
                            kDownloadName, kSuccessorFolderName})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QByteArray updateInfoBytes(const ReleaseStamp &release, const QString &installerName,
                           const QByteArray &installerSha256, const QString &version)
{
    QByteArray out("1\r\n");
    out += QByteArray::number(release.date) + "\r\n";
    // Time 930 is written as "0930", and infoNumber reads it back as 930.
    out += QByteArray::number(release.time).rightJustified(4, '0') + "\r\n";
    out += installerName.toLatin1() + "\r\n";
    // toHex writes lowercase digits, and hexSha256 accepts them as well as uppercase.
    out += installerSha256.toHex() + "\r\n";
    out += version.toLatin1() + "\r\n";
    return out;
}

} // namespace tamrix
