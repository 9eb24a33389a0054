// Spells at the edges of their ranges: POISON too weak to poison, the rain
// of RAINFALL in windows of other shapes than the usual one, who an enemy
// spell may be aimed at, what a counterspell does, how far fear drives, and
// which creatures and tiles the kinds' target rules take.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "creatures/creature_rules.h"
#include "engine/format_translated.h"
#include "engine/game_engine.h"
#include "engine/sound_ids.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "school_fixture.h"

namespace {

using vorrak::ability::SpellID;

class SpellEdges : public vorrak::testing::SkySchoolTest {};
class SpellEdgesOnFloor : public vorrak::testing::SchoolGame {};

// n = power / 5 and, when above 0, U[n, 6n]; the poison lasts n / 2 turns, so
// it takes hold only from n = 2 on. The damage taken is n (no armour, no resistance).
TEST_F(SpellEdges, PoisonTakesHoldOnlyForAtLeastOneTurn) {
    int weak = 0, strong = 0;
    for (int power : {0, 4, 5, 9}) {
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE("power " + std::to_string(power) + ", round " + std::to_string(round));
            startGame(uint64_t(100 + round));
            auto target = monster(12, 10);
            ASSERT_TRUE(target);
            int const before = target->getHitPoints();
            ASSERT_TRUE(cast(SpellID::POISON, power, {12, 10}));
            int const n = before - target->getHitPoints();
            EXPECT_LE(n, 6 * (power / 5));
            EXPECT_EQ(target->hasSpellEffect(SpellID::STATUS_POISONED), n / 2 > 0) << "n = " << n;
            (n / 2 > 0 ? strong : weak) += 1;
        }
    }
    EXPECT_GT(strong, 0);
    EXPECT_GT(weak, 32) << "every cast below power 5, and some above";
}

// An enemy frost bolt of the creature-spell kind whose effect only counts its hits.
vorrak::ability::CreatureTargetSpell countingBolt(int& struck) {
    using namespace vorrak::ability;
    return CreatureTargetSpell(SpellID::FROST_BOLT, 1, SpellSchool::WATER_MAGIC, SpellTargetType::ENEMY,
                               AbilityDuration::NOT_APPLICABLE, 0, false, false,
                               std::initializer_list<TargetingBits::Enum>{}, vorrak::Creatures::CreatureType::NONE,
                               [&struck](vorrak::Creatures::Creature&, int, vorrak::Creatures::Creature&) {
                                   ++struck;
                                   return true;
                               });
}

// The creature-spell kind's target rules: an ENEMY spell is refused for a
// creature of the caster's own side unless the caster is confused; an ally
// aimed at that way gets no counterspell, while an enemy's counterspell
// hits the caster for power / 5 + 4..8 magic damage (a monster's magic loses a
// third on a hero) and the spell does nothing.
TEST_F(SpellEdgesOnFloor, AConfusedCasterMayHitAnAllyAndACounterspellHitsBack) {
    using namespace vorrak::ability;
    int struck = 0;
    CreatureTargetSpell const bolt = countingBolt(struck);
    struct Row {
        bool confused, ally, counterspell;
        bool valid, struck;
    };
    for (Row const row : {Row{false, false, false, true, true}, Row{false, true, false, false, false},
                          Row{true, true, false, true, true}, Row{true, true, true, true, true},
                          Row{false, false, true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "confused " << row.confused << ", ally " << row.ally << ", counterspell "
                                          << row.counterspell);
        startGame(SEED);
        auto other = spawn(14, 10, vorrak::Creatures::CreatureType::NONE);
        ASSERT_TRUE(other);
        other->setHostile(!row.ally);
        if (row.confused) hero->addSpellEffect(SpellID::CONFUSION, 50, false, {});
        if (row.counterspell) other->addSpellEffect(SpellID::COUNTERSPELL, 50, false, {});
        EXPECT_EQ(bolt.isValidTarget(*hero, *other), row.valid);
        sturdy(*hero);
        struck = 0;
        int const lost = lossTo(*hero, [&] { bolt.applyToTarget(*hero, 50, other); });
        EXPECT_EQ(struck, row.struck ? 1 : 0);
        if (row.counterspell && !row.ally) {
            auto const [least, most] = spread(24, [&] { return lossTo(*hero, [&] { bolt.applyToTarget(*hero, 50, other); }); });
            auto const onHero = [](int damage) { return damage - damage / 3; };
            EXPECT_EQ(least, onHero(50 / 5 + 4));
            EXPECT_EQ(most, onHero(50 / 5 + 8));
        } else {
            EXPECT_EQ(lost, 0);
        }
        TearDown();
    }
}

// A target whose magic resistance beats every roll turns an enemy spell away,
// unless the caster has PENETRATION; a counterspell still counters then.
TEST_F(SpellEdgesOnFloor, PenetrationPassesMagicResistanceButNoCounterspell) {
    using namespace vorrak::ability;
    int struck = 0;
    CreatureTargetSpell const bolt = countingBolt(struck);
    struct Row {
        bool penetration, counterspell;
        int struck;
    };
    for (Row const row : {Row{false, false, 0}, Row{true, false, 10}, Row{true, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << "penetration " << row.penetration << ", counterspell " << row.counterspell);
        startGame(SEED);
        auto other = spawn(14, 10, vorrak::Creatures::CreatureType::NONE);
        ASSERT_TRUE(other);
        other->addSpellEffect(SpellID::STONESKIN, SpellEffect::PERMANENT, false, {{AttributeID::MAGIC_RESISTANCE, 200}});
        if (row.penetration) hero->addSpellEffect(SpellID::PENETRATION, 50, false, {});
        if (row.counterspell) other->addSpellEffect(SpellID::COUNTERSPELL, 50, false, {});
        sturdy(*hero);
        struck = 0;
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(bolt.applyToTarget(*hero, 10, other)) << "the cast counts as made";
        EXPECT_EQ(struck, row.struck);
        TearDown();
    }
}

// Fear drives the target away from the caster as far as power / 10 + 4 steps
// of open floor allow, and no farther. Many tiles lie that far from both; of
// those that score alike the search keeps the first one it found.
TEST_F(SpellEdgesOnFloor, FearReachesPowerOverTenPlusFourStepsExactly) {
    auto const* fear = vorrak::ability::SpellProfile::getSpellProfile(SpellID::FEAR);
    ASSERT_NE(fear, nullptr);
    struct Row {
        int power, steps;
        Position2D<short> tile;
    };
    for (Row const& row : {Row{0, 4, {12, 13}}, Row{9, 4, {12, 13}}, Row{10, 5, {12, 14}}, Row{60, 10, {12, 19}}}) {
        SCOPED_TRACE("power " + std::to_string(row.power));
        startGame(SEED);
        auto target = spawn(11, 10, vorrak::Creatures::CreatureType::NONE);
        ASSERT_TRUE(target);
        vorrak::ability::applyFear(*fear, *hero, *target, row.power);
        Position2D<short> const p = target->getPosition();
        EXPECT_EQ(std::abs(p.x - 11) + std::abs(p.y - 10), row.steps);
        EXPECT_EQ(std::abs(p.x - 10) + std::abs(p.y - 10), row.steps + 1) << "straight away from the caster";
        EXPECT_EQ(p, row.tile) << "the first of the tiles that score alike";
        EXPECT_TRUE(target->hasSpellEffect(SpellID::FEAR));
        TearDown();
    }
}

// A creature with the trait DODGE sidesteps half the physical abilities aimed
// at it, but never a charge or a hand in its pocket; each sidestep is told of
// the one who dodged, as a dodged blow is.
TEST_F(SpellEdgesOnFloor, ADodgerSidestepsHalfThePhysicalAbilitiesButNoChargeOrTheft) {
    using namespace vorrak::ability;
    vorrak::testing::EnglishTexts const texts;
    int struck = 0;
    auto const counting = [&](vorrak::Creatures::Creature&, int, vorrak::Creatures::Creature&) {
        ++struck;
        return true;
    };
    struct Row {
        SpellID::Enum id;
        int least, most;
    };
    int const tries = 60;
    for (Row const& row : {Row{SpellID::CHARGE, tries, tries}, Row{SpellID::PICK_POCKETS, tries, tries},
                           Row{SpellID::ROCK_THROW, tries / 4, tries * 3 / 4}}) {
        SCOPED_TRACE(spellIDNames[row.id]);
        startGame(SEED);
        hero->setTrait(TraitID::DODGE);
        auto attacker = spawn(14, 10, vorrak::Creatures::CreatureType::NONE);
        ASSERT_TRUE(attacker);
        CreatureTargetSpell const ability(row.id, 1, SpellSchool::SPECIAL, SpellTargetType::ENEMY,
                                          AbilityDuration::NOT_APPLICABLE, 0, false, true,
                                          std::initializer_list<TargetingBits::Enum>{},
                                          vorrak::Creatures::CreatureType::NONE, counting);
        struck = 0;
        shown.clear();
        for (int i = 0; i < tries; ++i) ability.applyToTarget(*attacker, 50, hero);
        EXPECT_GE(struck, row.least);
        EXPECT_LE(struck, row.most);
        // One line per sidestep, naming the dodger and the trait.
        std::string const dodged = vorrak::formatTranslated("[CREATURE_USES_ABILITY]", hero->getName(),
                                                            vorrak::Creatures::traitName(TraitID::DODGE));
        EXPECT_EQ(dodged, hero->getName() + " uses " + vorrak::Creatures::traitName(TraitID::DODGE) + ".");
        EXPECT_EQ(std::count_if(shown.messages.begin(), shown.messages.end(),
                                [&](auto const& line) { return line.text == dodged; }),
                  tries - struck);
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_EVASION), tries - struck);
        TearDown();
    }
}

// The targeting options a test gives the kinds, as the definitions list them.
enum class Aim { NONE, ADJACENT, ADJACENT_DIAGONAL, DIAGONAL, LINE, LINE_ENDING_ON_OBSTACLE, LINE_DIAGONAL };

std::initializer_list<vorrak::ability::TargetingBits::Enum> bitsOf(Aim aim) {
    using TB = vorrak::ability::TargetingBits;
    static std::initializer_list<TB::Enum> const none{}, adjacent{TB::ADJACENT},
        adjacentDiagonal{TB::ADJACENT, TB::ALLOW_DIAGONAL}, diagonal{TB::ALLOW_DIAGONAL}, line{TB::STRAIGHT_LINE},
        lineEnding{TB::STRAIGHT_LINE, TB::END_ON_OBSTACLE}, lineDiagonal{TB::STRAIGHT_LINE, TB::ALLOW_DIAGONAL};
    switch (aim) {
        case Aim::ADJACENT: return adjacent;
        case Aim::ADJACENT_DIAGONAL: return adjacentDiagonal;
        case Aim::DIAGONAL: return diagonal;
        case Aim::LINE: return line;
        case Aim::LINE_ENDING_ON_OBSTACLE: return lineEnding;
        case Aim::LINE_DIAGONAL: return lineDiagonal;
        case Aim::NONE: break;
    }
    return none;
}

// The creature kind's target rule, one case a row: adjacency by four steps
// (across the edge of a level that wraps), the sides an ENEMY or a FRIENDLY
// spell takes, an invisible enemy seen through a reveal or the caster's sight,
// the creature type, and the clear straight line with and without diagonals.
TEST_F(SpellEdgesOnFloor, TheCreatureRuleTakesWhatItsTargetingAllows) {
    using namespace vorrak::ability;
    namespace CT = vorrak::Creatures::CreatureType;
    using Monster = vorrak::Creatures::Monster;
    struct Row {
        char const* what;
        SpellTargetType::Enum target;
        Aim aim;
        CT::Enum type;
        Position2D<short> caster, foe;
        bool wrapping;
        std::function<void(SpellEdgesOnFloor&, Monster&)> setUp;
        bool atCaster;  // the candidate is the caster itself, of its own side
        bool valid;
    };
    auto const none = [](SpellEdgesOnFloor&, Monster&) {};
    auto const invisible = [](SpellEdgesOnFloor&, Monster& foe) { foe.addSpellEffect(SpellID::INVISIBILITY, 10, false, {}); };
    auto const revealed = [](SpellEdgesOnFloor&, Monster& foe) {
        foe.addSpellEffect(SpellID::INVISIBILITY, 10, false, {});
        foe.addSpellEffect(SpellID::STATUS_REVEALED, 10, false, {});
    };
    auto const seen = [](SpellEdgesOnFloor& t, Monster& foe) {
        foe.addSpellEffect(SpellID::INVISIBILITY, 10, false, {});
        t.hero->addSpellEffect(SpellID::VIEW_INVISIBLE, 10, false, {});
    };
    auto const confused = [](SpellEdgesOnFloor& t, Monster&) { t.hero->addSpellEffect(SpellID::CONFUSION, 10, false, {}); };
    auto const walled = [](SpellEdgesOnFloor& t, Monster&) { t.tile(13, 10).background = WALL; };
    using T = SpellTargetType;
    Position2D<short> const home{10, 10}, edge{0, 10};
    Row const rows[] = {
        {"an enemy anywhere", T::ENEMY, Aim::NONE, CT::NONE, home, {20, 14}, false, none, false, true},
        {"adjacent, a step away", T::ENEMY, Aim::ADJACENT, CT::NONE, home, {11, 10}, false, none, false, true},
        {"adjacent, diagonally", T::ENEMY, Aim::ADJACENT, CT::NONE, home, {11, 11}, false, none, false, false},
        {"adjacent, two steps", T::ENEMY, Aim::ADJACENT, CT::NONE, home, {12, 10}, false, none, false, false},
        {"adjacent across the edge", T::ENEMY, Aim::ADJACENT, CT::NONE, edge, {31, 10}, true, none, false, true},
        {"the same cells on a level that does not wrap", T::ENEMY, Aim::ADJACENT, CT::NONE, edge, {31, 10}, false, none,
         false, false},
        {"an enemy spell at its own side", T::ENEMY, Aim::NONE, CT::NONE, home, {12, 10}, false, none, true, false},
        {"a confused caster at its own side", T::ENEMY, Aim::NONE, CT::NONE, home, {12, 10}, false, confused, true, true},
        {"a friendly spell at an enemy", T::FRIENDLY, Aim::NONE, CT::NONE, home, {12, 10}, false, none, false, false},
        {"a friendly spell at its own side", T::FRIENDLY, Aim::NONE, CT::NONE, home, {12, 10}, false, none, true, true},
        {"an invisible enemy", T::ENEMY, Aim::NONE, CT::NONE, home, {12, 10}, false, invisible, false, false},
        {"an invisible enemy revealed", T::ENEMY, Aim::NONE, CT::NONE, home, {12, 10}, false, revealed, false, true},
        {"an invisible enemy to a caster who sees it", T::ENEMY, Aim::NONE, CT::NONE, home, {12, 10}, false, seen, false,
         true},
        {"not of the spell's creature type", T::ENEMY, Aim::NONE, CT::UNDEAD, home, {12, 10}, false, none, false, false},
        {"in line", T::ENEMY, Aim::LINE, CT::NONE, home, {15, 10}, false, none, false, true},
        {"in line behind a wall", T::ENEMY, Aim::LINE, CT::NONE, home, {15, 10}, false, walled, false, false},
        {"on a diagonal", T::ENEMY, Aim::LINE, CT::NONE, home, {13, 13}, false, none, false, false},
        {"on a diagonal that may be taken", T::ENEMY, Aim::LINE_DIAGONAL, CT::NONE, home, {13, 13}, false, none, false,
         true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        startGame(SEED);
        map->setWrapping(row.wrapping);
        tile(row.caster.x, row.caster.y).background = FLOOR;
        tile(row.foe.x, row.foe.y).background = FLOOR;
        hero->setPosition(row.caster, 1);
        auto foe = spawn(row.foe.x, row.foe.y, CT::NONE);
        ASSERT_TRUE(foe);
        ASSERT_FALSE(foe->isCreatureType(CT::UNDEAD));
        ASSERT_FALSE(foe->isInvisible());
        ASSERT_FALSE(hero->canSeeInvisible());
        row.setUp(*this, *foe);
        CreatureTargetSpell const spell(SpellID::FROST_BOLT, 1, SpellSchool::WATER_MAGIC, row.target,
                                        AbilityDuration::NOT_APPLICABLE, 0, false, false, bitsOf(row.aim), row.type,
                                        [](vorrak::Creatures::Creature&, int, vorrak::Creatures::Creature&) { return true; });
        vorrak::Creatures::Creature const& candidate =
            row.atCaster ? static_cast<vorrak::Creatures::Creature const&>(*hero) : *foe;
        EXPECT_EQ(spell.isValidTarget(*hero, candidate), row.valid);
        TearDown();
    }
}

// The tile kind's rule, one case a row: adjacency by eight steps where
// diagonals are allowed (across the edge of a level that wraps), the caster's
// row or column unless diagonals are allowed, the clear line and its end on an
// obstacle, the level's border where it does not wrap, and the filter.
TEST_F(SpellEdgesOnFloor, TheTileRuleTakesWhatItsTargetingAllows) {
    using namespace vorrak::ability;
    struct Row {
        char const* what;
        Aim aim;
        Position2D<short> caster, tile;
        bool wrapping, wall, filterRefuses;
        bool valid;
    };
    Position2D<short> const home{10, 10}, edge{0, 10};
    Row const rows[] = {
        {"adjacent, diagonally, diagonals allowed", Aim::ADJACENT_DIAGONAL, home, {11, 11}, false, false, false, true},
        {"the caster's own tile", Aim::ADJACENT_DIAGONAL, home, {10, 10}, false, false, false, true},
        {"two steps on one axis", Aim::ADJACENT_DIAGONAL, home, {12, 11}, false, false, false, false},
        {"adjacent, diagonally, no diagonals", Aim::ADJACENT, home, {11, 11}, false, false, false, false},
        {"adjacent, a step away", Aim::ADJACENT, home, {10, 11}, false, false, false, true},
        {"adjacent across the edge", Aim::ADJACENT_DIAGONAL, edge, {31, 11}, true, false, false, true},
        {"the same cells on a level that does not wrap", Aim::ADJACENT_DIAGONAL, edge, {31, 11}, false, false, false,
         false},
        {"in the row, behind a wall, no line asked", Aim::NONE, home, {20, 10}, false, true, false, true},
        {"off the row and the column", Aim::NONE, home, {20, 14}, false, false, false, false},
        {"off the row, diagonals allowed", Aim::DIAGONAL, home, {20, 14}, false, false, false, true},
        {"in line", Aim::LINE, home, {15, 10}, false, false, false, true},
        {"in line behind a wall", Aim::LINE, home, {15, 10}, false, true, false, false},
        {"the wall itself", Aim::LINE, home, {13, 10}, false, true, false, false},
        {"the wall itself, the line may end on it", Aim::LINE_ENDING_ON_OBSTACLE, home, {13, 10}, false, true, false,
         true},
        {"beyond the border", Aim::DIAGONAL, home, {40, 12}, false, false, false, false},
        {"beyond the border of a level that wraps", Aim::DIAGONAL, home, {40, 12}, true, false, false, true},
        {"refused by the filter", Aim::NONE, home, {20, 10}, false, false, true, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        startGame(SEED);
        map->setWrapping(row.wrapping);
        tile(row.caster.x, row.caster.y).background = FLOOR;
        hero->setPosition(row.caster, 1);
        if (row.wall) tile(13, 10).background = WALL;
        TileFilter filter;
        if (row.filterRefuses) filter = [](Level&, Position2D<short> const&) { return false; };
        TileTargetSpell const spell(SpellID::FIREBALL, 1, SpellSchool::FIRE_MAGIC, 0, false, bitsOf(row.aim), filter,
                                    [](vorrak::Creatures::Creature&, int, Position2D<short> const&) { return true; });
        EXPECT_EQ(spell.isValidTile(*hero, row.tile), row.valid);
        TearDown();
    }
}

// The drops fall through the view as the window shows it: down to its last
// row, never a tile below it, whatever the window's shape.
class RainInAWindow : public SpellEdges, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        auto const [w, h] = GetParam();
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(w);
        preferences.resolutionHeight = uint32_t(h);
        gameEngine = std::make_unique<GameEngine>(preferences);
        ASSERT_TRUE(gameEngine->isUsable());
        SpellEdges::SetUp();
    }
    void TearDown() override {
        SpellEdges::TearDown();
        if (gameEngine) gameEngine->clearStates();
        gameEngine.reset();
        // The tables take their pictures (the spells' icons, the tiles', the
        // items' and the monsters' sprites) from the engine alive when they
        // were built: built again, they hold none of the textures this one
        // freed, for the tests that run after this one.
        vorrak::testing::LogCapture quiet;
        vorrak::ability::SpellProfile::initializeSpells();
        TileKind::initializeTiles();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        std::filesystem::current_path(previous);
    }

    vorrak::testing::TempDir folder;
    std::filesystem::path previous;
};

TEST_P(RainInAWindow, TheDropsFallToTheBottomOfTheViewAndNoFurther) {
    Renderer const& renderer = *gameEngine->getRenderer();
    float const top = renderer.getViewTop();
    float const bottom = top + renderer.getViewHeightInTiles();
    ASSERT_TRUE(cast(SpellID::RAINFALL, 0));
    std::vector<std::shared_ptr<Particle>> drops;
    for (auto const& particle : shown.particles)
        if (particle->getSize() == 0.1f) drops.push_back(particle);
    ASSERT_EQ(drops.size(), 250u);
    // The slowest drop and the fastest (0.25 and 0.8725 tiles an update).
    for (auto const& drop : {drops.front(), drops.back()}) {
        float lowest = top;
        for (int update = 0; update < 400; ++update) {
            drop->update();
            ASSERT_GE(drop->getPosition().y, top);
            lowest = std::max(lowest, drop->getPosition().y);
        }
        EXPECT_LT(lowest, bottom) << "a drop below the view";
        EXPECT_GT(lowest, bottom - 0.9f) << "a dry strip at the bottom of the view";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RainInAWindow,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{1280, 1024}));

}  // namespace
