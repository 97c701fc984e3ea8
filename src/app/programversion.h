#pragma once
// The program's version and release as the info window and the reports show
// them.

namespace tamrix {

inline constexpr const char *kProgramVersion = "Tamrix V07.00-8";
inline constexpr const char *kProgramRelease = "30.05.2023 @ 12:00";

} // namespace tamrix
