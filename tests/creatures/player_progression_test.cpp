/*
 * Tests how a Player grows and fares from turn to turn: lore, perks and level-ups, attribute
 * ceilings, hunger, ambushes, and the wear and loss of items. Most tests force the state they need
 * through TestPlayer, make one call such as gainLore, gainLevel, takeTurn or pickUpItem, and read
 * back the values it changed. Messages, sounds and particles pile up in shown, so a test clears it
 * before it counts them. The song being played is set through running, and AmbushWorld stands in
 * for the world when monsters are summoned. Random results are checked with wide bounds over many
 * turns, or with inputs that make the roll certain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "creatures/character_world.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "player_fixture.h"
#include "items/item_ids.h"

namespace vorrak::testing {
using vorrak::QuestLog;
using vorrak::Creatures::Player;
using vorrak::Creatures::starvationDamage;
using A = AttributeID;

// The expected prices fit 400 lore plus 20 for each perk learned or still pending. The first hero
// has none, so 390 + 10 pays exactly once. The second counts 3 + 1, so 1000 pays 480, then 500
// because the new choice has raised the price, and leaves 20 towards 520.
TEST_F(PlayerTest, LoreRequirementLoop) {
    // 390 lore + 10: one choice, nothing left over.
    player->lore = 390;
    player->gainLore(10);
    EXPECT_EQ(player->getPendingPerkChoices(), 1);
    EXPECT_EQ(player->getLore(), 0);

    // 3 perks and 1 pending: 480 and 500 are met by 1000, 520 is not.
    auto hero = std::make_shared<TestPlayer>(1);
    for (auto perk : {PerkID::MINING, PerkID::HARVEST, PerkID::FOLKLORE}) hero->learnPerk(perk, false);
    hero->pendingPerkChoices = 1;
    // The lore counter is compared as a difference, and it must grow by the full 1000 gained, not
    // by the 20 left after the choices are paid for.
    uint32_t const before = hero->getQuestLog().getCounter(QuestLog::LORE_GAINED);
    hero->gainLore(1000);
    EXPECT_EQ(hero->getPendingPerkChoices(), 3);
    EXPECT_EQ(hero->getLore(), 20);
    EXPECT_EQ(hero->getLoreForNextPerk(), 520);
    EXPECT_EQ(hero->getQuestLog().getCounter(QuestLog::LORE_GAINED) - before, 1000u);
}

// The curse blocks both ways of growing: neither lore nor level moves, no attribute points are
// handed out, and the last message is red. It has to be lifted before the second half, or the
// bonus could not show.
TEST_F(PlayerTest, LoreGainAttributeAndCurse) {
    player->addSpellEffect(SpellID::CURSE_OF_KVASIR, 10, true, {});
    player->gainLore(100);
    player->gainLevel();
    EXPECT_EQ(player->getLore(), 0);
    EXPECT_EQ(player->getLevel(), 1);
    EXPECT_EQ(player->getUnspentAttributePoints(), 0);
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back().colour, (vorrak::graphics::Colour{255, 0, 0}));
    player->removeSpellEffect(SpellID::CURSE_OF_KVASIR);

    // HASTE serves here just as a carrier for an attribute bonus. LORE_GAIN works as a percentage,
    // so 100 lore becomes 125, which is still below the price of a perk and therefore stays
    // unspent.
    player->addSpellEffect(SpellID::HASTE, 10, false, {{A::LORE_GAIN, 25}});
    ASSERT_EQ(player->getAttribute(A::LORE_GAIN), 25);
    player->gainLore(100);
    EXPECT_EQ(player->getLore(), 125);
}

TEST_F(PlayerTest, LevelUpPointsWisdomAndStanding) {
    struct Case {
        TraitID::Enum trait;
        int levelUps;
        int points;  // of the last level-up
    };
    // FAST_LEARNER appears twice to pin the level at which its extra point comes: the seventh
    // level-up, to level 8, gives 6 points, while the sixth, to level 7, gives 5.
    for (Case c : {Case{TraitID::STUPID, 1, 4}, Case{TraitID::FAST_LEARNER, 7, 6}, Case{TraitID::FAST_LEARNER, 6, 5}}) {
        TestPlayer hero(1);
        hero.setTrait(c.trait);
        // Starts at 1 so that one level-up is left over. The points of the earlier ones are
        // already in the count taken next, and the difference belongs to the last level-up alone.
        for (int i = 1; i < c.levelUps; ++i) hero.gainLevel();
        int const before = hero.getUnspentAttributePoints();
        hero.gainLevel();
        EXPECT_EQ(hero.getUnspentAttributePoints() - before, c.points) << int(c.trait) << " to level " << c.levelUps + 1;
    }

    // Each level-up is told in yellow with its fanfare.
    shown.clear();
    player->gainLevel();
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_NE(shown.messages[0].text.find("PLAYER_GAINED_LEVEL"), std::string::npos) << shown.messages[0].text;
    EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{255, 255, 0}));
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_LEVEL_UP), 1);

    player->setTrait(TraitID::WISDOM);
    // Raising the other four to 9 leaves ATTACK and STRENGTH tied as the lowest. WISDOM then adds
    // its 2 points to one of them, and STRENGTH staying at 5 shows that the bonus is not shared
    // out.
    for (auto id : {A::DEXTERITY, A::PERCEPTION, A::LUCK, A::SPELL_POWER}) player->baseAttributes[id] = 9;
    player->gainLevel();
    EXPECT_EQ(player->getBaseAttribute(A::ATTACK), 7) << "the lowest id wins a tie";
    EXPECT_EQ(player->getBaseAttribute(A::STRENGTH), 5);

    TestPlayer mute(1);
    mute.setTrait(TraitID::WISDOM);
    // A hero without magic has a spell power of 0, which would be the lowest attribute of all. The
    // bonus must pass over it and go to ATTACK, or it would be wasted on something the hero cannot
    // use.
    mute.addTrait(TraitID::NO_MAGIC);
    mute.gainLevel();
    EXPECT_EQ(mute.getBaseAttribute(A::SPELL_POWER), 0);
    EXPECT_EQ(mute.getBaseAttribute(A::ATTACK), 7);

    // A level-up mends a bad standing with merchants: -3 ends five higher at 2, while -20 ends at
    // 0 and not at -15. A standing that is already good, such as 4, is left as it is.
    for (auto [start, after] : {std::pair{-3, 2}, std::pair{-20, 0}, std::pair{4, 4}}) {
        TestPlayer trader(1);
        trader.changeMerchantStanding(start);
        trader.gainLevel();
        EXPECT_EQ(trader.getMerchantStanding(), after) << start;
    }
}

// The second argument of learnPerk tells whether a pending choice pays for the perk. With true and
// nothing pending the call fails and changes nothing. A perk already known is refused as well, and
// the refusal is not counted as an unlock.
TEST_F(PlayerTest, PerksAndGodOfMagic) {
    EXPECT_FALSE(player->learnPerk(PerkID::MINING, true)) << "no choice pending";
    EXPECT_FALSE(player->hasPerk(PerkID::MINING));
    EXPECT_TRUE(player->learnPerk(PerkID::MINING, false));
    EXPECT_FALSE(player->learnPerk(PerkID::MINING, false));
    EXPECT_EQ(player->getQuestLog().getCounter(QuestLog::PERKS_UNLOCKED), 1u);
    // Forty calls are more than the 31 perks a hero ends up with, so the later ones find nothing
    // to teach. They and the extra call below must leave the unlock counter at 31, which includes
    // MINING from above.
    for (int i = 0; i < 40; ++i) player->learnRandomPerk();
    EXPECT_EQ(player->getLearnedPerkCount(), 31);
    player->learnRandomPerk();
    EXPECT_EQ(player->getQuestLog().getCounter(QuestLog::PERKS_UNLOCKED), 31u);

    // A perk taken on a pending choice uses the choice up; one given (a tome) does not.
    auto chooser = std::make_shared<TestPlayer>(1);
    chooser->pendingPerkChoices = 2;
    EXPECT_TRUE(chooser->learnPerk(PerkID::MINING, true));
    EXPECT_EQ(chooser->getPendingPerkChoices(), 1);
    EXPECT_TRUE(chooser->learnPerk(PerkID::HARVEST, false));
    EXPECT_EQ(chooser->getPendingPerkChoices(), 1);

    // The bonus raises spells the hero already knows, so 99 becomes 100, but it must not teach a
    // spell that stands at 0.
    player->spellLevels[SpellID::EXAMINE_TILE] = 99;
    player->spellLevels[SpellID::MOONLIGHT] = 0;
    int const mana = player->getMana();
    player->receiveGodOfMagicBonus();
    EXPECT_EQ(player->getSpellLevel(SpellID::EXAMINE_TILE), 100);
    EXPECT_EQ(player->getSpellLevel(SpellID::MOONLIGHT), 0);
    EXPECT_EQ(player->getMana(), mana + 2);
    EXPECT_EQ(player->getGodOfMagicBonuses(), 1);
}

TEST_F(PlayerTest, AttributeMaxima) {
    struct Case {
        std::vector<TraitID::Enum> traits;
        A::Enum id;
        int maximum;
    };
    using T = TraitID;
    Case const cases[] = {
        {{}, A::STRENGTH, 75},
        {{T::WEAK, T::STRONG}, A::STRENGTH, 25},
        {{T::AGILE}, A::DEXTERITY, 100},
        {{T::NEAR_SIGHTED, T::ONE_EYED, T::PERCEPTIVE}, A::PERCEPTION, 37},
        {{T::ONE_EYED, T::PERCEPTIVE}, A::PERCEPTION, 62},
        {{T::PERCEPTIVE}, A::PERCEPTION, 100},
        {{T::HEDGE_WIZARD, T::MAGIC_TALENT}, A::SPELL_POWER, 30},
        {{T::CONSTITUTION}, A::MAX_HEALTH, 300},
        {{T::CRIPPLED}, A::MAX_ENERGY, 75},
        {{T::MANA}, A::MAX_MANA, 200},
        {{}, A::ATTACK, 1000},
    };
    // Each row gets a fresh hero, since traits left from an earlier row would shift the maximum.
    // Rows with opposing traits show how they combine: PERCEPTIVE alone allows 100 perception,
    // ONE_EYED brings that down to 62, and NEAR_SIGHTED on top of both to 37.
    for (Case const& c : cases) {
        TestPlayer hero(1);
        for (auto t : c.traits) hero.setTrait(t);
        EXPECT_EQ(hero.getAttributeMaximum(c.id), c.maximum) << int(c.id);
    }
}

TEST(StarvationTable, DamageByValueReached) {
    struct Case {
        int value, damage;
    };
    // The cases sit on both sides of each step. Reaching 0 costs 2, the values down to -99 cost 1,
    // and from -100 the damage starts at 2 and doubles every 50: -249 is two full steps further,
    // so 8. At -32768 the doubling would long have overflowed an int, so it must stop at 1 << 30.
    for (Case c : {Case{0, 2}, Case{-1, 1}, Case{-99, 1}, Case{-100, 2}, Case{-149, 2}, Case{-150, 4}, Case{-199, 4},
                   Case{-200, 8}, Case{-249, 8}, Case{-32768, 1 << 30}}) {
        EXPECT_EQ(starvationDamage(c.value), c.damage) << c.value;
    }
}

TEST_F(PlayerTest, HungerAndThirstPerTurn) {
    // Damage follows the value reached in the turn, not the one before it. Food going from 1 to 0
    // costs 2 points (20 to 18), and going on to -1 costs 1 (18 to 17).
    player->setHitPoints(20);
    player->food = 1;
    player->takeTurn();
    EXPECT_EQ(player->getFood(), 0);
    EXPECT_EQ(player->getHitPoints(), 18);
    player->takeTurn();
    EXPECT_EQ(player->getFood(), -1);
    EXPECT_EQ(player->getHitPoints(), 17);

    // Gluttony and the curse together take 4 food in a turn instead of 1, while water still drops
    // by 1. In the next turn the blessing stops hunger altogether, and the second curse makes
    // thirst take 2.
    TestPlayer glutton(1);
    glutton.setTrait(TraitID::GLUTTONY);
    glutton.addSpellEffect(SpellID::CURSE_OF_FREYR, 10, true, {});
    glutton.takeTurn();
    EXPECT_EQ(glutton.getFood(), 196);
    EXPECT_EQ(glutton.getWater(), 199);
    glutton.addSpellEffect(SpellID::BLESSING_OF_EDEN, 10, false, {});
    glutton.addSpellEffect(SpellID::CURSE_OF_SAGA, 10, true, {});
    glutton.takeTurn();
    EXPECT_EQ(glutton.getFood(), 196);
    EXPECT_EQ(glutton.getWater(), 197) << "thirst goes on under the blessing";

    // A genie neither hungers nor thirsts, which is why other tests use GENIEKIND to hold food and
    // water still. A vampire is spared thirst but still hungers.
    TestPlayer genie(1), vampire(1);
    genie.setTrait(TraitID::GENIEKIND);
    vampire.setTrait(TraitID::VAMPIRISM);
    genie.takeTurn();
    vampire.takeTurn();
    EXPECT_EQ(genie.getFood(), 200);
    EXPECT_EQ(genie.getWater(), 200);
    EXPECT_EQ(vampire.getFood(), 199);
    EXPECT_EQ(vampire.getWater(), 200);

    // A hero kept alive while starving: the food saturates, the damage stays bounded.
    TestPlayer rescued(1);
    rescued.food = -32767;
    rescued.setTrait(TraitID::GENIEKIND, 0);
    // -32767 - 10 lies below the 16-bit range. Wrapping round would give 32759 and turn a starving
    // hero into a well-fed one, so the value must stop at -32768.
    rescued.changeFood(-10);
    EXPECT_EQ(rescued.getFood(), -32768);
}

namespace {
// Counts the ambush calls and brings a monster when told to.
struct AmbushWorld : vorrak::Creatures::QuietCharacterWorld {
    AmbushWorld() { install(this); }
    // Takes the object out of use again, because it lives on the test's stack and must not stay
    // installed after the test ends.
    ~AmbushWorld() override { install(nullptr); }
    // The returned value decides what the hero does next: after true the ambush is announced and
    // the counter starts over, after false neither happens.
    bool summonMonstersAround(Level&, Position2D<short> const&, uint16_t monster) override {
        ++calls;
        // An ambush brings whatever lives at the depth, never one fixed kind.
        EXPECT_EQ(monster, ANY_MONSTER);
        return bring;
    }
    int calls = 0;
    bool bring = true;
};
}  // namespace

// Troll blood heals one point on about half of the hero's turns, and only while
// the hero has food and water and is not poisoned.
TEST_F(PlayerTest, TrollBloodHealsWhenFedWateredAndUnpoisoned) {
    player->setTrait(TraitID::TROLL_BLOOD);
    player->setTrait(TraitID::GENIEKIND);  // food and water stay as set
    struct Case {
        int16_t food, water;
        bool poisoned;
        bool heals;
    };
    for (Case const c : {Case{100, 100, false, true}, Case{0, 100, false, false}, Case{100, 0, false, false},
                         Case{100, 100, true, false}}) {
        player->food = c.food;
        player->water = c.water;
        int healed = 0;
        for (int turn = 0; turn < 200; ++turn) {
            // Holds the counter at its low start so that no ambush can come up during the 200
            // turns.
            player->ambushCounter = -30;
            // The poison is lifted and laid on afresh each turn, so its five turns never run out
            // in the middle of the count.
            player->removeSpellEffect(SpellID::STATUS_POISONED);
            if (c.poisoned) player->addSpellEffect(SpellID::STATUS_POISONED, 5, true, {});
            player->setHitPoints(10);
            player->takeTurn();
            // Poison costs one point a turn. A poisoned hero therefore ends at 9 without healing,
            // and the bounds below shift down with him so that only healing is added up.
            int const poison = c.poisoned ? 1 : 0;
            ASSERT_GE(player->getHitPoints(), 10 - poison);
            ASSERT_LE(player->getHitPoints(), 11 - poison);
            healed += player->getHitPoints() - (10 - poison);
        }
        if (c.heals) {
            // Healing on half of 200 turns gives about 100. The bounds lie 40 away on either side,
            // more than five standard deviations, so chance alone will hardly fail the test.
            EXPECT_GT(healed, 60);
            EXPECT_LT(healed, 140);
        } else {
            EXPECT_EQ(healed, 0) << c.food << " food, " << c.water << " water" << (c.poisoned ? ", poisoned" : "");
        }
    }
}

TEST_F(PlayerTest, AmbushCounter) {
    AmbushWorld world;
    player->setTrait(TraitID::GENIEKIND);  // no hunger in the way
    // The counter starts at -30 and rises by one a turn, so twenty turns bring it to -10, one
    // short of the first roll.
    for (int turn = 1; turn <= 20; ++turn) player->takeTurn();
    EXPECT_EQ(player->getAmbushCounter(), -10);
    EXPECT_EQ(world.calls, 0) << "no roll before turn 21";

    // AMBUSH_REDUCTION 100: the counter must reach 101 before any roll can win.
    player->addSpellEffect(SpellID::HASTE, SpellEffect::PERMANENT, false, {{A::AMBUSH_REDUCTION, 100}});
    // A roll of 1 to 100 wins when it is no higher than the counter less the reduction. Here that
    // is 100 - 100 = 0, so even a 1 loses. The loop below then waits for a win, which is certain
    // by 200; its bound of 300 only stops a test that would otherwise hang.
    player->ambushCounter = 99;
    player->takeTurn();  // 100 - 100 is below every roll
    EXPECT_EQ(world.calls, 0);
    while (world.calls == 0 && player->getAmbushCounter() < 300) player->takeTurn();
    EXPECT_EQ(world.calls, 1);
    EXPECT_EQ(player->getAmbushCounter(), -30);

    // An ambush that brings monsters is told in red; one that finds no room
    // for them tells nothing and leaves the count where it was.
    auto const ambushLines = [&] {
        return std::count_if(shown.messages.begin(), shown.messages.end(), [](auto const& m) {
            return m.text.find("CHARACTER_AMBUSHED") != std::string::npos &&
                   m.colour == vorrak::graphics::Colour{255, 0, 0};
        });
    };
    EXPECT_EQ(ambushLines(), 1);
    world.bring = false;
    shown.clear();
    world.calls = 0;
    // The turn makes it 201, and 201 - 100 is above every roll, so the summons is sure to be
    // tried. The counter staying at 201 shows that a failed summons does not reset it.
    player->ambushCounter = 200;
    player->takeTurn();
    EXPECT_EQ(world.calls, 1);
    EXPECT_EQ(ambushLines(), 0);
    EXPECT_EQ(player->getAmbushCounter(), 201);
    world.bring = true;

    // A count 100 above the reduction wins every roll of 1..100, the 100 too.
    player->removeSpellEffect(SpellID::HASTE);
    world.calls = 0;
    int const reduction = player->getAttribute(A::AMBUSH_REDUCTION);
    for (int turn = 0; turn < 300; ++turn) {
        // Set again each turn because a won roll resets it. The turn's own rise brings the margin
        // to exactly 100; if a roll of 100 lost, about three of the 300 turns would pass without a
        // call.
        player->ambushCounter = int16_t(99 + reduction);
        player->takeTurn();
    }
    EXPECT_EQ(world.calls, 300);
    player->addSpellEffect(SpellID::HASTE, SpellEffect::PERMANENT, false, {{A::AMBUSH_REDUCTION, 100}});
    world.calls = 1;

    // The ballad of loneliness keeps the counter where it is.
    running.song = SpellID::BALLAD_OF_LONELINESS;
    player->takeTurn();
    EXPECT_EQ(player->getAmbushCounter(), -30);

    // The first roll comes when the counter reaches -9, not before: a cursed
    // hero's reduction of -60 lets a roll win at once.
    running.song.reset();
    player->removeSpellEffect(SpellID::HASTE);
    player->addSpellEffect(SpellID::CURSE_OF_HEIMDALL, SpellEffect::PERMANENT, false, {});
    ASSERT_EQ(player->getAttribute(A::AMBUSH_REDUCTION), -60);
    // The counter moves before the roll, so -11 is tested at -10 and -10 at -9. With a reduction
    // of -60 the margin at -9 is 51, and twenty misses in a row are next to impossible. At -10 it
    // would be 50, so the lack of calls there comes from the starting point and not from luck.
    for (int const before : {-11, -10}) {
        world.calls = 0;
        for (int i = 0; i < 20; ++i) {
            player->ambushCounter = int16_t(before);
            player->takeTurn();
        }
        if (before == -11) {
            EXPECT_EQ(world.calls, 0) << "no roll at -10";
        } else {
            EXPECT_GT(world.calls, 0) << "rolls at -9";
        }
    }

    // A level of ambushes adds two a turn, also while the ballad keeps the
    // hero's own rise away; the count stops at its top instead of wrapping.
    level().addModifier(LevelModifier::AMBUSHES);
    player->removeSpellEffect(SpellID::CURSE_OF_HEIMDALL);
    player->ambushCounter = -30;
    player->takeTurn();
    EXPECT_EQ(player->getAmbushCounter(), -27);
    running.song = SpellID::BALLAD_OF_LONELINESS;
    player->takeTurn();
    EXPECT_EQ(player->getAmbushCounter(), -25);
    // The ballad is still playing, so the turn adds 2 and would reach 32768, one past the 16-bit
    // top. It also keeps an ambush from resetting the counter, which would hide the value being
    // checked.
    player->ambushCounter = 32766;
    player->takeTurn();
    EXPECT_EQ(player->getAmbushCounter(), 32767);
}

TEST_F(PlayerTest, BurningAndConjuredEquipment) {
    auto torch = firstItem([](Item const& i) { return i.getProperty(ItemProperty::BURNS_WHEN_EQUIPPED) != 0; });
    torch->setProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY, 1);
    // One point of durability is used up by a single turn of burning. The local pointer keeps the
    // torch alive afterwards, so its id can still be looked up once the hero has lost it.
    torch->setDurability(1);
    equip(torch);
    auto sword = meleeWeapon(1);
    sword->setProperty(ItemProperty::CONJURED_TURNS, 1);
    equip(sword);
    // The same sword is placed on the quick bar, since a vanished item must be cleared from there
    // too and not just from its equipment slot.
    player->getQuickBar()->getSlotInRow(0, 2).setItem(sword);
    // A second call makes a separate item of the same kind, so the dagger's three turns do not
    // disturb the sword's single one. It lies in the backpack to show that conjured items run down
    // there as well.
    auto dagger = meleeWeapon(1);
    dagger->setProperty(ItemProperty::CONJURED_TURNS, 3);
    ASSERT_TRUE(player->getInventory().addItem(dagger));
    player->setTrait(TraitID::GENIEKIND);
    player->takeTurn();
    EXPECT_EQ(player->getEquippedItem(ItemType::LIGHT_SOURCE), nullptr);
    EXPECT_EQ(player->findItemById(torch->getId()), nullptr) << "burnt out, not kept";
    EXPECT_EQ(player->getEquippedItem(ItemType::MELEE_WEAPON), nullptr);
    EXPECT_TRUE(player->getQuickBar()->getSlotInRow(0, 2).isEmpty());
    EXPECT_EQ(dagger->getProperty(ItemProperty::CONJURED_TURNS), 2);
    // A conjured item lasts to its last turn, and is gone after it.
    player->takeTurn();
    EXPECT_EQ(dagger->getProperty(ItemProperty::CONJURED_TURNS), 1);
    EXPECT_TRUE(player->getInventory().contains(dagger));
    player->takeTurn();
    EXPECT_FALSE(player->getInventory().contains(dagger));
}

// The melody of affluence pays its singer one gold a turn, counted as found,
// with the coin's sound; a hero who does not sing, or another song, earns nothing.
TEST_F(PlayerTest, TheMelodyOfAffluencePaysItsSinger) {
    player->setTrait(TraitID::GENIEKIND);  // no hunger in the way
    running.song = SpellID::MELODY_OF_AFFLUENCE;
    player->takeTurn();
    EXPECT_EQ(player->getGold(), 0) << "not a singer";
    player->setTrait(TraitID::SPELLSONGS);
    // Drops the sounds of the earlier turn, so that a coin heard below must come from this one.
    shown.clear();
    player->takeTurn();
    EXPECT_EQ(player->getGold(), 1);
    EXPECT_EQ(player->getQuestLog().getCounter(QuestLog::TOTAL_GOLD_FOUND), 1u);
    EXPECT_NE(std::find(shown.sounds.begin(), shown.sounds.end(), SOUND_COIN), shown.sounds.end());
    running.song = SpellID::BALLAD_OF_LONELINESS;
    player->takeTurn();
    EXPECT_EQ(player->getGold(), 1) << "another song";
}

TEST_F(PlayerTest, WearAndPickingUp) {
    auto belt = firstItem([](Item const& i) { return i.getType() == ItemType::BELT; });
    // With so much durability, restored before each try, the belt cannot break and leave its slot
    // during the 200 tries.
    belt->setProperty(ItemProperty::MAX_DURABILITY, 1000);
    equip(belt);
    int picked = 0;
    for (int i = 0; i < 200; ++i) {
        belt->setDurability(1000);
        // A random slot is chosen and may turn out empty; the result is then a null item and an
        // amount of 0. With just the belt worn, about half of the tries find it.
        auto [amount, item] = player->damageRandomEquipmentItem(1);
        if (item) {
            EXPECT_EQ(item, belt);
            EXPECT_EQ(amount, 1);
            ++picked;
        } else {
            EXPECT_EQ(amount, 0);
        }
    }
    EXPECT_GT(picked, 60);
    EXPECT_LT(picked, 140);

    player->addSpellEffect(SpellID::CURSE_OF_THE_DWARVES, 10, true, {});
    EXPECT_EQ(player->damageEquipment(ItemType::HELM, 3), 6) << "empty slot, doubled amount";
    // Worn but whole, the belt stays on without a word; worn to nothing it
    // breaks, and the log tells so in red.
    std::string const broken = formatTranslated("[ITEM_WAS_BROKEN]", belt->getName());
    auto const brokenLines = [&] {
        return std::count_if(shown.messages.begin(), shown.messages.end(), [&](auto const& m) {
            return m.text == broken && m.colour == vorrak::graphics::Colour{255, 0, 0};
        });
    };
    // The curse still doubles the damage, so each hit of 2 takes 4. From 5 the belt keeps 1 point
    // and stays on; from 4 it reaches 0 and breaks.
    belt->setDurability(5);
    shown.clear();
    player->damageEquipment(ItemType::BELT, 2);
    EXPECT_EQ(player->getEquippedItem(ItemType::BELT), belt);
    EXPECT_EQ(brokenLines(), 0);
    belt->setDurability(4);
    player->damageEquipment(ItemType::BELT, 2);
    EXPECT_EQ(player->getEquippedItem(ItemType::BELT), nullptr);
    EXPECT_TRUE(player->getInventory().contains(belt)) << "a broken item goes back to the backpack";
    EXPECT_EQ(brokenLines(), 1);

    // Picking up identifies a scroll unless the hero is ILLITERATE, a potion
    // only with ALCHEMY, a herb only with HERBALISM.
    struct Pick {
        ItemID id;
        std::optional<TraitID::Enum> trait;
        bool identified;
    };
    Pick const picks[] = {
        {ItemKind::SPELL_SCROLL, TraitID::ILLITERATE, false}, {ItemKind::SPELL_SCROLL, {}, true},
        {ItemKind::POTION, {}, false},                        {ItemKind::POTION, TraitID::ALCHEMY, true},
        {ItemKind::MUSHROOM, {}, false},                      {ItemKind::MUSHROOM, TraitID::HERBALISM, true},
    };
    for (Pick const& pick : picks) {
        SCOPED_TRACE(::testing::Message() << pick.id << (pick.trait ? " with the trait" : ""));
        if (pick.trait) player->setTrait(*pick.trait);
        auto const item = std::make_shared<Item>(pick.id);
        item->setProperty(ItemProperty::UNIDENTIFIED, 1);
        EXPECT_TRUE(player->pickUpItem(item, false));
        EXPECT_EQ(item->isIdentified(), pick.identified);
        // Takes the trait away again, as the same hero goes on to the next row and ILLITERATE
        // would spoil the scroll that follows.
        if (pick.trait) player->setTrait(*pick.trait, 0);
        // Picking up the very same item twice is tried on the first row only. It must succeed
        // without stacking the item onto itself, so its count stays at 1.
        if (&pick != &picks[0]) continue;
        EXPECT_TRUE(player->pickUpItem(item, true)) << "already held";
        EXPECT_EQ(item->getCount(), 1);
    }

    // An announced find is told and shown rising from the hero; a quiet one is not.
    for (bool const announce : {false, true}) {
        SCOPED_TRACE(announce ? "announced" : "quiet");
        shown.clear();
        EXPECT_TRUE(player->pickUpItem(std::make_shared<Item>(ItemID(ItemKind::FOOD_BREAD)), announce));
        EXPECT_EQ(shown.particles.size(), announce ? 1u : 0u);
        EXPECT_EQ(std::count_if(shown.messages.begin(), shown.messages.end(),
                                [](auto const& m) { return m.text.find("CHARACTER_FINDS_ITEM") != std::string::npos; }),
                  announce ? 1 : 0);
    }

    // A full backpack: the item lands at the hero's feet, a conjured one is lost.
    for (auto& slot : player->getInventory().getBackpack()) {
        // Bound by reference so that the empty slots themselves are filled. Things already carried
        // stay where they are.
        if (!slot) slot = std::make_shared<Item>(ItemID(ItemKind::SPELL_SCROLL));
    }
    auto axe = meleeWeapon(2);
    EXPECT_FALSE(player->pickUpItem(axe, true));
    EXPECT_EQ(axe->getPosition(), player->getPosition());
    EXPECT_EQ(shown.messages.back().colour, (vorrak::graphics::Colour{255, 0, 0}));
    Level& here = *player->getCurrentLevel();
    // Counted after the axe has fallen, so the axe is part of the number and any increase could
    // come only from the conjured weapon.
    size_t const lying = here.getItemsAt(player->getPosition()).size();
    auto conjured = meleeWeapon(1);
    conjured->setProperty(ItemProperty::CONJURED_TURNS, 5);
    EXPECT_FALSE(player->pickUpItem(conjured, false));
    EXPECT_EQ(here.getItemsAt(player->getPosition()).size(), lying) << "a conjured item is not put down";
}

}  // namespace vorrak::testing
