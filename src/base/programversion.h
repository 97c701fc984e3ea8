#pragma once
// The program's version and release. Both are set in one place of the build
// (the project's version and TAMRIX_RELEASE_DATE/TIME in CMakeLists.txt):
// the info window, the reports, tamrixctl, the Debian package and the update
// check take them from here.
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tamrix {

// The version as the package and tamrixctl give it, "2.0.0".
inline constexpr const char *kVersionNumber = TAMRIX_VERSION;
// The version and the release as the info window and the reports show them.
inline constexpr const char *kProgramVersion = "Tamrix " TAMRIX_VERSION;
inline constexpr const char *kProgramRelease = TAMRIX_RELEASE_TEXT;

// The release of a program version: date YYYYMMDD and time HHMM.
struct ReleaseStamp {
    std::uint32_t date = 0;
    std::uint32_t time = 0;
};

// The release of this program.
inline constexpr ReleaseStamp kOwnRelease{TAMRIX_RELEASE_DATE, TAMRIX_RELEASE_TIME};

// A program as the update compares it with another: its version and its
// release.
struct ProgramRelease {
    QString version;
    ReleaseStamp stamp;
};

// This program.
inline ProgramRelease ownProgramRelease()
{
    return {QStringLiteral(TAMRIX_VERSION), kOwnRelease};
}

// A version as Debian writes it: [epoch:]upstream[-revision], the upstream
// part beginning with a digit and made of letters, digits and . + ~ - (and :
// with an epoch), the epoch digits, the revision letters, digits and . + ~.
bool isValidVersion(QStringView version);

// Orders two valid versions as dpkg does: the epochs as numbers, then the
// upstream parts, then the revisions, each compared in runs of non-digits
// (letters before other characters, '~' before everything, even the end)
// and digits (as numbers). Negative, 0 or positive as a is older than, the
// same as or newer than b.
int compareVersions(QStringView a, QStringView b);

} // namespace tamrix
