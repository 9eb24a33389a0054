// Crash-safe replacement of a file: every file of the player (setup.ini, saves,
// highscores, templates, PNG images) is written through this, so a crash, a full
// disk or power loss leaves either the old file or the new one, never a torn one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorrak::platform {

// Writes `bytes` to "<path>.tmp" in the target's own folder, checks every write,
// fsyncs the file, renames it over `path` and fsyncs the folder. On failure the
// temporary file is removed, the old file is untouched, false is returned and
// `error` (when given) receives the reason.
bool writeFileAtomically(std::filesystem::path const& path, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace vorrak::platform
