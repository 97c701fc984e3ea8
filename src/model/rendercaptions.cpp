/*
 * Builds the display texts of the parameter and date overlays from a print text's parameters and
 * date object. Callers pass the language-dependent words and lists, and the functions only format
 * them. The question-mark variants put "?" in every value while a print text is being read back
 * from the printer.
 */
#include "model/rendercaptions.h"

#include "model/datetext.h"

namespace tamrix {

namespace {
QString millimetres(int value)
{
    // Values are whole millimetres: 10 becomes "10 mm".
    return QString::number(value) + QStringLiteral(" mm");
}
} // namespace

QString parameterTitle(const QString &previousLeadValue, const PrintParameters &p,
                       const QString &pageCaption, const QString &totalWord)
{
    // An empty previous lead value leaves out the total; only the last form reads p.total().
    if (previousLeadValue.isEmpty())
        return QStringLiteral("%1 X").arg(pageCaption);
    if (previousLeadValue == QLatin1String(kQuestionMark))
        return QStringLiteral("%1 X  (%2 ? mm)").arg(pageCaption, totalWord);
    // Example: caption "Page 1", word "total" and total 72 give "Page 1 X  (total 72 mm)".
    return pageCaption + QStringLiteral(" X  (%1 %2 mm)").arg(totalWord).arg(p.total());
}

ParameterCaptions parameterCaptions(const PrintParameters &p, const QString &previousLeadValue,
                                    const QString &pageCaption, const QString &totalWord)
{
    ParameterCaptions c;
    c.title = parameterTitle(previousLeadValue, p, pageCaption, totalWord);
    c.lead = millimetres(p.lead);
    c.printLength = millimetres(p.printLength);
    c.gap = millimetres(p.gap);
    c.copies = QString::number(p.copies);
    c.trail = millimetres(p.trail);
    // Only orientation 1 reads 180°; every other value, not just 0, reads 0°.
    c.orientation = p.orientation == 1 ? QStringLiteral("180°") : QStringLiteral("0°");
    return c;
}

ParameterCaptions questionMarkParameterCaptions(const QString &title)
{
    const QString q = QString::fromLatin1(kQuestionMark);
    // Fields follow ParameterCaptions order: the title, then lead through orientation, all "?".
    return {title, q, q, q, q, q, q};
}

DateCaptions dateCaptions(const PrintText &text, const QString &daysUnit, const QStringList &changeModes)
{
    const QString none = QString::fromLatin1(kNoDateValue);
    for (const auto &object : text.objects()) {
        if (!object->isDate())
            continue;
        // An unknown format ends the search: all three values become "-" even when a later date
        // object has a known format.
        if (!isKnownDateFormat(object->dateFormat))
            break;
        // Offset 3 with daysUnit "days" gives "3 days".
        return {dateFormatEntry(object->dateFormat), changeModeEntry(object->changeMode, changeModes),
                QString::number(object->dateOffset) + QLatin1Char(' ') + daysUnit};
    }
    return {none, none, none};
}

DateCaptions questionMarkDateCaptions()
{
    const QString q = QString::fromLatin1(kQuestionMark);
    return {q, q, q};
}

} // namespace tamrix
