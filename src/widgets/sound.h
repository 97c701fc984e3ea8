#pragma once
// Playing the program's WAV files. A missing file is skipped; an error while
// playing gives the error beep. On a machine without an audio device the file
// is loaded and nothing is heard. Every request is recorded, so that tests can
// see which file was asked for.
#include <QString>
#include <QStringList>

namespace tamrix {

class Sound {
public:
    // Plays `path` if it exists: without waiting, or to its end (bounded by a
    // few seconds). Answers whether the file existed.
    static bool play(const QString &path, bool waitToEnd);
    // Files asked for (existing or not), oldest first.
    static QStringList requests();
    static void clearRequests();
};

} // namespace tamrix
