// A running game as the menus install it, headless and seeded, for the spell
// school tests: one open level, a hero on it, monsters where a test puts them,
// and a cast that goes through the hero's own dispatch by target kind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "ability/spell_screens.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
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

// A hero whose traits and base values a test may set.
struct SkySchoolHero : vorrak::Creatures::Player {
    using Player::Player;
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
    using Player::baseAttributes;
};

class SkySchoolTest : public ::testing::Test {
public:
    static constexpr short SIZE = 24;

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

    void SetUp() override { startGame(); }
    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        hero.reset();
    }

    // A fresh game: one open level of SIZE tiles, the hero at (10, 10).
    void startGame(uint64_t seed = 7) {
        vorrak::screens::installRunningGameAnswers();
        // The new game draws from the global generator before it reseeds it.
        globalRandom.seed(seed);
        SaveGame::setCurrent(std::make_unique<SaveGame>(vorrak::UUID{}, seed));
        game().addLevel(std::make_unique<Level>(1, 0, SIZE, 1));
        hero = std::make_shared<SkySchoolHero>(1);
        hero->getQuestLog().setName("Alda");
        hero->setHitPoints(50);
        hero->setPosition({10, 10}, 1);
        game().setCurrentPlayer(hero);
        shown.clear();
    }

    static SaveGame& game() { return *SaveGame::getCurrent(); }
    static Level& level() { return *game().getLevel(1); }

    // The first kind of monster the test accepts, made at the tile with its full
    // hit points (at most `hitPoints`) and no armour. A plain kind resists nothing and does not hide,
    // so that every cast reaches its effect and every hit shows.
    std::shared_ptr<vorrak::Creatures::Monster> monster(
        short x, short y, std::function<bool(vorrak::Creatures::MonsterProfile const&)> const& accept = {},
        int hitPoints = 500, bool plain = true) {
        using vorrak::Creatures::MonsterID;
        for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
            auto const profile = vorrak::Creatures::MonsterProfile::get(MonsterID::Enum(id));
            if (plain && !isPlain(profile)) continue;
            if (accept && !accept(profile)) continue;
            auto made = level().spawnMonster(x, y, MonsterID::Enum(id), false);
            if (!made) continue;
            made->setHitPoints(hitPoints);
            made->setArmour(0);
            return made;
        }
        ADD_FAILURE() << "no monster kind fits";
        return nullptr;
    }
    static bool isPlain(vorrak::Creatures::MonsterProfile const& p) {
        for (auto type : {DamageType::FIRE, DamageType::COLD, DamageType::POISON, DamageType::LIGHTNING,
                          DamageType::PHYSICAL, DamageType::MAGIC})
            if (p.getResistance(type) != 0) return false;
        return !p.hasTrait(TraitID::MONSTER_INVISIBLE) && !p.hasTrait(TraitID::DODGE);
    }
    // An animal of no type that shrugs off vacuum; is of no type that shrugs off vacuum and resists no magic.
    static bool plainCreature(vorrak::Creatures::MonsterProfile const& p) {
        namespace T = vorrak::Creatures::CreatureType;
        for (auto type : {T::UNDEAD, T::DEMON, T::GOLEM, T::PLANT, T::MAGICAL})
            if (p.isCreatureType(type)) return false;
        return !p.hasTrait(TraitID::MONSTER_FLYING) && p.isCreatureType(T::ANIMAL);
    }

    // The hero casts the spell at power through its own dispatch by target kind.
    bool cast(vorrak::ability::SpellID::Enum id, int power, Position2D<short> target = {-1, -1},
              std::shared_ptr<Item> const& item = nullptr) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
        EXPECT_NE(profile, nullptr);
        if (target.x < 0) target = hero->getPosition();
        return profile && hero->castAtTarget(*profile, power, target, item, false);
    }

    // Whether the line went to the message log (through the presentation).
    bool logged(std::string const& text) const {
        for (auto const& line : shown.messages)
            if (line.text == text) return true;
        return false;
    }
    bool loggedStartingWith(std::string const& prefix) const {
        for (auto const& line : shown.messages)
            if (line.text.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // The hero's attributes now, to measure what a cast added.
    void snapshot() {
        for (uint8_t a = 0; a < AttributeID::COUNT; ++a) before[a] = hero->getAttribute(AttributeID::Enum(a));
    }
    int gained(AttributeID::Enum a) const { return hero->getAttribute(a) - before[a]; }
    // The modifier of the attribute that the hero's effect of the spell carries.
    int modifier(vorrak::ability::SpellID::Enum id, AttributeID::Enum a) const {
        for (auto const& effect : hero->getSpellEffects())
            if (effect.getSpellID() == id) return effect.getAttributeModifier(a);
        return 0;
    }

    // The save file's bytes without the header's date.
    static std::string saveBytes() {
        vorrak::serialization::FileOutputStream stream("unused");
        stream.discard();
        game().writeTo(stream);
        std::string bytes(stream.bytes());
        auto u16 = [&](size_t at) { return size_t(uint8_t(bytes.at(at))) | size_t(uint8_t(bytes.at(at + 1))) << 8; };
        size_t const dateAt = 10 + u16(8) + 16;
        return bytes.erase(dateAt, 2 + u16(dateAt));
    }

    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<SkySchoolHero> hero;
    std::array<int, AttributeID::COUNT> before{};
};

// Records the screens a spell asks for, in place of the game's.
struct SkyRecordedScreens : vorrak::ability::SpellScreens {
    SkyRecordedScreens() { install(this); }
    ~SkyRecordedScreens() override { install(nullptr); }
    void openAutomap(Level&, bool all, std::vector<Position2D<short>> const& p) override {
        ++maps;
        revealAll = all;
        path = p;
    }
    void chooseItem(vorrak::Creatures::Player&, std::string const&, std::vector<std::shared_ptr<Item>> const& offered,
                    vorrak::ability::SpellID::Enum s, int) override {
        items = offered;
        spell = s;
    }
    void chooseShapedSpell(std::string const&, vorrak::Creatures::PlayableCharacter&, uint8_t l) override { level = l; }
    int maps = 0;
    bool revealAll = false;
    std::vector<Position2D<short>> path;
    std::vector<std::shared_ptr<Item>> items;
    vorrak::ability::SpellID::Enum spell{};
    uint8_t level = 0;
};

}  // namespace vorrak::testing
