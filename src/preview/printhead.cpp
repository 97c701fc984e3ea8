/*
 * Maps resolution entries to their texts and decides whether the head prints a dot. Only the
 * parity of the dot row (which head row) and the parity of the column matter.
 */
#include "preview/printhead.h"

namespace tamrix::preview {

QString resolutionText(int entry)
{
    static const char *const texts[kResolutionCount] = {
        "300x300 DPI (R1+R2)",
        "300x150 DPI (R1)",
        "300x150 DPI (R2)",
        "150x300 DPI (R1+R2)",
        "150x150 DPI (R1)",
        "150x150 DPI (R2)",
        "0 DPI",
    };
    // Entries outside the table give an empty string.
    if (entry < 0 || entry >= kResolutionCount)
        return {};
    return QString::fromLatin1(texts[entry]);
}

bool headPrints(int entry, int row, int column)
{
    const bool r1 = row % 2 == 0;
    const bool evenColumn = column % 2 == 0;
    switch (entry) {
    case 0: return true;
    case 1: return r1;
    case 2: return !r1;
    // For example, entry 4 prints (column 4, row 2) but not column 5 or row 3; entry 6 falls to
    // default and prints nothing.
    case 3: return evenColumn;
    case 4: return r1 && evenColumn;
    case 5: return !r1 && evenColumn;
    default: return false;
    }
}

} // namespace tamrix::preview
