/*
 * Works out the date printed on a label: today, taken from a replaceable source or the system
 * clock, shifted by a dating offset, moved back to the latest change day of the change mode, and
 * written in one of nine formats. ScopedToday swaps in a fixed today for a scope and restores the
 * previous source after it. The format table maps each code to its list position and entry text,
 * and back.
 */
#include "model/datetext.h"

#include <QStringList>
#include <array>
#include <utility>

namespace tamrix {

namespace {

// A function-local static, empty until set; while it is empty the system date is used.
std::function<QDate()> &todaySource()
{
    static std::function<QDate()> source;
    return source;
}

// Days back per change mode (rows 1 ... 10) and weekday (columns Monday ...
// Sunday). Modes 1 ... 3 keep two weekdays each, modes 4 ... 10 one.
constexpr std::array<std::array<int, 7>, 10> kDaysBack{{
    {0, 1, 2, 0, 1, 2, 3}, // 1 Monday/Thursday
    {3, 0, 1, 2, 0, 1, 2}, // 2 Tuesday/Friday
    {2, 3, 0, 1, 2, 0, 1}, // 3 Wednesday/Saturday
    {0, 1, 2, 3, 4, 5, 6}, // 4 Monday
    {6, 0, 1, 2, 3, 4, 5}, // 5 Tuesday
    {5, 6, 0, 1, 2, 3, 4}, // 6 Wednesday
    {4, 5, 6, 0, 1, 2, 3}, // 7 Thursday
    {3, 4, 5, 6, 0, 1, 2}, // 8 Friday
    {2, 3, 4, 5, 6, 0, 1}, // 9 Saturday
    {1, 2, 3, 4, 5, 6, 0}, // 10 Sunday
}};

struct FormatEntry {
    int code;
    const char *entry;
};

// The format list in its order.
constexpr std::array<FormatEntry, 9> kFormats{{
    {kDateDdMmYyyy, "dd.mm.yyyy"},
    {kDateDdMmYy, "dd.mm.yy"},
    {kDateDdMm, "dd.mm"},
    {kDateDayOfYear, "ddd"},
    {kDateMmDdYyyy, "mm.dd.yyyy"},
    {kDateMmDdYy, "mm.dd.yy"},
    {kDateMmDd, "mm.dd"},
    {kDateYyyyMmDd, "yyyy.mm.dd"},
    {kDateYyMmDd, "yy.mm.dd"},
}};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QDate currentLocalDate()
{
    const auto &source = todaySource();
    return source ? source() : QDate::currentDate();
}

void setTodaySource(std::function<QDate()> source)
{
    todaySource() = std::move(source);
}

// The previous source is saved and restored on destruction, so nested scopes unwind in order.
ScopedToday::ScopedToday(QDate day)
    : m_previous(todaySource())
{
    setTodaySource([day] { return day; });
}

ScopedToday::~ScopedToday()
{
    setTodaySource(std::move(m_previous));
}

int changeModeDaysBack(int changeMode, int weekday)
{
    // Out-of-range modes or weekdays give 0 days, so the date stays as it is. Mode 1 on a Sunday
    // (7) gives 3, back to Thursday.
    if (changeMode < 1 || changeMode > kMaxChangeMode || weekday < 1 || weekday > 7)
        return 0;
    return kDaysBack[static_cast<size_t>(changeMode - 1)][static_cast<size_t>(weekday - 1)];
}

QDate printedDate(QDate today, int changeMode, int datingOffset)
{
    QDate base = today;
    // The offset is applied first and the weekday is taken from the shifted day: a Wednesday with
    // offset +2 is a Friday, and mode 4 then goes back 4 days to Monday.
    if (datingOffset != 0)
        base = base.addDays(datingOffset);
    return base.addDays(-changeModeDaysBack(changeMode, base.dayOfWeek()));
}

QString formatDate(QDate printed, int formatCode)
{
    const QString dd = twoDigits(printed.day());
    const QString mm = twoDigits(printed.month());
    const QString yyyy = QString::number(printed.year());
    // yyyy without its first two characters, which are the last two digits for a four-digit year.
    const QString yy = yyyy.mid(2);
    const QChar dot = QLatin1Char('.');
    switch (formatCode) {
    case kDateDdMmYyyy: return dd + dot + mm + dot + yyyy;
    case kDateDdMmYy: return dd + dot + mm + dot + yy;
    case kDateDdMm: return dd + dot + mm;
    // Day of the year, padded to three digits: day 32 gives 032.
    case kDateDayOfYear: return QStringLiteral("%1").arg(printed.dayOfYear(), 3, 10, QLatin1Char('0'));
    case kDateMmDdYyyy: return mm + dot + dd + dot + yyyy;
    case kDateMmDdYy: return mm + dot + dd + dot + yy;
    case kDateMmDd: return mm + dot + dd;
    case kDateYyyyMmDd: return yyyy + dot + mm + dot + dd;
    case kDateYyMmDd: return yy + dot + mm + dot + dd;
    default: return QString::fromLatin1(kUnknownDateText);
    }
}

QString dateText(int formatCode, int changeMode, int datingOffset, QDate today)
{
    return formatDate(printedDate(today, changeMode, datingOffset), formatCode);
}

QString dateText(int formatCode, int changeMode, int datingOffset)
{
    return dateText(formatCode, changeMode, datingOffset, currentLocalDate());
}

bool isKnownDateFormat(int formatCode)
{
    return dateFormatIndex(formatCode) >= 0;
}

QString dateFormatEntry(int formatCode)
{
    const int i = dateFormatIndex(formatCode);
    return i < 0 ? QString() : QString::fromLatin1(kFormats[static_cast<size_t>(i)].entry);
}

int dateFormatIndex(int formatCode)
{
    for (size_t i = 0; i < kFormats.size(); ++i)
        if (kFormats[i].code == formatCode)
            return static_cast<int>(i);
    return -1;
}

int dateFormatCodeAt(int index)
{
    // Out-of-range positions fall back to the first format's code.
    if (index < 0 || index >= static_cast<int>(kFormats.size()))
        return kDateDdMmYyyy;
    return kFormats[static_cast<size_t>(index)].code;
}

QString changeModeEntry(int changeMode, const QStringList &entries)
{
    static const char *const weekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                           "Freitag", "Samstag", "Sonntag"};
    // The caller's list wins where it has an entry at the mode's index; otherwise modes from 4 up
    // get fixed weekday names, mode 4 the first, and anything else gets the first entry, or an
    // empty text if the list is empty.
    if (changeMode >= 0 && changeMode < entries.size())
        return entries[changeMode];
    if (changeMode >= 4 && changeMode <= kMaxChangeMode)
        return QString::fromLatin1(weekdays[changeMode - 4]);
    return entries.value(0);
}

} // namespace tamrix
