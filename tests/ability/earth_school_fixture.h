// The running game as the menus start it, headless, for the spell school
// tables: the game's tables loaded and its answers installed, a quiet
// presentation, one seeded game with a walled 24 x 24 floor level and a real
// hero who never fails a cast, and casts that go the way the play screen sends
// them (the running game's answers: prepare, then cast at a tile or an item).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "ability/spell_kinds.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "gui/hud_game.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "screens/running_game_answers.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::testing {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

struct EarthSchoolHero : vorrak::Creatures::Player {
    using Player::Player;
    using Player::baseAttributes;
    using Player::mana;
    using Player::spellLevels;
    using Player::energy;
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
};

class EarthSchoolTest : public ::testing::Test {
protected:
    static constexpr int16_t SIZE = 24;
    static constexpr uint8_t FLOOR = 16, WALL = 69;
    static constexpr uint64_t SEED = 20261216;
    static constexpr Position2D<short> HOME{10, 10};

    void SetUp() override {
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        initializeItems();
        SpellProfile::initializeSpells();
        vorrak::Creatures::initializeMonsters();
        vorrak::screens::installRunningGameAnswers();
        startGame(SEED);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // A new game of the seed: the level (id 1, depth 3) and the hero at HOME.
    void startGame(uint64_t seed, bool wrapping = false) {
        globalRandom.seed(seed);  // the new game draws its dungeon order before it reseeds
        auto fresh = std::make_unique<SaveGame>(vorrak::UUID{}, seed);
        auto made = std::make_unique<Level>(1, SaveGame::KIND_MAZEHOLD, SIZE, 3);
        made->setWrapping(wrapping);
        made->setTileKinds(FLOOR, WALL);
        for (int x = 0; x < SIZE; ++x) {
            for (int y = 0; y < SIZE; ++y) {
                bool const edge = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
                made->getTileXY(x, y) = Tile(edge && !wrapping ? WALL : FLOOR, 0);
            }
        }
        fresh->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(fresh));
        hero = std::make_shared<EarthSchoolHero>(0);
        hero->getQuestLog().setName("Alda");
        hero->baseAttributes[AttributeID::LUCK] = 100;  // miscasts only above 99.5
        hero->baseAttributes[AttributeID::SPELL_POWER] = 40;
        hero->baseAttributes[AttributeID::MAX_MANA] = 200;
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 100;
        hero->mana = 200;
        hero->setHitPoints(100);
        hero->setPosition(HOME, 1);
        hero->pickUpItem(createItem(30, 20), false);  // blue crystals
        game().setCurrentPlayer(hero);
    }

    SaveGame& game() { return *SaveGame::getCurrent(); }
    Level& level() { return *game().getLevel(1); }
    Tile& tile(Position2D<short> p) { return level().getTile(p); }

    std::shared_ptr<vorrak::Creatures::Monster> monster(MonsterID::Enum id, Position2D<short> p) {
        auto made = level().spawnMonster(p.x, p.y, id, false);
        EXPECT_TRUE(made) << "monster " << int(id);
        return made;
    }

    // The cast the play screen makes: prepare the spell, then cast it at the
    // tile (or the item) through the running game's answers. A full turn of
    // energy first, so every row starts alike.
    void cast(SpellID::Enum spell, Position2D<short> target = HOME, std::shared_ptr<Item> const& item = nullptr) {
        auto* hud = vorrak::GUI::HudGame::getCurrent();
        ASSERT_TRUE(hud);
        hero->spellLevels[spell] = 100;
        hero->mana = 200;
        hero->energy = 35;
        hud->prepareSpell(*hero, spell);
        ASSERT_EQ(hud->getPreparedSpell(*hero), spell) << SpellProfile::getSpellProfile(spell)->getName();
        hud->castSpell(*hero, target, item);
    }
    bool paidFor(SpellID::Enum spell) const {
        return hero->getMana() == 200 - SpellProfile::getSpellProfile(spell)->getManaCost(*hero);
    }

    std::string saveBytes() {
        vorrak::serialization::FileOutputStream stream("unused");
        stream.discard();
        game().writeTo(stream);
        // The header carries the time of the save; everything else must repeat.
        static std::regex const when("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
        return std::regex_replace(std::string(stream.bytes()), when, "(saved at)");
    }

    std::shared_ptr<EarthSchoolHero> hero;
    ScopedQuietPresentation shown;
};

}  // namespace vorrak::testing
