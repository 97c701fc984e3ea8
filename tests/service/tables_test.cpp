// What the service frame shows for the values read, and the calendar rules
// of the date dialog.
#include "service/servicetables.h"
#include "service/servicetexts.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::service;

// Generation picks the panel kind; only generation 1 uses the code, showing code+1 for 0..15 and ?
// above, and generation 4 shows ?.
TEST(ServiceTables, OperatorPanelByGeneration)
{
    const struct {
        int generation, code;
        const char *text;
    } cases[] = {
        {0, 5, "Kein"},
        {1, 0, "Schalter [1]"},
        {1, 15, "Schalter [16]"},
        {1, 16, "Schalter [?]"},
        {1, 0xFF, "Schalter [?]"},
        {2, 3, "Pultor"},
        {3, 0, "Pultor+Buzzer"},
        {4, 0, "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panelText(c.generation, c.code, panelNames()), QLatin1String(c.text)) << c.generation << " " << c.code;
}

TEST(ServiceTables, QualityRowsAndDropMatrix)
{
    // A negative quality code still yields a row, as the last check shows.
    EXPECT_STREQ(qualityRow(9).headingSuffix, " (100 %)");
    EXPECT_STREQ(qualityRow(0).nozzleRows, "R1 + R2");
    EXPECT_STREQ(qualityRow(3).horizontal, "150 DPI");
    EXPECT_STREQ(qualityRow(6).inkUse, "0 %");
    EXPECT_STREQ(qualityRow(-1).vertical, "300 DPI");

    // Renders each of the four columns top to bottom as # for a drop and . for none, with the
    // columns separated by spaces.
    auto columns = [](const DropMatrix &m) {
        QStringList out;
        for (const auto &column : m) {
            QString c;
            for (bool drop : column)
                c += drop ? QLatin1Char('#') : QLatin1Char('.');
            out << c;
        }
        return out.join(QLatin1Char(' '));
    };
    // R1 drops the outer two of the four rows and R2 the inner two; 150 DPI fills only the first
    // and third columns.
    EXPECT_EQ(columns(dropMatrix("150 DPI", "R1")), QStringLiteral("#..# .... #..# ...."));
    EXPECT_EQ(columns(dropMatrix("300 DPI", "R2")), QStringLiteral(".##. .##. .##. .##."));
    EXPECT_EQ(columns(dropMatrix("150 DPI", "R1 + R2")), QStringLiteral("#### .... #### ...."));
    EXPECT_EQ(columns(dropMatrix("300 DPI", "R1 + R2")), QStringLiteral("#### #### #### ####"));
    EXPECT_EQ(columns(dropMatrix("0 DPI", "-")), QStringLiteral(".... .... .... ...."));
    // Known rows with another resolution leave the matrix as it was.
    const DropMatrix before = dropMatrix("300 DPI", "R1 + R2");
    // The third argument is returned unchanged when the resolution is not one dropMatrix knows;
    // with rows "-" the result is empty.
    EXPECT_EQ(dropMatrix("0 DPI", "R1", before), before);
}

TEST(ServiceTables, InputRowsFromTheInputBytes)
{
    const auto s = inputStates({0x05, 0xFF, 0xFF, 0x24});
    EXPECT_EQ(s, (std::array<bool, 8>{true, false, true, false, true, false, false, true}));
    // The eight rows are labelled X2 to X9.
    EXPECT_EQ(inputRowLabel(0), QStringLiteral("X2"));
    EXPECT_EQ(inputRowLabel(7), QStringLiteral("X9"));
}

TEST(ServiceTables, CalendarOfTheDateDialog)
{
    // Gregorian leap rules: 2100 is not a leap year and 2000 is; month 13 gives 0 instead of a
    // length.
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 4), 30);
    EXPECT_EQ(daysInMonth(2024, 13), 0);
    // Weekdays run from Sunday as 1 to Saturday as 7.
    EXPECT_EQ(printerWeekday(QDate(2024, 6, 2)), 1); // Sunday
    EXPECT_EQ(printerWeekday(QDate(2024, 6, 8)), 7); // Saturday

    // Arguments are the day, month and year text; the payload holds year, month, weekday and day,
    // here 2024, 6, Sunday 1 and 2. The fallback date in the next check, 1 January 2000, was a
    // Saturday, hence 7.
    EXPECT_EQ(datePayload(QStringLiteral("02"), QStringLiteral("06"), QStringLiteral("2024")),
              (DatePayload{2024, 6, 1, 2}));
    // Text that is no number: 2000 for the year, 1 for the others.
    EXPECT_EQ(datePayload(QStringLiteral("x"), QString(), QStringLiteral("?")), (DatePayload{2000, 1, 7, 1}));
    // In the time payload a minute that is no number becomes 0, not 1.
    EXPECT_EQ(timePayload(QStringLiteral("7"), QStringLiteral("x"), QStringLiteral("59")), (TimePayload{7, 0, 59}));

    link::PrinterClock c;
    c.hour = 7, c.minute = 5, c.second = 0, c.year = 2009, c.month = 3, c.day = 4;
    // Every time and date part is padded to two digits.
    EXPECT_EQ(clockTimeText(c), QStringLiteral("07:05:00"));
    EXPECT_EQ(clockDateText(c), QStringLiteral("04.03.2009"));
}

TEST(ServiceTables, SpeedPayloadRules)
{
    // Text that is no number gives 150; clock source 1 always sends 150 whatever the text, -1
    // counts as source 1, and Vel1 is switched to source 1 even when 0 is chosen.
    EXPECT_EQ(speedPayload(0, QStringLiteral("250"), kDeviceKal), (SpeedPayload{0, 250}));
    EXPECT_EQ(speedPayload(0, QStringLiteral("abc"), kDeviceKal), (SpeedPayload{0, 150}));
    EXPECT_EQ(speedPayload(1, QStringLiteral("250"), kDeviceKal2), (SpeedPayload{1, 150}));
    EXPECT_EQ(speedPayload(-1, QStringLiteral("250"), kDeviceKal), (SpeedPayload{1, 150}));
    EXPECT_EQ(speedPayload(0, QStringLiteral("250"), kDeviceVel1), (SpeedPayload{1, 150}));
    // -1, meaning no choice, gives 1 for both direction and infeed on Kal.
    EXPECT_EQ(directionPayload(-1, kDeviceKal), 1);
    EXPECT_EQ(infeedPayload(-1, kDeviceKal), 1);
    // 0xFFFF read from the printer shows as 150 in the dialog; other values pass through.
    EXPECT_EQ(setSpeedForDialog(0xFFFF), 150);
    EXPECT_EQ(setSpeedForDialog(80), 80);
}

TEST(ServiceTables, CommunicationSummaryAndPortList)
{
    // The three flags add RS232 + USB, Bluetooth and LAN + WLAN in that order, joined by commas;
    // with none set the text is empty.
    EXPECT_EQ(communicationSummary(true, true, false), QStringLiteral("RS232 + USB, Bluetooth"));
    EXPECT_EQ(communicationSummary(false, false, false), QString());
    EXPECT_EQ(communicationSummary(false, true, true), QStringLiteral("Bluetooth, LAN + WLAN"));

    // The bool picks German (true) or English headings; an empty catalogue shows - in both
    // sections.
    EXPECT_EQ(portListText(link::PortCatalogue{}, true, 5),
              QStringLiteral("Alle Anschlüsse:\n-\n\nVerwendeter Anschluss:\n-\n"));
    const link::PortCatalogue ports({{1, QStringLiteral("/dev/ttyS0"), QStringLiteral("Serial0")},
                                     {40, QStringLiteral("/dev/ttyUSB7"), QStringLiteral("USB VCP ttyUSB7")},
                                     {130, QStringLiteral("/dev/rfcomm1"), QStringLiteral("BthModem1")},
                                     {200, QStringLiteral("/dev/pts/3"), QStringLiteral("Modem")}});
    // Each port shows as COM plus its number, its name and its kind; the used port is found by
    // number, 40 here.
    EXPECT_EQ(portListText(ports, false, 40),
              QStringLiteral("All connections:\n"
                             "- COM1   Serial0  (RS232)\n"
                             "- COM40   USB VCP ttyUSB7  (USB)\n"
                             "- COM130   BthModem1  (Bluetooth)\n"
                             "- COM200   Modem  (?)\n"
                             "\n"
                             "Used connection:\n"
                             "- COM40   USB VCP ttyUSB7  (USB)\n"));
    // A printer behind a serial device server, by its name and address.
    EXPECT_TRUE(portListText(ports, true, 0, QStringLiteral("Linie 1 (tcp://10.0.4.21:4001)"))
                    .endsWith(QStringLiteral("Verwendeter Anschluss:\n- Linie 1 (tcp://10.0.4.21:4001)\n")));
}
