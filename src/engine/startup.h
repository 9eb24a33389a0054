// The whole life of the program: start-up, the frame loop and shutdown.
#pragma once

namespace vorrak {

// The game version, shown and logged as "{}.{}.{}".
inline constexpr int versionMajor = VORRAK_VERSION_MAJOR;
inline constexpr int versionMinor = VORRAK_VERSION_MINOR;
inline constexpr int versionPatch = VORRAK_VERSION_PATCH;

int runGame(int argc, char* argv[]);

}  // namespace vorrak
