// The starting kit of a new hero: what each trait gives, what is worn, and the
// first quick bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "creatures/trait_table.h"
#include "engine/random.h"
#include "gui/quickbar_data.h"
#include "gui/quickbar_slot.h"
#include "item_world.h"
#include "items/inventory.h"
#include "items/item.h"
#include "screens/starting_kit.h"

using vorrak::ability::SpellID;

namespace {

// A hero as the kit sees it: traits, a backpack of 40 slots, gold, known spells.
class KitHero : public vorrak::screens::StartingKitHero {
public:
    // The traits go into a set, so the order in which a test lists them can't influence what the
    // hero is given.
    explicit KitHero(std::initializer_list<TraitID::Enum> heroTraits) : traits(heroTraits), inventory(40) {}

    uint8_t getTraitLevel(TraitID::Enum trait) const override {
        if (traits.count(trait)) return 1;
        bool const element = trait == TraitID::AIR_MAGIC || trait == TraitID::EARTH_MAGIC ||
                             trait == TraitID::FIRE_MAGIC || trait == TraitID::WATER_MAGIC;
        // Elemental mastery counts as level 1 in all four elements even when none of them was
        // chosen. That is why its row in the table of single traits expects 1 + 4 crystals: one
        // for itself and four for the elements.
        return element && traits.count(TraitID::ELEMENTAL_MASTERY) ? 1 : 0;
    }
    void pickUpItem(std::shared_ptr<Item> const& item) override { inventory.addItem(item); }
    void addGold(int amount) override { gold += amount; }
    bool knowsSpell(SpellID::Enum spell) const override { return spells.count(spell) != 0; }
    Inventory& getInventory() override { return inventory; }
    QuickBarData& getQuickBar() override { return bar; }

    // Backpack items of a kind, and their total count.
    // Items of a kind carried or worn, by their total count.
    int owned(ItemID id) const {
        int total = carried(id);
        for (auto const& item : inventory.getEquipmentSlots())
            if (item && item->getId() == id) total += item->getCount();
        return total;
    }
    // Everything carried or worn, by kind.
    std::map<ItemID, int> kit() const {
        // Empty slots are skipped, and a kind both worn and carried is summed under one entry.
        // Kinds the hero lacks get no entry at all, so two kits can be compared as whole maps.
        std::map<ItemID, int> all;
        for (auto const& item : inventory.getBackpack())
            if (item) all[item->getId()] += item->getCount();
        for (auto const& item : inventory.getEquipmentSlots())
            if (item) all[item->getId()] += item->getCount();
        return all;
    }
    int carried(ItemID id) const {
        int total = 0;
        for (auto const& item : inventory.getBackpack())
            if (item && item->getId() == id) total += item->getCount();
        return total;
    }
    ItemID worn(ItemType::Enum type) {
        auto const& item = inventory.getEquipmentSlot(type);
        // An empty slot gives 0, which the tables below use to demand that nothing is worn there.
        return item ? item->getId() : 0;
    }

    std::set<TraitID::Enum> traits;
    std::set<SpellID::Enum> spells;
    Inventory inventory;
    QuickBarData bar;
    int gold = 0;
};

// Items and traits are loaded once for the suite, but the generator is seeded afresh before each
// test, so no test depends on the draws of the one before. Tests that loop over heroes or seeds
// set further seeds themselves.
class StartingKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vorrak::testing::loadItemWorld();
        initializeTraits();
    }
    void SetUp() override { globalRandom.seed(20261216); }
};

TEST_F(StartingKit, AHeroWithoutKitTraitsGetsTheOrdinaryKit) {
    KitHero hero({});
    hero.spells = {SpellID::EXAMINE_TILE};
    vorrak::screens::giveStartingEquipment(hero);
    EXPECT_EQ(hero.carried(2), 3);   // torches
    EXPECT_EQ(hero.carried(46), 0);  // the dagger is worn
    EXPECT_EQ(hero.worn(ItemType::MELEE_WEAPON), 46);
    EXPECT_EQ(hero.carried(315), 1);
    EXPECT_EQ(hero.carried(9), 2);
    // Stops the test here if the potion is missing, since the loop below would then check nothing
    // and pass.
    ASSERT_EQ(hero.carried(296), 1);
    for (auto const& item : hero.inventory.getBackpack()) {
        if (item && item->getId() == 296) {
            EXPECT_EQ(item->getProperty(ItemProperty::EFFECT), SpellID::RESTORE_MODERATE_HEALTH);
            EXPECT_TRUE(item->isIdentified());
        }
    }
    // Sorted by type, empty slots last.
    auto const& pack = hero.inventory.getBackpack();
    // Comparing neighbours is enough for both rules. A filled slot after an empty one fails the
    // assertion, which also keeps the comparison of types from reading an empty slot.
    for (size_t i = 1; i < pack.size(); ++i) {
        if (!pack[i]) continue;
        ASSERT_TRUE(pack[i - 1]);
        EXPECT_LE(pack[i - 1]->getType(), pack[i]->getType());
    }

    vorrak::screens::giveStartingQuickBar(hero);
    ASSERT_TRUE(hero.bar.getSlot(0).getItem());
    // The potion takes the first slot and the spell follows directly; the torches and the other
    // items of the ordinary kit get no slot.
    EXPECT_EQ(hero.bar.getSlot(0).getItem()->getId(), 296);
    EXPECT_EQ(hero.bar.getSlot(1).getSpell(), SpellID::EXAMINE_TILE);
    EXPECT_FALSE(hero.bar.getSlot(2).getItem());
    EXPECT_FALSE(hero.bar.getSlot(2).getSpell());
}

TEST_F(StartingKit, TraitsDecideWhatIsGivenAndWorn) {
    struct Case {
        char const* what;
        std::initializer_list<TraitID::Enum> traits;
        // Counts the backpack alone, so a 0 means either not given or worn.
        std::vector<std::pair<ItemID, int>> carried;
        std::vector<std::pair<ItemType::Enum, ItemID>> worn;
    };
    // The first item to claim a slot keeps it: the veteran's morningstar (43) is worn, so the
    // longsword (62) and the dagger (46) stay in the pack. In the halberd row both daggers, the
    // ordinary one and the one for the off hand, remain carried. The crystal mage's 7 is 5, plus 1
    // for its own trait, plus 1 for fire magic.
    Case const cases[] = {
        {"veteran sword master wears the morningstar given first", {TraitID::VETERAN, TraitID::SWORD_MASTER},
         {{62, 1}, {46, 1}}, {{ItemType::MELEE_WEAPON, 43}, {ItemType::ARMOUR, 185}, {ItemType::HELM, 226}, {ItemType::BOOTS, 177}}},
        {"veteran with armour mastery carries the plate mail", {TraitID::VETERAN, TraitID::ARMOUR_MASTERY},
         {{189, 1}}, {{ItemType::ARMOUR, 185}}},
        {"dual wielder: longsword and the off-hand dagger", {TraitID::DUAL_WEAPON_FIGHTING, TraitID::SWORD_MASTER},
         {{46, 1}}, {{ItemType::MELEE_WEAPON, 62}, {ItemType::SHIELD, 46}}},
        {"dual wielder with a two-handed halberd and no monkey grip: nothing in the off hand",
         {TraitID::DUAL_WEAPON_FIGHTING, TraitID::POLEARM_MASTER}, {{46, 2}}, {{ItemType::MELEE_WEAPON, 73}, {ItemType::SHIELD, 0}}},
        {"monkey grip: the dagger goes beside the halberd", {TraitID::DUAL_WEAPON_FIGHTING, TraitID::POLEARM_MASTER, TraitID::MONKEY_GRIP},
         {{46, 1}}, {{ItemType::MELEE_WEAPON, 73}, {ItemType::SHIELD, 46}}},
        {"poverty: a candle and nothing ordinary", {TraitID::POVERTY, TraitID::SURVIVALIST},
         {{1, 1}, {2, 0}, {46, 0}, {296, 0}, {311, 1}, {312, 1}}, {}},
        {"archery and fletchery stack the plain arrows", {TraitID::ARCHERY, TraitID::FLETCHERY}, {{158, 20}}, {{ItemType::RANGED_WEAPON, 140}}},
        {"crystal mage: 5 plus one per magic trait", {TraitID::CRYSTAL_MAGE, TraitID::FIRE_MAGIC}, {{30, 7}}, {}},
    };
    for (Case const& c : cases) {
        // Each row starts from the same state, so adding or moving rows doesn't change the random
        // picks of the others.
        globalRandom.seed(7);
        KitHero hero(c.traits);
        vorrak::screens::giveStartingEquipment(hero);
        for (auto [id, count] : c.carried) EXPECT_EQ(hero.carried(id), count) << c.what << " item " << id;
        for (auto [type, id] : c.worn) EXPECT_EQ(hero.worn(type), id) << c.what << " slot " << int(type);
    }
    KitHero heir({TraitID::HEIRLOOM});
    vorrak::screens::giveStartingEquipment(heir);
    EXPECT_EQ(heir.gold, 5000);
}

// Each trait's row on its own: what it adds to the ordinary kit, kind by kind.
// Random picks are counted by their type.
TEST_F(StartingKit, EachTraitAddsItsOwnRowToTheOrdinaryKit) {
    KitHero plain({});
    vorrak::screens::giveStartingEquipment(plain);
    std::map<ItemID, int> const ordinary = plain.kit();
    // All the rows below are measured against this kit, so the test ends here if it is off,
    // instead of repeating one error for each trait.
    ASSERT_EQ(ordinary, (std::map<ItemID, int>{{2, 3}, {9, 2}, {46, 1}, {296, 1}, {315, 1}}));

    struct Case {
        TraitID::Enum trait;
        std::map<ItemID, int> added;  // fixed kinds
        // Empty by default, so rows with fixed kinds alone can leave it out; the comparison then
        // demands that no unexpected kind turned up.
        std::map<ItemType::Enum, int> randomAdded = {};  // random kinds, counted by type
    };
    Case const cases[] = {
        {TraitID::ARCHERY, {{140, 1}, {158, 10}}},
        {TraitID::SPELUNKER, {{308, 1}, {309, 3}, {313, 3}, {3, 1}, {310, 1}}},
        {TraitID::VETERAN, {{185, 1}, {177, 1}, {226, 1}, {43, 1}}},
        {TraitID::ARCANE_WRITINGS, {{295, 5}}},
        {TraitID::ALCHEMY, {{296, 5}}},
        {TraitID::RING_MASTER, {}, {{ItemType::RING, 1}}},
        {TraitID::CRYSTAL_MAGE, {{30, 5 + 1}}},  // a magic trait itself
        {TraitID::SURVIVALIST, {{311, 1}, {312, 1}}},
        {TraitID::TRAP_EXPERTISE, {{312, 1}}},
        {TraitID::SLING_MASTERY, {{150, 1}, {166, 20}}},
        {TraitID::VEGETARIAN, {{21, 3}}},
        {TraitID::HERBALISM, {{316, 3}}},
        {TraitID::TREASURE_HUNTER, {{305, 3}, {310, 1}, {65, 1}}},
        {TraitID::SHIELD_MASTERY, {{216, 1}}},
        {TraitID::ARMOUR_MASTERY, {{189, 1}}},
        {TraitID::SWORD_MASTER, {{62, 1}}},
        {TraitID::BLUNT_MASTER, {{68, 1}}},
        {TraitID::AXE_MASTER, {{59, 1}}},
        {TraitID::POLEARM_MASTER, {{73, 1}}},
        {TraitID::WEAPON_GRANDMASTER, {}, {{ItemType::MELEE_WEAPON, 1}}},
        {TraitID::DUAL_WEAPON_FIGHTING, {{46, 1}}},
        {TraitID::FIRE_MAGIC, {{30, 1}}},
        {TraitID::ELEMENTAL_MASTERY, {{30, 1 + 4}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(traitIDNames[c.trait]);
        globalRandom.seed(11);
        KitHero hero({c.trait});
        vorrak::screens::giveStartingEquipment(hero);
        std::map<ItemID, int> expected = ordinary;
        // Adds to the ordinary amount where the kind is already there: alchemy's 5 potions make 1
        // + 5 = 6 of item 296, and dual wielding makes two daggers.
        for (auto [id, count] : c.added) expected[id] += count;
        std::map<ItemID, int> got = hero.kit();
        std::map<ItemType::Enum, int> randomGot;
        // Splits the kit in two. Kinds the row expects stay in got, and the rest move to
        // randomGot, counted by type. Since the loop erases as it goes, it continues from the
        // iterator that erase returns.
        for (auto it = got.begin(); it != got.end();) {
            if (expected.count(it->first)) {
                ++it;
                continue;
            }
            // The kit knows kinds and not items, so a plain item is made just to look up the type.
            randomGot[vorrak::testing::plainItem(it->first)->getType()] += it->second;
            it = got.erase(it);
        }
        // What is left holds expected kinds alone, so a difference means a missing kind or a wrong
        // amount.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(randomGot, c.randomAdded);
    }

    // Draws: the gems and rods or wands of thaumaturgy make five, the drinks four,
    // the special arrows one stack beside the plain ten.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        globalRandom.seed(seed);
        KitHero thaumaturge({TraitID::THAUMATURGY});
        vorrak::screens::giveStartingEquipment(thaumaturge);
        int const rods = thaumaturge.owned(289) + thaumaturge.owned(286);
        int gems = 0;
        for (auto [id, count] : thaumaturge.kit())
            if (vorrak::testing::plainItem(id)->getType() == ItemType::GEM) gems += count;
        EXPECT_GE(gems, 0);
        EXPECT_LE(gems, 3);
        // The number of gems is drawn and rods or wands fill up the rest: with 2 gems there are 3
        // of them, whichever kind each turns out to be.
        EXPECT_EQ(rods + gems, 5) << seed;

        // This hero and the fletcher go on from the state the previous one left, which is still
        // the same on each run because the loop seeds the generator at its top.
        KitHero drunkard({TraitID::DRUNKEN_MASTER});
        vorrak::screens::giveStartingEquipment(drunkard);
        EXPECT_EQ(drunkard.owned(24) + drunkard.owned(25) + drunkard.owned(26) + drunkard.owned(27), 4) << seed;

        KitHero fletcher({TraitID::FLETCHERY});
        vorrak::screens::giveStartingEquipment(fletcher);
        EXPECT_EQ(fletcher.carried(158), 10) << seed;
        int special = 0;
        for (auto const& item : fletcher.inventory.getBackpack())
            if (item && item->getType() == ItemType::AMMO && item->getId() != 158) special += item->getCount();
        // The special arrows are counted by type and by not being kind 158, so the test needn't
        // know which kind was drawn.
        EXPECT_GE(special, 6) << seed;
        EXPECT_LE(special, 21) << seed;
    }

    // Poverty leaves out the ordinary kit and the crystals of the magic traits.
    KitHero poor({TraitID::POVERTY, TraitID::FIRE_MAGIC, TraitID::HERBALISM, TraitID::HEIRLOOM});
    vorrak::screens::giveStartingEquipment(poor);
    // The herbs of herbalism are missing too. A single candle is left, while the heirloom's gold
    // is not affected by poverty.
    EXPECT_EQ(poor.kit(), (std::map<ItemID, int>{{1, 1}}));
    EXPECT_EQ(poor.gold, 5000);
}

// Thaumaturgy's five magic items over many seeded heroes: each of 0 to 3 gems
// turns up, and a rod stands in for a wand one time in four (rolls 1 to 25 of
// 100). About 1750 draws: a share of 20 or 30 in a hundred lies far outside.
TEST_F(StartingKit, ThaumaturgyGivesARodOneTimeInFour) {
    int rods = 0, wands = 0;
    std::set<int> gemCounts;
    for (uint64_t seed = 1; seed <= 500; ++seed) {
        globalRandom.seed(seed);
        KitHero thaumaturge({TraitID::THAUMATURGY});
        vorrak::screens::giveStartingEquipment(thaumaturge);
        int const r = thaumaturge.owned(289), w = thaumaturge.owned(286);
        rods += r;
        wands += w;
        // The gems are whatever is missing from five, which relies on the sum checked in the test
        // before.
        gemCounts.insert(5 - r - w);
    }
    EXPECT_EQ(gemCounts, (std::set<int>{0, 1, 2, 3}));
    double const share = double(rods) / double(rods + wands);
    // The tolerance accepts shares from 0.215 to 0.285. With about 1750 draws the standard
    // deviation is near 0.01, so a correct 25 in 100 fits easily while 20 or 30 does not.
    EXPECT_NEAR(share, 0.25, 0.035) << rods << " rods, " << wands << " wands";
}

// The abilities of the traits in their order, then the known spells in id
// order, until slot 8; what does not fit is left out.
TEST_F(StartingKit, TraitAbilitiesComeInTheirOrderThenTheKnownSpells) {
    KitHero first({TraitID::THIEVERY, TraitID::STEALTHY, TraitID::SPELL_WEAVING, TraitID::VAMPIRISM, TraitID::MYSTIC});
    first.spells = {SpellID::FIREBALL, SpellID::EXAMINE_TILE, SpellID::SPARK};
    vorrak::screens::giveStartingQuickBar(first);
    std::vector<SpellID::Enum> known(first.spells.begin(), first.spells.end());
    std::sort(known.begin(), known.end());
    // Five traits give seven abilities, as vampirism and mystic bring two each. Slots 0 to 8 make
    // nine, which leaves room for two of the three known spells.
    std::vector<SpellID::Enum> const firstBar = {SpellID::PICK_POCKETS, SpellID::STEALTH, SpellID::WEAVE_MAGIC,
                                                 SpellID::BLOOD_SENSE, SpellID::BAT_SHAPE, SpellID::MYSTIC_ATTACK,
                                                 SpellID::MYSTIC_POWER, known[0], known[1]};
    for (size_t i = 0; i < firstBar.size(); ++i) EXPECT_EQ(first.bar.getSlot(i).getSpell(), firstBar[i]) << i;
    EXPECT_NE(first.bar.getSlot(9).getSpell(), known[2]) << "the third spell finds no slot";

    // Mystic brings just its attack here because the hero also has NO_MAGIC, while blacksmithing
    // fills two slots. The list in the constructor is not in the order of the bar, which shows
    // that the bar follows an order of its own.
    KitHero second({TraitID::MYSTIC, TraitID::NO_MAGIC, TraitID::ALCHEMY, TraitID::ARCANE_SHOT, TraitID::BLACKSMITHING,
                    TraitID::TRAP_EXPERTISE});
    vorrak::screens::giveStartingQuickBar(second);
    std::vector<SpellID::Enum> const secondBar = {SpellID::MYSTIC_ATTACK, SpellID::MIX_POTIONS, SpellID::ARCANE_SHOT,
                                                  SpellID::REPAIR_EQUIPMENT, SpellID::ENCHANT_WEAPON,
                                                  SpellID::AUTO_DISARM_TRAPS};
    for (size_t i = 0; i < secondBar.size(); ++i) EXPECT_EQ(second.bar.getSlot(i).getSpell(), secondBar[i]) << i;
    EXPECT_FALSE(second.bar.getSlot(secondBar.size()).getSpell()) << "no mystic power without magic";
}

TEST_F(StartingKit, AlchemistsGetAbilitiesAfterTheirItems) {
    KitHero hero({TraitID::ALCHEMY, TraitID::THIEVERY});
    vorrak::screens::giveStartingEquipment(hero);
    EXPECT_EQ(hero.carried(296), 6);  // five random, one healing
    vorrak::screens::giveStartingQuickBar(hero);
    // How many slots the potions take depends on how the random ones stack, so the first slot
    // without an item is searched for instead of assumed.
    size_t firstSpell = 0;
    while (firstSpell < 9 && hero.bar.getSlot(firstSpell).getItem()) ++firstSpell;
    // Both abilities must fit: with the first at slot 7 at most, the second still lands on slot 8,
    // the last one.
    ASSERT_LT(firstSpell, 8u);
    EXPECT_EQ(hero.bar.getSlot(firstSpell).getSpell(), SpellID::PICK_POCKETS);
    EXPECT_EQ(hero.bar.getSlot(firstSpell + 1).getSpell(), SpellID::MIX_POTIONS);

    // Nine or more usable items leave no room for abilities.
    KitHero packed({TraitID::ALCHEMY, TraitID::ARCANE_WRITINGS, TraitID::THIEVERY});
    vorrak::screens::giveStartingEquipment(packed);
    vorrak::screens::giveStartingQuickBar(packed);
    // Six potions and five scrolls compete for the nine slots. Items are placed first, so neither
    // thievery's nor alchemy's ability finds a place.
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(packed.bar.getSlot(i).getItem()) << i;
}

}  // namespace
