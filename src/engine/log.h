// The one diagnostic log: console (coloured by level), "log.txt", and a message
// box for errors. Texts are plain English, never translated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

enum class LogLevel : uint8_t { ERROR = 0, WARNING = 1, INFO = 2, DEBUG = 3 };

// Opens "log.txt" in the working directory for appending and writes the run's
// header line. Without it (or if the file cannot be opened) lines reach the console only.
void openLog();

// Writes one line "LEVEL: message\n" to the console and the log file; an ERROR
// also shows a blocking box titled "Vorrak Error". Callable from any thread.
void writeLog(LogLevel level, std::string const& message);

// A warning without values: the text goes through fmt once, so "{{" becomes "{".
void logWarning(fmt::string_view text);

// Formats a diagnostic text (checked at compile time) and logs it.
template <typename... Args>
void writeLogf(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    writeLog(level, fmt::format(format, std::forward<Args>(args)...));
}

namespace vorrak::testing {
// Test seam: every logged line is also handed to this observer (empty to stop).
using LogObserver = std::function<void(LogLevel, std::string const&)>;
void setLogObserver(LogObserver observer);
}  // namespace vorrak::testing
