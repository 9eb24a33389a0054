/*
 * Finds the program's folder through the /proc link and ends the process without cleanup.
 */
#include "platform/process.h"

#include <cstdlib>
#include <system_error>

namespace vorrak::platform {

std::filesystem::path programFolder(char const* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    if (argv0 == nullptr) return {};
    // A bare name such as "game" has no parent, which gives an empty path.
    return std::filesystem::path(argv0).parent_path();
}

void panicExit(int code) { std::_Exit(code); }

}  // namespace vorrak::platform
