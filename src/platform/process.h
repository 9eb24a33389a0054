// Stand-ins for the few process-level services the game needs from the OS.
#pragma once

#include <filesystem>
#include <string>

namespace vorrak::platform {

// The folder holding the running executable (from /proc/self/exe, since argv[0]
// may be a bare name); falls back to the parent of argv0 when that is unknown.
std::filesystem::path programFolder(char const* argv0);

// Ends the process at once with the given code: no destructors, no flushing of
// anything but what the OS does itself.
[[noreturn]] void panicExit(int code);

}  // namespace vorrak::platform
