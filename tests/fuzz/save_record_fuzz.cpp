// Feeds arbitrary bytes to the readers of the save header and of the highscore
// list "index.data". Every input must be refused or read without a crash,
// undefined behaviour or a huge allocation. What reads back valid must write
// bytes that read into the same again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/highscore.h"
#include "game/save_game_header.h"
#include "game/serialization.h"

namespace {

// The folder the fuzzed headers belong to; the seeds carry its identifier.
constexpr char folder[] = "saves/000102030405060708090a0b0c0d0e0f";

std::string record(vorrak::serialization::Serializable const& object) {
    vorrak::serialization::FileOutputStream stream("");
    stream.writeSerializable(object);
    stream.discard();
    return std::string(stream.bytes());
}

void fuzzHeader(std::string const& bytes) {
    auto stream = FileInputStream::fromBytes(bytes);
    vorrak::savegame::SaveGameHeader header(folder, *stream);
    if (!header.isValid()) return;
    std::string const first = record(header);
    auto again = FileInputStream::fromBytes(first);
    vorrak::savegame::SaveGameHeader reread(folder, *again);
    if (!reread.isValid() || record(reread) != first) std::abort();
}

void fuzzHighscores(std::string const& bytes) {
    auto stream = FileInputStream::fromBytes(bytes);
    auto const list = vorrak::highscore::readHighscores(*stream);
    if (list.size() > 0xFFFF) std::abort();
    std::string const first = vorrak::highscore::highscoreBytes(list);
    auto again = FileInputStream::fromBytes(first);
    if (vorrak::highscore::readHighscores(*again) != list) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    fuzzHeader(bytes);
    fuzzHighscores(bytes);
    return 0;
}
