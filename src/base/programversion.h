#pragma once
// The program's version and release as the info window and the reports show
// them, and its release stamp as the update check compares it.
#include <cstdint>

namespace tamrix {

inline constexpr const char *kProgramVersion = "Tamrix V07.00-8";
inline constexpr const char *kProgramRelease = "30.05.2023 @ 12:00";

// The release of a program version: date YYYYMMDD and time HHMM.
struct ReleaseStamp {
    std::uint32_t date = 0;
    std::uint32_t time = 0;
};

// The release of this program.
inline constexpr ReleaseStamp kOwnRelease{20230530, 1200};

} // namespace tamrix
