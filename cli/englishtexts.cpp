/*
 * Maps the result codes of sends and fetches, printer states, slot parts and transfer refusals to
 * the English phrases tamrixctl prints, and builds the texts about opening serial ports. Each
 * function is a switch over one value of the link, falling back to a general phrase or an empty
 * string for a value it has no case for. The two texts on permissions share one sentence naming
 * the way out, appended where the system's error number says the user lacks the permission.
 */
#include "englishtexts.h"

#include "link/printerstate.h"
#include "link/printtransfer.h"
#include "link/protocol.h"

#include <QStringList>
#include <cerrno>

namespace tamrixctl {

using namespace tamrix;

QString downloadResultText(int result)
{
    switch (result) {
    case kDownloadDone: return QStringLiteral("sent");
    case kDownloadDateDiffers: return QStringLiteral("the printer's date and time differ from the computer's");
    case kDownloadOffsetUnsupported: return QStringLiteral("the printer dates only -28 ... +28 days");
    case kDownloadChangeModeUnsupported: return QStringLiteral("the printer does not support the date change mode");
    case kDownloadRefused: return QStringLiteral("the print text cannot be sent as it is");
    case kDownloadGaveUp: return QStringLiteral("the send failed: the printer kept refusing a step");
    // Any code without its own case reads as a plain failure.
    default: return QStringLiteral("the send failed");
    }
}

QString uploadResultText(int result)
{
    switch (result) {
    // A date warning still counts as a finished fetch for the wording.
    case kUploadDone:
    case kUploadDateWarning: return QStringLiteral("fetched");
    case kUploadGaveUp: return QStringLiteral("the fetch failed: the printer kept refusing a step");
    default: return QStringLiteral("the fetch failed");
    }
}

QString stateName(int state)
{
    switch (link::PrinterState(state)) {
    case link::PrinterState::StartingUp: return QStringLiteral("startingUp");
    case link::PrinterState::DateUpdate: return QStringLiteral("dateUpdate");
    case link::PrinterState::Stop: return QStringLiteral("stop");
    case link::PrinterState::Printing: return QStringLiteral("printing");
    case link::PrinterState::Pc: return QStringLiteral("pc");
    // States outside the five named ones are "error" when stateErrorCode finds a code for them,
    // else "unknown"; stateText makes the same split.
    default: return link::stateErrorCode(state).isEmpty() ? QStringLiteral("unknown") : QStringLiteral("error");
    }
}

QString stateText(int state)
{
    switch (link::PrinterState(state)) {
    case link::PrinterState::StartingUp: return QStringLiteral("starting up");
    case link::PrinterState::DateUpdate: return QStringLiteral("busy updating its date");
    case link::PrinterState::Stop: return QStringLiteral("stopped");
    case link::PrinterState::Printing: return QStringLiteral("printing");
    case link::PrinterState::Pc: return QStringLiteral("in PC mode");
    default: break;
    }
    const QString code = link::stateErrorCode(state);
    // Example: a state with no error code, such as 42, reads "in an unknown state (42)".
    return code.isEmpty() ? QStringLiteral("in an unknown state (%1)").arg(state)
                          : QStringLiteral("showing error %1").arg(code);
}

QString slotPartName(SlotPart part)
{
    switch (part) {
    case SlotPart::Checksums: return QStringLiteral("checksums");
    case SlotPart::Parameters: return QStringLiteral("parameters");
    case SlotPart::DateSettings: return QStringLiteral("date settings");
    case SlotPart::Raster: return QStringLiteral("dots");
    case SlotPart::DateDigits: return QStringLiteral("date digits");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

QString slotPartsText(const std::vector<SlotPart> &parts)
{
    QStringList names;
    for (SlotPart p : parts)
        names << slotPartName(p);
    // Names are joined in the order given: {Raster, Parameters} gives "dots, parameters".
    return names.join(QStringLiteral(", "));
}

QString refusalText(const TransferRefusal &refusal)
{
    switch (refusal.kind) {
    // None breaks out to the empty string below, as does any value outside the enumerators.
    case TransferRefusal::Kind::None: break;
    case TransferRefusal::Kind::NotLoaded:
        return QStringLiteral("the print text stands empty for a file that did not load");
    case TransferRefusal::Kind::SeveralDates:
        // Here value is the count of date objects, while TooLong and DateTooWide use value as the
        // measured size and limit as the maximum.
        return QStringLiteral("the print text has %1 date objects; the printer prints only one").arg(refusal.value);
    case TransferRefusal::Kind::TooLong:
        return QStringLiteral("the total length of %1 mm is too long for the printer (at most %2 mm)")
            .arg(refusal.value)
            .arg(refusal.limit);
    case TransferRefusal::Kind::DateTooWide:
        return QStringLiteral("the date object's font is too wide: its digits need %1 dots, at most %2 fit")
            .arg(refusal.value)
            .arg(refusal.limit);
    }
    return {};
}

QString dialoutHint()
{
    return QStringLiteral(
        "Serial ports: on Debian the printer's ports (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm*) "
        "belong to the group dialout, and only its members may open them. Add yourself once with 'sudo adduser "
        "$USER dialout' and log in again (or run 'newgrp dialout' in the shell at hand).");
}

namespace {
const char kDialoutWayOut[] = "only members of the group dialout may open serial ports: add yourself with "
                              "'sudo adduser $USER dialout' and log in again";
}

QString openFailureText(const QString &device, int errorNumber, const QString &systemText)
{
    QString text = systemText.isEmpty() ? QStringLiteral("cannot open %1").arg(device) : systemText;
    // Both EACCES and EPERM add the way out; other errors keep only the system's text, or "cannot
    // open DEVICE" when that text is empty.
    if (errorNumber == EACCES || errorNumber == EPERM)
        text += QStringLiteral("; ") + QLatin1String(kDialoutWayOut);
    return text;
}

QString permissionDeniedText(const QStringList &devices)
{
    // Example: {"/dev/ttyS0", "/dev/ttyUSB0"} gives "no permission to open /dev/ttyS0,
    // /dev/ttyUSB0; " followed by the way-out sentence.
    return QStringLiteral("no permission to open %1; ").arg(devices.join(QStringLiteral(", ")))
           + QLatin1String(kDialoutWayOut);
}

} // namespace tamrixctl
