#include "lang/languagechoice.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"

namespace tamrix {

UiLanguage currentUiLanguage()
{
    return uiLanguageOfName(TextRegistry::instance().text(lang::languageNameKey()));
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
    case UiLanguage::French: return french.isEmpty() ? english : french;
    case UiLanguage::English: break;
    }
    return english;
}

} // namespace tamrix
