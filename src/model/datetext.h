#pragma once
// The text of a date object: today's date (with an injectable clock), moved by
// the dating offset and the change mode, written in one of nine layouts.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace tamrix {

// Layout codes of a date object.
enum DateFormatCode : int {
    kDateDdMmYyyy = 1,
    kDateDdMmYy = 2,
    kDateDdMm = 3,
    kDateDayOfYear = 4,
    kDateMmDdYyyy = 11,
    kDateMmDdYy = 12,
    kDateMmDd = 13,
    kDateYyyyMmDd = 21,
    kDateYyMmDd = 22,
};

inline constexpr int kDefaultDateFormat = kDateDdMmYy;
inline constexpr int kMinDatingOffset = -28;
inline constexpr int kMaxDatingOffset = 28;
inline constexpr int kMaxChangeMode = 10;

// Text shown instead of a date for an unknown format code.
inline const char *const kUnknownDateText = "*Datum*";

// --- The clock ---------------------------------------------------------
// Today's local date as every date text sees it. Normally the PC's clock;
// tests and the command-line tool fix it with setTodaySource or ScopedToday.
QDate currentLocalDate();
// Replaces the clock; an empty function restores the PC's clock.
void setTodaySource(std::function<QDate()> source);

// Fixes today's date for the lifetime of the object (restores the previous
// clock afterwards).
class ScopedToday {
public:
    explicit ScopedToday(QDate day);
    ~ScopedToday();
    ScopedToday(const ScopedToday &) = delete;
    ScopedToday &operator=(const ScopedToday &) = delete;

private:
    std::function<QDate()> m_previous;
};

// --- The rule ----------------------------------------------------------
// Days to go back from a base date on weekday w (1 = Monday ... 7 = Sunday)
// so that the date falls on a day of the change mode; 0 for mode 0 and for
// unknown modes.
int changeModeDaysBack(int changeMode, int weekday);

// The date that is printed: today plus the dating offset, then back to the
// latest day of the change mode.
QDate printedDate(QDate today, int changeMode, int datingOffset);

// The printed date written in the layout of the format code; "*Datum*" for
// an unknown code.
QString formatDate(QDate printed, int formatCode);

// formatDate(printedDate(today, ...)) in one step.
QString dateText(int formatCode, int changeMode, int datingOffset, QDate today);
// The same for today's date of the clock above.
QString dateText(int formatCode, int changeMode, int datingOffset);

bool isKnownDateFormat(int formatCode);

// --- Captions ------------------------------------------------------------
// Entry of the format list for a code ("dd.mm.yyyy" ...), empty for an
// unknown code.
QString dateFormatEntry(int formatCode);
// Index of the format list entry for a code, -1 for an unknown code.
int dateFormatIndex(int formatCode);
// Code of a format list entry; entries outside the list give code 1.
int dateFormatCodeAt(int index);
// Text shown for a change mode: its entry of the change-mode list `entries`
// (the list's items in the language in force, entry index = mode) for
// 0 ... 3, the weekday's name for the single-day modes 4 ... 10 (which the
// list does not offer), and entry 0 for any other value.
QString changeModeEntry(int changeMode, const QStringList &entries);

} // namespace tamrix
