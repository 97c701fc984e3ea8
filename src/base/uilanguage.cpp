#include "base/uilanguage.h"

namespace tamrix {

UiLanguage uiLanguageOfName(const QString &languageName)
{
    const QString name = languageName.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1String("Deutsch")))
        return UiLanguage::German;
    if (name.startsWith(QStringLiteral("Français")))
        return UiLanguage::French;
    return UiLanguage::English;
}

} // namespace tamrix
