// Using what lies or stands on a tile, and a walk through doors, a pit, coins
// and stairs with the tile rules installed.
#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "support/test_support.h"
#include "tile_rules_support.h"
#include "world/direction.h"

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
        {"floor", Tile(16, 0), false, 0, {}},
        {"water", Tile(97, 0), true, 0, {}},
        {"final exit", Tile(16, 39), true, 39, ScreenRequest::VICTORY},
        {"merchant", Tile(16, 127, 2, 1), true, 127, ScreenRequest::MERCHANT},
        {"trainer", Tile(16, 161, 3, 0), true, 161, ScreenRequest::TRAINER},
        {"trainer already used", Tile(16, 161, 3, 1), false, 161, {}},
        {"old wizard", Tile(16, 166), true, 166, ScreenRequest::WIZARD},
        {"lamp", Tile(16, 68), true, 67, ScreenRequest::GENIE_WISH},
        {"prayer statue", Tile(16, 143), true, 143, ScreenRequest::SACRIFICE},
        {"prayer statue used", Tile(16, 143, 0, 1), false, 143, {}},
        {"water drops", Tile(16, 58), true, 0, {}},
        {"locked chest", Tile(16, 87), true, 87, {}},
        {"shaft", Tile(16, 56), true, 56, {}},
        {"teleporter unshielded", Tile(16, 60, 2, 2), false, 60, {}},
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
    here() = Tile(16, 127, 0x05, 0x01);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.screens.back().merchantId, 0x105);
    // PRIDE trades but trains with nobody; OUTCAST deals with nobody.
    hero->setTrait(TraitID::PRIDE);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    here() = Tile(16, 166);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    hero->setTrait(TraitID::OUTCAST);
    here() = Tile(16, 127, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.screens.size(), 2u);
    EXPECT_EQ(messagesWith("outcast"), 1u);
}

TEST_F(TileRulesTest, StairsAndPortalsOnlyWithTheActivateKey) {
    world.nextLevel = 1;
    here() = Tile(16, 23, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, false)) << "telekinesis";
    EXPECT_TRUE(world.levelChanges.empty());
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.levelChanges.size(), 1u);
    EXPECT_FALSE(world.levelChanges[0].second);
    EXPECT_TRUE(played(55));
    // PRIDE refuses stairs up, not portals.
    hero->place(spot);
    hero->setTrait(TraitID::PRIDE);
    here() = Tile(16, 22, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    here() = Tile(16, 24, 1);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
}

TEST_F(TileRulesTest, CoinsPayAtLeastTheirMinimum) {
    hero->addEffect(SpellID::CURSE_OF_FORSETI, {AttributeModifier{AttributeID::GOLD_FIND, -500}});
    for (auto [id, least] : {std::pair{ItemID(282), 1}, std::pair{ItemID(283), 3}, std::pair{ItemID(284), 9}}) {
        world.gold.clear();
        lay(level(), id);
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        ASSERT_EQ(world.gold.size(), 1u);
        EXPECT_EQ(world.gold[0], least);
        EXPECT_TRUE(level().getItemsAt(spot).empty());
    }
    EXPECT_EQ(hero->energy, 10);
}

TEST_F(TileRulesTest, TheLastItemIsTakenFirstAndSpecialItemsAreKept) {
    auto const apple = lay(level(), 22);
    auto const conjured = lay(level(), 13);  // a conjured apple: special, but no coins
    ASSERT_EQ(conjured->getRarity(), ItemRarity::SPECIAL);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{13});
    EXPECT_EQ(level().getItemsAt(spot), std::vector<std::shared_ptr<Item>>{apple});
    // A full backpack leaves the item where it lies, and still answers true.
    picker().backpackFull = true;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(level().getItemsAt(spot).size(), 1u);
    EXPECT_EQ(hero->energy, 70);
}

TEST_F(TileRulesTest, SanctumsCountTheirUsesAndRewardEachPlayerOnce) {
    hero->setTrait(TraitID::GODDESS_OF_WISDOM);
    here() = Tile(16, 51, 3);
    for (int use = 1; use <= 3; ++use) {
        hero->energy = 100;
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        EXPECT_EQ(hero->energy, 0);
    }
    EXPECT_EQ(here().foreground, 0) << "three uses";
    EXPECT_EQ(world.bonuses, std::vector<TraitID::Enum>{TraitID::GODDESS_OF_WISDOM});
    EXPECT_EQ(std::count(world.spells.begin(), world.spells.end(), SpellID::BLESSING_OF_HEALTH), 3);
    // A second player gets the reward; a sanctum at 0 vanishes on its first use.
    world.number = 1;
    here() = Tile(16, 51, 0, 1);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().data1, 3);
    EXPECT_EQ(here().foreground, 0);
    EXPECT_EQ(world.bonuses.size(), 2u);
    // The forsaken are turned away.
    hero->setTrait(TraitID::VAMPIRISM);
    here() = Tile(16, 51, 2);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().state, 2);
}

TEST_F(TileRulesTest, PentagramsBlessAndHealGeniekind) {
    hero->setTrait(TraitID::NO_MAGIC);
    here() = Tile(16, 52, 1);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    hero->setTrait(TraitID::GENIEKIND);
    hero->hitPoints = 20;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_GT(hero->hitPoints, 20);
    EXPECT_TRUE(world.spells.empty()) << "no blessing of magic without magic";
    EXPECT_EQ(here().foreground, 0);
}

TEST_F(TileRulesTest, ChestsGiveTheirContentUnlessForsetiCurses) {
    here() = Tile(16, 88, 0, 0x2C, 0x01);  // fixed content 300
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{300});
    EXPECT_EQ(here().foreground, 0);
    EXPECT_EQ(hero->energy, 80);
    here() = Tile(16, 84, 0, 22);
    hero->addEffect(SpellID::CURSE_OF_FORSETI);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(picker().picked.size(), 1u);
    EXPECT_EQ(here().foreground, 0);
    EXPECT_EQ(std::count(hero->counters.begin(), hero->counters.end(), vorrak::QuestLog::TREASURES_FOUND), 1);
    // A mimic in a chest.
    here() = Tile(16, 86, 1);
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
        here() = Tile(16, fg::CHEST);
        globalRandom.seed(vorrak::testing::seedWhoseFirstRollIs(roll));
        EXPECT_TRUE(here().activateTile(*hero, spot, true));
        ASSERT_EQ(picker().picked.size(), 1u);
        EXPECT_EQ(createItem(picker().picked[0], 1)->getRarity(), rarity);
    }
}

TEST_F(TileRulesTest, AnvilsRepairOncePerPlayer) {
    auto sword = createItem(ItemKind::GEM_TIGEREYE, 1);
    world.inventory.push_back(sword);
    here() = Tile(16, 66);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    world.number = 2;
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().data1, 0b101);
}

TEST_F(TileRulesTest, TheSeventhStaffPieceWinsForEveryPlayerWithSeven) {
    world.counters[vorrak::QuestLog::STAFF_PIECES_FOUND] = 6;
    here() = Tile(16, 89);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(here().foreground, 0);
    ASSERT_EQ(world.screens.size(), 1u);
    EXPECT_EQ(world.screens[0].kind, ScreenRequest::VICTORY);
}

TEST_F(TileRulesTest, WellsFillAPlayerAndEndItsTurn) {
    here() = Tile(16, 57);
    EXPECT_TRUE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(world.water, 200);
    EXPECT_EQ(world.skinsFilled, 1);
    EXPECT_EQ(hero->energy, 0);
    EXPECT_EQ(here().foreground, 57);
}

TEST_F(TileRulesTest, SpiritsTouchNothing) {
    hero->addEffect(SpellID::STATUS_SPIRITWALKING);
    lay(level(), 282);
    EXPECT_FALSE(here().activateTile(*hero, spot, true));
    EXPECT_EQ(level().getItemsAt(spot).size(), 1u);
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
    uint16_t const lower = game->addLevel(std::make_unique<Level>(2, 0, 20, 2));
    Level& below = *game->getLevel(lower);
    below.getEntrance() = {5, 5};
    world.nextLevel = lower;

    tile(11, 10) = Tile(16, 40);
    tile(12, 10) = Tile(16, 95);  // a hidden pitfall: no dexterity, no luck, no dodge
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{11, 10}));
    EXPECT_EQ(tile(11, 10).foreground, 41);
    hero->energy = 100;
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getLevelId(), lower);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{5, 5}));
    EXPECT_EQ(tile(12, 10).foreground, 0);

    below.addItem({5, 5}, createItem(ItemKind::COINS_LARGE, 1));
    hero->energy = 100;
    EXPECT_TRUE(below.getTile({5, 5}).activateTile(*hero, {5, 5}, true));
    EXPECT_EQ(world.gold.size(), 1u);
    EXPECT_GE(world.gold[0], 9);

    below.getTile({5, 5}) = Tile(16, 23, 1);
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
    lay(level(), 22);
    EXPECT_TRUE(here().activateTile(*pet, spot, true));
    EXPECT_EQ(picker().picked, std::vector<ItemID>{22}) << "the owner picks it up";
    EXPECT_EQ(hero->energy, 70) << "and pays the energy";
    EXPECT_EQ(pet->energy, 100);

    // In water the summoned creature gets wet and hurt but drinks nothing.
    here() = Tile(97, 0);
    here().applyTileEffects(*pet);
    EXPECT_EQ(world.water, 0);
    EXPECT_EQ(world.wet, 1);
    EXPECT_EQ(pet->hitPoints, 29);
}
