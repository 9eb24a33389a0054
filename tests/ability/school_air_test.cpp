// The Air school in the running game as installed: one row per spell, each
// cast by a hero at a fixed power on a fresh seeded game, checking what the
// spell changes; then the hurricane's sweep in detail and a seeded replay.
#include "engine/sound_ids.h"
#include "school_fixture.h"

#include <array>
#include <set>
#include <tuple>

#include "creatures/summoned_creature.h"
#include "engine/format_translated.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using SpellID = vorrak::ability::SpellID;
namespace CT = vorrak::Creatures::CreatureType;

namespace {

struct AirRow {
    char const* name;
    SpellID::Enum id;
    int power;
    // Prepares the game and returns the target tile.
    std::function<Position2D<short>(SkySchoolTest&)> setUp;
    bool result;
    std::function<void(SkySchoolTest&)> check;
};

class AirSchool : public SkySchoolTest {
public:
    static int sounds(vorrak::QuietPresentation const& q, SoundID s) { return int(std::count(q.sounds.begin(), q.sounds.end(), s)); }
    int attribute(AttributeID::Enum a) const { return gained(a); }
};

}  // namespace

TEST_F(AirSchool, EverySpellChangesWhatItsRuleSays) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    std::shared_ptr<Creature> target, other, far;
    int start = 0, otherStart = 0, farStart = 0;
    std::vector<AirRow> const rows{
        {"shocking grasp", SpellID::SHOCKING_GRASP, 8, [](SkySchoolTest&) { return Position2D<short>{-1, -1}; }, true,
         [&](SkySchoolTest& t) {
             EXPECT_EQ(t.modifier(SpellID::SHOCKING_GRASP, AttributeID::MELEE_DAMAGE_BONUS), 2);
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::SHOCKING_GRASP), 8 / 5 + 3 + 1);
         }},
        {"whirlwind", SpellID::WHIRLWIND, 8,
         [&](SkySchoolTest& t) {
             target = t.monster(10, 13, [](auto const& p) { return !p.hasTrait(TraitID::MONSTER_FLYING); });
             return target->getPosition();
         },
         true,
         [&](SkySchoolTest& t) {
             EXPECT_LT(target->getHitPoints(), start);
             EXPECT_EQ(AirSchool::sounds(t.shown, vorrak::QuietPresentation::BLOW_SOUND), 1);
             EXPECT_EQ(t.shown.particleWaits, 1u) << "the tornado is waited for";
         }},
        {"feather fall off a shaft", SpellID::FEATHER_FALL, 10, [](SkySchoolTest&) { return Position2D<short>{-1, -1}; },
         false, [](SkySchoolTest& t) { EXPECT_EQ(AirSchool::sounds(t.shown, SOUND_ERROR), 1); }},
        {"feather fall down a shaft", SpellID::FEATHER_FALL, 10,
         [](SkySchoolTest& t) {
             SkySchoolTest::level().getTile(t.hero->getPosition()).foreground = fg::SHAFT;
             SkySchoolTest::level().getExit() = {15, 15};
             SkySchoolTest::level().getTile({15, 15}).foreground = fg::STAIRS_DOWN;
             return Position2D<short>{-1, -1};
         },
         true,
         [](SkySchoolTest& t) {
             EXPECT_EQ(t.hero->getLevelId(), 2);
             EXPECT_TRUE(t.logged(vorrak::formatTranslated("[CHARACTER_USES_SHAFT]", t.hero->getName())));
         }},
        {"ward against missiles", SpellID::WARD_AGAINST_MISSILES, 10,
         [](SkySchoolTest&) { return Position2D<short>{-1, -1}; }, true,
         [](SkySchoolTest& t) {
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::WARD_AGAINST_MISSILES), 10 / 2 + 4 + 1);
             EXPECT_TRUE(t.logged(
                 vorrak::formatTranslated("[CREATURE_PROTECTED_FROM_MISSILES]", t.hero->getName())));
         }},
        {"lightning ward at power 0", SpellID::LIGHTNING_WARD, 0, [](SkySchoolTest&) { return Position2D<short>{-1, -1}; },
         true,
         [](SkySchoolTest& t) {
             EXPECT_EQ(static_cast<AirSchool&>(t).attribute(AttributeID::LIGHTNING_RESISTANCE), 20);
         }},
        {"summon bird", SpellID::SUMMON_BIRD, 5, [](SkySchoolTest&) { return Position2D<short>{10, 12}; }, true,
         [](SkySchoolTest&) {
             auto const list = SkySchoolTest::game().getPlayableCharacters();
             ASSERT_EQ(list.size(), 2u);
             auto const* crow = dynamic_cast<vorrak::Creatures::SummonedCreature const*>(list.back().get());
             ASSERT_NE(crow, nullptr);
             EXPECT_EQ(crow->getPosition(), (Position2D<short>{10, 12}));
             EXPECT_EQ(crow->getLevelId(), 1);
         }},
        {"thunderbolt on a diagonal", SpellID::THUNDERBOLT, 10,
         [&](SkySchoolTest& t) {
             target = t.monster(12, 12);
             return target->getPosition();
         },
         true, [&](SkySchoolTest& t) {
             EXPECT_LT(target->getHitPoints(), start);
             EXPECT_EQ(AirSchool::sounds(t.shown, SOUND_LIGHTNING), 1);
         }},
        {"agile", SpellID::AGILE, 7, [](SkySchoolTest&) { return Position2D<short>{-1, -1}; }, true,
         [](SkySchoolTest& t) { EXPECT_EQ(static_cast<AirSchool&>(t).attribute(AttributeID::DEXTERITY), 7); }},
        {"levitate", SpellID::LEVITATE, 7, [](SkySchoolTest&) { return Position2D<short>{-1, -1}; }, true,
         [](SkySchoolTest& t) { EXPECT_TRUE(t.hero->isFlying()); }},
        {"vacuum on an animal", SpellID::VACUUM, 10,
         [&](SkySchoolTest& t) {
             target = t.monster(10, 7, SkySchoolTest::plainCreature);
             return target->getPosition();
         },
         true, [&](SkySchoolTest& t) {
             EXPECT_FALSE(target->isAlive());
             EXPECT_EQ(AirSchool::sounds(t.shown, SOUND_WIND), 1);
         }},
        {"vacuum on a golem", SpellID::VACUUM, 10,
         [&](SkySchoolTest& t) {
             // Penetration lets the spell past the golem's magic resistance to its own rule.
             t.hero->addSpellEffect(SpellID::PENETRATION, 10, false, {});
             target = t.monster(10, 7, [](auto const& p) { return p.isCreatureType(CT::GOLEM); }, 500, false);
             return target->getPosition();
         },
         true, [&](SkySchoolTest& t) {
             EXPECT_TRUE(target->isAlive());
             EXPECT_EQ(AirSchool::sounds(t.shown, SOUND_ABSORB), 1);
         }},
        {"disintegrate", SpellID::DISINTEGRATE, 10,
         [&](SkySchoolTest& t) {
             target = t.monster(13, 10);
             SkySchoolTest::level().getTile({13, 10}).foreground = fg::WEB;  // a web
             SkySchoolTest::level().addItem({13, 10}, createItem(ItemKind::FOOD_FISH, 1));
             return Position2D<short>{13, 10};
         },
         true, [&](SkySchoolTest& t) {
             EXPECT_FALSE(target->isAlive());
             EXPECT_EQ(SkySchoolTest::level().getTile({13, 10}).foreground, fg::EMPTY);
             EXPECT_TRUE(SkySchoolTest::level().getItemsAt({13, 10}).empty());
             EXPECT_EQ(t.shows(), "17 spells/magicerase.ogg");
         }},
        {"hurricane", SpellID::HURRICANE, 0,
         [&](SkySchoolTest& t) {
             target = t.monster(13, 10);
             SkySchoolTest::level().getTile({12, 9}).foreground = fg::FLAMES_NORMAL;  // flames
             return Position2D<short>{13, 10};
         },
         true, [&](SkySchoolTest&) {
             Position2D<short> const p = target->getPosition();
             EXPECT_TRUE(p.x >= 12 && p.x <= 13 && p.y >= 9 && p.y <= 10) << p.x << "," << p.y;
             EXPECT_EQ(SkySchoolTest::level().getMonsterGrid()[size_t(p.x)][size_t(p.y)].get(), target.get());
             EXPECT_EQ(SkySchoolTest::level().getTile({12, 9}).foreground, fg::EMPTY);
         }},
        {"chain lightning at power 15", SpellID::CHAIN_LIGHTNING, 15,
         [&](SkySchoolTest& t) {
             target = t.monster(10, 14);
             other = t.monster(12, 16);  // on the first one's diagonal
             far = t.monster(16, 14);    // 6 tiles away: out of reach
             farStart = far->getHitPoints();
             return target->getPosition();
         },
         true, [&](SkySchoolTest& t) {
             EXPECT_LT(target->getHitPoints(), start);
             EXPECT_LT(other->getHitPoints(), otherStart);
             EXPECT_EQ(far->getHitPoints(), farStart);
             EXPECT_EQ(AirSchool::sounds(t.shown, SOUND_LIGHTNING), 2) << "power 15 fires two bolts";
         }},
        {"disintegration field", SpellID::DISINTEGRATION_FIELD, 10,
         [](SkySchoolTest&) {
             for (short x = 12; x <= 14; ++x)
                 for (short y = 9; y <= 11; ++y) SkySchoolTest::level().getTile({x, y}).foreground = fg::CHEST;  // chests
             return Position2D<short>{13, 10};
         },
         true, [](SkySchoolTest&) {
             for (short x = 12; x <= 14; ++x)
                 for (short y = 9; y <= 11; ++y)
                     EXPECT_EQ(SkySchoolTest::level().getTile({x, y}).foreground, fg::EMPTY) << x << "," << y;
         }},
    };
    for (AirRow const& row : rows) {
        SCOPED_TRACE(row.name);
        startGame();
        target.reset();
        other.reset();
        Position2D<short> const at = row.setUp(*this);
        start = target ? target->getHitPoints() : 0;
        otherStart = other ? other->getHitPoints() : 0;
        snapshot();
        EXPECT_EQ(cast(row.id, row.power, at), row.result);
        row.check(*this);
    }
}

// The hurricane lifts only enemies; a charmed monster on a swept tile keeps its
// cell, and every enemy lands on a distinct swept tile in the grid.
TEST_F(AirSchool, HurricaneNeverOverwritesAnAllyInTheGrid) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        auto ally = monster(12, 9);
        ally->addSpellEffect(SpellID::STATUS_CHARMED, 50, false, {});
        auto a = monster(13, 9), b = monster(12, 10), c = monster(13, 10);
        ASSERT_TRUE(cast(SpellID::HURRICANE, 0, {13, 10}));
        auto& grid = level().getMonsterGrid();
        EXPECT_EQ(grid[12][9].get(), ally.get());
        std::set<std::pair<short, short>> spots;
        for (auto const& m : {a, b, c}) {
            Position2D<short> const p = m->getPosition();
            EXPECT_EQ(grid[size_t(p.x)][size_t(p.y)].get(), m.get());
            spots.insert({p.x, p.y});
        }
        EXPECT_EQ(spots.size(), 3u);
        EXPECT_EQ(spots.count({12, 9}), 0u);
    }
}

// A seeded game that casts the school's spells writes the same save twice.
TEST_F(AirSchool, ASeededGameSavesTheSameBytesTwice) {
    auto play = [this] {
        startGame(99);
        monster(10, 13);
        monster(13, 10);
        level().getTile({13, 9}).foreground = fg::WATERDROPS;
        cast(SpellID::HURRICANE, 45, {13, 10});
        cast(SpellID::CHAIN_LIGHTNING, 20, {10, 13});
        cast(SpellID::WHIRLWIND, 12, {10, 13});
        cast(SpellID::SUMMON_BIRD, 5, {10, 11});
        cast(SpellID::DISINTEGRATION_FIELD, 5, {10, 7});
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_EQ(first, play());
}

// Each damage spell at a power where its formula and the plausible neighbours
// differ, over a seeded spread of casts: thunderbolt power / 2 + 1..6, whirlwind
// power / 4 + 1..4 and twice that on a flier, the hurricane power / 3 + 0..3.
TEST_F(AirSchool, DamageSpellsDealTheirFormulas) {
    auto target = monster(10, 13, [](auto const& p) { return !p.hasTrait(TraitID::MONSTER_FLYING); });
    sturdy(*target);
    auto const loss = [&](SpellID::Enum id, int power) {
        return spread(30, [&] { return lossTo(*target, [&] { cast(id, power, {10, 13}); }); });
    };
    EXPECT_EQ(loss(SpellID::THUNDERBOLT, 20), (std::pair<int, int>{11, 16}));
    EXPECT_EQ(loss(SpellID::WHIRLWIND, 20), (std::pair<int, int>{6, 9}));
    target->addSpellEffect(SpellID::LEVITATE, 1000, false, {});
    ASSERT_TRUE(target->isFlying());
    auto const flown = loss(SpellID::WHIRLWIND, 20);
    EXPECT_GE(flown.first, 12);
    EXPECT_LE(flown.second, 18);
    EXPECT_EQ((flown.first % 2) + (flown.second % 2), 0) << "doubled";

    startGame();
    target = monster(13, 10);
    sturdy(*target);
    EXPECT_EQ(spread(30,
                     [&] {
                         target->setPosition({13, 10}, 1);  // the storm set it down somewhere in its square
                         return lossTo(*target, [&] { cast(SpellID::HURRICANE, 30, {13, 10}); });
                     }),
              (std::pair<int, int>{10, 13}));
}

// The chain remembers whom it struck: two enemies side by side take one bolt
// each, however many the power allows, and each bolt deals power / 2 + 1..6.
TEST_F(AirSchool, ChainLightningNeverStrikesACreatureTwice) {
    auto first = monster(10, 14), second = monster(10, 15);
    sturdy(*first);
    sturdy(*second);
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                      Position2D<short>{11, 14}, 1);
    game().addSummonedCreature(*hero, ally);
    int const allyLife = ally->getHitPoints();
    int const heroLife = hero->getHitPoints();
    ASSERT_TRUE(cast(SpellID::CHAIN_LIGHTNING, 30, first->getPosition()));
    EXPECT_EQ(sounds(shown, SOUND_LIGHTNING), 2) << "two bolts, though power 30 allows five";
    EXPECT_EQ(int(ally->getHitPoints()), allyLife) << "the chain leaves the caster's side alone";
    EXPECT_EQ(int(hero->getHitPoints()), heroLife);
    for (auto const& struck : {first, second}) {
        int const lost = 500 - struck->getHitPoints();
        EXPECT_GE(lost, 16);
        EXPECT_LE(lost, 21);
    }
    // Every bolt's draw over a seeded spread: 16 to 21 at power 30.
    std::vector<int> bolts;
    for (int i = 0; i < 15; ++i) {
        first->setPosition({10, 14}, 1);
        second->setPosition({10, 15}, 1);
        for (auto const& struck : {first, second}) struck->setHitPoints(500);
        cast(SpellID::CHAIN_LIGHTNING, 30, {10, 14});
        for (auto const& struck : {first, second}) bolts.push_back(500 - struck->getHitPoints());
    }
    EXPECT_EQ(*std::min_element(bolts.begin(), bolts.end()), 16);
    EXPECT_EQ(*std::max_element(bolts.begin(), bolts.end()), 21);

    startGame();
    first = monster(10, 14);
    EXPECT_TRUE(cast(SpellID::CHAIN_LIGHTNING, 9, first->getPosition()));
    EXPECT_EQ(sounds(shown, SOUND_LIGHTNING), 0) << "below power 10 no bolt flies";

    startGame();
    first = monster(10, 14);
    second = monster(10, 15);
    sturdy(*first);
    sturdy(*second);
    EXPECT_TRUE(cast(SpellID::CHAIN_LIGHTNING, 10, first->getPosition()));
    EXPECT_EQ(sounds(shown, SOUND_LIGHTNING), 1) << "at power 10 one bolt flies, and the chain allows no second";

    // power / 5 - 1 bolts where enough enemies stand within reach: 3 at 20, 4 at 25.
    for (auto const& [power, bolts] : {std::pair{20, 3}, std::pair{25, 4}}) {
        startGame();
        std::vector<std::shared_ptr<vorrak::Creatures::Monster>> line;
        for (short y = 14; y <= 19; ++y) {
            line.push_back(monster(10, y));
            sturdy(*line.back());
        }
        EXPECT_TRUE(cast(SpellID::CHAIN_LIGHTNING, power, line.front()->getPosition()));
        EXPECT_EQ(sounds(shown, SOUND_LIGHTNING), bolts) << "power " << power;
    }
}

// Read by the attack: under the grasp the hero's blow sounds its spark, and
// the grasp adds power / 4 to melee damage.
TEST_F(AirSchool, ShockingGraspShowsOnTheAttack) {
    auto target = monster(10, 11);
    sturdy(*target);
    hero->addSpellEffect(SpellID::STATUS_ALERT, 1000, false, {AttributeModifier{AttributeID::ATTACK, 300}});
    shown.everythingInView = true;  // the attack sounds only where it is seen
    hero->meleeAttack(*target, false, false);
    EXPECT_EQ(sounds(shown, SOUND_ZAP), 0);
    EXPECT_EQ(sounds(shown, vorrak::QuietPresentation::BLOW_SOUND), 1);
    EXPECT_LT(target->getHitPoints(), 500) << "the blow landed";
    ASSERT_TRUE(cast(SpellID::SHOCKING_GRASP, 20));
    EXPECT_EQ(modifier(SpellID::SHOCKING_GRASP, AttributeID::MELEE_DAMAGE_BONUS), 5);
    shown.clear();
    int const before = target->getHitPoints();
    hero->meleeAttack(*target, false, false);
    EXPECT_EQ(sounds(shown, SOUND_ZAP), 1);
    EXPECT_LT(target->getHitPoints(), before);
}

TEST_F(AirSchool, WardsGiveTheirValues) {
    EXPECT_TRUE(cast(SpellID::LIGHTNING_WARD, 10));
    EXPECT_EQ(modifier(SpellID::LIGHTNING_WARD, AttributeID::LIGHTNING_RESISTANCE), 30);
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::LIGHTNING_WARD), 10 / 2 + 4 + 1);
    EXPECT_TRUE(cast(SpellID::LEVITATE, 10));
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::LEVITATE), 10 / 2 + 4 + 1);
    EXPECT_TRUE(cast(SpellID::AGILE, 12));
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::AGILE), 12 / 3 + 3 + 1);
}

TEST_F(AirSchool, CastsPayTheirManaAndCrystals) {
    EXPECT_EQ(payingCast(*hero, SpellID::DISINTEGRATE, {13, 10}), (std::pair<int, int>{16, 1}));
    startGame();
    EXPECT_EQ(payingCast(*hero, SpellID::DISINTEGRATION_FIELD, {13, 10}), (std::pair<int, int>{40, 1}));
    startGame();
    EXPECT_EQ(payingCast(*hero, SpellID::LEVITATE, hero->getPosition()), (std::pair<int, int>{3, 0}));
}

// Disintegration unmakes what lies on a tile but spares what the level
// protects (stairs, portals and the like).
TEST_F(AirSchool, DisintegrationSparesProtectedTiles) {
    uint8_t kind = fg::EMPTY;
    for (size_t k = 1; k < TileKind::foregroundCount && !kind; ++k)
        if (TileKind::foregroundKinds[k].getFlags() & TileFlag::PROTECTED) kind = uint8_t(k);
    ASSERT_NE(kind, fg::EMPTY);
    level().getTile({13, 10}).foreground = kind;
    level().addItem({13, 10}, createItem(ItemKind::FOOD_FISH, 1));
    EXPECT_TRUE(cast(SpellID::DISINTEGRATE, 10, {13, 10}));
    EXPECT_EQ(level().getTile({13, 10}).foreground, kind);
    EXPECT_TRUE(level().getItemsAt({13, 10}).empty());
}

// The storm's square grows by two tiles a side per 40 power (side power / 20 + 2,
// halved and doubled): 2 by 2 up to 39, 4 by 4 from 40, 6 by 6 from 80, its
// lower right quarter starting at the target. Flames on every tile around show
// which tiles it swept.
TEST_F(AirSchool, HurricaneSweepsASquareThatGrowsEveryFortyPower) {
    for (auto const& [power, half] : {std::pair{20, 1}, std::pair{39, 1}, std::pair{40, 2}, std::pair{79, 2},
                                      std::pair{80, 3}}) {
        SCOPED_TRACE(power);
        startGame();
        for (short x = 8; x <= 17; ++x)
            for (short y = 5; y <= 14; ++y) level().getTile({x, y}).foreground = fg::FLAMES_NORMAL;
        ASSERT_TRUE(cast(SpellID::HURRICANE, power, {13, 10}));
        for (short x = 8; x <= 17; ++x) {
            for (short y = 5; y <= 14; ++y) {
                bool const swept = x >= 13 - half && x <= 13 + half - 1 && y >= 10 - half && y <= 10 + half - 1;
                EXPECT_EQ(level().getTile({x, y}).foreground, swept ? fg::EMPTY : fg::FLAMES_NORMAL) << x << "," << y;
            }
        }
    }
}

// What the storm carries off (webs, puddles, chests, bones) it sets down only on
// swept ground left bare: a kind that stays where it is (a sanctum) is never
// covered. At power 80 the square is x 10..15, y 7..12; every cell but one
// holds a sanctum, the web's own cell and the last one are the bare ground.
TEST_F(AirSchool, HurricaneSetsCarriedThingsDownOnlyOnBareGround) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        for (short x = 10; x <= 15; ++x)
            for (short y = 7; y <= 12; ++y) level().getTile({x, y}).foreground = fg::SANCTUM;
        level().getTile({10, 7}).foreground = fg::WEB;
        level().getTile({15, 12}).foreground = fg::EMPTY;
        ASSERT_TRUE(cast(SpellID::HURRICANE, 80, {13, 10}));
        int sanctums = 0, webs = 0;
        for (short x = 10; x <= 15; ++x) {
            for (short y = 7; y <= 12; ++y) {
                uint8_t const f = level().getTile({x, y}).foreground;
                sanctums += f == fg::SANCTUM;
                webs += f == fg::WEB;
            }
        }
        EXPECT_EQ(sanctums, 34) << "no sanctum covered";
        EXPECT_EQ(webs, 1) << "the web set down again";
    }
}

// A chest the storm carries off is set down with its lock and its contents
// (state, data1 and data2), not with what the bare cell it lands on held: a
// chest naming no item leaves a save that does not load. The chest's own cell
// and the far corner are the only bare ground of the square.
TEST_F(AirSchool, HurricaneSetsAChestDownWithItsContents) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        for (short x = 10; x <= 15; ++x)
            for (short y = 7; y <= 12; ++y) level().getTile({x, y}).foreground = fg::SANCTUM;
        level().getTile({10, 7}) = Tile(level().getTile({10, 7}).background, fg::BLUE_CHEST_LOCKED, 1, 0x2A, 0x01);
        level().getTile({15, 12}) = Tile(level().getTile({15, 12}).background, fg::EMPTY, 7, 0xEE, 0xFF);
        ASSERT_TRUE(cast(SpellID::HURRICANE, 80, {13, 10}));
        int chests = 0;
        for (Position2D<short> p : {Position2D<short>{10, 7}, Position2D<short>{15, 12}}) {
            Tile const& t = level().getTile(p);
            if (t.foreground != fg::BLUE_CHEST_LOCKED) continue;
            ++chests;
            EXPECT_EQ(t.state, 1);
            EXPECT_EQ(t.data1 | t.data2 << 8, 0x012A) << "at " << p.x << "," << p.y;
        }
        EXPECT_EQ(chests, 1);
    }
}

// A creature resists disintegration when its magic resistance is at least the
// roll of 1..100: with 100 it resists every cast of a seeded run whose rolls
// include 100 (the second one), with 0 none.
TEST_F(AirSchool, DisintegrationIsResistedFromTheRollUp) {
    startGame(1);
    auto target = monster(13, 10);
    target->addSpellEffect(SpellID::MAGIC_BANDAGE, 1000, false, {AttributeModifier{AttributeID::MAGIC_RESISTANCE, 100}});
    ASSERT_EQ(target->getResistance(DamageType::MAGIC), 100.0f);
    for (int i = 0; i < 30 && target->isAlive(); ++i) cast(SpellID::DISINTEGRATE, 10, {13, 10});
    EXPECT_TRUE(target->isAlive()) << sounds(shown, SOUND_ABSORB) << " casts resisted";
    EXPECT_EQ(sounds(shown, SOUND_ABSORB), 30) << "each cast resisted";

    startGame();
    target = monster(13, 10);
    ASSERT_EQ(target->getResistance(DamageType::MAGIC), 0.0f);
    EXPECT_TRUE(cast(SpellID::DISINTEGRATE, 10, {13, 10}));
    EXPECT_FALSE(target->isAlive());
}

// Vacuum spares each of the five kinds that need no breath, each on its own:
// a monster of that kind and none of the other four.
TEST_F(AirSchool, VacuumSparesEveryKindWithoutBreath) {
    namespace T = vorrak::Creatures::CreatureType;
    std::array<T::Enum, 5> const breathless{T::UNDEAD, T::DEMON, T::GOLEM, T::PLANT, T::MAGICAL};
    for (T::Enum const kind : breathless) {
        SCOPED_TRACE(int(kind));
        startGame();
        // Penetration lets the spell past the target's magic resistance to its own rule.
        hero->addSpellEffect(SpellID::PENETRATION, 10, false, {});
        auto const onlyThisKind = [&](vorrak::Creatures::MonsterProfile const& p) {
            for (T::Enum const other : breathless)
                if (p.isCreatureType(other) != (other == kind)) return false;
            return true;
        };
        auto const target = monster(10, 7, onlyThisKind, 500, false);
        ASSERT_TRUE(target);
        EXPECT_TRUE(cast(SpellID::VACUUM, 10, target->getPosition()));
        EXPECT_TRUE(target->isAlive());
        EXPECT_EQ(AirSchool::sounds(shown, SOUND_ABSORB), 1);
    }
}

// The chain jumps to an enemy at most five tiles (both axes summed) from the
// one it struck last: one five tiles on, none six.
TEST_F(AirSchool, ChainLightningJumpsFiveTilesAtMost) {
    for (auto const& [dx, dy, jumps] : {std::tuple{5, 0, true}, std::tuple{-5, 0, true}, std::tuple{2, 2, true},
                                        std::tuple{6, 0, false}, std::tuple{-3, 3, false}}) {
        SCOPED_TRACE(::testing::Message() << dx << ", " << dy);
        startGame();
        auto const first = monster(10, 14), next = monster(short(10 + dx), short(14 + dy));
        ASSERT_TRUE(first && next);
        sturdy(*first);
        sturdy(*next);
        ASSERT_TRUE(cast(SpellID::CHAIN_LIGHTNING, 20, first->getPosition()));
        EXPECT_EQ(next->getHitPoints() < 500, jumps);
    }
}

}  // namespace vorrak::testing
