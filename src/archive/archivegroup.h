#pragma once
// The group side of archives and the two small file commands beside them:
// finishing an import into the group, importing a print-text file of an
// older program version, and saving an object's picture as a bitmap file.
#include "archive/archive.h"
#include "model/group.h"
#include "model/groupfile.h"

#include <QImage>
#include <QString>

namespace tamrix {

// A group is exported from its files on disk, so it must be saved and
// unchanged.
inline bool groupCanBeExported(const Group &group)
{
    return !group.isChanged() && !group.path().isEmpty();
}

enum class GroupImportEnd {
    Loaded,        // the group was loaded from the archive
    NoGroupFile,   // the archive held no group file; the group is as it was
    LoadFailed,    // the group file was refused (8 lines or fewer; group as it was),
                   // or a print-text file stopped the loading part way
    ArchiveFailed, // the extraction did not reach its last step; group as it was
};

// Ends an import on the thread that owns the group: the first group file in
// `folder` (where importGroupArchive unpacked the archive) is loaded. A group
// that was loaded, even part way, loses its group path and every print
// text's file path and is marked changed; its name stays that of the
// imported group file, so that saving asks for a new place. The caller
// empties `folder` afterwards.
GroupImportEnd finishGroupImport(Group &group, const ArchiveResult &extraction, const QString &folder,
                                 const GroupFileHooks &hooks = {});

enum class OldTextImport {
    Loaded,         // the print text holds the file's content and its path
    Missing,        // no such file; the print text is as it was
    VersionRefused, // a newer version; the print text is as it was (show kVersionNotSupportedMessage)
    Failed,         // unreadable, checksum mismatch or malformed; the print text is as it was
};

// Loads a print-text file of an older program version (".tmo", the same
// format) into `text`, replacing its objects and parameters; `text` then takes
// `path` as its file path. Nothing changes unless the file was read whole.
OldTextImport importOldPrintText(PrintText &text, const QString &path);

// Writes a picture as an 8-bit bitmap file (whatever the extension says),
// replacing the file atomically. Answers false when it cannot be written.
bool savePictureAsBitmap(const QImage &picture, const QString &path);

// The selected object's picture as a bitmap file: 0, or -1 when nothing is
// selected, the object has no picture or the file cannot be written.
int saveSelectedPicture(const PrintText &text, const QString &path);

} // namespace tamrix
