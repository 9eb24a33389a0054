/*
 * Exercises melee combat: the hit, block and critical chances, and what a blow does once it lands.
 * Each test sets attributes, traits, stances or weapon specials on the hero or on a bare monster,
 * strikes through meleeAttack or a move into the monster, and then reads hit points, effects, wear
 * and the texts, sounds and pauses recorded in `shown`. Chance is handled in three ways: by
 * repeating blows, by searching for a seed whose rolls come out as wanted, or by scripting the
 * draws of a blow. The random generator, the installed world, the presentation and the language
 * texts are global, so a test that swaps in its own world, presentation or texts takes them down
 * again before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "character_fixture.h"
#include "creatures/character_world.h"
#include "creatures/trait_table.h"
#include "gui/attribute_label.h"
#include "engine/sound_ids.h"
#include "gui/tile_description_tooltip.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "engine/resource_manager.h"
#include "support/scripted_draws.h"
#include "support/test_support.h"

namespace vorrak::testing {
using vorrak::Creatures::CharacterWorld;
using A = AttributeID;

namespace {

class MeleeTest : public CharacterTest {
protected:
    // The monster comes with 20 hit points and stands on no tile, which is enough for meleeAttack
    // called directly. Tests that need positions, such as pushing or calling backup, use monsterAt
    // instead.
    std::shared_ptr<TestMonster> fighter(int hit, int dodge) {
        auto m = std::make_shared<TestMonster>();
        m->attributes[A::MELEE_HIT_CHANCE] = int16_t(hit);
        m->attributes[A::DODGE_CHANCE] = int16_t(dodge);
        m->setHitPoints(20);
        return m;
    }
    // Finds `key` anywhere in a message recorded since the last shown.clear(), so a check that
    // something was not logged needs a clear before the blow. Where no language text is loaded,
    // the message keys themselves turn up in the texts. "MELEE_ATTACK_HIT" does not match inside
    // "MELEE_ATTACK_CRITICAL_HIT", so the two can be told apart.
    bool logged(std::string const& key) const {
        for (auto const& m : shown.messages)
            if (m.text.find(key) != std::string::npos) return true;
        return false;
    }
    // Counts the pauses of exactly this length. One bump of an attacker makes ten pauses of 15 ms,
    // so pauses(15) divided by ten is the number of attacks that got as far as a bump.
    size_t pauses(int ms) const {
        return size_t(std::count(shown.pauses.begin(), shown.pauses.end(), std::chrono::milliseconds(ms)));
    }
};

// The spells a hit casts through the world (the fear of spiders, the arcane swap).
struct SpellWatch : vorrak::Creatures::QuietCharacterWorld {
    // The pointers serve to compare identities with the creatures of the case at hand. They own
    // nothing, so the list is cleared before the next case makes new creatures.
    struct Cast {
        uint16_t spell;
        vorrak::Creatures::Creature const* caster;
        vorrak::Creatures::Creature const* target;
        int power;
    };
    // Takes note of the spell and casts nothing, so a spell sent through the world shows up in
    // `casts` and not among the effects of the defender.
    void applySpell(uint16_t spell, vorrak::Creatures::Creature& caster, vorrak::Creatures::Creature& target,
                    int power) override {
        casts.push_back({spell, &caster, &target, power});
    }
    std::vector<Cast> casts;
};

}  // namespace

// Walks through the limits of the chance: hit 60 against dodge 20 gives 75, and the result is held
// between a floor of 10 and a cap of 90 unless a stance, sleep or a special moves those bounds.
TEST_F(MeleeTest, HitChanceOfRealCreatures) {
    auto const attacker = fighter(60, 0);
    auto const defender = fighter(0, 20);
    EXPECT_EQ(attacker->getHitChance(*defender, false), 75);

    // An unseen defender halves the finished chance and the fraction is dropped: 75 / 2 = 37.
    // Seeing the invisible takes the halving away entirely.
    defender->traits = {TraitID::MONSTER_INVISIBLE};
    EXPECT_EQ(attacker->getHitChance(*defender, false), 37);
    attacker->traits = {TraitID::MONSTER_SEE_INVISIBLE};
    EXPECT_EQ(attacker->getHitChance(*defender, false), 75);

    defender->traits.clear();
    defender->addEffect(SpellID::SLEEP);
    EXPECT_EQ(attacker->getHitChance(*defender, false), 75) << "the higher cap only matters above 90";

    auto const hopeless = fighter(0, 0);
    auto const dancer = fighter(0, 400);
    EXPECT_EQ(hopeless->getHitChance(*dancer, false), 10);
    // It is the stance of the defender that lowers the floor, from 10 to 5, though the hit value
    // of the attacker is unchanged.
    dancer->stance = CombatStance::DEFENSIVE;
    EXPECT_EQ(hopeless->getHitChance(*dancer, false), 5);

    auto const master = fighter(400, 0);
    EXPECT_EQ(master->getHitChance(*hopeless, false), 90);
    // The offensive stance raises the cap to 100, so the same attack that stopped at 90 now comes
    // out at 96. Even hit 400 against dodge 0 is thus not certain by itself.
    master->stance = CombatStance::OFFENSIVE;
    EXPECT_EQ(master->getHitChance(*hopeless, false), 96);

    auto const spider = fighter(0, 0);
    spider->types = {CreatureType::SPIDER};
    hero->baseAttributes[A::ATTACK] = 20;  // melee hit 40
    // The fear halves the hit value before the chance is worked out, not the chance afterwards: 40
    // becomes 20, and 20 against dodge 0 gives 64.
    hero->setTrait(TraitID::ARACHNOPHOBIA);
    EXPECT_EQ(hero->getHitChance(*spider, false), 64) << "hit halved to 20";
    // A true strike overrides even the halving by fear, and does so with either value of the
    // second argument.
    hero->specials = {8};  // TRUE_STRIKE
    EXPECT_EQ(hero->getHitChance(*spider, true), 100);
    EXPECT_EQ(hero->getHitChance(*spider, false), 100);
}

// Hunters aim better at their own prey only: x1.3 for each trait and prey that
// match, x1.5 for a ghost hunter against a spirit, then halved against an
// unseen invisible defender. Equal hit and dodge start from 50.
TEST_F(MeleeTest, HuntersAimBetterAtTheirPreyOnly) {
    using T = TraitID;
    namespace C = CreatureType;
    struct Case {
        std::set<T::Enum> hunter;
        std::set<C::Enum> types;
        std::set<T::Enum> preyTraits;
        int chance;
    };
    // The last row also fixes the order of the steps: 50 x 1.3 x 1.5 is about 97, and half of that
    // is 48. If the cap of 90 were applied before the halving, the result would be 45. The rows
    // with a hunter and the wrong prey stay at 50, which shows that each bonus needs its own
    // match.
    Case const cases[] = {
        {{}, {C::SPIRIT}, {}, 50},
        {{T::GHOST_HUNTER}, {C::SPIRIT}, {}, 75},
        {{T::GHOST_HUNTER}, {C::ANIMAL}, {}, 50},
        {{T::HUNTER}, {C::ANIMAL}, {}, 65},
        {{T::HUNTER}, {C::SPIRIT}, {}, 50},
        {{T::BOUNTY_HUNTER}, {}, {T::THIEVERY}, 65},
        {{T::DRAGON_SLAYER}, {C::DRAGON}, {}, 65},
        {{T::PALADIN}, {C::UNDEAD}, {}, 65},
        {{T::HERBALISM}, {C::PLANT}, {}, 65},
        {{T::HUNTER, T::GHOST_HUNTER}, {C::ANIMAL, C::SPIRIT}, {T::MONSTER_INVISIBLE}, 48},  // 50 x 1.3 x 1.5 / 2
    };
    for (Case const& c : cases) {
        auto const attacker = fighter(30, 0);
        auto const defender = fighter(0, 30);
        attacker->traits = c.hunter;
        defender->types = c.types;
        defender->traits = c.preyTraits;
        EXPECT_EQ(attacker->getHitChance(*defender, false), c.chance)
            << c.hunter.size() << " hunter traits against " << c.types.size() << " types, " << c.preyTraits.size()
            << " traits";
    }
}

// The figures the creature panel shows the hero are the rolls melee makes, with
// every rule that moves them: a roll at the shown figure hits (or is blocked),
// one above it misses (or gets through). The panel reads the melee odds, the
// attack rolls against them, and the miss message names the same figure.
TEST_F(MeleeTest, ThePanelShowsTheFiguresMeleeRollsAgainst) {
    using vorrak::GUI::TileDescriptionTooltip;
    // Full health on both sides keeps a blow from ending the fight in the middle of a situation.
    // The strike helper below restores these 100 points before each blow.
    hero->baseAttributes[A::MAX_HEALTH] = 100;
    hero->baseAttributes[A::ATTACK] = 20;  // melee hit 40
    hero->hitPoints = 100;
    // `set` receives the hero in its plain state and a new rat, and changes whatever the situation
    // needs. `heroAttacks` decides who strikes, and with it which figures of the panel are
    // compared.
    struct Situation {
        char const* what;
        std::function<void(TestCharacter&, TestMonster&)> set;
        bool heroAttacks;
    };
    Situation const situations[] = {
        {"a rat at the hero", [](TestCharacter&, TestMonster&) {}, false},
        {"at an invisible hero", [](TestCharacter& h, TestMonster&) { h.addEffect(SpellID::INVISIBILITY); }, false},
        {"at an invisible hero, by a rat that sees the invisible", [](TestCharacter& h, TestMonster& m) {
             h.addEffect(SpellID::INVISIBILITY);
             m.traits = {TraitID::MONSTER_SEE_INVISIBLE};
         }, false},
        {"at a nimble defensive hero (floor 5)", [](TestCharacter& h, TestMonster& m) {
             h.baseAttributes[A::DEXTERITY] = 200;
             h.stance = CombatStance::DEFENSIVE;
             m.attributes[A::MELEE_HIT_CHANCE] = 0;
         }, false},
        {"a sharper rat", [](TestCharacter&, TestMonster& m) { m.attributes[A::MELEE_HIT_CHANCE] = 95; }, false},
        {"the hero at the rat", [](TestCharacter&, TestMonster&) {}, true},
        {"at a sleeping rat (cap 100)", [](TestCharacter& h, TestMonster& m) {
             h.baseAttributes[A::ATTACK] = 200;
             m.addEffect(SpellID::SLEEP);
         }, true},
        {"in the offensive stance (cap 100)", [](TestCharacter& h, TestMonster&) {
             h.baseAttributes[A::ATTACK] = 200;
             h.stance = CombatStance::OFFENSIVE;
         }, true},
        {"the usual cap of 90", [](TestCharacter& h, TestMonster&) { h.baseAttributes[A::ATTACK] = 200; }, true},
        {"afraid of spiders", [](TestCharacter& h, TestMonster& m) {
             h.setTrait(TraitID::ARACHNOPHOBIA);
             m.types = {CreatureType::SPIDER};
         }, true},
        {"a hunter at an animal", [](TestCharacter& h, TestMonster& m) {
             h.setTrait(TraitID::HUNTER);
             m.types = {CreatureType::ANIMAL};
         }, true},
        {"at an invisible rat", [](TestCharacter&, TestMonster& m) { m.traits = {TraitID::MONSTER_INVISIBLE}; }, true},
        {"a true strike", [](TestCharacter& h, TestMonster&) { h.specials = {8}; }, true},
        {"an expert after two misses in a row", [](TestCharacter& h, TestMonster&) {
             h.setTrait(TraitID::COMBAT_EXPERTISE);
             h.missStreak = 2;
         }, true},
        {"an expert after five misses, offensive", [](TestCharacter& h, TestMonster&) {
             h.setTrait(TraitID::COMBAT_EXPERTISE);
             h.missStreak = 5;
             h.stance = CombatStance::OFFENSIVE;
         }, true},
        {"at a rat behind a shield", [](TestCharacter&, TestMonster& m) { m.attributes[A::BLOCK_CHANCE] = 30; }, true},
        {"at a rat behind a tower of shields", [](TestCharacter&, TestMonster& m) { m.attributes[A::BLOCK_CHANCE] = 150; }, true},
        {"breaking the shield", [](TestCharacter& h, TestMonster& m) {
             m.attributes[A::BLOCK_CHANCE] = 30;
             h.stance = CombatStance::SHIELDBREAKER;
         }, true},
    };
    // A seed whose melee rolls are `block` (when the block is rolled) and then
    // `hit` (any, when 0); none for a roll that cannot come.
    auto seedFor = [](bool blockRolled, int block, int hit) -> std::optional<uint64_t> {
        // The rolls are drawn in the order meleeAttack draws them, block first and then hit, since
        // a seed is of use only if both sequences agree. Two given rolls of 1 to 100 come up
        // together about once in 10,000 seeds, so a million seeds are ample. For a roll such as
        // 101 the search runs out and returns nothing.
        for (uint64_t seed = 1; seed < 1'000'000; ++seed) {
            globalRandom.seed(seed);
            if (blockRolled && vorrak::Creatures::rollRange(1, 100) != block) continue;
            if (hit == 0 || vorrak::Creatures::rollRange(1, 100) == hit) return seed;
        }
        return std::nullopt;
    };
    for (Situation const& c : situations) {
        SCOPED_TRACE(c.what);
        // The hero is shared by all situations, so each field that some `set` changes is put back
        // here. A new situation that touches another field of the hero needs its reset in this
        // block, or it leaks into the ones after it. The rat needs none, being new each time.
        hero->stance = CombatStance::NONE;
        hero->spellEffects.clear();
        hero->traitLevels.fill(0);
        hero->specials.clear();
        hero->missStreak = 0;
        hero->baseAttributes[A::ATTACK] = 20;
        hero->baseAttributes[A::DEXTERITY] = 0;
        auto const rat = fighter(60, 20);
        c.set(*hero, *rat);
        // Hero and rat have different types, so one side of the choice is cast to the common base
        // to give the expression a single type.
        vorrak::Creatures::Creature& attacker = c.heroAttacks ? static_cast<vorrak::Creatures::Creature&>(*hero) : *rat;
        vorrak::Creatures::Creature& defender = c.heroAttacks ? static_cast<vorrak::Creatures::Creature&>(*rat) : *hero;

        auto const panel = TileDescriptionTooltip::combatFigures(*rat, hero.get());
        ASSERT_TRUE(panel.chances);
        // The panel is written from the view of the hero: `hit` is the chance of the rat to hit,
        // `dodge` the chance that the hero's blow fails. A hero capped at 90 is therefore shown as
        // a dodge of 10.
        int const shownHit = c.heroAttacks ? 100 - panel.dodge : panel.hit;
        // When the rat attacks, the hero carries no shield here, so the odds must name a block of
        // 0.
        int const shownBlock = c.heroAttacks ? panel.block : 0;
        auto const odds = attacker.getMeleeOdds(defender);
        EXPECT_EQ(odds.hit, shownHit);
        EXPECT_EQ(odds.block, shownBlock);
        EXPECT_EQ(odds.hit, attacker.getHitChance(defender, false));

        // A shieldbreaker skips the block roll altogether, which makes the hit roll the first
        // draw. A seed searched with a block roll in front would then put the wrong number into
        // the hit roll.
        bool const blockRolled = attacker.getCombatStance() != CombatStance::SHIELDBREAKER;
        // Strikes one blow from a known state. The seed is found before the body runs, and because
        // the search itself draws from globalRandom, the generator is seeded again just before the
        // attack. The ASSERT leaves only this lambda, so after a missing seed the caller goes on
        // with an empty log and its checks for a message fail too.
        auto strike = [&](std::optional<uint64_t> seed) {
            shown.clear();
            ASSERT_TRUE(seed) << "no roll of 1..100 comes out so";
            rat->setHitPoints(20);
            hero->hitPoints = 100;
            globalRandom.seed(*seed);
            attacker.meleeAttack(defender, false, false);
        };
        // With a block of 30 a roll of 30 is blocked and a roll of 31 goes through. The tower of
        // shields has a BLOCK_CHANCE of 150, but no roll of 150 exists, so this passes only if the
        // shown figure is held to 100 or less.
        if (shownBlock > 0) {
            strike(seedFor(true, shownBlock, 0));
            EXPECT_TRUE(logged("MELEE_ATTACK_BLOCKED"));
        }
        if (shownBlock >= 100) continue;  // every blow is blocked
        if (shownBlock > 0) {
            strike(seedFor(true, shownBlock + 1, 0));
            EXPECT_FALSE(logged("MELEE_ATTACK_BLOCKED"));
        }
        // Hit rolls past the block roll (when there is one).
        strike(seedFor(blockRolled, 100, shownHit));
        EXPECT_TRUE(logged("MELEE_ATTACK_HIT")) << "a roll of " << shownHit;
        // The block roll was set to 100 for the hit rolls, which gets past any block below 100. At
        // a shown hit of 100 there is no higher roll, so the miss can be tried only below that.
        if (shownHit < 100) {
            strike(seedFor(blockRolled, 100, shownHit + 1));
            EXPECT_TRUE(logged("ATTACK_MISSED")) << "a roll of " << shownHit + 1;
        }
    }
}

// A hero with COMBAT_EXPERTISE swings twice a turn at a rat, turn after turn:
// each miss raises its ATTACK until a hit, so its chance moves from swing to
// swing. At every swing (read while the hero leans in, just before the roll)
// the creature panel, the sheet's line for the rat and the miss message read
// one figure, and the sheet's explanation names the misses in a row with the
// part they add.
TEST_F(MeleeTest, EverySwingsMessageReadsThePanelAndTheSheetOfThatSwing) {
    using vorrak::GUI::TileDescriptionTooltip;
    {
        // loadLanguage looks for its file relative to the working directory, so the test moves
        // into the folder for the length of the call and moves back before `folder` goes out of
        // scope. The texts are mere fields split by bars, which lets the checks below pick the
        // numbers out of them.
        TempDir folder;
        auto const previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        writeFile(folder.path() / "languages" / "english" / "language.txt",
                  "[ATTACK_MISSED]: \"{}|{}|{}\"\n[MELEE_CHANCES_AGAINST]: \"{}|{}|{}\"\n"
                  "[MISSES_IN_A_ROW]: \"{}|{}\"\n");
        ResourceManager::loadLanguage("english");
        std::filesystem::current_path(previous);
    }
    // The hero stands at {10, 10}, so a step to the right runs into the rat and becomes an attack.
    auto const rat = monsterAt({11, 10});
    // The rat has to outlive 24 swings, two in each of twelve turns.
    rat->attributes[A::MAX_HEALTH] = 1000;
    rat->setHitPoints(1000);
    rat->attributes[A::DODGE_CHANCE] = 70;
    hero->baseAttributes[A::ATTACK] = 25;  // two swings a turn; hit 50 against dodge 70
    hero->setTrait(TraitID::COMBAT_EXPERTISE);
    hero->setTrait(TraitID::WEAPON_GRANDMASTER);  // no fumbles
    std::string const expertise = traitDefinitions[TraitID::COMBAT_EXPERTISE].getName() + "|";

    // What the screen shows while the hero leans in, just before the roll.
    struct Swing {
        // The readings are replaced at each pause of a bump, so on a miss they hold the latest one
        // before the message. The -1 can match no chance, so a miss logged without a reading
        // before it fails the comparison.
        int panel = -1;
        std::string sheet;
        int misses = 0;
    } current;
    // Passes the calls on to the quiet presentation and adds two hooks: one on the 15 ms pauses
    // that make up a bump, one on the log lines. Both hooks have to be filled before the watch is
    // installed, since calling an empty std::function throws.
    struct SwingWatch : QuietPresentation {
        std::function<void()> leaning;
        std::function<void(std::string const&)> logged;
        void pause(std::chrono::milliseconds duration) override {
            QuietPresentation::pause(duration);
            if (duration == std::chrono::milliseconds(15)) leaning();
        }
        void addLogMessage(std::string const& text, graphics::Colour const& colour) override {
            QuietPresentation::addLogMessage(text, colour);
            logged(text);
        }
    } watch;
    watch.leaning = [&] {
        current.panel = 100 - TileDescriptionTooltip::combatFigures(*rat, hero.get()).dodge;
        current.sheet = AttributeLabel(A::MELEE_HIT_CHANCE, hero.get(), 4).getTooltipText();
        // Taken before the roll, because the miss itself raises the streak. Read when the message
        // arrives, it could already be the count for the next swing.
        current.misses = hero->getMissStreak();
    };
    std::set<int> figures;
    int misses = 0;
    watch.logged = [&](std::string const& text) {
        // A miss of the hero is logged as "Hero|Rat|" and the chance. Anything else, such as a hit
        // or a line that begins with the rat, is passed over, because the parsing below relies on
        // this beginning.
        if (!text.starts_with("Hero|Rat|")) return;
        SCOPED_TRACE(text);
        ++misses;
        // "Hero|Rat|" is nine characters long, so the chance starts at index 9.
        int const reported = std::stoi(text.substr(9));
        figures.insert(reported);
        EXPECT_EQ(reported, current.panel);
        // Looks for the line of the sheet that names the rat and the same chance, such as
        // "Rat|50|". The third field after the bar is left open.
        EXPECT_NE(current.sheet.find(fmt::format("\nRat|{}|", reported)), std::string::npos) << current.sheet;
        // Each miss in a row adds 10, so after two misses the explanation must read "|2: 20"
        // behind the name of the trait. A miss that follows no other still expects the line, as
        // "|0: 0".
        EXPECT_NE(current.sheet.find(fmt::format("{}{}: {}\n", expertise, current.misses, 10 * current.misses)),
                  std::string::npos)
            << current.sheet;
    };
    setPresentation(&watch);
    for (int turn = 0; turn < 12; ++turn) {
        // The energy is filled up for each turn, so that an earlier turn cannot cost the hero its
        // second swing.
        hero->energy = 30;
        hero->moveInDirection(Direction::RIGHT);
    }
    EXPECT_GE(misses, 6);
    EXPECT_GE(figures.size(), 3u) << "the misses in a row moved the chance";
    // `watch` lives on the stack of this test, so the presentation of the fixture has to be back
    // in place before it is destroyed.
    setPresentation(&shown);
    ResourceManager::cleanUp();
}

// What a hit carries beyond its damage: each rider of a monster's traits, of a
// hero's weapon special, of empty hands and of the eye-gouging stance, with its
// condition, its chance at the bound and one past it, and its effect on the
// defender (statuses and their turns, hit points, a spell cast) or the attacker.
// Every draw of the blow is scripted from a seed: the block roll, the hit roll,
// the damage roll of a range, two for the damage taken (resistance, the number's angle; one for magic),
// then the riders' own; a hero's hit ends with the unarmed roll and the wear's
// real (scripted above any wear).
TEST_F(MeleeTest, WhatAHitCarries) {
    SpellWatch world;
    CharacterWorld::install(&world);
    using T = TraitID;
    using S = SpellID;
    using Brand = WeaponEnchantment;
    // `any` accepts whatever is drawn and stands for a draw whose result does not matter to the
    // case, yet it has to be listed so that the draws after it line up.
    auto const any = anyDraw();
    auto const roll = [](int lo, int hi, int value) { return rollOf(lo, hi, value); };
    auto const percent = [](int value) { return rollOf(1, 100, value); };
    auto const brand = [](Brand b) { return std::set<uint8_t>{brandNumber(b)}; };
    // One blow with its whole expected outcome. Fields that a case leaves at zero, empty or `none`
    // are checked as well, so a rider that acts where it should not is caught too.
    struct Case {
        char const* what;
        bool heroAttacks;  // else a monster of level 5 (or as set)
        std::function<void(TestCharacter& hero, TestMonster& beast, TestMonster& defender)> set;
        // In the order drawn. A brand that deals extra damage rolls its own chance first, then two
        // draws for that damage, and the unarmed roll comes last; shocking is thus percent, any,
        // any, any. Arcane damage is magic and takes a single draw, and its chance comes after it.
        std::vector<ScriptedDraw> draws;   // after the blow's own
        std::map<S::Enum, int> effects;    // the defender's, with the turns given (the alert of waking aside)
        int lost;                          // the defender's hit points, of 100
        // Weakening can also cost hit points. The contagious monster hits for 2, leaving 98, then
        // lowers the maximum by 4 to 96, and the hit points are cut to that, so 4 are lost and not
        // 2.
        int weakened;                      // the defender's maximum health lowered by
        std::optional<std::pair<S::Enum, int>> cast;  // on the defender, with its power
        int healed;                        // the attacker's hit points gained
    };
    auto const none = std::nullopt;
    auto const nothing = [](TestCharacter&, TestMonster&, TestMonster&) {};
    auto const spiderAtArachnophobe = [](TestCharacter&, TestMonster& m, TestMonster& d) {
        m.types = {CreatureType::SPIDER};
        d.traits = {T::ARACHNOPHOBIA};
    };
    // The monsters are of level 5 unless a case sets another, so level + 20 is 25: a roll of 25
    // works and 26 does not. Damage is 9 unless set. Bloodlust then bleeds for 9 / 4 + 2 = 4
    // turns, a brand adds a third for 9 + 3 = 12, and flaming at its best adds twice that for 15.
    // The armed hero still makes the roll for empty hands, which is why a plain blow lists one
    // draw and a roll of 15 does nothing for it.
    Case const cases[] = {
        {"a plain monster's blow", false, nothing, {}, {}, 9, 0, none, 0},
        {"poisonous: 1 to level / 7 + 2 turns", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::MONSTER_POISONOUS}, m.level = 7; },
         {roll(1, 3, 3), any /* the poison's resistance roll */}, {{S::STATUS_POISONED, 3}}, 9, 0, none, 0},
        {"bloodlust: bleeding for damage / 4 + 2", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::BLOODLUST}; },
         {}, {{S::STATUS_BLEEDING, 4}}, 9, 0, none, 0},
        // Damage 2 to 6: the disease weakens by 1 to 6 / 2 + 1 for 1 to 6 / 2 + 2 turns.
        {"contagious at level + 20", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::MONSTER_CONTAGIOUS}, m.damage = {2, 6}; },
         {percent(25), roll(1, 4, 4), roll(1, 5, 5)}, {{S::STATUS_DISEASED, 5}}, 4 /* cut to the maximum */, 4, none, 0},
        {"contagious past level + 20", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::MONSTER_CONTAGIOUS}, m.damage = {2, 6}; },
         {percent(26)}, {}, 2, 0, none, 0},
        // Damage 2 to 6: n of 2 to 6, then 1 to n + 1 turns.
        {"paralysing at level + 20", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::MONSTER_PARALYSIS}, m.damage = {2, 6}; },
         {percent(25), roll(2, 6, 6), roll(1, 7, 7)}, {{S::STATUS_PARALYZED, 7}}, 2, 0, none, 0},
        {"paralysing past level + 20", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.traits = {T::MONSTER_PARALYSIS}, m.damage = {2, 6}; },
         {percent(26)}, {}, 2, 0, none, 0},
        {"a spider frightens the arachnophobe at 10", false, spiderAtArachnophobe, {percent(10)}, {}, 9, 0,
         std::pair(S::FEAR, 15), 0},
        {"a spider does not at 11", false, spiderAtArachnophobe, {percent(11)}, {}, 9, 0, none, 0},
        {"what is no spider does not", false,
         [](TestCharacter&, TestMonster&, TestMonster& d) { d.traits = {T::ARACHNOPHOBIA}; },
         {percent(10)}, {}, 9, 0, none, 0},
        {"going for the eyes at 25", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.stance = CombatStance::GO_FOR_THE_EYES; },
         {percent(25), roll(3, 6, 6)}, {{S::BLIND, 6}}, 9, 0, none, 0},
        {"going for the eyes past 25", false,
         [](TestCharacter&, TestMonster& m, TestMonster&) { m.stance = CombatStance::GO_FOR_THE_EYES; },
         {percent(26)}, {}, 9, 0, none, 0},

        {"a plain hero's blow", true, nothing, {any}, {}, 9, 0, none, 0},
        {"poison: a third more, poisoned for the damage", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::POISON); },
         {any, any, any /* the poison's resistance roll */, any}, {{S::STATUS_POISONED, 9}}, 12, 0, none, 0},
        {"shocking blinds at 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::SHOCKING); },
         {percent(25), any, any, any}, {{S::BLIND, 5}}, 12, 0, none, 0},
        {"shocking past 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::SHOCKING); },
         {percent(26), any, any, any}, {}, 12, 0, none, 0},
        {"flaming doubles its third at 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::FLAMING); },
         {percent(25), any, any, any}, {}, 15, 0, none, 0},
        {"flaming past 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::FLAMING); },
         {percent(26), any, any, any}, {}, 12, 0, none, 0},
        {"freezing paralyses at 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::FREEZING); },
         {percent(25), any, any, any}, {{S::STATUS_PARALYZED, 5}}, 12, 0, none, 0},
        {"freezing past 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::FREEZING); },
         {percent(26), any, any, any}, {}, 12, 0, none, 0},
        {"arcane swaps at 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::ARCANE); },
         {any /* magic meets no resistance */, percent(25), any}, {}, 12, 0, std::pair(S::DIMENSIONAL_SWAP, 0), 0},
        {"arcane past 25", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::ARCANE); },
         {any, percent(26), any}, {}, 12, 0, none, 0},
        {"deadly slays at 5", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::DEADLY); },
         {percent(5), any}, {}, 100, 0, none, 0},
        {"deadly past 5", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::DEADLY); },
         {percent(6), any}, {}, 9, 0, none, 0},
        {"unarmed paralyses at 15 for min to max + 1", true,
         [](TestCharacter& h, TestMonster&, TestMonster&) { h.unarmed = true, h.damage = {2, 6}; },
         {percent(15), roll(2, 7, 7)}, {{S::STATUS_PARALYZED, 7}}, 2, 0, none, 0},
        {"unarmed past 15", true, [](TestCharacter& h, TestMonster&, TestMonster&) { h.unarmed = true; },
         {percent(16)}, {}, 9, 0, none, 0},
        {"armed at 15", true, nothing, {percent(15)}, {}, 9, 0, none, 0},
        {"vampyric heals one", true,
         [&](TestCharacter& h, TestMonster&, TestMonster&) { h.specials = brand(Brand::VAMPYRIC); },
         {any}, {}, 9, 0, none, 1},
        {"vampyric draws nothing from the undead", true,
         [&](TestCharacter& h, TestMonster&, TestMonster& d) {
             h.specials = brand(Brand::VAMPYRIC);
             // Paired with the case before it: the same blow heals one from a living defender and
             // nothing here, while the damage stays 9.
             d.types = {CreatureType::UNDEAD};
         },
         {any}, {}, 9, 0, none, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        hero->specials.clear();
        hero->unarmed = false;
        hero->stance = CombatStance::NONE;
        // The resets come before c.set, as the hero is shared by the cases and each may change its
        // specials, hands or damage.
        hero->baseAttributes[A::ATTACK] = 200;
        hero->baseAttributes[A::MAX_HEALTH] = 100;
        // Half of the maximum, so that the point gained by the vampyric weapon has room to show.
        hero->hitPoints = 50;
        // Lowest and highest damage are equal, so the damage takes no draw and is known
        // beforehand. Cases that set {2, 6} add one draw to the script.
        hero->damage = {9, 9};
        auto const beast = fighter(400, 0);
        beast->level = 5;
        beast->damage = {9, 9};
        auto const defender = fighter(0, 0);
        defender->attributes[A::MAX_HEALTH] = 100;
        defender->setHitPoints(100);
        c.set(*hero, *beast, *defender);
        vorrak::Creatures::Creature& attacker =
            c.heroAttacks ? static_cast<vorrak::Creatures::Creature&>(*hero) : *beast;

        // The script starts with the block roll, then a hit roll anywhere from 1 up to the chance.
        // It must be built after c.set, because stance, traits and types can change both the
        // chance and the range of damage.
        std::vector<ScriptedDraw> script{any, rollOf(1, 100, 1, attacker.getHitChance(*defender, false))};
        // A range of damage is rolled: here to its lowest.
        auto const [least, most] = attacker.getMeleeDamage(nullptr);
        if (most > least) script.push_back(rollOf(least, most, least));
        script.insert(script.end(), {any, any});
        script.insert(script.end(), c.draws.begin(), c.draws.end());
        if (c.heroAttacks) script.push_back(realAtLeast(0.15f));  // no wear
        // Gives the seed together with the state the generator has after the last scripted draw.
        auto const seed = seedForDraws(script);
        ASSERT_TRUE(seed) << "no seed draws so";
        world.casts.clear();
        int const attackerBefore = attacker.getHitPoints();
        globalRandom.seed(seed->first);
        EXPECT_TRUE(attacker.meleeAttack(*defender, false, false));
        // Comparing the states catches a draw too many or too few, even when the visible outcome
        // happens to be right. Whoever adds a roll to a blow has to add it to the scripts here.
        EXPECT_EQ(globalRandom.state(), seed->second) << "the blow drew other than the script";

        // The turns given: an effect holds one more, for the turn it began in.
        std::map<S::Enum, int> effects;
        for (auto const& effect : defender->getSpellEffects())
            if (effect.getSpellID() != S::STATUS_ALERT) effects[effect.getSpellID()] = effect.getDuration() - 1;
        EXPECT_EQ(effects, c.effects);
        EXPECT_EQ(100 - defender->getHitPoints(), c.lost);
        EXPECT_EQ(100 - defender->getAttribute(A::MAX_HEALTH), c.weakened);
        if (c.cast) {
            ASSERT_EQ(world.casts.size(), 1u);
            EXPECT_EQ(world.casts[0].spell, c.cast->first);
            EXPECT_EQ(world.casts[0].caster, &attacker);
            EXPECT_EQ(world.casts[0].target, defender.get());
            EXPECT_EQ(world.casts[0].power, c.cast->second);
        } else {
            EXPECT_TRUE(world.casts.empty());
        }
        EXPECT_EQ(attacker.getHitPoints() - attackerBefore, c.healed);
    }
    // The world is a local object, so it must not stay installed once the test returns.
    CharacterWorld::install(nullptr);
}

// The attack returns false before the bump: no pause and no message. Critical hits are allowed in
// the call to show that this makes no difference to a dead defender.
TEST_F(MeleeTest, ADeadDefenderIsNotEvenBumped) {
    auto const attacker = fighter(60, 0);
    auto const corpse = fighter(0, 0);
    corpse->setHitPoints(0);
    EXPECT_FALSE(attacker->meleeAttack(*corpse, true, false));
    EXPECT_TRUE(shown.pauses.empty());
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(MeleeTest, ABlockEndsTheAttackUnlessTheShieldIsBroken) {
    auto const attacker = fighter(400, 0);
    auto const wall = fighter(0, 0);
    // A block chance of 100 covers each roll from 1 to 100, so all twenty blows must be stopped.
    wall->attributes[A::BLOCK_CHANCE] = 100;
    // The trait is there to prove the order: a block ends the attack before a dodge can be tried,
    // so its sound must not be heard.
    wall->traits = {TraitID::DODGE};
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(attacker->meleeAttack(*wall, false, false));
    EXPECT_EQ(pauses(15), 200u) << "every attack bumps";
    EXPECT_TRUE(logged("MELEE_ATTACK_BLOCKED"));
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_SHIELD_BLOCK), 20);
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_EVASION), 0) << "no dodge after a block";
    EXPECT_EQ(wall->getHitPoints(), 20);

    // The same wall with the same block chance, now struck without a block roll. It can still
    // dodge and the attacker can still miss, so only the sum of twenty blows is checked.
    attacker->stance = CombatStance::SHIELDBREAKER;
    shown.clear();
    for (int i = 0; i < 20; ++i) attacker->meleeAttack(*wall, false, false);
    EXPECT_FALSE(logged("MELEE_ATTACK_BLOCKED"));
    EXPECT_LT(wall->getHitPoints(), 20);
}

// A dodged blow is told of the one who dodged, not as the trait's bare name.
TEST_F(MeleeTest, ADodgeNamesTheDodger) {
    TempDir dir;
    writeFile(dir.path() / "dodge.txt", "[CREATURE_USES_ABILITY]: \"{} uses {}.\"\n");
    ResourceManager::loadLanguageFile(dir.path() / "dodge.txt");
    auto const attacker = fighter(400, 0);
    auto const dodger = fighter(0, 0);
    dodger->name = "Lyra";
    dodger->traits = {TraitID::DODGE};
    dodger->attributes[A::MAX_HEALTH] = 10000;  // alive for every blow
    dodger->setHitPoints(10000);
    for (int i = 0; i < 20; ++i) attacker->meleeAttack(*dodger, false, false);
    int dodges = 0;
    for (auto const& m : shown.messages) {
        // The line of a dodge is picked out by its colour. The text cannot serve for that, since
        // it is the thing being tested.
        if (!(m.colour == vorrak::graphics::Colour(32, 32, 255))) continue;
        ++dodges;
        EXPECT_EQ(m.text, "Lyra uses " + traitDefinitions[TraitID::DODGE].getName() + ".");
    }
    // Tying the lines to the sounds checks that a dodge is neither told twice nor left untold,
    // without having to know how many of the twenty blows are dodged.
    EXPECT_EQ(dodges, std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_EVASION)) << "one line per dodge";
    EXPECT_GT(dodges, 0);
    ResourceManager::cleanUp();
}

TEST_F(MeleeTest, InvulnerableDefendersTakeAQuarter) {
    auto const attacker = fighter(400, 0);
    attacker->stance = CombatStance::OFFENSIVE;  // cap 100
    // Besides the damage, the trait makes the blow certain: 96 x 1.3 is beyond the cap of 100 that
    // the stance allows. That is why a single attack can be expected to return true.
    attacker->traits = {TraitID::HUNTER};
    attacker->damage = {7, 7};
    auto const golem = fighter(0, 0);
    golem->types = {CreatureType::ANIMAL};
    golem->attributes[A::MAX_HEALTH] = 40;
    golem->setHitPoints(40);
    golem->traits = {TraitID::MONSTER_INVULNERABLE};
    // Hunter against an animal: 7 + 3 = 10, then a quarter: 2.
    EXPECT_TRUE(attacker->meleeAttack(*golem, true, false));
    EXPECT_EQ(golem->getHitPoints(), 38);
    EXPECT_TRUE(logged("ATTACK_IS_NOT_VERY_EFFECTIVE"));
    // The hint comes up with the reduced blow and is recorded exactly once.
    EXPECT_EQ(running.hints, std::vector<uint8_t>{7});
    // The third argument ignores the invulnerability, so the full 10 points go through: 38 - 10 =
    // 28.
    EXPECT_TRUE(attacker->meleeAttack(*golem, true, true));
    EXPECT_EQ(golem->getHitPoints(), 28);
}

// The result fixes the order of the two bonuses. The trait first adds half, 3 + 1 = 4, and the
// doubling makes it 8. Doubling first would give 6 + 3 = 9 and leave the dragon at 11.
TEST_F(MeleeTest, SlayersDoubleAfterTheTraitBonus) {
    hero->baseAttributes[A::ATTACK] = 200;
    hero->setTrait(TraitID::DRAGON_SLAYER);
    hero->specials = {6};
    hero->damage = {3, 3};
    auto const dragon = fighter(0, 0);
    dragon->types = {CreatureType::DRAGON};
    dragon->attributes[A::MAX_HEALTH] = 20;
    // Sleep raises the cap to 100, and with the bonus of the slayer on the hit chance this one
    // blow cannot miss.
    dragon->addEffect(SpellID::SLEEP);
    EXPECT_TRUE(hero->meleeAttack(*dragon, false, false));
    EXPECT_EQ(dragon->getHitPoints(), 12) << "3 + 3 / 2 = 4, doubled to 8";
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_IMPACT), 1);
}

TEST_F(MeleeTest, CounterstrikeAnswersAMiss) {
    // Hit 0 against dodge 400 leaves only the floor of 10, so about nine in ten blows miss and
    // give the defender its chance to answer.
    auto const attacker = fighter(0, 0);
    auto const defender = fighter(0, 400);
    defender->stance = CombatStance::COUNTERSTRIKE;
    bool countered = false;
    // The record is cleared before each attack, so that what is checked after the loop belongs to
    // the one attack that was answered: ten pauses for the attacker and ten for the reply.
    for (int i = 0; i < 20 && !countered; ++i) {
        shown.clear();
        attacker->meleeAttack(*defender, false, false);
        countered = logged("CREATURE_USES_ABILITY");
    }
    ASSERT_TRUE(countered);
    EXPECT_TRUE(logged("ATTACK_MISSED"));
    EXPECT_EQ(pauses(15), 20u) << "the counter-attack bumps too";
}

// Without a stand-in the world's own answers act: the fear a spider strikes
// into an arachnophobe lands on the hero, and the backup a leader calls comes
// of the leader's own kind.
TEST_F(MeleeTest, TheWorldsOwnAnswersCastTheFearAndCallTheLeadersKind) {
    // The real world looks up spells and monster kinds, so both tables have to be filled before
    // the first blow.
    vorrak::ability::SpellProfile::initializeSpells();
    vorrak::Creatures::initializeMonsters();
    hero->baseAttributes[A::ATTACK] = 200;
    // The leader takes the tile on one side of the hero at {10, 10}. That leaves {9, 10}, {11, 10}
    // and {10, 9} for the backup.
    auto const leader = monsterAt({10, 11});
    leader->traits = {TraitID::MONSTER_BACKUP};
    leader->setHitPoints(1000);
    for (int i = 0; i < 60 && leader->canCallBackup; ++i) hero->meleeAttack(*leader, false, false);
    EXPECT_FALSE(leader->canCallBackup);
    int called = 0;
    for (Position2D<short> const p : {Position2D<short>{9, 10}, {11, 10}, {10, 9}}) {
        auto const monster = level().getMonsterGrid()[size_t(p.x)][size_t(p.y)];
        if (!monster) continue;
        ++called;
        EXPECT_EQ(monster->getMonsterID(), leader->getMonsterID()) << p.x << "," << p.y;
        // The tiles have to be free again, above all {11, 10}, where the spider is placed next.
        level().removeMonster(*monster);
    }
    EXPECT_EQ(called, 3) << "the three free sides of the hero";

    hero->setTrait(TraitID::ARACHNOPHOBIA);
    auto const spider = monsterAt({11, 10});
    spider->types = {CreatureType::SPIDER};
    spider->attributes[A::MELEE_HIT_CHANCE] = 200;
    // Blows without damage, so that the loop can go on until the fear strikes. It comes on a roll
    // of at most 10 in 100 after a hit, so 400 blows leave practically no room for failure.
    spider->damage = {0, 0};
    for (int i = 0; i < 400 && !hero->hasSpellEffect(SpellID::FEAR); ++i) {
        spider->meleeAttack(*hero, false, false);
        hero->hitPoints = 30;
    }
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::FEAR));
}

TEST_F(MeleeTest, BackupIsCalledOnceAndWeaponsWear) {
    struct Backup : vorrak::Creatures::QuietCharacterWorld {
        int calls = 0;
        // Counts the call and reports success through the comma operator, without placing a
        // monster, so the tiles around the hero stay as they are.
        bool summonMonstersAround(Level&, Position2D<short> const&, uint16_t) override { return ++calls, true; }
    } world;
    CharacterWorld::install(&world);
    hero->baseAttributes[A::ATTACK] = 200;
    auto const leader = monsterAt({10, 11});
    leader->traits = {TraitID::MONSTER_BACKUP};
    leader->setHitPoints(1000);
    leader->attributes[A::MAX_HEALTH] = 1000;
    // All sixty blows are struck even after the backup has been called, since the test is about a
    // second call not coming.
    for (int i = 0; i < 60; ++i) hero->meleeAttack(*leader, false, false);
    CharacterWorld::install(nullptr);
    EXPECT_EQ(world.calls, 1);
    EXPECT_FALSE(leader->canCallBackup);
    EXPECT_TRUE(logged("MONSTER_CALLS_BACKUP"));
    // Luck and attack of 125 or more leave 2.5 per cent a blow; 20 leaves 13.
    hero->wear.clear();
    hero->baseAttributes[A::ATTACK] = 20;
    for (int i = 0; i < 100; ++i) hero->meleeAttack(*leader, false, false);
    // At 13 in 100 a hundred hits would wear the weapon about 13 times, and misses bring that down
    // a little. The wide bounds allow for chance but still tell this rate from 2.5 in 100 and from
    // wear on each blow.
    EXPECT_GE(hero->wear.size(), 4u);
    EXPECT_LE(hero->wear.size(), 30u);
    for (auto [slot, amount] : hero->wear) {
        EXPECT_EQ(slot, ItemType::MELEE_WEAPON);
        EXPECT_TRUE(amount >= 1 && amount <= 3);
    }
}

// A deadly blade cannot slay again what its poison already killed: a second
// death would hand out the rewards twice.
TEST_F(MeleeTest, ADeadlyStrikeNeverKillsTwice) {
    hero->baseAttributes[A::ATTACK] = 200;
    hero->stance = CombatStance::OFFENSIVE;
    hero->damage = {3, 3};
    hero->specials = {1, 10};  // POISON, DEADLY
    int attacks = 0, killedByPoison = 0;
    // Deadly strikes on a roll of at most 5 in 100, so among 300 attacks about 15 would try to
    // slay the dead a second time.
    for (int i = 0; i < 300; ++i) {
        auto const victim = fighter(0, -1000);
        // The poison adds a third of the damage, 3 / 3 = 1, so together they take exactly the 4
        // hit points and the victim is dead before the deadly roll counts.
        victim->setHitPoints(4);  // 3 from the blow, 1 from the poison
        shown.clear();
        // A miss says nothing about deaths, so it is left out of both counts.
        if (!hero->meleeAttack(*victim, false, false)) continue;
        ++attacks;
        size_t deaths = 0;
        for (auto const& m : shown.messages) deaths += m.text.find("CREATURE_KILLED") != std::string::npos;
        EXPECT_LE(deaths, 1u);
        killedByPoison += !victim->isAlive();
    }
    EXPECT_GT(attacks, 250);
    EXPECT_GT(killedByPoison, 250);
}

TEST_F(MeleeTest, AShieldBashPushesOnlyOntoFreeFloor) {
    // The buckler is a real item, so the item tables have to exist before it is made.
    initializeItems();
    hero->baseAttributes[A::ATTACK] = 200;
    hero->stance = CombatStance::OFFENSIVE;
    hero->setTrait(TraitID::SHIELD_BASH);
    hero->equipment[ItemType::SHIELD] = std::make_shared<Item>(ItemID(ItemKind::SHIELD_BUCKLER));
    // The bash comes by chance, so blows are repeated until the target has moved, forty at the
    // most. The hit points are filled up each time, because a dead target could not show a push.
    // The result is the tile where the target ends up.
    auto bash = [&](std::shared_ptr<TestMonster> const& target) {
        for (int i = 0; i < 40 && target->getPosition() == Position2D<short>{11, 10}; ++i) {
            target->setHitPoints(100);
            hero->meleeAttack(*target, false, false);
        }
        return target->getPosition();
    };
    auto const blocked = monsterAt({11, 10});
    blocked->attributes[A::DODGE_CHANCE] = -1000;
    // Three reasons why {12, 10}, the tile straight behind the target, is not free: a background
    // that blocks movement (0), another monster (1) and the background of an unknown room (2). In
    // each of them the target must still stand at {11, 10} after all forty blows.
    for (auto const& obstacle : {0, 1, 2}) {
        Tile& beyond = level().getTile({12, 10});
        // Starts from a plain tile, so that the obstacle of the round before does not stay behind.
        beyond = Tile();
        std::shared_ptr<TestMonster> other;
        if (obstacle == 0) {
            for (auto const& kind : TileKind::backgroundKinds)
                if (kind.getFlags() & TileFlag::BLOCKS_MOVEMENT) beyond.background = kind.getId();
        } else if (obstacle == 1) {
            other = monsterAt({12, 10});
        } else {
            for (auto const& kind : TileKind::backgroundKinds)
                if (kind.getFlags() & TileFlag::UNKNOWN_ROOM) beyond.background = kind.getId();
        }
        EXPECT_EQ(bash(blocked), (Position2D<short>{11, 10})) << "obstacle " << obstacle;
        // The monster stands in the grid and not in the tile, so resetting the tile would not
        // remove it.
        if (other) level().getMonsterGrid()[12][10].reset();
    }
    // With the tile cleared the same target is pushed. This shows that it was the obstacles that
    // held it, and not a bash that never came.
    level().getTile({12, 10}) = Tile();
    EXPECT_EQ(bash(blocked), (Position2D<short>{12, 10}));
    EXPECT_GE(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_SHIELD_BLOCK), 1);
}

TEST_F(MeleeTest, SunderingMonstersWearTheHerosGear) {
    initializeItems();
    hero->equipment[ItemType::MELEE_WEAPON] = std::make_shared<Item>(ItemID(ItemKind::WEAPON_DAGGER));
    // Enough health for up to thirty blows of a troll that hardly ever misses.
    hero->baseAttributes[A::MAX_HEALTH] = 1000;
    hero->hitPoints = 1000;
    auto const troll = fighter(1000, 0);
    troll->stance = CombatStance::OFFENSIVE;
    troll->traits = {TraitID::MONSTER_SUNDER_WEAPON};
    troll->damage = {2, 2};
    // Stops at the first sundering, so that the sound, the particle wait and the message below
    // belong to one event and can be counted exactly.
    for (int i = 0; i < 20 && hero->wear.empty(); ++i) troll->meleeAttack(*hero, false, false);
    ASSERT_EQ(hero->wear.size(), 1u);
    EXPECT_EQ(hero->wear[0].first, ItemType::MELEE_WEAPON);
    // The wear is the damage of the blow, fixed at 2, and a further 2 to 6, which gives 4 to 8.
    EXPECT_GE(hero->wear[0].second, 2 + 2);
    EXPECT_LE(hero->wear[0].second, 2 + 6);
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_CRACKING), 1);
    EXPECT_EQ(shown.particleWaits, 1u);
    // The sundering is the message in pure red. Its text names the trait, the amount and the item,
    // such as a wear of 5 followed by the dagger in brackets.
    auto const sunder = std::find_if(shown.messages.begin(), shown.messages.end(), [](auto const& m) {
        return m.colour == vorrak::graphics::Colour{255, 0, 0};
    });
    ASSERT_NE(sunder, shown.messages.end());
    EXPECT_EQ(sunder->text, traitDefinitions[TraitID::MONSTER_SUNDER_WEAPON].getName() + ": " +
                                std::to_string(hero->wear[0].second) + " (" + getItemDefinition(ItemKind::WEAPON_DAGGER).getName() + ")");

    // Without a weapon nothing is sundered.
    hero->equipment.clear();
    hero->wear.clear();
    for (int i = 0; i < 10; ++i) troll->meleeAttack(*hero, false, false);
    EXPECT_TRUE(hero->wear.empty());
}

// A hit may be critical only where the caller allows it; a critical hit kills
// outright. A leader never takes one; nor does an invulnerable defender unless
// the blow ignores that, nor a critical-immune one unless the attacker knows
// its weak spot (a golem's deficiency, an undead's burial rites); and a
// savage strike never is one.
TEST_F(MeleeTest, ACriticalHitKillsWhereBothSidesAllowIt) {
    hero->baseAttributes[A::ATTACK] = 200;
    // Far more than needed, as the critical chance of a hero stops at 25. About one hit in four is
    // then critical where the rules permit it, which is why a case gets up to twenty blows.
    hero->addEffect(SpellID::LUCK, {{A::MELEE_CRITICAL_CHANCE, 200}});
    // Traits and types belong to the defender, perks and stance to the hero. `allowed` and
    // `ignoreInvulnerability` are handed to meleeAttack as its second and third arguments.
    struct Case {
        char const* what;
        std::set<TraitID::Enum> traits;
        std::set<CreatureType::Enum> types;
        std::set<PerkID::Enum> perks;
        CombatStance::Enum stance;
        bool allowed;
        bool ignoreInvulnerability;
        bool critical;
    };
    auto const none = CombatStance::NONE;
    auto const immune = TraitID::MONSTER_CRITICAL_IMMUNE;
    // Several rows give a defender the right help of the wrong kind. The leader resists even with
    // invulnerability ignored, the immune animal even with both perks, and golem and undead each
    // yield only to their own perk.
    Case const cases[] = {
        {"plain", {}, {}, {}, none, true, false, true},
        {"not allowed", {}, {}, {}, none, false, false, false},
        {"leader", {TraitID::MONSTER_LEADER}, {}, {}, none, true, true, false},
        {"invulnerable", {TraitID::MONSTER_INVULNERABLE}, {}, {}, none, true, false, false},
        {"invulnerability ignored", {TraitID::MONSTER_INVULNERABLE}, {}, {}, none, true, true, true},
        {"immune", {immune}, {CreatureType::ANIMAL}, {PerkID::SPOT_DEFICIENCY, PerkID::BURIAL_RITUALS}, none, true,
         true, false},
        {"immune golem", {immune}, {CreatureType::GOLEM}, {PerkID::BURIAL_RITUALS}, none, true, false, false},
        {"golem's weak spot", {immune}, {CreatureType::GOLEM}, {PerkID::SPOT_DEFICIENCY}, none, true, false, true},
        {"immune undead", {immune}, {CreatureType::UNDEAD}, {PerkID::SPOT_DEFICIENCY}, none, true, false, false},
        {"undead's weak spot", {immune}, {CreatureType::UNDEAD}, {PerkID::BURIAL_RITUALS}, none, true, false, true},
        {"savage strike", {}, {}, {}, CombatStance::SAVAGE_STRIKE, true, false, false},
        {"offensive", {}, {}, {}, CombatStance::OFFENSIVE, true, false, true},
    };
    for (Case const& c : cases) {
        hero->perks = c.perks;
        hero->stance = c.stance;
        auto const defender = fighter(0, 0);
        // So much health that twenty ordinary blows do not use it up. A defender that dies in the
        // loop has therefore taken a critical hit.
        defender->attributes[A::MAX_HEALTH] = 1000;
        defender->setHitPoints(1000);
        defender->traits = c.traits;
        defender->types = c.types;
        shown.clear();
        for (int i = 0; i < 20 && defender->isAlive(); ++i) hero->meleeAttack(*defender, c.allowed, c.ignoreInvulnerability);
        EXPECT_EQ(!defender->isAlive(), c.critical) << c.what;
        EXPECT_EQ(logged("MELEE_ATTACK_CRITICAL_HIT"), c.critical) << c.what;
    }
}

// At a critical chance of exactly 100 every hit that may be critical is one:
// the chance is compared with a roll of 1 to 100, the roll included.
TEST_F(MeleeTest, ACriticalChanceOfAHundredMakesEveryHitCritical) {
    // A monster's chance is its own (a hero's stops at 25, or 45 for an assassin).
    auto const attacker = fighter(400, 0);
    attacker->attributes[A::MELEE_CRITICAL_CHANCE] = 100;
    int critical = 0, plain = 0;
    // Six hundred blows at a cap of 90 give about 540 hits. If a roll of 100 did not count, about
    // one hit in a hundred would be plain, so some five would show up and fail the test.
    for (int i = 0; i < 600; ++i) {
        // Critical hits kill outright, and a dead defender ends the attack at once, so each blow
        // needs a new one.
        auto const defender = fighter(0, 0);
        shown.clear();
        attacker->meleeAttack(*defender, true, false);
        critical += logged("MELEE_ATTACK_CRITICAL_HIT");
        plain += logged("MELEE_ATTACK_HIT");
    }
    EXPECT_GT(critical, 500);
    EXPECT_EQ(plain, 0);
}

// A hidden blade triples the blow on a sleeping defender, and only on one.
TEST_F(MeleeTest, AHiddenBladeTriplesTheBlowOnASleeper) {
    hero->baseAttributes[A::ATTACK] = 200;
    hero->damage = {4, 4};
    struct Case {
        CombatStance::Enum stance;
        bool asleep;
        int taken;
    };
    // The three pairs separate the conditions: 4 x 3 = 12 needs both the stance and the sleep, and
    // either one alone leaves the damage at 4.
    for (Case c : {Case{CombatStance::HIDDEN_BLADE, true, 12}, Case{CombatStance::HIDDEN_BLADE, false, 4},
                   Case{CombatStance::NONE, true, 4}}) {
        hero->stance = c.stance;
        bool hit = false;
        for (int i = 0; i < 20 && !hit; ++i) {
            // A new defender for each try, so that an earlier blow can neither have woken it nor
            // have taken hit points from it.
            auto const defender = fighter(0, 0);
            defender->attributes[A::MAX_HEALTH] = 100;
            defender->setHitPoints(100);
            if (c.asleep) defender->addEffect(SpellID::SLEEP);
            shown.clear();
            hero->meleeAttack(*defender, false, false);
            if (!logged("MELEE_ATTACK_HIT")) continue;
            hit = true;
            EXPECT_EQ(100 - defender->getHitPoints(), c.taken) << int(c.stance) << (c.asleep ? " asleep" : " awake");
        }
        // Without this check a case in which all twenty blows missed would pass without having
        // compared any damage.
        EXPECT_TRUE(hit);
    }
}

}  // namespace vorrak::testing
