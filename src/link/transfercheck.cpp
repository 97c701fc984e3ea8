#include "link/transfercheck.h"

#include "model/objectdraw.h"

namespace tamrix {

int totalColumns(const PrintParameters &parameters)
{
    return parameters.totalColumns();
}

TransferRefusal transferRefusalOf(const PrintText &text)
{
    int dates = 0;
    const PrintObject *date = nullptr;
    for (const auto &object : text.objects())
        if (object->isDate()) {
            ++dates;
            date = object.get();
        }
    if (dates > 1)
        return {TransferRefusal::Kind::SeveralDates, dates, 1};
    if (const int columns = text.parameters().totalColumns(); columns > kMaxTotalColumns)
        return {TransferRefusal::Kind::TooLong, columns / 12, kMaxTotalColumns / 12};
    if (date)
        if (const int width = dateSampleWidth(date->font); width > kMaxDateSampleWidth)
            return {TransferRefusal::Kind::DateTooWide, width, kMaxDateSampleWidth};
    return {};
}

QString transferRefusal(const PrintText &text)
{
    int dates = 0;
    const PrintObject *date = nullptr;
    for (const auto &object : text.objects())
        if (object->isDate()) {
            ++dates;
            date = object.get();
        }
    if (dates > 1)
        return QStringLiteral("Der Drucktext hat %1 Datumsobjekte; der Drucker druckt nur eines.").arg(dates);

    if (const QString why = text.parameters().totalLengthRefusal(); !why.isEmpty())
        return why;

    if (date) {
        const int width = dateSampleWidth(date->font);
        if (width > kMaxDateSampleWidth)
            return QStringLiteral("Die Schrift des Datumsobjekts ist zu breit: \"%1\" braucht %2 Punkte, "
                                  "höchstens %3 passen.")
                .arg(QString::fromLatin1(kDateSample))
                .arg(width)
                .arg(kMaxDateSampleWidth);
    }
    return {};
}

} // namespace tamrix
