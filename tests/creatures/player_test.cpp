/*
 * Checks a hero's rules and its saved record against numbers written out by hand. The rule tests
 * act on the fixture's player or on a new hero, then read the outcome through getters; hints are
 * read from running.hints, which has to be cleared before the step under check. The record tests
 * serialize a hero to bytes, read them into a fresh Player and compare getters or bytes, or damage
 * chosen bytes and expect CorruptFileError. Those byte positions follow the field order spelled
 * out in ownFields, so a change to the saved layout must be carried into both.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "player_fixture.h"
#include "creatures/attribute_table.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "items/item_ids.h"
#include "support/record_support.h"
#include "world/tile.h"

namespace vorrak::testing {
using vorrak::QuestLog;
using vorrak::Creatures::Player;
using A = AttributeID;

TEST_F(PlayerTest, NewHeroStartsWithTheTableValues) {
    Player hero(2);
    EXPECT_EQ(hero.getPlayerNumber(), 2);
    EXPECT_EQ(hero.getGold(), 0);
    EXPECT_EQ(hero.getFood(), 200);
    EXPECT_EQ(hero.getWater(), 200);
    EXPECT_EQ(hero.getHitPoints(), 20);
    EXPECT_EQ(hero.getEnergy(), 35);
    EXPECT_EQ(hero.getMana(), 6);
    for (auto id : {A::ATTACK, A::STRENGTH, A::DEXTERITY, A::PERCEPTION, A::LUCK, A::SPELL_POWER}) {
        EXPECT_EQ(hero.getBaseAttribute(id), 5) << int(id);
    }
    EXPECT_EQ(hero.getBaseAttribute(A::MAX_HEALTH), 20);
    EXPECT_EQ(hero.getBaseAttribute(A::MAX_ENERGY), 35);
    EXPECT_EQ(hero.getBaseAttribute(A::MAX_MANA), 6);
    EXPECT_EQ(hero.getBaseAttribute(A::MAX_CARRY_WEIGHT), 75);
    EXPECT_EQ(hero.getAmbushCounter(), -30);
    EXPECT_EQ(hero.getInventory().getBackpackSize(), 44u);
    EXPECT_EQ(hero.getLevel(), 1);
    // The last of the ten quick slots comes filled with a spell; the loop below covers slots 0 to
    // 8.
    EXPECT_EQ(hero.getQuickBar()->getSlot(9).getSpell(), SpellID::EXAMINE_TILE);
    for (size_t slot = 0; slot < 9; ++slot) EXPECT_TRUE(hero.getQuickBar()->getSlot(slot).isEmpty());
    EXPECT_EQ(hero.getSpritePath(), "characters-male/male0.png");
    // Both sexes share the characters-male folder. Just the file's prefix and the portrait number
    // change, so male0 becomes female3.
    hero.setFemale(true);
    hero.setPortrait(3);
    EXPECT_EQ(hero.getSpritePath(), "characters-male/female3.png");
    EXPECT_TRUE(hero.isCreatureType(CreatureType::HUMANOID));
    EXPECT_FALSE(hero.isCreatureType(CreatureType::UNDEAD));

    // Every new level gives back three pickpocket attempts.
    for (int i = 0; i < 4; ++i) hero.usePickpocket();
    // Four uses against an allowance of three: the count stops at 0 instead of going to -1.
    EXPECT_EQ(hero.getPickpocketsLeft(), 0);
    hero.resetLevelLimits();
    EXPECT_EQ(hero.getPickpocketsLeft(), 3);
}

TEST_F(PlayerTest, GoldFoodAndWater) {
    // Removing 50 from 30 leaves 0, not -20. The flag of addGold decides whether the amount also
    // goes into TOTAL_GOLD_FOUND.
    player->addGold(30, true);
    player->removeGold(50);
    EXPECT_EQ(player->getGold(), 0);
    player->addGold(30, false);
    // A negative removal is ignored: 0 + 30 stays 30, where plain subtraction would give 35. The
    // counter also ends at 30, because of the two payments of 30 one was made with the flag false.
    player->removeGold(-5);
    player->addGold(0, true);
    EXPECT_EQ(player->getGold(), 30);
    EXPECT_EQ(player->getQuestLog().getCounter(QuestLog::TOTAL_GOLD_FOUND), 30u);

    struct Case {
        int start, delta, expected;
        bool hint;
    };
    // 180 + 50 is capped at 200, 101 - 1 lands on the hint bound of 100, and 150 - 10 stays well
    // above it.
    for (Case c : {Case{180, 50, 200, false}, Case{101, -1, 100, true}, Case{150, -10, 140, false}}) {
        running.hints.clear();
        // There is no direct setter for food here, so the difference moves it to the start value.
        // A hint raised by that move must be cleared before the real step, or it would be counted
        // as the result of c.delta.
        player->changeFood(c.start - player->getFood());
        running.hints.clear();
        player->changeFood(c.delta);
        EXPECT_EQ(player->getFood(), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(!running.hints.empty(), c.hint) << c.start << " + " << c.delta;
    }
    // The last case left food at 140, and under the blessing a loss of 10 takes nothing away.
    player->addSpellEffect(SpellID::BLESSING_OF_EDEN, 10, false, {});
    player->changeFood(-10);
    EXPECT_EQ(player->getFood(), 140);

    player->changeWater(104 - player->getWater());
    running.hints.clear();
    player->changeWater(-5);  // the blessing does not keep water
    EXPECT_EQ(player->getWater(), 99);
    // Thirst raises the same hint as hunger. Comparing the whole list also shows that it comes
    // once for one step.
    EXPECT_EQ(running.hints, std::vector<uint8_t>{vorrak::HintID::HUNGER_AND_THIRST});
    // At and beside the bound: 101 asks nothing, 100 asks.
    for (auto [start, hinted] : {std::pair{102, false}, std::pair{101, true}}) {
        player->changeWater(start - player->getWater());
        running.hints.clear();
        player->changeWater(-1);
        EXPECT_EQ(!running.hints.empty(), hinted) << "water " << start - 1;
    }

    // Fills the water to its cap so that the next drink cannot raise it. WELL_OF_LIFE still heals
    // from 10 to 11, so the healing does not depend on the water level going up.
    player->changeWater(200);
    player->setHitPoints(10);
    player->addSpellEffect(SpellID::WELL_OF_LIFE, 10, false, {});
    player->changeWater(1);
    EXPECT_EQ(player->getWater(), 200);
    EXPECT_EQ(player->getHitPoints(), 11);
}

TEST_F(PlayerTest, TraitStartEffects) {
    player->addTrait(TraitID::PACK_MULE);
    EXPECT_EQ(player->getInventory().getBackpackSize(), 55u);
    // The pack is enlarged by hand beyond the 55 the trait gave. A second addTrait that set the
    // size again would shrink it to 55, and one that added slots would pass 60.
    player->getInventory().resize(60);
    player->addTrait(TraitID::PACK_MULE);
    EXPECT_EQ(player->getInventory().getBackpackSize(), 60u);

    // Lore comes first so that perk choices it may leave pending would push the total past 3 if
    // the trait added to them.
    player->gainLore(400);
    player->addTrait(TraitID::LORE_MASTER);
    EXPECT_EQ(player->getPendingPerkChoices(), 3) << "set, not added";

    player->addTrait(TraitID::NO_MAGIC);
    EXPECT_EQ(player->getBaseAttribute(A::SPELL_POWER), 0);
    EXPECT_EQ(player->getBaseAttribute(A::MAX_MANA), 0);

    player->addTrait(TraitID::TRAP_EXPERTISE);
    // At least PERMANENT rather than equal to it, as an effect may store one turn more than it was
    // given.
    EXPECT_GE(player->getSpellEffectDuration(SpellID::AUTO_DISARM_TRAPS), SpellEffect::PERMANENT);
}

// setCombatStance stores the choice whatever the hero holds, and getCombatStance works out from
// equipment and traits whether it applies now. A stance that does not fit reads as NONE but is
// kept, so it can apply again after a change of weapon.
TEST_F(PlayerTest, StanceNeedsAFittingWeapon) {
    using S = CombatStance;
    // meleeWeapon takes the number of a weapon class: 2 gives an axe, 1 a sword and 0 a whip.
    auto const axe = meleeWeapon(2), sword = meleeWeapon(1), whip = meleeWeapon(0);
    auto const shield = firstItem([](Item const& i) { return i.getType() == ItemType::SHIELD; });
    struct Case {
        S::Enum stored;
        std::shared_ptr<Item> weapon;
        bool martialArts, withShield;
        S::Enum active;
    };
    // RECKLESS_ATTACK works with the axe but not the sword. DIRTY_BLOW with no weapon needs
    // MARTIAL_ARTS and no shield, while the whip allows it without the trait. OFFENSIVE holds even
    // with empty hands.
    Case const cases[] = {
        {S::RECKLESS_ATTACK, axe, false, false, S::RECKLESS_ATTACK},
        {S::RECKLESS_ATTACK, sword, false, false, S::NONE},
        {S::BLADE_FLURRY, sword, false, false, S::BLADE_FLURRY},
        {S::DIRTY_BLOW, nullptr, true, false, S::DIRTY_BLOW},
        {S::DIRTY_BLOW, nullptr, false, false, S::NONE},
        {S::DIRTY_BLOW, nullptr, true, true, S::NONE},
        {S::DIRTY_BLOW, whip, false, false, S::DIRTY_BLOW},
        {S::OFFENSIVE, nullptr, false, false, S::OFFENSIVE},
        {S::DEFENSIVE, axe, false, false, S::DEFENSIVE},
        {S::LUNGE, axe, false, false, S::NONE},
    };
    for (Case const& c : cases) {
        auto& slots = player->getInventory().getEquipmentSlots();
        // One player serves all rows, so equipment from the row before must go. The shield of the
        // sixth row would otherwise still be worn in the seventh.
        slots.fill(nullptr);
        if (c.weapon) equip(c.weapon);
        if (c.withShield) equip(shield);
        // Level 0 takes the trait away again after a row that had it.
        player->setTrait(TraitID::MARTIAL_ARTS, c.martialArts ? 1 : 0);
        player->setCombatStance(c.stored);
        EXPECT_EQ(player->getCombatStance(), c.active) << int(c.stored);
        EXPECT_EQ(player->getStoredCombatStance(), c.stored) << "the stored stance stays";
    }
}

TEST_F(PlayerTest, ItemsWeightMasteryAndSpecials) {
    auto const sword = meleeWeapon(1);
    auto const potion = std::make_shared<Item>(ItemID(ItemKind::POTION));
    equip(sword);
    // Stops the test if the potion finds no room, since the searches and the weight below count on
    // it.
    ASSERT_TRUE(player->getInventory().addItem(potion));
    EXPECT_EQ(player->findItemById(ItemKind::POTION), potion);
    EXPECT_EQ(player->findItemById(sword->getId()), nullptr) << "equipped items are not searched";
    EXPECT_EQ(player->findItems([](Item const& i) { return i.getId() == ItemKind::POTION; }).size(), 1u);
    // The load covers worn and packed things alike: the sword is equipped, the potion lies in the
    // backpack. The curse then doubles the whole sum.
    int const plain = sword->getTotalWeight() + potion->getTotalWeight();
    EXPECT_EQ(player->getCarriedWeight(), plain);
    player->addSpellEffect(SpellID::CURSE_OF_MAGNETO, 10, true, {});
    EXPECT_EQ(player->getCarriedWeight(), 2 * plain);

    player->setTrait(TraitID::SWORD_MASTER, 2);
    EXPECT_EQ(player->getWeaponMastery(1), 2);
    EXPECT_EQ(player->getWeaponMastery(2), 0);
    // SWORD_MASTER counts for class 1 alone, but WEAPON_GRANDMASTER also reaches class 2, which
    // read 0 a moment before. Both go back to 0 so that the loop below sees one master at a time.
    player->setTrait(TraitID::WEAPON_GRANDMASTER, 3);
    EXPECT_EQ(player->getWeaponMastery(2), 3);
    player->setTrait(TraitID::SWORD_MASTER, 0);
    player->setTrait(TraitID::WEAPON_GRANDMASTER, 0);
    // Each weapon class has its own master; no other class shares it.
    for (auto const& [master, weaponClass] : {std::pair{TraitID::SWORD_MASTER, WeaponClass::SWORD},
                                              std::pair{TraitID::AXE_MASTER, WeaponClass::AXE},
                                              std::pair{TraitID::BLUNT_MASTER, WeaponClass::BLUNT},
                                              std::pair{TraitID::POLEARM_MASTER, WeaponClass::POLEARM}}) {
        player->setTrait(master, 4);
        // Runs from NONE to one past POLEARM, so the ends of the range and a number beyond the
        // last class have to read 0 as well.
        for (int other = int(WeaponClass::NONE); other <= int(WeaponClass::POLEARM) + 1; ++other)
            EXPECT_EQ(player->getWeaponMastery(other), other == int(weaponClass) ? 4 : 0) << master << " " << other;
        player->setTrait(master, 0);
    }

    EXPECT_FALSE(player->wieldsWeaponSpecial(0)) << "an unbranded weapon is not FLAMING";
    // Value 0 is a real brand, so a lookup must tell a missing ENCHANTMENT key from a key that
    // holds 0.
    sword->setProperty(ItemProperty::ENCHANTMENT, 0);
    EXPECT_TRUE(player->wieldsWeaponSpecial(0)) << "the key with value 0 is the FLAMING brand";
    sword->setProperty(ItemProperty::ENCHANTMENT, 7);
    EXPECT_TRUE(player->wieldsWeaponSpecial(7));
    EXPECT_FALSE(player->wieldsWeaponSpecial(3));
    EXPECT_FALSE(player->wieldsWeaponSpecial(0));
    // With the melee slot emptied, the sword in the SHIELD slot is the one place left where brand
    // 7 can be found.
    player->getInventory().getEquipmentSlot(ItemType::MELEE_WEAPON) = nullptr;
    player->getInventory().getEquipmentSlot(ItemType::SHIELD) = sword;  // a second weapon
    EXPECT_TRUE(player->wieldsWeaponSpecial(7));
}

// A hero's hit chance explanation names the misses in a row apart from
// ATTACK, with the part they add to the ATTACK the hero fights with, after its
// equipment and its cap (1.5 x the maximum of 1000): near the cap the misses
// add less, at the cap nothing. The lines still add up to the value rolled.
TEST_F(PlayerTest, TheHitChanceNamesWhatTheMissesInARowAddAfterTheCap) {
    // Misses in a row count for a hero with this trait, 5 points of ATTACK each, as the expected
    // sums below show.
    player->setTrait(TraitID::COMBAT_EXPERTISE);
    equip(meleeWeapon(int(WeaponClass::SWORD)));
    std::string const& attack = attributeDefinitions[A::ATTACK].getName();
    struct Case {
        int16_t attack;
        uint8_t misses;
        int attackPart, streakPart;
    };
    // Each point of ATTACK gives 2 of hit chance. For 1495 with 2 misses, 1495 + 10 is capped at
    // 1500: ATTACK shows 2 x 1495 = 2990 and the misses 2 x 5 = 10. For 1510 ATTACK alone is
    // capped to 1500, which gives 3000 and leaves 0 for the misses.
    for (Case const& c : {Case{20, 0, 40, 0}, Case{20, 2, 40, 20}, Case{1495, 2, 2990, 10}, Case{1510, 3, 3000, 0}}) {
        SCOPED_TRACE(c.attack * 10 + c.misses);
        // Sets the base value and the streak directly, so the numbers do not depend on levels
        // gained or blows rolled.
        player->baseAttributes[A::ATTACK] = c.attack;
        player->missStreak = c.misses;
        EXPECT_EQ(player->getAttribute(A::ATTACK), std::min(c.attack + 5 * c.misses, 1500));
        EXPECT_EQ(player->getAttributeWithoutMissStreak(A::ATTACK), std::min<int>(c.attack, 1500));
        // Takes the streak away to read the hit chance without it, then puts it back, since the
        // breakdowns below need it.
        player->missStreak = 0;
        int16_t const afterAHit = player->getAttribute(A::MELEE_HIT_CHANCE);
        player->missStreak = c.misses;
        EXPECT_EQ(player->getAttributeWithoutMissStreak(A::MELEE_HIT_CHANCE), afterAHit)
            << "what reads ATTACK reads it without the misses too";
        for (A::Enum id : {A::MELEE_HIT_CHANCE, A::RANGED_HIT_CHANCE}) {
            std::string breakdown;
            // Asking for the explanation must not change the value, so the same attribute is read
            // with and without the string.
            int16_t const value = player->getAttribute(id, &breakdown);
            EXPECT_EQ(value, player->getAttribute(id)) << "explained or not, one value";
            // The closing line break is part of the search, so an expected 40 cannot match a line
            // that says 400.
            EXPECT_NE(breakdown.find(fmt::format("{}: {}\n", attack, c.attackPart)), std::string::npos) << breakdown;
            std::string const streak = formatTranslated(
                "[MISSES_IN_A_ROW]", traitDefinitions[TraitID::COMBAT_EXPERTISE].getName(), int(c.misses));
            // The line for the misses is expected even when it adds nothing, as with 0 misses or
            // at the cap, and then shows 0.
            EXPECT_NE(breakdown.find(fmt::format("{}: {}\n", streak, c.streakPart)), std::string::npos) << breakdown;
        }
    }
}

// A pick-up refused for want of room leaves the thing lying where it was, once:
// the refusal puts down what never left the floor, and a copy left in the
// level's list would stay behind when the thing is picked up later.
TEST_F(PlayerTest, AFullPackLeavesTheThingLyingOnceUntilThereIsRoom) {
    auto& backpack = player->getInventory().getBackpack();
    // Makes a separate dagger for each slot, so no slot is left free.
    for (auto& slot : backpack) slot = std::make_shared<Item>(ItemID(ItemKind::WEAPON_DAGGER));
    auto const sling = std::make_shared<Item>(ItemID(ItemKind::RANGED_SLING_MUNDANE));
    Position2D<short> const here = player->getPosition();
    level().addItem(here, sling);
    for (int refusal = 0; refusal < 2; ++refusal) {
        // activateTile returns true for a refused pick-up too, so the level's list has to tell
        // what happened. A second try would show copies piling up.
        EXPECT_TRUE(level().getTile(here).activateTile(*player, here, true));
        EXPECT_EQ(level().getItems(), std::vector{sling});
    }
    // Frees one slot, after which the same step on the same tile picks the sling up.
    backpack.back().reset();
    EXPECT_TRUE(level().getTile(here).activateTile(*player, here, true));
    EXPECT_TRUE(player->getInventory().contains(sling));
    EXPECT_TRUE(level().getItems().empty());
}

TEST_F(PlayerTest, BlessingOfWisdomKnowsEveryPerk) {
    EXPECT_FALSE(player->hasPerk(PerkID::MINING));
    // MINING was not learnt; the answer changes because of the active effect.
    player->addSpellEffect(SpellID::BLESSING_OF_WISDOM, 5, false, {});
    EXPECT_TRUE(player->hasPerk(PerkID::MINING));
}

namespace {

// Fields 1-15 of a hero's record: player 3, portrait 4, female, 1234 gold,
// food -7, water 150, 2 points, 1, 2 and 3 god bonuses, stance 9, ambush -12,
// standing -20, one visited level 70000.
std::string ownFields() {
    // Numbers are stored low byte first: 1234 is 0x04d2, written d2 04 0 0, and -7 is f9 ff.
    // Stance is byte 15, the ambush counter 16 and 17, the standing 18 and 19. The visited levels
    // start at byte 20 with a two-byte count, then four bytes for each id: 70000 is 0x11170,
    // written 70 11 01 0.
    return bytes({3, 4, 1, 0xd2, 0x04, 0, 0, 0xf9, 0xff, 150, 0, 2, 1, 2, 3, 9, 0xf4, 0xff, 0xec, 0xff,
                  1, 0, 0x70, 0x11, 0x01, 0});
}

}  // namespace

TEST_F(PlayerTest, RecordRoundTripKeepsEveryField) {
    // Runs once with an empty list of visited levels and once with a filled one, as the list
    // changes the length of the record.
    for (bool withVisits : {false, true}) {
        Player hero(3);
        hero.setPortrait(4);
        hero.setFemale(true);
        hero.addGold(1234, true);
        // 200 - 207 leaves -7: unlike gold, food can fall below 0, and the record has to keep the
        // sign.
        hero.changeFood(-207);
        hero.changeWater(-50);
        hero.gainLevel();  // 5 points, 100 lore
        hero.spendAttributePoints(3);
        // One, two and three bonuses, so that fields swapped in the record would show.
        hero.receiveGoddessOfHealingBonus();
        hero.receiveGodOfMagicBonus();
        hero.receiveGodOfMagicBonus();
        for (int i = 0; i < 3; ++i) hero.takeGodOfWarBonus();
        hero.setCombatStance(CombatStance::RECKLESS_ATTACK);
        hero.getQuestLog().setName("Brann");
        hero.learnPerk(PerkID::HARVEST, false);
        hero.addTrait(TraitID::STRONG);
        if (withVisits) {
            // 4000000000 does not fit a signed 32-bit number, so it shows that ids are kept
            // unsigned.
            for (uint32_t id : {1u, 7u, 70000u, 4000000000u}) hero.addVisitedLevel(id);
        }
        auto const scroll = std::make_shared<Item>(ItemID(ItemKind::SPELL_SCROLL));
        hero.getInventory().addItem(scroll);
        hero.getInventory().getEquipmentSlot(ItemType::MELEE_WEAPON) = meleeWeapon(2);
        hero.getQuickBar()->getSlot(0).setItem(scroll);

        std::string const record = recordBytes([&](auto& out) { hero.serialize(out); });
        Player read(0);
        auto stream = FileInputStream::fromBytes(record);
        read.deserialize(*stream);
        EXPECT_FALSE(stream->hasReadPastEnd());
        // Nothing left over and nothing read past the end: the reader takes exactly the bytes the
        // writer made.
        EXPECT_EQ(stream->bytesLeft(), 0u);
        // Writing the hero again compares the saved fields that the getters below do not ask for.
        EXPECT_EQ(hex(recordBytes([&](auto& out) { read.serialize(out); })), hex(record));

        EXPECT_EQ(read.getPlayerNumber(), 3);
        EXPECT_TRUE(read.isFemale());
        EXPECT_EQ(read.getSpritePath(), "characters-male/female4.png");
        EXPECT_EQ(read.getGold(), 1234);
        EXPECT_EQ(read.getFood(), -7);
        EXPECT_EQ(read.getWater(), 150);
        EXPECT_EQ(read.getUnspentAttributePoints(), 2);
        EXPECT_EQ(read.getGodOfMagicBonuses(), 2);
        EXPECT_EQ(read.getStoredCombatStance(), CombatStance::RECKLESS_ATTACK);
        EXPECT_EQ(read.getVisitedLevels(), hero.getVisitedLevels());
        EXPECT_EQ(read.getLore(), 100);
        EXPECT_TRUE(read.hasPerk(PerkID::HARVEST));
        EXPECT_EQ(read.getName(), "Brann");
        EXPECT_EQ(read.getLevel(), 2);
        EXPECT_EQ(read.getTraitLevel(TraitID::STRONG), 1);
        ASSERT_NE(read.findItemById(ItemKind::SPELL_SCROLL), nullptr);
        // The quick slot must point to the very scroll in the backpack, not to a second one with
        // the same id.
        EXPECT_EQ(read.getQuickBar()->getSlot(0).getItem(), read.findItemById(ItemKind::SPELL_SCROLL));
        ASSERT_NE(read.getEquippedItem(ItemType::MELEE_WEAPON), nullptr);
    }
}

TEST_F(PlayerTest, RecordOpensWithTheHandWrittenFields) {
    Player hero(3);
    hero.setPortrait(4);
    hero.setFemale(true);
    hero.addGold(1234, false);
    hero.changeFood(-207);
    hero.changeWater(-50);
    hero.gainLevel();
    hero.spendAttributePoints(3);
    hero.receiveGoddessOfHealingBonus();
    hero.receiveGodOfMagicBonus();
    hero.receiveGodOfMagicBonus();
    for (int i = 0; i < 3; ++i) hero.takeGodOfWarBonus();
    hero.setCombatStance(CombatStance::RECKLESS_ATTACK);
    for (int i = 0; i < 4; ++i) hero.changeMerchantStanding(-5);
    hero.addVisitedLevel(70000);
    // The ambush counter moves only in turns; -30 + 18 by hand is what a save holds.
    std::string const expected = ownFields();
    std::string record = recordBytes([&](auto& out) { hero.serialize(out); });
    // -30 is e2 ff and -12 is f4 ff, so changing the low byte is enough.
    record[16] = char(0xf4);  // ambush counter -12
    // Compares bytes 0 to 15 and then from 18 on. The two bytes between hold the ambush counter
    // set by hand, which is checked through the getter after reading.
    EXPECT_EQ(hex(record.substr(0, 16)), hex(expected.substr(0, 16)));
    EXPECT_EQ(hex(record.substr(18, expected.size() - 18)), hex(expected.substr(18)));
    Player read(0);
    auto stream = FileInputStream::fromBytes(record);
    read.deserialize(*stream);
    EXPECT_EQ(read.getAmbushCounter(), -12);
    EXPECT_EQ(read.getMerchantStanding(), -20);
    EXPECT_TRUE(read.hasVisitedLevel(70000));
}

TEST_F(PlayerTest, CorruptRecordsAreRefused) {
    Player hero(1);
    hero.learnPerk(PerkID::MINING, false);
    std::string const good = recordBytes([&](auto& out) { hero.serialize(out); });
    struct Case {
        char const* what;
        std::string bytes;
    };
    std::string stance = good, visits = good, cut = good.substr(0, good.size() - 10);
    // Byte 15 is the stance, and 15 is a value the reader must refuse.
    stance[15] = 15;
    // Bytes 20 and 21 are the count of visited levels. Both set to ff they claim 65535 for a hero
    // who has visited none.
    visits[20] = char(0xff);
    visits[21] = char(0xff);
    // The perk flags follow the inventory; find MINING's flag (the only 1 among zeros).
    std::string perk = good;
    std::string const inventory = recordBytes([&](auto& out) { hero.getInventory().serialize(out); });
    // With no visited levels the leading fields take 22 bytes. The inventory comes next, measured
    // by writing it alone, and three more bytes stand before the flags.
    size_t const flags = 22 + inventory.size() + 3;
    // Guards the computed position: if the layout moves, the test stops here instead of damaging
    // some other byte.
    ASSERT_EQ(perk[flags + PerkID::MINING], 1);
    perk[flags + PerkID::MINING] = 2;
    for (Case const& c : {Case{"stance 15", stance}, Case{"65535 visited levels", visits}, Case{"perk flag 2", perk},
                          Case{"cut short", cut}}) {
        // A fresh hero for each case, so nothing from a refused read carries over.
        Player read(0);
        auto stream = FileInputStream::fromBytes(c.bytes);
        EXPECT_THROW(read.deserialize(*stream), vorrak::serialization::CorruptFileError) << c.what;
    }
}

}  // namespace vorrak::testing
