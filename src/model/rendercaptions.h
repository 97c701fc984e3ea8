#pragma once
// Texts of a print frame's two overlays: the print parameters with their
// title, and the values of the date object. The widgets only display them.
#include "model/printtext.h"

#include <QString>
#include <QStringList>

namespace tamrix {

// The words of the titles and units, and the change-mode list, are texts of
// the language in force: callers pass them.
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
QString parameterTitle(const QString &previousLeadValue, const PrintParameters &p, const QString &pageCaption,
                       const QString &totalWord);

// Title and values of the parameter overlay after a refresh.
ParameterCaptions parameterCaptions(const PrintParameters &p, const QString &previousLeadValue,
                                    const QString &pageCaption, const QString &totalWord);

// Every value "?" (while a print text comes from the printer); the title is
// left for the next refresh to build.
ParameterCaptions questionMarkParameterCaptions(const QString &title = {});

struct DateCaptions {
    QString format;       // entry of the format list, e.g. "dd.mm.yy"
    QString changeMode;   // entry of the change-mode list
    QString datingOffset; // "-3 Tage"
};

// Values of the print text's (first) date object; "-" for all three without
// a date object or for a format code outside the list. `changeModes` are the
// entries of the change-mode list (changeModeEntry).
DateCaptions dateCaptions(const PrintText &text, const QString &daysUnit, const QStringList &changeModes);
DateCaptions questionMarkDateCaptions();

} // namespace tamrix
