// The light map: flood fill, senses, character lights and lights bound to particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "view_fakes.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

using vorrak::graphics::Colour;
using vorrak::testing::FakeCreature;
using vorrak::testing::FakeGame;

namespace {

struct LTile {
    bool wall = false;
    bool water = false;
    uint8_t foreground = fg::EMPTY;
    bool glows = false;
    uint8_t radius = 0;
    Colour glow;
};
using Grid = std::vector<std::vector<LTile>>;

Grid openGrid(int size) { return Grid(size_t(size), std::vector<LTile>(size_t(size))); }

}  // namespace

template <>
struct LightTileTraits<LTile> {
    static bool blocksSight(LTile const& t) { return t.wall; }
    static bool isBlocking(LTile const& t) { return t.wall; }
    static bool isWater(LTile const& t) { return t.water; }
    static bool emitsLight(LTile const& t) { return t.glows; }
    static uint8_t foreground(LTile const& t) { return t.foreground; }
    static std::pair<uint8_t, Colour> light(LTile const& t) { return {t.radius, t.glow}; }
};

namespace {

struct lightMap : ::testing::Test {
    FakeGame game;
    LightMap& map = game.lightMap;
    FakeCreature viewer;
    Grid grid = openGrid(32);

    void rebuild(Colour ambient = {}, bool dark = false, Position2D<short> exit = {0, 0}) {
        map.invalidate();
        map.recalculate(ambient, viewer, grid, dark, exit);
    }
    // The grid lit by one source alone.
    void lightOne(LightSource const& source, bool dark = false) {
        rebuild();
        map.propagate(source, grid, dark);
    }
    Colour at(int x, int y) const { return map.getLight({short(x), short(y)}); }
    void glow(int x, int y, uint8_t radius, Colour colour) {
        auto& t = grid[size_t(x)][size_t(y)];
        t.glows = true;
        t.radius = radius;
        t.glow = colour;
    }
};

TEST_F(lightMap, singleSourcesSpreadByTheirStrength) {
    // Note: for radius 1 the diagonal neighbours follow the formula (b = 0.29, 37),
    // not the 64 that a loose reading of the orthogonal case suggests.
    struct Case {
        float radius;
        Colour colour;
        bool dark;
        std::vector<std::pair<Position2D<short>, Colour>> expected;  // offsets from (10, 10)
    };
    std::vector<Case> const cases = {
        {0.5f, {200, 100, 50}, false, {{{0, 0}, {100, 50, 25}}, {{1, 0}, {0, 0, 0}}}},
        {1.0f, {128, 128, 128}, false,
         {{{0, 0}, {128, 128, 128}}, {{1, 0}, {64, 64, 64}}, {{0, -1}, {64, 64, 64}},
          {{1, 1}, {37, 37, 37}}, {{-1, 1}, {37, 37, 37}}, {{2, 0}, {0, 0, 0}}}},
        {5.0f, {255, 80, 40}, false,
         {{{0, 0}, {255, 80, 40}}, {{1, 0}, {212, 66, 33}}, {{2, 0}, {127, 40, 20}}, {{3, 0}, {42, 13, 6}},
          {{4, 0}, {0, 0, 0}}}},
        // Magical darkness: start strength 4, every neighbour's factor times 0.66.
        {5.0f, {255, 80, 40}, true,
         {{{0, 0}, {255, 80, 40}}, {{1, 0}, {112, 35, 17}}, {{2, 0}, {56, 17, 8}}, {{3, 0}, {0, 0, 0}}}},
        // Radius 2 is not above 2: darkness keeps its start strength, and only dims the factor.
        {2.0f, {255, 255, 255}, true, {{{0, 0}, {255, 255, 255}}, {{1, 0}, {112, 112, 112}}, {{2, 0}, {0, 0, 0}}}},
        {2.0f, {255, 255, 255}, false, {{{1, 0}, {170, 170, 170}}, {{2, 0}, {0, 0, 0}}}},
    };
    for (auto const& c : cases) {
        lightOne(LightSource({10, 10}, c.radius, c.colour), c.dark);
        for (auto const& [offset, colour] : c.expected)
            EXPECT_EQ(at(10 + offset.x, 10 + offset.y), colour)
                << "radius " << c.radius << (c.dark ? " dark" : "") << " at offset " << offset.x << "," << offset.y;
    }
}

TEST_F(lightMap, wallsAreLitButStopTheLight) {
    for (auto& t : grid[11]) t.wall = true;  // a wall along x = 11
    lightOne(LightSource({10, 10}, 5.0f, {255, 80, 40}));
    EXPECT_EQ(at(11, 10), Colour(212, 66, 33));
    for (int y = 0; y < 32; ++y) EXPECT_EQ(at(12, y), Colour()) << y;
    EXPECT_NE(at(8, 10), Colour());
}

TEST_F(lightMap, lightWrapsAroundTheLevelEdge) {
    grid = openGrid(64);
    lightOne(LightSource({0, 10}, 5.0f, {255, 255, 255}));
    EXPECT_EQ(at(63, 10), Colour(212, 212, 212));
    for (auto& t : grid[63]) t.wall = true;
    lightOne(LightSource({0, 10}, 5.0f, {255, 255, 255}));
    EXPECT_EQ(at(62, 10), Colour());
}

TEST_F(lightMap, sourcesOnOneTileAddUpAndSaturate) {
    glow(5, 5, 1, {200, 100, 0});
    glow(9, 9, 0, {255, 255, 255});  // radius 0 glows nowhere
    rebuild({100, 100, 100});
    EXPECT_EQ(at(5, 5), Colour(255, 200, 100));
    EXPECT_EQ(at(9, 9), Colour(100, 100, 100));
    EXPECT_EQ(at(20, 20), Colour(100, 100, 100));
}

TEST_F(lightMap, positionsOutsideTheGridAreBlack) {
    EXPECT_EQ(at(0, 0), Colour());  // before the first rebuild
    rebuild({10, 10, 10});
    for (auto p : {Position2D<short>{-1, 0}, {0, -1}, {32, 0}, {0, 32}, {-32768, 32767}})
        EXPECT_EQ(map.getLight(p), Colour()) << p.x << "," << p.y;
    EXPECT_EQ(at(31, 31), Colour(10, 10, 10));
}

// Monsters appear only on unlit tiles, which the level asks for as bits: a
// bit a tile, each column padded to whole 64-bit words. A level larger than
// the grid has its outer tiles unlit, as getLight answers there.
TEST_F(lightMap, unlitTilesAsBitsOfWholeWordColumns) {
    grid = openGrid(70);
    rebuild();
    map.propagate(LightSource({60, 10}, 6.0f, {255, 255, 255}), grid, false);
    map.propagate(LightSource({12, 65}, 4.0f, {0, 0, 90}), grid, false);
    constexpr int side = 72;
    constexpr size_t words = 2;
    std::vector<uint64_t> cells(side * words, ~uint64_t(0));
    map.keepUnlit(side, cells);
    int lit = 0;
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            bool const kept = (cells[size_t(x) * words + size_t(y / 64)] >> (y % 64)) & 1;
            ASSERT_EQ(kept, at(x, y) == Colour()) << x << ", " << y;
            lit += !kept;
        }
    }
    EXPECT_GT(lit, 60) << "both lights, on both words of their columns";

    // Only set bits are cleared, and a vector of another length is left alone.
    std::vector<uint64_t> none(side * words, 0);
    map.keepUnlit(side, none);
    EXPECT_EQ(none, std::vector<uint64_t>(side * words, 0));
    std::vector<uint64_t> other(side * words - 1, ~uint64_t(0));
    map.keepUnlit(side, other);
    EXPECT_EQ(other, std::vector<uint64_t>(side * words - 1, ~uint64_t(0)));

    // The next rebuild's light counts: now everything is dark.
    rebuild();
    std::fill(cells.begin(), cells.end(), ~uint64_t(0));
    map.keepUnlit(side, cells);
    EXPECT_EQ(cells[size_t(60) * words], ~uint64_t(0));
}

TEST_F(lightMap, theGridGrowsButNeverShrinks) {
    rebuild({10, 10, 10});
    grid = openGrid(8);
    rebuild({20, 20, 20});
    EXPECT_EQ(map.getGridSize(), 32);
    EXPECT_EQ(at(7, 7), Colour(20, 20, 20));
    EXPECT_EQ(at(20, 20), Colour(10, 10, 10));  // outside the small level: untouched
}

TEST_F(lightMap, aCleanMapIsNotRebuilt) {
    rebuild({10, 10, 10});
    map.recalculate(Colour(50, 50, 50), viewer, grid, false, {0, 0});
    EXPECT_EQ(at(3, 3), Colour(10, 10, 10));
}

TEST_F(lightMap, sensesOfTheViewer) {
    grid[1][1].water = true;
    grid[2][2].foreground = vorrak::level::tiles::fg::WELL;
    grid[3][3].wall = true;
    grid[4][4].foreground = vorrak::level::tiles::fg::BOULDER;
    grid[5][5].foreground = vorrak::level::tiles::fg::SANCTUM;
    grid[6][6].wall = true;
    grid[6][6].water = true;  // a water wall brightened twice
    viewer.position = {20, 20};
    struct Case {
        char const* name;
        std::set<uint16_t> effects;
        std::map<uint8_t, uint8_t> traits;
        std::vector<std::pair<Position2D<short>, Colour>> expected;
    };
    Colour const once(100, 100, 100), twice(150, 150, 150), none;
    std::vector<Case> const cases = {
        {"water", {vorrak::ability::SpellID::SENSE_WATER}, {},
         {{{1, 1}, once}, {{2, 2}, once}, {{3, 3}, none}, {{4, 4}, none}, {{6, 6}, once}}},
        {"earth trait", {}, {{TraitID::SENSE_EARTH, 1}},
         {{{1, 1}, none}, {{3, 3}, once}, {{4, 4}, once}, {{5, 5}, none}}},
        {"earth spell and water", {vorrak::ability::SpellID::SENSE_EARTH, vorrak::ability::SpellID::SENSE_WATER}, {},
         {{{3, 3}, once}, {{6, 6}, twice}}},
        {"acolyte", {}, {{TraitID::ACOLYTE, 1}}, {{{5, 5}, once}, {{4, 4}, none}}},
    };
    for (auto const& c : cases) {
        viewer.setEffects(c.effects);
        viewer.traits = c.traits;
        rebuild();
        for (auto const& [p, colour] : c.expected) EXPECT_EQ(at(p.x, p.y), colour) << c.name << " " << p.x;
    }
}

TEST_F(lightMap, trueSightAuroraAndBlindness) {
    glow(5, 5, 3, {255, 0, 0});
    viewer.position = {20, 20};
    auto character = std::make_shared<FakeCreature>(viewer);
    character->position = {20, 20};
    game.characters = {character};

    viewer.setEffects({vorrak::ability::SpellID::TRUE_SIGHT});
    rebuild({50, 50, 50});
    EXPECT_EQ(at(5, 6), Colour(255, 255, 255));

    viewer.setEffects({vorrak::ability::SpellID::AURORA});
    rebuild({50, 50, 50});
    EXPECT_EQ(at(5, 6), Colour(128, 128, 255));            // no ambient, no glowing tile
    EXPECT_EQ(at(20, 20), Colour(255, 255, 255));          // the character's light on top, saturating
    EXPECT_EQ(at(21, 20), Colour(192, 192, 255));          // + half of its grey

    viewer.setEffects({vorrak::ability::SpellID::BLIND});
    viewer.traits = {{TraitID::NIGHT_VISION, 1}};
    rebuild({50, 50, 50});
    EXPECT_EQ(at(20, 20), Colour(128, 128, 128));
    EXPECT_EQ(at(21, 20), Colour(64, 64, 64));
    EXPECT_EQ(at(21, 21), Colour(37, 37, 37));
    EXPECT_EQ(at(22, 20), Colour());  // no night vision, no ambient, no glow
    EXPECT_EQ(at(5, 5), Colour());

    viewer.setEffects({vorrak::ability::SpellID::BLIND, vorrak::ability::SpellID::TRUE_SIGHT});
    rebuild();
    EXPECT_EQ(at(20, 20), Colour(255, 255, 255));
}

TEST_F(lightMap, characterLightsScaleWithPerception) {
    // PERCEPTION 50 (t = 1.5), LIGHT_LEVEL 6 and an item with LIGHT_LEVEL 2: an
    // item light of radius 3 and an own light of radius (6 - 3) x 1.5 = 4.5.
    auto hero = std::make_shared<FakeCreature>();
    hero->position = {10, 10};
    hero->attributes = {{AttributeID::LIGHT_LEVEL, 6}};
    auto torch = std::make_shared<Item>(ItemDefinition{});
    torch->addAttributeBonus(AttributeID::LIGHT_LEVEL, 2);
    hero->equipped = {torch};
    auto elsewhere = std::make_shared<FakeCreature>(*hero);
    elsewhere->levelId = 2;
    elsewhere->position = {25, 25};
    game.characters = {hero, elsewhere};
    viewer.attributes = {{AttributeID::PERCEPTION, 50}};
    viewer.position = {10, 10};
    rebuild();
    EXPECT_EQ(at(10, 12), Colour(121, 99, 95));  // own 58 + item (63, 41, 37)
    EXPECT_EQ(at(10, 13), Colour(11, 11, 11));   // the own light alone reaches here
    EXPECT_EQ(at(25, 25), Colour());             // a character on another level gives no light

    // A summoned creature's items do not count; its effects do.
    hero->type = GameObject::SUMMONED_CREATURE;
    hero->addLight(2, {0, 0, 200});
    hero->attributes = {{AttributeID::LIGHT_LEVEL, 4}};  // the effect's own modifier makes it 6 again
    rebuild();
    EXPECT_EQ(at(10, 10), Colour(128, 128, 255));
    EXPECT_EQ(at(10, 12), Colour(58, 58, 108));  // own (6 - 3) x 1.5: 58; effect radius 3: 200/4
}

// The light the rules settle (where monsters may appear) is the drawn light of
// the characters given, as seen by the viewer; without a viewer no one's light.
TEST_F(lightMap, aSettledMapCountsTheLightsTheViewerSees) {
    auto hero = std::make_shared<FakeCreature>();
    hero->position = {10, 10};
    hero->attributes = {{AttributeID::LIGHT_LEVEL, 6}};
    viewer.attributes = {{AttributeID::PERCEPTION, 50}};
    viewer.position = {10, 10};
    game.characters = {hero};
    rebuild();
    LightMap::Characters const characters{hero};
    LightMap settled;
    settled.settle(Colour(), &viewer, characters, grid, false, {0, 0}, 1);
    for (int y : {10, 12, 13}) EXPECT_EQ(settled.getLight({10, short(y)}), at(10, y)) << y;
    EXPECT_NE(at(10, 12), Colour());
    LightMap unseen;
    unseen.settle(Colour(), nullptr, characters, grid, false, {0, 0}, 1);
    EXPECT_EQ(unseen.getLight({10, 12}), Colour());
}

// The own light is at least 1 after scaling: a LIGHT_LEVEL of 1 seen with
// PERCEPTION 50 gives radius 1.5, and with PERCEPTION -50 the floor of 1.
TEST_F(lightMap, theOwnLightIsAtLeastOneAfterScaling) {
    auto hero = std::make_shared<FakeCreature>();
    hero->position = {10, 10};
    hero->attributes = {{AttributeID::LIGHT_LEVEL, 1}};
    game.characters = {hero};
    viewer.position = {10, 10};
    struct Case { int perception; Colour beside; } const cases[] = {
        {50, {76, 76, 76}},   // radius 1.5: b = 1.5 / 2.5
        {-50, {64, 64, 64}},  // radius 0.5 raised to 1: b = 1 / 2
    };
    for (auto const& c : cases) {
        viewer.attributes = {{AttributeID::PERCEPTION, c.perception}};
        rebuild();
        EXPECT_EQ(at(10, 10), Colour(128, 128, 128)) << c.perception;
        EXPECT_EQ(at(11, 10), c.beside) << c.perception;
    }
}

TEST_F(lightMap, nightVisionAndTheExit) {
    viewer.position = {10, 10};
    viewer.traits = {{TraitID::NIGHT_VISION, 1}, {TraitID::SPELUNKER, 1}};
    grid[30][30].glows = true;
    grid[30][30].radius = 2;
    grid[30][30].glow = {0, 0, 255};
    rebuild({}, false, {29, 30});
    EXPECT_EQ(at(10, 10), Colour(50, 150, 50));
    // Radius 5: five sixths beside the viewer, a sixth three tiles away, nothing beyond.
    EXPECT_EQ(at(11, 10), Colour(50, 150, 50) * (5.0f / 6.0f));
    EXPECT_EQ(at(13, 10), Colour(50, 150, 50) * (1.0f / 6.0f));
    EXPECT_EQ(at(14, 10), Colour());
    EXPECT_EQ(at(29, 30), Colour(255, 255, 255));  // set, then lit further by the glow
    viewer.traits = {};
    viewer.setEffects({vorrak::ability::SpellID::FIND_EXIT});
    rebuild({}, false, {3, 3});
    EXPECT_EQ(at(3, 3), Colour(255, 255, 255));
    EXPECT_EQ(at(10, 10), Colour());
}

TEST_F(lightMap, lightsBoundToParticles) {
    auto particle = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
    particle->setPosition({6.0f, 7.0f});
    particle->setSize(3.0f);  // centre kept: top-left (5, 6), light at 5 + 1
    map.addLightSource(particle, 1, {128, 128, 128}, {0, 0});
    rebuild();
    EXPECT_EQ(at(6, 7), Colour(128, 128, 128));
    EXPECT_EQ(at(0, 0), Colour());

    // Moving does not rebuild; the light follows at the next rebuild.
    particle->setPosition({20.0f, 20.0f});
    map.recalculate({}, viewer, grid, false, {0, 0});
    EXPECT_EQ(at(6, 7), Colour(128, 128, 128));
    rebuild();
    EXPECT_EQ(at(21, 21), Colour(128, 128, 128));

    // A dead particle still held keeps its light until a rebuild for another reason.
    particle->kill();
    map.recalculate({}, viewer, grid, false, {0, 0});
    EXPECT_EQ(at(21, 21), Colour(128, 128, 128));
    rebuild();
    EXPECT_EQ(at(21, 21), Colour());
    EXPECT_EQ(map.getBoundLightCount(), 0u);

    // The light stands where the particle's top-left moved by (size - 1) / 2 lands,
    // and no further up or left for a particle smaller than a tile.
    struct Bound {
        float size;
        short tile;
    };
    for (auto const& [size, tile] : {Bound{2.0f, 10}, Bound{4.0f, 11}, Bound{0.5f, 10}}) {
        auto spark = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
        spark->setSize(size);
        spark->setPosition({10.0f, 10.0f});
        map.addLightSource(spark, 1, {128, 128, 128}, {0, 0});
        rebuild();
        EXPECT_EQ(at(tile, tile), Colour(128, 128, 128)) << size;
        spark->kill();
        rebuild();
    }
}

TEST_F(lightMap, aReleasedParticleTakesItsLightAtTheNextFrame) {
    auto particle = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
    particle->setPosition({4.0f, 4.0f});
    map.addLightSource(particle, 0, {255, 255, 255}, {0, 0});  // radius 0: no light, entry kept
    map.addLightSource(std::weak_ptr<Particle>(), 3, {255, 255, 255}, {0, 0});  // empty owner: dropped
    rebuild({5, 5, 5});
    EXPECT_EQ(at(4, 4), Colour(5, 5, 5));
    EXPECT_EQ(map.getBoundLightCount(), 1u);

    particle.reset();
    map.recalculate({7, 7, 7}, viewer, grid, false, {0, 0});  // not invalidated: the gone particle triggers it
    EXPECT_EQ(at(4, 4), Colour(7, 7, 7));
    EXPECT_EQ(map.getBoundLightCount(), 0u);
}

}  // namespace
