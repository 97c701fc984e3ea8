#pragma once
// What the service frame shows for the values it reads from the printer, and
// the payloads the setting dialogs send: device types, print direction,
// clock source, infeed modes, operator panels, the print-quality table with
// its drop matrix, the controller inputs X2 ... X9, and the device rules that
// change what is sent for some device types.
//
// Texts that a language file may replace come from the text registry
// (servicetexts.h); the device-type names and the quality table's values are
// fixed.
#include "link/portcatalogue.h"
#include "link/printercommands.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace tamrix::service {

// Device types of the device name (the read-device-name decoding).
enum DeviceType : int {
    kDeviceTuma = 0,
    kDeviceVel1 = 1,
    kDeviceZet = 2,
    kDeviceTiverno = 3,
    kDeviceKal = 4,
    kDeviceKal2 = 5,
};

// "Tamrix TUMA", "Tamrix VEL1", "Tamrix ZET", "Tamrix Tiverno", "Tamrix KAL",
// "Tamrix KAL2"; "?" for any other value.
QString deviceTypeText(int deviceType);

// The older devices TUMA, VEL1, ZET and Tiverno print in both directions
// and take their clock from outside: their direction is not read, and
// direction and speed writes send fixed values.
bool isFixedDirectionDevice(int deviceType);

// Print direction: 0 "-->", 1 "<--", 2 "<->". A value read from the printer
// that is none of them is shown (and kept) as 1.
inline constexpr int kDirectionCount = 3;
QString directionText(int index);
int directionIndexFromPrinter(int value);

// Clock source items of the speed dialog: 0 "Intern", 1 "Extern TTL" (the
// printer's values 0 and 1); -1 for anything else.
int clockSourceIndexFromPrinter(int value);
// Infeed items of the infeed dialog: 0 "Aus", 1 "Positiv", 2 "Negativ"; the
// printer keeps them as 2, 1 and 0. -1 for another printer value.
int infeedIndexFromPrinter(int mode);

// The speed the speed dialog starts from: the set speed read, or 150 when
// the printer holds none (0 or 0xFFFF).
inline constexpr int kDefaultSetSpeed = 150;
int setSpeedForDialog(int speedRead);

// Operator panel by hardware generation: 0 none, 1 switch panel with the
// panel code + 1 in brackets (codes 0..15, else "[?]"), 2 Pultor, 3 Pultor
// with buzzer, other "?". `names` are the four names in that order.
QString panelText(int generation, int panelCode, const QStringList &names);

// One row of the print-quality table.
struct QualityRow {
    const char *headingSuffix; // " (100 %)"
    const char *horizontal;    // "300 DPI"
    const char *vertical;
    const char *inkUse;     // "100 %"
    const char *nozzleRows; // "R1 + R2", "R1", "R2", "-"
};
// Codes 1..6 have their own rows; 0 and every other code the 100 % row.
const QualityRow &qualityRow(int code);

// The 4 x 4 drops of the quality dialog, [column][drop], true = filled.
using DropMatrix = std::array<std::array<bool, 4>, 4>;
// The matrix for a horizontal resolution and nozzle rows. `changed` is false
// when the rows are known but the resolution is neither "150 DPI" nor
// "300 DPI": the matrix is then left as it is (`previous`).
DropMatrix dropMatrix(const QString &horizontal, const QString &nozzleRows, const DropMatrix &previous = {});

// Controller inputs X2 ... X9 from the four input bytes: X2..X5 bits 0..3 of
// the first byte, X6..X9 bits 2..5 of the fourth.
inline constexpr int kInputRows = 8;
std::array<bool, kInputRows> inputStates(const std::array<std::uint8_t, 4> &inputs);
QString inputRowLabel(int row); // "X2" ... "X9"

// Clock texts: "hh:mm:ss" and "dd.mm.20yy", numbers below 10 with a "0".
QString clockTimeText(const link::PrinterClock &clock);
QString clockDateText(const link::PrinterClock &clock);

// Weekday as the printer counts it: 1 = Sunday ... 7 = Saturday.
int printerWeekday(const QDate &date);
// Days of `month` in `year` (Gregorian, leap years counted); 0 for a month
// outside 1..12.
int daysInMonth(int year, int month);

// The interface summary of the communication settings: "RS232 + USB",
// "Bluetooth" and "LAN + WLAN" for the set flags, joined by ", ".
QString communicationSummary(bool serialUsb, bool bluetooth, bool network);

// The list of all serial ports shown on a double click in the communication
// dialog, in German or English: the heading, one line per present port
// ("- COM<n>   <device name>  (<kind>)"), "-" when there is none, and the
// port in use (`usedPort` 0 or less: none, "-"). A printer in use behind a
// serial device server is named by `usedNetworkPrinter` instead
// ("- NAME (ADDRESS)").
QString portListText(const link::PortCatalogue &catalogue, bool german, int usedPort,
                     const QString &usedNetworkPrinter = {});

// --- Payloads -------------------------------------------------------------

// Direction sent for the dialog's item (-1 for no selection counts as 1),
// after the device rule: always 2 on the fixed-direction devices, a chosen 2
// sent as 1 on all others.
int directionPayload(int index, int deviceType);
// Infeed mode sent for the dialog's item (-1 counts as "Positiv"): "Aus" 2,
// "Positiv" 1, "Negativ" 0; then always 2 on a Tiverno and a chosen 2 sent
// as 1 on all others.
int infeedPayload(int index, int deviceType);

struct SpeedPayload {
    int clockSource = 0;
    int speed = kDefaultSetSpeed;
    friend bool operator==(const SpeedPayload &, const SpeedPayload &) = default;
};
// Item 0 "Intern": source 0 and the set value (a text that is no number
// counts as 150); any other item: source 1 and 150. The fixed-direction
// devices always get source 1 and 150.
SpeedPayload speedPayload(int clockSourceIndex, const QString &setValueText, int deviceType);

struct TimePayload {
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const TimePayload &, const TimePayload &) = default;
};
// Texts that are no number count as 0.
TimePayload timePayload(const QString &hours, const QString &minutes, const QString &seconds);
TimePayload timePayload(const QTime &time);

struct DatePayload {
    int year = 2000; // the full year; year - 2000 is sent
    int month = 1;
    int weekday = 7; // 1 = Sunday ... 7 = Saturday
    int day = 1;
    friend bool operator==(const DatePayload &, const DatePayload &) = default;
};
// Texts that are no number count as 2000 for the year and 1 for the others;
// the weekday is that of the date (1 when the date does not exist).
DatePayload datePayload(const QString &day, const QString &month, const QString &year);
DatePayload datePayload(const QDate &date);

} // namespace tamrix::service
