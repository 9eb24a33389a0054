// The special skills on creatures and on the caster, and the status effect
// profiles, in a seeded game as the menus start it: one row per skill, used by
// the hero through the casting path.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ability/special_skills.h"
#include "ability/spell_screens.h"
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_definition.h"
#include "items/item_ids.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellTargetType;
using vorrak::Creatures::MonsterID;

// Every test here shares this fixture, which adds a way to cast on top of the seeded game of
// AbilityGame. The tests either go through use, or fetch the skill's profile and call it directly
// when they need its return value or want the casting rules out of the way.
class SpecialSkills : public vorrak::testing::AbilityGame {
public:
    // Energy is filled first, so a cast is not short of it and what is left afterwards shows what
    // the skill cost. Preparing can fail without an error, so the prepared spell is compared with
    // the id before castSpell is called; a test must therefore check an effect, not assume the
    // cast took place.
    void use(SpellID::Enum id, Position2D<short> at) {
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
        hero->prepareSpell(id, nullptr);
        // A refused preparation (mana, once per level) casts nothing, as in play.
        if (hero->getPreparedSpell() == id) hero->castSpell(id, at, nullptr);
    }
    // For skills that act on the caster the hero's own cell serves as the target.
    void use(SpellID::Enum id) { use(id, hero->getPosition()); }
};

// Each row gets a fresh game: before arranges the state, use casts the skill on the hero, and
// check looks at what changed. A check may cast the skill again to test the second use within the
// same game.
TEST_F(SpecialSkills, EachSkillChangesWhatItShould) {
    struct Row {
        SpellID::Enum id;
        std::function<void(SpecialSkills&)> before;
        std::function<void(SpecialSkills&)> check;
    };
    // Shared by rows through capture by reference: before writes it and check reads it. Second
    // wind keeps hit points in it, while the eye row keeps the hero's level, so it holds meaning
    // only within one row.
    int hitPoints = 0;
    // The map the skill opens, in place of the game's screen.
    struct MapRecorder : vorrak::ability::QuietSpellScreens {
        void openAutomap(Level&, bool all, std::vector<Position2D<short>> const&) override {
            ++opened;
            revealAll = all;
        }
        int opened = 0;
        bool revealAll = false;
    } maps;
    // Holds the installed screens between the before and the check of the map row, the only row
    // that swaps them.
    vorrak::ability::SpellScreens* gameScreens = nullptr;
    // An empty pair of braces in place of before gives an empty std::function, which the loop
    // tests for; calling it would throw.
    Row const rows[] = {
        {SpellID::STEALTH, {}, [](SpecialSkills& t) {
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::STEALTH));
             // use filled the energy to its maximum just before the cast, so a hero left at zero
             // would have paid the whole turn for the switch.
             EXPECT_GT(t.hero->getEnergy(), 0) << "switching costs nothing";
             // The skill is a toggle, so the same cast a second time has to take the effect away.
             t.use(SpellID::STEALTH);
             EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::STEALTH));
         }},
        {SpellID::AUTO_DISARM_TRAPS, {}, [](SpecialSkills& t) {
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::AUTO_DISARM_TRAPS));
         }},
        {SpellID::WEAVE_MAGIC, {}, [](SpecialSkills& t) {
             // Only a lower bound is asked here; the tests below that call the effect directly pin
             // the exact value, PERMANENT + 1.
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::WEAVE_MAGIC) >= 32766, true);
         }},
        {SpellID::SECOND_WIND, [&](SpecialSkills& t) { t.hero->setHitPoints(1), hitPoints = 1; },
         [&](SpecialSkills& t) {
             // Half the maximum health is added, rounded down, and the sum is capped at the
             // maximum. With a maximum of 31 the hero goes from 1 to 1 + 15 = 16.
             EXPECT_EQ(t.hero->getHitPoints(), std::min<int>(hitPoints + t.hero->getAttribute(AttributeID::MAX_HEALTH) / 2,
                                                             t.hero->getAttribute(AttributeID::MAX_HEALTH)));
             // Back to 1, so that a second healing could not hide behind the first; the repeated
             // use has to leave exactly this value.
             t.hero->setHitPoints(1);
             t.use(SpellID::SECOND_WIND);
             EXPECT_EQ(t.hero->getHitPoints(), 1) << "once per level";
         }},
        {SpellID::HEARTSTONE, [](SpecialSkills& t) { t.hero->setHitPoints(1), t.hero->setMana(0); },
         [](SpecialSkills& t) {
             EXPECT_EQ(t.hero->getHitPoints(), t.hero->getAttribute(AttributeID::MAX_HEALTH));
             EXPECT_EQ(t.hero->getMana(), t.hero->getAttribute(AttributeID::MAX_MANA));
         }},
        {SpellID::BLOOD_SENSE, [](SpecialSkills& t) { t.hero->setMana(10); },
         [](SpecialSkills& t) { EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::BLOOD_SENSE)); }},
        {SpellID::EYE_OF_UDJAT, [&](SpecialSkills& t) { hitPoints = t.hero->getLevel(); },
         [&](SpecialSkills& t) { EXPECT_EQ(t.hero->getLevel(), hitPoints + 1); }},
        {SpellID::END_SHAPESHIFT, [](SpecialSkills& t) { t.hero->addSpellEffect(SpellID::STATUS_SHAPESHIFT, 10, false, {}); },
         [](SpecialSkills& t) { EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::STATUS_SHAPESHIFT)); }},
        {SpellID::OPEN_MAP, [&](SpecialSkills& t) {
             t.hero->addTrait(TraitID::CARTOGRAPHY);
             // The current screens are remembered before the swap, because check has to put them
             // back.
             gameScreens = &vorrak::ability::SpellScreens::current();
             vorrak::ability::SpellScreens::install(&maps);
         },
         [&](SpecialSkills&) {
             // The recorder is a local of this test, so the game's screens go back in before
             // anything else runs; a pointer to it left installed would dangle once the test
             // returns.
             vorrak::ability::SpellScreens::install(gameScreens);
             EXPECT_EQ(maps.opened, 1);
             EXPECT_TRUE(maps.revealAll) << "a cartographer sees the whole level";
         }},
        {SpellID::REFILL_LAMP,
         [](SpecialSkills& t) {
             // The lamp starts at 10 oil, well apart from its maximum, so that the refill shows.
             auto lamp = createItem(ItemKind::LIGHT_LAMP, 1);
             lamp->setDurability(10);
             t.hero->getInventory().addItem(lamp);
         },
         [](SpecialSkills& t) {
             auto lamp = t.hero->findItemById(ItemKind::LIGHT_LAMP);
             // Inside a lambda an ASSERT returns from the lambda alone, so the loop still reaches
             // TearDown and goes on to the next row.
             ASSERT_TRUE(lamp);
             EXPECT_EQ(lamp->getDurability(), lamp->getProperty(ItemProperty::MAX_DURABILITY));
         }},
        {SpellID::DISMISS_SUMMON, [](SpecialSkills& t) { t.hero->addSpellEffect(SpellID::STATUS_SUMMONED, 10, false, {}); },
         [](SpecialSkills& t) { EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::STATUS_SUMMONED)); }},
    };
    // The map recorder and the shared number live across all rows, but the game does not: nothing
    // a row does to the hero reaches the next one.
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        // The framework has run SetUp once before the body and runs TearDown once more after it,
        // so with these calls in the loop both have to bear being repeated.
        SetUp();
        if (row.before) row.before(*this);
        use(row.id);
        row.check(*this);
        TearDown();
    }
}

// The caster skills' own effects at a power of 20: what each answers (true
// spends the turn and the cost) and what it changes by how much.
TEST_F(SpecialSkills, EachCasterSkillAnswersAndChangesByItsRule) {
    // The order of the fields matters, since the rows fill them by position: the answer stands
    // between before and check.
    struct Row {
        SpellID::Enum id;
        std::function<void(SpecialSkills&)> before;
        bool answer;
        std::function<void(SpecialSkills&)> check;
    };
    // The hero's level before the skill, written by the before of the eye rows and read by their
    // check.
    int level = 0;
    // Durations read one above the turns given, which is why a permanent effect reads PERMANENT +
    // 1 and blood sense at power 20 reads 27 + 1 = 28. Stealth and the weave have two rows each:
    // one starts without the effect and expects it, the other starts with it and expects it gone.
    Row const rows[] = {
        {SpellID::BLOOD_SENSE, {}, true,
         [](SpecialSkills& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::BLOOD_SENSE), 20 + 7 + 1); }},
        {SpellID::STEALTH, {}, false,
         [](SpecialSkills& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::STEALTH), SpellEffect::PERMANENT + 1); }},
        {SpellID::STEALTH, [](SpecialSkills& t) { t.hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {}); }, false,
         [](SpecialSkills& t) { EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::STEALTH)); }},
        {SpellID::AUTO_DISARM_TRAPS, {}, false,
         [](SpecialSkills& t) { EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::AUTO_DISARM_TRAPS)); }},
        {SpellID::WEAVE_MAGIC, {}, true,
         [](SpecialSkills& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::WEAVE_MAGIC), SpellEffect::PERMANENT + 1); }},
        {SpellID::WEAVE_MAGIC, [](SpecialSkills& t) { t.hero->addSpellEffect(SpellID::WEAVE_MAGIC, SpellEffect::PERMANENT, false, {}); },
         true, [](SpecialSkills& t) { EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::WEAVE_MAGIC)); }},
        {SpellID::HEARTSTONE,
         [](SpecialSkills& t) {
             // Luck serves only as a carrier for the attribute change: it gives an armour maximum
             // of at least 6, so there is something to restore from the 0 set below.
             t.hero->addSpellEffect(SpellID::LUCK, 1000, false, {{AttributeID::ARMOUR, 6}});
             t.hero->setHitPoints(1);
             t.hero->setMana(0);
             t.hero->setArmour(0);
         },
         true,
         [](SpecialSkills& t) {
             EXPECT_EQ(t.hero->getHitPoints(), t.hero->getAttribute(AttributeID::MAX_HEALTH));
             // Without this bound the next comparison could pass as 0 against 0 and prove nothing
             // about the armour.
             EXPECT_GE(t.hero->getAttribute(AttributeID::ARMOUR), 6);
             EXPECT_EQ(t.hero->getArmour(), t.hero->getAttribute(AttributeID::ARMOUR));
             EXPECT_EQ(t.hero->getMana(), t.hero->getAttribute(AttributeID::MAX_MANA));
         }},
        {SpellID::EYE_OF_UDJAT, [&](SpecialSkills& t) { level = t.hero->getLevel(); }, true,
         [&](SpecialSkills& t) { EXPECT_EQ(t.hero->getLevel(), level + 1); }},
        {SpellID::EYE_OF_UDJAT,
         [&](SpecialSkills& t) {
             t.hero->addTrait(TraitID::OLD_GODS);
             // Read after the trait is added, so the difference of two comes from the skill alone.
             level = t.hero->getLevel();
         },
         true, [&](SpecialSkills& t) { EXPECT_EQ(t.hero->getLevel(), level + 2) << "the old gods give two"; }},
        {SpellID::SECOND_WIND,
         [](SpecialSkills& t) {
             // The carrier effect brings the maximum health to exactly 55 whatever the hero starts
             // with: from 40 it adds 15. An odd maximum shows the rounding, as 55 / 2 gives 27,
             // and 10 + 27 = 37 stays clear of the cap.
             t.hero->addSpellEffect(SpellID::LUCK, 1000, false,
                                    {{AttributeID::MAX_HEALTH, int16_t(55 - t.hero->getAttribute(AttributeID::MAX_HEALTH))}});
             t.hero->setHitPoints(10);
         },
         true, [](SpecialSkills& t) { EXPECT_EQ(t.hero->getHitPoints(), 10 + 27); }},
        {SpellID::REFILL_LAMP, {}, false, [](SpecialSkills& t) { EXPECT_TRUE(t.logged("[SPELL_MISSING_VALID_ITEM]")); }},
        {SpellID::CLIMB, {}, false, [](SpecialSkills& t) { EXPECT_EQ(t.shown.sounds.back(), SOUND_ERROR); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SetUp();
        // Emptying the slots leaves no packed lamp for the refill row, which expects the missing
        // item message. Resetting the pointers keeps the backpack's size.
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        if (row.before) row.before(*this);
        // effect belongs to the skills aimed at the caster, so the profile has to be of that
        // class. The cast gives null for another one, and the ASSERT then ends the test before the
        // pointer is used.
        auto const* skill = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(row.id));
        ASSERT_TRUE(skill);
        // Called directly, the effect skips prepareSpell and castSpell, so mana and the once per
        // level rule cannot interfere and the returned answer can be seen.
        EXPECT_EQ(skill->effect(*hero, 20), row.answer);
        row.check(*this);
        TearDown();
    }
}

// The three toggled skills, each with its own sounds: switched on, the
// effect is there for good and the on sound plays; used again, it goes with
// the off sound. Only the weave answers that a cast took place.
TEST_F(SpecialSkills, EachToggleSwitchesWithItsOwnSounds) {
    // One answer per skill is enough, because switching on and switching off have to return the
    // same value.
    struct Row {
        SpellID::Enum id;
        SoundID on, off;
        bool answer;
    };
    Row const rows[] = {
        {SpellID::STEALTH, SOUND_EVASION, SOUND_MISSED, false},
        {SpellID::AUTO_DISARM_TRAPS, SOUND_BUTTON, SOUND_OPEN_DOOR, false},
        {SpellID::WEAVE_MAGIC, SOUND_ZAP, SOUND_DOUSE, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SetUp();
        auto const* skill = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(row.id));
        ASSERT_TRUE(skill);
        EXPECT_EQ(skill->effect(*hero, 20), row.answer);
        EXPECT_EQ(hero->getSpellEffectDuration(row.id), SpellEffect::PERMANENT + 1);
        // The recorded sounds are not cleared between the two calls, so the exact counts, 1 here
        // and 2 below, prove that each switch plays one sound and no more.
        ASSERT_EQ(shown.sounds.size(), 1u);
        EXPECT_EQ(shown.sounds.back(), row.on);
        // The same call with the same power; only the effect now present on the hero makes it
        // switch off.
        EXPECT_EQ(skill->effect(*hero, 20), row.answer);
        EXPECT_FALSE(hero->hasSpellEffect(row.id));
        ASSERT_EQ(shown.sounds.size(), 2u);
        EXPECT_EQ(shown.sounds.back(), row.off);
        TearDown();
    }
}

// A skill that ends an excuse for sharing a monster's cell steps the caster
// aside to free floor first: stealth ends with the sound of a sneak given up,
// a form gives its owner back with the sound of the change. Boxed in by
// walls, the sneaker sneaks on and the form stays a form, with the sound of
// a sneak kept.
TEST_F(SpecialSkills, EndedOnAMonstersCellTheSkillStepsAsideOrKeepsItsExcuse) {
    // walledIn decides two things: whether there is floor to step to, and so whether the excuse is
    // expected to be kept.
    struct Row {
        SpellID::Enum skill;
        bool walledIn;
        SoundID sound;
    };
    Row const rows[] = {
        {SpellID::STEALTH, false, SOUND_MISSED},
        {SpellID::STEALTH, true, SOUND_EVASION},
        {SpellID::END_SHAPESHIFT, false, SOUND_ABSORB},
        {SpellID::END_SHAPESHIFT, true, SOUND_EVASION},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << vorrak::ability::spellIDNames[row.skill] << (row.walledIn ? ", walled in" : ""));
        SetUp();
        Position2D<short> const cell = besideHero(3);
        ASSERT_TRUE(place(MonsterID::KOBOLD, cell));
        // Turns the nine by nine block around the cell, less the cell itself, into walls, 80 tiles
        // at most. The grid test is needed because the block may reach over the edge of the level,
        // where there is no tile to change.
        if (row.walledIn)
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy)
                    if ((dx != 0 || dy != 0) && level->isInGrid(cell.x + dx, cell.y + dy))
                        level->getTileXY(short(cell.x + dx), short(cell.y + dy)).background = bg::BRICKWALL;
        // Typed by the common base, so that the steps below serve both the hero and a form of the
        // hero.
        std::shared_ptr<vorrak::Creatures::PlayableCharacter> caster = hero;
        if (row.skill == SpellID::END_SHAPESHIFT) {
            caster = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::CAT, 20, hero);
            // The form is made with the hero as its owner and entered among the hero's summoned
            // creatures in the current game; giving the owner back needs both to be known.
            SaveGame::getCurrent()->addSummonedCreature(*hero, caster);
            // The form has to carry the effect from the start, otherwise its absence after the
            // cast would say nothing about the skill.
            ASSERT_TRUE(caster->hasSpellEffect(SpellID::STATUS_SHAPESHIFT));
        }
        // Added directly, not cast, so it does not go through the toggle. The form sneaks as well,
        // so either caster has its excuse for standing on the kobold's cell.
        caster->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        caster->setPosition(cell, hero->getLevelId());  // sneaked onto the kobold's cell
        // Drops what the setting up may have recorded, so the last sound checked below comes from
        // the cast.
        shown.clear();
        // The steps of use are written out because use casts with the hero, and here the caster
        // may be the form.
        caster->setEnergy(caster->getAttribute(AttributeID::MAX_ENERGY));
        caster->prepareSpell(row.skill, nullptr);
        // A refused preparation would leave the effect in place and look like the walled in
        // result, so it is ruled out first.
        ASSERT_EQ(caster->getPreparedSpell(), row.skill);
        caster->castSpell(row.skill, cell, nullptr);
        // Each skill ends a different effect, so what counts as kept depends on the row.
        bool const kept = row.skill == SpellID::STEALTH ? caster->isSneaking()
                                                         : caster->hasSpellEffect(SpellID::STATUS_SHAPESHIFT);
        EXPECT_EQ(kept, row.walledIn);
        if (row.walledIn) {
            EXPECT_EQ(caster->getPosition(), cell);
        } else {
            EXPECT_NE(caster->getPosition(), cell);
            // The larger of the two offsets is the distance in steps, diagonals included: (1, -1)
            // gives 1 and passes, (2, 0) gives 2 and fails. Together with the check above it
            // leaves the eight neighbours.
            EXPECT_LE(std::max(std::abs(caster->getX() - cell.x), std::abs(caster->getY() - cell.y)), 1);
        }
        // Calling back on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(shown.sounds.empty());
        EXPECT_EQ(shown.sounds.back(), row.sound);
        TearDown();
    }
}

// Examining a tile opens its lore screen, and looking leaves the turn as it was.
TEST_F(SpecialSkills, ExaminingATileOpensItsLoreScreen) {
    // Keeps the level's address and the position, so the test can tell that the screen was opened
    // for the tile aimed at. The start position of -1, -1 cannot be mistaken for a tile on the
    // map.
    struct LoreRecorder : vorrak::ability::QuietSpellScreens {
        void openLoreScreen(Level& on, Position2D<short> const& p) override {
            ++opened;
            level = &on;
            at = p;
        }
        int opened = 0;
        Level* level = nullptr;
        Position2D<short> at{-1, -1};
    } lore;
    auto* gameScreens = &vorrak::ability::SpellScreens::current();
    vorrak::ability::SpellScreens::install(&lore);
    Position2D<short> const tile = besideHero(2);
    int const energy = hero->getAttribute(AttributeID::MAX_ENERGY);
    use(SpellID::EXAMINE_TILE, tile);
    // Restored before the checks, since the recorder is a local and must not stay installed beyond
    // this test.
    vorrak::ability::SpellScreens::install(gameScreens);
    EXPECT_EQ(lore.opened, 1);
    EXPECT_EQ(lore.level, level);
    EXPECT_EQ(lore.at, tile);
    // use set the energy to this same maximum before the cast, so equality means that nothing was
    // spent.
    EXPECT_EQ(hero->getEnergy(), energy);
}

// Only a hero talks, and only to a monster. A monster aiming the skill at a
// hero, or a confused hero at its own ally (confusion lets it aim at a
// friend), is told the target will not do, and no talk begins.
TEST_F(SpecialSkills, OnlyAHeroTalksAndOnlyToAMonster) {
    // Counts the talks and keeps the monster's address for comparison only.
    struct TalkRecorder : vorrak::ability::QuietSpellScreens {
        void talkTo(vorrak::Creatures::Player&, vorrak::Creatures::Monster& m) override {
            ++talks;
            with = &m;
        }
        int talks = 0;
        vorrak::Creatures::Monster const* with = nullptr;
    };
    // Names who casts on whom; the switch below builds the two creatures for each pair.
    enum class Pair { HERO_TO_MONSTER, CONFUSED_HERO_TO_ALLY, MONSTER_TO_HERO };
    struct Row {
        char const* what;
        Pair pair;
        bool talks;
    };
    Row const rows[] = {
        {"a hero to a monster", Pair::HERO_TO_MONSTER, true},
        {"a confused hero to its ally", Pair::CONFUSED_HERO_TO_ALLY, false},
        {"a monster to a hero", Pair::MONSTER_TO_HERO, false},
    };
    auto const* skill =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::DIPLOMACY));
    ASSERT_TRUE(skill);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        // Both are held by the base class, since hero, monster and ally each take one of these
        // places; the target stays null until the switch fills it.
        std::shared_ptr<vorrak::Creatures::Creature> caster = hero, target;
        std::shared_ptr<vorrak::Creatures::Monster> const kobold = place(MonsterID::KOBOLD, besideHero(1));
        ASSERT_TRUE(kobold);
        switch (row.pair) {
        case Pair::HERO_TO_MONSTER: target = kobold; break;
        case Pair::CONFUSED_HERO_TO_ALLY: {
            // The ally is to stand on the cell the kobold was placed on, so the kobold has to
            // leave it first.
            level->removeMonster(*kobold);
            auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SKELETON, 20,
                                                                              besideHero(1), hero->getLevelId());
            SaveGame::getCurrent()->addSummonedCreature(*hero, ally);
            // Needed for the validity check below: without confusion the hero could not aim at its
            // own ally.
            hero->addSpellEffect(SpellID::CONFUSION, 10, false, {});
            target = ally;
            break;
        }
        case Pair::MONSTER_TO_HERO:
            caster = kobold;
            target = hero;
            break;
        }
        // All three pairs have to pass the general targeting check, so that a refusal in the last
        // two rows can only come from applyToTarget itself.
        ASSERT_TRUE(skill->isValidTarget(*caster, *target)) << "the skill's own rule decides";
        TalkRecorder screens;
        auto* gameScreens = &vorrak::ability::SpellScreens::current();
        vorrak::ability::SpellScreens::install(&screens);
        shown.clear();
        bool const answer = skill->applyToTarget(*caster, 0, target);
        // The recorder lives for one row only, so the game's screens return before the checks and
        // before the next SetUp.
        vorrak::ability::SpellScreens::install(gameScreens);
        EXPECT_EQ(answer, row.talks);
        EXPECT_EQ(screens.talks, row.talks ? 1 : 0);
        if (row.talks) {
            EXPECT_EQ(screens.with, kobold.get());
        }
        // Comparing with the negated flag tests both directions: a refusal must be logged, and a
        // talk that begins must not log one. The sound below follows the same pattern, with the
        // empty test guarding back.
        EXPECT_EQ(logged("[SPELL_INVALID_TARGET]"), !row.talks);
        EXPECT_EQ(!shown.sounds.empty() && shown.sounds.back() == SOUND_ERROR, !row.talks);
        TearDown();
    }
}

// A form keeps its owner's traits, so a scribe in bat shape still finds the
// skill in its list; only the hero itself opens the scribing dialog, the form
// is told the target will not do.
TEST_F(SpecialSkills, OnlyTheHeroItselfScribesAScroll) {
    // Records which player the dialog was opened for, so the hero can be told apart from its form
    // by address.
    struct ScribeRecorder : vorrak::ability::QuietSpellScreens {
        void scribeScroll(vorrak::Creatures::Player& p) override {
            ++opened;
            by = &p;
        }
        int opened = 0;
        vorrak::Creatures::Player const* by = nullptr;
    };
    struct Row {
        char const* what;
        bool inForm;
    };
    Row const rows[] = {{"the hero", false}, {"the hero in bat shape", true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        // The trait has to be on the hero before the form is made from it.
        hero->addTrait(TraitID::ARCANE_WRITINGS);
        std::shared_ptr<vorrak::Creatures::PlayableCharacter> caster = hero;
        if (row.inForm) {
            auto form = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::BAT, 10, hero);
            SaveGame::getCurrent()->addSummonedCreature(*hero, form);
            // Shows that the form does have the trait, so its refusal below is not for want of the
            // skill.
            ASSERT_EQ(form->getTraitLevel(TraitID::ARCANE_WRITINGS), hero->getTraitLevel(TraitID::ARCANE_WRITINGS));
            caster = form;
        }
        ScribeRecorder screens;
        auto* gameScreens = &vorrak::ability::SpellScreens::current();
        vorrak::ability::SpellScreens::install(&screens);
        shown.clear();
        caster->prepareSpell(SpellID::SCRIBE_SCROLL, nullptr);
        // The form gets as far as preparing the skill; what sets it apart from the hero happens in
        // the cast.
        ASSERT_EQ(caster->getPreparedSpell(), SpellID::SCRIBE_SCROLL);
        caster->castSpell(SpellID::SCRIBE_SCROLL, caster->getPosition(), nullptr);
        vorrak::ability::SpellScreens::install(gameScreens);
        EXPECT_EQ(screens.opened, row.inForm ? 0 : 1);
        if (!row.inForm) {
            EXPECT_EQ(screens.by, hero.get());
        }
        EXPECT_EQ(logged("[SPELL_INVALID_TARGET]"), row.inForm);
        EXPECT_EQ(!shown.sounds.empty() && shown.sounds.back() == SOUND_ERROR, row.inForm);
        TearDown();
    }
}

// The map opens for a cartographer whatever it sees; anyone else needs sight:
// not blind, and on a level of black light night vision or a light above 1.
TEST_F(SpecialSkills, TheMapOpensOnlyForACasterWhoSees) {
    // revealAll stays false when no map opens, which is why it is checked only for rows that open
    // one.
    struct MapRecorder : vorrak::ability::QuietSpellScreens {
        void openAutomap(Level&, bool all, std::vector<Position2D<short>> const&) override {
            ++opened;
            revealAll = all;
        }
        int opened = 0;
        bool revealAll = false;
    };
    struct Row {
        char const* what;
        bool blind, black, nightVision, cartographer;
        int light;  // the caster's LIGHT_LEVEL, or -1 to leave it as it is
        bool opens;
    };
    // Light 1 and light 2 stand on either side of the limit. The blind cartographer has every
    // obstacle at once, blindness, black light and a light of 0, and still gets the map.
    Row const rows[] = {
        {"seeing", false, false, false, false, -1, true},
        {"blind", true, false, false, false, -1, false},
        {"blind cartographer", true, true, false, true, 0, true},
        {"black, light 1", false, true, false, false, 1, false},
        {"black, light 2", false, true, false, false, 2, true},
        {"black, night vision", false, true, true, false, 0, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        // Taking off the equipment keeps a worn light source from adding to the light level the
        // rows set.
        for (auto const& item : hero->getEquippedItems()) hero->getInventory().unequip(item);
        if (row.blind) hero->addSpellEffect(SpellID::BLIND, 10, false, {});
        // The ambient light is set in both cases, so the light the level was generated with does
        // not decide the outcome.
        if (row.black) level->getAmbientLight() = vorrak::graphics::Colour(0, 0, 0);
        else level->getAmbientLight() = vorrak::graphics::Colour(60, 60, 60);
        if (row.nightVision) hero->addTrait(TraitID::NIGHT_VISION);
        if (row.cartographer) hero->addTrait(TraitID::CARTOGRAPHY);
        if (row.light >= 0) {
            // The light level is an attribute, so it is reached by adding the difference: from 0
            // to a wanted 2 the carrier effect adds 2, and from 3 to 1 it takes 2 away. The ASSERT
            // confirms the sum before the skill is tried.
            int const delta = row.light - hero->getAttribute(AttributeID::LIGHT_LEVEL);
            if (delta != 0) hero->addSpellEffect(SpellID::LUCK, 100, false, {{AttributeID::LIGHT_LEVEL, int16_t(delta)}});
            ASSERT_EQ(hero->getAttribute(AttributeID::LIGHT_LEVEL), row.light);
        }
        MapRecorder maps;
        auto* gameScreens = &vorrak::ability::SpellScreens::current();
        vorrak::ability::SpellScreens::install(&maps);
        auto const* skill =
            dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::OPEN_MAP));
        ASSERT_TRUE(skill);
        bool const answer = skill->effect(*hero, 0);
        vorrak::ability::SpellScreens::install(gameScreens);
        EXPECT_EQ(answer, row.opens);
        EXPECT_EQ(maps.opened, row.opens ? 1 : 0);
        ASSERT_FALSE(shown.sounds.empty());
        EXPECT_EQ(shown.sounds.back(), row.opens ? SOUND_PAGE_FLIP : SOUND_ERROR);
        EXPECT_EQ(logged("[CHARACTER_CANNOT_SEE]"), !row.opens);
        if (row.opens) {
            EXPECT_EQ(maps.revealAll, row.cartographer) << "only a cartographer sees the whole level";
        }
        TearDown();
    }
}

// The lamp refilled is the backpack's lamp lowest in oil that is not full (the
// first of equals), or the lamp in hand when it is lower than that one or
// there is none; a full lamp in the backpack is never a candidate.
TEST_F(SpecialSkills, TheLampLowestInOilIsRefilled) {
    struct Row {
        char const* what;
        std::vector<int> packed;  // the backpack lamps' oil, in slot order
        int held;                 // the equipped lamp's oil, or -1 for none
        int refilled;             // index into packed, packed.size() for the held lamp, -1 for none
    };
    // Taken from the item's definition, so the table follows if the capacity of a lamp changes.
    int const full = getItemDefinition(ItemKind::LIGHT_LAMP).getProperty(ItemProperty::MAX_DURABILITY);
    // With {50} packed and 3 held, index 1 is past the one packed lamp and so means the held one.
    // With nothing packed the held lamp is index 0; it is full already, so only the answer, the
    // sound and the log show that it was accepted.
    Row const rows[] = {
        {"the lower of two in the pack", {10, 5}, -1, 1},
        {"the first of equals", {5, 5}, -1, 0},
        {"the held one lower", {50}, 3, 1},
        {"the held one as low", {5}, 5, 0},
        {"a held full lamp and none packed", {}, full, 0},
        {"a full lamp in the pack is none", {full}, -1, -1},
        {"a held lamp beside a full one packed", {full}, full, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        // Unequipped items go to the backpack, which is emptied after.
        for (auto const& item : hero->getEquippedItems()) hero->getInventory().unequip(item);
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        // Packed lamps go in first and the held one last, so that an index here matches the
        // refilled column of the table.
        std::vector<std::shared_ptr<Item>> lamps;
        for (size_t i = 0; i < row.packed.size(); ++i) {
            auto lamp = createItem(ItemKind::LIGHT_LAMP, 1);
            lamp->setDurability(row.packed[i]);
            // Written straight into slot i, because the slot order decides between equals and the
            // test must not depend on where addItem would put a lamp.
            hero->getInventory().getBackpack()[i] = lamp;
            lamps.push_back(lamp);
        }
        if (row.held >= 0) {
            auto lamp = createItem(ItemKind::LIGHT_LAMP, 1);
            lamp->setDurability(row.held);
            hero->getInventory().equip(lamp, false);
            ASSERT_EQ(hero->getEquippedItem(ItemType::LIGHT_SOURCE), lamp);
            lamps.push_back(lamp);
        }
        // The oil is noted before the cast, so the lamps not chosen can be shown to be unchanged.
        std::vector<int> before;
        for (auto const& lamp : lamps) before.push_back(lamp->getDurability());
        auto const* skill =
            dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::REFILL_LAMP));
        ASSERT_TRUE(skill);
        EXPECT_EQ(skill->effect(*hero, 0), row.refilled >= 0);
        for (size_t i = 0; i < lamps.size(); ++i) {
            // Just one lamp may become full and the others must keep their oil; a refilled value
            // of -1 matches no index, so then every lamp has to stay as it was.
            EXPECT_EQ(lamps[i]->getDurability(), int(i) == row.refilled ? full : before[i]) << "lamp " << i;
        }
        ASSERT_FALSE(shown.sounds.empty());
        EXPECT_EQ(shown.sounds.back(), row.refilled >= 0 ? SOUND_FILL_UP : SOUND_ERROR);
        EXPECT_EQ(logged("[SPELL_MISSING_VALID_ITEM]"), row.refilled < 0);
        TearDown();
    }
}

// Getting wet: ten turns of fire resistance +25 and lightning resistance -25,
// renewed to ten (not added) by a second soaking; a creature of the water stays dry.
TEST_F(SpecialSkills, WetLastsTenTurnsAndASecondSoakingRenewsIt) {
    vorrak::ability::applyWetStatus(*hero);
    // The 1 taken off turns the reading into turns, since the duration reads one higher than the
    // turns given.
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::STATUS_WET) - 1, 10);
    // Both resistances are read while wet and again after the effect is removed, so the difference
    // is the effect's own share whatever the hero has: a fire resistance of 5 reads 30 when wet,
    // and 30 - 5 = 25.
    int const fire = hero->getAttribute(AttributeID::FIRE_RESISTANCE);
    int const lightning = hero->getAttribute(AttributeID::LIGHTNING_RESISTANCE);
    hero->removeSpellEffect(SpellID::STATUS_WET);
    EXPECT_EQ(fire - hero->getAttribute(AttributeID::FIRE_RESISTANCE), 25);
    EXPECT_EQ(lightning - hero->getAttribute(AttributeID::LIGHTNING_RESISTANCE), -25);
    // Soaked twice in a row; if the turns were added up, the reading below would be 20 and not 10.
    vorrak::ability::applyWetStatus(*hero);
    vorrak::ability::applyWetStatus(*hero);
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::STATUS_WET) - 1, 10);
    std::shared_ptr<vorrak::Creatures::Monster> fish;
    // Looks for the first kind of water creature that can be placed, so the test names none. When
    // place returns null the search goes on with the next id.
    for (int m = 1; m < MonsterID::COUNT && !fish; ++m) {
        if (vorrak::Creatures::MonsterProfile::get(MonsterID::Enum(m)).isCreatureType(vorrak::Creatures::CreatureType::WATER))
            fish = place(MonsterID::Enum(m), besideHero(2));
    }
    ASSERT_TRUE(fish);
    vorrak::ability::applyWetStatus(*fish);
    EXPECT_FALSE(fish->hasSpellEffect(SpellID::STATUS_WET));
}

// The first half covers a target that dies and leaves its cell to the zombie, the second a target
// that survives and keeps it.
TEST_F(SpecialSkills, ZombifyRaisesAZombieForTheHeroButNeverOnATakenCell) {
    auto victim = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(victim);
    // Copied while the victim is alive, since the same cell is looked up after its death and used
    // again for the survivor.
    Position2D<short> const at = victim->getPosition();
    use(SpellID::ZOMBIFY, at);
    EXPECT_FALSE(victim->isAlive());
    auto zombie = level->getMonsterGrid()[at.x][at.y];
    ASSERT_TRUE(zombie);
    EXPECT_EQ(zombie->getMonsterID(), MonsterID::ZOMBIE);
    EXPECT_EQ(zombie->isHostile(), hero->isHostile()) << "the zombie fights for the hero";

    // A target that a rescue keeps alive keeps its cell to itself.
    level->removeMonster(*zombie);
    auto survivor = place(MonsterID::KOBOLD, at);
    ASSERT_TRUE(survivor);
    survivor->addSpellEffect(SpellID::PROTECTION_FROM_DEATH, 10, false, {});
    use(SpellID::ZOMBIFY, at);
    EXPECT_TRUE(survivor->isAlive());
    // Compares the pointers, so the cell has to hold this very kobold and not merely some monster.
    EXPECT_EQ(level->getMonsterGrid()[at.x][at.y], survivor);
}

TEST_F(SpecialSkills, TheStatusEffectsHaveProfilesOfTheirOwn) {
    // Walks the ids from the first status to the last, both included, and relies on the enum
    // keeping them in one unbroken run; a status added outside that run would not be checked here.
    for (int id = SpellID::STATUS_POISONED; id <= SpellID::STATUS_SHAPESHIFT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        // Ends the test at a missing profile, because the next lines call through the pointer.
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->getTargetType(), SpellTargetType::EFFECT);
        EXPECT_FALSE(profile->getName().empty());
    }
}

}  // namespace
