/*
 * Decides, before the printer is touched, whether a print text can be sent, and words the reason
 * in German. transferRefusalOf() checks in a fixed order and returns the first refusal that
 * applies; transferRefusal() turns its kind into a message.
 */
#include "link/transfercheck.h"

#include "model/objectdraw.h"

#include <QDir>

namespace tamrix {

int totalColumns(const PrintParameters &parameters)
{
    return parameters.totalColumns();
}

// The order decides what is reported: a text with two dates that is also too long reports only the
// dates.
TransferRefusal transferRefusalOf(const PrintText &text)
{
    // An empty print text in place of a file that did not load would
    // overwrite the slot with nothing.
    if (text.fileLoad() != PrintText::FileLoad::Loaded && text.objectCount() == 0)
        return {TransferRefusal::Kind::NotLoaded, int(text.fileLoad()), 0};
    int dates = 0;
    const PrintObject *date = nullptr;
    // Counts date objects and keeps the last one seen; it is used only when there is exactly one.
    for (const auto &object : text.objects())
        if (object->isDate()) {
            ++dates;
            date = object.get();
        }
    if (dates > 1)
        return {TransferRefusal::Kind::SeveralDates, dates, 1};
    // Value and limit go out in millimetres at 12 columns each, rounded down: 6005 columns give
    // 500.
    if (const int columns = text.parameters().totalColumns(); columns > kMaxTotalColumns)
        return {TransferRefusal::Kind::TooLong, columns / 12, kMaxTotalColumns / 12};
    // The date's width is measured with its own font.
    if (date)
        if (const int width = dateSampleWidth(date->font); width > kMaxDateSampleWidth)
            return {TransferRefusal::Kind::DateTooWide, width, kMaxDateSampleWidth};
    return {};
}

namespace {

QString notLoadedRefusal(const PrintText &text)
{
    const QString file = QDir::toNativeSeparators(text.filePath());
    // Without a file path a general phrase stands in for the file name.
    const QString which = file.isEmpty() ? QStringLiteral("Seine Datei") : QStringLiteral("Die Datei %1").arg(file);
    QString why;
    switch (text.fileLoad()) {
    case PrintText::FileLoad::Loaded: return {};
    case PrintText::FileLoad::Missing: why = which + QStringLiteral(" fehlt."); break;
    case PrintText::FileLoad::NewerVersion: why = which + QStringLiteral(" ist von einer neueren Version."); break;
    case PrintText::FileLoad::Unreadable: why = which + QStringLiteral(" konnte nicht gelesen werden."); break;
    case PrintText::FileLoad::NotReached:
        // This case names no file, as the reason lies in an earlier print text.
        why = QStringLiteral("Er wurde nicht geladen, weil ein Drucktext davor nicht gelesen werden konnte.");
        break;
    }
    return QStringLiteral("Der Drucktext ist leer, weil er nicht geladen wurde. %1 Es wurde nichts gesendet.").arg(why);
}

} // namespace

QString transferRefusal(const PrintText &text)
{
    const TransferRefusal why = transferRefusalOf(text);
    switch (why.kind) {
    case TransferRefusal::Kind::None:
        return {};
    case TransferRefusal::Kind::NotLoaded:
        return notLoadedRefusal(text);
    case TransferRefusal::Kind::SeveralDates:
        return QStringLiteral("Der Drucktext hat %1 Datumsobjekte; der Drucker druckt nur eines.").arg(why.value);
    case TransferRefusal::Kind::TooLong:
        // The length refusal takes the parameters' own text, not why.value.
        return text.parameters().totalLengthRefusal();
    case TransferRefusal::Kind::DateTooWide:
        return QStringLiteral("Die Schrift des Datumsobjekts ist zu breit: \"%1\" braucht %2 Punkte, "
                              "höchstens %3 passen.")
            .arg(QString::fromLatin1(kDateSample))
            .arg(why.value)
            .arg(why.limit);
    }
    // Reached only for a kind outside the enum's values.
    return {};
}

} // namespace tamrix
