/*
 * Derives the UI language from the language name stored in the text registry.
 */
#include "lang/languagechoice.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"

namespace tamrix {

UiLanguage currentUiLanguage()
{
    return uiLanguageOfName(TextRegistry::instance().text(lang::languageNameKey()));
}

} // namespace tamrix
