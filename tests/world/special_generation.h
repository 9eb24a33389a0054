// Building one level of a special dungeon kind for the generator tests: the
// level made as the running game makes it (side depth + 9) and its saved bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/random.h"
#include "generation_support.h"
#include "level_support.h"
#include "support/record_support.h"
#include "world/level_generator.h"

namespace vorrak::testing {

inline std::unique_ptr<Level> generateKind(uint8_t kind, uint64_t seed, uint8_t depth, RecordingPopulator& populator) {
    loadTileKinds();
    globalRandom.seed(seed);
    auto level = std::make_unique<Level>(1, kind, static_cast<int16_t>(depth + 9), depth);
    LevelGenerator::getGenerator(kind).generate(*level, populator);
    return level;
}

// The level's saved record, as the save file holds it.
inline std::string levelBytes(Level const& level) {
    return recordBytes([&](serialization::FileOutputStream& stream) { level.serialize(stream); });
}

}  // namespace vorrak::testing
