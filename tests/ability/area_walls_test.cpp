// Areas at the walls of a level: an area around a caster (or a sprung alarm)
// ends at the level's edge where the level does not wrap, and goes on across
// it where it does;
// and SUMMON_ELDER_FAY clears the tile it is aimed at, but never the stairs,
// portals and exits that lead on.
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "school_fixture.h"

namespace {

using vorrak::ability::SpellID;
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;

class AreaWalls : public vorrak::testing::SchoolGame {
public:
    // A monster that every area spell here reaches and that shows what it did:
    // no resistance, no dodging, not flying, neither undead nor a golem, with
    // room for the blows.
    std::shared_ptr<vorrak::Creatures::Monster> plainFoe(short x, short y) {
        for (int id = 1; id < MonsterID::COUNT; ++id) {
            MonsterProfile const profile = MonsterProfile::get(MonsterID::Enum(id));
            if (profile.hasTrait(TraitID::MONSTER_UNIQUE) || profile.hasTrait(TraitID::DODGE) ||
                profile.hasTrait(TraitID::MONSTER_FLYING) || profile.hasTrait(TraitID::MONSTER_INVISIBLE) ||
                profile.isCreatureType(CreatureType::UNDEAD) || profile.isCreatureType(CreatureType::GOLEM))
                continue;
            bool resists = false;
            for (auto type : {DamageType::FIRE, DamageType::COLD, DamageType::POISON, DamageType::LIGHTNING,
                              DamageType::PHYSICAL, DamageType::MAGIC})
                resists |= profile.getResistance(type) != 0;
            if (resists) continue;
            auto monster = map->spawnMonster(x, y, MonsterID::Enum(id), false);
            if (!monster) continue;
            sturdy(*monster);
            return monster;
        }
        ADD_FAILURE() << "no plain monster";
        return nullptr;
    }

    // Whether the spell did anything to the monster: a blow, an effect, a death.
    struct Before {
        int hitPoints;
        size_t effects;
    };
    static Before before(vorrak::Creatures::Monster const& m) {
        return {m.getHitPoints(), m.getSpellEffects().size()};
    }
    static bool touched(vorrak::Creatures::Monster const& m, Before const& b) {
        return !m.isAlive() || m.getHitPoints() < b.hitPoints || m.getSpellEffects().size() > b.effects;
    }
};

// Each area spell cast by a caster one step from a wall: the foe beside it on
// its own side is reached, the foe one step from the opposite wall is not, so
// the area stops at the edge; on the same level made to wrap it reaches that
// foe across the edge.
TEST_F(AreaWalls, AnAreaAroundTheCasterEndsAtTheWallsOfALevelThatDoesNotWrap) {
    struct Spell {
        SpellID::Enum id;
        int power;
    };
    Spell const spells[] = {
        {SpellID::PESTILENCE, 30},     {SpellID::EARTHQUAKE, 30}, {SpellID::MASS_CONFUSION, 0},
        {SpellID::CALL_OF_THE_SIREN, 0}, {SpellID::AURORA, 30},   {SpellID::STARFIRE, 40},
        {SpellID::PRISMATIC_SPRAY, 30},
    };
    struct Side {
        char const* name;
        Position2D<short> caster, near, far;
    };
    short const last = SIZE - 2;  // the last inside cell
    Side const sides[] = {
        {"west", {1, 10}, {2, 10}, {last, 10}},
        {"east", {last, 10}, {short(last - 1), 10}, {1, 10}},
        {"north", {10, 1}, {10, 2}, {10, last}},
        {"south", {10, last}, {10, short(last - 1)}, {10, 1}},
    };
    for (Spell const& spell : spells) {
        for (Side const& side : sides) {
            for (bool wrapping : {false, true}) {
                SCOPED_TRACE(std::string(vorrak::ability::spellIDNames[spell.id]) + " by the " + side.name +
                             " wall" + (wrapping ? ", wrapping" : ""));
                startGame(SEED);
                map->setWrapping(wrapping);
                hero->setPosition(side.caster, 1);
                auto const near = plainFoe(side.near.x, side.near.y);
                auto const far = plainFoe(side.far.x, side.far.y);
                ASSERT_TRUE(near && far);
                Before const nearBefore = before(*near), farBefore = before(*far);
                cast(spell.id, spell.power, side.caster);
                EXPECT_TRUE(touched(*near, nearBefore)) << "the foe beside the caster";
                EXPECT_EQ(touched(*far, farBefore), wrapping) << "the foe by the opposite wall";
                TearDown();
            }
        }
    }
}

// The alarm trap wakes the foes within five tiles of the hero: across the
// edge only on a level that wraps.
TEST_F(AreaWalls, TheAlarmTrapWakesNobodyBeyondTheWallsOfALevelThatDoesNotWrap) {
    short const last = SIZE - 2;
    for (bool wrapping : {false, true}) {
        for (auto const& [hero_at, near_at, far_at] :
             {std::array<Position2D<short>, 3>{{{1, 10}, {5, 10}, {last, 10}}},
              std::array<Position2D<short>, 3>{{{10, last}, {10, short(last - 4)}, {10, 1}}}}) {
            SCOPED_TRACE(std::string(wrapping ? "wrapping, " : "") + "hero at " + std::to_string(hero_at.x) + ", " +
                         std::to_string(hero_at.y));
            startGame(SEED);
            map->setWrapping(wrapping);
            hero->setPosition(hero_at, 1);
            auto const near = plainFoe(near_at.x, near_at.y);
            auto const far = plainFoe(far_at.x, far_at.y);
            ASSERT_TRUE(near && far);
            ASSERT_FALSE(near->hasSpellEffect(SpellID::STATUS_ALERT) || far->hasSpellEffect(SpellID::STATUS_ALERT));
            Tile& trap = tile(hero_at.x, hero_at.y);
            trap.foreground = fg::TRAP_ALARM;
            trap.triggerTraps(*hero);
            EXPECT_TRUE(near->hasSpellEffect(SpellID::STATUS_ALERT)) << "the foe four tiles away";
            EXPECT_EQ(far->hasSpellEffect(SpellID::STATUS_ALERT), wrapping) << "the foe by the opposite wall";
            TearDown();
        }
    }
}

// The black school's square is the target and its eight neighbours, no more:
// every undead on those nine tiles is charmed, none a step further out.
TEST_F(AreaWalls, ControlUndeadCharmsTheNineTilesAroundItsTarget) {
    Position2D<short> const target{14, 10};
    std::vector<std::pair<Position2D<short>, std::shared_ptr<vorrak::Creatures::Monster>>> undead;
    for (short dx = -2; dx <= 2; ++dx)
        for (short dy = -2; dy <= 2; ++dy)
            if (auto m = spawn(short(target.x + dx), short(target.y + dy), CreatureType::UNDEAD))
                undead.emplace_back(Position2D<short>{dx, dy}, m);
    ASSERT_EQ(undead.size(), 25u);
    EXPECT_TRUE(cast(SpellID::CONTROL_UNDEAD, 5, target));
    for (auto const& [offset, m] : undead) {
        bool const inside = std::abs(offset.x) <= 1 && std::abs(offset.y) <= 1;
        EXPECT_EQ(m->hasSpellEffect(SpellID::STATUS_CHARMED), inside) << offset.x << ", " << offset.y;
    }
}

// The fay clears what the tile held, unless the tile leads on: the stairs
// down and up and an exit portal stay as they were, the fay is summoned all
// the same, and the party keeps its way on.
TEST_F(AreaWalls, TheElderFayKeepsTheStairsAndPortalsItIsSummonedOn) {
    struct Case {
        char const* what;
        uint8_t foreground;
        bool kept;
    };
    Case const cases[] = {
        {"stairs down", fg::STAIRS_DOWN, true},
        {"stairs up", fg::STAIRS_UP, true},
        {"an exit portal", fg::PORTAL_DEMI_PLANE, true},
        {"the final exit", fg::FINAL_EXIT, true},
        {"bones", fg::BONES_0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        startGame(SEED);
        Position2D<short> const at{12, 10};
        Tile& target = tile(at.x, at.y);
        target.foreground = c.foreground;
        target.state = 3;
        target.data1 = 4;
        Tile const was = target;
        EXPECT_TRUE(cast(SpellID::SUMMON_ELDER_FAY, 10, at));
        EXPECT_EQ(summonCount(SummonType::ELDER_FAY), 1);
        if (c.kept) {
            EXPECT_EQ(tile(at.x, at.y), was);
        } else {
            EXPECT_EQ(tile(at.x, at.y).foreground, fg::EMPTY);
        }
        TearDown();
    }
}

}  // namespace
