/*
 * Copies the shipped language files and manuals into the base folder's LANGUAGE and HELP folders,
 * adding only names not yet taken there. The candidate source folders from shippedFolders are
 * scanned in turn, so a name copied from an earlier folder is kept when a later one has it too.
 * The count returned includes only successful copies.
 */
#include "app/shippedfiles.h"

#include "base/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamrix {

int copyShippedFiles(const QString &programFolder, const FolderTable &folders)
{
    int copied = 0;
    for (const Folder f : {Folder::Language, Folder::Help}) {
        const QDir target(folders.path(f));
        // A missing target folder is not created; that kind is just skipped.
        if (!target.exists())
            continue;
        for (const QString &sourcePath : shippedFolders(programFolder, f)) {
            const QDir source(sourcePath);
            // A source that is the target itself, even when reached through links, is skipped.
            if (!source.exists()
                || QFileInfo(source.path()).canonicalFilePath() == QFileInfo(target.path()).canonicalFilePath())
                continue;
            for (const QFileInfo &file : source.entryInfoList(QDir::Files)) {
                // isSymLink also catches a link whose target is gone, for which exists() is false.
                const QString dest = target.filePath(file.fileName());
                // A name that exists in any form (file, folder, link) is the user's.
                if (QFileInfo(dest).exists() || QFileInfo(dest).isSymLink())
                    continue;
                // A failed copy is not counted and does not stop the others.
                if (QFile::copy(file.filePath(), dest))
                    ++copied;
            }
        }
    }
    return copied;
}

} // namespace tamrix
