#pragma once
// What makes a print text impossible to send, found before the printer is
// touched: the printer dates one object per slot, counts a print text's
// columns in 16 bits and holds a date strip of 490 dots.
#include "model/printtext.h"

#include <QString>

namespace tamrix {

// Largest number of columns (12 per mm) the printer stores as a total length.
inline constexpr int kMaxTotalColumns = PrintParameters::kMaxTotalColumns;

// Total length of a print text in printer columns, without 16-bit wrap-around.
int totalColumns(const PrintParameters &parameters);

// Why a print text cannot be sent, as data: the kind, the value found and
// the printer's limit (date objects, millimetres of total length, dots of
// the date digits; for NotLoaded the value is the PrintText::FileLoad).
struct TransferRefusal {
    enum class Kind {
        None,
        NotLoaded, // it stands empty for a file of its group that did not load
        SeveralDates,
        TooLong,
        DateTooWide
    };
    Kind kind = Kind::None;
    int value = 0;
    int limit = 0;
};
TransferRefusal transferRefusalOf(const PrintText &text);

// Why the print text cannot be sent, or an empty string when it can.
QString transferRefusal(const PrintText &text);

} // namespace tamrix
