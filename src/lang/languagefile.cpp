/*
 * Reads, checks and writes language files. examineLanguageFile caps and reads the bytes, and
 * examineLanguageBytes splits them into lines, tests the signature line and the check value, then
 * sorts every line into empty, comment, key assignment or unrecognised. Nothing reaches a registry
 * until applyLanguage gets a check whose result is kLoaded. LanguageLoader::load runs both steps
 * and keeps the last check. For writing, languageFileBytes lays out the key table with its German
 * values and sealLanguageBytes computes and writes the check value line.
 */
#include "lang/languagefile.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "base/ansicodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tamrix::lang {
namespace {

const QByteArray kSignature = QByteArrayLiteral("Tamrix");
constexpr int kFirstHeaderValueLine = 4;
constexpr int kLastHeaderValueLine = 7;

// Blanks and control characters count as blanks when a line is trimmed.
QByteArray trimmedBlanks(const QByteArray &line)
{
    // Any byte up to 0x20 is cut from both ends, e.g. "\t// x\r " gives "// x"; a line made only
    // of such bytes gives an empty array.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && static_cast<unsigned char>(line.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(line.at(end - 1)) <= 0x20)
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

int LanguageFileCheck::unknownKeyCount() const
{
    // For a file whose only unrecognised lines are its four header values the count is 0, while a
    // non-comment line in 0 ... 3 or in 8 still counts.
    return static_cast<int>(std::count_if(unrecognised.begin(), unrecognised.end(), [](const UnrecognisedLine &u) {
        return u.line < kFirstHeaderValueLine || u.line > kLastHeaderValueLine;
    }));
}

QString LanguageFileCheck::languageName() const
{
    if (header.size() < 4)
        return QString();
    return header.at(2) + QLatin1Char(' ') + header.at(3);
}

QList<QByteArray> splitLanguageLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // Example: "a\r\nb\n" gives "a" and "b", "a\n\nb" gives "a", "" and "b", and an empty array
    // gives no lines. Only a CR right before a LF is removed; any other CR stays in the line.
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.append(bytes.mid(start));
            break;
        }
        qsizetype stop = lf;
        if (stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines.append(bytes.mid(start, stop - start));
        start = lf + 1;
    }
    return lines;
}

std::uint32_t languageCheckValue(const QList<QByteArray> &lines)
{
    std::uint32_t value = kCheckStartValue;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        value -= static_cast<std::uint32_t>(lines.at(i).size());
    return value;
}

QString checkValueText(std::uint32_t value)
{
    // Eight digits, zero-padded and upper-case: 0x1a gives "0000001A".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

LanguageFileCheck examineLanguageBytes(const QByteArray &bytes)
{
    LanguageFileCheck check;
    const QList<QByteArray> lines = splitLanguageLines(bytes);
    // Computed before any test, so hasCheckValue is true for every result this function returns,
    // the failures included.
    check.checkValue = languageCheckValue(lines);
    check.hasCheckValue = true;
    for (qsizetype i = 4; i < kHeaderLines && i < lines.size(); ++i)
        check.header.append(fromAnsi(lines.at(i)));

    if (lines.size() < 6) {
        check.error = QStringLiteral("%1 lines, a language file has at least %2").arg(lines.size()).arg(kHeaderLines);
        return check;
    }
    if (lines.at(5) != kSignature) {
        check.result = kNotCompatible;
        check.error = QStringLiteral("line 5 is not \"Tamrix\"");
        return check;
    }
    const QString expected = checkValueText(check.checkValue);
    // The comparison is exact: lower-case digits or blanks around the value give kCheckValueWrong
    // even when the number itself matches.
    if (lines.at(4) != expected.toLatin1()) {
        check.result = kCheckValueWrong;
        check.error = QStringLiteral("check value %1 in line 4, %2 computed").arg(fromAnsi(lines.at(4)), expected);
        return check;
    }
    // Files of six to eight lines pass the two tests above and are still refused here with
    // kOtherFailure.
    if (lines.size() < kHeaderLines) {
        check.error = QStringLiteral("%1 lines, a language file has at least %2").arg(lines.size()).arg(kHeaderLines);
        return check;
    }

    // Every line but the last one is examined, the header lines too: the
    // check value, "Tamrix" and the two name lines are key lines that name
    // no key, so that every file counts four unrecognised keys of its header.
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const QByteArray trimmed = trimmedBlanks(lines.at(i));
        // Sorting uses the trimmed bytes, but the key lookup below uses the untrimmed line, so
        // "[key] " with a trailing blank counts as examined and unrecognised.
        if (trimmed.isEmpty()) {
            ++check.counters.empty;
            continue;
        }
        if (trimmed.startsWith("//")) {
            ++check.counters.comments;
            continue;
        }
        ++check.counters.examined;
        const QString text = fromAnsi(lines.at(i));
        const LanguageKey *key = findLanguageKey(text);
        if (key && i + key->valueLines() <= last) {
            LanguageAssignment a;
            a.key = key;
            a.line = static_cast<int>(i);
            for (int v = 1; v <= key->valueLines(); ++v)
                a.values.append(fromAnsi(lines.at(i + v)));
            check.assignments.append(a);
            // Skipping the value lines makes a value that starts with "//" or "[" a value, never a
            // comment or another key.
            i += key->valueLines();
            continue;
        }
        ++check.counters.unrecognised;
        check.unrecognised.append(UnrecognisedLine{static_cast<int>(i), text, key != nullptr});
    }
    // kLoaded does not depend on the counters; a file whose key lines are all unknown still loads.
    check.result = kLoaded;
    return check;
}

LanguageFileCheck examineLanguageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        LanguageFileCheck check;
        check.result = kFileMissing;
        check.error = QStringLiteral("file does not exist");
        return check;
    }
    // Every failure from here on is kOtherFailure; only a missing path has a result of its own.
    LanguageFileCheck failed;
    failed.result = kOtherFailure;
    if (!info.isFile()) {
        failed.error = QStringLiteral("not a regular file");
        return failed;
    }
    // Refused on the size the file system reports, before the file is opened.
    if (info.size() > kMaxLanguageFileSize) {
        failed.tooLargeSize = info.size();
        failed.error = QStringLiteral("%1 bytes, more than the %2 a language file may have")
                           .arg(info.size())
                           .arg(kMaxLanguageFileSize);
        return failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed.error = file.errorString();
        return failed;
    }
    // Read one byte beyond the cap, in case the file grew since it was looked at.
    const QByteArray bytes = file.read(kMaxLanguageFileSize + 1);
    // At most the cap plus one byte is read, so more than the cap means the file grew past it; the
    // number read is reported in tooLargeSize.
    if (bytes.size() > kMaxLanguageFileSize) {
        failed.tooLargeSize = bytes.size();
        failed.error = QStringLiteral("more than %1 bytes").arg(kMaxLanguageFileSize);
        return failed;
    }
    return examineLanguageBytes(bytes);
}

int namedKeyCount(const LanguageFileCheck &check)
{
    // A key named twice counts once.
    QSet<const LanguageKey *> named;
    for (const LanguageAssignment &a : check.assignments)
        named.insert(a.key);
    return static_cast<int>(named.size());
}

void applyLanguage(const LanguageFileCheck &check, TextRegistry &registry)
{
    // Any other result leaves the registry untouched.
    if (check.result != kLoaded)
        return;
    registry.beginUpdate();
    // Applied in file order, so a key named twice ends with its later values.
    for (const LanguageAssignment &a : check.assignments) {
        switch (a.key->form) {
        // The language-name key has this form, so its values in a file never reach the registry;
        // the setText after the loop sets it instead.
        case ValueForm::Ignored:
            break;
        case ValueForm::Group:
            registry.setGroupTexts(a.key->key, a.values);
            break;
        default:
            registry.setText(a.key->key, registryText(*a.key, a.values));
            break;
        }
    }
    registry.setText(languageNameKey(), check.languageName());
    registry.endUpdate();
}

bool sealLanguageBytes(QByteArray &bytes, QString *error)
{
    // Find where line 4 starts and ends, keeping every line break.
    qsizetype start = 0;
    for (int line = 0; line < 4; ++line) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            if (error)
                *error = QStringLiteral("fewer than six lines");
            return false;
        }
        start = lf + 1;
    }
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) {
        if (error)
            *error = QStringLiteral("fewer than six lines");
        return false;
    }
    if (end > start && bytes.at(end - 1) == '\r')
        --end;
    bytes.replace(start, end - start, QByteArray(8, '0'));
    QList<QByteArray> lines = splitLanguageLines(bytes);
    // Five LFs still give only five lines when nothing follows the fifth, as in "a\nb\nc\nd\ne\n".
    // The signature line is not tested here.
    if (lines.size() < 6) {
        if (error)
            *error = QStringLiteral("fewer than six lines");
        return false;
    }
    // The digits have the placeholder's length, so no offset moves and the value computed above
    // stays valid.
    bytes.replace(start, 8, checkValueText(languageCheckValue(lines)).toLatin1());
    return true;
}

QByteArray languageFileBytes(const QString &languageName1, const QString &languageName2,
                             const QStringList &commentLines)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out.append(i < commentLines.size() ? QStringLiteral("// ") + commentLines.at(i) : QStringLiteral("//"));
    out << QStringLiteral("00000000") << QString::fromLatin1(kSignature) << languageName1 << languageName2
        << QStringLiteral("//");
    QString window;
    for (const LanguageKey &key : languageKeys()) {
        const qsizetype arrow = key.key.indexOf(QStringLiteral("->"));
        // The heading is the text before the first "->", e.g. "FormServiceZeit" for
        // "FormServiceZeit->Caption"; group keys have no arrow and share "Gruppen". Only a change
        // from the previous key's section starts a heading, so a section that returns later in the
        // table gets a second heading.
        const QString section = arrow < 0 ? QStringLiteral("Gruppen") : key.key.left(arrow);
        if (section != window) {
            window = section;
            out << QString() << QStringLiteral("// ") + section;
        }
        out << QString() << QLatin1Char('[') + key.key + QLatin1Char(']');
        // Appends every German value line of the key: two for a TwoParagraphs key, one per member
        // text for a group.
        out << key.german;
    }
    out << QString() << QStringLiteral("// end");
    // The final CR LF makes "// end" the last line, the one that the check value and the
    // examination leave out.
    QByteArray bytes = toAnsi(out.join(QStringLiteral("\r\n"))) + "\r\n";
    sealLanguageBytes(bytes, nullptr);
    return bytes;
}

int LanguageLoader::load(const QString &path, TextRegistry &registry)
{
    // m_last is replaced on every call, failures included, while the path and header change only
    // on kLoaded.
    m_last = examineLanguageFile(path);
    if (m_last.result == kLoaded) {
        m_path = path;
        m_header = m_last.header;
        applyLanguage(m_last, registry);
    }
    return m_last.result;
}

} // namespace tamrix::lang
