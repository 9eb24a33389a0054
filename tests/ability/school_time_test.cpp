// The Time school cast by a hero through the running game: one row per spell
// on a fresh seeded game; then the rift kept in the save and its monsters
// coming back, teleport's range across a wrapping level, time stop holding the
// turn, the alternate timeline and the portal into the demi-plane.
#include <functional>

#include "engine/sound_ids.h"
#include "school_fixture.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

namespace vorrak::testing {
using S = SpellID;

namespace {

class TimeSchool : public EarthSchoolTest {};

struct TimeRow {
    S::Enum spell;
    std::function<Position2D<short>()> setUp;
    std::function<void()> check;
};

TEST_F(TimeSchool, EverySpellChangesWhatItShould) {
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    int before = 0;
    Level const* old = nullptr;
    auto ogre = [&](Position2D<short> p) {
        foe = monster(MonsterID::TWO_HEADEDOGRE, p);
        before = foe->getHitPoints();
        return p;
    };
    auto lasts = [&](S::Enum spell) { return [&, spell] { EXPECT_TRUE(hero->hasSpellEffect(spell)); }; };
    std::vector<TimeRow> const rows{
        {S::FUTURE_SIGHT, [&] { return HOME; }, lasts(S::FUTURE_SIGHT)},
        {S::CHRONO_SHIELD, [&] { return HOME; }, lasts(S::CHRONO_SHIELD)},
        {S::HASTE, [&] { return HOME; },
         [&] {
             auto const& effects = hero->getSpellEffects();
             auto const haste = std::find(effects.begin(), effects.end(), S::HASTE);
             ASSERT_NE(haste, effects.end());
             EXPECT_GE(haste->getAttributeModifier(AttributeID::MAX_ENERGY), 40);
             EXPECT_EQ(haste->getAttributeModifier(AttributeID::DODGE_CHANCE), 20);
         }},
        {S::TELEPORT_SHIELD, [&] { return HOME; }, lasts(S::TELEPORT_SHIELD)},
        {S::DIMENSIONAL_SWAP, [&] { return ogre(FAR_EAST); },
         [&] {
             EXPECT_EQ(hero->getPosition(), FAR_EAST);
             EXPECT_EQ(foe->getPosition(), HOME);
             EXPECT_EQ(level().getMonsterGrid()[HOME.x][HOME.y], foe);
             EXPECT_FALSE(level().getMonsterGrid()[FAR_EAST.x][FAR_EAST.y]);
         }},
        {S::BALANCE,
         [&] {
             hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH) - 20);
             foe = monster(MonsterID::STONEGOLEM, FAR_EAST);
             before = foe->getHitPoints();
             return FAR_EAST;
         },
         [&] { EXPECT_EQ(foe->getHitPoints(), before - 42) << "2 x 20 missing + 2, true damage"; }},
        {S::STASIS, [&] { return ogre(FAR_EAST); },
         [&] {
             int const turns = foe->getSpellEffectDuration(S::STASIS);
             EXPECT_GE(turns, 3 + 1);
             EXPECT_LE(turns, 3 + 60 / 20 + 1 + 1);
         }},
        {S::TEMPORAL_RIFT, [&] { return ogre(FAR_EAST); },
         [&] {
             EXPECT_FALSE(level().getMonsterGrid()[FAR_EAST.x][FAR_EAST.y]);
             ASSERT_EQ(game().getTemporalRiftMonsters().size(), 1u);
             EXPECT_EQ(game().getTemporalRiftMonsters()[0], foe);
             EXPECT_TRUE(foe->isAlive());
         }},
        {S::TELEPORT, [&] { return Position2D<short>{12, 11}; },
         [&] {
             EXPECT_EQ(hero->getPosition(), (Position2D<short>{12, 11}));
             EXPECT_EQ(hero->findItemById(ItemKind::CRYSTAL_BLUE)->getCount(), 19);
         }},
        {S::TIME_STOP, [&] { return HOME; }, lasts(S::TIME_STOP)},
        {S::ETHERALNESS, [&] { return HOME; },
         [&] {
             EXPECT_TRUE(hero->hasSpellEffect(S::ETHERALNESS));
             hero->mana = 200;
             vorrak::GUI::HudGame::getCurrent()->prepareSpell(*hero, S::ETHERALNESS);
             EXPECT_FALSE(hero->getPreparedSpell()) << "once per level";
         }},
        {S::ALTERNATE_TIMELINE, [&] { old = &level(); return HOME; },
         [&] {
             EXPECT_NE(&level(), old) << "a new level in the old one's place";
             EXPECT_EQ(level().getDungeonKind(), vorrak::dungeon::MAZEHOLD);
             EXPECT_EQ(hero->getPosition(), level().getEntrance());
         }},
        {S::DEMI_PLANE, [&] { return SOUTH; },
         [&] {
             EXPECT_EQ(tile(SOUTH).foreground, fg::PORTAL_DEMI_PLANE);
             EXPECT_EQ(tile(SOUTH).state, 0);
         }},
    };
    ASSERT_EQ(rows.size(), 13u);
    for (TimeRow const& row : rows) {
        startGame(SEED);
        shown.clear();
        SCOPED_TRACE(SpellProfile::getSpellProfile(row.spell)->getName());
        EXPECT_EQ(SpellProfile::getSpellProfile(row.spell)->getSchool(), vorrak::ability::SpellSchool::TIME_MAGIC);
        Position2D<short> const target = row.setUp();
        cast(row.spell, target);
        EXPECT_TRUE(paidFor(row.spell)) << "the cast took place";
        row.check();
    }
}

// The turns and the modifiers of each lasting spell at an exact power.
TEST_F(TimeSchool, DurationsAndBonusesFollowThePower) {
    struct Case {
        S::Enum spell;
        int power;
        int turns;
        std::vector<std::pair<AttributeID::Enum, int>> bonuses;
        int pauseMs = -1;  // the one pause of the cast, -1 where not checked
    };
    std::vector<Case> const cases{
        {S::FUTURE_SIGHT, 10, 15, {}, 250},   // power + 5
        {S::CHRONO_SHIELD, 10, 6, {}, 0},     // power / 3 + 3, no pause
        {S::HASTE, 10, 9, {{AttributeID::MAX_ENERGY, 10}, {AttributeID::DODGE_CHANCE, 20}}, 500},
        {S::TELEPORT_SHIELD, 10, 9, {}, 500},  // power / 2 + 4
        {S::ETHERALNESS, 25, 3, {}},           // power / 10 + 1
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(c.spell)->getName());
        startGame(SEED);
        shown.clear();
        ASSERT_TRUE(castAt(c.spell, c.power));
        EXPECT_EQ(turnsOf(*hero, c.spell), c.turns);
        for (auto const& [attribute, bonus] : c.bonuses) EXPECT_EQ(bonusOf(*hero, c.spell, attribute), bonus);
        if (c.pauseMs == 0) {
            EXPECT_TRUE(shown.pauses.empty());
        } else if (c.pauseMs > 0) {
            EXPECT_EQ(shown.pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(c.pauseMs)}));
        }
    }

    // TIME_STOP lasts U[1, 4] + power / 25 turns, STASIS 3 + U[0, power / 20 + 1]: seeded casts show each range whole.
    struct Roll {
        S::Enum spell;
        int power;
        std::pair<int, int> range;
    };
    for (Roll const& r : {Roll{S::TIME_STOP, 0, {1, 4}}, Roll{S::TIME_STOP, 100, {5, 8}}, Roll{S::STASIS, 0, {3, 4}},
                          Roll{S::STASIS, 40, {3, 6}}}) {
        SCOPED_TRACE(::testing::Message() << SpellProfile::getSpellProfile(r.spell)->getName() << " at " << r.power);
        startGame(SEED);
        auto const foe = plainMonster(FAR_EAST);
        vorrak::Creatures::Creature& bearer = r.spell == S::STASIS ? static_cast<vorrak::Creatures::Creature&>(*foe) : *hero;
        EXPECT_EQ(spread(40,
                         [&] {
                             bearer.removeSpellEffect(r.spell);
                             EXPECT_TRUE(castAt(r.spell, r.power, bearer.getPosition()));
                             return turnsOf(bearer, r.spell);
                         }),
                  r.range);
        if (r.spell == S::STASIS) {
            EXPECT_EQ(bonusOf(*foe, S::STASIS, AttributeID::DODGE_CHANCE), -100);
        }
    }
}

TEST_F(TimeSchool, RefusalsCostNothingButAWallHurts) {
    // Teleport into a wall: U[4, 8] true damage, no cast; seeded tries show the range whole.
    tile({10, 12}).background = WALL;
    EXPECT_EQ(spread(40,
                     [&] {
                         hero->setHitPoints(100);
                         cast(S::TELEPORT, {10, 12});
                         return 100 - hero->getHitPoints();
                     }),
              std::make_pair(4, 8));
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(hero->getMana(), 200);
    // An unexplored room is no destination either, though it does not block.
    tile({11, 12}).background = bg::UNKNOWN_ROOM;
    ASSERT_FALSE(tile({11, 12}).isBlocking());
    int const hurt = hero->getHitPoints();
    cast(S::TELEPORT, {11, 12});
    EXPECT_GE(hurt - hero->getHitPoints(), 4);
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(hero->getMana(), 200);
    // Out of range: SPELL_POWER 40 reaches 8 tiles; (19, 10) is 9 away.
    cast(S::TELEPORT, {19, 10});
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(hero->findItemById(ItemKind::CRYSTAL_BLUE)->getCount(), 20);
    // A portal only on a tile without a foreground.
    tile(SOUTH).foreground = fg::CLOSED_DOOR;
    cast(S::DEMI_PLANE, SOUTH);
    EXPECT_EQ(tile(SOUTH).foreground, fg::CLOSED_DOOR);
    // Also a foreground that lets the line of sight through, on a tile the
    // line reaches (the wall above stands between the hero and SOUTH).
    Position2D<short> const west{8, 10};
    tile(west).foreground = fg::WATERDROPS;
    ASSERT_FALSE(tile(west).blocksSight());
    ASSERT_TRUE(hero->hasStraightPathTo(west.x, west.y, false, false));
    cast(S::DEMI_PLANE, west);
    EXPECT_EQ(tile(west).foreground, fg::WATERDROPS);
    EXPECT_EQ(hero->getMana(), 200);
    // The rift takes only monsters; the swap fails while an enemy shares the
    // caster's tile. Each refusal is told as a target that will not do.
    auto const toldInvalid = [&] {
        bool const told = !shown.sounds.empty() && shown.sounds.back() == SOUND_ERROR &&
                          !shown.messages.empty() &&
                          shown.messages.back().text == vorrak::Creatures::translate("[SPELL_INVALID_TARGET]");
        shown.clear();
        return told;
    };
    shown.clear();
    auto const* rift = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::TEMPORAL_RIFT));
    EXPECT_FALSE(rift->applyEffect(*hero, 40, *hero));
    EXPECT_TRUE(toldInvalid()) << "the rift on a hero";
    // No rule puts a monster on a hero: the low-level setter stands in for the
    // step it sneaked past the hero with.
    auto beside = monster(MonsterID::GOBLIN, SOUTH);
    beside->setPosition(HOME, 1);
    ASSERT_EQ(beside->getPosition(), HOME);
    auto target = monster(MonsterID::GOBLIN, FAR_EAST);
    shown.clear();
    cast(S::DIMENSIONAL_SWAP, FAR_EAST);
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(hero->getMana(), 200);
    EXPECT_TRUE(toldInvalid()) << "the swap off a shared cell";
    // Also when the enemy on the caster's tile is the one aimed at.
    cast(S::DIMENSIONAL_SWAP, HOME);
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(beside->getPosition(), HOME);
    EXPECT_EQ(hero->getMana(), 200);
    // Nor while one of the caster's side shares its cell: the two could not both land.
    beside->addSpellEffect(S::STATUS_CHARMED, 100, false, {});
    ASSERT_FALSE(beside->isHostile());
    shown.clear();
    cast(S::DIMENSIONAL_SWAP, FAR_EAST);
    EXPECT_EQ(hero->getPosition(), HOME);
    EXPECT_EQ(target->getPosition(), FAR_EAST);
    EXPECT_EQ(hero->getMana(), 200);
    EXPECT_TRUE(toldInvalid()) << "the swap off a cell shared with an ally";
}

TEST_F(TimeSchool, TeleportMeasuresAcrossTheSeamOfAWrappingLevel) {
    startGame(SEED, true);
    hero->baseAttributes[AttributeID::SPELL_POWER] = 7;  // range 3
    cast(S::TELEPORT, {22, 10});                         // 12 to the left, but 12 around: too far
    EXPECT_EQ(hero->getPosition(), HOME);
    hero->setPosition({1, 10}, 1);
    cast(S::TELEPORT, {22, 10});  // 21 to the right is 3 across the seam
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{22, 10}));
    hero->baseAttributes[AttributeID::SPELL_POWER] = 8;  // range 4
    cast(S::TELEPORT, {2, 10});
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{2, 10}));
}

// A monster sent into the rift is kept in the save and comes back next to the
// current player when the level's monsters have had their turns.
TEST_F(TimeSchool, TheRiftIsSavedAndItsMonstersComeBack) {
    auto foe = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
    cast(S::TEMPORAL_RIFT, FAR_EAST);
    ASSERT_EQ(game().getTemporalRiftMonsters().size(), 1u);

    TempDir dir;
    std::filesystem::path const folder = dir / game().getUUID().toString();
    vorrak::serialization::FileOutputStream out("unused");
    out.discard();
    game().writeTo(out);
    auto stream = FileInputStream::fromBytes(std::string(out.bytes()), folder / "vorrak.sav");
    auto loaded = SaveGame::fromStream(folder, *stream);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getTemporalRiftMonsters().size(), 1u);
    EXPECT_EQ(loaded->getTemporalRiftMonsters()[0]->getMonsterID(), MonsterID::TWO_HEADEDOGRE);

    // One chance in a hundred per pass with one monster waiting.
    int passes = 0;
    while (!game().getTemporalRiftMonsters().empty() && passes < 5000) {
        level().returnFromTemporalRift();
        ++passes;
    }
    EXPECT_TRUE(game().getTemporalRiftMonsters().empty());
    EXPECT_EQ(foe->getLevelId(), 1);
    int const distance = std::abs(foe->getX() - HOME.x) + std::abs(foe->getY() - HOME.y);
    EXPECT_EQ(distance, 1) << "next to the current player";
    EXPECT_EQ(level().getMonsterGrid()[foe->getX()][foe->getY()], foe);
}

TEST_F(TimeSchool, TimeStopKeepsTheTurnWithTheCaster) {
    auto companion = std::make_shared<SchoolHero>(1);
    companion->setPosition({5, 5}, 1);
    // The companion waits behind the hero in the turn list.
    game().setCurrentPlayer(companion);
    game().setCurrentPlayer(hero);
    ASSERT_EQ(game().getPlayableCharacters().size(), 2u);
    cast(S::TIME_STOP);
    ASSERT_TRUE(hero->hasSpellEffect(S::TIME_STOP));
    EXPECT_EQ(hero->getEnergy(), 0);
    game().endTurn();
    EXPECT_EQ(game().getCurrentPlayer(), hero) << "nobody else acts while time stands still";
    EXPECT_GT(hero->getEnergy(), 0);
}

TEST_F(TimeSchool, TheAlternateTimelineIsRefusedInsideTheDemiPlaneAndThePortalLeadsThere) {
    cast(S::DEMI_PLANE, SOUTH);
    ASSERT_EQ(tile(SOUTH).foreground, fg::PORTAL_DEMI_PLANE);
    hero->setPosition(SOUTH, 1);
    ASSERT_TRUE(game().changeLevel(*hero, SOUTH, false));
    Level* plane = hero->getCurrentLevel();
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->getDungeonKind(), vorrak::dungeon::DEMI_PLANE);
    uint16_t const count = game().getLevelCount();
    cast(S::ALTERNATE_TIMELINE);
    EXPECT_EQ(hero->getMana(), 200) << "no cast inside the demi-plane";
    EXPECT_EQ(hero->getCurrentLevel(), plane);
    EXPECT_EQ(game().getLevelCount(), count);
}

TEST_F(TimeSchool, TheSameSeedSavesTheSameBytes) {
    auto play = [&] {
        startGame(SEED);
        monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
        cast(S::STASIS, FAR_EAST);
        cast(S::TEMPORAL_RIFT, FAR_EAST);
        cast(S::TELEPORT, {12, 11});
        cast(S::DEMI_PLANE, {12, 13});
        cast(S::ALTERNATE_TIMELINE);
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_TRUE(play() == first) << "the second game saved other bytes";
}

}  // namespace
}  // namespace vorrak::testing
