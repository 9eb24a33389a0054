// The one diagnostic log: console (coloured by level), "log.txt", and a message
// box for errors. Texts are plain English, never translated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A value from outside the program (a line of a language file or of a settings
// file, a server's answer, a name the player typed, a file's name) as the log
// shows it. At most `limit` bytes of it are quoted, cut between characters and
// followed by "... (N bytes)" when it was longer, so one bad line never floods
// the log. Control bytes, a backslash and bytes that are no well-formed UTF-8
// are written as text ("\x1b", "\\"), so a quoted value can never move the
// cursor of a terminal showing the console or log.txt, nor pass for a byte it
// is not; well-formed UTF-8 characters are quoted as they are.
std::string logExcerpt(std::string_view text, size_t limit = 120);

// The limit for a file's path: the longest the system takes, so a path is
// escaped but never cut.
inline constexpr size_t logPathLimit = 4096;

// The warnings of one outside file: the first few of each kind reach the log,
// the rest are only counted, and the count is logged once when the limiter
// goes (or finish() is called). A kind is the warning's format text.
class FileWarnings {
public:
    static constexpr int shownPerKind = 5;

    explicit FileWarnings(std::string file) : file(std::move(file)) {}
    ~FileWarnings() { finish(); }
    FileWarnings(FileWarnings const&) = delete;
    FileWarnings& operator=(FileWarnings const&) = delete;

    template <typename... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) {
        fmt::string_view const kind = format;
        if (admit(std::string_view(kind.data(), kind.size()))) writeLog(LogLevel::WARNING, fmt::format(format, std::forward<Args>(args)...));
    }
    // A warning already formatted, counted under `kind`.
    void warnText(std::string_view kind, std::string const& text) {
        if (admit(kind)) writeLog(LogLevel::WARNING, text);
    }
    // Logs how many warnings were held back, once.
    void finish();

private:
    bool admit(std::string_view kind);

    std::string file;
    std::vector<std::pair<std::string, int>> kinds;  // few: one per kind of warning
    int heldBack = 0;
};

namespace vorrak::testing {
// Test seam: every logged line is also handed to this observer (empty to stop).
using LogObserver = std::function<void(LogLevel, std::string const&)>;
void setLogObserver(LogObserver observer);
}  // namespace vorrak::testing
