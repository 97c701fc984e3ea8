#pragma once
// The language files and manuals that come with the program lie in the
// folders LANGUAGE and HELP beside the program. At the start they are copied
// into the base folder's LANGUAGE and HELP folders where a file of that name
// is missing; files there are never replaced.
#include <QString>

namespace tamrix {

class FolderTable;

// Copies the missing files; answers how many were copied.
int copyShippedFiles(const QString &programFolder, const FolderTable &folders);

} // namespace tamrix
