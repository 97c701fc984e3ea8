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
    if (state < stateCode(PrinterState::FirstError) || state > stateCode(PrinterState::LastError))
        return {};
    return QString::fromLatin1(codes[state - stateCode(PrinterState::FirstError)]);
}

QString stateCaptionEnd(int state)
{
    const QString code = stateErrorCode(state);
    return code.isEmpty() ? QStringLiteral("]") : QStringLiteral(" - ") + code + QLatin1Char(']');
}

bool stateNeedsAttention(int state)
{
    return state != stateCode(PrinterState::Stop) && state != stateCode(PrinterState::Printing);
}

bool transferAllowed(int state)
{
    return state != stateCode(PrinterState::DateUpdate);
}

QString portHint(int portNumber)
{
    return QStringLiteral("COM") + QString::number(portNumber);
}

QString PrinterStateTexts::stateText(int state) const
{
    switch (PrinterState(state)) {
    case PrinterState::StartingUp:
        return startingUp;
    case PrinterState::DateUpdate:
        return dateUpdate;
    case PrinterState::Stop:
        return stop;
    case PrinterState::Printing:
        return printing;
    case PrinterState::Pc:
        return pcMode;
    default:
        return stateErrorCode(state).isEmpty() ? unknown : error;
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
