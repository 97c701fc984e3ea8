/*
 * Builds the printer-link texts from the text registry and formats window captions from printer
 * state numbers. textsOf() fills one PrinterStateTexts from any key lookup, so defaults() and
 * current() share a single key list. defaults() uses the built-in texts and is built once, while
 * current() reflects the loaded language and is rebuilt on every call. The free functions map a
 * state number to an error code, a caption suffix and two yes/no rules, without touching the
 * registry.
 */
#include "link/printerstate.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "link/protocol.h"

namespace tamrix::link {

namespace {

// Takes each text from the registry through `text` (the current or the
// built-in value of a key).
template <typename Text>
PrinterStateTexts textsOf(Text text)
{
    // The main window's keys share the prefix "Form_Main->", and the lambda appends the rest of
    // the key.
    auto main = [&text](const char *rest) { return text(QStringLiteral("Form_Main->") + QLatin1String(rest)); };
    PrinterStateTexts t;
    t.appCaption = text(lang::applicationTitleKey());
    t.searching = main("AnsiString_OfflineDruckerNichtVorhanden");
    t.startingUp = main("AnsiString_OnlineAufstarten");
    t.dateUpdate = main("AnsiString_OnlineUpdateDatum");
    t.stop = main("AnsiString_OnlineStop");
    t.printing = main("AnsiString_OnlineDrucken");
    t.pcMode = main("AnsiString_OnlinePC");
    t.error = main("AnsiString_OnlineFehler");
    t.unknown = main("AnsiString_OnlineStatusUnbekannt");
    t.transferRefused = main("AnsiString_MessageBox_DatumUpdateAktiv_Text");
    return t;
}

} // namespace

const PrinterStateTexts &PrinterStateTexts::defaults()
{
    // A function-local static: it is built on first use, its initialisation is thread-safe by the
    // language rules, and it is never refreshed later.
    static const PrinterStateTexts texts =
        textsOf([](const QString &key) { return TextRegistry::instance().defaultText(key); });
    return texts;
}

PrinterStateTexts PrinterStateTexts::current()
{
    return textsOf([](const QString &key) { return tx(key); });
}

QString stateErrorCode(int state)
{
    static const char *const codes[] = {"E53", "E54", "E55", "E40", "E98", "E99", "E21"};
    // The table is indexed from FirstError in state order, so FirstError yields "E53" and the
    // state after it "E54"; states outside the range get an empty code.
    if (state < stateCode(PrinterState::FirstError) || state > stateCode(PrinterState::LastError))
        return {};
    return QString::fromLatin1(codes[state - stateCode(PrinterState::FirstError)]);
}

QString stateCaptionEnd(int state)
{
    const QString code = stateErrorCode(state);
    // Example: an error state gives " - E53]", while any other state gives just "]", closing the
    // bracket that stateCaption() opens.
    return code.isEmpty() ? QStringLiteral("]") : QStringLiteral(" - ") + code + QLatin1Char(']');
}

bool stateNeedsAttention(int state)
{
    // Only Stop and Printing count as quiet; every other value returns true, unknown numbers
    // included.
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
        // States without a named case end up here: one with an error code shows the shared error
        // text, and any other value shows the unknown text.
        return stateErrorCode(state).isEmpty() ? unknown : error;
    }
}

QString PrinterStateTexts::stateCaption(int state) const
{
    return appCaption + QStringLiteral("    [") + stateText(state) + stateCaptionEnd(state);
}

QString PrinterStateTexts::searchCaption(std::int64_t msSinceStart) const
{
    // The count cycles through 0 to 3 every two seconds: 1700 ms gives 1700/500 = 3 dots, and 2100
    // ms gives 4 % 4 = 0 dots.
    const int dots = static_cast<int>((msSinceStart / 500) % 4);
    return appCaption + QStringLiteral("    [") + searching + QString(dots, QLatin1Char('.')) + QLatin1Char(']');
}

} // namespace tamrix::link
