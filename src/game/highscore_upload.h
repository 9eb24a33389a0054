// Sending a finished run to the leaderboard: a one-line JSON text of the run,
// sealed with its CRC-32 and scrambled with a key derived from it, POSTed as
// hexadecimal to "/submitHighscore" with the CRC in the "key" header.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/quest_log.h"
#include "game/server_settings.h"

namespace vorrak::highscore {

// The most trait points a run the leaderboard accepts may have spent.
inline constexpr int32_t maxTraitCost = 14;
// The longest one upload may take, from the connection to the answer's end.
inline constexpr std::chrono::seconds uploadTimeout{10};

// The run as one line of JSON, every value a quoted, escaped string.
std::string highscoreJson(QuestLog const& run);
// A JSON string's inside: '"' and '\' escaped, bytes below 0x20 as \u00XX,
// everything else (UTF-8 included) as it is.
std::string escapeJson(std::string_view text);
// CRC-32 as zlib computes it (reflected 0xEDB88320, initial and final inversion).
uint32_t crc32(std::string_view bytes);
// Each byte XOR the key text's byte at the same place modulo its length, as
// two lowercase hexadecimal digits.
std::string scrambleToHex(std::string_view text, std::string_view key);
// The sum of the costs of the run's traits.
int64_t traitCost(QuestLog const& run);
// Whether the leaderboard takes the run: its traits cost at most maxTraitCost.
bool withinTraitLimit(QuestLog const& run);

// Sends the run to the server of "server.ini"; true only when it answered 200
// (also when the answer's body was too long to read whole: the server took the
// run, so it is not sent again). Every failure is one warning: too many trait
// points, no server configured, another status, or no answer. The exchange
// ends early, with no answer, once `stop` becomes true.
bool submitHighscore(QuestLog const& run, std::atomic<bool> const* stop = nullptr);
bool submitHighscore(QuestLog const& run, ServerSettings const& settings, std::atomic<bool> const* stop = nullptr);

}  // namespace vorrak::highscore
