/*
 * Turns a finished run into a leaderboard request and judges the answer. submitHighscore first
 * checks the trait cost and the settings, then builds the JSON, its CRC and the scrambled body,
 * each from the step before, and hands the request to http::exchange. The CRC's decimal text
 * serves twice, as a header and as the start of the scrambling key, so both must come from the
 * same JSON text. No state is kept between calls.
 */
#include "game/highscore_upload.h"

#include <algorithm>
#include <array>

#include <SDL_platform.h>
#include <fmt/format.h>

#include "creatures/trait_table.h"
#include "engine/log.h"
#include "engine/startup.h"
#include "game/http_exchange.h"

namespace vorrak::highscore {
namespace {

// Built at compile time: entry n is what eight single-bit steps make of the byte n, so crc32 can
// take a whole byte at once. For n = 128, seven shifts give 1 and the eighth step gives
// 0xEDB88320.
constexpr std::array<uint32_t, 256> crcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::string traitItems(QuestLog const& run) {
    std::string items;
    for (TraitID::Enum trait : run.getTraits()) {
        if (!items.empty()) items += ',';
        // White stays when the trait's type has no colour of its own or the ID lies beyond
        // traitDefinitions.
        graphics::Colour colour{255, 255, 255};
        if (trait < TraitID::COUNT) {
            if (auto const* group = getTraitTypeColour(traitDefinitions[trait].getType())) colour = *group;
        }
        items += fmt::format("{}:{}:{}:{}", traitIDNames[trait], colour.r, colour.g, colour.b);
    }
    return items;
}

}  // namespace

std::string escapeJson(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below; unsigned it is 195.
        auto const byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20) {
            escaped += fmt::format("\\u{:04x}", byte);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string highscoreJson(QuestLog const& run) {
    // Computed once, so that the score and the rank derived from it agree.
    int32_t const score = run.computeScore();
    std::pair<char const*, std::string> const fields[] = {
        {"game_version", fmt::format("{}.{}.{}", versionMajor, versionMinor, versionPatch)},
        {"uuid", run.getUUID().toString()},
        {"score", std::to_string(score)},
        {"comment", run.getComment()},
        {"rod", run.getEndReason()},
        {"name", run.getName()},
        {"staff_pieces_found", std::to_string(run.getCounter(QuestLog::STAFF_PIECES_FOUND))},
        {"levels_gained", std::to_string(run.getCounter(QuestLog::LEVELS_GAINED))},
        {"turns_survived", std::to_string(run.getCounter(QuestLog::TURNS_SURVIVED))},
        {"monsters_destroyed", std::to_string(run.getCounter(QuestLog::MONSTERS_DEFEATED))},
        {"gold_found", std::to_string(run.getCounter(QuestLog::TOTAL_GOLD_FOUND))},
        {"dungeon_level", std::to_string(run.getCounter(QuestLog::DEEPEST_DUNGEON_LEVEL))},
        {"rank", std::string(QuestLog::rankName(score))},
        {"os", SDL_GetPlatform()},
        {"nr_of_players", std::to_string(run.getPlayerCount())},
        {"traits", traitItems(run)},
    };
    std::string json = "{";
    for (auto const& [name, value] : fields) {
        // The opening brace is one character, so a longer text means a field already stands before
        // this one.
        if (json.size() > 1) json += ", ";
        json += fmt::format("\"{}\": \"{}\"", name, escapeJson(value));
    }
    json += '}';
    return json;
}

// The low byte of the running value, mixed with the input byte, picks the table entry, and the
// other bits move down by eight. Empty input gives 0, and "123456789" gives 0xCBF43926.
uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) crc = crcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// With the text "ABC" and the key "12", 0x41 ^ 0x31, 0x42 ^ 0x32 and 0x43 ^ 0x31 give "707072":
// the key starts over at the third byte. The same XOR applied again restores the text.
std::string scrambleToHex(std::string_view text, std::string_view key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (size_t j = 0; j < text.size(); ++j) {
        // The test for an empty key comes before the modulo, which would otherwise divide by zero;
        // the text then becomes plain hexadecimal.
        auto const byte = static_cast<unsigned char>(text[j] ^ (key.empty() ? 0 : key[j % key.size()]));
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

int64_t traitCost(QuestLog const& run) {
    auto const& traits = run.getTraits();
    // Earlier versions recorded the four element schools that ELEMENTAL_MASTERY
    // implies as traits of their own. No hero can choose them beside it (they
    // exclude each other), so beside it they are the implied ones and cost
    // nothing: such a run, still owed, is sent like any other.
    bool const mastery = std::find(traits.begin(), traits.end(), TraitID::ELEMENTAL_MASTERY) != traits.end();
    int64_t sum = 0;
    for (TraitID::Enum trait : traits) {
        if (trait >= TraitID::COUNT) continue;
        // Relies on the four schools standing next to each other in the enum, from AIR_MAGIC to
        // WATER_MAGIC.
        if (mastery && trait >= TraitID::AIR_MAGIC && trait <= TraitID::WATER_MAGIC) continue;
        sum += traitDefinitions[trait].getCost();
    }
    return sum;
}

bool withinTraitLimit(QuestLog const& run) { return traitCost(run) <= maxTraitCost; }

bool submitHighscore(QuestLog const& run, std::atomic<bool> const* stop) {
    return submitHighscore(run, ServerSettings::load(), stop);
}

bool submitHighscore(QuestLog const& run, ServerSettings const& settings, std::atomic<bool> const* stop) {
    if (!withinTraitLimit(run)) {
        writeLog(LogLevel::WARNING, "Failed to upload highscore (error 14)");
        return false;
    }
    if (!settings.hasServer() || settings.highscoreKey.empty()) {
        writeLog(LogLevel::WARNING, "Failed to upload highscore (no server configured)");
        return false;
    }
    std::string const json = highscoreJson(run);
    std::string const crc = std::to_string(crc32(json));

    http::Request request;
    request.method = "POST";
    request.path = "/submitHighscore";
    request.headers = {{"key", crc}};
    request.contentType = "application/octet-stream";
    // The key is the CRC text followed by the configured key: "1234" and "abc" make "1234abc". The
    // CRC covers the plain JSON, so it has to be taken before the scrambling.
    request.body = scrambleToHex(json, crc + settings.highscoreKey);
    request.writeTimeout = std::chrono::seconds(3);
    request.readTimeout = std::chrono::seconds(5);
    // The read and write limits bound single waits; this one bounds the exchange as a whole,
    // redirections included.
    request.wholeTimeout = uploadTimeout;
    request.stop = stop;

    auto const answer = http::exchange(settings, request);
    // No answer does not prove that the server missed the run. The result is still false, so the
    // pending mark stays and a retry sends the run again under the same UUID.
    if (!answer) {
        writeLog(LogLevel::WARNING, "Failed to upload highscore (server is not responding)");
        return false;
    }
    // A redirection that http::exchange declined to follow also ends here, with its 3xx status.
    if (answer->status != 200) {
        writeLogf(LogLevel::WARNING, "Failed to upload highscore {} ({})", answer->status, logExcerpt(answer->body));
        return false;
    }
    if (answer->bodyCut) {
        writeLogf(LogLevel::WARNING, "Answer of the leaderboard longer than {} bytes; the rest was not read",
                  http::maxBodySize);
    }
    writeLog(LogLevel::INFO, "Submitted highscore to the leaderboards!");
    return true;
}

}  // namespace vorrak::highscore
