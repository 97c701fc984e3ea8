#include "link/printerstate.h"

#include "link/protocol.h"

namespace tamrix::link {

const PrinterStateTexts &PrinterStateTexts::defaults()
{
    static const PrinterStateTexts texts;
    return texts;
}

QString stateErrorCode(int state)
{
    static const char *const codes[] = {"E53", "E54", "E55", "E40", "E98", "E99", "E21"};
    if (state < kStateFirstError || state > kStateLastError)
        return {};
    return QString::fromLatin1(codes[state - kStateFirstError]);
}

QString stateCaptionEnd(int state)
{
    const QString code = stateErrorCode(state);
    return code.isEmpty() ? QStringLiteral("]") : QStringLiteral(" - ") + code + QLatin1Char(']');
}

bool stateNeedsAttention(int state)
{
    return state != kStateStop && state != kStatePrinting;
}

bool transferAllowed(int state)
{
    return state != kStateDateUpdate;
}

QString portHint(int portNumber)
{
    return QStringLiteral("COM") + QString::number(portNumber);
}

QString PrinterStateTexts::stateText(int state) const
{
    switch (state) {
    case kStateStartingUp:
        return startingUp;
    case kStateDateUpdate:
        return dateUpdate;
    case kStateStop:
        return stop;
    case kStatePrinting:
        return printing;
    case kStatePc:
        return pcMode;
    default:
        return state >= kStateFirstError && state <= kStateLastError ? error : unknown;
    }
}

QString PrinterStateTexts::stateCaption(int state) const
{
    return appCaption + QStringLiteral("    [") + stateText(state) + stateCaptionEnd(state);
}

QString PrinterStateTexts::searchCaption(std::int64_t msSinceStart) const
{
    const int dots = static_cast<int>((msSinceStart / 500) % 4);
    return appCaption + QStringLiteral("    [") + searching + QString(dots, QLatin1Char('.')) + QLatin1Char(']');
}

} // namespace tamrix::link
