// A seeded running game as the menus install it, for the school tests: the
// game's tables (texts stay keys, as other tests of this program expect), the running game's answers installed, one
// hero of a known build in the middle of an open square of the first level
// with no monster left on it, and a quiet presentation that records what the
// spells show. Spells are cast through the hero's own dispatch (castAtTarget:
// the kinds' target rules, counterspell and resistance) at a chosen power, or
// through prepareSpell and castSpell as the quick bar does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_kinds.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "screens/running_game_answers.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::testing {

// A hero whose protected values a test may set.
struct ArcaneSchoolHero : vorrak::Creatures::Player {
    using Player::Player;
    using Player::baseAttributes;
    using Player::energy;
    using Player::mana;
    using Player::spellLevels;
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
};

class ArcaneSchoolTest : public ::testing::Test {
protected:
    using SpellID = vorrak::ability::SpellID;
    using MonsterID = vorrak::Creatures::MonsterID;

    static void SetUpTestSuite() {
        static bool const loaded = [] {
            initializeAttributes();
            initializeTraits();
            TileKind::initializeTiles();
            vorrak::ability::SpellProfile::initializeSpells();
            initializeItems();
            vorrak::Creatures::initializeMonsters();
            return true;
        }();
        (void)loaded;
    }

    void SetUp() override { startGame(20261216); }
    void TearDown() override {
        hero.reset();
        SaveGame::setCurrent(nullptr);
    }

    // A new game of the seed: its first level (made at depth 20, wide enough
    // for the spells' reach) with an open square of 25 x 25 tiles around its
    // centre, no monsters, and the hero in the middle.
    void startGame(uint64_t seed) {
        hero.reset();
        SaveGame::setCurrent(nullptr);
        globalRandom.seed(seed);
        vorrak::screens::installRunningGameAnswers();
        std::array<uint8_t, 16> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(seed >> (i % 8));
        SaveGame::setCurrent(std::make_unique<SaveGame>(vorrak::UUID(bytes), seed));
        game = SaveGame::getCurrent();
        levelId = game->createLevel(SaveGame::KIND_MAZEHOLD, 20);
        level = game->getLevel(levelId);
        for (auto const& creature : level->getAllCreatures())
            if (creature->getType() == GameObject::MONSTER) level->removeMonster(*creature);
        centre = {short(level->getSize() / 2), short(level->getSize() / 2)};
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy) level->getTile(at(dx, dy)) = Tile(16, 0);
        hero = std::make_shared<ArcaneSchoolHero>(0);
        hero->getQuestLog().setName("Alda");
        hero->baseAttributes[AttributeID::SPELL_POWER] = 20;
        hero->baseAttributes[AttributeID::MAX_MANA] = 200;
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 100;
        hero->baseAttributes[AttributeID::LUCK] = -40;  // no double damage: the rolls stay plain
        hero->mana = 200;
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        game->setCurrentPlayer(hero);
        hero->setPosition(centre, levelId);
        shown.clear();
    }

    // The tile (dx, dy) from the centre.
    Position2D<short> at(int dx, int dy) const { return {short(centre.x + dx), short(centre.y + dy)}; }

    // A monster without armour at (dx, dy) from the centre, with its full life.
    std::shared_ptr<vorrak::Creatures::Monster> monsterAt(int dx, int dy,
                                                         MonsterID::Enum id = MonsterID::TWO_HEADEDOGRE) {
        auto monster = level->spawnMonsterAt(at(dx, dy), id, false);
        monster->setArmour(0);
        return monster;
    }

    // The spell through the hero's dispatch at the power; true when it was cast.
    bool cast(SpellID::Enum id, int power, Position2D<short> const& target,
              std::shared_ptr<Item> const& item = nullptr) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
        EXPECT_NE(profile, nullptr);
        return profile && hero->castAtTarget(*profile, power, target, item, false);
    }
    bool cast(SpellID::Enum id, int power) { return cast(id, power, hero->getPosition()); }

    // The value the effect of the spell adds to the attribute; 0 without one.
    int bonusOf(SpellID::Enum id, AttributeID::Enum attribute) const {
        for (auto const& effect : hero->getSpellEffects())
            if (effect.getSpellID() == id) return effect.getAttributeModifier(attribute);
        return 0;
    }

    // The turns an effect of the spell still has; an effect stores one turn
    // more than it was given, so that it lasts the full turns after this one.
    int turnsOf(vorrak::Creatures::Creature const& creature, SpellID::Enum id) const {
        return creature.getSpellEffectDuration(id) - 1;
    }

    // A row of a school's table: what to set up (the target tile and item),
    // the power of the cast, and what the cast must have changed.
    struct Row {
        SpellID::Enum id;
        int power;
        std::function<Position2D<short>()> arrange;
        std::function<void(bool cast)> check;
    };
    // Each row in a game of its own: arrange, cast through the hero's dispatch, check.
    void runTable(std::vector<Row> const& rows) {
        for (Row const& row : rows) {
            SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
            startGame(20261216 + row.id);
            Row current = row;
            Position2D<short> const target = current.arrange();
            bool const done = cast(current.id, current.power, target, item);
            current.check(done);
            item.reset();
        }
    }
    std::shared_ptr<Item> item;  // the item target of the row being run

    bool logged(std::string const& text) const {
        for (auto const& message : shown.messages)
            if (message.text == text) return true;
        return false;
    }

    // The save file's bytes without the header's date (the time of saving).
    static std::string saveBytes(SaveGame const& game) {
        vorrak::serialization::FileOutputStream stream("unused");
        stream.discard();
        game.writeTo(stream);
        std::string bytes(stream.bytes());
        auto u16 = [&](size_t i) { return size_t(uint8_t(bytes.at(i))) | size_t(uint8_t(bytes.at(i + 1))) << 8; };
        size_t const dateAt = 10 + u16(8) + 16;
        return bytes.erase(dateAt, 2 + u16(dateAt));
    }

    ScopedQuietPresentation shown;
    SaveGame* game = nullptr;
    uint16_t levelId = 0;
    Level* level = nullptr;
    Position2D<short> centre;
    std::shared_ptr<ArcaneSchoolHero> hero;
};

}  // namespace vorrak::testing
