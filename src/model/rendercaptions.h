#pragma once
// Texts of a print frame's two overlays: the print parameters with their
// title, and the values of the date object. The widgets only display them.
#include "model/printtext.h"

#include <QString>

namespace tamrix {

// Default words of the titles and units (a language file may replace them;
// callers pass the current texts).
inline constexpr const char *kParameterPageCaption = "Parameter";
QString defaultTotalLengthWord(); // "Gesamtlänge"
inline constexpr const char *kDaysUnit = "Tage";
inline constexpr const char *kQuestionMark = "?";
inline constexpr const char *kNoDateValue = "-";

struct ParameterCaptions {
    QString title;
    QString lead;        // "10 mm"
    QString printLength; // "42 mm"
    QString gap;         // "10 mm"
    QString copies;      // "1"
    QString trail;       // "0 mm"
    QString orientation; // "0°" or "180°"
};

// The overlay title. Its form follows what the lead value label showed
// before this refresh: nothing gives "<page> X", "?" gives
// "<page> X  (<total word> ? mm)", anything else
// "<page> X  (<total word> <total> mm)".
QString parameterTitle(const QString &previousLeadValue, const PrintParameters &p,
                       const QString &pageCaption = QString::fromLatin1(kParameterPageCaption),
                       const QString &totalWord = defaultTotalLengthWord());

// Title and values of the parameter overlay after a refresh.
ParameterCaptions parameterCaptions(const PrintParameters &p, const QString &previousLeadValue,
                                    const QString &pageCaption = QString::fromLatin1(kParameterPageCaption),
                                    const QString &totalWord = defaultTotalLengthWord());

// Every value "?" (while a print text comes from the printer); the title is
// left for the next refresh to build.
ParameterCaptions questionMarkParameterCaptions(const QString &title = {});

struct DateCaptions {
    QString format;       // entry of the format list, e.g. "dd.mm.yy"
    QString changeMode;   // entry of the change-mode list
    QString datingOffset; // "-3 Tage"
};

// Values of the print text's (first) date object; "-" for all three without
// a date object or for a format code outside the list.
DateCaptions dateCaptions(const PrintText &text, const QString &daysUnit = QString::fromLatin1(kDaysUnit));
DateCaptions questionMarkDateCaptions();

} // namespace tamrix
