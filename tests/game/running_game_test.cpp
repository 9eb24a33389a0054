// The running game played headless: a new game for one and for four heroes, the
// way down two staircases with its links and counters, the dungeon order, the
// turn list, the turn loop and level regeneration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "support/test_hero.h"
#include "engine/sound_ids.h"
#include "game_file_support.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/character_world.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "creatures/summon_rows.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/preferences.h"
#include "graphics/light_map.h"
#include "graphics/renderer.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "engine/random.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "items/item_creation.h"
#include "items/item_events.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "support/test_support.h"
#include "world/level_game_seam.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::Creature;
using vorrak::Creatures::PlayableCharacter;
using SpellID = vorrak::ability::SpellID;

namespace {

// A hero (kind 2) or a summoned creature or form (kind 3) whose values a test sets.
struct Character : vorrak::testing::TestHero {
    explicit Character(uint8_t kind = GameObject::PLAYER, std::string name = "Hero") : TestHero(std::move(name), kind) {}

    std::shared_ptr<Creature> getOwner() const override { return owner; }
    void addGold(int amount) override { gold += amount; }
    bool hasPerk(PerkID::Enum perk) const override { return perks.count(perk) != 0; }
    bool pickUpItem(std::shared_ptr<Item> item, bool) override {
        picked.push_back(item->getId());
        return true;
    }

    void setTrait(TraitID::Enum trait) { traitLevels[trait] = 1; }
    void setEnergy(int value) { energy = int16_t(value); }
    void kill() { hitPoints = 0; }
    void revive() { hitPoints = 5; }
    void addEffect(SpellID::Enum id) { spellEffects.emplace_back(id, 5, false, std::vector<AttributeModifier>{}); }

    std::shared_ptr<Creature> owner;
    int gold = 0;
    std::set<PerkID::Enum> perks;
    std::vector<ItemID> picked;
    // The records the game keeps of a hero, kept on the character as the game
    // keeps them on its own: a character made where a freed one lay starts
    // with none of its predecessor's visits, levels or counters.
    struct Records {
        std::set<uint16_t> visited;
        int levelsGained = 0;
        int limitsReset = 0;
        vorrak::QuestLog questLog;
        uint8_t summonType = 255;  // none
    } records;
};

Character::Records& recordsOf(PlayableCharacter& c) { return dynamic_cast<Character&>(c).records; }
Character::Records const& recordsOf(PlayableCharacter const& c) { return dynamic_cast<Character const&>(c).records; }

// Hero records, screens, the monsters' pass and the saves, as the game's own
// classes will answer them, recorded for the test.
struct Hooks : vorrak::savegame::RunningGameHooks {
    Hooks() { install(this); }
    ~Hooks() override { install(nullptr); }

    bool hasVisitedLevel(PlayableCharacter& c, uint16_t id) override { return recordsOf(c).visited.count(id) != 0; }
    void addVisitedLevel(PlayableCharacter& c, uint16_t id) override { recordsOf(c).visited.insert(id); }
    void gainLevel(PlayableCharacter& c) override {
        ++recordsOf(c).levelsGained;
        if (onGainLevel) onGainLevel();
    }
    void resetLevelLimits(PlayableCharacter& c) override { ++recordsOf(c).limitsReset; }
    vorrak::QuestLog* getQuestLog(PlayableCharacter& c) override { return &recordsOf(c).questLog; }
    uint8_t getSummonType(PlayableCharacter const& c) override { return recordsOf(c).summonType; }
    void spawnSummonParticle(PlayableCharacter& c) override { vanished.push_back(&c); }
    void pushCharacterSheet(PlayableCharacter& c) override { screens.push_back("sheet " + c.getName()); }
    void pushMerchantScreen(PlayableCharacter&, uint16_t id) override { screens.push_back("merchant " + std::to_string(id)); }
    void pushLevelModifiers(Level& level) override { screens.push_back("modifiers " + std::to_string(level.getLevelId())); }
    void showDeathScreen(vorrak::Creatures::Creature& c) override { deaths.push_back(&c); }
    void processMonsterTurns(Level& level) override { monsterPasses.push_back(level.getLevelId()); }
    void save(SaveGame&) override { ++saves; }

    std::vector<vorrak::Creatures::Creature const*> deaths;
    std::vector<PlayableCharacter const*> vanished;
    std::vector<std::string> screens;
    std::vector<uint16_t> monsterPasses;
    int saves = 0;
    std::function<void()> onGainLevel;  // runs as a first visit starts its rewards
};

class RunningGame : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadGameTables();
        globalRandom.seed(16);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    static std::vector<SaveGame::CharacterPtr> heroes(int count) {
        std::vector<SaveGame::CharacterPtr> list;
        for (int i = 0; i < count; ++i) list.push_back(std::make_shared<Character>(GameObject::PLAYER, "Hero " + std::to_string(i + 1)));
        return list;
    }
    static SaveGame& game() { return *SaveGame::getCurrent(); }
    // A form (a bat) of the hero, standing on the first level's exit.
    static std::shared_ptr<Character> formOnTheFirstExit(std::shared_ptr<Character> const& hero) {
        auto form = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Bat");
        form->owner = hero;
        form->setPosition(game().getLevel(1)->getExit(), 1);
        game().addSummonedCreature(*hero, form);
        return form;
    }
    static std::vector<PlayableCharacter*> order() {
        std::vector<PlayableCharacter*> list;
        for (auto const& c : game().getPlayableCharacters()) list.push_back(c.get());
        return list;
    }

    vorrak::ScopedQuietPresentation shown;
    Hooks hooks;
};

// A link tile's target and arrival cell.
struct Link {
    uint8_t level;
    Position2D<short> arrival;
};
Link linkOf(Level& level, Position2D<short> p) {
    Tile const& t = level.getTile(p);
    return {t.state, {short(t.data1), short(t.data2)}};
}

// A blank level of the kind and depth (default tiles, nothing explored, no
// monsters) behind the first level's exit, arriving at its corner (0, 0): what
// a first visit marks on it stands apart from the arrival's own marks.
Level& blankLevelBehindTheFirstExit(SaveGame& game, uint8_t kind, uint8_t depth) {
    Level& level = *game.getLevel(game.createLevel(kind, depth));
    level.resize(12);
    Level& first = *game.getLevel(1);
    Tile& exit = first.getTile(first.getExit());
    exit.state = uint8_t(level.getLevelId());
    exit.data1 = 0;
    exit.data2 = 0;
    return level;
}

}  // namespace

class NewGame : public RunningGame, public ::testing::WithParamInterface<int> {};

TEST_P(NewGame, HeroesStartOnTheEntranceAndWalkDownTwoStaircases) {
    auto const players = heroes(GetParam());
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();

    // A fresh game: its own seed and identifier, a shuffled order of special kinds.
    EXPECT_EQ(g.getSeed() % 1000, 0u) << "the clock is read to the microsecond";
    EXPECT_NE(g.getUUID().toString(), std::string(32, '0'));
    auto kinds = g.getSpecialDungeonKinds();
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_GE(g.getNextSpecialDungeonDepth(), 10);
    EXPECT_LE(g.getNextSpecialDungeonDepth(), 15);
    EXPECT_TRUE(g.getTriggeredHints().count(vorrak::HintID::INTRODUCTION));

    // The first level, everybody on its entrance, which leads nowhere.
    ASSERT_EQ(g.getLevelCount(), 1);
    Level& first = *g.getLevel(1);
    EXPECT_EQ(first.getDepth(), 1);
    EXPECT_EQ(first.getTile(first.getEntrance()).state, TileState::LINK_NOWHERE);
    EXPECT_EQ(first.getTile(first.getExit()).state, TileState::LINK_NOT_MADE);
    EXPECT_EQ(g.getCurrentPlayer(), players.front());
    ASSERT_EQ(order().size(), players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(order()[i], players[i].get());
        EXPECT_EQ(players[i]->getLevelId(), 1);
        EXPECT_EQ(players[i]->getPosition(), first.getEntrance());
        EXPECT_TRUE(recordsOf(*players[i]).visited.count(1));
    }
    EXPECT_FALSE(g.changeLevel(*players[0], first.getEntrance(), false)) << "the first entrance leads nowhere";

    // Down the first staircase: a new level one deeper, linked both ways.
    auto& hero = *players.back();
    Position2D<short> const exit1 = first.getExit();
    ASSERT_TRUE(g.changeLevel(hero, exit1, false));
    ASSERT_EQ(g.getLevelCount(), 2);
    Level& second = *g.getLevel(2);
    EXPECT_EQ(second.getDepth(), 2);
    EXPECT_EQ(second.getDungeonKind(), vorrak::dungeon::MAZEHOLD);
    EXPECT_EQ(linkOf(first, exit1).level, 2);
    EXPECT_EQ(linkOf(first, exit1).arrival, second.getEntrance());
    EXPECT_EQ(linkOf(second, second.getEntrance()).level, 1);
    EXPECT_EQ(linkOf(second, second.getEntrance()).arrival, exit1);
    EXPECT_EQ(hero.getLevelId(), 2);
    EXPECT_EQ(hero.getPosition(), second.getEntrance());

    // And the second.
    Position2D<short> const exit2 = second.getExit();
    ASSERT_TRUE(g.changeLevel(hero, exit2, false));
    ASSERT_EQ(g.getLevelCount(), 3);
    Level& third = *g.getLevel(3);
    EXPECT_EQ(third.getDepth(), 3);
    EXPECT_EQ(linkOf(second, exit2).level, 3);
    EXPECT_EQ(linkOf(third, third.getEntrance()).level, 2);
    EXPECT_EQ(linkOf(third, third.getEntrance()).arrival, exit2);
    EXPECT_EQ(hero.getPosition(), third.getEntrance());

    // The way back up lands on the stairs the hero came down; nothing new is made.
    ASSERT_TRUE(g.changeLevel(hero, third.getEntrance(), false));
    EXPECT_EQ(g.getLevelCount(), 3);
    EXPECT_EQ(hero.getLevelId(), 2);
    EXPECT_EQ(hero.getPosition(), exit2);

    // Counters: the deepest level and one level gain per new level, for the walker only.
    EXPECT_EQ(recordsOf(hero).questLog.getCounter(vorrak::QuestLog::DEEPEST_DUNGEON_LEVEL), 3u);
    EXPECT_EQ(recordsOf(hero).levelsGained, 2);
    EXPECT_EQ(std::count(hooks.screens.begin(), hooks.screens.end(), "sheet " + hero.getName()), 2);
    for (size_t i = 0; i + 1 < players.size(); ++i) {
        EXPECT_EQ(players[i]->getLevelId(), 1);
        EXPECT_EQ(recordsOf(*players[i]).levelsGained, 0);
    }

    // The log: what the rules show goes into this game's message log, in order.
    vorrak::SdlPresentation real;
    real.addLogMessage("The stairs creak.", vorrak::graphics::Colour(255, 255, 255));
    auto const log = g.getLogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()->getText(), "The stairs creak.");
}

INSTANTIATE_TEST_SUITE_P(OneAndFourHeroes, NewGame, ::testing::Values(1, 4));

// Found by the soak (seed 41000, kind 0, depth 2): a hero who went back up the
// stairs landed on the skeleton that had walked onto them meanwhile.
TEST_F(RunningGame, AMonsterOnTheArrivalCellStepsAsideForTheArrivingHero) {
    auto const players = heroes(1);
    // Seeded, so every run meets the same first level: with the clock's seed
    // about one run in eight failed.
    SaveGame::startNewGame(players, 1, 41000);
    SaveGame& g = game();
    Level& first = *g.getLevel(1);
    Position2D<short> const stairs = first.getExit();
    auto& hero = *players.front();
    ASSERT_TRUE(g.changeLevel(hero, stairs, false));
    Level& second = *g.getLevel(2);
    auto const kobold = first.spawnMonsterAt(stairs, vorrak::Creatures::MonsterID::KOBOLD, false);
    ASSERT_TRUE(kobold);

    ASSERT_TRUE(g.changeLevel(hero, second.getEntrance(), false));
    EXPECT_EQ(hero.getPosition(), stairs);
    Position2D<short> const aside = kobold->getPosition();
    EXPECT_EQ(kobold->getLevelId(), 1);
    EXPECT_EQ(std::max(std::abs(aside.x - stairs.x), std::abs(aside.y - stairs.y)), 1) << "the nearest free cell";
    EXPECT_TRUE(first.getTile(aside).isWalkable());
    EXPECT_EQ(first.getMonsterGrid()[size_t(stairs.x)][size_t(stairs.y)], nullptr);
    EXPECT_EQ(first.getMonsterGrid()[size_t(aside.x)][size_t(aside.y)], kobold);
}

TEST_F(RunningGame, TheSeedAloneDecidesTheDrawsAfterAGameBecomesCurrent) {
    auto draws = [](uint64_t before) {
        globalRandom.seed(before);  // the state before does not matter
        SaveGame::setCurrent(std::make_unique<SaveGame>(vorrak::UUID{}, 123456789));
        return std::vector<uint64_t>{globalRandom.next(), globalRandom.next()};
    };
    EXPECT_EQ(draws(1), draws(2));
}

// Each special kind is taken from the back, one level above the next special
// depth, and puts the next one 4 to 10 levels below the depth asked about:
// every gap of that range turns up, and no other.
TEST_F(RunningGame, SpecialDungeonsComeThreeToNineLevelsApart) {
    globalRandom.seed(31);
    std::set<int> gaps;
    for (int round = 0; round < 6; ++round) {
        SaveGame order(vorrak::UUID{}, 7);
        std::vector<uint8_t> kinds = order.getSpecialDungeonKinds();
        while (!kinds.empty()) {
            int const asked = order.getNextSpecialDungeonDepth() - 1;
            ASSERT_EQ(order.nextDungeonKind(uint8_t(asked)), kinds.back());
            kinds.pop_back();
            EXPECT_EQ(order.getSpecialDungeonKinds(), kinds);
            gaps.insert(order.getNextSpecialDungeonDepth() - asked);
        }
        EXPECT_EQ(order.nextDungeonKind(uint8_t(order.getNextSpecialDungeonDepth() - 1)), 0);
    }
    EXPECT_EQ(gaps, (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(RunningGame, TheDungeonOrderAndTheWorldKinds) {
    SaveGame::startNewGame(heroes(1), 1);
    SaveGame& g = game();
    auto const kinds = g.getSpecialDungeonKinds();
    // A special level is due one level above the next special depth.
    uint8_t const depth = g.getNextSpecialDungeonDepth();
    EXPECT_EQ(g.nextDungeonKind(uint8_t(depth - 2)), 0);
    EXPECT_EQ(g.getSpecialDungeonKinds(), kinds);
    EXPECT_EQ(g.nextDungeonKind(uint8_t(depth - 1)), kinds.back());
    EXPECT_EQ(g.getSpecialDungeonKinds().size(), 13u);
    EXPECT_GE(g.getNextSpecialDungeonDepth(), depth - 1 + 4);
    EXPECT_LE(g.getNextSpecialDungeonDepth(), depth - 1 + 10);

    // The first four levels use the first world kinds; the fourth redraws them.
    EXPECT_EQ(g.getTileKinds(), (std::pair<uint8_t, uint8_t>{bg::FLOOR_DIRT, bg::BRICKWALL}));
    g.createLevel(vorrak::dungeon::MAZEHOLD, 2);
    g.createLevel(vorrak::dungeon::MAZEHOLD, 3);
    EXPECT_EQ(g.getTileKinds(), (std::pair<uint8_t, uint8_t>{bg::FLOOR_DIRT, bg::BRICKWALL}));
    uint16_t const fourth = g.createLevel(vorrak::dungeon::MAZEHOLD, 4);
    EXPECT_EQ(g.getLevel(fourth)->getFloorKind(), bg::FLOOR_DIRT);
    auto const after = g.getTileKinds();
    EXPECT_GE(after.first, bg::FLOOR_GRAVEL);
    EXPECT_LE(after.first, bg::MAZEHOLD_FLOOR_8);

    // A thieves' den portal leads into a thieves' den level, never a dragon cave.
    Level& level = *g.getLevel(fourth);
    auto hero = g.getCurrentPlayer();
    hero->setPosition(level.getEntrance(), fourth);
    level.getTile(level.getExit()).foreground = fg::PORTAL_THIEVES_DEN;
    ASSERT_TRUE(g.changeLevel(*hero, level.getExit(), false));
    EXPECT_EQ(g.getLevel(hero->getLevelId())->getDungeonKind(), vorrak::dungeon::THIEVES_DEN);

    // The next levels are made with the redrawn kinds (should a redraw give
    // back the first ones, the levels go on to the next that does not).
    std::pair<uint8_t, uint8_t> const first{bg::FLOOR_DIRT, bg::BRICKWALL};
    for (uint8_t d = 5; g.getTileKinds() == first && d < 60; ++d) g.createLevel(vorrak::dungeon::MAZEHOLD, d);
    auto const drawn = g.getTileKinds();
    ASSERT_NE(drawn, first);
    Level const& made = *g.getLevel(g.createLevel(vorrak::dungeon::MAZEHOLD, 5));
    EXPECT_EQ(made.getFloorKind(), drawn.first);
    EXPECT_EQ(made.getWallKind(), drawn.second);
}

TEST_F(RunningGame, ACorruptLinkIsMadeAgainAndATrapFallGrantsNoRewards) {
    auto players = heroes(1);
    auto hero = std::static_pointer_cast<Character>(players[0]);
    hero->setTrait(TraitID::MERCENARY);
    hero->setTrait(TraitID::SPELUNKER);
    SaveGame::startNewGame(players, 3);
    SaveGame& g = game();
    Level& first = *g.getLevel(1);
    first.getTile(first.getExit()).state = 200;

    vorrak::testing::LogCapture logged;
    ASSERT_TRUE(g.changeLevel(*hero, first.getExit(), true));
    EXPECT_TRUE(logged.contains(LogLevel::WARNING, "Found corrupt levelID. Fixing it locally to avoid further errors."));
    Level& second = *g.getLevel(2);
    EXPECT_EQ(second.getDepth(), 4);
    EXPECT_EQ(recordsOf(*hero).questLog.getCounter(vorrak::QuestLog::DEEPEST_DUNGEON_LEVEL), 4u);
    EXPECT_EQ(recordsOf(*hero).levelsGained, 0) << "a fall is no way down of one's own";
    EXPECT_EQ(hero->gold, 0);
    EXPECT_TRUE(hooks.screens.empty());
    EXPECT_NE(second.getExplored(second.getExit()), 0) << "SPELUNKER shows the exit on every first visit";

    // A voluntary first visit pays a MERCENARY 5 gold per depth, once.
    ASSERT_TRUE(g.changeLevel(*hero, second.getExit(), false));
    EXPECT_EQ(hero->gold, 25);
    ASSERT_TRUE(g.changeLevel(*hero, g.getLevel(3)->getEntrance(), false));
    ASSERT_TRUE(g.changeLevel(*hero, second.getExit(), false));
    EXPECT_EQ(hero->gold, 25);
}

// FLETCHERY's arrows on a first visit: plain arrows (depth / 4 + 15 of them)
// only when the roll is above LUCK + 25, special ones at or below it. The
// generator is seeded as the rewards start, so the roll is the one chosen.
TEST_F(RunningGame, FletcheryGivesPlainArrowsOnlyOnARollAboveLuckPlusTwentyFive) {
    for (int const above : {0, 1}) {
        auto players = heroes(1);
        auto hero = std::static_pointer_cast<Character>(players[0]);
        hero->setTrait(TraitID::FLETCHERY);
        SaveGame::startNewGame(players, 8);
        SaveGame& g = game();
        int const roll = hero->getAttribute(AttributeID::LUCK) + 25 + above;
        uint64_t const seed = vorrak::testing::seedWhoseFirstRollIs(roll);
        hooks.onGainLevel = [seed] { globalRandom.seed(seed); };
        Level& first = *g.getLevel(1);
        ASSERT_TRUE(g.changeLevel(*hero, first.getExit(), false));
        hooks.onGainLevel = nullptr;
        ASSERT_EQ(hero->picked.size(), 1u) << "roll " << roll;
        auto const plain = createItem(ItemKind::AMMO_ARROW_NORMAL, 1);
        EXPECT_EQ(hero->picked[0] == plain->getId(), above == 1) << "roll " << roll;
    }
}

// The items of a first visit: each trait gives its own, and together they
// come as scroll, potion, crystal.
TEST_F(RunningGame, ScrollPotionAndCrystalRewardTheirOwnTraitsOnAFirstVisit) {
    struct Row {
        std::vector<TraitID::Enum> traits;
        std::vector<ItemID> picked;
    };
    Row const rows[] = {
        {{TraitID::ARCANE_WRITINGS}, {ItemKind::SPELL_SCROLL}},
        {{TraitID::ALCHEMY}, {ItemKind::POTION}},
        {{TraitID::CRYSTAL_MAGE}, {ItemKind::CRYSTAL_BLUE}},
        {{TraitID::CRYSTAL_MAGE, TraitID::ALCHEMY, TraitID::ARCANE_WRITINGS},
         {ItemKind::SPELL_SCROLL, ItemKind::POTION, ItemKind::CRYSTAL_BLUE}},
    };
    for (Row const& row : rows) {
        auto players = heroes(1);
        auto hero = std::static_pointer_cast<Character>(players[0]);
        for (TraitID::Enum trait : row.traits) hero->setTrait(trait);
        SaveGame::startNewGame(players, 1);
        ASSERT_TRUE(game().changeLevel(*hero, game().getLevel(1)->getExit(), false));
        EXPECT_EQ(hero->picked, row.picked) << int(row.traits.front());
    }
}

// A MERCHANT hero meets a merchant on a roll of 20 or less, in its own form
// only; the screens of one first visit stack as sheet, merchant, modifiers.
TEST_F(RunningGame, AMerchantComesOnTwentyOrLessAndTheScreensStackSheetMerchantModifiers) {
    struct Row {
        char const* what;
        bool inForm;
        int roll;
        bool merchant;
    };
    for (Row const& row : {Row{"roll 20", false, 20, true}, Row{"roll 21", false, 21, false},
                           Row{"a form, roll 20", true, 20, false}}) {
        SCOPED_TRACE(row.what);
        auto players = heroes(1);
        auto hero = std::static_pointer_cast<Character>(players[0]);
        hero->setTrait(TraitID::MERCHANT);
        SaveGame::startNewGame(players, 1);
        SaveGame& g = game();
        Level& target = blankLevelBehindTheFirstExit(g, vorrak::dungeon::MAZEHOLD, 2);
        target.addModifier(0);
        auto const walker = row.inForm ? formOnTheFirstExit(hero) : hero;
        uint16_t const merchants = g.getMerchantCount();
        hooks.screens.clear();
        uint64_t const seed = vorrak::testing::seedWhoseFirstRollIs(row.roll);
        hooks.onGainLevel = [seed] { globalRandom.seed(seed); };
        ASSERT_TRUE(g.changeLevel(*walker, g.getLevel(1)->getExit(), false));
        hooks.onGainLevel = nullptr;

        std::vector<std::string> screens;
        if (!row.inForm) screens.push_back("sheet Hero 1");
        if (row.merchant) screens.push_back("merchant " + std::to_string(merchants + 1));
        screens.push_back("modifiers " + std::to_string(target.getLevelId()));
        EXPECT_EQ(hooks.screens, screens);
        EXPECT_EQ(g.getMerchantCount(), merchants + (row.merchant ? 1 : 0));
    }
}

// A CURSED character is cursed on a first visit when a roll of 1 to 100 is
// below depth + 20, never at 90 or above; the curse lasts 5 to 11 turns plus
// the depth, doubled as CURSED doubles every curse. A form is cursed by its
// own trait, not by its hero's.
TEST_F(RunningGame, CursedCharactersAreCursedBelowDepthPlusTwentyAtMostNinety) {
    struct Row {
        int depth;
        int roll;
        bool cursed;
        bool inForm;
    };
    for (Row const& row : {Row{8, 27, true, false}, Row{8, 28, false, false}, Row{75, 89, true, false},
                           Row{75, 90, false, false}, Row{8, 27, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "depth " << row.depth << ", roll " << row.roll << (row.inForm ? ", a form" : ""));
        auto players = heroes(1);
        auto hero = std::static_pointer_cast<Character>(players[0]);
        SaveGame::startNewGame(players, 1);
        SaveGame& g = game();
        auto const walker = row.inForm ? formOnTheFirstExit(hero) : hero;
        walker->setTrait(TraitID::CURSED);
        blankLevelBehindTheFirstExit(g, vorrak::dungeon::MAZEHOLD, uint8_t(row.depth));
        uint64_t const seed = vorrak::testing::seedWhoseFirstRollIs(row.roll);
        hooks.onGainLevel = [seed] { globalRandom.seed(seed); };
        ASSERT_TRUE(g.changeLevel(*walker, g.getLevel(1)->getExit(), false));
        hooks.onGainLevel = nullptr;
        auto const& effects = walker->getSpellEffects();
        ASSERT_EQ(effects.size(), row.cursed ? 1u : 0u);
        if (!row.cursed) continue;
        // A new effect holds one turn more, the one it begins in.
        EXPECT_GE(effects[0].getDuration(), 2 * (5 + row.depth) + 1);
        EXPECT_LE(effects[0].getDuration(), 2 * (11 + row.depth) + 1);
    }
}

// A character's own traits and lore mark parts of a level on a first visit,
// a fall included: SPELUNKER the exit, ASTROLOGY the unknown rooms of the four open-sky kinds,
// ARCHITECTURE those of every kind, PILGRIMAGE the unknown shrines, ACOLYTE
// the first sanctum in x-major order only. A form marks by its own, not by
// its hero's.
TEST_F(RunningGame, FirstVisitMarksOfTraitsAndLore) {
    Position2D<short> const room{4, 5}, shrine{5, 4}, firstSanctum{3, 7}, laterSanctum{6, 2}, exit{9, 9};
    struct Row {
        char const* what;
        std::optional<TraitID::Enum> trait;
        std::optional<PerkID::Enum> perk;
        uint8_t kind;
        std::vector<Position2D<short>> marked;
    };
    namespace dungeon = vorrak::dungeon;
    Row const rows[] = {
        {"spelunker", TraitID::SPELUNKER, {}, dungeon::MAZEHOLD, {exit}},
        {"astrology, archipelago", {}, PerkID::ASTROLOGY, dungeon::ARCHPIELGO, {room}},
        {"astrology, desert", {}, PerkID::ASTROLOGY, dungeon::DESERT, {room}},
        {"astrology, mystic forest", {}, PerkID::ASTROLOGY, dungeon::MYSTIC_FOREST, {room}},
        {"astrology, forgotten swamp", {}, PerkID::ASTROLOGY, dungeon::FORGOTTEN_SWAMP, {room}},
        {"astrology under a roof", {}, PerkID::ASTROLOGY, dungeon::MAZEHOLD, {}},
        {"architecture", {}, PerkID::ARCHITECTURE, dungeon::MAZEHOLD, {room}},
        {"pilgrimage", {}, PerkID::PILGRIMAGE, dungeon::MAZEHOLD, {shrine}},
        {"acolyte", TraitID::ACOLYTE, {}, dungeon::MAZEHOLD, {firstSanctum}},
    };
    for (Row const& row : rows) {
        for (bool const inForm : {false, true}) {
            SCOPED_TRACE(::testing::Message() << row.what << (inForm ? ", a form with it, its hero without" : ""));
            auto players = heroes(1);
            auto hero = std::static_pointer_cast<Character>(players[0]);
            SaveGame::startNewGame(players, 1);
            SaveGame& g = game();
            auto const walker = inForm ? formOnTheFirstExit(hero) : hero;
            if (row.trait) walker->setTrait(*row.trait);
            if (row.perk) walker->perks.insert(*row.perk);
            Level& target = blankLevelBehindTheFirstExit(g, row.kind, 2);
            target.getTile(room).background = bg::UNKNOWN_ROOM;
            target.getTile(shrine).background = bg::UNKNOWN_SHRINE;
            target.getTile(firstSanctum).foreground = fg::SANCTUM;
            target.getTile(laterSanctum).foreground = fg::SANCTUM;
            target.getExit() = exit;
            ASSERT_TRUE(g.changeLevel(*walker, g.getLevel(1)->getExit(), true));
            for (Position2D<short> const cell : {room, shrine, firstSanctum, laterSanctum, exit}) {
                bool const marked = std::find(row.marked.begin(), row.marked.end(), cell) != row.marked.end();
                EXPECT_EQ(target.getExplored(cell), marked ? 255 : 0) << cell.x << "," << cell.y;
            }
        }
    }
}

TEST_F(RunningGame, SummonLimitsAndForms) {
    auto players = heroes(1);
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();
    auto hero = std::static_pointer_cast<Character>(players[0]);
    auto summon = [&] {
        auto s = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Wolf");
        g.addSummonedCreature(*hero, s);
        return s;
    };
    auto first = summon();
    auto second = summon();
    EXPECT_EQ(order(), (std::vector<PlayableCharacter*>{hero.get(), second.get()}));

    hero->setTrait(TraitID::MASTER_CONJURER);
    auto third = summon();
    auto fourth = summon();
    EXPECT_EQ(order(), (std::vector<PlayableCharacter*>{hero.get(), second.get(), fourth.get()}));

    // A form takes its owner's place; the party stands while the form is listed, dead or not.
    auto form = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Chicken");
    form->owner = hero;
    g.addSummonedCreature(*hero, form);
    EXPECT_EQ(order(), (std::vector<PlayableCharacter*>{second.get(), fourth.get(), form.get()}));
    form->kill();
    EXPECT_FALSE(g.allPlayersDead());

    // Run-record counters reach each living hero once, through a living form too.
    g.addToQuestLogs(0, 3);
    EXPECT_EQ(recordsOf(*hero).questLog.getCounter(0), 0u) << "a dead form counts for nobody";
    form->revive();
    g.addToQuestLogs(0, 3);
    EXPECT_EQ(recordsOf(*hero).questLog.getCounter(0), 3u);
}

TEST_F(RunningGame, SmallOperations) {
    SaveGame::startNewGame(heroes(1), 1);
    SaveGame& g = game();
    // Ids count from 1; the first level may hold a merchant of its own already.
    uint16_t const before = g.getMerchantCount();
    EXPECT_EQ(g.addMerchant(11, 5), before + 1);
    EXPECT_EQ(g.addMerchant(0, 7), before + 2);
    EXPECT_EQ(g.getMerchantCount(), before + 2);
    EXPECT_LE(g.getMerchant(before + 2).getTileKind(), 130) << "a peddler: type, then depth";

    g.makeExtinct(7);
    g.makeExtinct(7);
    EXPECT_EQ(g.getExtinctMonsters(), (std::vector<uint16_t>{7, 7}));
    EXPECT_TRUE(g.isExtinct(7));
    EXPECT_FALSE(g.isExtinct(8));

    g.setActiveSpellsong(SpellID::SERENADE_OF_HOPE);
    EXPECT_EQ(g.getActiveSpellsong(), SpellID::SERENADE_OF_HOPE);
    vorrak::testing::LogCapture logged;
    g.setActiveSpellsong(SpellID::TIME_STOP);
    EXPECT_FALSE(g.getActiveSpellsong().has_value());
    auto const warnings = logged.texts(LogLevel::WARNING);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](std::string const& t) { return t.rfind("Tried to set active spellsong", 0) == 0; }),
              1);

    EXPECT_EQ(g.getLevel(0), nullptr);
    EXPECT_EQ(g.getLevel(2), nullptr);
    EXPECT_NE(g.getLevel(1), nullptr);
}

// A near-sighted hero who becomes current brings the view near: the tiles
// grow to an eighth of the screen's height, and larger ones stay.
TEST_F(RunningGame, ANearSightedHeroMadeCurrentBringsTheViewNear) {
    Preferences preferences;
    preferences.fullScreen = false;
    preferences.resolutionWidth = 1024;
    preferences.resolutionHeight = 768;
    gameEngine = std::make_unique<GameEngine>(preferences);
    ASSERT_TRUE(gameEngine->isUsable());
    auto const party = heroes(2);
    SaveGame::startNewGame(party, 1);
    auto& near = static_cast<Character&>(*party[1]);
    near.setTrait(TraitID::NEAR_SIGHTED);
    int const eighth = gameRenderer->getHeight() / 8;
    ASSERT_GT(eighth, 64);
    struct Case {
        SaveGame::CharacterPtr hero;
        int before, after;
    };
    Case const cases[] = {
        {party[1], 64, eighth}, {party[1], eighth - 1, eighth}, {party[1], eighth + 30, eighth + 30},
        {party[0], 64, 64},  // not near-sighted
    };
    for (Case const& c : cases) {
        gameRenderer->setTileSize(c.before);
        game().setCurrentPlayer(c.hero);
        EXPECT_EQ(gameRenderer->getTileSize(), c.after) << c.hero->getName() << " from " << c.before;
    }
    SaveGame::setCurrent(nullptr);
    gameEngine.reset();
}

// --- The turn loop ---

class TurnLoop : public RunningGame {
protected:
    std::vector<std::shared_ptr<Character>> start(int count) {
        auto players = heroes(count);
        SaveGame::startNewGame(players, 1);
        std::vector<std::shared_ptr<Character>> list;
        for (auto const& p : players) list.push_back(std::static_pointer_cast<Character>(p));
        shown.clear();
        return list;
    }
};

TEST_F(TurnLoop, OneHeroAloneGetsItsEnergyBackWithoutAPause) {
    auto heroes = start(1);
    heroes[0]->setEnergy(0);
    game().endTurn();
    EXPECT_EQ(hooks.monsterPasses, (std::vector<uint16_t>{1}));
    EXPECT_GT(heroes[0]->getEnergy(), 0);
    EXPECT_EQ(game().getCurrentPlayer(), heroes[0]);
    EXPECT_TRUE(shown.pauses.empty());
    EXPECT_EQ(hooks.saves, 1);

    game().endTurn();  // still able to act: nothing happens
    EXPECT_EQ(hooks.saves, 1);
}

TEST_F(TurnLoop, TwoHeroesShareOneMonsterPassPerLevel) {
    auto heroes = start(2);
    heroes[0]->setEnergy(0);
    game().endTurn();
    EXPECT_EQ(game().getCurrentPlayer(), heroes[1]);
    EXPECT_TRUE(hooks.monsterPasses.empty());
    EXPECT_EQ(shown.pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400)}));
    EXPECT_EQ(hooks.saves, 1);

    heroes[1]->setEnergy(0);
    game().endTurn();
    EXPECT_EQ(hooks.monsterPasses, (std::vector<uint16_t>{1}));
    EXPECT_EQ(game().getCurrentPlayer(), heroes[0]);
    EXPECT_GT(heroes[0]->getEnergy(), 0);
    EXPECT_GT(heroes[1]->getEnergy(), 0);
    EXPECT_EQ(hooks.saves, 2);

    // On two levels, each level gets one pass, the front character's first.
    game().createLevel(vorrak::dungeon::MAZEHOLD, 2);
    heroes[1]->setPosition(game().getLevel(2)->getEntrance(), 2);
    hooks.monsterPasses.clear();
    heroes[0]->setEnergy(0);
    game().endTurn();
    heroes[1]->setEnergy(0);
    game().endTurn();
    EXPECT_EQ(hooks.monsterPasses, (std::vector<uint16_t>{1, 2}));
}

// The living front character keeps its turn while its energy is above 0, down
// to its last point; at 0 or below the next character takes over.
TEST_F(TurnLoop, TheFrontCharacterKeepsItsTurnWhileItHasEnergyLeft) {
    for (auto const& [energy, keeps] : {std::pair{1, true}, std::pair{0, false}, std::pair{-3, false}}) {
        SCOPED_TRACE(energy);
        auto heroes = start(2);
        heroes[0]->setEnergy(energy);
        game().endTurn();
        EXPECT_EQ(game().getCurrentPlayer(), keeps ? heroes[0] : heroes[1]);
    }
}

TEST_F(TurnLoop, TimeStopKeepsTheFrontPlace) {
    auto heroes = start(2);
    heroes[0]->addEffect(SpellID::TIME_STOP);
    heroes[0]->setEnergy(0);
    heroes[1]->setEnergy(3);
    game().endTurn();
    EXPECT_EQ(game().getCurrentPlayer(), heroes[0]);
    EXPECT_GT(heroes[0]->getEnergy(), 0);
    EXPECT_EQ(heroes[1]->getEnergy(), 3);
    EXPECT_TRUE(hooks.monsterPasses.empty());
}

TEST_F(TurnLoop, TheDeadLeaveAndFormsBringTheirHeroesBack) {
    auto heroes = start(1);
    auto& hero = *heroes[0];
    SaveGame& g = game();
    auto ally = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Wolf");
    ally->setPosition(hero.getPosition(), 1);
    g.addSummonedCreature(hero, ally);

    // The form ends on a cell of its own: a monster the level was made with
    // there would rightly send its hero to free floor beside it.
    Level& level = *g.getLevel(1);
    if (auto const there = level.getMonsterGrid()[2][3]) level.removeMonster(*there);
    auto chicken = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Chicken");
    chicken->owner = heroes[0];
    chicken->setPosition({2, 3}, 1);
    chicken->addEffect(SpellID::STATUS_SHAPESHIFT);
    recordsOf(*chicken).summonType = vorrak::Creatures::SummonType::CHICKEN;
    g.addSummonedCreature(hero, chicken);
    ASSERT_EQ(order(), (std::vector<PlayableCharacter*>{ally.get(), chicken.get()}));

    int const health = hero.getHitPoints();
    ally->kill();
    chicken->kill();
    g.endTurn();
    // Both were summoned creatures: both vanish with their particle, in turn
    // order (the ally, done first, had gone to the back).
    EXPECT_EQ(hooks.vanished, (std::vector<PlayableCharacter const*>{chicken.get(), ally.get()}));
    EXPECT_EQ(order(), (std::vector<PlayableCharacter*>{&hero}));
    EXPECT_EQ(hero.getPosition(), (Position2D<short>{2, 3}));
    EXPECT_EQ(hero.getHitPoints(), health - hero.getAttribute(AttributeID::MAX_HEALTH) / 2);
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_CHICKEN), 1);
    EXPECT_NE(std::find(shown.pauses.begin(), shown.pauses.end(), std::chrono::milliseconds(1000)), shown.pauses.end());
    EXPECT_GE(hooks.saves, 1);
}

// The song plays while its singer is in the game: a singer's death ends it for
// everyone else; the death of a hero who does not sing, or the end of a
// singer's form (a copy of the singer's traits), does not.
TEST_F(TurnLoop, ASingersDeathEndsTheSongAndNothingElseDoes) {
    enum class Gone { SINGER, OTHER_HERO, SINGERS_FORM };
    struct Case {
        Gone gone;
        bool songPlaysOn;
    };
    for (Case const& c : {Case{Gone::SINGER, false}, Case{Gone::OTHER_HERO, true}, Case{Gone::SINGERS_FORM, true}}) {
        SCOPED_TRACE(int(c.gone));
        auto heroes = start(2);
        heroes[0]->setTrait(TraitID::SPELLSONGS);
        game().setActiveSpellsong(SpellID::WAR_DRUMS);
        if (c.gone == Gone::SINGERS_FORM) {
            auto bat = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Bat");
            bat->owner = heroes[0];
            bat->setTrait(TraitID::SPELLSONGS);
            bat->setPosition(heroes[0]->getPosition(), 1);
            game().addSummonedCreature(*heroes[0], bat);
            game().setCurrentPlayer(bat);
            bat->kill();
        } else {
            heroes[c.gone == Gone::SINGER ? 0 : 1]->kill();
            game().setCurrentPlayer(heroes[c.gone == Gone::SINGER ? 0 : 1]);
        }
        game().endTurn();
        EXPECT_FALSE(game().allPlayersDead());
        EXPECT_EQ(game().getActiveSpellsong().has_value(), c.songPlaysOn);
    }
}

// A hero killed in the monsters' pass leaves the turn list after the hand-over
// was shown: the camera goes to the survivor, not to where the dead fell.
TEST_F(TurnLoop, AfterADeathTheCameraIsOnTheSurvivor) {
    auto heroes = start(2);
    heroes[0]->setPosition({3, 3}, 1);
    heroes[1]->setPosition({9, 7}, 1);
    heroes[0]->setEnergy(0);
    game().endTurn();
    ASSERT_EQ(game().getCurrentPlayer(), heroes[1]);
    heroes[1]->setEnergy(0);
    heroes[0]->kill();
    game().endTurn();
    EXPECT_EQ(order(), (std::vector<PlayableCharacter*>{heroes[1].get()}));
    ASSERT_TRUE(shown.camera);
    EXPECT_EQ(*shown.camera, heroes[1]->getDrawPosition());
}

// A hint about one hero opens on that hero's turn, never while another plays,
// even when the action that raised it ends her turn before the box looks.
TEST_F(TurnLoop, AHintAboutAHeroWaitsForThatHerosTurn) {
    struct Case {
        char const* what;
        uint8_t hint;
        void (*cause)(Character&);
    };
    Case const cases[] = {
        {"hurt", vorrak::HintID::LOSE_LIFE,
         [](Character& c) { c.takeDamage(nullptr, "test", 3, DamageType::PHYSICAL, true, true); }},
        {"mana spent", vorrak::HintID::LOSE_MANA, [](Character& c) { c.spendMana(1); }},
    };
    auto offered = [](uint8_t hint) {
        auto const hints = game().getHintsToShow();
        return std::count(hints.begin(), hints.end(), hint);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto heroes = start(2);
        game().getTriggeredHints().clear();
        c.cause(*heroes[1]);
        EXPECT_EQ(offered(c.hint), 0) << "about the hero who waits, on the first hero's turn";
        heroes[0]->setEnergy(0);
        game().endTurn();
        EXPECT_EQ(offered(c.hint), 1) << "about the second hero, on his turn";

        heroes = start(2);
        game().getTriggeredHints().clear();
        c.cause(*heroes[0]);
        EXPECT_EQ(offered(c.hint), 1) << "about the hero who plays";
        // The hinting action ends the turn (a spell's backlash hurts, costs mana
        // and takes the rest of the hero's energy) before any frame is drawn.
        heroes[0]->setEnergy(0);
        game().endTurn();
        ASSERT_EQ(game().getCurrentPlayer(), heroes[1]);
        EXPECT_EQ(offered(c.hint), 0) << "the first hero's hint, on the second hero's turn";
        heroes[1]->setEnergy(0);
        game().endTurn();
        ASSERT_EQ(game().getCurrentPlayer(), heroes[0]);
        EXPECT_EQ(offered(c.hint), 1) << "the first hero's hint, back on her turn";
        EXPECT_EQ(game().getTriggeredHints().count(c.hint), 1u) << "recorded, so saved, from her turn on";
    }
}

// However the last hero falls: killed outright, or by the curse that ends
// with a chicken's form (half the hero's health, more than was left).
TEST_F(TurnLoop, ThePartyGoneRemovesTheFolderAndSavesNoMore) {
    for (bool const byTheChicken : {false, true}) {
        SCOPED_TRACE(byTheChicken);
        auto heroes = start(byTheChicken ? 1 : 2);
        if (byTheChicken) {
            Level& level = *game().getLevel(1);
            if (auto const there = level.getMonsterGrid()[2][3]) level.removeMonster(*there);
            auto chicken = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Chicken");
            chicken->owner = heroes[0];
            chicken->setPosition({2, 3}, 1);
            chicken->addEffect(SpellID::STATUS_SHAPESHIFT);
            recordsOf(*chicken).summonType = vorrak::Creatures::SummonType::CHICKEN;
            game().addSummonedCreature(*heroes[0], chicken);
            heroes[0]->setHitPoints(1);
            chicken->kill();
        } else {
            heroes[0]->kill();
            heroes[1]->kill();
        }
        hooks.saves = 0;
        std::filesystem::path const folder = game().getSaveFolder();
        vorrak::testing::writeFile(folder / "vorrak.sav", "VRKS");
        game().endTurn();
        EXPECT_FALSE(heroes[0]->isAlive());
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_EQ(hooks.saves, 0);
        EXPECT_TRUE(game().allPlayersDead());
        // A turn asked of the party that is gone changes nothing.
        game().endTurn();
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_EQ(hooks.saves, 0);
    }
}

TEST_F(RunningGame, RegeneratingALevelPutsEveryoneOnItsEntrance) {
    auto players = heroes(2);
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();
    players[1]->setPosition(g.getLevel(1)->getExit(), 1);
    Level const* before = g.getLevel(1);
    int16_t const size = before->getSize();
    g.regenerateLevel(1);
    Level& after = *g.getLevel(1);
    EXPECT_EQ(after.getLevelId(), 1);
    EXPECT_EQ(after.getSize(), size);
    for (auto const& p : players) EXPECT_EQ(p->getPosition(), after.getEntrance());
}

// A generator may leave a monster on the entrance, which a new level's making
// drops; no generator does so today. This stand-in of the level's view of the
// game puts a kobold on the entrance of the level being made the first time
// the making asks about a monster kind (after the entrance is chosen), so that
// the regenerated level starts with a monster where the party lands.
struct EntranceSquatter : vorrak::world::LevelGameSeam {
    explicit EntranceSquatter(uint16_t levelId) : id(levelId) { setCurrent(this); }
    ~EntranceSquatter() override { setCurrent(nullptr); }
    EntranceSquatter(EntranceSquatter const&) = delete;
    EntranceSquatter& operator=(EntranceSquatter const&) = delete;

    bool isExtinct(vorrak::Creatures::MonsterID::Enum) const override {
        if (!squatter && !placing) {
            placing = true;
            Level& level = *SaveGame::getCurrent()->getLevel(id);
            squatter = level.spawnMonsterAt(level.getEntrance(), vorrak::Creatures::MonsterID::KOBOLD, false);
        }
        return false;
    }
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>>& getTemporalRiftMonsters() override {
        return SaveGame::getCurrent()->getTemporalRiftMonsters();
    }
    std::shared_ptr<Creature> getCurrentPlayer() const override { return SaveGame::getCurrent()->getCurrentPlayer(); }
    bool fasterAnimations() const override { return false; }

    uint16_t id;
    mutable bool placing = false;
    mutable std::shared_ptr<vorrak::Creatures::Monster> squatter;
};

TEST_F(RunningGame, RegeneratingALevelClearsItsEntranceAsANewLevelsMakingDoes) {
    auto players = heroes(2);
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();
    // On the level's border, where the new level's entrance never lies: a hero
    // standing where the entrance comes would keep the kobold off it (no
    // monster is made on a living creature), and the case would test nothing.
    players[0]->setPosition({0, 0}, 1);
    players[1]->setPosition({0, 1}, 1);
    EntranceSquatter squatting(1);
    g.regenerateLevel(1);
    Level& after = *g.getLevel(1);
    ASSERT_TRUE(squatting.squatter) << "the making asked about no monster";
    Position2D<short> const entrance = after.getEntrance();
    ASSERT_EQ(squatting.squatter->getPosition(), entrance) << "put there after the entrance was chosen";
    EXPECT_EQ(after.getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)], nullptr) << "the party lands on a monster";
    for (auto const& p : players) EXPECT_EQ(p->getPosition(), entrance);
}

TEST_F(RunningGame, VeteransGainThreeLevelsAndTheirSheetsWaitForThePlayScreen) {
    auto players = heroes(3);
    std::static_pointer_cast<Character>(players[0])->setTrait(TraitID::VETERAN);
    std::static_pointer_cast<Character>(players[2])->setTrait(TraitID::DANGEROUS_ROUTE);
    std::static_pointer_cast<Character>(players[2])->setTrait(TraitID::VETERAN);
    SaveGame::startNewGame(players, 5);  // one DANGEROUS_ROUTE: depth 1 + 4
    SaveGame& g = game();
    EXPECT_EQ(g.getLevel(1)->getDepth(), 5);
    for (auto const& p : players) EXPECT_EQ(p->getPosition(), g.getLevel(1)->getEntrance());
    EXPECT_EQ(recordsOf(*players[0]).levelsGained, 3);
    EXPECT_EQ(recordsOf(*players[1]).levelsGained, 0);
    EXPECT_EQ(recordsOf(*players[2]).levelsGained, 3);

    // A screen set in place of the stack would drop sheets pushed now.
    EXPECT_TRUE(hooks.screens.empty());
    g.showStartSheets();
    EXPECT_EQ(hooks.screens, (std::vector<std::string>{"sheet Hero 1", "sheet Hero 3"}));
    g.showStartSheets();
    EXPECT_EQ(hooks.screens.size(), 2u);
}

TEST_F(TurnLoop, TheMonstersAndTheSaveRunUnderTheFrameLock) {
    struct Watching : Hooks {
        void processMonsterTurns(Level& level) override {
            locked.push_back(vorrak::frameLock().heldByCurrentThread());
            Hooks::processMonsterTurns(level);
        }
        void save(SaveGame& game) override {
            locked.push_back(vorrak::frameLock().heldByCurrentThread());
            Hooks::save(game);
        }
        std::vector<bool> locked;
    } watching;
    auto heroes = start(2);
    heroes[0]->setEnergy(0);
    heroes[1]->setEnergy(0);
    game().endTurn();
    EXPECT_EQ(watching.locked, (std::vector<bool>{true, true}));
    // The hand-over pause goes through the presentation, whose game version
    // sleeps with the lock let go; afterwards nothing is left held.
    EXPECT_EQ(shown.pauses.size(), 1u);
    EXPECT_FALSE(vorrak::frameLock().heldByCurrentThread());
}

// A particle that only lives: what a bolt's impact leaves behind.
struct Ember : vorrak::graphics::AbstractParticle {
    void update() override {}
    void draw(Renderer&, Position2D<float> const&) override {}
};

// A particle whose updates reach into the game's light map and its particle
// engine, as bolts do (an impact adds its burst). Its first update holds on
// until the game's end has begun, and reaches into the game only then,
// whatever the machine's pace.
struct LightToucher : vorrak::graphics::AbstractParticle {
    explicit LightToucher(SaveGame& game) : game(game), engine(game.getParticleEngine()) {}
    void update() override {
        started = true;
        auto const guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!engine.isStopping()) {
            if (std::chrono::steady_clock::now() > guard) {
                ADD_FAILURE() << "the game never ended";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        game.getLightMap().invalidate();
        game.getParticleEngine().addParticle(burst);
    }
    void draw(Renderer&, Position2D<float> const&) override {}
    SaveGame& game;
    ParticleEngine& engine;
    std::shared_ptr<Ember> const burst = std::make_shared<Ember>();
    std::atomic<bool> started{false};
};

TEST(RunningGameEnd, TheParticleThreadStopsBeforeTheLightMapAndTheEngineGo) {
    auto game = std::make_unique<SaveGame>();
    auto particle = std::make_shared<LightToucher>(*game);
    game->getParticleEngine().addParticle(particle);
    while (!particle->started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    game.reset();  // the update in flight still finds the light map and the engine
    EXPECT_FALSE(particle->isAlive());
    EXPECT_FALSE(particle->burst->isAlive()) << "the burst went to the ending game's engine, which let it go";
}

TEST_F(RunningGame, WhileCurrentTheGameAnswersTheCreaturesAndTheGenerators) {
    auto players = heroes(2);
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();
    // The creature rules see the turn list and raise hints in this game.
    auto* seam = vorrak::Creatures::RunningGameSeam::getCurrent();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->getPlayableCharacters().size(), 2u);
    seam->triggerHint(vorrak::HintID::IMMUNE_CREATURE);
    EXPECT_TRUE(g.getTriggeredHints().count(vorrak::HintID::IMMUNE_CREATURE));

    // A fall through the exit (a trap, a rescue) is an involuntary level change.
    ASSERT_TRUE(vorrak::Creatures::CharacterWorld::current().changeLevelThroughExit(*players[1]));
    EXPECT_EQ(players[1]->getLevelId(), 2);
    EXPECT_EQ(recordsOf(*players[1]).levelsGained, 0);

    // Item messages reach the message log through the presentation (the quiet
    // one here records them; the game's own appends them to the log).
    vorrak::items::ItemEvents::current().message("A ring glints.", vorrak::graphics::Colour(255, 255, 0));
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back().text, "A ring glints.");

    // Without a game, the quiet answers again.
    SaveGame::setCurrent(nullptr);
    EXPECT_EQ(vorrak::Creatures::RunningGameSeam::getCurrent(), nullptr);
    EXPECT_FALSE(vorrak::Creatures::CharacterWorld::current().changeLevelThroughExit(*players[0]));
}

TEST_F(RunningGame, AFormCountsForItsOwnerAndTheDemiPlaneIsNeverAFirstVisit) {
    auto players = heroes(1);
    SaveGame::startNewGame(players, 1);
    SaveGame& g = game();
    auto hero = players[0];
    auto form = std::make_shared<Character>(GameObject::SUMMONED_CREATURE, "Bat");
    form->owner = hero;
    form->setPosition(g.getLevel(1)->getExit(), 1);
    g.addSummonedCreature(*hero, form);

    ASSERT_TRUE(g.changeLevel(*form, g.getLevel(1)->getExit(), false));
    EXPECT_TRUE(recordsOf(*hero).visited.count(2));
    EXPECT_EQ(recordsOf(*hero).levelsGained, 1);
    EXPECT_EQ(recordsOf(*hero).questLog.getCounter(vorrak::QuestLog::DEEPEST_DUNGEON_LEVEL), 2u);
    EXPECT_TRUE(hooks.screens.empty()) << "no sheet for a form";

    // A demi-plane with modifiers: its screen shows, but it is no first visit.
    uint16_t const plane = g.createLevel(vorrak::dungeon::DEMI_PLANE, 2);
    g.getLevel(plane)->addModifier(0);
    Tile& portal = g.getLevel(2)->getTile(g.getLevel(2)->getExit());
    portal.state = uint8_t(plane);
    portal.data1 = uint8_t(g.getLevel(plane)->getEntrance().x);
    portal.data2 = uint8_t(g.getLevel(plane)->getEntrance().y);
    ASSERT_TRUE(g.changeLevel(*form, g.getLevel(2)->getExit(), false));
    EXPECT_EQ(form->getLevelId(), plane);
    EXPECT_FALSE(recordsOf(*hero).visited.count(plane));
    EXPECT_EQ(recordsOf(*hero).levelsGained, 1);
    EXPECT_EQ(hooks.screens, (std::vector<std::string>{"modifiers " + std::to_string(plane)}));
}

// The character sheet's refresh and the drawing read the running game under the
// frame lock; ending a game replaces it meanwhile on the game thread. The game
// is replaced and destroyed under the lock, so a thread that holds it never sees
// the game it reads change or go: what the old game owns goes while the
// replacing thread holds the lock.
TEST(RunningGameReplacement, TheOldGameGoesUnderTheFrameLock) {
    struct Witness : vorrak::graphics::AbstractParticle {
        explicit Witness(std::atomic<int>& seen) : seen(seen) {}
        ~Witness() override { seen = vorrak::frameLock().heldByCurrentThread() ? 1 : 2; }
        void update() override {}
        void draw(Renderer&, Position2D<float> const&) override {}
        std::atomic<int>& seen;
    };
    vorrak::ScopedQuietPresentation quiet;
    std::atomic<int> seen{0};
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    SaveGame::getCurrent()->getParticleEngine().addParticle(std::make_shared<Witness>(seen));
    SaveGame::setCurrent(nullptr);
    EXPECT_EQ(seen, 1) << (seen == 0 ? "the old game's particle outlived it" : "the old game went without the lock");
    EXPECT_EQ(SaveGame::getCurrent(), nullptr);
    EXPECT_FALSE(vorrak::frameLock().heldByCurrentThread());
}
