#pragma once
// The last-state file "Top.ini" of the configuration folder: which print text
// was current, the group file and the eight print texts' files. Lines ended by
// CR LF in Windows-1252.
//
//   0  "V02.00"          5  "-"
//   1  "-"               6 ... 13  file path of print text 1 ... 8 (may be empty)
//   2  current "1"..."8" 14 "-"
//   3  "-"
//   4  group file path (empty for a group never saved)
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tamrix {

inline constexpr const char *kTopIniVersion = "V02.00";
inline constexpr const char *kTopIniName = "Top.ini";

struct TopIniState {
    int current = 1;                  // print text 1 ... 8
    QString groupPath;                // empty: restore the print texts one by one
    std::array<QString, 8> textPaths; // print text 1 ... 8
};

// The fifteen lines of the file.
QStringList topIniLines(const TopIniState &state);
// The state in the lines: none unless there are more than 14 lines and the
// first is exactly "V02.00". A current number that is no number or lies
// outside 1 ... 8 gives 1.
std::optional<TopIniState> parseTopIni(const QStringList &lines);
// Reads the file: none when it is missing, cannot be read or is not one of
// ours.
std::optional<TopIniState> readTopIni(const QString &path);
// Writes the file (replaced atomically); false when it cannot be written.
bool writeTopIni(const QString &path, const TopIniState &state);

} // namespace tamrix
