#include "lang/languagechoice.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"

namespace tamrix {

UiLanguage uiLanguageOfName(const QString &languageName)
{
    qsizetype begin = 0;
    while (begin < languageName.size() && languageName.at(begin).isSpace())
        ++begin;
    const QStringView name = QStringView(languageName).mid(begin);
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1String("Deutsch")))
        return UiLanguage::German;
    if (name.startsWith(QStringLiteral("Français")))
        return UiLanguage::French;
    return UiLanguage::English;
}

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
