#pragma once
// The program's name and version, shown in logs, the User-Agent, queue files
// and the About box.

inline constexpr const char* kProductName = "Halvo";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionRelease = 0;
inline constexpr int kVersionBuild = 157;
