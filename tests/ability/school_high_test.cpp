// The High school in the running game as installed: one row per spell, each
// cast by a hero at a fixed power on a fresh seeded game; the random spell,
// the nexus spells, the casts that keep the turn; a seeded replay.
#include "items/item_ids.h"
#include "school_fixture.h"

#include <set>

#include "creatures/summoned_creature.h"
#include "creatures/creature_rules.h"

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using SpellID = vorrak::ability::SpellID;

namespace {

struct HighRow {
    char const* name;
    SpellID::Enum id;
    int power;
    std::function<void(SkySchoolTest&)> check;
};

int highBonus(SkySchoolTest const& t, AttributeID::Enum a) { return t.gained(a); }

class HighSchool : public SkySchoolTest {
protected:
    // The names of a table of Chaos's spells, as its log line gives them.
    static std::set<std::string> spellNames(std::initializer_list<SpellID::Enum> ids) {
        std::set<std::string> out;
        for (auto id : ids) out.insert(vorrak::Creatures::spellName(id));
        return out;
    }
    static std::set<std::string> hostileTable() {
        using S = SpellID;
        return spellNames({S::SPARK, S::BLIND, S::FEAR, S::TEMPORAL_RIFT, S::ELDERITCH_BLAST, S::INSECT_SWARM,
                           S::ARCANE_BOLT, S::WHIRLWIND});
    }
    // The spell the last cast of Chaos drew, or "" when it told none.
    std::string chaosDrew() const {
        std::string const prefix = vorrak::Creatures::spellName(SpellID::CHAOS) + ": ";
        for (auto const& line : shown.messages)
            if (line.text.rfind(prefix, 0) == 0) return line.text.substr(prefix.size());
        return {};
    }
};

// The first background kind that blocks movement.
uint8_t wall() {
    for (size_t k = 1; k < TileKind::backgroundCount; ++k)
        if (TileKind::backgroundKinds[k].getFlags() & TileFlag::BLOCKS_MOVEMENT) return uint8_t(k);
    ADD_FAILURE() << "no wall kind";
    return 0;
}

}  // namespace

TEST_F(HighSchool, EverySpellOnTheCasterChangesWhatItsRuleSays) {
    auto lasts = [](SpellID::Enum id, int turns) {
        return [id, turns](SkySchoolTest& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(id), turns + 1); };
    };
    std::vector<HighRow> const rows{
        {"magic mastery", SpellID::MAGIC_MASTERY, 5,
         [](SkySchoolTest& t) {
             EXPECT_EQ(highBonus(t, AttributeID::SPELL_CAST_CHANCE), 25);
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::MAGIC_MASTERY), 11);
         }},
        {"magic staff", SpellID::MAGIC_STAFF, 30,
         [](SkySchoolTest& t) {
             auto const staff = t.hero->findItems([](Item const& item) { return item.getId() == ItemKind::WEAPON_CONJURED_STAFF; });
             ASSERT_EQ(staff.size(), 1u);
             EXPECT_EQ(staff[0]->getProperty(ItemProperty::CONJURED_TURNS), 35);
         }},
        {"stabilize", SpellID::STABILIZE, 30, lasts(SpellID::STABILIZE, 4)},
        {"magic ward", SpellID::MAGIC_WARD, 9,
         [](SkySchoolTest& t) {
             EXPECT_EQ(highBonus(t, AttributeID::MAGIC_RESISTANCE), 29);
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::MAGIC_WARD), 9 / 3 + 3 + 1);
         }},
        {"fork magic", SpellID::FORK_MAGIC, 30, lasts(SpellID::FORK_MAGIC, 4)},
        {"penetration", SpellID::PENETRATION, 7, lasts(SpellID::PENETRATION, 12)},
        {"quickening", SpellID::QUICKENING, 30, lasts(SpellID::QUICKENING, 4)},
        {"mana well", SpellID::MANA_WELL, 10, lasts(SpellID::MANA_WELL, 9)},
        {"arcane might, cast twice, does not build on itself", SpellID::ARCANE_MIGHT, 30,
         [](SkySchoolTest& t) {
             EXPECT_EQ(highBonus(t, AttributeID::SPELL_POWER), 10);
             // The second cast's power carries the first one's bonus.
             t.snapshot();
             EXPECT_TRUE(t.cast(SpellID::ARCANE_MIGHT, 40));
             EXPECT_EQ(highBonus(t, AttributeID::SPELL_POWER), 0);
             t.before[AttributeID::SPELL_POWER] -= 10;
             EXPECT_EQ(highBonus(t, AttributeID::SPELL_POWER), 10);
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::ARCANE_MIGHT), 30 / 3 + 3 + 1);
         }},
    };
    for (HighRow const& row : rows) {
        SCOPED_TRACE(row.name);
        startGame();
        snapshot();
        EXPECT_TRUE(cast(row.id, row.power));
        row.check(*this);
    }
}

// Alone, with walls all around, chaos can only pick the caster and a spell of
// the friendly table; the log names the spell chosen.
// The conjured staff gains one random bonus for every full 30 points of
// power: none at 29, one at 30 and at 59, two at 60. Two draws may land on the
// same attribute, so a case counts the largest number of added attributes
// over a few seeds.
TEST_F(HighSchool, TheMagicStaffGainsABonusForEachFullThirtyPower) {
    auto added = [this](int power) {
        size_t most = 0;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            startGame(seed);
            EXPECT_TRUE(cast(SpellID::MAGIC_STAFF, power));
            auto const staff =
                hero->findItems([](Item const& item) { return item.getId() == ItemKind::WEAPON_CONJURED_STAFF; });
            if (staff.size() != 1u) {
                ADD_FAILURE() << "no conjured staff at power " << power;
                return size_t(99);
            }
            size_t const base = getItemDefinition(ItemKind::WEAPON_CONJURED_STAFF).getAttributeBonuses().size();
            most = std::max(most, staff[0]->getAttributes().size() - base);
        }
        return most;
    };
    EXPECT_EQ(added(29), 0u);
    EXPECT_EQ(added(30), 1u);
    EXPECT_EQ(added(59), 1u);
    EXPECT_EQ(added(60), 2u);
}

TEST_F(HighSchool, ChaosWithNobodyInLineBlessesTheCaster) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        for (auto p : {Position2D<short>{9, 10}, {11, 10}, {10, 9}, {10, 11}}) level().getTile(p).background = wall();
        auto behind = monster(13, 10);
        int const start = behind->getHitPoints();
        ASSERT_TRUE(cast(SpellID::CHAOS, 20));
        EXPECT_TRUE(loggedStartingWith(vorrak::Creatures::spellName(SpellID::CHAOS) + ": "));
        EXPECT_EQ(behind->getHitPoints(), start) << "the monster behind the wall is untouched";
        EXPECT_FALSE(behind->hasSpellEffect(SpellID::BLIND));
    }
}

TEST_F(HighSchool, SummonsAndScreens) {
    ASSERT_TRUE(cast(SpellID::SUMMON_HOMUNCULUS, 5, {10, 13}));
    auto const list = game().getPlayableCharacters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(dynamic_cast<vorrak::Creatures::SummonedCreature const*>(list.back().get()), nullptr);
    EXPECT_EQ(list.back()->getPosition(), (Position2D<short>{10, 13}));

    RecordedSpellScreens screens;
    ASSERT_TRUE(cast(SpellID::SHAPE_MAGIC, 5));
    EXPECT_EQ(screens.level, 6);
    ASSERT_TRUE(cast(SpellID::ARCHMAGIC, 5));
    EXPECT_EQ(screens.level, 14);
}

TEST_F(HighSchool, FindAndCreateANexus) {
    RecordedSpellScreens screens;
    // No nexus: the spell fizzles, but counts.
    EXPECT_TRUE(cast(SpellID::FIND_NEXUS, 10));
    EXPECT_EQ(screens.maps, 0);
    EXPECT_TRUE(logged(vorrak::Creatures::translate("[CHARACTER_FAILS_SPELL]")));

    EXPECT_TRUE(cast(SpellID::CREATE_NEXUS, 10, {14, 10}));
    Tile const& nexus = level().getTile({14, 10});
    EXPECT_EQ(nexus.foreground, fg::PENTAGRAM);
    EXPECT_EQ(nexus.state, 1);
    EXPECT_EQ(nexus.data1, 255);
    EXPECT_FALSE(cast(SpellID::CREATE_NEXUS, 10, {14, 10})) << "a tile with a foreground is refused";

    EXPECT_TRUE(cast(SpellID::FIND_NEXUS, 10));
    EXPECT_EQ(screens.maps, 1);
    EXPECT_FALSE(screens.revealAll);
    ASSERT_FALSE(screens.path.empty());
    EXPECT_EQ(screens.path.back(), (Position2D<short>{14, 10}));
    EXPECT_GE(level().getExplored({14, 10}), 128);
}

// Stabilize, fork magic and quickening leave the caster's turn running.
TEST_F(HighSchool, MarkersKeepTheTurn) {
    // A sure hand: no failed casts, hardly a miscast.
    hero->addSpellEffect(SpellID::LUCK, 100, false,
                         {AttributeModifier{AttributeID::SPELL_CAST_CHANCE, 300}, AttributeModifier{AttributeID::LUCK, 100},
                          AttributeModifier{AttributeID::MAX_MANA, 200}});
    for (SpellID::Enum id : {SpellID::STABILIZE, SpellID::FORK_MAGIC, SpellID::QUICKENING}) {
        SCOPED_TRACE(int(id));
        hero->setMana(100);
        hero->setEnergy(10);
        hero->castSpell(id, hero->getPosition(), nullptr);
        EXPECT_TRUE(hero->hasSpellEffect(id));
        EXPECT_EQ(hero->getEnergy(), 10);
    }
    hero->setMana(100);
    hero->castSpell(SpellID::MAGIC_MASTERY, hero->getPosition(), nullptr);
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::MAGIC_MASTERY));
    EXPECT_EQ(hero->getEnergy(), 10) << "quickening kept this one too";
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::QUICKENING));
}

TEST_F(HighSchool, ASeededGameSavesTheSameBytesTwice) {
    auto play = [this] {
        startGame(11);
        monster(10, 13);
        monster(12, 10);
        cast(SpellID::CHAOS, 20);
        cast(SpellID::CHAOS, 20);
        cast(SpellID::CREATE_NEXUS, 5, {8, 10});
        cast(SpellID::SUMMON_HOMUNCULUS, 5, {10, 7});
        cast(SpellID::ARCANE_MIGHT, 30);
        cast(SpellID::MAGIC_STAFF, 61);
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_EQ(first, play());
}

// Chaos draws from two tables by the side of the creature it picks: alone, the
// caster is the pick and gets a spell of the friendly table; with an enemy in
// line the hostile table shows up too, and nothing outside the two.
TEST_F(HighSchool, ChaosDrawsFromTheTableOfItsTargetsSide) {
    using S = SpellID;
    std::set<std::string> const friendly = spellNames({S::MOONLIGHT, S::SHOCKING_GRASP, S::EARTHEN_STRENGTH,
                                                       S::ICE_WARD, S::LUCK, S::HASTE, S::RUNE_STRIKE,
                                                       S::WORD_OF_HEALING});
    std::set<std::string> const hostile = hostileTable();
    auto const chosen = [&] { return chaosDrew(); };
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        for (auto p : {Position2D<short>{9, 10}, {11, 10}, {10, 9}, {10, 11}}) level().getTile(p).background = wall();
        ASSERT_TRUE(cast(S::CHAOS, 20));
        EXPECT_EQ(friendly.count(chosen()), 1u) << chosen();
    }
    int hostileDraws = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        monster(10, 13);
        ASSERT_TRUE(cast(S::CHAOS, 20));
        std::string const name = chosen();
        EXPECT_EQ(friendly.count(name) + hostile.count(name), 1u) << name;
        hostileDraws += int(hostile.count(name));
    }
    EXPECT_GT(hostileDraws, 0);
}

// The play screen's cast pays the row's mana, and a crystal where it asks one.
TEST_F(HighSchool, CastsPayTheirManaAndCrystals) {
    struct Case {
        SpellID::Enum id;
        std::pair<int, int> paid;
    };
    Case const cases[] = {{SpellID::MAGIC_WARD, {2, 1}},
                          {SpellID::ARCANE_MIGHT, {12, 1}},
                          {SpellID::MANA_WELL, {16, 1}},
                          {SpellID::MAGIC_MASTERY, {2, 0}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.id));
        startGame();
        EXPECT_EQ(payingCast(*hero, c.id, hero->getPosition()), c.paid);
        EXPECT_TRUE(hero->hasSpellEffect(c.id));
    }
}

// The random spell looks for its target up to seven tiles along each line: an
// enemy seven tiles away may draw a spell of the hostile table, one eight
// tiles away never.
TEST_F(HighSchool, ChaosLooksSevenTilesAlongItsLines) {
    using S = SpellID;
    std::set<std::string> const hostile = hostileTable();
    auto const hostileChosen = [&] { return hostile.count(chaosDrew()) == 1; };
    for (auto const& [distance, reached] : {std::pair{7, true}, std::pair{8, false}}) {
        SCOPED_TRACE(distance);
        int hostileDraws = 0;
        for (uint64_t seed = 1; seed <= 16; ++seed) {
            startGame(seed);
            ASSERT_TRUE(monster(short(10 + distance), 10));
            ASSERT_TRUE(cast(S::CHAOS, 20));
            hostileDraws += hostileChosen();
        }
        EXPECT_EQ(hostileDraws > 0, reached) << hostileDraws;
    }
}


// On a level that wraps the random spell's lines run on across the edge: an
// enemy four tiles west of a hero two tiles from the west edge (across x 0)
// may draw a spell of the hostile table; on a level that does not wrap the
// tiles past the border are skipped and it is never reached.
TEST_F(HighSchool, ChaosLooksAcrossTheEdgeOnlyOnAWrappingLevel) {
    using S = SpellID;
    std::set<std::string> const hostile = hostileTable();
    for (bool const wrapping : {true, false}) {
        SCOPED_TRACE(wrapping ? "wrapping" : "not wrapping");
        int hostileDraws = 0;
        for (uint64_t seed = 1; seed <= 16; ++seed) {
            startGame(seed);
            level().setWrapping(wrapping);
            hero->setPosition({2, 10}, 1);
            ASSERT_TRUE(monster(short(SIZE - 3), 10));
            ASSERT_TRUE(cast(S::CHAOS, 20));
            hostileDraws += int(hostile.count(chaosDrew()));
        }
        EXPECT_EQ(hostileDraws > 0, wrapping) << hostileDraws;
    }
}

// A friendly-table spell that is cast on its caster lands on the ally the
// random spell picked: the caster and one ally in line, each the pick about
// half the time; whenever the ally was picked, the ally holds the spell's
// effect and the caster does not.
TEST_F(HighSchool, ChaosCastsItsSelfSpellOnTheAllyItPicked) {
    using S = SpellID;
    std::vector<S::Enum> const onSelf{S::MOONLIGHT, S::SHOCKING_GRASP, S::EARTHEN_STRENGTH, S::ICE_WARD, S::LUCK, S::HASTE};
    std::string const prefix = vorrak::Creatures::spellName(S::CHAOS) + ": ";
    int allyBlessed = 0, casterBlessed = 0;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        for (auto p : {Position2D<short>{9, 10}, {10, 9}, {10, 11}}) level().getTile(p).background = wall();
        level().getTile({12, 10}).background = wall();
        auto ally = std::make_shared<SchoolHero>(2);
        ally->getQuestLog().setName("Bo");
        ally->setHitPoints(50);
        ally->setPosition({11, 10}, 1);
        game().setCurrentPlayer(ally);
        game().setCurrentPlayer(hero);
        ASSERT_EQ(level().getCreaturesAt({11, 10}).size(), 1u);
        ASSERT_TRUE(cast(S::CHAOS, 20));
        std::string chosen;
        for (auto const& line : shown.messages)
            if (line.text.rfind(prefix, 0) == 0) chosen = line.text.substr(prefix.size());
        for (S::Enum id : onSelf) {
            if (vorrak::Creatures::spellName(id) != chosen) continue;
            EXPECT_NE(ally->hasSpellEffect(id), hero->hasSpellEffect(id)) << chosen << ": on one of the two";
            allyBlessed += ally->hasSpellEffect(id);
            casterBlessed += hero->hasSpellEffect(id);
        }
    }
    EXPECT_GT(allyBlessed, 0);
    EXPECT_GT(casterBlessed, 0);
}

// Of several nexuses the one of the smallest x is found, and of those in its
// column the one of the smallest y: not the nearest, nor the first by rows.
TEST_F(HighSchool, FindNexusTakesTheSmallestXThenTheSmallestY) {
    RecordedSpellScreens screens;
    for (auto p : {Position2D<short>{6, 15}, {6, 12}, {8, 3}, {11, 10}}) level().getTile(p).foreground = fg::PENTAGRAM;
    EXPECT_TRUE(cast(SpellID::FIND_NEXUS, 10));
    ASSERT_EQ(screens.maps, 1);
    ASSERT_FALSE(screens.path.empty());
    EXPECT_EQ(screens.path.back(), (Position2D<short>{6, 12}));
    EXPECT_GE(level().getExplored({6, 12}), 128);
    for (auto p : {Position2D<short>{6, 15}, {8, 3}}) EXPECT_LT(level().getExplored(p), 128) << p.x << ", " << p.y;
}

}  // namespace vorrak::testing
