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
    const TransferRefusal why = transferRefusalOf(text);
    switch (why.kind) {
    case TransferRefusal::Kind::None:
        return {};
    case TransferRefusal::Kind::SeveralDates:
        return QStringLiteral("Der Drucktext hat %1 Datumsobjekte; der Drucker druckt nur eines.").arg(why.value);
    case TransferRefusal::Kind::TooLong:
        return text.parameters().totalLengthRefusal();
    case TransferRefusal::Kind::DateTooWide:
        return QStringLiteral("Die Schrift des Datumsobjekts ist zu breit: \"%1\" braucht %2 Punkte, "
                              "höchstens %3 passen.")
            .arg(QString::fromLatin1(kDateSample))
            .arg(why.value)
            .arg(why.limit);
    }
    return {};
}

} // namespace tamrix
