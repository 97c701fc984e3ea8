#pragma once
// The language of the texts the program holds itself in several languages
// (help pages, info window, reports, installer and port list): it follows the
// name of the language in force, as the service frame's language field shows
// it.
#include <QString>

namespace tamrix {

enum class UiLanguage {
    German,
    English,
    French,
};

// German when the name is empty or begins with "Deutsch", French when it
// begins with "Français", English otherwise (blanks around the name ignored).
UiLanguage uiLanguageOfName(const QString &languageName);

// "DE", "EN", "FR".
QString languageCode(UiLanguage language);

// Picks the text of the language in force; French falls back to English when
// no French text is given.
QString pickText(UiLanguage language, const QString &german, const QString &english,
                 const QString &french = QString());

} // namespace tamrix
