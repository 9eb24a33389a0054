// A running game for monster tests: one level in a current SaveGame, and the
// answers the creature rules and the level's monster operations ask of the game
// (playable characters, extinct kinds, the temporal rift, the current player).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "game/save_game.h"
#include "support/running_game_stand_in.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/level_support.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

struct FakeMonsterGame : RunningGameStandIn, world::LevelGameSeam {
    FakeMonsterGame() { LevelGameSeam::setCurrent(this); }
    ~FakeMonsterGame() override { LevelGameSeam::setCurrent(nullptr); }

    // The level's side.
    bool isExtinct(Creatures::MonsterID::Enum id) const override { return extinct.count(id) != 0; }
    std::vector<std::shared_ptr<Creatures::Monster>>& getTemporalRiftMonsters() override { return rift; }
    std::shared_ptr<Creatures::Creature> getCurrentPlayer() const override {
        return characters.empty() ? nullptr : characters.front();
    }
    bool fasterAnimations() const override { return faster; }

    std::set<Creatures::MonsterID::Enum> extinct;
    std::vector<std::shared_ptr<Creatures::Monster>> rift;
    bool faster = false;
};

// Makes a SaveGame current with one level of the given size (id 1): walls on
// the outer ring, floor inside. The game is dropped again on destruction.
struct CurrentLevel {
    explicit CurrentLevel(int16_t size, uint8_t depth = 5, bool wrapping = false) {
        loadTileKinds();
        loadMonsters();
        auto game = std::make_unique<SaveGame>();
        namespace bg = level::tiles::bg;
        auto made = std::make_unique<Level>(1, dungeon::ARCHPIELGO, size, depth);
        made->setWrapping(wrapping);
        for (int x = 0; x < size; ++x) {
            for (int y = 0; y < size; ++y) {
                bool const edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                made->getTileXY(x, y).background = edge ? bg::BRICKWALL : bg::FLOOR_DIRT;
            }
        }
        level = made.get();
        game->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(game));
    }
    ~CurrentLevel() { SaveGame::setCurrent(nullptr); }
    CurrentLevel(CurrentLevel const&) = delete;
    CurrentLevel& operator=(CurrentLevel const&) = delete;

    Level* operator->() const { return level; }
    Level& operator*() const { return *level; }

    Level* level = nullptr;
};

}  // namespace vorrak::testing
