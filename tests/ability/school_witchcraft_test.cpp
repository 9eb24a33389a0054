// The Witchcraft school cast by a hero through the running game: one row per
// spell on a fresh seeded game; then the cloud's spread and its preview, the
// toad's refusals and the reach of terror and the siren.
#include <functional>

#include <SDL.h>

#include "creatures/summoned_creature.h"
#include "graphics/renderer.h"
#include "school_fixture.h"
#include "world/tile_rules.h"
#include "support/test_support.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::SummonedCreature;
using vorrak::Creatures::SummonType;
using S = SpellID;

namespace {

class WitchcraftSchool : public EarthSchoolTest {
protected:
    std::shared_ptr<SummonedCreature> summoned(SummonType::Enum kind) {
        for (auto const& member : game().getPlayableCharacters()) {
            auto found = std::dynamic_pointer_cast<SummonedCreature>(member);
            if (found && found->getSummonType() == kind) return found;
        }
        return nullptr;
    }
    bool heroInTurnList() {
        for (auto const& member : game().getPlayableCharacters()) {
            if (member == hero) return true;
        }
        return false;
    }
};

struct WitchcraftRow {
    S::Enum spell;
    std::function<Position2D<short>()> setUp;
    std::function<void()> check;
};

TEST_F(WitchcraftSchool, EverySpellChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    std::shared_ptr<vorrak::Creatures::Monster> foe, other, living;
    int before = 0;
    auto ogre = [&](Position2D<short> p) {
        foe = monster(MonsterID::TWO_HEADEDOGRE, p);
        before = foe->getHitPoints();
        return p;
    };
    std::vector<WitchcraftRow> const rows{
        {S::CHARM, [&] { return ogre(FAR_EAST); },
         [&] {
             EXPECT_TRUE(foe->hasSpellEffect(S::STATUS_CHARMED));
             EXPECT_FALSE(foe->isHostile());
         }},
        {S::WITCH_SIGHT, [&] { return HOME; },
         [&] { EXPECT_GE(hero->getSpellEffectDuration(S::WITCH_SIGHT), 45); }},
        {S::CAT_SHAPE, [&] { return HOME; },
         [&] {
             auto cat = summoned(SummonType::CAT);
             ASSERT_TRUE(cat);
             EXPECT_EQ(cat->getOwner(), hero);
             EXPECT_EQ(cat->getPosition(), HOME);
             EXPECT_FALSE(heroInTurnList()) << "the form stands in for the hero";
         }},
        {S::POISON, [&] { return ogre(FAR_EAST); }, [&] { EXPECT_LT(foe->getHitPoints(), before); }},
        {S::CONJURE_SPIDER, [&] { return SOUTH; },
         [&] {
             auto spider = summoned(SummonType::SPIDER);
             ASSERT_TRUE(spider);
             EXPECT_EQ(spider->getPosition(), SOUTH);
         }},
        {S::BANISH_GHOSTS,
         [&] {
             foe = monster(MonsterID::GHOST, {12, 11});     // distance 3
             other = monster(MonsterID::GHOST, {14, 10});   // distance 4
             living = monster(MonsterID::ZOMBIE, EAST);  // undead, but no spirit
             return HOME;
         },
         [&] {
             EXPECT_FALSE(foe->isAlive());
             EXPECT_TRUE(other->isAlive());
             EXPECT_TRUE(living->isAlive()) << "only spirits are banished";
             EXPECT_EQ(shows(), "16 spells/exorcism.wav");
         }},
        {S::BROOMSTICK, [&] { return HOME; }, [&] { EXPECT_TRUE(hero->isFlying()); }},
        {S::ENTHRALL, [&] { return ogre(FAR_EAST); },
         [&] {
             // Permanent: stored one above 32767, counted down once to 32767 and never again.
             EXPECT_EQ(foe->getSpellEffectDuration(S::STATUS_CHARMED), 32768);
         }},
        {S::OPEN_LOCK, [&] { tile(EAST).foreground = fg::CLOSED_DOOR; return EAST; },
         [&] {
             EXPECT_EQ(tile(EAST).foreground, fg::OPEN_DOOR);
             EXPECT_EQ(shows(), "0 spells/lock_pick.ogg");
         }},
        {S::SUMMON_TIGER, [&] { return SOUTH; },
         [&] {
             auto tiger = summoned(SummonType::TIGER);
             ASSERT_TRUE(tiger);
             EXPECT_EQ(tiger->getPosition(), SOUTH);
         }},
        {S::TOAD, [&] { return ogre(FAR_EAST); },
         [&] {
             auto const& now = level().getMonsterGrid()[FAR_EAST.x][FAR_EAST.y];
             ASSERT_TRUE(now);
             EXPECT_EQ(now->getMonsterID(), MonsterID::TOAD);
             EXPECT_TRUE(foe->isAlive()) << "the old monster leaves without dying";
         }},
        {S::TERROR, [&] { return ogre({12, 11}); }, [&] { EXPECT_TRUE(foe->hasSpellEffect(S::FEAR)); }},
        {S::CLOUD_OF_DEATH, [&] { ogre(SOUTH); return SOUTH; },
         [&] {
             EXPECT_LT(foe->getHitPoints(), before);
             EXPECT_EQ(hero->getHitPoints(), 100) << "the caster is never hurt";
         }},
        {S::CALL_OF_THE_SIREN, [&] { return ogre({12, 12}); },
         [&] {
             std::string const resisted = vorrak::formatTranslated("[CREATURE_RESIST_MAGIC]", foe->getName());
             bool const resist = !shown.messages.empty() && shown.messages.back().text == resisted;
             EXPECT_NE(foe->hasSpellEffect(S::STATUS_CHARMED), resist);
         }},
        {S::DRAGONSHAPE, [&] { return HOME; },
         [&] {
             EXPECT_TRUE(summoned(SummonType::DRAGON));
             EXPECT_EQ(hero->findItemById(ItemKind::CRYSTAL_BLUE)->getCount(), 19) << "the crystal is used up";
         }},
    };
    ASSERT_EQ(rows.size(), 15u);
    for (WitchcraftRow const& row : rows) {
        startGame(SEED);
        shown.clear();
        SCOPED_TRACE(SpellProfile::getSpellProfile(row.spell)->getName());
        EXPECT_EQ(SpellProfile::getSpellProfile(row.spell)->getSchool(), vorrak::ability::SpellSchool::WITCHCRAFT);
        Position2D<short> const target = row.setUp();
        cast(row.spell, target);
        EXPECT_TRUE(paidFor(row.spell)) << "the cast took place";
        row.check();
    }
}

// The turns and modifiers of the lasting spells at an exact power, and the
// poisons' damage and turns over seeded casts at one plain monster.
TEST_F(WitchcraftSchool, DurationsBonusesAndPoisonsFollowThePower) {
    struct Case {
        S::Enum spell;
        int power;
        S::Enum effect;  // what the hero, or the ogre at FAR_EAST, then carries
        bool onFoe;
        int turns;
        std::vector<std::pair<AttributeID::Enum, int>> bonuses;
    };
    std::vector<Case> const cases{
        {S::WITCH_SIGHT, 10, S::WITCH_SIGHT, false, 15, {{AttributeID::PERCEPTION, 10}}},  // power + 5, + power
        {S::BROOMSTICK, 12, S::BROOMSTICK, false, 7, {}},                                  // power / 3 + 3
        {S::CHARM, 10, S::STATUS_CHARMED, true, 15, {}},                                   // power + 5
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(c.spell)->getName());
        startGame(SEED);
        auto const ogre = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
        vorrak::Creatures::Creature const& bearer = c.onFoe ? static_cast<vorrak::Creatures::Creature&>(*ogre) : *hero;
        ASSERT_TRUE(castAt(c.spell, c.power, c.onFoe ? FAR_EAST : HOME));
        EXPECT_EQ(turnsOf(bearer, c.effect), c.turns);
        for (auto const& [attribute, bonus] : c.bonuses) EXPECT_EQ(bonusOf(bearer, c.effect, attribute), bonus);
    }

    // POISON: n = U[power / 5, 6 x (power / 5)] damage and n / 2 turns of poison;
    // CLOUD_OF_DEATH: U[power / 5 + 4, power / 2 + 8] and power / 5 + 2 turns.
    struct Poison {
        S::Enum spell;
        int power;
        std::pair<int, int> range;
    };
    for (Poison const& p : {Poison{S::POISON, 10, {2, 12}}, Poison{S::CLOUD_OF_DEATH, 20, {8, 18}}}) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(p.spell)->getName());
        startGame(SEED);
        auto const foe = plainMonster(FAR_EAST);
        int const full = foe->getHitPoints();
        EXPECT_EQ(spread(60,
                         [&] {
                             foe->setHitPoints(full);
                             foe->removeSpellEffect(S::STATUS_POISONED);
                             EXPECT_TRUE(castAt(p.spell, p.power, FAR_EAST));
                             int const taken = full - foe->getHitPoints();
                             int const poisoned = p.spell == S::POISON ? taken / 2 : p.power / 5 + 2;
                             EXPECT_EQ(turnsOf(*foe, S::STATUS_POISONED), poisoned);
                             return taken;
                         }),
                  p.range);
    }
}

// The siren's call reaches power / 10 + 4 tiles on each axis and charms for
// power / 5 + 3 turns whoever does not resist.
TEST_F(WitchcraftSchool, TheSirensReachAndCharm) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>> inside, outside;
    for (short y = 4; y <= 16; y += 2) inside.push_back(plainMonster({16, y}));  // dx = 6
    for (short y = 4; y <= 16; y += 4) outside.push_back(plainMonster({17, y}));  // dx = 7
    ASSERT_TRUE(castAt(S::CALL_OF_THE_SIREN, 20));
    int charmed = 0;
    for (auto const& m : inside) {
        bool const resisted = logged(vorrak::formatTranslated("[CREATURE_RESIST_MAGIC]", m->getName()).c_str());
        if (m->hasSpellEffect(S::STATUS_CHARMED)) {
            ++charmed;
            EXPECT_EQ(turnsOf(*m, S::STATUS_CHARMED), 7);
        } else {
            EXPECT_TRUE(resisted) << "inside the reach, either charmed or resisting";
        }
    }
    EXPECT_GT(charmed, 0);
    for (auto const& m : outside) EXPECT_FALSE(m->hasSpellEffect(S::STATUS_CHARMED));
}

// A charm is cumulative: the enthralment's effect on a creature that a charm
// holds for 15 turns adds the permanent turns, and the sum stops at 32767,
// which is permanent and never counted down. (A cast would refuse the
// charmed creature, now a friend; the effect is what the rule changes.)
TEST_F(WitchcraftSchool, EnthrallingACharmedCreatureCapsItsCharmAtPermanent) {
    auto const* enthrall =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::ENTHRALL));
    ASSERT_TRUE(enthrall);
    auto const foe = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
    foe->addSpellEffect(S::STATUS_CHARMED, 15, true, {});
    EXPECT_TRUE(enthrall->applyEffect(*hero, 10, *foe));
    EXPECT_EQ(foe->getSpellEffectDuration(S::STATUS_CHARMED), SpellEffect::PERMANENT);
}

TEST_F(WitchcraftSchool, RefusalsCostNothing) {
    // The toad takes only monsters: a summoned ally is refused.
    auto const* toad = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::TOAD));
    ASSERT_TRUE(toad);
    auto ally = std::make_shared<SummonedCreature>(SummonType::TIGER, 5, FAR_EAST, 1);
    EXPECT_FALSE(toad->applyEffect(*hero, 40, *ally));
    EXPECT_FALSE(toad->applyEffect(*hero, 40, *hero));
    // No lock on the tile.
    cast(S::OPEN_LOCK, EAST);
    EXPECT_EQ(hero->getMana(), 200);
    EXPECT_EQ(hero->getEnergy(), 35);
    // Only humanoids can be charmed.
    auto ghost = monster(MonsterID::GHOST, FAR_EAST);
    cast(S::CHARM, FAR_EAST);
    EXPECT_FALSE(ghost->hasSpellEffect(S::STATUS_CHARMED));
    EXPECT_EQ(hero->getMana(), 200);
    // With the toads extinct no toad may appear: the monster stays where it
    // stood, as it was, and the cast costs nothing.
    startGame(SEED);
    game().makeExtinct(uint16_t(MonsterID::TOAD));
    auto const ogre = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
    cast(S::TOAD, FAR_EAST);
    EXPECT_EQ(level().getMonsterGrid()[size_t(FAR_EAST.x)][size_t(FAR_EAST.y)], ogre);
    EXPECT_TRUE(ogre->isAlive());
    EXPECT_EQ(ogre->getLevelId(), level().getLevelId());
    EXPECT_EQ(hero->getMana(), 200);
}

// The cloud spreads over at most the 13 tiles within two steps of its centre,
// never into walls, and hurts only the caster's enemies. Its preview draws
// from a generator of its own: aiming never moves the game's dice.
TEST_F(WitchcraftSchool, TheCloudSpreadsWithinTwoStepsAndItsPreviewLeavesTheDiceAlone) {
    // A wall ring around the centre's east side.
    tile({14, 10}).background = WALL;
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>> goblins;
    for (short x = 11; x <= 17; ++x) goblins.push_back(monster(MonsterID::GOBLIN, {x, 9}));
    auto const* cloud = dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(S::CLOUD_OF_DEATH));
    ASSERT_TRUE(cloud);
    EXPECT_TRUE(cloud->effect(*hero, 0, {13, 10}));
    size_t clouds = 0;
    for (auto const& pause : shown.pauses) clouds += pause.count() == 200;
    EXPECT_GE(clouds, 1u);
    EXPECT_LE(clouds, 13u);
    // Goblins more than two steps from (13, 10) are never reached.
    EXPECT_EQ(goblins[5]->getHitPoints(), 7);  // (16, 9): distance 4
    EXPECT_EQ(goblins[6]->getHitPoints(), 7);  // (17, 9): distance 5
    EXPECT_EQ(hero->getHitPoints(), 100);

    // The preview, drawn by a headless renderer, leaves the game's generator untouched.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        Renderer renderer(320, 240, false, "auto", false);
        auto const state = globalRandom.state();
        for (int i = 0; i < 5; ++i) {
            cloud->cursorRenderer(renderer, *hero, {13, 10});
            cloud->cursorRenderer(renderer, *hero, {14, 10});  // the wall: red cursor only
        }
        EXPECT_EQ(globalRandom.state(), state);
    }
    // Textures made for that renderer go with it, and with them every picture
    // the tables took (the spells' icons, the tiles', the items' and the
    // monsters' sprites): built again, they hold none of the freed ones for
    // the tests that run after this one.
    {
        LogCapture quiet;
        ResourceManager::cleanUp();
        vorrak::testing::buildPictureTables();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WitchcraftSchool, TerrorReachFollowsPowerAndTheSirenSparesUndeadAndGolems) {
    auto const* terror = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(S::TERROR));
    auto near = monster(MonsterID::TWO_HEADEDOGRE, {14, 10});  // distance 4
    auto far = monster(MonsterID::TWO_HEADEDOGRE, {15, 10});   // distance 5
    terror->cast(*hero, 74);
    EXPECT_TRUE(near->hasSpellEffect(S::FEAR));
    EXPECT_FALSE(far->hasSpellEffect(S::FEAR));

    startGame(SEED);
    far = monster(MonsterID::TWO_HEADEDOGRE, {15, 10});
    terror->cast(*hero, 75);
    EXPECT_TRUE(far->hasSpellEffect(S::FEAR)) << "radius 5 from power 75";

    startGame(SEED);
    auto const* siren =
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(S::CALL_OF_THE_SIREN));
    auto zombie = monster(MonsterID::ZOMBIE, {12, 12});
    auto golem = monster(MonsterID::STONEGOLEM, {8, 8});
    siren->cast(*hero, 0);
    EXPECT_FALSE(zombie->hasSpellEffect(S::STATUS_CHARMED));
    EXPECT_FALSE(golem->hasSpellEffect(S::STATUS_CHARMED));
    for (auto const& message : shown.messages) {
        EXPECT_EQ(message.text.find(zombie->getName()), std::string::npos) << "no resist message either";
    }
}

TEST_F(WitchcraftSchool, TheSameSeedSavesTheSameBytes) {
    auto play = [&] {
        startGame(SEED);
        monster(MonsterID::TWO_HEADEDOGRE, SOUTH);
        cast(S::CLOUD_OF_DEATH, SOUTH);
        monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
        cast(S::TOAD, FAR_EAST);
        cast(S::CONJURE_SPIDER, {7, 10});
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_TRUE(play() == first) << "the second game saved other bytes";
}

}  // namespace
}  // namespace vorrak::testing
