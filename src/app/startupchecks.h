#pragma once
// Checks made before the main window is built.
#include <QtGlobal>
#include <cmath>

namespace tamrix {

// All layouts count one screen pixel as one printer dot: the screen's
// logical resolution must be 96 pixels per inch.
inline constexpr int kRequiredDpi = 96;
inline bool isSupportedScreenDpi(qreal logicalDpi)
{
    return std::lround(logicalDpi) == kRequiredDpi;
}

// Exit code of a refused start (second copy, wrong screen setting).
inline constexpr int kStartRefused = -1;

} // namespace tamrix
