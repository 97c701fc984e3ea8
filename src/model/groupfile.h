#pragma once
// The group file (".tmg"): a short text file beside the eight print-text
// files of a group. Whatever its lines say, the print texts of a group G.tmg
// in a folder F are always F/G_01.tmx ... F/G_08.tmx.
#include "base/textlines.h"
#include "model/group.h"
#include "model/printtextfile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace tamrix {

inline const char *const kGroupFileVersionLine = "Tamrix-PrintText-GroupFile-Version: V01.00";

// Called during the group operations so that the application can show the
// progress (make print text `number` current, repaint, pause).
struct GroupFileHooks {
    // After print text `number` (1 ... 8) was saved or loaded.
    std::function<void(int number)> afterText;
    // Loading: print text `number` is of a newer version and stays empty;
    // the application shows kVersionNotSupportedMessage. Loading goes on.
    std::function<void(int number, const PrintTextFileError &error)> versionRefused;
};

// The group path without its extension, followed by "_0N.tmx".
QString groupTextPath(const QString &groupPath, int number);
// The file a path names, found whatever the letter case of its name when the
// exact name does not exist (files from Windows machines and archives come
// as "EIER_01.TMX"); the path itself when there is no such file or more
// than one differ only in case.
QString withExistingCase(const QString &path);
// groupTextPath, as the file exists: withExistingCase.
QString groupTextFile(const QString &groupPath, int number);
// The nine lines of a group file (CR LF is added when writing).
QStringList groupFileLines(const QString &groupPath);
// The lines of a text file: CR LF, LF or CR end a line; a break at the end
// adds no empty line. Error 2 when the file cannot be read.
QStringList readTextLines(const QString &path);
// Writes lines ended by CR LF in Windows-1252, replacing the file atomically.
// Error 5 when it cannot be written.
void writeTextLines(const QString &path, const QStringList &lines);

inline constexpr int kGroupNotFound = -1; // the group file does not exist
inline constexpr int kGroupTooShort = -2; // 8 lines or fewer, or no text at all

// Whether the lines of a file are text as a group file's are: no NUL and no
// other control character but the tab. A binary file is no group file
// however many line breaks it holds.
bool isGroupFileText(const QStringList &lines);
// Whether the lines can be a group file's: more than 8, and text.
bool isGroupFile(const QStringList &lines);

// Saves the group as `path`: the group takes the path (and name), each print
// text takes its path F/G_0N.tmx and is saved there, then the group file is
// written and the group marked unchanged. Answers 0. The nine files are
// written completely under temporary names before any is put in place, so a
// PrintTextFileError (error 5) while writing leaves every old file as it was; the
// group keeps its changed state then.
int saveGroup(Group &group, const QString &path, const GroupFileHooks &hooks = {});

// Loads the group file `path`: -1 when it does not exist, -2 when it has 8
// lines or fewer or is no text (nothing changes in both cases), else the
// group takes the path, each print text is cleared, loaded from F/G_0N.tmx
// (a missing file leaves it empty) and takes that path; the group is marked
// unchanged and the answer is 0. A PrintTextFileError (2, 6, malformed) stops
// the loading at that print text; the ones before it are loaded and the
// changed state stays. A print text left empty for a file that did not load
// says so in its fileLoad(), so that it is never sent in the file's place.
int loadGroup(Group &group, const QString &path, const GroupFileHooks &hooks = {});

// Loads the group for sending or printing, where an empty print text in
// place of one that did not load would overwrite a slot or a page with
// nothing: as loadGroup, but a missing print-text file and one of a newer
// version are PrintTextFileErrors (CannotRead, UnsupportedVersion) naming
// that file, thrown before any print text is used.
int loadWholeGroup(Group &group, const QString &path);

} // namespace tamrix
