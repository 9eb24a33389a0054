// The monster abilities in a seeded game as the menus start it: one row per
// ability, cast by a monster at the hero through its kind, and the abilities
// a monster's own turn reaches (a breath, a shot, a gaze, a summons).
#include <functional>
#include <optional>
#include <string>

#include "ability/combat_stance.h"
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "items/item_ids.h"

namespace {

using vorrak::ability::CreatureTargetSpell;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::TileTargetSpell;
using vorrak::Creatures::MonsterID;

// Adds one shorthand to the ability fixture. Tests that run through a table call SetUp and
// TearDown by hand inside the loop, on top of the calls googletest makes itself, so each row
// starts from its own new game. Pointers to creatures taken before such a SetUp belong to the game
// that was replaced and must be placed again.
class MonsterAbilities : public vorrak::testing::AbilityGame {
public:
    // The target is always the hero. The dynamic_cast gives null for a spell of another kind.
    // EXPECT_NE records that but does not stop, so the short circuit below keeps the null from
    // being called and answers false. Otherwise the answer is the ability's own, which can be true
    // even when the target resisted it.
    bool cast(SpellID::Enum id, vorrak::Creatures::Monster& caster, int power) {
        auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(id));
        EXPECT_NE(spell, nullptr) << vorrak::ability::spellIDNames[id];
        return spell && spell->applyToTarget(caster, power, hero);
    }
};

// Each row runs in the same order: new game, caster placed, `before` to prepare the hero and note
// the starting values, the cast, then `check` with the cast's answer. Values that a check compares
// must therefore be read at the end of `before`, after any effect it adds.
TEST_F(MonsterAbilities, EachAbilityChangesWhatItShould) {
    struct Row {
        SpellID::Enum id;
        std::function<void(MonsterAbilities&)> before;
        std::function<void(MonsterAbilities&, bool)> check;
    };
    // The row lambdas capture these by reference, `before` writing and `check` reading them. They
    // have to be declared ahead of the table, and a row that reads one must set it in its own
    // `before`, or it sees what an earlier row left.
    int hitPoints = 0;
    int mana = 0;
    Position2D<short> away{};
    size_t screens = 0;
    Row const rows[] = {
        {SpellID::WEB, {},
         [](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_EQ(t.level->getTile(t.hero->getPosition()).foreground, '7');
         }},
        {SpellID::CURSE, {},
         [](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             // The row does not know which curse was laid, so it accepts an effect of the CURSE
             // school, whatever its id. The test for a null profile covers effects that have none.
             bool cursed = false;
             for (auto const& effect : t.hero->getSpellEffects()) {
                 auto const* profile = SpellProfile::getSpellProfile(effect.getSpellID());
                 cursed |= profile && profile->getSchool() == vorrak::ability::SpellSchool::CURSE;
             }
             EXPECT_TRUE(cursed);
         }},
        {SpellID::DEATH_GAZE, [&](MonsterAbilities&) { screens = vorrak::ability::skillScreenRequestCount(); },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_TRUE(t.hero->isAlive()) << "the screen decides, not the gaze";
             // The counter runs on across casts, so only the difference from the count noted in
             // `before` says something about this gaze.
             EXPECT_EQ(vorrak::ability::skillScreenRequestCount(), screens + 1);
             auto const& request = vorrak::ability::lastSkillScreenRequest();
             EXPECT_EQ(request.kind, vorrak::ability::SkillScreenRequest::Kind::DEATH_GAZE);
             EXPECT_EQ(request.subject.lock(), t.hero);
         }},
        {SpellID::PETRIFY, [&](MonsterAbilities& t) { hitPoints = t.hero->getHitPoints(); },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             // The hero may resist by chance, and the cast answers true either way. The row asks
             // only that one of the two outcomes shows: the effect or the message of resistance.
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::PETRIFY) || t.logged("[CREATURE_RESIST_EFFECT]"));
         }},
        {SpellID::PETRIFY,
         [&](MonsterAbilities& t) {
             // With the hero already stone, the same spell takes its other path and does damage.
             // The hit points are read after the effect is on, so the drop measured is the cast's
             // alone.
             t.hero->addSpellEffect(SpellID::PETRIFY, 5, true, {});
             hitPoints = t.hero->getHitPoints();
         },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_LT(t.hero->getHitPoints(), hitPoints) << "stone on stone cracks";
         }},
        {SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE,
         [&](MonsterAbilities& t) {
             // The hero starts on the entrance. Without this step away, the position check would
             // hold even if the spell moved nobody.
             away = t.besideHero(1);
             t.hero->setPosition(away, t.hero->getLevelId());
         },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_EQ(t.hero->getPosition(), t.level->getEntrance());
             EXPECT_TRUE(t.logged("[CHARACTER_TELEPORTED_TO_ENTRANCE]"));
         }},
        // The shield is the target's: the hero stays where it stood.
        {SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE,
         [&](MonsterAbilities& t) {
             away = t.besideHero(1);
             t.hero->setPosition(away, t.hero->getLevelId());
             t.hero->addSpellEffect(SpellID::TELEPORT_SHIELD, 10, false, {});
         },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             // The shield stops the move but not the use: the cast still answers true, and only
             // the position and the two messages tell this row from the one before it.
             EXPECT_EQ(t.hero->getPosition(), away);
             EXPECT_TRUE(t.logged("[CREATURE_PROTECTED_FROM_TELEPORT]"));
             EXPECT_FALSE(t.logged("[CHARACTER_TELEPORTED_TO_ENTRANCE]"));
         }},
        {SpellID::DRAIN_MANA, [&](MonsterAbilities& t) { t.hero->setMana(20), mana = t.hero->getMana(); },
         [&](MonsterAbilities& t, bool took) {
             // The mana is read back in `before` instead of being taken as 20, so the comparison
             // starts from what the hero really holds.
             EXPECT_TRUE(took);
             EXPECT_LT(t.hero->getMana(), mana);
         }},
        {SpellID::DISPEL,
         [](MonsterAbilities& t) {
             // The third argument marks an effect as cumulative. Mage armour is neither cumulative
             // nor permanent and must go, while the poison is cumulative and the heartstone
             // permanent, and each of these is a reason to stay.
             t.hero->addSpellEffect(SpellID::MAGE_ARMOUR, 10, false, {});
             t.hero->addSpellEffect(SpellID::STATUS_POISONED, 10, true, {});
             t.hero->addSpellEffect(SpellID::HEARTSTONE, SpellEffect::PERMANENT, false, {});
             // Kept for 32766 turns, the longest that is not permanent; kept
             // for 32767 (what a permanent effect counts down to), permanent.
             t.hero->addSpellEffect(SpellID::HASTE, 32765, false, {});
             t.hero->addSpellEffect(SpellID::GUIDANCE, 32766, false, {});
             // One turn more is stored than is given: 32765 reads back as 32766, and 32766 reaches
             // 32767, which is PERMANENT. A failed ASSERT in a lambda leaves only the lambda, so
             // the row would still go on to its cast and check.
             ASSERT_EQ(t.hero->getSpellEffectDuration(SpellID::HASTE), 32766);
             ASSERT_EQ(t.hero->getSpellEffectDuration(SpellID::GUIDANCE), SpellEffect::PERMANENT);
         },
         [](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::MAGE_ARMOUR));
             EXPECT_FALSE(t.hero->hasSpellEffect(SpellID::HASTE)) << "32766 turns are not permanent";
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::GUIDANCE)) << "PERMANENT turns are";
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::STATUS_POISONED)) << "cumulative effects stay";
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::HEARTSTONE)) << "permanent effects stay";
         }},
        {SpellID::POISON_BREATH, [&](MonsterAbilities& t) { hitPoints = t.hero->getHitPoints(); },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_LT(t.hero->getHitPoints(), hitPoints);
         }},
        {SpellID::FROST_BREATH, [&](MonsterAbilities& t) { hitPoints = t.hero->getHitPoints(); },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             EXPECT_LT(t.hero->getHitPoints(), hitPoints);
         }},
        {SpellID::FIRE_BREATH,
         [&](MonsterAbilities& t) {
             t.hero->addSpellEffect(SpellID::BREATH_OF_WINTER, 10, false, {});
             hitPoints = t.hero->getHitPoints();
         },
         [&](MonsterAbilities& t, bool took) {
             EXPECT_TRUE(took);
             // Equality is exact here, so even one point of fire getting through fails the row.
             // The breath counts as used although it did nothing.
             EXPECT_EQ(t.hero->getHitPoints(), hitPoints) << "winter's breath turns the flames";
             EXPECT_TRUE(t.logged("[CREATURE_RESIST_MAGIC]"));
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        // The new game must come before the caster is placed, since a monster belongs to the level
        // of its own game.
        SetUp();
        auto gazer = place(MonsterID::ICEGIANT, besideHero(3));
        ASSERT_TRUE(gazer);
        // Rows with an empty first function have nothing to prepare. Calling an empty
        // std::function would throw, hence the test.
        if (row.before) row.before(*this);
        bool const took = cast(row.id, *gazer, gazer->getAttribute(AttributeID::SPELL_POWER));
        row.check(*this, took);
        TearDown();
    }
}

// The breaths at a breather's ranged roll B of 24 to 26 (a sling): B * 2 / 3
// to B, and one more (17 to 27) on a creature that resists nothing; the poison
// lasts B / 2 to B turns (12 to 26). Each end is reached in eighty breaths and
// nothing beyond.
TEST_F(MonsterAbilities, EachBreathDealsTwoThirdsOfTheRollToTheRollAndOneMore) {
    for (auto id : {SpellID::POISON_BREATH, SpellID::FROST_BREATH, SpellID::FIRE_BREATH}) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[id]);
        SetUp();
        auto sling = createItem(ItemKind::RANGED_SLING_MUNDANE, 1);
        ASSERT_TRUE(sling);
        hero->getInventory().equip(sling, false);
        // The bonus lifts the sling's lowest damage to 24, whatever it is by itself: a sling that
        // starts at 5 would get 19. The sling has to be equipped first because its own damage is
        // part of the sum, and the assertion below confirms the whole range of 24 to 26.
        int const raise = 24 - hero->getRangedDamage(nullptr).first;
        // LUCK is only the carrier here: what counts is the attribute change in the list. A
        // thousand turns outlast the test.
        hero->addSpellEffect(SpellID::LUCK, 1000, false, {{AttributeID::RANGED_DAMAGE_BONUS, int16_t(raise)}});
        ASSERT_EQ(hero->getRangedDamage(nullptr), std::make_pair(24, 26));
        std::shared_ptr<vorrak::Creatures::Monster> target;
        // Takes the first kind that neither dodges nor is unique and has zero resistance to all
        // four damage types, so the damage seen is the damage rolled. If a kind cannot be placed,
        // target stays null and the search goes on to the next.
        for (int m = 1; m < MonsterID::COUNT && !target; ++m) {
            auto const profile = vorrak::Creatures::MonsterProfile::get(MonsterID::Enum(m));
            bool resists = profile.hasTrait(TraitID::DODGE) || profile.hasTrait(TraitID::MONSTER_UNIQUE);
            for (auto type : {DamageType::POISON, DamageType::COLD, DamageType::FIRE, DamageType::MAGIC})
                resists |= profile.getResistance(type) != 0;
            if (!resists) target = place(MonsterID::Enum(m), besideHero(3));
        }
        ASSERT_TRUE(target);
        // With a thousand more health, breaths of up to 27 points cannot kill the target or cut a
        // measured loss short.
        target->addSpellEffect(SpellID::LUCK, 1000, false, {{AttributeID::MAX_HEALTH, 1000}});
        auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(id));
        ASSERT_NE(spell, nullptr);
        int least = 1000, most = 0, shortest = 1000, longest = 0;
        for (int i = 0; i < 80; ++i) {
            target->setHitPoints(target->getAttribute(AttributeID::MAX_HEALTH));
            // An old poison would still be there when the duration is read below, and the turns
            // would not be those of this breath.
            target->removeSpellEffect(SpellID::STATUS_POISONED);
            int const before = target->getHitPoints();
            ASSERT_TRUE(spell->applyToTarget(*hero, 0, target));
            // The lowest roll, 24, gives 24 * 2 / 3 = 16 and one more, 17. The highest, 26, gives
            // 26 and one more, 27.
            least = std::min(least, before - target->getHitPoints());
            most = std::max(most, before - target->getHitPoints());
            // One turn more is stored than the breath gave, so one is taken off. A reading below
            // one means no poison and is skipped, which leaves `longest` at its starting 0 for the
            // frost and fire breaths.
            if (int const turns = target->getSpellEffectDuration(SpellID::STATUS_POISONED) - 1; turns >= 0) {
                shortest = std::min(shortest, turns);
                longest = std::max(longest, turns);
            }
        }
        // Both ends are compared exactly, so the test fails when a breath goes beyond the range
        // and also when eighty breaths never reach an end. A change in how many random numbers are
        // drawn can therefore matter here.
        EXPECT_EQ(least, 17);
        EXPECT_EQ(most, 27);
        if (id == SpellID::POISON_BREATH) {
            EXPECT_EQ(shortest, 12);
            EXPECT_EQ(longest, 26);
        } else {
            EXPECT_EQ(longest, 0) << "only the poison's breath poisons";
        }
        TearDown();
    }
}

// Stone on stone cracks: a petrified target takes power / 10 + 2 to
// power / 5 + 4 true damage (4 to 8 at power 20, 7 to 14 at power 50), each
// end reached and nothing beyond.
TEST_F(MonsterAbilities, PetrifyOnStoneCracksForATenthPlusTwoToAFifthPlusFour) {
    auto target = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(target);
    target->addSpellEffect(SpellID::LUCK, 1000, false, {{AttributeID::MAX_HEALTH, 1000}});
    auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::PETRIFY));
    ASSERT_NE(spell, nullptr);
    struct Row {
        int power, least, most;
    };
    for (Row const& row : {Row{20, 4, 8}, Row{50, 7, 14}}) {
        SCOPED_TRACE(row.power);
        int least = 1000, most = 0;
        for (int i = 0; i < 120; ++i) {
            target->setHitPoints(target->getAttribute(AttributeID::MAX_HEALTH));
            // Put on again before each cast, so that every one of the 120 meets a target that is
            // already stone. The hit points are filled up for the same reason: each loss is
            // measured from a full start.
            target->addSpellEffect(SpellID::PETRIFY, 5, true, {});
            int const before = target->getHitPoints();
            // The power is handed over directly, so the hero's own spell power has no part in the
            // expected range.
            ASSERT_TRUE(spell->applyToTarget(*hero, row.power, target));
            least = std::min(least, before - target->getHitPoints());
            most = std::max(most, before - target->getHitPoints());
        }
        EXPECT_EQ(least, row.least);
        EXPECT_EQ(most, row.most);
    }
}

// Petrification is resisted at half the target's LUCK per cent, at 90 per cent
// from LUCK 180 on, and never without luck.
TEST_F(MonsterAbilities, PetrificationIsResistedAtHalfTheLuck) {
    auto target = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(target);
    auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::PETRIFY));
    ASSERT_NE(spell, nullptr);
    struct Row {
        int16_t luck;
        int least, most;  // resisted, of 400
    };
    // Of 400 attempts, LUCK 100 should resist half, about 200, and LUCK 200 is held at 90 per
    // cent, about 360. The bounds leave room for chance on both sides. Without luck not a single
    // one may be resisted.
    for (Row const& row : {Row{0, 0, 0}, Row{100, 160, 240}, Row{200, 330, 390}}) {
        SCOPED_TRACE(row.luck);
        // The luck of the previous row has to go first, because the new change is worked out from
        // the base value alone. With a base of 30, a row of 100 adds 70 and a row of 0 takes 30
        // away.
        target->getSpellEffects().clear();
        target->addSpellEffect(SpellID::LUCK, 1000, false,
                               {{AttributeID::LUCK, int16_t(row.luck - target->getBaseAttribute(AttributeID::LUCK))}});
        ASSERT_EQ(target->getAttribute(AttributeID::LUCK), row.luck);
        int resisted = 0;
        for (int i = 0; i < 400; ++i) {
            // Starting without the effect is what makes its absence after the cast mean a
            // resistance. The cast itself answers true in both cases.
            target->removeSpellEffect(SpellID::PETRIFY);
            ASSERT_TRUE(spell->applyToTarget(*hero, 20, target));
            if (!target->hasSpellEffect(SpellID::PETRIFY)) ++resisted;
        }
        EXPECT_GE(resisted, row.least);
        EXPECT_LE(resisted, row.most);
    }
}

// Draining at power 20 takes 2 and up to a fifth of the power more; the drainer gains nothing.
TEST_F(MonsterAbilities, DrainingTakesTwoAndUpToAFifthOfThePowerMore) {
    auto drainer = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(drainer);
    hero->addSpellEffect(SpellID::LUCK, 1000, false, {{AttributeID::MAX_MANA, 50}});
    int least = 1000, most = 0;
    for (int i = 0; i < 40; ++i) {
        // The pool is filled again before each drain, to 50 or to the hero's maximum if that is
        // lower.
        hero->setMana(std::min<int>(50, hero->getAttribute(AttributeID::MAX_MANA)));
        int const before = hero->getMana();
        // The largest drain at power 20 is 2 + 20 / 5 = 6. With at least 7 in the pool, no drain
        // is cut short by an empty one, which would falsify the measured range.
        ASSERT_GE(before, 7);
        ASSERT_TRUE(cast(SpellID::DRAIN_MANA, *drainer, 20));
        least = std::min(least, before - hero->getMana());
        most = std::max(most, before - hero->getMana());
    }
    EXPECT_EQ(least, 2);
    EXPECT_EQ(most, 6);
    hero->setMana(0);
    EXPECT_FALSE(cast(SpellID::DRAIN_MANA, *drainer, 20)) << "nothing to drain";
}

// Nothing tested the entrance, so a hero sent there shared the cell of a
// monster that had walked onto it.
TEST_F(MonsterAbilities, AMonsterOnTheEntranceStepsAsideForTheHeroSentThere) {
    Position2D<short> const entrance = level->getEntrance();
    // The kobold below needs this very cell, so whatever the new level put there is taken off
    // first.
    if (auto const there = level->getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)]) level->removeMonster(*there);
    // The hero starts on the entrance: it is sent there from a step away.
    Position2D<short> const away = besideHero(1);
    auto const caster = place(MonsterID::ICEGIANT, besideHero(3));
    // Both places beside the hero are worked out while it still stands on the entrance. Only then
    // does it step away, which frees the entrance for the kobold.
    hero->setPosition(away, hero->getLevelId());
    auto const kobold = place(MonsterID::KOBOLD, entrance);
    ASSERT_TRUE(kobold && caster);
    ASSERT_NE(away, entrance);
    EXPECT_TRUE(cast(SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE, *caster, 20));
    EXPECT_EQ(hero->getPosition(), entrance);
    Position2D<short> const aside = kobold->getPosition();
    // Distance counts a diagonal step as one: a kobold moved by 2 columns and 1 row is 2 tiles
    // away.
    int const distance = std::max(std::abs(aside.x - entrance.x), std::abs(aside.y - entrance.y));
    EXPECT_GE(distance, 1);
    EXPECT_LE(distance, 4) << "within reach";
    EXPECT_TRUE(level->getTile(aside).isWalkable());
    // The grid and the monster's own position are separate records, and a move has to change both.
    // The hero is not kept in the monster grid, so its cell reads null there.
    EXPECT_EQ(level->getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)], nullptr);
    EXPECT_EQ(level->getMonsterGrid()[size_t(aside.x)][size_t(aside.y)], kobold);
}

// A charmed monster sent to the entrance while the hero stands there lands on
// the nearest free floor, or, with none within reach, is not sent at all; it
// never shares the hero's cell.
TEST_F(MonsterAbilities, ACharmedMonsterSentToTheEntranceNeverLandsOnTheHero) {
    Position2D<short> const entrance = level->getEntrance();
    ASSERT_EQ(hero->getPosition(), entrance);
    // Just out of the entrance's reach, on whichever side of it the level has
    // room (the first level may be as small as 12 tiles), and the caster beside.
    short const size = short(level->getSize());
    // Five columns away is one more than the four tiles searched around the entrance. On a level
    // of 24 with the entrance at column 10, 15 is below 23 and is taken. On one of 12 with the
    // entrance at column 8, 13 is not below 11, so column 3 is used.
    Position2D<short> const from{short(entrance.x + 5 < size - 1 ? entrance.x + 5 : entrance.x - 5), entrance.y};
    Position2D<short> const casterAt{from.x, short(from.y + 1 < size - 1 ? from.y + 1 : from.y - 1)};
    ASSERT_TRUE(level->isInBounds(from) && level->isInBounds(casterAt));
    auto const* spell = dynamic_cast<CreatureTargetSpell const*>(
        SpellProfile::getSpellProfile(SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE));
    ASSERT_NE(spell, nullptr);
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "free floor around the entrance" : "walls all round the entrance");
        clearArena();
        // The first pass logs the teleport message and the second must find none, so the record is
        // emptied between them.
        shown.clear();
        if (!room) {
            // Nothing free within four tiles of the entrance.
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy) {
                    Position2D<short> const p{short(entrance.x + dx), short(entrance.y + dy)};
                    if (p != entrance && level->isInGrid(p.x, p.y)) level->getTile(p) = Tile(bg::BRICKWALL, fg::EMPTY);
                }
        }
        auto const charmed = place(MonsterID::KOBOLD, from);
        auto const caster = place(MonsterID::ICEGIANT, casterAt);
        ASSERT_TRUE(charmed && caster);
        charmed->addSpellEffect(SpellID::STATUS_CHARMED, 100, false, {});
        ASSERT_FALSE(charmed->isHostile());
        caster->addSpellEffect(SpellID::PENETRATION, 100, false, {});  // no resistance roll
        // The answer is true even when the kobold finds no place and stays where it was, so only
        // the position and the log tell the two passes apart.
        EXPECT_TRUE(spell->applyToTarget(*caster, 20, charmed));
        Position2D<short> const landed = charmed->getPosition();
        EXPECT_NE(landed, entrance) << "on the hero's cell";
        EXPECT_EQ(hero->getPosition(), entrance);
        EXPECT_EQ(level->getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)], nullptr);
        EXPECT_EQ(level->getMonsterGrid()[size_t(landed.x)][size_t(landed.y)], charmed);
        if (room) {
            EXPECT_EQ(std::max(std::abs(landed.x - entrance.x), std::abs(landed.y - entrance.y)), 1) << "beside the entrance";
            EXPECT_TRUE(logged("[CHARACTER_TELEPORTED_TO_ENTRANCE]"));
        } else {
            EXPECT_EQ(landed, from) << "not sent";
            EXPECT_FALSE(logged("[CHARACTER_TELEPORTED_TO_ENTRANCE]"));
        }
        // The next pass puts its monsters on the same two cells, so these have to leave the level.
        level->removeMonster(*charmed);
        level->removeMonster(*caster);
    }
}

// A monster's curse lasts power / 2 + 4 turns, doubled for a CURSED hero and
// halved for a BLESSED one.
TEST_F(MonsterAbilities, ACurseLastsHalfThePowerAndFourTurns) {
    struct Row {
        int power;
        std::optional<TraitID::Enum> trait;
        int turns;
    };
    // The half is a whole-number division: power 21 gives 10 + 4 = 14, the same as power 20. The
    // trait acts on the sum, so 14 becomes 28 or 7.
    for (Row const& row : {Row{0, std::nullopt, 4}, Row{20, std::nullopt, 14}, Row{21, std::nullopt, 14},
                           Row{20, TraitID::CURSED, 28}, Row{20, TraitID::BLESSED, 7}}) {
        SCOPED_TRACE(std::to_string(row.power) + (row.trait ? " " + std::string(traitIDNames[*row.trait]) : ""));
        SetUp();
        auto witch = place(MonsterID::ICEGIANT, besideHero(3));
        ASSERT_TRUE(witch);
        if (row.trait) hero->addTrait(*row.trait);
        std::optional<int> turns;
        // A curse the magic resists, or the chicken (a form, not an effect), is drawn again.
        for (int i = 0; i < 20 && !turns; ++i) {
            // Clearing first makes sure that a curse found below was laid by this cast and not by
            // an earlier try.
            hero->getSpellEffects().clear();
            ASSERT_TRUE(cast(SpellID::CURSE, *witch, row.power));
            for (auto const& effect : hero->getSpellEffects()) {
                auto const* profile = SpellProfile::getSpellProfile(effect.getSpellID());
                if (profile && profile->getSchool() == vorrak::ability::SpellSchool::CURSE)
                    turns = effect.getDuration() - 1;  // one more is stored than given
            }
        }
        // Twenty tries without a lasting curse end the test here instead of reading an empty
        // optional.
        ASSERT_TRUE(turns.has_value());
        EXPECT_EQ(*turns, row.turns);
        TearDown();
    }
}

TEST_F(MonsterAbilities, ChargeEndsNextToTheTargetAndFailsFromNextDoor) {
    auto ogre = place(MonsterID::TWO_HEADEDOGRE, besideHero(4));
    ASSERT_TRUE(ogre);
    // The ogre needs a gap to run across. It stops on the tile next to the hero, and from there
    // the second charge is refused.
    EXPECT_TRUE(cast(SpellID::CHARGE, *ogre, 0));
    EXPECT_EQ(ogre->getPosition(), besideHero(1));
    EXPECT_TRUE(logged("[CREATURE_CHARGES]"));
    EXPECT_FALSE(cast(SpellID::CHARGE, *ogre, 0)) << "already adjacent";
}

// A charge at a hero in DEFENSIVE_STANCE ends with the hero's blow and counts
// as not made; at a hero in another stance (DEFENSIVE here) the charger strikes.
TEST_F(MonsterAbilities, AChargeIntoADefensiveStanceIsMetByTheHero) {
    for (auto const stance : {CombatStance::DEFENSIVE_STANCE, CombatStance::DEFENSIVE}) {
        SCOPED_TRACE(int(stance));
        SetUp();
        // Equips the first melee weapon of class 4 that can be created. The stance is set only
        // afterwards, and the assertion checks that the hero really took it.
        for (ItemID id = 1; id < NUMBER_OF_ITEM_KINDS; ++id) {
            auto const& kind = getItemDefinition(id);
            if (kind.getType() != ItemType::MELEE_WEAPON || kind.getProperty(ItemProperty::WEAPON_CLASS) != 4) continue;
            if (auto weapon = createItem(id, 1)) {
                hero->getInventory().equip(weapon, false);
                break;
            }
        }
        hero->setCombatStance(stance);
        ASSERT_EQ(hero->getCombatStance(), stance);
        auto ogre = place(MonsterID::TWO_HEADEDOGRE, besideHero(4));
        ASSERT_TRUE(ogre);
        // Only the answer differs between the stances: false for DEFENSIVE_STANCE, true for
        // DEFENSIVE. The run itself happens in both.
        EXPECT_EQ(cast(SpellID::CHARGE, *ogre, 0), stance != CombatStance::DEFENSIVE_STANCE);
        EXPECT_EQ(ogre->getPosition(), besideHero(1)) << "the charger has run up all the same";
        TearDown();
    }
}

// A web takes only on dry, solid ground: never on a hero in water or on lava.
// Nor does it take where something already lies on the ground (bones, a
// trap): what lies there stays.
TEST_F(MonsterAbilities, AWebNeverTakesOnWaterOrLava) {
    auto spider = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(spider);
    for (uint8_t ground : {uint8_t(bg::WATER), uint8_t(bg::LAVA_1)}) {
        SCOPED_TRACE(int(ground));
        level->getTile(hero->getPosition()) = Tile(ground, fg::EMPTY);
        ASSERT_TRUE(level->getTile(hero->getPosition()).hasFlag(TileFlag::WATER | TileFlag::LAVA));
        EXPECT_FALSE(cast(SpellID::WEB, *spider, 0));
        EXPECT_EQ(level->getTile(hero->getPosition()).foreground, fg::EMPTY);
    }
    for (uint8_t object : {uint8_t(fg::BONES_0), uint8_t(fg::TRAP_AXE)}) {
        SCOPED_TRACE(int(object));
        level->getTile(hero->getPosition()) = Tile(bg::FLOOR_DIRT, object);
        // Empties the record of particles, so the check below speaks of this cast alone.
        shown.clear();
        EXPECT_FALSE(cast(SpellID::WEB, *spider, 0));
        EXPECT_EQ(level->getTile(hero->getPosition()).foreground, object);
        EXPECT_TRUE(shown.particles.empty()) << "no web flies";
    }
    // The counter-check: the same caster and hero, now on dry and empty ground. It shows that the
    // refusals above came from the tile and not from the caster.
    level->getTile(hero->getPosition()) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    EXPECT_TRUE(cast(SpellID::WEB, *spider, 0));
    EXPECT_EQ(level->getTile(hero->getPosition()).foreground, fg::WEB);
}

// The perk MYTHS_OF_THE_MEDUSA adds 30 to a hero's resistance to petrification:
// without luck, 30 of 100 attempts are resisted.
TEST_F(MonsterAbilities, TheMythsOfTheMedusaResistAThirdOfThePetrifications) {
    auto gorgon = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(gorgon);
    // Takes away exactly the luck the hero has, for instance -30 for a luck of 30. Half of zero
    // luck adds nothing, so the perk is the only source of resistance left.
    hero->addSpellEffect(SpellID::LUCK, 1000, false,
                         {{AttributeID::LUCK, int16_t(-hero->getAttribute(AttributeID::LUCK))}});
    ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), 0);
    ASSERT_TRUE(hero->learnPerk(PerkID::MYTHS_OF_THE_MEDUSA, false));
    int resisted = 0;
    for (int i = 0; i < 600; ++i) {
        hero->removeSpellEffect(SpellID::PETRIFY);
        ASSERT_TRUE(cast(SpellID::PETRIFY, *gorgon, 20));
        if (!hero->hasSpellEffect(SpellID::PETRIFY)) ++resisted;
    }
    EXPECT_GE(resisted, 145);  // 180 expected; 120 with 20 and 240 with 40
    EXPECT_LE(resisted, 215);
}

TEST_F(MonsterAbilities, SummonCallsAMonsterOfAtMostTheCallersLevelOntoAFreeTile) {
    auto caller = place(MonsterID::DARKWOLF, besideHero(4));
    ASSERT_TRUE(caller);
    // Summoning aims at a tile, not a creature, so the fixture's cast cannot be used and the
    // effect is called directly.
    auto const* spell = dynamic_cast<TileTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::SUMMON_MONSTER));
    ASSERT_NE(spell, nullptr);
    Position2D<short> const free = besideHero(2);
    for (int i = 0; i < 5; ++i) {
        // Each round needs the tile free again, so the monster called in the round before is
        // removed. Five rounds give more than one called monster to hold against the caller's
        // level.
        if (auto called = level->getMonsterGrid()[free.x][free.y]) level->removeMonster(*called);
        ASSERT_TRUE(spell->effect(*caller, 0, free));
        auto called = level->getMonsterGrid()[free.x][free.y];
        ASSERT_TRUE(called);
        EXPECT_LE(called->getLevel(), caller->getLevel());
    }
    // A taken tile gets no second monster.
    auto const before = level->getMonsterGrid()[free.x][free.y];
    // The spell answers true although nobody comes, so the unchanged occupant is the only proof.
    EXPECT_TRUE(spell->effect(*caller, 0, free));
    EXPECT_EQ(level->getMonsterGrid()[free.x][free.y], before);
}

TEST_F(MonsterAbilities, DeathGazeCastByAHeroKillsAMonsterAtOnce) {
    auto victim = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(victim);
    auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::DEATH_GAZE));
    ASSERT_NE(spell, nullptr);
    // Against a monster the gaze kills in the call itself, while against the hero it only asks for
    // a screen and leaves the hero alive.
    EXPECT_TRUE(spell->applyToTarget(*hero, 0, victim));
    EXPECT_FALSE(victim->isAlive());
}

// The monster's own turn: a use at range that used to fall back to nothing.
TEST_F(MonsterAbilities, MonstersUseTheirAbilitiesInTheirTurn) {
    struct Case {
        MonsterID::Enum monster;
        std::function<bool(MonsterAbilities&, vorrak::Creatures::Monster&)> happened;
    };
    // Written afresh before each turn and read by the cases through their references, so a case
    // compares the state just before a turn with the state just after it.
    int hitPoints = 0;
    size_t screens = 0;
    size_t monsters = 0;
    auto const hurt = [&](MonsterAbilities& t, vorrak::Creatures::Monster&) {
        return t.hero->getHitPoints() < hitPoints;
    };
    Case const cases[] = {
        {MonsterID::HYDRA, hurt},
        {MonsterID::REDDRAGON, hurt},
        {MonsterID::ORC_ARCHER, hurt},
        {MonsterID::LICHLORD,
         [&](MonsterAbilities&, vorrak::Creatures::Monster&) {
             return vorrak::ability::skillScreenRequestCount() > screens;
         }},
        {MonsterID::LICHLORD,
         [&](MonsterAbilities& t, vorrak::Creatures::Monster&) {
             size_t count = 0;
             for (auto const& creature : t.level->getAllCreatures()) {
                 // The bool adds 1 for a living monster and 0 otherwise. The caller is counted
                 // before and after alike, so only a newcomer raises the number.
                 count += creature->getType() == GameObject::MONSTER && creature->isAlive();
             }
             return count > monsters;
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(vorrak::Creatures::MonsterProfile::get(c.monster).getName());
        SetUp();
        auto monster = place(c.monster, besideHero(3));
        ASSERT_TRUE(monster);
        bool happened = false;
        // A monster need not use the wanted ability in a given turn, so it gets up to eighty and
        // stops at the first that shows it. The lich lord appears twice in the table, once for the
        // gaze and once for the summons.
        for (int turn = 0; turn < 80 && !happened; ++turn) {
            // Full health and no effects before each turn keep earlier turns from wearing the hero
            // down or deciding the comparison.
            hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
            hero->getSpellEffects().clear();
            hitPoints = hero->getHitPoints();
            screens = vorrak::ability::skillScreenRequestCount();
            monsters = 0;
            for (auto const& creature : level->getAllCreatures()) {
                monsters += creature->getType() == GameObject::MONSTER && creature->isAlive();
            }
            monster->actOnTarget(*hero);
            happened = c.happened(*this, *monster);
        }
        EXPECT_TRUE(happened);
        // Lost hit points alone could come from an ordinary blow, so the message is asked for as
        // well.
        EXPECT_TRUE(logged("[CREATURE_USES_ABILITY]")) << "the log names the ability used";
        TearDown();
    }
}

}  // namespace
