// A running game for the spell school tests: the game's tables (texts stay
// unloaded, so log lines are compared as their keys format), the answers the
// running game installs, a seeded SaveGame with one open 32 x 32 level and a
// hero on it. Spells are cast through the hero's own
// dispatch by target type (what the play screen's cast runs after the casting
// roll) at an exact power, under a quiet presentation that records the sounds,
// pauses and log lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ability/spell_kinds.h"
#include "creatures/attribute_table.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/hud_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "screens/running_game_answers.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_world.h"

using vorrak::Creatures::SummonType;

namespace vorrak::testing {

class SchoolGame : public ::testing::Test {
protected:
    static constexpr uint8_t FLOOR = 16;
    static constexpr uint8_t WALL = 69;
    static constexpr uint8_t SEA = 5;
    static constexpr short SIZE = 32;
    static constexpr uint64_t SEED = 20261216;

    static void SetUpTestSuite() {
        static bool ready = false;
        if (ready) return;
        ready = true;
        LogCapture quiet;
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
    }

    void SetUp() override { startGame(SEED); }

    void TearDown() override {
        hero.reset();
        SaveGame::setCurrent(nullptr);
        GUI::HudGame::setCurrent(nullptr);
        savegame::RunningGameHooks::install(nullptr);
        items::MerchantDirectory::install(nullptr);
        level::TileWorld::install(nullptr);
    }

    // A fresh game of the seed: floor inside a ring of wall, the hero at (10, 10).
    void startGame(uint64_t seed) {
        hero.reset();
        shown.clear();
        vorrak::screens::installRunningGameAnswers();
        // The game draws its special dungeon kinds before it reseeds the generator.
        globalRandom.seed(seed);
        std::array<uint8_t, 16> id{};
        id[0] = 7;
        auto game = std::make_unique<SaveGame>(vorrak::UUID(id), seed);
        auto made = std::make_unique<Level>(1, 0, SIZE, 1);
        map = made.get();
        for (int x = 0; x < SIZE; ++x)
            for (int y = 0; y < SIZE; ++y) {
                bool const wall = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
                map->getTileXY(x, y) = Tile(wall ? WALL : FLOOR, 0);
            }
        map->getEntrance() = {2, 2};
        map->getExit() = {28, 28};
        game->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(game));
        hero = std::make_shared<vorrak::Creatures::Player>(0);
        hero->getQuestLog().setName("Hero");
        SaveGame::getCurrent()->setCurrentPlayer(hero);
        hero->setPosition({10, 10}, 1);
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        hero->setMana(100);
        shown.clear();
    }

    SaveGame& game() { return *SaveGame::getCurrent(); }
    Level& level() { return *map; }
    Tile& tile(short x, short y) { return map->getTileXY(x, y); }

    // A monster of the creature type that neither resists magic or cold nor
    // dodges, so the framework's rolls never keep the spell from it.
    std::shared_ptr<vorrak::Creatures::Monster> trySpawn(short x, short y, vorrak::Creatures::CreatureType::Enum type,
                                                         int minHitPoints = 1) {
        using namespace vorrak::Creatures;
        for (int id = 1; id < MonsterID::COUNT; ++id) {
            MonsterProfile const profile = MonsterProfile::get(MonsterID::Enum(id));
            if (type != CreatureType::NONE && !profile.isCreatureType(type)) continue;
            if (profile.hasTrait(TraitID::MONSTER_UNIQUE) || profile.hasTrait(TraitID::DODGE)) continue;
            auto monster = map->spawnMonster(x, y, MonsterID::Enum(id), false);
            if (!monster) continue;
            if (monster->getResistance(DamageType::MAGIC) <= 0.0f && monster->getResistance(DamageType::COLD) <= 0.0f &&
                monster->getHitPoints() >= minHitPoints && monster->isAlive())
                return monster;
            map->removeMonster(*monster);
        }
        return nullptr;
    }
    std::shared_ptr<vorrak::Creatures::Monster> spawn(short x, short y, vorrak::Creatures::CreatureType::Enum type,
                                                      int minHitPoints = 1) {
        auto monster = trySpawn(x, y, type, minHitPoints);
        if (!monster) ADD_FAILURE() << "no plain monster of type " << int(type);
        return monster;
    }

    // The hero casts the spell at the tile (or the item) with the power; true
    // when the spell took place.
    bool cast(vorrak::ability::SpellID::Enum id, int power, Position2D<short> target = {10, 10},
              std::shared_ptr<Item> item = nullptr) {
        return castBy(*hero, id, power, target, std::move(item));
    }
    bool castBy(vorrak::Creatures::PlayableCharacter& caster, vorrak::ability::SpellID::Enum id, int power,
                Position2D<short> target, std::shared_ptr<Item> item = nullptr) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
        EXPECT_NE(profile, nullptr);
        return profile && caster.castAtTarget(*profile, power, target, std::move(item), false);
    }

    bool logged(std::string const& text) const {
        for (auto const& message : shown.messages)
            if (message.text == text) return true;
        return false;
    }
    std::string tr(char const* key) const { return vorrak::Creatures::translate(key); }
    int summonCount(SummonType::Enum kind) {
        int n = 0;
        for (auto const& member : game().getPlayableCharacters())
            if (auto const* s = dynamic_cast<vorrak::Creatures::SummonedCreature const*>(member.get()))
                n += s->getSummonType() == kind;
        return n;
    }
    std::shared_ptr<Item> give(ItemID id) {
        auto item = createItem(id, 1);
        hero->pickUpItem(item, false);
        return hero->findItemById(id);
    }

    LogCapture diagnostics;  // the pictures and sounds a headless run lacks
    ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* map = nullptr;
};

}  // namespace vorrak::testing
