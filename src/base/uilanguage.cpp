/*
 * Maps a language name to one of three UI languages, gives its two-letter code, and picks the text
 * for a language from the variants passed in.
 */
#include "base/uilanguage.h"

namespace tamrix {

UiLanguage uiLanguageOfName(const QString &languageName)
{
    const QString name = languageName.trimmed();
    // A blank name counts as German.
    if (name.isEmpty() || name.startsWith(QLatin1String("Deutsch")))
        return UiLanguage::German;
    // Matching is by prefix and case-sensitive, so "français" falls through to English.
    if (name.startsWith(QStringLiteral("Français")))
        return UiLanguage::French;
    return UiLanguage::English;
}

QString languageCode(UiLanguage language)
{
    switch (language) {
    case UiLanguage::German: return QStringLiteral("DE");
    case UiLanguage::French: return QStringLiteral("FR");
    case UiLanguage::English: break;
    }
    return QStringLiteral("EN");
}

QString pickText(UiLanguage language, const QString &german, const QString &english, const QString &french)
{
    switch (language) {
    case UiLanguage::German: return german;
    // An empty French text falls back to the English one.
    case UiLanguage::French: return french.isEmpty() ? english : french;
    case UiLanguage::English: break;
    }
    return english;
}

} // namespace tamrix
