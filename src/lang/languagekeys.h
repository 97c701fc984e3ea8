#pragma once
// The keys a language file may name, with the number of value lines each one
// takes and the built-in German texts. The table is the single list of what
// a language file can relabel, and the one place where the German texts of
// these keys are written; the windows bind their controls to the same
// registry keys (textbinding.h) and take the texts from the registry.
#include <QList>
#include <QString>
#include <QStringList>

namespace tamrix {

class TextRegistry;

namespace lang {

// How the value lines of a key become registry texts.
enum class ValueForm {
    Single,        // one line, one text
    TwoParagraphs, // a message of two lines: held as "first\n\nsecond"
    Lines,         // list items or several texts of one control: joined by "\n"
    Ignored,       // value lines are skipped (the language name comes from the header)
    Group,         // one line per member key, in order
};

struct LanguageKey {
    QString key; // as in the file, without the square brackets
    ValueForm form = ValueForm::Single;
    QStringList german;  // the built-in value lines, one per value line
    QStringList members; // Group: the registry keys it relabels, in order

    int valueLines() const { return static_cast<int>(german.size()); }
};

// All keys, in the order of the shipped files.
const QList<LanguageKey> &languageKeys();
// The key named by a whole line (untrimmed, case-sensitive); null when none.
const LanguageKey *findLanguageKey(const QString &line);

// The registry text that value lines give.
QString registryText(const LanguageKey &key, const QStringList &values);
// The value lines of a registry text (the inverse of registryText).
QStringList valueLinesOf(const LanguageKey &key, const QString &text);

// Defines every key of the table (group members included) with its German
// default, and the groups. The registry of the process does this when it is
// made (TextRegistry::instance()).
void defineBuiltInTexts(TextRegistry &registry);

// The registry key of the program's title (windows and message boxes); no
// language file names it.
QString applicationTitleKey();

// The registry key of the service frame's language field: the name of the
// language in force ("" while the built-in texts are in force).
QString languageNameKey();

} // namespace lang
} // namespace tamrix
