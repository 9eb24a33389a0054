// One full round of the turn loop: one hero on a 161 x 161 level of 300
// monsters spends its energy, the level's monsters take their pass, the hero's
// energy comes back and it is current again. Headless (the quiet presentation),
// the save hook off. Until the monsters' own behaviour is in, their pass is the
// tick of their effects (Creature::takeTurn), as the level would run it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace {

struct BenchHero : vorrak::Creatures::PlayableCharacter {
    BenchHero() : PlayableCharacter(GameObject::PLAYER) {
        hitPoints = 100;
        baseAttributes.fill(10);
    }
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {1, 4}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return 1; }
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }
    void spend() { energy = 0; }
    std::string name = "Hero";
};

// The monsters' pass: every monster on the level takes its turn.
struct MonsterPass : vorrak::savegame::RunningGameHooks {
    void processMonsterTurns(Level& level) override {
        for (auto& column : level.getMonsterGrid())
            for (auto& monster : column)
                if (monster) monster->takeTurn();
    }
};

void BM_TurnLoopRound(benchmark::State& state) {
    initializeAttributes();
    initializeTraits();
    TileKind::initializeTiles();
    vorrak::ScopedQuietPresentation quiet;
    MonsterPass pass;
    vorrak::savegame::RunningGameHooks::install(&pass);

    SaveGame::setCurrent(std::make_unique<SaveGame>());
    SaveGame& game = *SaveGame::getCurrent();
    game.addLevel(std::make_unique<Level>(1, 0, 161, 150));
    Level& level = *game.getLevel(1);
    globalRandom.seed(300);
    for (int placed = 0; placed < 300;) {
        short const x = short(globalRandom.uniformInt(1, 159));
        short const y = short(globalRandom.uniformInt(1, 159));
        if (!level.isMonsterCellEmpty(x, y)) continue;
        auto monster = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::Enum(1 + placed % 50));
        monster->setPosition({x, y}, 1);
        level.placeMonster({x, y}, monster);
        ++placed;
    }
    auto hero = std::make_shared<BenchHero>();
    hero->setPosition({80, 80}, 1);
    game.setCurrentPlayer(hero);

    for (auto _ : state) {
        hero->spend();
        game.endTurn();
        benchmark::DoNotOptimize(hero->getEnergy());
    }
    vorrak::savegame::RunningGameHooks::install(nullptr);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_TurnLoopRound)->Unit(benchmark::kMicrosecond);

}  // namespace
