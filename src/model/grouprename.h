#pragma once
// Renaming and deleting a group file together with its eight print-text
// files, so that a group never loses its print texts in a file manager.
#include <QString>
#include <QStringList>

namespace tamrix {

// The group file and those of its print-text files that exist.
QStringList groupFilesOnDisk(const QString &groupPath);

struct GroupFileChange {
    bool ok = false;
    QString file; // the file that stopped the change
};

// Renames the print-text files of the group `from` to those of the group
// `to` (the group file itself is left to the caller). Nothing is renamed
// when a target exists; a failed rename undoes the ones before it.
GroupFileChange renameGroupTexts(const QString &from, const QString &to);
// Renames the group file `from` to `to` together with its print-text files,
// and makes the group file's FILE_PATH_0n lines name the renamed print-text
// files (its other lines are kept). The group file is written anew under the
// new name and the old one removed; nothing is changed when a target exists,
// and a failure undoes what was done before it.
GroupFileChange renameGroup(const QString &from, const QString &to);
// Deletes the group file and its print-text files; stops at the first file
// that cannot be deleted.
GroupFileChange removeGroupFiles(const QString &groupPath);

} // namespace tamrix
