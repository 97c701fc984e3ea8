#pragma once
// The two-row print head and its reduced resolutions. Row R1 prints the even
// dot rows (0, 2 ... 48), row R2 the odd rows (1, 3 ... 49); R2 runs nine
// columns behind R1. Each resolution entry says which columns each row
// prints.
#include <QString>

namespace tamrix::preview {

inline constexpr int kResolutionCount = 7;
inline constexpr int kFullResolution = 0; // "300x300 DPI (R1+R2)"
inline constexpr int kNoResolution = 6;   // "0 DPI"
inline constexpr int kHeadRowOffset = 9;  // R2 lags R1 by this many columns

// The entry text of resolution entry 0 ... 6 (its German default).
QString resolutionText(int entry);

// Whether the row that prints dot row `row` (even: R1, odd: R2) prints strip
// column `column` at resolution `entry`. Entries outside 0 ... 6 print
// nothing.
bool headPrints(int entry, int row, int column);

// Whether the dot at (x, y) is printed at resolution `entry`; the resolution
// mask covers every dot for which this is false.
inline bool dotPrinted(int entry, int x, int y)
{
    return headPrints(entry, y, x);
}

} // namespace tamrix::preview
