// Using what lies or stands on a tile, and a walk through doors, a pit, coins
// and stairs with the tile rules installed.
#include <gtest/gtest.h>

#include <utility>

#include "engine/sound_ids.h"
#include "items/item_ids.h"
#include "support/test_support.h"
#include "tile_rules_support.h"
#include "world/direction.h"
#include "world/dungeon_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::level::ScreenRequest;
using vorrak::testing::TileRulesTest;

namespace {

constexpr Position2D<short> spot{10, 10};

std::shared_ptr<Item> lay(Level& level, ItemID id, uint8_t count = 1) {
    auto item = createItem(id, count);
    level.addItem(spot, item);
    return item;
}

}  // namespace

TEST_F(TileRulesTest, ActivatingEachKindOfTile) {
    struct Case {
        char const* what;
        Tile tile;
        bool result;
        uint8_t foregroundAfter;
        std::optional<ScreenRequest::Kind> screen;
    };
    Case const cases[] = {
        {"floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), false, fg::EMPTY, {}},
        {"water", Tile(bg::WATER, fg::EMPTY), true, fg::EMPTY, {}},
        {"final exit", Tile(bg::FLOOR_DIRT, fg::FINAL_EXIT), true, fg::FINAL_EXIT, ScreenRequest::VICTORY},
        {"merchant", Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 2, 1), true, fg::MERCHANT_1, ScreenRequest::MERCHANT},
        {"trainer", Tile(bg::FLOOR_DIRT, fg::TRAINER_1, 3, 0), true, fg::TRAINER_1, ScreenRequest::TRAINER},
        {"trainer already used", Tile(bg::FLOOR_DIRT, fg::TRAINER_1, 3, 1), false, fg::TRAINER_1, {}},
        {"old wizard", Tile(bg::FLOOR_DIRT, fg::OLD_WIZARD), true, fg::OLD_WIZARD, ScreenRequest::WIZARD},
        {"lamp", Tile(bg::FLOOR_DIRT, fg::PEDESTAL_LAMP), true, fg::PEDESTAL_EMPTY, ScreenRequest::GENIE_WISH},
        {"prayer statue", Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE), true, fg::PRAYER_BASE, ScreenRequest::SACRIFICE},
        {"prayer statue used", Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE, 0, 1), false, fg::PRAYER_BASE, {}},
        {"water drops", Tile(bg::FLOOR_DIRT, fg::WATERDROPS), true, fg::EMPTY, {}},
        {"locked chest", Tile(bg::FLOOR_DIRT, fg::GREEN_CHEST_LOCKED), true, fg::GREEN_CHEST_LOCKED, {}},
        {"shaft", Tile(bg::FLOOR_DIRT, fg::SHAFT), true, fg::SHAFT, {}},
        {"teleporter unshielded", Tile(bg::FLOOR_DIRT, fg::TELEPORTER, 2, 2), false, fg::TELEPORTER, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        world.screens.clear();
        here() = c.tile;
        EXPECT_EQ(here().activateTile(*hero, spot, true), c.result);
        EXPECT_EQ(here().foreground, c.foregroundAfter);
        if (c.screen) {
            ASSERT_EQ(world.screens.size(), 1u);
            EXPECT_EQ(world.screens[0].kind, *c.screen);
            EXPECT_EQ(world.screens[0].player, hero.get());
        } else {
            EXPECT_TRUE(world.screens.empty());
        }
    }
}

TEST_F(TileRulesTest, MerchantIdAndRefusals) {
    here() = Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 0x05, 0x01);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.screens.back().merchantId, 0x105);
    // PRIDE trades but trains with nobody; OUTCAST deals with nobody.
    hero->setTrait(TraitID::PRIDE);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    here() = Tile(bg::FLOOR_DIRT, fg::OLD_WIZARD);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    hero->setTrait(TraitID::OUTCAST);
    here() = Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.screens.size(), 2u);
    EXPECT_EQ(messagesWith("outcast"), 1u);
}

TEST_F(TileRulesTest, StairsAndPortalsOnlyWithTheActivateKey) {
    world.nextLevel = 1;
    here() = Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, false)) << "telekinesis";
    EXPECT_TRUE(world.levelChanges.empty());
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.levelChanges.size(), 1u);
    EXPECT_FALSE(world.levelChanges[0].second);
    EXPECT_TRUE(played(SOUND_STAIRS));
    // PRIDE refuses stairs up, not portals.
    hero->place(spot);
    hero->setTrait(TraitID::PRIDE);
    here() = Tile(bg::FLOOR_DIRT, fg::STAIRS_UP, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    here() = Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 1);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
}

TEST_F(TileRulesTest, CoinsPayAtLeastTheirMinimum) {
    hero->addEffect(SpellID::CURSE_OF_FORSETI, {AttributeModifier{AttributeID::GOLD_FIND, -500}});
    for (auto [id, least] : {std::pair{ItemKind::COINS_SMALL, 1}, std::pair{ItemKind::COINS_MEDIUM, 3},
                                  std::pair{ItemKind::COINS_LARGE, 9}}) {
        world.gold.clear();
        lay(level(), id);
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        ASSERT_EQ(world.gold.size(), 1u);
        EXPECT_EQ(world.gold[0], least);
        EXPECT_TRUE(level().getItemsAt(spot).empty());
    }
    EXPECT_EQ(hero->energy, 10);
}

// With 5 health or less the god of wealth's chance (500 / health per cent) is
// certain: each pile of coins then adds one to the maximum health, for the
// god's follower alone.
TEST_F(TileRulesTest, TheGodOfWealthGrowsHisFollowersHealthOnCoins) {
    for (bool const follower : {true, false}) {
        hero->setTrait(TraitID::GOD_OF_WEALTH, follower ? 1 : 0);
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 5;
        shown.messages.clear();
        lay(level(), ItemKind::COINS_SMALL);
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        EXPECT_EQ(hero->getAttribute(AttributeID::MAX_HEALTH), follower ? 6 : 5) << follower;
        EXPECT_EQ(messagesWith("The god of wealth is pleased"), follower ? 1u : 0u) << follower;
    }
}

TEST_F(TileRulesTest, TheLastItemIsTakenFirstAndSpecialItemsAreKept) {
    auto const apple = lay(level(), ItemKind::FOOD_APPLE);
    auto const conjured = lay(level(), ItemKind::FOOD_MAGIC_APPLE);  // a conjured apple: special, but no coins
    ASSERT_EQ(conjured->getRarity(), ItemRarity::SPECIAL);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{ItemKind::FOOD_MAGIC_APPLE});
    EXPECT_EQ(level().getItemsAt(spot), std::vector<std::shared_ptr<Item>>{apple});
    // A full backpack leaves the item where it lies, and still answers true.
    picker().backpackFull = true;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(level().getItemsAt(spot).size(), 1u);
    EXPECT_EQ(hero->energy, 70);
}

TEST_F(TileRulesTest, SanctumsCountTheirUsesAndRewardEachPlayerOnce) {
    hero->setTrait(TraitID::GODDESS_OF_WISDOM);
    here() = Tile(bg::FLOOR_DIRT, fg::SANCTUM, 3);
    for (int use = 1; use <= 3; ++use) {
        hero->energy = 100;
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        EXPECT_EQ(hero->energy, 0);
    }
    EXPECT_EQ(here().foreground, fg::EMPTY) << "three uses";
    EXPECT_EQ(world.bonuses, std::vector<TraitID::Enum>{TraitID::GODDESS_OF_WISDOM});
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_LEVEL_UP), 1) << "the goddess's gift is heard";
    EXPECT_EQ(messagesWith("The goddess of wisdom grants you an attribute point."), 1u);
    EXPECT_EQ(std::count(world.spells.begin(), world.spells.end(), SpellID::BLESSING_OF_HEALTH), 3);
    // A second player gets the reward; a sanctum at 0 vanishes on its first use.
    world.number = 1;
    here() = Tile(bg::FLOOR_DIRT, fg::SANCTUM, 0, 1);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().data1, 3);
    EXPECT_EQ(here().foreground, fg::EMPTY);
    EXPECT_EQ(world.bonuses.size(), 2u);
    // The forsaken are turned away.
    hero->setTrait(TraitID::VAMPIRISM);
    here() = Tile(bg::FLOOR_DIRT, fg::SANCTUM, 2);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().state, 2);
}

// An acolyte's prayer at a sanctum: restoration, the blessing of magic and the
// lifting of curses at power 100 come before the blessing of health everyone gets.
TEST_F(TileRulesTest, AnAcolytesSanctumRestoresBlessesAndLiftsCurses) {
    hero->setTrait(TraitID::ACOLYTE);
    here() = Tile(bg::FLOOR_DIRT, fg::SANCTUM, 3);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.spells, (std::vector<SpellID::Enum>{SpellID::RESTORATION, SpellID::BLESSING_OF_MAGIC,
                                                        SpellID::REMOVE_CURSES, SpellID::BLESSING_OF_HEALTH}));
    EXPECT_EQ(world.spellPowers, (std::vector<int>{0, 0, 100, 0}));
    EXPECT_EQ(here().state, 2);
    EXPECT_EQ(hero->energy, 0);
}

TEST_F(TileRulesTest, PentagramsBlessAndHealGeniekind) {
    hero->setTrait(TraitID::NO_MAGIC);
    here() = Tile(bg::FLOOR_DIRT, fg::PENTAGRAM, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    hero->setTrait(TraitID::GENIEKIND);
    hero->hitPoints = 20;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_GT(hero->hitPoints, 20);
    EXPECT_TRUE(world.spells.empty()) << "no blessing of magic without magic";
    EXPECT_EQ(here().foreground, fg::EMPTY);
}

TEST_F(TileRulesTest, ChestsGiveTheirContentUnlessForsetiCurses) {
    here() = Tile(bg::FLOOR_DIRT, fg::GREEN_CHEST_OPEN, 0, 0x2C, 0x01);  // fixed content 300, the genie lamp
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{ItemKind::MAGIC_GENIE_LAMP});
    EXPECT_EQ(here().foreground, fg::EMPTY);
    EXPECT_EQ(hero->energy, 80);
    here() = Tile(bg::FLOOR_DIRT, fg::CHEST, 0, 22);  // fixed content 22, an apple
    hero->addEffect(SpellID::CURSE_OF_FORSETI);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked.size(), 1u);
    EXPECT_EQ(here().foreground, fg::EMPTY);
    EXPECT_EQ(std::count(hero->counters.begin(), hero->counters.end(), vorrak::QuestLog::TREASURES_FOUND), 1);
    // A mimic in a chest.
    here() = Tile(bg::FLOOR_DIRT, fg::BLUE_CHEST_OPEN, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.spawned.size(), 1u);
}

// A plain chest's random content is uncommon when a roll of 1 to 100 is at most
// LUCK / 2 + 10, else mundane: with LUCK 0 a roll of 10 gives uncommon, 11 mundane.
TEST_F(TileRulesTest, APlainChestsContentIsUncommonUpToTheBound) {
    namespace fg = vorrak::level::tiles::fg;
    hero->baseAttributes[AttributeID::LUCK] = 0;
    ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), 0);
    for (auto const& [roll, rarity] : {std::pair{10, ItemRarity::UNCOMMON}, std::pair{11, ItemRarity::MUNDANE}}) {
        SCOPED_TRACE(roll);
        picker().picked.clear();
        here() = Tile(bg::FLOOR_DIRT, fg::CHEST);
        globalRandom.seed(vorrak::testing::seedWhoseFirstRollIs(roll));
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        ASSERT_EQ(picker().picked.size(), 1u);
        EXPECT_EQ(createItem(picker().picked[0], 1)->getRarity(), rarity);
    }
}

TEST_F(TileRulesTest, AnvilsRepairOncePerPlayer) {
    auto sword = createItem(ItemKind::GEM_TIGEREYE, 1);
    world.inventory.push_back(sword);
    here() = Tile(bg::FLOOR_DIRT, fg::ANVIL);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    world.number = 2;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().data1, 0b101);
}

TEST_F(TileRulesTest, TheSeventhStaffPieceWinsForEveryPlayerWithSeven) {
    // The sixth piece is only counted; the seventh wins.
    for (auto const& [before, wins] : {std::pair{5, false}, std::pair{6, true}}) {
        SCOPED_TRACE(before);
        world.screens.clear();
        world.counters[vorrak::QuestLog::STAFF_PIECES_FOUND] = before;
        here() = Tile(bg::FLOOR_DIRT, fg::STAFF_PIECE);
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        EXPECT_EQ(here().foreground, fg::EMPTY);
        EXPECT_EQ(world.counters[vorrak::QuestLog::STAFF_PIECES_FOUND], before + 1);
        ASSERT_EQ(world.screens.size(), wins ? 1u : 0u);
        if (wins) {
            EXPECT_EQ(world.screens[0].kind, ScreenRequest::VICTORY);
        }
    }
}

TEST_F(TileRulesTest, WellsFillAPlayerAndEndItsTurn) {
    here() = Tile(bg::FLOOR_DIRT, fg::WELL);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.water, 200);
    EXPECT_EQ(world.skinsFilled, 1);
    EXPECT_EQ(hero->energy, 0);
    EXPECT_EQ(here().foreground, fg::WELL);
}

TEST_F(TileRulesTest, SpiritsTouchNothing) {
    hero->addEffect(SpellID::STATUS_SPIRITWALKING);
    lay(level(), ItemKind::COINS_SMALL);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(level().getItemsAt(spot).size(), 1u);
    EXPECT_EQ(messagesWith("A spirit walker cannot touch anything."), 1u);
    EXPECT_TRUE(played(SOUND_ERROR));
}

// A walk with the tile rules installed: a door is opened and walked through, a
// pitfall drops the hero a level, coins are picked up and the stairs taken.
TEST_F(TileRulesTest, AScriptedWalk) {
    // The tile rules, and nothing of a running game beyond them.
    struct TilesAlone : vorrak::level::TileCharacterWorld {
        void invalidateLightMap() override {}
        bool changeLevelThroughExit(vorrak::Creatures::PlayableCharacter&) override { return false; }
        void clearInputQueue() override {}
        bool fasterAnimations() const override { return false; }
    } tiles;
    vorrak::Creatures::CharacterWorld::install(&tiles);
    auto* game = SaveGame::getCurrent();
    uint16_t const lower = game->addLevel(std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, 20, 2));
    Level& below = *game->getLevel(lower);
    below.getEntrance() = {5, 5};
    world.nextLevel = lower;

    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR);
    tile(12, 10) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);  // a hidden pitfall: no dexterity, no luck, no dodge
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{11, 10}));
    EXPECT_EQ(tile(11, 10).foreground, fg::OPEN_DOOR);
    hero->energy = 100;
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getLevelId(), lower);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{5, 5}));
    EXPECT_EQ(tile(12, 10).foreground, fg::EMPTY);

    below.addItem({5, 5}, createItem(ItemKind::COINS_LARGE, 1));
    hero->energy = 100;
    EXPECT_TRUE(below.getTile({5, 5}).activateTile(*hero, {5, 5}, true));
    EXPECT_EQ(world.gold.size(), 1u);
    EXPECT_GE(world.gold[0], 9);

    below.getTile({5, 5}) = Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, 1);
    world.nextLevel = 1;
    EXPECT_TRUE(below.getTile({5, 5}).activateTile(*hero, {5, 5}, true));
    EXPECT_EQ(hero->getLevelId(), 1);
    vorrak::Creatures::CharacterWorld::install(nullptr);
}

TEST_F(TileRulesTest, EveryLineTheTilesShowHasAnEnglishText) {
    for (char const* key :
         {"[BONE_LURKER_RISES]", "[CHARACTER_BREAK_FREE]", "[CHARACTER_DODGED_TRAP]", "[CHARACTER_FINDS_GOLD]",
          "[CHARACTER_STUCK]", "[CHARACTER_TRIGGERED_TRAP]", "[DOOR_WAS_OPEN]", "[DOOR_IS_LOCKED]",
          "[PORTCULLIS_LIFT_SUCCESS]", "[SANCTUM_DISAPPEARS]", "[TRAINER_ALREADY_USED]", "[WATER_LURKER_RISES]",
          "[CREATURE_DISPELLED]", "[CREATURE_FINDS_STAFF_PIECE]"}) {
        EXPECT_NE(ResourceManager::getString(StringID(key)), key);
    }
    EXPECT_EQ(vorrak::formatTranslated("[CREATURE_DISPELLED]", "Ana", "rune"),
              "The rune strips away the magic around Ana.");
}

namespace {
// A creature summoned by the hero, standing beside it.
struct Summoned : vorrak::testing::TestCharacter {
    Summoned() { type = GameObject::SUMMONED_CREATURE; }
    std::shared_ptr<vorrak::Creatures::Creature> getOwner() const override { return owner; }
    std::shared_ptr<vorrak::Creatures::Creature> owner;
};
}  // namespace

TEST_F(TileRulesTest, ASummonedCreatureWorksForItsOwner) {
    auto pet = std::make_shared<Summoned>();
    pet->owner = hero;
    pet->place(spot);
    pet->energy = 100;
    pet->hitPoints = 30;
    lay(level(), ItemKind::FOOD_APPLE);
    EXPECT_TRUE(here().activateTile(*pet, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{ItemKind::FOOD_APPLE}) << "the owner picks it up";
    EXPECT_EQ(hero->energy, 70) << "and pays the energy";
    EXPECT_EQ(pet->energy, 100);

    // In water the summoned creature gets wet and hurt but drinks nothing.
    here() = Tile(bg::WATER, fg::EMPTY);
    here().applyTileEffects(*pet);
    EXPECT_EQ(world.water, 0);
    EXPECT_EQ(world.wet, 1);
    EXPECT_EQ(pet->hitPoints, 29);

    // One that works for no player rubs no lamp: the genie stays inside.
    auto stray = std::make_shared<Summoned>();
    stray->place(spot);
    here() = Tile(bg::FLOOR_DIRT, fg::PEDESTAL_LAMP);
    world.screens.clear();
    shown.clear();
    EXPECT_TRUE(here().activateTile(*stray, spot, true));
    EXPECT_EQ(here().foreground, fg::PEDESTAL_LAMP);
    EXPECT_TRUE(world.screens.empty());
    EXPECT_TRUE(shown.sounds.empty());
}
