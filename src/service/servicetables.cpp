/*
 * Converts between the printer's values and the items and texts of the service frame: reading
 * helpers turn printer values into dialog indices, display helpers build texts for device type,
 * direction, panel, quality, drops, inputs, clock and ports, and payload builders turn dialog
 * input into the values the write sequences send. Text input is parsed by numberOr, with a fixed
 * fallback for each field.
 */
#include "service/servicetables.h"

#include "link/protocol.h"

namespace tamrix::service {

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    // Parses the whole trimmed text: " 12 " gives 12, while "12a" and "" give the fallback.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QString twoDigits(int v)
{
    // Pads to at least two digits: 7 gives "07", 123 stays "123".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Indexed directly by the quality code 1..6; row 0 is also returned for any code outside that
// range.
constexpr QualityRow kQualityRows[] = {
    {" (100 %)", "300 DPI", "300 DPI", "100 %", "R1 + R2"},
    {" (50 %)", "300 DPI", "150 DPI", "50 %", "R1"},
    {" (50 %)", "300 DPI", "150 DPI", "50 %", "R2"},
    {" (50 %)", "150 DPI", "300 DPI", "50 %", "R1 + R2"},
    {" (25 %)", "150 DPI", "150 DPI", "25 %", "R1"},
    {" (25 %)", "150 DPI", "150 DPI", "25 %", "R2"},
    {" (0 %)", "0 DPI", "0 DPI", "0 %", "-"},
};

} // namespace

QString deviceTypeText(int deviceType)
{
    static const char *const names[] = {"Tamrix TUMA", "Tamrix VEL1", "Tamrix ZET",
                                        "Tamrix Tiverno", "Tamrix KAL", "Tamrix KAL2"};
    // Out-of-range types, including -1 before any read, show "?".
    if (deviceType < 0 || deviceType > kDeviceKal2)
        return QStringLiteral("?");
    return QString::fromLatin1(names[deviceType]);
}

bool isFixedDirectionDevice(int deviceType)
{
    return deviceType == kDeviceTuma || deviceType == kDeviceVel1 || deviceType == kDeviceZet
           || deviceType == kDeviceTiverno;
}

QString directionText(int index)
{
    switch (index) {
    case 0: return QStringLiteral("-->");
    case 1: return QStringLiteral("<--");
    case 2: return QStringLiteral("<->");
    default: return QStringLiteral("?");
    }
}

int directionIndexFromPrinter(int value)
{
    // 0 and 2 are kept; any other value, e.g. 5, becomes item 1.
    return value == 0 || value == 2 ? value : 1;
}

int clockSourceIndexFromPrinter(int value)
{
    // Values other than 0 and 1 give -1, no dialog item.
    return value == 0 || value == 1 ? value : -1;
}

int infeedIndexFromPrinter(int mode)
{
    // Reverses the order: mode 2 is item 0 and mode 0 is item 2, the inverse of infeedPayload's
    // table.
    switch (mode) {
    case 2: return 0;
    case 1: return 1;
    case 0: return 2;
    default: return -1;
    }
}

int setSpeedForDialog(int speedRead)
{
    // Zero, negatives and 0xFFFF fall back to the default speed.
    return speedRead <= 0 || speedRead == 0xFFFF ? kDefaultSetSpeed : speedRead;
}

QString panelText(int generation, int panelCode, const QStringList &names)
{
    switch (generation) {
    case 0: return names.value(0);
    case 1: {
        // Shown one-based: code 3 gives "[4]"; the readout default 0xFF gives "[?]". Missing names
        // come back empty from value().
        const QString code = panelCode >= 0 && panelCode <= 15 ? QString::number(panelCode + 1) : QStringLiteral("?");
        return names.value(1) + QStringLiteral(" [") + code + QLatin1Char(']');
    }
    case 2: return names.value(2);
    case 3: return names.value(3);
    default: return QStringLiteral("?");
    }
}

const QualityRow &qualityRow(int code)
{
    return code >= 1 && code <= 6 ? kQualityRows[code] : kQualityRows[0];
}

DropMatrix dropMatrix(const QString &horizontal, const QString &nozzleRows, const DropMatrix &previous)
{
    std::array<bool, 4> drops{};
    // Nozzle rows are checked first, so unknown rows give an empty matrix even when the resolution
    // is known.
    if (nozzleRows == QLatin1String("R1"))
        drops = {true, false, false, true};
    else if (nozzleRows == QLatin1String("R2"))
        drops = {false, true, true, false};
    else if (nozzleRows == QLatin1String("R1 + R2"))
        drops = {true, true, true, true};
    else
        return DropMatrix{};

    const bool half = horizontal == QLatin1String("150 DPI");
    // An unknown resolution keeps the previous matrix.
    if (!half && horizontal != QLatin1String("300 DPI"))
        return previous;
    DropMatrix m{};
    for (int column = 0; column < 4; ++column)
        if (!half || column % 2 == 0)
            m[static_cast<std::size_t>(column)] = drops;
    return m;
}

std::array<bool, kInputRows> inputStates(const std::array<std::uint8_t, 4> &inputs)
{
    std::array<bool, kInputRows> s{};
    for (int i = 0; i < 4; ++i) {
        // Rows 0..3 come from bits 0..3 of the first byte, rows 4..7 from bits 2..5 of the fourth.
        s[static_cast<std::size_t>(i)] = (inputs[0] >> i) & 1;
        s[static_cast<std::size_t>(i + 4)] = (inputs[3] >> (i + 2)) & 1;
    }
    return s;
}

QString inputRowLabel(int row)
{
    // Row 0 is labelled "X2".
    return QStringLiteral("X%1").arg(row + 2);
}

QString clockTimeText(const link::PrinterClock &c)
{
    return twoDigits(c.hour) + QLatin1Char(':') + twoDigits(c.minute) + QLatin1Char(':') + twoDigits(c.second);
}

QString clockDateText(const link::PrinterClock &c)
{
    // The printer counts years from 2000: "20" and the two-digit year.
    return twoDigits(c.day) + QLatin1Char('.') + twoDigits(c.month) + QStringLiteral(".20")
           + twoDigits(c.year - 2000);
}

int printerWeekday(const QDate &date)
{
    // Qt counts Monday 1 to Sunday 7; this gives Sunday 1, Monday 2, Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

int daysInMonth(int year, int month)
{
    // An invalid month gives 0 without building a date.
    if (month < 1 || month > 12)
        return 0;
    return QDate(year, month, 1).daysInMonth();
}

QString communicationSummary(bool serialUsb, bool bluetooth, bool network)
{
    QStringList words;
    if (serialUsb)
        words << QStringLiteral("RS232 + USB");
    if (bluetooth)
        words << QStringLiteral("Bluetooth");
    if (network)
        words << QStringLiteral("LAN + WLAN");
    // No group selected gives an empty string.
    return words.join(QStringLiteral(", "));
}

namespace {

QString portLine(const link::PortEntry &e)
{
    // Names the classifier does not place show "?".
    const char *kind = "?";
    switch (link::classifyDeviceName(e.deviceName)) {
    case link::kPortSerial: kind = "RS232"; break;
    case link::kPortUsb: kind = "USB"; break;
    case link::kPortBluetooth: kind = "Bluetooth"; break;
    default: break;
    }
    return QStringLiteral("- COM%1   %2  (%3)\n").arg(e.number).arg(e.deviceName, QLatin1String(kind));
}

} // namespace

QString portListText(const link::PortCatalogue &catalogue, bool german, int usedPort, const QString &usedNetworkPrinter)
{
    QString text = german ? QStringLiteral("Alle Anschlüsse:\n") : QStringLiteral("All connections:\n");
    bool any = false;
    for (const link::PortEntry &e : catalogue.entries()) {
        // Only numbers 1..kMaxPortNumber are listed; an empty list shows "-" and a blank line.
        if (e.number < 1 || e.number > link::kMaxPortNumber)
            continue;
        text += portLine(e);
        any = true;
    }
    text += any ? QStringLiteral("\n") : QStringLiteral("-\n\n");
    text += german ? QStringLiteral("Verwendeter Anschluss:\n") : QStringLiteral("Used connection:\n");
    const link::PortEntry *used = usedPort > 0 ? catalogue.find(usedPort) : nullptr;
    // A network printer name takes precedence over the port; a port of 0 or below, or one not
    // found, shows "-".
    if (!usedNetworkPrinter.isEmpty())
        text += QStringLiteral("- ") + usedNetworkPrinter + QLatin1Char('\n');
    else
        text += used ? portLine(*used) : QStringLiteral("-\n");
    return text;
}

int directionPayload(int index, int deviceType)
{
    // Out-of-range items send 1; fixed devices always send 2, and the both-ways item 2 is sent as
    // 1 to others: item 0 gives 0, item 2 gives 1.
    int value = index >= 0 && index < kDirectionCount ? index : 1;
    if (isFixedDirectionDevice(deviceType))
        return 2;
    return value == 2 ? 1 : value;
}

int infeedPayload(int index, int deviceType)
{
    static constexpr int modes[] = {2, 1, 0};
    // Items map to modes 2, 1, 0; Tiverno always sends 2, and for other devices mode 2 (item 0) is
    // sent as 1.
    const int value = index >= 0 && index < 3 ? modes[index] : 1;
    if (deviceType == kDeviceTiverno)
        return 2;
    return value == 2 ? 1 : value;
}

SpeedPayload speedPayload(int clockSourceIndex, const QString &setValueText, int deviceType)
{
    // Fixed-direction devices or any source but 0 send source 1 with the default speed; otherwise
    // the typed speed, or the default if it is not a number.
    if (isFixedDirectionDevice(deviceType) || clockSourceIndex != 0)
        return {1, kDefaultSetSpeed};
    return {0, numberOr(setValueText, kDefaultSetSpeed)};
}

TimePayload timePayload(const QString &hours, const QString &minutes, const QString &seconds)
{
    // Empty or non-numeric fields give 0; ranges are not checked.
    return {numberOr(hours, 0), numberOr(minutes, 0), numberOr(seconds, 0)};
}

TimePayload timePayload(const QTime &time)
{
    return {time.hour(), time.minute(), time.second()};
}

DatePayload datePayload(const QString &day, const QString &month, const QString &year)
{
    DatePayload p;
    p.year = numberOr(year, 2000);
    p.month = numberOr(month, 1);
    p.day = numberOr(day, 1);
    const QDate date(p.year, p.month, p.day);
    // The weekday is computed only for a valid date, otherwise 1.
    p.weekday = date.isValid() ? printerWeekday(date) : 1;
    return p;
}

DatePayload datePayload(const QDate &date)
{
    // Field order year, month, weekday, day follows the struct and the setDate call.
    return {date.year(), date.month(), printerWeekday(date), date.day()};
}

} // namespace tamrix::service
