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

namespace {

// The length of the well-formed UTF-8 character at the start of `text` that a
// terminal shows as text, or 0: a stray or overlong byte, a surrogate, a code
// past U+10FFFF, a character cut short, or a C1 control (U+0080 to U+009F,
// which some terminals obey as escape sequences).
size_t shownCharacterLength(std::string_view text) {
    auto const byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(0);
    size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    char32_t const least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code <= 0x9F) return 0;
    return length;
}

}  // namespace

std::string logExcerpt(std::string_view text, size_t limit) {
    std::string shown;
    size_t at = 0;
    while (at < text.size()) {
        unsigned char const c = static_cast<unsigned char>(text[at]);
        size_t const length = c >= 0x80 ? shownCharacterLength(text.substr(at)) : 1;
        if (at + std::max<size_t>(length, 1) > limit) break;
        if (length > 1) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        if (c == '\\') {
            shown += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            shown += fmt::format("\\x{:02x}", c);
        } else {
            shown += char(c);
        }
        ++at;
    }
    if (at < text.size()) shown += fmt::format("... ({} bytes)", text.size());
    return shown;
}

bool FileWarnings::admit(std::string_view key) {
    auto entry = std::find_if(kinds.begin(), kinds.end(), [&](auto const& k) { return k.first == key; });
    if (entry == kinds.end()) entry = kinds.insert(kinds.end(), {std::string(key), 0});
    if (++entry->second <= shownPerKind) return true;
    ++heldBack;
    return false;
}

void FileWarnings::finish() {
    if (heldBack > 0) writeLogf(LogLevel::WARNING, "{} more warnings about {} not shown", heldBack, logExcerpt(file, logPathLimit));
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
