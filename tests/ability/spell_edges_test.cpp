// Spells at the edges of their ranges: POISON too weak to poison, the rain
// of RAINFALL in windows of other shapes than the usual one, who an enemy
// spell may be aimed at, what a counterspell does, and how far fear drives.
#include <algorithm>
#include <filesystem>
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
        // The spell table takes its icons from the engine alive when it was
        // built: built again, it holds none of the textures this one freed.
        vorrak::ability::SpellProfile::initializeSpells();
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
