/*
 * Turns "[KEY]: value" lines into a ServerSettings. Loading starts from the default values and
 * fills one field per known key, so a field no line names keeps its default and a later valid line
 * replaces an earlier one. A line that cannot be used costs a warning and the loop goes on;
 * callers get no error value and learn from hasServer() whether a request makes sense.
 */
#include "game/server_settings.h"

#include <charconv>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/log.h"

namespace vorrak {
namespace {

// A settings file is a few lines; anything larger is not ours.
constexpr std::uintmax_t maxSettingsSize = 1 << 16;

// The result is a view into the given text and must not outlive it; blanks alone give an empty
// view. The file is opened in binary mode, so the '\r' of a "\r\n" line end is still there and is
// removed here.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    size_t const begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    size_t const end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

}  // namespace

ServerSettings ServerSettings::load(std::filesystem::path const& path) {
    ServerSettings settings;
    std::error_code error;
    auto const size = std::filesystem::file_size(path, error);
    std::ifstream file;
    if (!error && size <= maxSettingsSize) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        writeLogf(LogLevel::WARNING, "Unable to read server settings: {}", path.string());
        return settings;
    }
    FileWarnings warnings(path.string());
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(file, rawLine)) {
        ++lineNumber;
        std::string_view const line = trim(rawLine);
        if (line.empty() || line.front() == '#') continue;
        size_t const colon = line.find(':');
        if (colon == std::string_view::npos) {
            warnings.warn("Malformed server setting in line {} of {}", lineNumber, path.string());
            continue;
        }
        std::string_view const key = trim(line.substr(0, colon));
        std::string const value(trim(line.substr(colon + 1)));
        if (key == "[SERVER_HOST]") {
            settings.host = value;
        } else if (key == "[SERVER_PORT]") {
            unsigned port = 0;
            auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The whole value must be a number from 1 to 65535: "80x" stops before the end, "-1"
            // and an empty value do not parse, and 70000 parses but is too large.
            if (code != std::errc() || end != value.data() + value.size() || port == 0 || port > 65535) {
                // Nothing goes to a port nobody meant.
                warnings.warn("Invalid server port in line {} of {}", lineNumber, path.string());
                // Zero also replaces the default 80 or a port from an earlier line, so hasServer()
                // turns false.
                settings.port = 0;
                continue;
            }
            settings.port = static_cast<uint16_t>(port);
        } else if (key == "[HIGHSCORE_KEY]") {
            settings.highscoreKey = value;
        } else if (key == "[DOWNLOAD_URL]") {
            // Handed to the system's browser: only a web address may go there.
            if (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0) {
                warnings.warn("Invalid download address in line {} of {}", lineNumber, path.string());
                continue;
            }
            settings.downloadUrl = value;
        } else {
            warnings.warn("Unknown server setting in line {} of {}", lineNumber, path.string());
        }
    }
    return settings;
}

}  // namespace vorrak
