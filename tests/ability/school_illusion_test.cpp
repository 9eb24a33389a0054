// The Illusion school cast by a hero through the running game: one row per
// spell on a fresh seeded game; then telekinesis's push (which stays inside the
// level), the wisps' limit and the thresholds of Midas's touch.
#include <functional>

#include "ability/school_illusion.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "school_fixture.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::SummonedCreature;
using vorrak::Creatures::SummonType;
using S = SpellID;

namespace {

// Fixture shared by the tests below. It adds only a count of wisps; the hero, the level and the
// casting helpers come from its base.
class IllusionSchool : public EarthSchoolTest {
protected:
    // Scans the whole SIZE x SIZE grid, so a wisp counts wherever it stands. The test is an
    // inclusive range over foreground ids, which relies on the wisp kinds lying side by side from
    // WISP_LIGHT_BLUE to WISP_LIGHT_YELLOW.
    int wisps() {
        int count = 0;
        for (short x = 0; x < SIZE; ++x) {
            for (short y = 0; y < SIZE; ++y) count += tile({x, y}).foreground >= fg::WISP_LIGHT_BLUE && tile({x, y}).foreground <= fg::WISP_LIGHT_YELLOW;
        }
        return count;
    }
};

// One spell of the table test. The closures capture that test's locals by reference, so a row must
// not outlive the test.
struct IllusionRow {
    S::Enum spell;
    // Prepares the fresh level and returns the tile to aim at; it has to run after startGame and
    // before the cast.
    std::function<Position2D<short>()> setUp;
    // Runs after the cast and may read what setUp left in the shared locals.
    std::function<void()> check;
};

TEST_F(IllusionSchool, EverySpellChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    // Written by the ogre helper during setUp and read again in check. A row that places no ogre
    // still sees the one of an earlier row, so its check must not use foe or before.
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    int before = 0;
    // Returns the position it was given so that a row can place its enemy and name its target in
    // one expression. The hit points are noted before the cast, for the telekinesis row to compare
    // with.
    auto ogre = [&](Position2D<short> p) {
        foe = monster(MonsterID::TWO_HEADEDOGRE, p);
        before = foe->getHitPoints();
        return p;
    };
    // The spell is captured by value because the parameter is gone by the time the returned
    // closure runs; hero is looked up only then, in the game the row started.
    auto lasts = [&](S::Enum spell) { return [&, spell] { EXPECT_TRUE(hero->hasSpellEffect(spell)); }; };
    std::vector<IllusionRow> const rows{
        {S::BLIND, [&] { return ogre(FAR_EAST); },
         [&] {
             EXPECT_TRUE(foe->hasSpellEffect(S::BLIND));
             EXPECT_EQ(shown.sounds.back(), SOUND_CHAOS);
         }},
        {S::WILL_O_WISPS, [&] { return SOUTH; },
         [&] {
             EXPECT_GE(tile(SOUTH).foreground, fg::WISP_LIGHT_BLUE);
             EXPECT_LE(tile(SOUTH).foreground, fg::WISP_LIGHT_YELLOW);
         }},
        {S::ILLUSION, [&] { return HOME; }, lasts(S::ILLUSION)},
        {S::SLEEP, [&] { return ogre(FAR_EAST); },
         [&] {
             EXPECT_TRUE(foe->hasSpellEffect(S::SLEEP));
             EXPECT_EQ(shown.messages.back().text, vorrak::formatTranslated("[CREATURE_FELL_ASLEEP]", foe->getName()));
         }},
        {S::TELEKINESIS, [&] { return ogre(SOUTH); },
         [&] {
             EXPECT_LT(foe->getHitPoints(), before);
             EXPECT_EQ(foe->getPosition(), (Position2D<short>{10, 22})) << "hurled to the last free tile before the wall";
         }},
        {S::INVISIBILITY, [&] { return HOME; }, [&] { EXPECT_TRUE(hero->isInvisible()); }},
        {S::CONFUSION, [&] { return ogre(FAR_EAST); }, [&] { EXPECT_TRUE(foe->hasSpellEffect(S::CONFUSION)); }},
        {S::COUNTERSPELL, [&] { return HOME; }, lasts(S::COUNTERSPELL)},
        {S::VANISH, [&] { return HOME; },
         [&] {
             // The landing tile is not fixed by the rule, so the row checks only what must hold of
             // it: it is not the starting tile and its background is floor.
             EXPECT_NE(hero->getPosition(), HOME);
             EXPECT_EQ(tile(hero->getPosition()).background, FLOOR);
             // The hero starts with 20 blue crystals, and the cast uses one.
             EXPECT_EQ(hero->findItemById(ItemKind::CRYSTAL_BLUE)->getCount(), 19);
         }},
        {S::NIGHTMARE,
         [&] {
             // The enemy must be asleep before the cast: nightmare is refused on one that is
             // awake, as RefusalsCostNothing shows.
             ogre(FAR_EAST);
             foe->fallAsleep(true);
             return FAR_EAST;
         },
         [&] {
             EXPECT_FALSE(foe->isAlive());
             EXPECT_EQ(shows(), "17 deathcry.ogg");
         }},
        {S::TRANSMUTATION, [&] { tile(SOUTH).foreground = fg::SANCTUM; return SOUTH; },
         [&] { EXPECT_EQ(tile(SOUTH).foreground, fg::PENTAGRAM); }},
        {S::MASS_CONFUSION, [&] { return ogre({15, 15}); }, [&] { EXPECT_TRUE(foe->hasSpellEffect(S::CONFUSION)); }},
        {S::MIDAS_TOUCH, [&] { return ogre(EAST); },
         [&] {
             EXPECT_FALSE(foe->isAlive());
             bool small = false;
             // One small pile among the items on the tile is enough, so whatever else lies there
             // does not disturb the check.
             for (auto const& item : level().getItemsAt(EAST)) small = small || item->getId() == ItemKind::COINS_SMALL;
             EXPECT_TRUE(small) << "below power 61 the pile is always small";
         }},
        {S::CONJURE_DJINNI, [&] { tile(SOUTH).foreground = fg::PENTAGRAM; return SOUTH; },
         [&] {
             bool djinni = false;
             // The djinni is looked for among the playable characters, where the hero stands too;
             // the cast to SummonedCreature gives null for members of other types, hence the test
             // of summoned before its use.
             for (auto const& member : game().getPlayableCharacters()) {
                 auto summoned = std::dynamic_pointer_cast<SummonedCreature>(member);
                 djinni = djinni || (summoned && summoned->getSummonType() == SummonType::DJINN &&
                                     summoned->getPosition() == SOUTH);
             }
             EXPECT_TRUE(djinni);
             EXPECT_EQ(tile(SOUTH).foreground, fg::PENTAGRAM) << "the pentagram stays";
         }},
    };
    // Keeps a row from being dropped unnoticed; a spell added to the table needs this number
    // raised.
    ASSERT_EQ(rows.size(), 14u);
    for (IllusionRow const& row : rows) {
        startGame(SEED);
        // Cleared after the start of the game, so that the last sound and message a check reads
        // come from the row itself.
        shown.clear();
        SCOPED_TRACE(SpellProfile::getSpellProfile(row.spell)->getName());
        EXPECT_EQ(SpellProfile::getSpellProfile(row.spell)->getSchool(), vorrak::ability::SpellSchool::ILLUSION);
        Position2D<short> const target = row.setUp();
        cast(row.spell, target);
        // A refused cast leaves the mana alone, so this tells a cast that was turned down from one
        // that went through with the wrong effect.
        EXPECT_TRUE(paidFor(row.spell)) << "the cast took place";
        row.check();
    }
}

// The turns and modifiers of each lasting spell at an exact power, on the hero
// or on a plain monster at FAR_EAST.
TEST_F(IllusionSchool, DurationsAndBonusesFollowThePower) {
    // The expected turns are written out as figures, not computed, and the powers divide evenly:
    // 12 / 3 + 5 is 9 for ILLUSION, with no rounding involved.
    struct Case {
        S::Enum spell;
        int power;
        bool onFoe;
        int turns;
        std::vector<std::pair<AttributeID::Enum, int>> bonuses;
    };
    std::vector<Case> const cases{
        {S::ILLUSION, 12, false, 9, {{AttributeID::DODGE_CHANCE, 50}}},                                // power / 3 + 5
        {S::INVISIBILITY, 10, false, 5, {{AttributeID::DODGE_CHANCE, 50}, {AttributeID::ATTACK, 30}}},  // power / 5 + 3
        {S::COUNTERSPELL, 10, false, 5, {}},                                                           // power / 5 + 3
        {S::BLIND, 10, true, 8, {}},                                                                   // power / 2 + 3
        {S::CONFUSION, 12, true, 7, {}},                                                               // power / 3 + 3
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(c.spell)->getName());
        startGame(SEED);
        auto const foe = plainMonster(FAR_EAST);
        // The cast to the base type gives both branches of the conditional a common type, so
        // bearer refers to the creature itself and shows the effects of later casts.
        vorrak::Creatures::Creature const& bearer = c.onFoe ? static_cast<vorrak::Creatures::Creature&>(*foe) : *hero;
        ASSERT_TRUE(castAt(c.spell, c.power, c.onFoe ? FAR_EAST : HOME));
        EXPECT_EQ(turnsOf(bearer, c.spell), c.turns);
        for (auto const& [attribute, bonus] : c.bonuses) EXPECT_EQ(bonusOf(bearer, c.spell, attribute), bonus);
        // The same cast again on the same enemy: 7 turns and 7 more make 14.
        if (c.spell == S::CONFUSION) {
            ASSERT_TRUE(castAt(c.spell, c.power, FAR_EAST));
            EXPECT_EQ(turnsOf(bearer, c.spell), 2 * c.turns) << "a second confusion adds its turns";
        }
    }

    // MASS_CONFUSION reaches power / 10 + 5 tiles on each axis.
    startGame(SEED);
    // At power 0 the reach is 0 / 10 + 5, that is 5 tiles. With the hero at x 10, x 15 is just
    // inside and x 16 just outside, although its dy of 2 would be within reach. The turns follow
    // confusion's rule, 0 / 3 + 3.
    auto const reached = plainMonster({15, 10});  // dx = 5
    auto const beyond = plainMonster({16, 12});   // dx = 6
    ASSERT_TRUE(castAt(S::MASS_CONFUSION, 0));
    EXPECT_EQ(turnsOf(*reached, S::CONFUSION), 3);
    EXPECT_FALSE(beyond->hasSpellEffect(S::CONFUSION));

    // TELEKINESIS hurts for power / 5 + U[1, 5] before the push.
    startGame(SEED);
    auto const pushed = plainMonster(SOUTH);
    int const full = pushed->getHitPoints();
    // At power 20 the damage is 20 / 5 plus 1 to 5, so the lowest is 5 and the highest 9; both
    // ends must turn up.
    EXPECT_EQ(spread(40,
                     [&] {
                         // The cast before this one has pushed the monster away and hurt it.
                         // Without putting back both its place and its hit points, the next cast
                         // would miss it or the damage would add up.
                         pushed->setPosition(SOUTH, 1);
                         pushed->setHitPoints(full);
                         EXPECT_TRUE(castAt(S::TELEKINESIS, 20, SOUTH));
                         return full - pushed->getHitPoints();
                     }),
              std::make_pair(5, 9));
}

// A run of refused casts in one game, with mana and energy checked once at the end, so a charge by
// one of the six shows up there.
TEST_F(IllusionSchool, RefusalsCostNothing) {
    auto awake = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
    cast(S::NIGHTMARE, FAR_EAST);
    EXPECT_TRUE(awake->isAlive());
    // A tree blocks the way but not the sight: the aim allows it, the force refuses it.
    tile(EAST).foreground = fg::OAK_TREE;
    // Drops what the refused nightmare may have told, so the message and sound below belong to
    // telekinesis.
    shown.clear();
    cast(S::TELEKINESIS, EAST);
    EXPECT_TRUE(logged(vorrak::Creatures::translate("[SPELL_INVALID_TARGET]")));
    // Stops the test here when no sound was played, since back() on an empty list is undefined.
    ASSERT_FALSE(shown.sounds.empty());
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    tile(EAST).foreground = fg::EMPTY;
    tile(SOUTH).foreground = fg::CLOSED_DOOR;
    // The closed door serves three refusals: it leaves no room for a wisp, is neither sanctum nor
    // pentagram to transmute, and is no pentagram to conjure a djinni on.
    cast(S::WILL_O_WISPS, SOUTH);
    cast(S::TRANSMUTATION, SOUTH);
    cast(S::CONJURE_DJINNI, SOUTH);
    tile({10, 12}).background = WALL;
    cast(S::TELEKINESIS, {10, 12});
    EXPECT_EQ(hero->getMana(), 200);
    EXPECT_EQ(hero->getEnergy(), 35);
    EXPECT_EQ(tile(SOUTH).foreground, fg::CLOSED_DOOR);
}

// The push scans from the enemy away from the caster, passes over other
// creatures and stops before walls; on a wrapping level it goes across the
// seam and never leaves the tile grid.
TEST_F(IllusionSchool, TelekinesisPushesWithinTheLevel) {
    // The effect is called directly with power 0, which keeps the damage to 1 to 5 and lets the
    // test name tiles far from the hero.
    auto const* spell = dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(S::TELEKINESIS));
    ASSERT_TRUE(spell);
    // Before a wall the enemy stays.
    tile({13, 10}).background = WALL;
    auto stuck = monster(MonsterID::TWO_HEADEDOGRE, {12, 10});
    // A push that finds no free tile still counts as a success.
    EXPECT_TRUE(spell->effect(*hero, 0, {12, 10}));
    EXPECT_EQ(stuck->getPosition(), (Position2D<short>{12, 10}));

    // Over a corridor of goblins to the farthest free tile before the wall;
    // the goblin it passes over stays where it stands.
    startGame(SEED);
    auto pushed = monster(MonsterID::TWO_HEADEDOGRE, {10, 12});
    auto const passed = monster(MonsterID::GOBLIN, {10, 14});
    // This goblin stands on the last free tile before the wall, y 22, so the farthest free one is
    // y 21.
    monster(MonsterID::GOBLIN, {10, 22});
    EXPECT_TRUE(spell->effect(*hero, 0, {10, 12}));
    EXPECT_EQ(pushed->getPosition(), (Position2D<short>{10, 21}));
    EXPECT_EQ(passed->getPosition(), (Position2D<short>{10, 14}));

    // A wrapping level of floor: 30 tiles from (10, 20) downwards run across the seam.
    startGame(SEED, true);
    auto across = monster(MonsterID::TWO_HEADEDOGRE, {10, 20});
    EXPECT_TRUE(spell->effect(*hero, 0, {10, 20}));
    EXPECT_TRUE(level().isInGrid(across->getX(), across->getY()));
    // The 30 tiles include the enemy's own, so the last lies 29 further on: y 20 + 29 is 49,
    // brought back into the grid modulo SIZE.
    EXPECT_EQ(across->getPosition(), (Position2D<short>{10, short((20 + 29) % SIZE)}));
    // The monster grid, indexed by x and then y, must agree with the creature's own position; a
    // push that changed only one of them would fail here.
    EXPECT_EQ(level().getMonsterGrid()[across->getX()][across->getY()], across);
}

// With no creature on the tile the spell acts on what is there: it returns true when it picked up
// an item and false for stairs.
TEST_F(IllusionSchool, TelekinesisOnAnEmptyTileWorksItLikeTheCastersHand) {
    // What lies there comes to hand, as if the hero had stepped there and taken it.
    level().addItem(SOUTH, createItem(ItemKind::CRYSTAL_BLUE, 1));
    auto const* spell = dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(S::TELEKINESIS));
    EXPECT_TRUE(spell->effect(*hero, 0, SOUTH));
    EXPECT_TRUE(level().getItemsAt(SOUTH).empty());
    // The picked-up crystal joins the 20 the hero carries.
    EXPECT_EQ(hero->findItemById(ItemKind::CRYSTAL_BLUE)->getCount(), 21);
    // Stairs do not take the caster anywhere.
    tile(SOUTH).foreground = fg::STAIRS_DOWN;
    EXPECT_FALSE(spell->effect(*hero, 0, SOUTH));
    EXPECT_EQ(hero->getLevelId(), 1);
}

TEST_F(IllusionSchool, NeverMoreThanThreeWisps) {
    auto const* spell = dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(S::WILL_O_WISPS));
    // Casts on seven different tiles, x 5 to 11. The expected count is 1, 2, 3 and then stays 3,
    // while the casts past the third still report success.
    for (short x = 5; x < 12; ++x) {
        EXPECT_TRUE(spell->effect(*hero, 0, {x, 15}));
        EXPECT_EQ(wisps(), std::min(3, x - 4));
    }
}

TEST_F(IllusionSchool, MidasThresholds) {
    auto const* spell = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::MIDAS_TOUCH));
    // Kills a fresh snail at an exact power and returns the kind of coins it left, or 0 if there
    // were none. It empties the tile afterwards, so one call's coins are not read by the next. The
    // range test relies on the three coin ids being in order without a gap.
    auto pileAt = [&](int power) {
        auto snail = monster(MonsterID::GIANTSNAIL, EAST);
        spell->applyEffect(*hero, power, *snail);
        ItemID id = 0;
        for (auto const& item : level().getItemsAt(EAST)) {
            if (item->getId() >= ItemKind::COINS_SMALL && item->getId() <= ItemKind::COINS_LARGE) id = item->getId();
            level().removeItem(item);
        }
        return id;
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pileAt(60), ItemKind::COINS_SMALL);
    for (int i = 0; i < 40; ++i) EXPECT_NE(pileAt(68), ItemKind::COINS_LARGE) << "large piles from power 69";
    // The large pile's bound is 3 x 102 - 206, that is 100, which the highest roll still meets, so
    // chance plays no part from here on.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pileAt(102), ItemKind::COINS_LARGE);
    // At 75 the bounds are 19 for large and 44 for medium, which leaves room for all three kinds;
    // with this many draws each is expected to appear.
    std::set<ItemID> seen;
    for (int i = 0; i < 60; ++i) seen.insert(pileAt(75));
    EXPECT_EQ(seen, (std::set<ItemID>{ItemKind::COINS_SMALL, ItemKind::COINS_MEDIUM, ItemKind::COINS_LARGE}));
}

// Checks the rule without a game or random numbers. The first roll gives a medium pile up to 3 x
// power - 181, the second a large one up to 3 x power - 206, and otherwise the pile is small. When
// both rolls are within their bounds the large pile wins: at 102 the bounds are 125 and 100, and
// rolls of 100 and 100 give large.
TEST(MidasPile, EachPileFromItsRollAtAndBesideItsBound) {
    using vorrak::ability::midasPile;
    struct Row {
        int power, first, second;
        ItemID pile;
    };
    Row const rows[] = {
        {60, 1, 1, ItemKind::COINS_SMALL},     // 3 x 60 - 181 is -1: no roll is that low
        {61, 2, 100, ItemKind::COINS_MEDIUM},  // the first roll at its bound, 2
        {61, 3, 100, ItemKind::COINS_SMALL},   // and one above it
        {68, 1, 1, ItemKind::COINS_MEDIUM},    // 3 x 68 - 206 is -2: no large pile yet
        {69, 100, 1, ItemKind::COINS_LARGE},   // the second roll at its bound, 1
        {69, 100, 2, ItemKind::COINS_SMALL},   // one above it, and a first roll too high
        {69, 26, 2, ItemKind::COINS_MEDIUM},   // the first roll's bound at 69, 26
        {69, 27, 2, ItemKind::COINS_SMALL},
        {75, 100, 19, ItemKind::COINS_LARGE},  // the large pile wins over the medium one
        {102, 100, 100, ItemKind::COINS_LARGE},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(midasPile(row.power, row.first, row.second), row.pile)
            << "power " << row.power << ", rolls " << row.first << " and " << row.second;
    }
}

// The second cast works on the result of the first, so the tile is deliberately not reset between
// them.
TEST_F(IllusionSchool, TransmutationTurnsASanctumIntoAPentagramAndBack) {
    tile(SOUTH).foreground = fg::SANCTUM;
    EXPECT_TRUE(castAt(S::TRANSMUTATION, 0, SOUTH));
    EXPECT_EQ(tile(SOUTH).foreground, fg::PENTAGRAM);
    EXPECT_TRUE(castAt(S::TRANSMUTATION, 0, SOUTH));
    EXPECT_EQ(tile(SOUTH).foreground, fg::SANCTUM);
}

TEST_F(IllusionSchool, TheSameSeedSavesTheSameBytes) {
    // Starts its own game from the seed, so both runs begin alike. The casts include spells with
    // random results, such as telekinesis's damage and the vanishing hero's new place, so a draw
    // that did not come from the seed could show up in the saved bytes.
    auto play = [&] {
        startGame(SEED);
        cast(S::WILL_O_WISPS, SOUTH);
        monster(MonsterID::TWO_HEADEDOGRE, {10, 12});
        cast(S::TELEKINESIS, {10, 12});
        monster(MonsterID::TWO_HEADEDOGRE, EAST);
        cast(S::MIDAS_TOUCH, EAST);
        cast(S::VANISH);
        return saveBytes();
    };
    std::string const first = play();
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // saves.
    EXPECT_TRUE(play() == first) << "the second game saved other bytes";
}

}  // namespace
}  // namespace vorrak::testing
