// One full round of the turn loop: one hero on a 161 x 161 level of 300
// monsters spends its energy, the level's monsters take their pass, the hero's
// energy comes back and it is current again. Headless (the quiet presentation),
// the save hook off (nothing is written, no save folder is made). The monsters'
// pass is their own turn (Monster::takeTurn) as the level would run it; only
// kinds that neither clone nor call followers are placed, so the level holds
// the same 300 monsters in every round and rounds compare between runs. The
// hero is healed each round so the loop never stops at a dead party.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "world/dungeon_kind.h"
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
    void spend() {
        energy = 0;
        hitPoints = 100;
    }
    std::string name = "Hero";
};

// The monsters' pass: every monster on the level takes its turn.
struct MonsterPass : vorrak::savegame::RunningGameHooks {
    void processMonsterTurns(Level& level) override {
        for (auto& column : level.getMonsterGrid())
            for (auto& monster : column)
                if (monster) monster->takeTurn();
    }
    void save(SaveGame&) override {}
    // Nothing else of the running game happens in these rounds.
    using PC = vorrak::Creatures::PlayableCharacter;
    bool hasVisitedLevel(PC&, uint16_t) override { return true; }
    void addVisitedLevel(PC&, uint16_t) override {}
    void gainLevel(PC&) override {}
    void resetLevelLimits(PC&) override {}
    vorrak::QuestLog* getQuestLog(PC&) override { return nullptr; }
    uint8_t getSummonType(PC const&) override { return 255; }
    void spawnSummonParticle(PC&) override {}
    void pushCharacterSheet(PC&) override {}
    void pushMerchantScreen(PC&, uint16_t) override {}
    void pushLevelModifiers(Level&) override {}
    void showDeathScreen(vorrak::Creatures::Creature&) override {}
};

// The first kinds from 1 up whose monsters neither clone nor call followers.
std::vector<vorrak::Creatures::MonsterID::Enum> steadyKinds(size_t wanted) {
    using vorrak::Creatures::MonsterID;
    std::vector<MonsterID::Enum> kinds;
    for (uint16_t id = 1; id < MonsterID::COUNT && kinds.size() < wanted; ++id) {
        vorrak::Creatures::Monster const probe(MonsterID::Enum{id});
        if (probe.getTraitLevel(TraitID::MONSTER_CLONE) == 0 && probe.getTraitLevel(TraitID::MONSTER_LEADER) == 0)
            kinds.push_back(MonsterID::Enum{id});
    }
    return kinds;
}

void BM_TurnLoopRound(benchmark::State& state) {
    initializeAttributes();
    initializeTraits();
    TileKind::initializeTiles();
    // The monsters' kinds (traits, abilities) whatever other benchmarks ran first.
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    MonsterPass pass;
    vorrak::savegame::RunningGameHooks::install(&pass);

    SaveGame::setCurrent(std::make_unique<SaveGame>());
    SaveGame& game = *SaveGame::getCurrent();
    game.addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 161, 150));
    Level& level = *game.getLevel(1);
    auto const kinds = steadyKinds(50);
    globalRandom.seed(300);
    for (int placed = 0; placed < 300;) {
        short const x = short(globalRandom.uniformInt(1, 159));
        short const y = short(globalRandom.uniformInt(1, 159));
        if (!level.isMonsterCellEmpty(x, y)) continue;
        auto monster = std::make_shared<vorrak::Creatures::Monster>(kinds[size_t(placed) % kinds.size()]);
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
    size_t monsters = 0;
    for (auto& column : level.getMonsterGrid())
        for (auto& monster : column) monsters += monster ? 1 : 0;
    state.counters["monsters"] = double(monsters);
    vorrak::savegame::RunningGameHooks::install(nullptr);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_TurnLoopRound)->Unit(benchmark::kMicrosecond);

}  // namespace
