// Running games as the menus install them, headless and seeded, for the spell
// school tests: the game's tables (texts stay unloaded unless a test loads
// them with EnglishTexts to check a message's names and figures), the answers
// the running game installs, a quiet presentation that records sounds,
// pauses and log lines, and a hero whose protected values a test may set.
// Spells are cast through the hero's own dispatch by target kind (what the
// play screen's cast runs after the casting roll) at an exact power, or the
// way the play screen sends them (prepare, then cast through the running
// game's answers).
//
// SchoolFixture holds what every school test needs; the fixtures below it
// differ only in the level they arrange: SchoolGame a walled 32 x 32 floor,
// SkySchoolTest an open 24 x 24 level, ArcaneSchoolTest an open square in a
// generated level of depth 20, EarthSchoolTest a walled (or wrapping) 24 x 24
// floor with a hero who never fails a cast.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "ability/spell_screens.h"
#include "creatures/attribute_table.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "gui/hud_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screens/running_game_answers.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

using vorrak::Creatures::SummonType;
namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

// The game's English texts for a test's scope, so that a message check
// compares the whole line with its names and figures (without texts a key
// formats bare and every figure would pass); unloaded again afterwards.
struct EnglishTexts {
    EnglishTexts() {
        auto const folder = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
        for (char const* file : {"language.txt", "monsters.txt", "traits.txt", "items.txt", "perks.txt", "rooms.txt",
                                 "spells.txt", "tiles.txt"})
            ResourceManager::loadLanguageFile(folder / file);
    }
    ~EnglishTexts() { ResourceManager::cleanUpTexts(); }
    EnglishTexts(EnglishTexts const&) = delete;
    EnglishTexts& operator=(EnglishTexts const&) = delete;
};

// A hero whose protected values a test may set.
struct SchoolHero : vorrak::Creatures::Player {
    using Player::Player;
    using Player::baseAttributes;
    using Player::energy;
    using Player::mana;
    using Player::spellLevels;
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
};

class SchoolFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static bool const loaded = [] {
            LogCapture quiet;
            initializeAttributes();
            initializeTraits();
            TileKind::initializeTiles();
            SpellProfile::initializeSpells();
            initializeItems();
            vorrak::Creatures::initializeMonsters();
            return true;
        }();
        (void)loaded;
    }

    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        GUI::HudGame::setCurrent(nullptr);
        savegame::RunningGameHooks::install(nullptr);
        items::MerchantDirectory::install(nullptr);
        level::TileWorld::install(nullptr);
    }

    // The caster casts the spell at the tile (or the item) with the power
    // through its own dispatch by target kind; true when the spell took place.
    static bool castThroughDispatch(vorrak::Creatures::PlayableCharacter& caster, SpellID::Enum id, int power,
                                    Position2D<short> const& target, std::shared_ptr<Item> item = nullptr) {
        auto* profile = SpellProfile::getSpellProfile(id);
        EXPECT_NE(profile, nullptr);
        return profile && caster.castAtTarget(*profile, power, target, std::move(item), false);
    }

    // What the presentation played and showed since it was last cleared, as
    // the spell sweep's record has it for the spells it casts: the number of
    // particles, then the sounds by their files ("blow" for a random blow).
    // For the spells the sweep leaves to a scene of their own.
    std::string shows() const {
        std::string text = std::to_string(shown.particles.size());
        for (SoundID const sound : shown.sounds) {
            char const* name = getSoundFileName(sound);
            text += " " + std::string(sound == QuietPresentation::BLOW_SOUND ? "blow" : name ? name : "?");
        }
        return text;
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

    // The value the creature's effect of the spell adds to the attribute; 0 without one.
    static int bonusOf(vorrak::Creatures::Creature const& creature, SpellID::Enum id, AttributeID::Enum attribute) {
        for (auto const& effect : creature.getSpellEffects())
            if (effect.getSpellID() == id) return effect.getAttributeModifier(attribute);
        return 0;
    }

    // Room for many hits, each landing whole: a blessing without a rule of its
    // own raises the creature's maximum life by 500 and takes away its dodge,
    // and the creature is healed to the new maximum.
    static void openToHits(vorrak::Creatures::Creature& creature) {
        creature.addSpellEffect(SpellID::BLESSING_OF_WEALTH, SpellEffect::PERMANENT, false,
                                {AttributeModifier{AttributeID::MAX_HEALTH, 500},
                                 AttributeModifier{AttributeID::DODGE_CHANCE, -100}});
        creature.setHitPoints(creature.getAttribute(AttributeID::MAX_HEALTH));
    }

    // The least and the most of the values `once` gives over `times` calls: a
    // seeded spread, whose ends show a rule's range against its neighbours'.
    static std::pair<int, int> spread(int times, std::function<int()> const& once) {
        std::pair<int, int> ends{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
        for (int i = 0; i < times; ++i) {
            int const value = once();
            ends = {std::min(ends.first, value), std::max(ends.second, value)};
        }
        return ends;
    }

    // Makes the creature a bare, sturdy target: no armour and `hitPoints` hit
    // points, its maximum raised by an effect that no spell under test reads.
    static void sturdy(vorrak::Creatures::Creature& creature, int hitPoints = 500) {
        creature.addSpellEffect(SpellID::MAGIC_BANDAGE, 1000, false,
                                {AttributeModifier{AttributeID::MAX_HEALTH, int16_t(hitPoints)}});
        creature.setArmour(0);
        creature.setHitPoints(hitPoints);
    }
    // The hit points the creature loses to the action, made whole first.
    static int lossTo(vorrak::Creatures::Creature& creature, std::function<void()> const& act) {
        creature.setHitPoints(creature.getAttribute(AttributeID::MAX_HEALTH));
        int const before = creature.getHitPoints();
        act();
        return before - creature.getHitPoints();
    }

    // The mana and the crystals that the play screen's cast of the spell takes
    // from a hero who knows it well and holds five crystals; {-1, -1} when the
    // hero may not prepare it.
    static std::pair<int, int> payingCast(SchoolHero& hero, SpellID::Enum id, Position2D<short> const& target) {
        hero.pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 5), false);
        hero.spellLevels[id] = 100;
        hero.baseAttributes[AttributeID::LUCK] = 100;  // miscasts only above 99.5
        hero.baseAttributes[AttributeID::MAX_MANA] = 200;
        hero.mana = 200;
        hero.energy = 35;
        hero.prepareSpell(id, nullptr);
        if (!hero.getPreparedSpell()) return {-1, -1};
        hero.castSpell(id, target, nullptr);
        auto const left = hero.findItemById(ItemKind::CRYSTAL_BLUE);
        return {200 - hero.getMana(), 5 - (left ? left->getCount() : 0)};
    }

    // The save file's bytes without the header's date (the time of saving).
    static std::string saveBytes(SaveGame const& game = *SaveGame::getCurrent()) {
        vorrak::serialization::FileOutputStream stream("unused");
        stream.discard();
        game.writeTo(stream);
        std::string bytes(stream.bytes());
        auto u16 = [&](size_t i) { return size_t(uint8_t(bytes.at(i))) | size_t(uint8_t(bytes.at(i + 1))) << 8; };
        size_t const dateAt = 10 + u16(8) + 16;
        return bytes.erase(dateAt, 2 + u16(dateAt));
    }

    ScopedQuietPresentation shown;
};

// Records the screens a spell asks for, in place of the game's.
struct RecordedSpellScreens : vorrak::ability::QuietSpellScreens {
    RecordedSpellScreens() { install(this); }
    ~RecordedSpellScreens() override { install(nullptr); }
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

// A walled 32 x 32 floor, the hero at (10, 10).
class SchoolGame : public SchoolFixture {
public:
    static constexpr uint8_t FLOOR = bg::FLOOR_DIRT;
    static constexpr uint8_t WALL = bg::BRICKWALL;
    static constexpr short SIZE = 32;
    static constexpr uint64_t SEED = 20261216;

    void SetUp() override { startGame(SEED); }
    void TearDown() override {
        hero.reset();
        SchoolFixture::TearDown();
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
        auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, SIZE, 1);
        map = made.get();
        for (int x = 0; x < SIZE; ++x)
            for (int y = 0; y < SIZE; ++y) {
                bool const wall = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
                map->getTileXY(x, y) = Tile(wall ? WALL : FLOOR, fg::EMPTY);
            }
        map->getEntrance() = {2, 2};
        map->getExit() = {28, 28};
        game->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(game));
        hero = std::make_shared<SchoolHero>(0);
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

    // The hero casts the spell at the tile (or the item) with the power.
    bool cast(SpellID::Enum id, int power, Position2D<short> target = {10, 10}, std::shared_ptr<Item> item = nullptr) {
        return castThroughDispatch(*hero, id, power, target, std::move(item));
    }
    bool castBy(vorrak::Creatures::PlayableCharacter& caster, SpellID::Enum id, int power, Position2D<short> target,
                std::shared_ptr<Item> item = nullptr) {
        return castThroughDispatch(caster, id, power, target, std::move(item));
    }

    // A row of a school's table: the spell and power, what to set up (giving
    // the target tile), what the cast must have changed, whether it takes
    // place, and the item it is cast at (none by default).
    struct SpellRow {
        SpellID::Enum id;
        int power;
        std::function<Position2D<short>()> setUp;
        std::function<void()> check;
        bool tookPlace = true;
        std::function<std::shared_ptr<Item>()> item = {};
    };
    // Each row in a fresh game of the seed: set up, cast, check.
    void runSpellRows(std::vector<SpellRow> const& rows) {
        for (SpellRow const& row : rows) {
            SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
            startGame(SEED);
            Position2D<short> const target = row.setUp();
            std::shared_ptr<Item> item = row.item ? row.item() : nullptr;
            EXPECT_EQ(cast(row.id, row.power, target, item), row.tookPlace);
            row.check();
            TearDown();
        }
    }

    std::pair<int, int> paidFor(SpellID::Enum id, Position2D<short> target = {10, 10}) {
        return payingCast(*hero, id, target);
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
    std::shared_ptr<SchoolHero> hero;
    Level* map = nullptr;
};

// One open level of 24 x 24 tiles, the hero at (10, 10).
class SkySchoolTest : public SchoolFixture {
public:
    static constexpr short SIZE = 24;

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
        game().addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, SIZE, 1));
        hero = std::make_shared<SchoolHero>(1);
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
    bool cast(SpellID::Enum id, int power, Position2D<short> target = {-1, -1},
              std::shared_ptr<Item> const& item = nullptr) {
        if (target.x < 0) target = hero->getPosition();
        return castThroughDispatch(*hero, id, power, target, item);
    }

    // The hero's attributes now, to measure what a cast added.
    void snapshot() {
        for (uint8_t a = 0; a < AttributeID::COUNT; ++a) before[a] = hero->getAttribute(AttributeID::Enum(a));
    }
    int gained(AttributeID::Enum a) const { return hero->getAttribute(a) - before[a]; }
    // The modifier of the attribute that the hero's effect of the spell carries.
    int modifier(SpellID::Enum id, AttributeID::Enum a) const { return bonusOf(*hero, id, a); }

    std::shared_ptr<SchoolHero> hero;
    std::array<int, AttributeID::COUNT> before{};
};

// An open square of 25 x 25 tiles around the centre of a generated level of
// depth 20 (wide enough for the spells' reach), no monsters, the hero in the middle.
class ArcaneSchoolTest : public SchoolFixture {
public:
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
        levelId = game->createLevel(vorrak::dungeon::MAZEHOLD, 20);
        level = game->getLevel(levelId);
        for (auto const& creature : level->getAllCreatures())
            if (creature->getType() == GameObject::MONSTER) level->removeMonster(*creature);
        centre = {short(level->getSize() / 2), short(level->getSize() / 2)};
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy) level->getTile(at(dx, dy)) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        hero = std::make_shared<SchoolHero>(0);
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
        return castThroughDispatch(*hero, id, power, target, item);
    }
    bool cast(SpellID::Enum id, int power) { return cast(id, power, hero->getPosition()); }

    // The value the hero's effect of the spell adds to the attribute; 0 without one.
    int bonusOf(SpellID::Enum id, AttributeID::Enum attribute) const {
        return SchoolFixture::bonusOf(*hero, id, attribute);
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

    SaveGame* game = nullptr;
    uint16_t levelId = 0;
    Level* level = nullptr;
    Position2D<short> centre;
    std::shared_ptr<SchoolHero> hero;
};

// A walled (or wrapping) 24 x 24 floor level of depth 3 and a hero who never
// fails a cast, casting the way the play screen sends a spell.
class EarthSchoolTest : public SchoolFixture {
public:
    static constexpr int16_t SIZE = 24;
    static constexpr uint8_t FLOOR = bg::FLOOR_DIRT, WALL = bg::BRICKWALL;
    static constexpr uint64_t SEED = 20261216;
    static constexpr Position2D<short> HOME{10, 10};
    // The cells the spell tables aim at: beside the hero, three steps east, three south.
    static constexpr Position2D<short> EAST{11, 10}, FAR_EAST{13, 10}, SOUTH{10, 13};

    void SetUp() override {
        vorrak::screens::installRunningGameAnswers();
        startGame(SEED);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // A new game of the seed: the level (id 1, depth 3) and the hero at HOME.
    void startGame(uint64_t seed, bool wrapping = false) {
        globalRandom.seed(seed);  // the new game draws its dungeon order before it reseeds
        auto fresh = std::make_unique<SaveGame>(vorrak::UUID{}, seed);
        auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, SIZE, 3);
        made->setWrapping(wrapping);
        made->setTileKinds(FLOOR, WALL);
        for (int x = 0; x < SIZE; ++x) {
            for (int y = 0; y < SIZE; ++y) {
                bool const edge = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
                made->getTileXY(x, y) = Tile(edge && !wrapping ? WALL : FLOOR, fg::EMPTY);
            }
        }
        fresh->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(fresh));
        hero = std::make_shared<SchoolHero>(0);
        hero->getQuestLog().setName("Alda");
        hero->baseAttributes[AttributeID::LUCK] = 100;  // miscasts only above 99.5
        hero->baseAttributes[AttributeID::SPELL_POWER] = 40;
        hero->baseAttributes[AttributeID::MAX_MANA] = 200;
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 100;
        hero->mana = 200;
        hero->setHitPoints(100);
        hero->setPosition(HOME, 1);
        hero->pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 20), false);  // blue crystals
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

    // A living monster of the first kind that resists nothing and neither dodges,
    // flies, hides nor fights blind, at the tile with no armour and 500 hit points
    // more than its kind: every roll of a spell shows whole, many times over.
    std::shared_ptr<vorrak::Creatures::Monster> plainMonster(Position2D<short> p) {
        namespace T = vorrak::Creatures::CreatureType;
        for (uint16_t id = 1; id < MonsterID::COUNT; ++id) {
            auto const profile = vorrak::Creatures::MonsterProfile::get(MonsterID::Enum(id));
            if (!SkySchoolTest::isPlain(profile) || profile.isCreatureType(T::UNDEAD) ||
                profile.isCreatureType(T::GOLEM))
                continue;
            bool odd = false;
            for (auto trait : {TraitID::MONSTER_FLYING, TraitID::MONSTER_UNIQUE, TraitID::MONSTER_INVULNERABLE,
                               TraitID::BLIND_FIGHTING})
                odd = odd || profile.hasTrait(trait);
            if (odd) continue;
            auto made = level().spawnMonster(p.x, p.y, MonsterID::Enum(id), false);
            if (!made) continue;
            made->setArmour(0);
            openToHits(*made);
            return made;
        }
        ADD_FAILURE() << "no plain monster kind";
        return nullptr;
    }
    // The spell at an exact power through the hero's dispatch by target kind
    // (no casting roll); true when it took place.
    bool castAt(SpellID::Enum spell, int power, Position2D<short> target = HOME) {
        return castThroughDispatch(*hero, spell, power, target);
    }
    // The turns left of the creature's effect of the spell; an effect stores one
    // turn more than it was given.
    static int turnsOf(vorrak::Creatures::Creature const& creature, SpellID::Enum spell) {
        return creature.getSpellEffectDuration(spell) - 1;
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

    std::shared_ptr<SchoolHero> hero;
};

}  // namespace vorrak::testing
