// The special skills aimed at an item or a map tile, bat shape and climbing,
// in a seeded game as the menus start it: each skill used by the hero through
// the casting path, checking what it makes, uses up, changes and says.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ability/special_skills.h"
#include "engine/sound_ids.h"
#include "ability/spell_screens.h"
#include "ability_game.h"
#include "engine/format_translated.h"
#include "creatures/monster_id.h"
#include "creatures/summoned_creature.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

// Drives a hero through skills in a running game and then reads back what each one left behind:
// backpack, gold, tiles, level, energy and the recorded messages and sounds. A test first sets up
// items, luck, gold or tiles, then calls use(), which prepares and casts the skill, and last
// compares the state with what it noted before. The helpers share the fixture's hero, level and
// record of shown output, so a test clears that record when it wants to judge one cast alone.
// Tests that run a table of cases call SetUp and TearDown again to give a case a new game.
class SkillCraftGame : public vorrak::testing::AbilityGame {
public:
    // The hero uses the skill as the play screen does: prepared, then cast at
    // the tile or the chosen item. True when it spent the hero's turn.
    bool use(SpellID::Enum id, Position2D<short> at, std::shared_ptr<Item> const& item = nullptr) {
        // Energy is refilled first because the result is read from it: after a cast that spent the
        // turn it could still be at or below zero, and a refused cast would then look like a spent
        // turn.
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
        hero->prepareSpell(id, nullptr);
        // If preparing did not leave this skill as the prepared one, nothing is cast here, and the
        // result rests on what preparing did to the energy.
        if (hero->getPreparedSpell() == id) hero->castSpell(id, at, item);
        return hero->getEnergy() <= 0;
    }
    // One unit of the kind put into the backpack; the object held there.
    std::shared_ptr<Item> carry(ItemID id, int count = 1) {
        // The count is narrowed to eight bits, so it must stay between 1 and 255; 256 would arrive
        // as 0.
        auto item = createItem(id, uint8_t(count));
        EXPECT_TRUE(item);
        EXPECT_TRUE(hero->getInventory().addItem(item));
        return item;
    }
    // Adds up the units over all stacks of the kind, not the number of stacks. Empty slots are
    // null and are skipped, which matters because several tests empty the backpack by resetting
    // its slots.
    int held(ItemID id) const {
        int count = 0;
        for (auto const& item : hero->getInventory().getBackpack()) {
            if (item && item->getId() == id) count += item->getCount();
        }
        return count;
    }
    // Gives the hero exactly this luck, whatever other sources add. The effect carries the
    // difference to the current value: with a luck of 1 from elsewhere, asking for -3 adds a
    // modifier of -4.
    void setLuck(int luck) {
        // The effect of an earlier call has to go before the difference is taken, or the new
        // modifier would be measured against a luck that already contains the old one.
        hero->removeSpellEffect(SpellID::LUCK);
        hero->addSpellEffect(SpellID::LUCK, 100, false,
                             {AttributeModifier{AttributeID::LUCK, int16_t(luck - hero->getAttribute(AttributeID::LUCK))}});
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), luck);
    }
    // Takes away all gold before adding, so the purse ends at the given sum and not at that sum on
    // top of the starting gold.
    void setGold(int gold) {
        hero->removeGold(hero->getGold());
        hero->addGold(gold, false);
    }
    // The torch goes straight to the equipment without passing through the backpack; it is
    // returned so that a test can follow its durability.
    std::shared_ptr<Item> equipTorch() {
        auto torch = createItem(ItemKind::LIGHT_TORCH, 1);
        hero->getInventory().equip(torch, false);
        return torch;
    }
    // Wraps the position first, so on a wrapping level a place beyond the border gives the tile on
    // the far side. The result is a reference, and tests replace the whole tile by assigning to
    // it.
    Tile& tileAt(Position2D<short> const& p) { return level->getTile(level->wrap(p)); }
    // Counts since the record was last cleared, not since the last cast.
    size_t sounds(SoundID sound) const { return size_t(std::count(shown.sounds.begin(), shown.sounds.end(), sound)); }
    // The first item kind the skill's filter accepts once worn down to half.
    std::shared_ptr<Item> wornRepairable() {
        // Null when no kind fits, so the caller has to check the result before using it.
        for (ItemID id = 1; id < NUMBER_OF_ITEM_KINDS; ++id) {
            auto item = createItem(id, 1);
            // At least 64 points are needed because the repair test takes 63 away, which must
            // leave the item with one point or more.
            if (!item || item->getProperty(ItemProperty::MAX_DURABILITY) < 64) continue;
            // The wear comes before the filter is asked, since the filter is to judge the item as
            // one in need of repair.
            item->setDurability(item->getProperty(ItemProperty::MAX_DURABILITY) / 2);
            auto const* skill = dynamic_cast<vorrak::ability::ItemTargetSpell const*>(
                SpellProfile::getSpellProfile(SpellID::REPAIR_EQUIPMENT));
            if (skill && skill->filter(*item)) return item;
        }
        return nullptr;
    }
};

using ItemSkill = SkillCraftGame;
using TileSkill = SkillCraftGame;
using ShapeAndShaftSkill = SkillCraftGame;

// One row per item skill: what is given up, what is made, what is said.
TEST_F(ItemSkill, EachCraftUsesUpOneUnitAndMakesItsProduct) {
    // The count is the total over all the kinds listed as possible products, so a skill with a
    // random product still has one exact number to meet.
    struct Row {
        SpellID::Enum skill;
        ItemID given;
        std::vector<ItemID> made;  // one of these, with its count
        int count;
        SoundID sound;
    };
    Row const rows[] = {
        {SpellID::BREW_POTION, ItemKind::MUSHROOM, {ItemKind::POTION}, 1, 160},
        {SpellID::BREWERY, 28, {24}, 1, 160},  // honey gives beer
        {SpellID::THAUMATURGY, 38, {286, 287, 288, 289, 290, 291, 292, 293, 294}, 1, 97},
        {SpellID::FLETCHING, 31, {163}, 30, 59},  // amber gives flame arrows
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.skill]);
        // The framework has already called SetUp before the body and calls TearDown once more
        // after it, so both have to bear two calls in a row.
        SetUp();
        // Starting gear is dropped so that held() sees only what this row gives and makes.
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        // Two units, so that using up one (1 left) can be told from using up the whole stack (0
        // left).
        auto const stack = carry(row.given, 2);
        // The name is read before the cast, while the stack still has both units; the message is
        // expected to carry this form.
        std::string const givenName = stack->getName();
        EXPECT_TRUE(use(row.skill, hero->getPosition(), stack)) << "a craft takes the turn";
        EXPECT_EQ(held(row.given), 1) << "one unit of the stack is used up";
        int made = 0;
        std::shared_ptr<Item> product;
        // Sums every possible product but keeps the first one found for the message check. Where
        // the count is 1 that is also the only one.
        for (ItemID id : row.made) {
            made += held(id);
            if (!product) product = hero->findItemById(id);
        }
        EXPECT_EQ(made, row.count);
        ASSERT_TRUE(product);
        // Fails only when a brewing skill shows no particles; for the other two skills the
        // condition holds whatever was shown.
        EXPECT_FALSE(shown.particles.empty() && (row.skill == SpellID::BREW_POTION || row.skill == SpellID::BREWERY))
            << "the brew pops up";
        EXPECT_EQ(sounds(row.sound), 1u);
        ASSERT_FALSE(shown.messages.empty());
        // The transformation has to be the last line logged, so a later message from the same cast
        // would break this check.
        auto const& line = shown.messages.back();
        EXPECT_EQ(line.text, vorrak::formatTranslated("[SPELL_TRANSFORMED]", hero->getName(), givenName,
                                                      product->getName()));
        EXPECT_EQ(line.colour, (vorrak::graphics::Colour{255, 140, 0}));
        TearDown();
    }
}

TEST_F(ItemSkill, AnItemTheHeroNoLongerCarriesMakesNothing) {
    auto const gem = createItem(ItemKind::GEM_AMBER, 1);  // never put into the backpack
    for (SpellID::Enum skill : {SpellID::FLETCHING, SpellID::THAUMATURGY}) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[skill]);
        // The gem is handed to the cast directly, so only the skill's own look into the backpack
        // can stop it. The refusal must cost no turn.
        EXPECT_FALSE(use(skill, hero->getPosition(), gem));
        EXPECT_EQ(held(ItemKind::AMMO_ARROW_FLAME), 0);
    }
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(ItemSkill, TheDrinkFollowsTheFoodAndTheArrowsFollowTheGem) {
    for (auto& item : hero->getInventory().getBackpack()) item.reset();
    struct Pair {
        ItemID from, to;
    };
    // Bread and honey give beer; the fruits give schnapps, cider or wine.
    for (Pair const p : {Pair{ItemKind::FOOD_BREAD, ItemKind::FOOD_BEER},
                         Pair{ItemKind::FOOD_APRICOT, ItemKind::FOOD_SCHNAPPS},
                         Pair{ItemKind::FOOD_MAGIC_APPLE, ItemKind::FOOD_CIDER},
                         Pair{ItemKind::FOOD_PEAR, ItemKind::FOOD_CIDER},
                         Pair{ItemKind::FOOD_PINEAPPLE, ItemKind::FOOD_SCHNAPPS},
                         Pair{ItemKind::FOOD_CHERRY, ItemKind::FOOD_WINE},
                         Pair{ItemKind::FOOD_ORANGE, ItemKind::FOOD_SCHNAPPS},
                         Pair{ItemKind::FOOD_APPLE, ItemKind::FOOD_CIDER},
                         Pair{ItemKind::FOOD_HONEY, ItemKind::FOOD_BEER},
                         Pair{ItemKind::FOOD_GRAPES, ItemKind::FOOD_WINE}}) {
        SCOPED_TRACE(p.from);
        // A single unit this time, so the food must be gone entirely after the cast.
        auto food = carry(p.from);
        use(SpellID::BREWERY, hero->getPosition(), food);
        EXPECT_EQ(held(p.to), 1);
        EXPECT_EQ(held(p.from), 0);
        // The drink is taken out again because several foods share one: after the magic apple's
        // cider, the pear's would otherwise bring the count to 2.
        hero->getInventory().removeItem(hero->findItemById(p.to));
    }
    // Each gem gives thirty arrows of its colour; a gem of no colour piercing ones.
    for (Pair const p : {Pair{ItemKind::GEM_AMBER, ItemKind::AMMO_ARROW_FLAME},
                         Pair{ItemKind::GEM_RUBY, ItemKind::AMMO_ARROW_FLAME},
                         Pair{ItemKind::GEM_TIGEREYE, ItemKind::AMMO_ARROW_FLAME},
                         Pair{ItemKind::GEM_DIAMOND, ItemKind::AMMO_ARROW_SHOCK},
                         Pair{ItemKind::GEM_OPAL, ItemKind::AMMO_ARROW_SHOCK},
                         Pair{ItemKind::GEM_TOPAZ, ItemKind::AMMO_ARROW_SHOCK},
                         Pair{ItemKind::GEM_MOONSTONE, ItemKind::AMMO_ARROW_FROST},
                         Pair{ItemKind::GEM_SAPPHIRE, ItemKind::AMMO_ARROW_FROST},
                         Pair{ItemKind::GEM_TURQUOISE, ItemKind::AMMO_ARROW_FROST},
                         Pair{ItemKind::GEM_EMERALD, ItemKind::AMMO_ARROW_POISON},
                         Pair{ItemKind::GEM_JADE, ItemKind::AMMO_ARROW_POISON},
                         Pair{ItemKind::GEM_ONYX, ItemKind::AMMO_ARROW_POISON}}) {
        SCOPED_TRACE(p.from);
        // Three gems lead to each colour, so the arrows are removed after every pair; left in
        // place, the second gem of a colour would show 60.
        use(SpellID::FLETCHING, hero->getPosition(), carry(p.from));
        EXPECT_EQ(held(p.to), 30);
        hero->getInventory().removeItem(hero->findItemById(p.to));
    }
    // Asks the mapping directly, without a cast, for an item that is none of the coloured gems
    // above, to pin the fallback.
    EXPECT_EQ(vorrak::ability::fletchingArrowsFor(ItemKind::CRYSTAL_BLUE), ItemKind::AMMO_ARROW_PIERCING);
}

TEST_F(ItemSkill, ThaumaturgyOffersMoreStavesToHigherScores) {
    struct Row {
        int score;
        size_t offered;
    };
    // The scores sit on both sides of each step: 90 still offers three and 91 five, 120 five and
    // 121 seven, 150 seven and 151 nine.
    for (Row const row : {Row{1, 3}, Row{90, 3}, Row{91, 5}, Row{120, 5}, Row{121, 7}, Row{150, 7}, Row{151, 9}}) {
        SCOPED_TRACE(row.score);
        auto const candidates = vorrak::ability::thaumaturgyCandidates(row.score);
        EXPECT_EQ(candidates.size(), row.offered);
        EXPECT_EQ(candidates.front(), 286);
    }
    // Without a good roll, a cheap gem and a novice, only the common three come out.
    for (auto& item : hero->getInventory().getBackpack()) item.reset();
    // The gem's 16 is 200 / 12 with the remainder dropped. The best roll of 100 gives 116, which
    // stays under the step at 121 where staves begin.
    for (int i = 0; i < 8; ++i) {
        auto gem = carry(ItemKind::GEM_TIGEREYE);  // tiger's eye, 200 gold: +16
        use(SpellID::THAUMATURGY, hero->getPosition(), gem);
    }
    // All nine products are summed so that the total also proves each of the eight casts made
    // exactly one item.
    int const wands = held(ItemKind::MAGIC_WAND_COMMON) + held(ItemKind::MAGIC_WAND_ELDER) + held(ItemKind::MAGIC_WAND_ANCIENT);
    int const rods = held(ItemKind::MAGIC_ROD_COMMON) + held(ItemKind::MAGIC_ROD_ELDER) + held(ItemKind::MAGIC_ROD_ANCIENT);
    int const staves = held(ItemKind::MAGIC_STAFF_COMMON) + held(ItemKind::MAGIC_STAFF_ELDER) + held(ItemKind::MAGIC_STAFF_ANCIENT);
    EXPECT_EQ(wands + rods + staves, 8);
    EXPECT_EQ(staves, 0) << "a score of at most 100 + 16 + 0 never reaches the staves";
    // A ruby (600 gold) adds 600 / 12 = 50 to a novice's roll: the score
    // reaches 150 at most, so ancient rods and common staves come out, never
    // the elder or the ancient staff (those need more than 150).
    ASSERT_LT(hero->getLevel(), 4);
    // With 50 added, a roll of 71 is enough to pass 120, so 300 casts leave ample room for the
    // rarer products to turn up.
    int aboveOneTwenty = 0, aboveOneFifty = 0;
    for (int i = 0; i < 300; ++i) {
        // Emptying the backpack before each cast keeps earlier products out of the sums, so that
        // one cast adds at most 1 to either counter, and 300 products never pile up.
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        use(SpellID::THAUMATURGY, hero->getPosition(), carry(ItemKind::GEM_RUBY));
        aboveOneTwenty += held(ItemKind::MAGIC_ROD_ANCIENT) + held(ItemKind::MAGIC_STAFF_COMMON);
        aboveOneFifty += held(ItemKind::MAGIC_STAFF_ELDER) + held(ItemKind::MAGIC_STAFF_ANCIENT);
    }
    EXPECT_GT(aboveOneTwenty, 0);
    EXPECT_EQ(aboveOneFifty, 0);
}

TEST_F(ItemSkill, TheStatueTakesOneOfferingFromEachHeroWorthWhatTheDepthAsks) {
    // The rows are worked out for depth 1; at another depth the same offerings could be judged
    // differently.
    ASSERT_EQ(level->getDepth(), 1);
    struct Row {
        char const* what;
        std::vector<TraitID::Enum> traits;
        int luck;
        ItemID offering;
        bool accepted;
    };
    // At luck 0 the limit lies above 5 and at most at 8. A luck of -3 moves it above 8 and at most
    // to 10, and a blessed acolyte gets by with 3.
    Row const rows[] = {
        {"beer (8) at depth 1", {}, 0, 24, true},
        {"grapes (5) at depth 1", {}, 0, 29, false},
        {"a cherry (3) from an acolyte who is blessed", {TraitID::ACOLYTE, TraitID::BLESSED}, 0, 18, true},
        {"beer (8) with bad luck (-3)", {}, -3, 24, false},
        {"bread (10) with bad luck (-3)", {}, -3, 9, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        for (TraitID::Enum trait : row.traits) hero->addTrait(trait);
        // Luck is set after the traits, so anything they might add to it is levelled out and the
        // row's number holds.
        setLuck(row.luck);
        tileAt(hero->getPosition()) = Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE);
        int const heroLevel = hero->getLevel();
        // The turn is spent whether or not the offering is accepted.
        EXPECT_TRUE(use(SpellID::SACRFICIAL_PRAYER, hero->getPosition(), carry(row.offering)));
        EXPECT_EQ(held(row.offering), 0) << "the offering is gone either way";
        EXPECT_EQ(hero->getLevel(), heroLevel + (row.accepted ? 1 : 0));
        // The lowest bit of the tile's data records that this hero has been served; a refused
        // offering leaves it clear, so the hero may try again.
        EXPECT_EQ(tileAt(hero->getPosition()).data1 & 1, row.accepted ? 1 : 0);
        EXPECT_EQ(logged("[RESULT_FAILED]"), !row.accepted);
        TearDown();
    }

    // Once accepted, the statue refuses this hero quietly; away from it nothing happens.
    SetUp();
    // The last argument sets that bit from the start, as if an earlier offering had been accepted.
    tileAt(hero->getPosition()) = Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE, 0, 1);
    auto const bread = carry(ItemKind::FOOD_BREAD);
    EXPECT_FALSE(use(SpellID::SACRFICIAL_PRAYER, hero->getPosition(), bread));
    // The same bread is tried again on plain floor. Neither attempt may use it up or log a line,
    // unlike an offering that is too small, which is lost with a failure message.
    tileAt(hero->getPosition()) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    EXPECT_FALSE(use(SpellID::SACRFICIAL_PRAYER, hero->getPosition(), bread));
    EXPECT_EQ(held(ItemKind::FOOD_BREAD), 1);
    EXPECT_TRUE(shown.messages.empty());
}

// The item choice the statue opens, answered by a stand-in that picks the
// first item offered and has the dialog's spell cast at it.
struct ItemSkillChoosingScreens : vorrak::ability::QuietSpellScreens {
    // Installed for as long as the object lives; the destructor uninstalls it, so a test keeps it
    // as a local that ends with the test body.
    ItemSkillChoosingScreens() { install(this); }
    ~ItemSkillChoosingScreens() override { install(nullptr); }
    // Answers at once, inside the call that opened the choice, so the skill's effect is complete
    // when that call returns. The effect is run directly on the chosen item, without preparing or
    // casting.
    void chooseItem(vorrak::Creatures::Player& player, std::string const& heading,
                    std::vector<std::shared_ptr<Item>> const& items, SpellID::Enum chosenSpell, int power) override {
        title = heading;
        // Copies the shared pointers, so an item the effect uses up stays alive for the test to
        // compare.
        offered = items;
        spell = chosenSpell;
        if (!items.empty()) {
            auto const* skill =
                dynamic_cast<vorrak::ability::ItemTargetSpell const*>(SpellProfile::getSpellProfile(chosenSpell));
            if (skill) skill->effect(player, power, items.front());
        }
    }
    std::string title;
    std::vector<std::shared_ptr<Item>> offered;
    // Empty until a choice is opened, which tells no choice at all from a choice for any skill.
    std::optional<SpellID::Enum> spell;
};

TEST_F(ItemSkill, UsingThePrayerStatueOffersWhatMayBeSacrificed) {
    ItemSkillChoosingScreens screens;
    for (auto& item : hero->getInventory().getBackpack()) item.reset();
    carry(ItemKind::FOOD_MAGIC_APPLE);  // the magic apple is SPECIAL: never offered
    auto const bread = carry(ItemKind::FOOD_BREAD);
    Position2D<short> const at = hero->getPosition();
    tileAt(at) = Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE);
    // Luck is fixed at 0, where bread, worth 10, is enough at depth 1.
    setLuck(0);
    int const heroLevel = hero->getLevel();
    tileAt(at).activateTile(*hero, at, true);
    EXPECT_EQ(screens.spell, SpellID::SACRFICIAL_PRAYER);
    EXPECT_EQ(screens.title, SpellProfile::getSpellProfile(SpellID::SACRFICIAL_PRAYER)->getDescription());
    ASSERT_EQ(screens.offered.size(), 1u);
    // Compares pointers, so it must be the very object from the backpack and not a copy of the
    // same kind.
    EXPECT_EQ(screens.offered.front(), bread);
    EXPECT_EQ(hero->getLevel(), heroLevel + 1);
    EXPECT_EQ(held(ItemKind::FOOD_BREAD), 0);
    EXPECT_EQ(tileAt(at).data1 & 1, 1);

    screens.offered.clear();
    tileAt(at).activateTile(*hero, at, true);
    EXPECT_TRUE(screens.offered.empty()) << "a used statue opens no choice for the same hero";
}

TEST_F(ItemSkill, RepairCostsAGoldPieceForEveryFiveMissingPointsAndOneMore) {
    auto const item = wornRepairable();
    ASSERT_TRUE(item);
    ASSERT_TRUE(hero->getInventory().addItem(item));
    int const full = item->getProperty(ItemProperty::MAX_DURABILITY);
    struct Row {
        int missing;
        int gold;
        int cost;  // 0: too poor
    };
    // The cost is the missing points divided by 5, rounded down, plus 1: 63 gives 12 + 1 = 13, and
    // 1 gives 0 + 1 = 1. The last row holds 12 gold, one short of 13.
    for (Row const row : {Row{63, 100, 13}, Row{1, 100, 1}, Row{63, 12, 0}}) {
        SCOPED_TRACE(row.missing);
        // One item serves all the rows, so each row wears it down anew after the repair before it.
        item->setDurability(full - row.missing);
        setGold(row.gold);
        // The record is cleared for each row because the sound checks expect exactly one.
        shown.clear();
        EXPECT_TRUE(use(SpellID::REPAIR_EQUIPMENT, hero->getPosition(), item)) << "the turn is spent even when too poor";
        if (row.cost == 0) {
            // Being too poor changes nothing by halves: neither durability nor gold moves.
            EXPECT_EQ(item->getDurability(), full - row.missing);
            EXPECT_EQ(hero->getGold(), row.gold);
            EXPECT_TRUE(logged("[NOT_ENOUGH_GOLD]"));
            EXPECT_EQ(sounds(SOUND_ERROR), 1u);
        } else {
            EXPECT_EQ(item->getDurability(), full);
            EXPECT_EQ(hero->getGold(), row.gold - row.cost);
            EXPECT_EQ(sounds(SOUND_METAL), 1u);
        }
    }
}

// --- Tiles ---

TEST_F(TileSkill, StrongLocksOpenAndOtherTilesAreRefused) {
    Position2D<short> const door = besideHero(1);
    tileAt(door) = Tile(bg::FLOOR_DIRT, fg::MAGIC_DOOR_CLOSED);
    EXPECT_TRUE(use(SpellID::GREATER_OPEN_LOCK, door));
    EXPECT_EQ(tileAt(door).foreground, fg::MAGIC_DOOR_OPEN);
    EXPECT_EQ(sounds(SOUND_LOCK_PICK), 1u);

    // Without this, the message checked next could have come from the first cast.
    shown.clear();
    EXPECT_FALSE(use(SpellID::GREATER_OPEN_LOCK, door)) << "an open door has no lock";
    EXPECT_TRUE(logged("[SPELL_INVALID_TARGET]"));
}

TEST_F(TileSkill, FishingNeedsWaterAndLuckDecidesTheCatch) {
    Position2D<short> const pond = besideHero(1);
    // The tile is not water yet, so the cast is refused and keeps the turn.
    EXPECT_FALSE(use(SpellID::FISHING, pond));
    EXPECT_TRUE(logged("[SPELL_INVALID_TARGET]"));

    tileAt(pond).background = bg::WATER;  // water
    // The skill's condition is checked on the tile itself first, so a wrong background shows up
    // here and not as a puzzling failure to fish.
    ASSERT_TRUE(tileAt(pond).hasFlag(TileFlag::WATER));
    // Lucky enough, every cast catches a fish (or, rarely, boots).
    setLuck(5);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(use(SpellID::FISHING, pond));
    // Boots count as a catch too, or the total would fall short of 10 whenever a rare pair came
    // up.
    EXPECT_EQ(held(ItemKind::FOOD_FISH) + held(ItemKind::BOOTS_LEATHER), 10);
    EXPECT_TRUE(logged("[FISHING_CATCH]"));
    // Without luck most casts bring nothing up, yet each takes the turn.
    setLuck(0);
    shown.clear();
    // The first ten catches are still in the backpack, so they are subtracted from the later
    // total.
    int const before = held(ItemKind::FOOD_FISH) + held(ItemKind::BOOTS_LEATHER);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(use(SpellID::FISHING, pond));
    int const caught = held(ItemKind::FOOD_FISH) + held(ItemKind::BOOTS_LEATHER) - before;
    // Bounds and not an exact number, since the catch is random: at least one in 40 casts, but
    // fewer than half.
    EXPECT_GT(caught, 0);
    EXPECT_LT(caught, 20);
    EXPECT_TRUE(logged("[FISHING_NOTHING]"));
}

TEST_F(TileSkill, ATorchBurnsTheWholeConnectedWebAndTheFoesInIt) {
    // Five webs in a row from the hero's side, and one web not touching them.
    std::vector<Position2D<short>> webs;
    for (int i = 1; i <= 5; ++i) webs.push_back(besideHero(i));
    for (auto const& p : webs) tileAt(p).foreground = fg::WEB;
    Position2D<short> const apart{hero->getX(), short(hero->getY() + 2)};
    tileAt(apart).foreground = fg::WEB;
    // The foe stands in the fourth web, not in the one that is lit, so its wounds show that the
    // fire hurts creatures wherever it spreads.
    auto const foe = place(MonsterID::KOBOLD, webs[3]);
    ASSERT_TRUE(foe);
    int const foeHealth = foe->getHitPoints();

    EXPECT_FALSE(use(SpellID::BURN_SPIDERWEBS, webs[0])) << "no torch in hand";
    EXPECT_TRUE(logged("[SPELL_MISSING_VALID_ITEM]"));
    EXPECT_EQ(tileAt(webs[0]).foreground, fg::WEB);

    auto const torch = equipTorch();
    int const torchLife = torch->getDurability();
    // Drops the record of the refused attempt before the flames are counted.
    shown.clear();
    EXPECT_TRUE(use(SpellID::BURN_SPIDERWEBS, webs[0]));
    for (auto const& p : webs) EXPECT_EQ(tileAt(p).foreground, fg::EMPTY);
    EXPECT_EQ(tileAt(apart).foreground, fg::WEB) << "a web that does not touch stays";
    // One flame and one pause for each of the five connected webs; the separate web must add
    // neither.
    EXPECT_EQ(sounds(SOUND_FLAME), 5u);
    EXPECT_EQ(shown.pauses.size(), 5u);
    EXPECT_EQ(torch->getDurability(), torchLife - 5) << "the torch pays once";
    EXPECT_LT(foe->getHitPoints(), foeHealth);
}

TEST_F(TileSkill, AWebAcrossTheBorderOfAWrappingLevelBurnsOnce) {
    // Only wrapping makes the first and last columns neighbours, which is what lets the fire pass
    // the border here.
    level->setWrapping(true);
    short const y = hero->getY(), last = short(level->getSize() - 1);
    // The hero moves next to the border so that the web in column 0 is within reach.
    hero->setPosition({1, y}, hero->getLevelId());
    tileAt({1, y}) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    // On a level 24 tiles wide the webs are in columns 0, 23 and 22, so the fire has to run from 0
    // across the border to 23 and on to 22.
    for (short x : {short(0), last, short(last - 1)}) tileAt({x, y}) = Tile(bg::FLOOR_DIRT, fg::WEB);
    equipTorch();
    EXPECT_TRUE(use(SpellID::BURN_SPIDERWEBS, {0, y}));
    for (short x : {short(0), last, short(last - 1)}) EXPECT_EQ(tileAt({x, y}).foreground, fg::EMPTY);
    // Spreading goes by neighbours, so a burnt web could be met again from the next one; a repeat
    // would show as a fourth flame.
    EXPECT_EQ(sounds(SOUND_FLAME), 3u) << "each web burns once";
}

// --- The caster ---

TEST_F(ShapeAndShaftSkill, BatShapeAndClimbingChangeWhereTheHeroIs) {
    // A bat stands in for the hero in the turn order.
    hero->changeAttribute(AttributeID::MAX_MANA, 20, false);
    // Raising the maximum does not by itself promise full mana, so it is filled here to cover the
    // 6 points the shape costs.
    hero->setMana(hero->getAttribute(AttributeID::MAX_MANA));
    int const mana = hero->getMana();
    ASSERT_GE(mana, 6);
    EXPECT_TRUE(use(SpellID::BAT_SHAPE, hero->getPosition()));
    EXPECT_EQ(hero->getMana(), mana - 6);
    std::shared_ptr<vorrak::Creatures::SummonedCreature> bat;
    bool heroInTurns = false;
    // Looks through the characters who take turns for two things at once: the bat has to be among
    // them and the hero must not be, as the bat acts in the hero's place.
    for (auto const& member : SaveGame::getCurrent()->getPlayableCharacters()) {
        heroInTurns |= member == hero;
        if (auto form = std::dynamic_pointer_cast<vorrak::Creatures::SummonedCreature>(member)) bat = form;
    }
    ASSERT_TRUE(bat);
    EXPECT_EQ(bat->getSummonType(), vorrak::Creatures::SummonType::BAT);
    EXPECT_EQ(bat->getOwner(), hero);
    EXPECT_FALSE(heroInTurns);
    TearDown();

    // Off a shaft the climb is refused and free; on one it leads down a level.
    SetUp();
    EXPECT_FALSE(use(SpellID::CLIMB, hero->getPosition()));
    EXPECT_EQ(sounds(SOUND_ERROR), 1u);
    // Noted before the climb, because the check afterwards is only that the hero is on a different
    // level.
    uint16_t const from = hero->getLevelId();
    // Only the foreground changes, so the tile under the hero becomes a shaft and the second climb
    // has what the first one lacked.
    tileAt(hero->getPosition()).foreground = fg::SHAFT;
    tileAt(level->getExit()) = Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN);  // stairs down, not yet linked (the arena may have cleared them)
    EXPECT_TRUE(use(SpellID::CLIMB, hero->getPosition()));
    EXPECT_NE(hero->getLevelId(), from);
    EXPECT_TRUE(logged("[CHARACTER_USES_SHAFT]"));
}

}  // namespace
