// One copy of the game per user: an exclusive lock on a per-user lock file,
// held for the life of the process (the OS drops it when the process ends).
#pragma once

#include <filesystem>

namespace vorrak::platform {

// The lock file: "vorrak-<uid>.lock" under XDG_RUNTIME_DIR, else the temp folder.
std::filesystem::path defaultInstanceLockPath();

// True unless another process holds the lock. Also true when the lock file
// cannot be created at all: a broken temp folder must not keep the game from starting.
// The first successful call keeps its lock until the process ends.
bool acquireSingleInstance(std::filesystem::path const& lockPath);

}  // namespace vorrak::platform
