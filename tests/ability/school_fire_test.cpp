// The Fire school in a seeded running game as the menus install it: one row
// per spell with the state it changes, the lava's breadth-first cooling, the
// dragon fire's area, the flame cursors, and the same save bytes from the same
// seeded casts of all three schools of this half.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <optional>

#include "engine/sound_ids.h"
#include "../graphics/graphics_fixture.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "school_fixture.h"

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using vorrak::ability::spellIDNames;
using vorrak::ability::TileTargetSpell;
using A = AttributeID;

namespace {

// Adds a damage reading to the arcane school's fixture, from which these tests take their hero,
// level, monsters and casts. Positions given through at() and monsterAt() are offsets from the
// hero, so (0, 3) lies three tiles along y.
class FireSchool : public ArcaneSchoolTest {
protected:
    // Reads damage as maximum health less present hit points, so it holds just for a creature that
    // began at full health and whose maximum has not moved since. Both values become int first, so
    // the difference is a plain signed number.
    int taken(std::shared_ptr<Creature> const& creature) const {
        return int(creature->getAttribute(A::MAX_HEALTH)) - int(creature->getHitPoints());
    }
};

// Finds a water background by its flags instead of naming one: the first kind that is water and
// does not block. With no such kind it gives EMPTY, which a caller has to catch, as the
// evaporation test does by asserting the WATER flag.
uint8_t waterKind() {
    // The counter is wider than the tile's byte, so the loop would still end if there were 256
    // kinds.
    for (size_t kind = 0; kind < TileKind::backgroundCount; ++kind)
        if (Tile(uint8_t(kind), 0).hasFlag(TileFlag::WATER) && !Tile(uint8_t(kind), 0).isBlocking()) return uint8_t(kind);
    return bg::EMPTY;
}

}  // namespace

// Gives one row to a spell: its power, a setup that prepares the ground and returns the target,
// and a check that receives whether the cast went through. The powers are chosen so that the
// bounds in the checks can be worked out by hand.
TEST_F(FireSchool, EachSpellChangesWhatItShould) {
    // Declared outside the rows because the lambdas capture them by reference: a setup fills in
    // the creatures and the same row's check reads them. They are still empty while the table is
    // being built, so a row must assign whatever its check uses.
    std::shared_ptr<Creature> ogre, other, ally, third;
    std::vector<Row> const rows = {
        {SpellID::SPARK, 0, [&] { ogre = monsterAt(0, 3); return ogre->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             // At power 0 the term power / 5 adds nothing, which leaves the bare roll of 2 to 6.
             EXPECT_GE(taken(ogre), 2);
             EXPECT_LE(taken(ogre), 6);
         }},
        {SpellID::FIRE_WARD, 10, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::FIRE_WARD, A::FIRE_RESISTANCE), 30);
             EXPECT_EQ(turnsOf(*hero, SpellID::FIRE_WARD), 9);
         }},
        {SpellID::TORCH, 12, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             // At power 12 the other rule would give 12 / 3 + 3 = 7 turns, so the two cannot be
             // confused here.
             EXPECT_EQ(turnsOf(*hero, SpellID::TORCH), 12) << "the power itself, not power / 3 + 3";
             EXPECT_EQ(bonusOf(SpellID::TORCH, A::LIGHT_LEVEL), 5);
         }},
        {SpellID::FIRE_BOLT, 0, [&] { ogre = monsterAt(-4, 0); return ogre->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             // The roll runs from power / 2 + 1 to power + 8, which at power 0 is 1 to 8.
             EXPECT_GE(taken(ogre), 1);
             EXPECT_LE(taken(ogre), 8);
         }},
        {SpellID::EVAPORATE, 20, [&] { ogre = monsterAt(0, -2); return ogre->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_FALSE(ogre->isAlive()) << "whatever its hit points";
         }},
        {SpellID::LAVA_TO_ROCK, 25,
         [&] {
             // Eight tiles are three more than the spell can cool at power 25 (25 / 5 = 5), so the
             // check sees where it stops and not just that the magma ran out.
             for (int dx = 1; dx <= 8; ++dx) level->getTile(at(dx, 0)).background = bg::MAGMA;
             return at(1, 0);
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             for (int dx = 1; dx <= 5; ++dx) EXPECT_EQ(level->getTile(at(dx, 0)).background, bg::FLOOR_DIRT) << dx;
             EXPECT_EQ(level->getTile(at(6, 0)).background, bg::MAGMA) << "five tiles at power 25";
             // One sand sound for each of the five cooled tiles, so a tile counted twice or cooled
             // in silence would show here.
             EXPECT_EQ(shows(), "80 spells/sand.ogg spells/sand.ogg spells/sand.ogg spells/sand.ogg spells/sand.ogg");
         }},
        {SpellID::FIREBALL, 0,
         [&] {
             // One ogre stands on the target and the other diagonally beside it, so both the
             // centre and a corner of the blast are tested.
             ogre = monsterAt(0, 1);
             other = monsterAt(1, 2);
             return at(0, 1);
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             for (auto const& burnt : {ogre, other}) {
                 // At power 0 the most is 0 / 3 + 24 = 24 and the least is 16 below it, 8. The
                 // neighbour is held to the same range as the creature on the target.
                 EXPECT_GE(taken(burnt), 8);
                 EXPECT_LE(taken(burnt), 24);
             }
             EXPECT_GE(taken(hero), 1) << "the caster stands within a tile of the target";
             EXPECT_EQ(shows(), "5 spells/flame.ogg spells/fireball.wav spells/fireball.wav");
         }},
        {SpellID::AURA_OF_FIRE, 10, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(turnsOf(*hero, SpellID::AURA_OF_FIRE), 15);
         }},
        {SpellID::DRAGON_FIRE, 0,
         [&] {
             // A corridor: walls on both sides of the row y = 3 from x = -3 to 3.
             for (int dx = -3; dx <= 3; ++dx) {
                 level->getTile(at(dx, 2)) = Tile(bg::BRICKWALL, fg::EMPTY);
                 level->getTile(at(dx, 4)) = Tile(bg::BRICKWALL, fg::EMPTY);
             }
             level->getTile(at(0, 2)) = Tile(bg::FLOOR_DIRT, fg::EMPTY);  // the way in from the hero
             // Two tiles along the corridor from the target at (0, 3), the furthest the fire is
             // expected to reach. The ogre at (3, 3) is one tile further with nothing between, so
             // distance alone has to spare it.
             ogre = monsterAt(2, 3);
             other = monsterAt(1, 5);  // inside the square, behind the wall
             third = monsterAt(3, 3);  // along the corridor, three tiles from the target
             return at(0, 3);
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             // 12 plus a roll of 0 to 36, as power / 2 is 0 here.
             EXPECT_GE(taken(ogre), 12);
             EXPECT_LE(taken(ogre), 48);
             EXPECT_EQ(taken(other), 0) << "behind the wall, though inside the square";
             EXPECT_EQ(taken(third), 0) << "two tiles at most from the target";
             EXPECT_EQ(game->getLightMap().getBoundLightCount(), 2u) << "the flying flame and the blast glow";
             EXPECT_EQ(shows(), "3 spells/flame.ogg spells/fireball.wav");
         }},
        {SpellID::FIRELANCE, 0,
         [&] {
             // A charmed ogre on the first tile is on the caster's side.
             ally = monsterAt(1, 0);
             // The charm has to turn the ogre's side before the cast. The check confirms it is not
             // hostile, so its full health is due to being an ally and not to a lance that missed
             // the first tile.
             ally->addSpellEffect(SpellID::STATUS_CHARMED, 100, false, {});
             ogre = monsterAt(2, 0);
             other = monsterAt(4, 0);
             // Aimed past the ogre at (4, 0), so the lance's own length has to stop it: at power 0
             // it covers (1, 0) to (3, 0).
             return at(5, 0);
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_FALSE(ally->isHostile());
             EXPECT_EQ(taken(ally), 0) << "the caster's ally on the line is spared";
             // 3 plus a roll of 0 to 9. This ogre stands behind the ally, so the lance must pass
             // through the spared creature.
             EXPECT_GE(taken(ogre), 3);
             EXPECT_LE(taken(ogre), 12);
             EXPECT_EQ(taken(other), 0) << "three tiles at power 0";
             EXPECT_EQ(shows(), "20 spells/fireball.wav");
         }},
        {SpellID::SOUL_OF_FIRE, 10, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(turnsOf(*hero, SpellID::SOUL_OF_FIRE), 15);
         }},
        {SpellID::PHOENIX, 20,
         [&] {
             // The 30 extra points of maximum health test the order of the spell's steps. The
             // effects must go first and the hit points be filled afterwards, or they would be
             // measured against a maximum that is about to drop by 30.
             hero->addSpellEffect(SpellID::MAGE_ARMOUR, 10, false, {AttributeModifier{A::MAX_HEALTH, 30}});
             hero->addLightEffect(SpellID::TORCH, 10, 5, {255, 132, 112});
             hero->setHitPoints(3);
             hero->setArmour(7);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             // Empty covers more than the two effects added above: Phoenix must leave no effect of
             // its own either.
             EXPECT_TRUE(hero->getSpellEffects().empty());
             EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(A::MAX_HEALTH)) << "read after the bonus went";
             EXPECT_EQ(hero->getArmour(), hero->getAttribute(A::ARMOUR)) << "from 7 back to the effective ARMOUR";
         }},
        {SpellID::DOMINATE_FIRE, 10,
         [&] {
             // The lizard and the ogre stand equally far from the hero, on opposite sides, so the
             // difference in outcome comes from their kind and not from distance.
             ogre = monsterAt(9, 9, MonsterID::MAGMALIZARD);
             other = monsterAt(-9, 9);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_TRUE(ogre->hasSpellEffect(SpellID::STATUS_CHARMED));
             EXPECT_EQ(turnsOf(*ogre, SpellID::STATUS_CHARMED), 15);
             EXPECT_FALSE(ogre->isHostile());
             EXPECT_FALSE(other->hasSpellEffect(SpellID::STATUS_CHARMED)) << "not a fire creature";
             EXPECT_EQ(shows(), "17 spells/flame2.wav");
         }},
        {SpellID::ARMAGEDDON, 20,
         [&] {
             // Twelve tiles off on both axes, where the spell is still expected to hit. The web,
             // the ice and the boulder lie nearer, and the boulder is the control that must
             // survive.
             ogre = monsterAt(12, -12);
             level->getTile(at(-5, 5)).foreground = fg::WEB;
             level->getTile(at(5, -5)).foreground = fg::ICE_BLOCK;
             level->getTile(at(6, -6)).foreground = fg::BOULDER;
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             // The roll runs from power / 2 to power, 10 to 20 at power 20.
             EXPECT_GE(taken(ogre), 10);
             EXPECT_LE(taken(ogre), 20);
             EXPECT_EQ(taken(hero), 0) << "the caster is spared";
             EXPECT_EQ(level->getTile(at(-5, 5)).foreground, fg::EMPTY) << "webs burn everywhere";
             EXPECT_EQ(level->getTile(at(5, -5)).foreground, fg::EMPTY) << "and ice blocks melt";
             EXPECT_EQ(level->getTile(at(6, -6)).foreground, fg::BOULDER) << "nothing else goes";
         }},
    };
    runTable(rows);
}

// Evaporate's kill is the caster's: what a kill gives its killer (here the
// vampiric aura's point of health) goes to the caster.
TEST_F(FireSchool, EvaporateCreditsItsCasterWithTheKill) {
    auto ogre = monsterAt(0, -2);
    hero->addSpellEffect(SpellID::VAMPIRIC_AURA, 10, false, {});
    // Five points below the maximum leave room for the aura's single point, which could not show
    // on a hero at full health.
    hero->setHitPoints(hero->getAttribute(A::MAX_HEALTH) - 5);
    int const before = hero->getHitPoints();
    ASSERT_TRUE(cast(SpellID::EVAPORATE, 20, ogre->getPosition()));
    EXPECT_FALSE(ogre->isAlive());
    EXPECT_EQ(hero->getHitPoints(), before + 1);
}

TEST_F(FireSchool, EvaporateDriesWaterAndMeltsIceAndRefusesBareFloor) {
    uint8_t const water = waterKind();
    // The dried tile takes the level's own floor kind, here not the plain dirt.
    level->setTileKinds(bg::FLOOR_MARBLE, level->getWallKind());
    level->getTile(at(0, 2)).background = water;
    // Stops the test here if waterKind() found nothing and fell back to EMPTY; the cast below
    // would then not be tested on water at all.
    ASSERT_TRUE(level->getTile(at(0, 2)).hasFlag(TileFlag::WATER));
    EXPECT_TRUE(cast(SpellID::EVAPORATE, 10, at(0, 2)));
    EXPECT_EQ(level->getTile(at(0, 2)).background, bg::FLOOR_MARBLE);
    // These drops lie in the foreground, while the water above was a background, so the spell has
    // to clear either layer.
    level->getTile(at(0, 3)).foreground = fg::WATERDROPS;
    EXPECT_TRUE(cast(SpellID::EVAPORATE, 10, at(0, 3)));
    EXPECT_EQ(level->getTile(at(0, 3)).foreground, fg::EMPTY);
    EXPECT_FALSE(cast(SpellID::EVAPORATE, 10, at(0, 4)));
    // Read straight after the refused cast, before the next casts can add sounds of their own.
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    EXPECT_FALSE(cast(SpellID::LAVA_TO_ROCK, 10, at(0, 4))) << "neither lava nor magma";
    EXPECT_FALSE(cast(SpellID::FIRELANCE, 10, hero->getPosition())) << "not at the caster's own tile";
}

TEST_F(FireSchool, TheLanceEndsAtAWallAndTheLavaSpreadsBreadthFirst) {
    // At power 30 the lance is six tiles long, so an ogre three tiles away is well within reach
    // and just the wall at (2, 0) can save it.
    auto beyond = monsterAt(3, 0);
    level->getTile(at(2, 0)) = Tile(bg::BRICKWALL, fg::EMPTY);
    EXPECT_TRUE(cast(SpellID::FIRELANCE, 30, at(1, 0))) << "aimed short of the wall, it runs on into it";
    EXPECT_EQ(taken(beyond), 0);
    // Power 30 reaches six tiles.
    auto sixth = monsterAt(-6, 0);
    auto seventh = monsterAt(-7, 0);
    // The target next to the hero gives the direction, not the end: the lance runs on to the sixth
    // tile and stops before the seventh.
    EXPECT_TRUE(cast(SpellID::FIRELANCE, 30, at(-1, 0)));
    EXPECT_GT(taken(sixth), 0);
    EXPECT_EQ(taken(seventh), 0);

    // A plus of magma: the centre first, then its four neighbours.
    for (auto [dx, dy] : std::initializer_list<std::pair<int, int>>{{0, 3}, {1, 3}, {-1, 3}, {0, 4}, {0, 2}, {0, 5}}) level->getTile(at(dx, dy)).background = bg::MAGMA;
    // The rock is plain dirt floor whatever the level's own floor kind.
    level->setTileKinds(bg::FLOOR_MARBLE, level->getWallKind());
    // Power 25 cools 25 / 5 = 5 tiles, exactly the centre and its four neighbours. A search that
    // followed one arm to its end first could take (0, 5) and leave a nearer tile molten.
    EXPECT_TRUE(cast(SpellID::LAVA_TO_ROCK, 25, at(0, 3)));
    for (auto [dx, dy] : std::initializer_list<std::pair<int, int>>{{0, 3}, {1, 3}, {-1, 3}, {0, 4}, {0, 2}}) EXPECT_EQ(level->getTile(at(dx, dy)).background, bg::FLOOR_DIRT);
    EXPECT_EQ(level->getTile(at(0, 5)).background, bg::MAGMA) << "one ring further, beyond five tiles";
    // 4 / 5 is 0 in whole numbers, so there is nothing to convert, yet the target is still magma
    // and the cast is accepted.
    EXPECT_TRUE(cast(SpellID::LAVA_TO_ROCK, 4, at(0, 5))) << "power below 5 converts nothing and counts as cast";
    EXPECT_EQ(level->getTile(at(0, 5)).background, bg::MAGMA);
}

// The damage of the fire attacks, seeded casts at one ogre: the least and the
// most seen are the rule's bounds at the power. With the caster's luck at 100
// about a third of the double-damage rolls succeed, so the range runs from the
// plain least to the doubled most.
TEST_F(FireSchool, TheAttacksRollTheirWholeRange) {
    // A case passes when the least and the most damage seen equal both ends of its range, so the
    // number of casts must be large enough to meet both. For the plain dragon fire each end comes
    // up once in 37 rolls, about seven times in 250 casts. A changed seed or an extra random draw
    // can alter which rolls are seen.
    struct Case {
        SpellID::Enum id;
        int power;
        bool doubled;
        int times;
        std::pair<int, int> range;
    };
    std::vector<Case> const cases = {
        {SpellID::SPARK, 30, false, 60, {8, 12}},           // power / 5 + U[2, 6]
        {SpellID::FIRE_BOLT, 10, false, 100, {6, 18}},      // U[power / 2 + 1, power + 8]
        {SpellID::FIRE_BOLT, 10, true, 100, {6, 36}},       // and twice that
        {SpellID::FIREBALL, 30, false, 100, {18, 34}},      // max = power / 3 + 24, min = max - 16
        {SpellID::FIREBALL, 30, true, 400, {18, 68}},
        {SpellID::DRAGON_FIRE, 20, false, 250, {22, 58}},   // power / 2 + 12 + U[0, 36]
        {SpellID::DRAGON_FIRE, 20, true, 250, {22, 116}},
        {SpellID::FIRELANCE, 30, false, 80, {13, 22}},      // power / 3 + 3 + U[0, 9]
        {SpellID::ARMAGEDDON, 20, false, 60, {10, 20}},     // U[power / 2, power]
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << spellIDNames[c.id] << " at power " << c.power << (c.doubled ? " doubled" : ""));
        startGame(20261216 + c.power);
        // Set after startGame, which prepares the game afresh. The least stays that of a plain hit
        // because many casts are still not doubled: the fire bolt at power 10 runs from 6 to 2 x
        // 18 = 36.
        if (c.doubled) hero->baseAttributes[A::LUCK] = 100;
        // Four tiles down the column suits all the spells: a straight path for the fireball and
        // the dragon fire, within the lance's six tiles at power 30, and far enough for the hero
        // to stay out of the blasts.
        auto const ogre = monsterAt(0, 4);
        openToHits(*ogre);
        int const full = ogre->getAttribute(A::MAX_HEALTH);
        EXPECT_EQ(spread(c.times,
                         [&] {
                             // Restored before each cast, so that the difference returned below is
                             // the damage of one cast and the ogre does not wear down over
                             // hundreds of them.
                             ogre->setHitPoints(full);
                             EXPECT_TRUE(cast(c.id, c.power, c.id == SpellID::ARMAGEDDON ? hero->getPosition() : at(0, 4)));
                             return full - ogre->getHitPoints();
                         }),
                  c.range);
    }
}

// While SOUL_OF_FIRE lasts, a fire spell cast the way the quick bar casts it
// heals its caster by 2; a spell of another school does not.
TEST_F(FireSchool, TheSoulOfFireHealsAfterEachFireSpell) {
    // The three cases change one thing at a time: soul and fire spell together heal, while either
    // one without the other gives nothing.
    struct Case {
        SpellID::Enum spell;
        bool soul;
        int healed;
    };
    for (Case const c : {Case{SpellID::FIRE_WARD, true, 2}, Case{SpellID::MAGE_ARMOUR, true, 0},
                         Case{SpellID::FIRE_WARD, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << spellIDNames[c.spell] << (c.soul ? " with" : " without") << " the soul");
        startGame(20261216);
        if (c.soul) {
            ASSERT_TRUE(cast(SpellID::SOUL_OF_FIRE, 10));
        }
        // Set after the soul has been cast, so healing from that cast cannot count. The maximum
        // must be at least 52 for the two points to show.
        hero->setHitPoints(50);
        hero->spellLevels[c.spell] = 100;
        hero->energy = 35;
        // The spell is prepared first and then cast, and the assertion between them makes sure
        // there is a prepared spell.
        hero->prepareSpell(c.spell, nullptr);
        ASSERT_TRUE(hero->getPreparedSpell());
        hero->castSpell(c.spell, hero->getPosition(), nullptr);
        // Both spells leave an effect under their own id. Without this check the cases that expect
        // no healing would pass even if nothing had been cast.
        ASSERT_TRUE(hero->hasSpellEffect(c.spell)) << "the cast took place";
        ASSERT_FALSE(loggedStartingWith(vorrak::Creatures::translate("[CHARACTER_CRITICAL_SPELL]"))) << "a plain cast";
        EXPECT_EQ(hero->getHitPoints(), 50 + c.healed);
    }
}

// Checks the targeting rule and then the picture drawn for it. The drawing needs a working folder,
// a video system and a renderer of its own, which are set up in that order and taken down again
// before the test ends.
TEST_F(FireSchool, TheAreaSpellsDrawAFlameSquareWhereTheCasterHasAStraightPath) {
    for (SpellID::Enum id : {SpellID::FIREBALL, SpellID::DRAGON_FIRE}) {
        auto* spell = dynamic_cast<TileTargetSpell*>(SpellProfile::getSpellProfile(id));
        ASSERT_TRUE(spell && spell->cursorRenderer);
        EXPECT_TRUE(spell->isValidTile(*hero, at(0, 5)));
        EXPECT_FALSE(spell->isValidTile(*hero, at(3, 5))) << "row or column only";
    }

    // Drawn by a headless renderer in a folder holding an orange flame: the
    // square shows over a tile in the caster's row or column with nothing
    // between, never over a wall there, a tile behind one or a diagonal.
    TempDir folder;
    // The working directory belongs to the whole process, so it is remembered here and put back
    // below for the tests that follow.
    std::filesystem::path const previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // Written after the change of directory, since the path is relative and must land in the
    // temporary folder. The picture is one solid colour with full red, so any pixel of it will do
    // for the test.
    writeImage("graphics/particles/target_cursor_flame.png", 32, 32, [](int, int) { return Pixel{255, 128, 0, 255}; });
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner block ends the renderer's life before the video subsystem is shut down.
        Renderer renderer(800, 600, false, "auto", false);
        struct Case {
            char const* what;
            Position2D<short> tile;
            std::optional<Position2D<short>> wall;
            bool flame;
        };
        Case const cases[] = {
            {"in the column, open", at(0, 3), std::nullopt, true},
            {"in the row, open", at(-4, 0), std::nullopt, true},
            {"behind a wall", at(0, 3), at(0, 2), false},
            {"on the wall itself", at(0, 3), at(0, 3), false},
            {"on the diagonal", at(2, 2), std::nullopt, false},
        };
        for (SpellID::Enum id : {SpellID::FIREBALL, SpellID::DRAGON_FIRE}) {
            auto* spell = dynamic_cast<TileTargetSpell*>(SpellProfile::getSpellProfile(id));
            for (Case const& c : cases) {
                SCOPED_TRACE(::testing::Message() << spellIDNames[id] << ", " << c.what);
                // The wall is put up for this case alone and turned back into dirt floor after the
                // reading, so the next case and the second spell find the column open.
                if (c.wall) level->getTile(*c.wall) = Tile(bg::BRICKWALL, fg::EMPTY);
                renderer.setCamera(c.tile.x, c.tile.y);  // the tile's middle at (400, 300)
                renderer.beginFrame();
                // Clearing to black gives the middle pixel a red of 0 before the cursor is drawn,
                // so red found there comes from this call and not from an earlier frame.
                SDL_SetRenderDrawColor(renderer.getSDLRenderer(), 0, 0, 0, 255);
                SDL_RenderClear(renderer.getSDLRenderer());
                spell->cursorRenderer(renderer, *hero, c.tile);
                // Must be read before endFrame: once SDL has presented a frame, the contents of
                // the back buffer can no longer be relied on.
                Pixel const middle = readPixel(renderer, 400, 300);
                renderer.endFrame();
                // A threshold well above black and well below the picture's 255 tells flame from
                // no flame without fixing the exact shade the cursor is blended to.
                EXPECT_EQ(middle.r > 60, c.flame) << middle;
                if (c.wall) level->getTile(*c.wall) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
            }
        }
    }
    ResourceManager::releaseAllTextures();  // pictures made for that renderer go with it
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Done before the temporary folder is destroyed at the end of the test, so the process is not
    // standing in a directory that is being removed.
    std::filesystem::current_path(previous);

    EXPECT_TRUE(SpellProfile::getSpellProfile(SpellID::PHOENIX)->isOncePerLevel());
    EXPECT_TRUE(SpellProfile::getSpellProfile(SpellID::ARMAGEDDON)->isOncePerLevel());
    EXPECT_TRUE(SpellProfile::getSpellProfile(SpellID::ARMAGEDDON)->requiresCrystal());
}

TEST_F(FireSchool, SeededCastsOfTheseSchoolsGiveTheSameSaveBytesTwice) {
    // Repeats one whole game from the seed to the save. The order of the monsters and casts is
    // part of the replay, because they share one stream of random draws. The results of the casts
    // are ignored: a refused one is refused in both runs alike.
    auto play = [this] {
        startGame(77);
        auto ogre = monsterAt(0, 3);
        auto lizard = monsterAt(5, -5, MonsterID::MAGMALIZARD);
        auto far = monsterAt(-8, 6);
        // Gives the lava spell something to convert; on bare floor it would be refused and add
        // nothing to the comparison.
        level->getTile(at(3, 0)).background = bg::MAGMA;
        hero->energy = 35;
        cast(SpellID::ARCANE_BOLT, 20, ogre->getPosition());
        cast(SpellID::MAGE_ARMOUR, 20);
        cast(SpellID::ARCANE_STORM, 20);
        cast(SpellID::PRISMATIC_SPRAY, 20);
        cast(SpellID::BLESSING_OF_WAR, 0);
        // The ogre may have died from the earlier casts, but the shared pointer keeps it in
        // memory, so its position can still be read.
        cast(SpellID::MYSTIC_ATTACK, 0, ogre->getPosition());
        cast(SpellID::LAVA_TO_ROCK, 20, at(3, 0));
        cast(SpellID::FIREBALL, 10, at(0, 4));
        cast(SpellID::DOMINATE_FIRE, 20);
        cast(SpellID::ARMAGEDDON, 20);
        cast(SpellID::RUNE_OF_RECALL, 20);
        (void)lizard;
        (void)far;
        return saveBytes(*SaveGame::getCurrent());
    };
    std::string const first = play();
    // Run in the same process as the first, so state left behind by that game would show as a
    // difference.
    std::string const second = play();
    // Two empty or truncated saves would also be equal, so the size is checked first.
    EXPECT_GT(first.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two long runs of
    // binary data.
    EXPECT_TRUE(first == second) << "the same seed and casts give the same game";
}

}  // namespace vorrak::testing
