// Crash-safe replacement of a file: every file of the player (setup.ini, saves,
// highscores, templates, PNG images) is written through this, so a crash, a full
// disk or power loss leaves either the old file or the new one, never a torn one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vorrak::platform {

// Writes `bytes` to a temporary file of this write alone ("<path>.tmp.XXXXXX")
// in the target's own folder, checks every write, fsyncs the file, renames it
// over `path` and fsyncs the folder. Writers of one path on several threads
// never touch each other's temporary file: each sees the truth, and the path
// always holds one whole content (the last renamed). The temporary stays locked
// until it has its final name, and the leftovers of earlier writes of `path`
// that died half-way go first. On failure the temporary file is removed, the
// old file is untouched, false is returned and `error` (when given) receives
// the reason; a file that cannot be closed or a folder that cannot be synced is
// a failure too, although the new content is then already in place.
bool writeFileAtomically(std::filesystem::path const& path, std::string_view bytes,
                         std::string* error = nullptr);
// The same for a content given in parts, written one after the other.
bool writeFileAtomically(std::filesystem::path const& path, std::span<std::string_view const> parts,
                         std::string* error = nullptr);

// Removes the temporary files ("<path>.tmp.XXXXXX", plain files only) that
// writes of `path` killed half-way left behind; returns how many went. Safe at
// any moment: a temporary a live write holds (in this process or another) stays.
int removeLeftoverTemporaries(std::filesystem::path const& path);
// The same for every file of `folder` whose name `ofTarget` accepts (the name
// the temporary was to become, as "screenshot_....png").
int removeLeftoverTemporaries(std::filesystem::path const& folder,
                              std::function<bool(std::string_view target)> const& ofTarget);

// Reads the whole file into `bytes` with one open and as few reads as the
// system allows; false (with the reason in `error`) when it cannot be opened
// or read, or holds more than `maxSize` bytes. With `keep`, only the first
// `keep` bytes are read (all of a shorter file); the size check still counts
// the whole file.
bool readFile(std::filesystem::path const& path, size_t maxSize, std::string& bytes, std::string* error = nullptr,
              size_t keep = SIZE_MAX);

namespace testing {
// Stands in for flock(2) in the writes and sweeps above (nullptr: the system's
// own again), as a file system without locks answers them.
using FileLock = int (*)(int fd, int operation);
void setFileLock(FileLock lock);
}  // namespace testing

}  // namespace vorrak::platform
