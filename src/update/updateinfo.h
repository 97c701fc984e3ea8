#pragma once
// The update server's info file "INFO.UPD": text lines (LF or CR LF), of
// which the first six count:
//   0  "1" when the entry is valid
//   1  release date YYYYMMDD
//   2  release time HHMM
//   3  file name of the installer, in the same server folder
//   4  SHA-256 of the installer, 64 hex digits
//   5  version of the installer's program ("2.1.0"); info files written
//      before it was added end after line 4
// Further lines are ignored. The server signs the file; its detached Ed25519
// signature lies beside it as "INFO.UPD.sig" (updatesignature.h).
#include "base/programversion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tamrix {

inline constexpr const char *kUpdateInfoName = "INFO.UPD";
inline constexpr const char *kUpdateSignatureName = "INFO.UPD.sig";
inline constexpr const char *kFetchedInfoName = "~INFO.UPD";
inline constexpr const char *kFetchedSignatureName = "~INFO.UPD.sig";
inline constexpr const char *kDownloadName = "~TODEL.TMP";
// The folder inside the update folder that a successor is downloaded into
// while the installer already held stays in place.
inline constexpr const char *kSuccessorFolderName = "~NEXT";
// An info file is a few lines; anything larger is refused unread.
inline constexpr qint64 kMaxUpdateInfoSize = 4096;

struct UpdateInfo {
    int lineCount = 0;
    bool enabled = false;       // line 0 is "1"
    ReleaseStamp release;       // lines 1 and 2, 0 where no number
    QString installerName;      // line 3 as written
    QByteArray installerSha256; // line 4 decoded: 32 bytes, else empty
    bool hasVersion = false;    // there is a line 5
    QString version;            // line 5 as written
};

// Reads the lines of an info file. Lines end at LF; a CR before the LF is
// dropped; a last line without LF counts, an empty rest after the last LF
// does not. Never fails: what is missing stays empty.
UpdateInfo parseUpdateInfo(const QByteArray &bytes);

// A number of the info file: digits only (no sign, blank or other base) that
// fit a signed 32-bit value; anything else is 0.
std::uint32_t infoNumber(QByteArrayView text);

// True when `release` is newer than `own`: a later date, or the same date and
// a later time.
bool isNewerRelease(const ReleaseStamp &release, const ReleaseStamp &own = kOwnRelease);

// True when the info file offers a newer version than `own`: more than three
// lines, line 0 "1", a newer release, and, where line 5 gives a version, a
// valid version newer than own's. The same program published again, or an
// older one, is never offered, whatever its release stamp says.
bool offersNewerVersion(const UpdateInfo &info, const ProgramRelease &own = ownProgramRelease());

// True when `info` names a later release than `held`, the info file of an
// installer already downloaded: a later release stamp and, where both give a
// version, a newer version. The same release again, or an older one, never
// replaces what is held.
bool supersedesRelease(const UpdateInfo &info, const UpdateInfo &held);

// An installer name from the server is used only when it is a plain file
// name of [A-Za-z0-9._-], not "." or "..", not one of the update folder's own
// files (INFO.UPD, ~TODEL.TMP, ...), and at most 200 characters long.
bool isSafeInstallerName(const QString &name);

// The bytes of an info file (CR LF line ends) for a release of `version`.
QByteArray updateInfoBytes(const ReleaseStamp &release, const QString &installerName,
                           const QByteArray &installerSha256, const QString &version);

} // namespace tamrix
