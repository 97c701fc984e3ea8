#pragma once
// Which language the texts built into the program in several languages use
// (help pages, info window, installer messages). It follows the name of the
// language in force, as the service frame's language field shows it.
#include "base/uilanguage.h"

#include <QString>

namespace tamrix {

// The language of the loaded language file (German for the built-in texts).
UiLanguage currentUiLanguage();

// "DE", "EN", "FR".
QString languageCode(UiLanguage language);

// Picks the text of the language in force; French falls back to English when
// no French text is given.
QString pickText(UiLanguage language, const QString &german, const QString &english,
                 const QString &french = QString());

} // namespace tamrix
