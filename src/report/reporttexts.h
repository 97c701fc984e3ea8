#pragma once
// Texts of the printed reports that do not come from a language file: the
// progress text, the data heading and the page numbers, each in German,
// English or French, and the titles of the print jobs.
#include "base/uilanguage.h"

#include <QString>

namespace tamrix::report {

using ReportLanguage = UiLanguage;

// The language of the reports from the language name of the service frame
// (uiLanguageOfName): German, English or French.
ReportLanguage reportLanguage(const QString &languageName);

// "Wird ausgeführt..." / "In progress..." / "Exécution en cours..."
QString progressText(ReportLanguage language);
// The progress text followed by the percentage: "Wird ausgeführt... 42 %".
QString progressText(ReportLanguage language, int percent);
// "Daten" / "Data" / "Données"
QString dataHeading(ReportLanguage language);
// "Seite 1" for a report of one page, else "Seite 2 von 3"
// ("Page 2 of 3", "Page 2 de 3").
QString pageNumberText(ReportLanguage language, int page, int total);

// Titles of the print jobs.
inline constexpr const char *kGroupReportTitle = "Tamrix23_Data";
inline constexpr const char *kServiceReportTitle = "Tamrix23_Printer";
inline constexpr const char *kWindowCopyTitle = "Corvex10";

// The header's fixed texts.
inline constexpr const char *kHeaderMaker = "Verlano AG";
inline constexpr const char *kHeaderProduct = "Tamrix";

} // namespace tamrix::report
