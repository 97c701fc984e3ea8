#pragma once
// Language files: a header of nine lines, then key lines in square brackets,
// each followed by its value lines, comments ("//") and empty lines. Bytes
// are Windows-1252, lines end with CR LF.
//
//   line 0 ... 3  free (comments)
//   line 4        check value, eight upper-case hexadecimal digits
//   line 5        "Tamrix"
//   line 6, 7     the language name in two parts ("Deutsch", ...)
//   line 8        free
//
// Every line but the last one is examined as an empty line, a comment or a
// key line, the header lines too: lines 4 ... 7 hold values, not keys, and
// count as unrecognised key lines.
//
// The check value is a fixed start value minus the sum of the byte lengths of
// all lines but the last one (line breaks not counted), modulo 2^32. The last
// line is never examined, so a file may end with a free line.
//
// A file is examined completely before anything is applied; its texts are
// applied in one batch, and only when it is valid.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tamrix {

class TextRegistry;

namespace lang {

struct LanguageKey;

enum LoadResult : int {
    kLoaded = 1,
    kFileMissing = -1,
    kNotCompatible = -2, // line 5 is not "Tamrix"
    kCheckValueWrong = -3,
    kOtherFailure = -4, // unreadable, too large, shorter than nine lines
};

inline constexpr std::uint32_t kCheckStartValue = 0x54414D58u;
// The largest file read: the complete shipped files are about 20 KB.
inline constexpr qint64 kMaxLanguageFileSize = 1024 * 1024;
inline constexpr int kHeaderLines = 9;

struct LanguageCounters {
    int examined = 0;     // key lines, known and unrecognised
    int unrecognised = 0; // key lines that name no key, or whose values run past the end
    int comments = 0;
    int empty = 0;

    friend bool operator==(const LanguageCounters &, const LanguageCounters &) = default;
};

struct UnrecognisedLine {
    int line = 0; // counted from 0
    QString text;
    bool truncated = false; // a known key whose value lines run past the end
};

struct LanguageAssignment {
    const LanguageKey *key = nullptr;
    QStringList values;
    int line = 0;
};

struct LanguageFileCheck {
    int result = kOtherFailure;
    bool hasCheckValue = false; // the lines were read and the value computed
    std::uint32_t checkValue = 0;
    QStringList header; // lines 4 ... 8 as read
    LanguageCounters counters;
    QList<UnrecognisedLine> unrecognised;
    QList<LanguageAssignment> assignments; // in file order; later ones win
    QString error;                         // why the result is not 1, in English
    qint64 tooLargeSize = 0;               // the size of a file refused for the size cap

    // Lines 6 and 7 joined by one blank, as the service frame shows it.
    QString languageName() const;
    // The unrecognised key lines a person would call unknown keys: those
    // outside the header values of lines 4 ... 7, which every file has.
    int unknownKeyCount() const;
};

// The lines of a file: split at LF, one CR before it removed. A final line
// break ends the last line; it starts no further one.
QList<QByteArray> splitLanguageLines(const QByteArray &bytes);
std::uint32_t languageCheckValue(const QList<QByteArray> &lines);
QString checkValueText(std::uint32_t value);

// The number of keys of the table that the file names at least once (the
// others keep their texts).
int namedKeyCount(const LanguageFileCheck &check);

// Examines the bytes of a language file (results 1, -2, -3, -4).
LanguageFileCheck examineLanguageBytes(const QByteArray &bytes);
// Reads and examines a file (all results). Only regular files up to the
// size cap are read.
LanguageFileCheck examineLanguageFile(const QString &path);

// Applies the texts of a valid file in one batch, and its language name.
// Does nothing unless the result is 1.
void applyLanguage(const LanguageFileCheck &check, TextRegistry &registry);

// The bytes with line 4 replaced by the check value they need. Line breaks
// are kept as they are. False when the file has fewer than six lines.
bool sealLanguageBytes(QByteArray &bytes, QString *error);

// A sealed file holding every key with the given value lines (by default the
// German texts), for translators to start from.
QByteArray languageFileBytes(const QString &languageName1, const QString &languageName2,
                             const QStringList &commentLines = {});

// The loader of the program: the last file loaded and its counters.
class LanguageLoader {
public:
    // Examines the file and, when it is valid, applies it to `registry`.
    int load(const QString &path, TextRegistry &registry);

    QString path() const { return m_path; }
    QStringList header() const { return m_header; }
    const LanguageFileCheck &lastCheck() const { return m_last; }
    LanguageCounters counters() const { return m_last.counters; }

private:
    QString m_path;
    QStringList m_header;
    LanguageFileCheck m_last;
};

} // namespace lang
} // namespace tamrix
