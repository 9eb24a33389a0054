#include "engine/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include <fmt/chrono.h>

#include "engine/frame_lock.h"
#include "platform/message_box.h"

namespace {

std::atomic<std::FILE*> logFile{nullptr};

std::mutex observerMutex;
vorrak::testing::LogObserver observer;

struct LevelStyle {
    char const* prefix;
    char const* colour;
};

constexpr LevelStyle levelStyles[] = {
    {"ERROR: ", "\033[31m"},
    {"WARNING: ", "\033[33m"},
    {"INFO: ", "\033[37m"},
    {"DEBUG: ", "\033[34m"},
};

}  // namespace

void openLog() {
    std::FILE* file = std::fopen("log.txt", "a");
    if (file == nullptr) return;
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    fmt::print(file, "\n\n==Started new log {:%Y-%m-%d %H:%M:%S}==\n", fmt::localtime(now));
    std::fflush(file);
    std::FILE* previous = logFile.exchange(file);
    if (previous) std::fclose(previous);
}

void writeLog(LogLevel level, std::string const& message) {
    auto index = static_cast<size_t>(level);
    if (index >= std::size(levelStyles)) return;
    LevelStyle const& style = levelStyles[index];

    std::string line = std::string(style.prefix) + message + "\n";
    // One write per destination keeps lines of different threads whole.
    std::string console = std::string(style.colour) + line + "\033[0m";
    std::fwrite(console.data(), 1, console.size(), stdout);
    std::fflush(stdout);

    if (std::FILE* file = logFile.load()) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fflush(file);
    }

    {
        std::lock_guard lock(observerMutex);
        if (observer) observer(level, message);
    }

    if (level == LogLevel::ERROR) {
        // A modal box is a blocking wait: the frame lock is let go meanwhile so the
        // window keeps drawing (an ERROR is therefore never logged under a leaf lock).
        vorrak::waitUnlocked(
            [&] { vorrak::platform::showSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vorrak Error", message); });
    }
}

std::string logExcerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return fmt::format("{}... ({} bytes)", text.substr(0, length), text.size());
}

bool FileWarnings::admit(std::string_view key) {
    auto entry = std::find_if(kinds.begin(), kinds.end(), [&](auto const& k) { return k.first == key; });
    if (entry == kinds.end()) entry = kinds.insert(kinds.end(), {std::string(key), 0});
    if (++entry->second <= shownPerKind) return true;
    ++heldBack;
    return false;
}

void FileWarnings::finish() {
    if (heldBack > 0) writeLogf(LogLevel::WARNING, "{} more warnings about {} not shown", heldBack, file);
    heldBack = 0;
}

void logWarning(fmt::string_view text) {
    writeLog(LogLevel::WARNING, fmt::format(fmt::runtime(text)));
}

namespace vorrak::testing {
void setLogObserver(LogObserver newObserver) {
    std::lock_guard lock(observerMutex);
    observer = std::move(newObserver);
}
}  // namespace vorrak::testing
