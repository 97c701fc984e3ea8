/*
 * Supplies the report texts in German, French or English, with English as the fallback for any
 * language that a switch does not name. Each function is a plain lookup by language; only
 * pageNumberText also depends on the page count.
 */
#include "report/reporttexts.h"

namespace tamrix::report {

ReportLanguage reportLanguage(const QString &languageName)
{
    // The report language is the UI language, so the same name lookup decides both.
    return uiLanguageOfName(languageName);
}

QString progressText(ReportLanguage language)
{
    switch (language) {
    case ReportLanguage::German: return QStringLiteral("Wird ausgeführt...");
    case ReportLanguage::French: return QStringLiteral("Exécution en cours...");
    case ReportLanguage::English: break;
    }
    return QStringLiteral("In progress...");
}

QString progressText(ReportLanguage language, int percent)
{
    // The percentage follows after a space, with the percent sign set apart: 100 in English reads
    // "In progress... 100 %".
    return QStringLiteral("%1 %2 %").arg(progressText(language)).arg(percent);
}

QString dataHeading(ReportLanguage language)
{
    switch (language) {
    case ReportLanguage::German: return QStringLiteral("Daten");
    case ReportLanguage::French: return QStringLiteral("Données");
    case ReportLanguage::English: break;
    }
    return QStringLiteral("Data");
}

QString pageNumberText(ReportLanguage language, int page, int total)
{
    // A total of 0 or 1 gives the short form without a count; French shares the English word here,
    // so a one-page French report reads "Page 1".
    if (total <= 1)
        return (language == ReportLanguage::German ? QStringLiteral("Seite %1") : QStringLiteral("Page %1")).arg(page);
    switch (language) {
    case ReportLanguage::German: return QStringLiteral("Seite %1 von %2").arg(page).arg(total);
    case ReportLanguage::French: return QStringLiteral("Page %1 de %2").arg(page).arg(total);
    case ReportLanguage::English: break;
    }
    return QStringLiteral("Page %1 of %2").arg(page).arg(total);
}

} // namespace tamrix::report
