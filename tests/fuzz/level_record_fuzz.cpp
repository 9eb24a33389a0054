// Feeds arbitrary bytes to the level record reader. Every input must either
// load or end as a corrupt file: no crash, no undefined behaviour, no huge
// allocation. A level that loads must write back to a record that loads and
// writes the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/serialization.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace {
std::string record(Level const& level) {
    vorrak::serialization::FileOutputStream stream("");
    stream.writeSerializable(level);
    stream.discard();
    return std::string(stream.bytes());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    static bool const tilesLoaded = (TileKind::initializeTiles(), true);
    (void)tilesLoaded;
    auto stream = FileInputStream::fromBytes(std::string(reinterpret_cast<char const*>(data), size));
    try {
        Level level(*stream);
        std::string const first = record(level);
        auto again = FileInputStream::fromBytes(first);
        Level reread(*again);
        if (record(reread) != first) std::abort();
    } catch (vorrak::serialization::CorruptFileError const&) {
    }
    return 0;
}
