// The starting kit of a new hero: what each trait gives, what is worn, and the
// first quick bar.
#include <gtest/gtest.h>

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
    explicit KitHero(std::initializer_list<TraitID::Enum> heroTraits) : traits(heroTraits), inventory(40) {}

    uint8_t getTraitLevel(TraitID::Enum trait) const override {
        if (traits.count(trait)) return 1;
        bool const element = trait == TraitID::AIR_MAGIC || trait == TraitID::EARTH_MAGIC ||
                             trait == TraitID::FIRE_MAGIC || trait == TraitID::WATER_MAGIC;
        return element && traits.count(TraitID::ELEMENTAL_MASTERY) ? 1 : 0;
    }
    void pickUpItem(std::shared_ptr<Item> const& item) override { inventory.addItem(item); }
    void addGold(int amount) override { gold += amount; }
    bool knowsSpell(SpellID::Enum spell) const override { return spells.count(spell) != 0; }
    Inventory& getInventory() override { return inventory; }
    QuickBarData& getQuickBar() override { return bar; }

    // Backpack items of a kind, and their total count.
    int carried(ItemID id) const {
        int total = 0;
        for (auto const& item : inventory.getBackpack())
            if (item && item->getId() == id) total += item->getCount();
        return total;
    }
    ItemID worn(ItemType::Enum type) {
        auto const& item = inventory.getEquipmentSlot(type);
        return item ? item->getId() : 0;
    }

    std::set<TraitID::Enum> traits;
    std::set<SpellID::Enum> spells;
    Inventory inventory;
    QuickBarData bar;
    int gold = 0;
};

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
    ASSERT_EQ(hero.carried(296), 1);
    for (auto const& item : hero.inventory.getBackpack()) {
        if (item && item->getId() == 296) {
            EXPECT_EQ(item->getProperty(ItemProperty::EFFECT), SpellID::RESTORE_MODERATE_HEALTH);
            EXPECT_TRUE(item->isIdentified());
        }
    }
    // Sorted by type, empty slots last.
    auto const& pack = hero.inventory.getBackpack();
    for (size_t i = 1; i < pack.size(); ++i) {
        if (!pack[i]) continue;
        ASSERT_TRUE(pack[i - 1]);
        EXPECT_LE(pack[i - 1]->getType(), pack[i]->getType());
    }

    vorrak::screens::giveStartingQuickBar(hero);
    ASSERT_TRUE(hero.bar.getSlot(0).getItem());
    EXPECT_EQ(hero.bar.getSlot(0).getItem()->getId(), 296);
    EXPECT_EQ(hero.bar.getSlot(1).getSpell(), SpellID::EXAMINE_TILE);
    EXPECT_FALSE(hero.bar.getSlot(2).getItem());
    EXPECT_FALSE(hero.bar.getSlot(2).getSpell());
}

TEST_F(StartingKit, TraitsDecideWhatIsGivenAndWorn) {
    struct Case {
        char const* what;
        std::initializer_list<TraitID::Enum> traits;
        std::vector<std::pair<ItemID, int>> carried;
        std::vector<std::pair<ItemType::Enum, ItemID>> worn;
    };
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

TEST_F(StartingKit, AlchemistsGetAbilitiesAfterTheirItems) {
    KitHero hero({TraitID::ALCHEMY, TraitID::THIEVERY});
    vorrak::screens::giveStartingEquipment(hero);
    EXPECT_EQ(hero.carried(296), 6);  // five random, one healing
    vorrak::screens::giveStartingQuickBar(hero);
    size_t firstSpell = 0;
    while (firstSpell < 9 && hero.bar.getSlot(firstSpell).getItem()) ++firstSpell;
    ASSERT_LT(firstSpell, 8u);
    EXPECT_EQ(hero.bar.getSlot(firstSpell).getSpell(), SpellID::PICK_POCKETS);
    EXPECT_EQ(hero.bar.getSlot(firstSpell + 1).getSpell(), SpellID::MIX_POTIONS);

    // Nine or more usable items leave no room for abilities.
    KitHero packed({TraitID::ALCHEMY, TraitID::ARCANE_WRITINGS, TraitID::THIEVERY});
    vorrak::screens::giveStartingEquipment(packed);
    vorrak::screens::giveStartingQuickBar(packed);
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(packed.bar.getSlot(i).getItem()) << i;
}

}  // namespace
