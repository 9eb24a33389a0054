// Prints one hash per dungeon kind over many seeds and depths: the saved bytes
// of every generated level, and the same level again after a few monster
// passes with heroes on it, together with the random generator's state. Run it
// before and after a change that must not change what a seed makes, and
// compare the two outputs line by line. Arguments: the seeds per depth (6)
// and the monster passes of each played level (12).
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "creatures/monster_profile.h"
#include "creatures/running_game_seam.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item_kinds.h"
#include "monster_pass_heroes.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"

namespace {

// FNV-1a over 64 bits.
struct LevelHashesDigest {
    uint64_t value = 14695981039346656037ull;
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) value = (value ^ c) * 1099511628211ull;
    }
    void add(uint64_t word) {
        for (int i = 0; i < 8; ++i) value = (value ^ ((word >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
};

void addLevel(LevelHashesDigest& digest, Level const& level) {
    vorrak::serialization::FileOutputStream stream("");
    level.serialize(stream);
    stream.discard();
    digest.add(stream.bytes());
    for (uint64_t word : globalRandom.state()) digest.add(word);
}

}  // namespace

int main(int argc, char** argv) {
    int const seeds = argc > 1 ? std::atoi(argv[1]) : 6;
    // More passes show a level played for a while, its crowd grown by the
    // leaders' calls and the clones (200 passes take minutes over all kinds).
    int const passes = argc > 2 ? std::atoi(argv[2]) : 12;
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    vorrak::bench::MonsterPassHeroes heroes;
    uint8_t const depths[] = {1, 2, 7, 20, 45, 80, 120, 150, 200, 250};
    for (uint8_t kind = 0; kind < 16; ++kind) {
        LevelHashesDigest generated, played;
        for (uint8_t depth : depths) {
            for (int seed = 0; seed < seeds; ++seed) {
                // A fresh game holds the level, so that its monsters find it.
                SaveGame::setCurrent(std::make_unique<SaveGame>());
                globalRandom.seed(uint64_t(seed) * 1000 + depth);
                auto made = std::make_unique<Level>(1, kind, static_cast<int16_t>(depth + 9), depth);
                vorrak::LevelGenerator::getGenerator(kind).generate(*made);
                Level& level = *made;
                SaveGame::getCurrent()->addLevel(std::move(made));
                addLevel(generated, level);
                if (depth < 45 && seed % 2 == 1) continue;
                // The heroes stand at the entrance and near the exit.
                heroes.list.clear();
                for (Position2D<short> p : {level.getEntrance(), level.getExit()}) {
                    auto hero = std::make_shared<vorrak::bench::MonsterPassHero>(false);
                    hero->setHitPoints(30000);
                    hero->setPosition(p, 1);
                    heroes.list.push_back(hero);
                }
                vorrak::Creatures::RunningGameSeam::setCurrent(&heroes);
                for (int pass = 0; pass < passes; ++pass) {
                    level.processMonsterTurns();
                    quiet.clear();
                }
                vorrak::Creatures::RunningGameSeam::setCurrent(nullptr);
                quiet.clear();
                addLevel(played, level);
                for (auto const& hero : heroes.list) {
                    played.add(uint64_t(hero->getHitPoints()));
                    played.add(uint64_t(hero->getPosition().x) << 16 | uint64_t(uint16_t(hero->getPosition().y)));
                }
                SaveGame::setCurrent(nullptr);
            }
        }
        fmt::print("kind {:2}: generated {:016x} played {:016x}\n", kind, generated.value, played.value);
    }
    return 0;
}
