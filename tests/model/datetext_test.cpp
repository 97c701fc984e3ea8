#include "model/datetext.h"

#include <gtest/gtest.h>

using namespace tamrix;

namespace {

struct DateCase {
    QDate today;
    int format;
    int changeMode;
    int offset;
    const char *expected;
};

class DateTextCases : public testing::TestWithParam<DateCase> { };

TEST_P(DateTextCases, GivesTheText)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(dateText(c.format, c.changeMode, c.offset, c.today), QString::fromUtf8(c.expected));
}

const QDate kTue5Mar2024(2024, 3, 5);

INSTANTIATE_TEST_SUITE_P(
    Examples, DateTextCases,
    testing::Values(
        // Every layout for Tuesday, 5 March 2024.
        DateCase{kTue5Mar2024, 1, 0, 0, "05.03.2024"}, DateCase{kTue5Mar2024, 2, 0, 0, "05.03.24"},
        DateCase{kTue5Mar2024, 3, 0, 0, "05.03"}, DateCase{kTue5Mar2024, 4, 0, 0, "065"},
        DateCase{kTue5Mar2024, 11, 0, 0, "03.05.2024"}, DateCase{kTue5Mar2024, 12, 0, 0, "03.05.24"},
        DateCase{kTue5Mar2024, 13, 0, 0, "03.05"}, DateCase{kTue5Mar2024, 21, 0, 0, "2024.03.05"},
        DateCase{kTue5Mar2024, 22, 0, 0, "24.03.05"},
        // Monday/Thursday: back to Monday; two days on it is Thursday itself.
        DateCase{kTue5Mar2024, 1, 1, 0, "04.03.2024"}, DateCase{kTue5Mar2024, 1, 1, 2, "07.03.2024"},
        // Wednesday/Saturday on a Monday goes back to the Saturday.
        DateCase{QDate(2024, 3, 4), 1, 3, 0, "02.03.2024"},
        // Sunday mode on a Sunday keeps it.
        DateCase{QDate(2024, 3, 10), 1, 10, 0, "10.03.2024"},
        // Day of the year, padded to three digits, 366 in a leap year.
        DateCase{QDate(2024, 12, 31), 4, 0, 0, "366"}, DateCase{QDate(2023, 12, 31), 4, 0, 0, "365"},
        DateCase{QDate(2024, 1, 9), 4, 0, 0, "009"},
        DateCase{QDate(2005, 6, 1), 2, 0, 0, "01.06.05"}, DateCase{QDate(2030, 2, 1), 22, 0, 0, "30.02.01"},
        // Offsets cross month and year ends before the change mode applies.
        DateCase{QDate(2024, 1, 10), 1, 0, -28, "13.12.2023"}, DateCase{QDate(2024, 2, 10), 1, 0, 28, "09.03.2024"},
        DateCase{QDate(2024, 3, 1), 1, 4, 1, "26.02.2024"},
        // Unknown codes: no date; unknown change modes act as daily.
        DateCase{kTue5Mar2024, 0, 0, 0, "*Datum*"}, DateCase{kTue5Mar2024, 5, 1, 0, "*Datum*"},
        DateCase{kTue5Mar2024, 1, 11, 0, "05.03.2024"}, DateCase{kTue5Mar2024, 1, 255, 0, "05.03.2024"}));

// Every change mode lands on one of its weekdays, on the latest such day not
// after the base date.
TEST(DateText, ChangeModesGoBackToTheirLatestWeekday)
{
    const QList<QList<int>> weekdays = {{}, {1, 4}, {2, 5}, {3, 6}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
    for (int mode = 1; mode <= 10; ++mode) {
        for (int day = 0; day < 7; ++day) {
            const QDate base = QDate(2024, 3, 4).addDays(day); // Monday ... Sunday
            const QDate printed = printedDate(base, mode, 0);
            SCOPED_TRACE(QStringLiteral("mode %1 on %2").arg(mode).arg(base.toString()).toStdString());
            EXPECT_TRUE(weekdays[mode].contains(printed.dayOfWeek()));
            EXPECT_LE(printed, base);
            for (QDate d = printed.addDays(1); d <= base; d = d.addDays(1))
                EXPECT_FALSE(weekdays[mode].contains(d.dayOfWeek()));
        }
    }
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(printedDate(QDate(2024, 3, 4).addDays(day), 0, 0), QDate(2024, 3, 4).addDays(day));
}

TEST(DateText, ClockCanBeFixed)
{
    {
        ScopedToday fixed(kTue5Mar2024);
        EXPECT_EQ(currentLocalDate(), kTue5Mar2024);
        EXPECT_EQ(dateText(1, 1, 0), QStringLiteral("04.03.2024"));
        {
            ScopedToday inner(QDate(2030, 2, 1));
            EXPECT_EQ(dateText(22, 0, 0), QStringLiteral("30.02.01"));
        }
        EXPECT_EQ(currentLocalDate(), kTue5Mar2024);
    }
    EXPECT_EQ(currentLocalDate(), QDate::currentDate());
}

TEST(DateText, ListEntries)
{
    EXPECT_EQ(dateFormatEntry(21), QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(dateFormatIndex(21), 7);
    EXPECT_EQ(dateFormatIndex(5), -1);
    EXPECT_EQ(dateFormatCodeAt(3), 4);
    EXPECT_EQ(dateFormatCodeAt(-1), 1); // no selection gives code 1
    const QStringList modes = {QStringLiteral("täglich"), QStringLiteral("Montag/Donnerstag"),
                               QStringLiteral("Dienstag/Freitag"), QStringLiteral("Mittwoch/Samstag")};
    EXPECT_EQ(changeModeEntry(2, modes), QStringLiteral("Dienstag/Freitag"));
    EXPECT_EQ(changeModeEntry(10, modes), QStringLiteral("Sonntag"));
    EXPECT_EQ(changeModeEntry(11, modes), QStringLiteral("täglich"));
}

} // namespace
