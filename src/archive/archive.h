#pragma once
// Group archives (".ztmg"): one zip file holding a group file G.tmg and its
// eight print-text files G_01.tmx ... G_08.tmx under their bare names, every
// member compressed at the highest deflate level and encrypted with AES-256
// under the archive password.
//
// Export and import run as thirteen steps so that a worker thread can show
// progress between them; the functions here do the zip work only and never
// touch a window.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace tamrix {

// The archive password. Archives are exchanged between installations, so the
// password is part of the file format rather than a user secret; it is kept
// here as the one built-in default. An installation can replace it with the
// environment variable named by kArchivePasswordEnv (an empty value counts as
// unset). Never print, log or store the value.
inline constexpr char kArchivePasswordDefault[] = "qorlam";
inline constexpr char kArchivePasswordEnv[] = "TAMRIX_ARCHIVE_PASSWORD";

// The password archives are written and read with (environment or default).
QByteArray archivePassword();

// Number of steps of an export or import; reaching the last one is success.
inline constexpr int kArchiveSteps = 13;

// Called after each step that succeeded, with its number 1 ... kArchiveSteps.
using ArchiveStepFn = std::function<void(int step)>;

struct ArchiveResult {
    int steps = 0;         // steps reached
    QString error;         // why the job stopped (empty on success); never holds the password
    QStringList extracted; // import: the member names written into the folder
    bool ok() const { return steps == kArchiveSteps; }
};

// The nine member names of the group whose group file is groupFilePath:
// "G.tmg", "G_01.tmx" ... "G_08.tmx", G being the file name without its
// extension.
QStringList groupMemberNames(const QString &groupFilePath);

// Packs the group file groupFilePath and the eight print-text files beside it
// into archivePath. The files are read from disk as they are; a missing one
// stops the export. An existing archive is replaced only by a complete new one
// (the archive is written to a temporary file beside it and renamed), so a
// failed export leaves the old file as it was.
//   step 1      paths checked
//   step 2      archive created
//   step 3      G.tmg added
//   steps 4-11  G_01.tmx ... G_08.tmx added
//   step 12     archive written and closed
//   step 13     done
ArchiveResult exportGroupArchive(const QString &groupFilePath, const QString &archivePath,
                                 const ArchiveStepFn &onStep = {},
                                 const QByteArray &password = archivePassword());

// Unpacks the group of archivePath into folder, which must exist: its group
// file (step 3; the first "*.tmg" by name when there are several) and that
// group's print texts G_01.tmx ... G_08.tmx (steps 4-11), and no other
// member, read in one pass over the archive once its members are listed.
// Archives of other zip programs are read too (WinZip AES entries of both
// kinds, see archivereader.h). When password does not open the archive,
// the built-in one is tried.
// Only members with a plain file name are found: names with a folder part,
// absolute names, "." and "..", names with drive colons or control
// characters, and links are skipped, so nothing is ever written outside
// folder. A member the group lacks is not an error. Each member is written
// completely or not at all; a member that cannot be decrypted, fails its
// check, uses a method that cannot be undone here or unpacks to more than
// the largest file of its kind (kMaxTextLinesFileSize for the group file,
// kMaxPrintTextFileSize for a print text) stops the import.
ArchiveResult importGroupArchive(const QString &archivePath, const QString &folder,
                                 const ArchiveStepFn &onStep = {},
                                 const QByteArray &password = archivePassword());

// The first group file ("*.tmg", by name) in folder, or an empty string.
QString findGroupFile(const QString &folder);

// Whether a member name is a plain file name that may be written into a folder.
bool isSafeMemberName(const QString &name);

// Case-insensitive match of a file name against a mask with "*" and "?".
bool matchesMask(const QString &name, const QString &mask);

// Member names are stored in the DOS code page 437 ("OEM"), as archives of
// this kind always were. A name with a character outside that code page is
// stored in UTF-8 with the zip's UTF-8 flag instead; *isOem tells which.
QByteArray encodeMemberName(const QString &name, bool *isOem = nullptr);

} // namespace tamrix
