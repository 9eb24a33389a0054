/*
 * Chooses a per-user lock file and takes a non-blocking flock on it, held through the open
 * descriptor.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace vorrak::platform {

std::filesystem::path defaultInstanceLockPath() {
    std::filesystem::path folder;
    // A variable that is set but empty counts as unset.
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec);
        if (ec) folder = "/tmp";
    }
    return folder / ("vorrak-" + std::to_string(getuid()) + ".lock");
}

bool acquireSingleInstance(std::filesystem::path const& lockPath) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno. Only EWOULDBLOCK means another holder; after
        // other lock failures the game still starts.
        bool const heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    // Deliberately never closed: the descriptor carries the lock until exit.
    return true;
}

}  // namespace vorrak::platform
