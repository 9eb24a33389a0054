// The level view: the visible range, the four drawing passes and a lit level
// drawn headless and read back.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "creatures/monster.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "headless_view.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "graphics/view_fakes.h"
#include "level_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::graphics::Colour;
using vorrak::testing::FakeCreature;
using vorrak::testing::FakeGame;

namespace {

// The two lists grow together, one entry in each per render call, so index i in both belongs to
// the same draw. Assigning {} clears the record between passes.
struct Drawn {
    std::vector<Colour> lights;
    std::vector<std::pair<int, int>> places;
};

// A monster whose answers to the level's questions are set by the test: invisibility is a trait
// level of 1 or 0, other traits read as 0, and the creature types come from the set alone,
// whatever the base kind is.
struct TestMonster : vorrak::Creatures::Monster {
    TestMonster() : Monster(vorrak::Creatures::MonsterID::GHOST) {}
    bool invisible = false;
    std::set<uint8_t> types;
    Drawn drawn;
    uint8_t getTraitLevel(TraitID::Enum trait) const override {
        return trait == TraitID::MONSTER_INVISIBLE && invisible ? 1 : 0;
    }
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum t) const override { return types.count(t) != 0; }
    // Replaces the whole effect list. Without the clear, effects of an earlier call would stay,
    // and setEffects({}) could not remove them.
    void setEffects(std::set<uint16_t> const& spells) {
        spellEffects.clear();
        for (uint16_t spell : spells)
            spellEffects.emplace_back(vorrak::ability::SpellID::Enum(spell), SpellEffect::PERMANENT, false,
                                      std::vector<AttributeModifier>{});
    }
    // Records the call and paints nothing, so a monster's light is checked through the record and
    // not through pixels.
    void render(Renderer&, int x, int y, int, int, Colour const& light, uint8_t) override {
        drawn.lights.push_back(light);
        drawn.places.emplace_back(x, y);
    }
};

// A real item of the kind that records where and in which light it is drawn.
struct TestItem : Item {
    // The base is copied from the helper's item, so the level sees the real kind when it matches
    // items against traits; only the drawing is replaced.
    explicit TestItem(ItemID id) : Item(*vorrak::testing::itemOfKind(id)) {}
    Drawn drawn;
    void render(Renderer&, int x, int y, int, int, Colour const& light, uint8_t) override {
        drawn.lights.push_back(light);
        drawn.places.emplace_back(x, y);
    }
};

class view : public vorrak::testing::HeadlessView {
protected:
    void SetUp() override {
        HeadlessView::SetUp();
        // The expected screen places rest on this size: half a view is 8 by 4.5 tiles, so a camera
        // at (10.5, 10.5) has its left edge at 2.5 and its top at 6.0.
        reopen(1024, 576);  // 16 x 9 tiles of 64 pixels
    }
    // The level gets id 1, which the character test relies on when it puts a creature on level 2.
    std::unique_ptr<Level> makeLevel(int size, bool wrapping) {
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, int16_t(size), 1);
        level->setWrapping(wrapping);
        return level;
    }
    // Call this after tiles, ambient light and the viewer's effects are set. The map keeps what it
    // worked out here, so a test may change the viewer's traits or effects afterwards and still
    // draw in the same light.
    void light(Level& level, FakeCreature const& viewer) {
        game.lightMap.invalidate();
        game.lightMap.recalculate(level.getAmbientLight(), viewer, level.getTiles(),
                                  level.hasModifier(LevelModifier::MAGICAL_DARKNESS), level.getExit());
    }

    // Holds the light map and the character list. Tests fill them here because Level::draw is
    // handed neither.
    FakeGame game;
};

TEST_F(view, visibleRangeFollowsTheCameraAndTheWrapping) {
    struct Case {
        char const* name;
        int size;
        bool wrapping;
        Position2D<float> camera;
        int x0, x1, y0, y1;                // unwrapped bounds, exclusive ends
        // The level's own tile after wrapping, unlike the bounds above it: unwrapped column -8 is
        // column 32 on a level of 40.
        Position2D<short> firstTile;
        // Pixel place of that tile's top left corner; negative when the tile starts outside the
        // view.
        int firstX, firstY;
    };
    // With the camera at 10.5 the view spans columns 2.5 to 18.5, hence 2 up to 19, and the first
    // tile starts at (2 - 2.5) x 64 = -32. A fixed level shows rows 6 up to 15; a wrapping one has
    // one more row above and below. In the corner case the left edge is -6.5, so column 0 starts
    // at 6.5 x 64 = 416.
    Case const cases[] = {
        {"fixed", 40, false, {10.5f, 10.5f}, 2, 19, 6, 15, {2, 6}, -32, 0},
        {"wrapping", 40, true, {10.5f, 10.5f}, 2, 19, 5, 16, {2, 5}, -32, -64},
        {"wrapping at the seam", 40, true, {0.5f, 0.5f}, -8, 9, -5, 6, {32, 35}, -32, -64},
        // A level smaller than half the view: tile -8 is tile 4 of 6 (not |6 - 8| = 2).
        {"small wrapping", 6, true, {0.5f, 0.5f}, -8, 9, -5, 6, {4, 1}, -32, -64},
        {"fixed corner", 40, false, {1.5f, 1.5f}, 0, 10, 0, 6, {0, 0}, 416, 192},
        {"fixed, far outside", 40, false, {100.5f, 100.5f}, 0, 0, 0, 0, {0, 0}, 0, 0},
    };
    for (auto const& c : cases) {
        auto level = makeLevel(c.size, c.wrapping);
        auto const tiles = level->getVisibleTiles(*renderer, c.camera);
        size_t const count = size_t(c.x1 - c.x0) * size_t(c.y1 - c.y0);
        // Must stop the test on a wrong count, since the checks below read the first, second and
        // last entries.
        ASSERT_EQ(tiles.size(), count) << c.name;
        // A camera far off a fixed level sees no tile, and front() on an empty list would be
        // undefined.
        if (count == 0) continue;
        EXPECT_EQ(tiles.front().tile, c.firstTile) << c.name;
        EXPECT_EQ(tiles.front().screenX, c.firstX) << c.name;
        EXPECT_EQ(tiles.front().screenY, c.firstY) << c.name;
        // x-major order: the second entry is the next row of the first column.
        EXPECT_EQ(tiles[1].screenX, c.firstX) << c.name;
        EXPECT_EQ(tiles[1].screenY, c.firstY + 64) << c.name;
        // wrap() brings the unwrapped last cell into the level: for the small level (8, 5) becomes
        // (2, 5).
        EXPECT_EQ(tiles.back().tile, level->wrap(Position2D<short>{short(c.x1 - 1), short(c.y1 - 1)})) << c.name;
    }
}

TEST_F(view, lightComesFromTheLightMapAndMagicalDarknessHalvesIt) {
    auto level = makeLevel(20, false);
    level->getAmbientLight() = {255, 255, 255};
    level->getTile({4, 4}) = Tile(bg::SEA, fg::EMPTY);
    FakeCreature viewer;
    light(*level, viewer);
    auto tiles = level->getVisibleTiles(*renderer, {4.5f, 4.5f});
    // Captures the list by reference, so after the reassignment below it searches the new tiles.
    // It does not check for a miss: ask only for tiles in view, here columns 0 to 12 and rows 0 to
    // 8.
    auto const at = [&](Position2D<short> p) {
        return *std::find_if(tiles.begin(), tiles.end(), [&](VisibleTile const& t) { return t.tile == p; });
    };
    EXPECT_EQ(at({4, 4}).light, Colour(255, 255, 255));
    EXPECT_TRUE(at({4, 4}).water);
    EXPECT_FALSE(at({4, 5}).water);
    // The light map is not recalculated after this, so the halving has to happen when the visible
    // tiles are gathered: 255 / 2 gives 127.
    level->addModifier(LevelModifier::MAGICAL_DARKNESS);
    tiles = level->getVisibleTiles(*renderer, {4.5f, 4.5f});
    EXPECT_EQ(at({4, 4}).light, Colour(127, 127, 127));
}

TEST_F(view, aParticleBoundThroughTheLevelLightsItsTile) {
    auto level = makeLevel(20, false);
    FakeCreature viewer;
    light(*level, viewer);
    // No sprite and an empty update function: the particle serves only as a position for the light
    // to follow.
    auto star = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
    star->setPosition({7, 3});
    level->addLightSource(star, 2, {0, 200, 0});
    // The new source shows up only after a recalculation. The map is not invalidated by hand here,
    // so adding the source must be enough for this call to take it in.
    game.lightMap.recalculate(level->getAmbientLight(), viewer, level->getTiles(), false, level->getExit());
    EXPECT_EQ(game.lightMap.getLight({7, 3}), Colour(0, 200, 0));
    // One tile away a third of the light is gone: 200 x 2 / 3 is 133 in whole numbers.
    EXPECT_EQ(game.lightMap.getLight({8, 3}), Colour(0, 133, 0));
}

TEST_F(view, aLitLevelIsDrawnAndDarknessStaysBlack) {
    // A room of floor with a brick wall across it and a brazier; the hero's own
    // light and the brazier light the room, the far side of the wall stays dark.
    auto level = makeLevel(30, false);
    // The wall runs through all 30 rows, so no light can pass round its ends.
    for (int y = 0; y < 30; ++y) level->getTile({12, short(y)}) = Tile(bg::BRICKWALL, fg::EMPTY);
    level->getTile({10, 6}) = Tile(bg::FLOOR_DIRT, fg::BRAZIER);
    auto hero = std::make_shared<FakeCreature>();
    hero->position = {6, 6};
    hero->attributes = {{AttributeID::LIGHT_LEVEL, 3}};
    game.characters = {hero};
    light(*level, *hero);
    Position2D<float> const camera{6.5f, 6.5f};  // tile (6, 6) centred: left 1.5 tiles, top 2.0 tiles
    level->draw(*renderer, camera, *hero);

    // Pixel centre of a tile under this camera: tile (10, 6) starts at (11.5 x 64, 4 x 64) = (736,
    // 256), so its centre is (768, 288).
    auto const centre = [](int tx, int ty) { return std::pair{int((tx - 6.5f + 8) * 64) + 32, int((ty - 6.5f + 4.5f) * 64) + 32}; };
    auto [bx, by] = centre(10, 6);
    Colour const brazierLight = game.lightMap.getLight({10, 6});
    // The brazier is sampled above the centre and the floor below it, where the foreground sprite
    // lets the background through.
    EXPECT_TRUE(near(pixel(bx, by - 16), lit(BRAZIER, brazierLight))) << pixel(bx, by - 16);
    EXPECT_TRUE(near(pixel(bx, by + 16), lit(FLOOR, brazierLight))) << pixel(bx, by + 16);
    auto [wx, wy] = centre(12, 6);
    // Needed beside the next check: if the map held black for the wall, a black pixel would match
    // it and prove nothing.
    EXPECT_NE(pixel(wx, wy), Colour()) << "the wall is lit";
    EXPECT_TRUE(near(pixel(wx, wy), lit(WALL, game.lightMap.getLight({12, 6}))));
    auto [dx, dy] = centre(14, 6);
    EXPECT_EQ(pixel(dx, dy), Colour()) << "nothing behind the wall";
    EXPECT_EQ(hero->drawnAt.size(), 1u);

    // From here on this counter hides the lit() helper. One point is taken every 16 pixels, 16 to
    // a tile, so a count above 200 needs light on at least 13 tiles.
    int lit = 0;
    for (int y = 0; y < 576; y += 16)
        for (int x = 0; x < 1024; x += 16) lit += pixel(x, y) != Colour();
    EXPECT_GT(lit, 200) << "the picture is not black";
}

// Tiles whose rounded places overlap by a pixel keep the order of the view:
// column by column, so at a corner where four tiles meet and the last one
// shows nothing, the tile right of it (drawn after the one below) is on top.
// This camera on a full-HD view puts tiles -5 and -4 one pixel into each other
// both ways (at x 511 and y 91).
TEST_F(view, overlappingTilesAreDrawnColumnByColumn) {
    reopen(1920, 1080);
    auto level = makeLevel(30, true);
    level->getAmbientLight() = {255, 255, 255};
    level->getTile({26, 25}) = Tile(bg::BRICKWALL, fg::EMPTY);  // tile (-4, -5)
    level->getTile({25, 26}) = Tile(bg::FLOOR_DIRT, fg::EMPTY);  // tile (-5, -4)
    level->getTile({26, 26}) = Tile(bg::GRASS, fg::EMPTY);  // tile (-4, -4): a sprite this scene lacks, keyed out
    auto hero = std::make_shared<FakeCreature>();
    hero->position = {3, 3};
    game.characters = {hero};
    light(*level, *hero);
    // Just above 3.0078125, where tile edges fall on half pixels: column -4 starts at (15 - 4 -
    // 3.0078125) x 64 = 511.5 less a trace. Neighbours then round in different directions. The
    // hexadecimal form fixes the exact float; a slightly different value would lose the overlap.
    Position2D<float> const camera{0x1.810004p+1f, 0x1.810004p+1f};
    auto const tiles = level->getVisibleTiles(*renderer, camera);
    // Gives (-1, -1) for a tile out of view, so the place checks fail plainly instead of reading
    // past the list.
    auto const place = [&](Position2D<short> tile) {
        auto const at = std::find_if(tiles.begin(), tiles.end(), [&](VisibleTile const& t) { return t.tile == tile; });
        return at == tiles.end() ? std::pair{-1, -1} : std::pair{at->screenX, at->screenY};
    };
    // These four checks prove the overlap before any colour is judged: column -5 covers 448 to 511
    // while column -4 starts at 511, and row -5 covers 28 to 91 while row -4 starts at 91.
    ASSERT_EQ(place({26, 25}).first, 511) << "the columns overlap";
    ASSERT_EQ(place({25, 26}).second, 91) << "the rows overlap";
    ASSERT_EQ(place({25, 26}).first + 64, 512);
    ASSERT_EQ(place({26, 25}).second + 64, 92);
    level->draw(*renderer, camera, *hero);
    Colour const wall = lit(WALL, game.lightMap.getLight({26, 25}));
    Colour const floor = lit(FLOOR, game.lightMap.getLight({25, 26}));
    // With equal colours the corner pixel could not tell which tile lies on top.
    ASSERT_FALSE(near(wall, floor));
    // This point and the next lie well inside one tile each and show that both were drawn at all.
    EXPECT_TRUE(near(pixel(520, 60), wall)) << pixel(520, 60);
    EXPECT_TRUE(near(pixel(480, 120), floor)) << pixel(480, 120);
    // The floor belongs to column -5 and the wall to column -4, so the wall is painted later.
    // Drawing row by row would leave the floor on top here.
    EXPECT_TRUE(near(pixel(511, 91), wall)) << pixel(511, 91);
}

TEST_F(view, itemsShowInTheLightOrToTheTraitsThatSenseThem) {
    auto level = makeLevel(20, false);
    level->getAmbientLight() = {0, 0, 0};
    auto onLit = std::make_shared<TestItem>(ItemKind::LIGHT_LONGBURN_LAMP);
    auto crystal = std::make_shared<TestItem>(ItemKind::CRYSTAL_BLUE);
    auto herb = std::make_shared<TestItem>(ItemKind::HERB);
    auto afterHerb = std::make_shared<TestItem>(ItemKind::LIGHT_ORB_OF_MAGIC);
    level->addItem({5, 5}, onLit);
    level->addItem({9, 9}, crystal);
    level->addItem({10, 10}, herb);
    // Shares the herb's tile and must be added after it: the test expects the light that reveals
    // the herb to carry over to the items drawn later on that tile.
    level->addItem({10, 10}, afterHerb);
    FakeCreature viewer;
    viewer.position = {5, 5};
    game.characters = {};

    struct Case {
        char const* name;
        std::map<uint8_t, uint8_t> traits;
        size_t crystalDraws, herbDraws, afterHerbDraws;
        Colour herbColour;
        Colour litItem;
    };
    Case const cases[] = {
        {"plain", {}, 0, 0, 0, {}, {128, 128, 128}},
        {"crystal mage", {{TraitID::CRYSTAL_MAGE, 1}}, 1, 0, 0, {}, {128, 128, 128}},
        {"herbalism", {{TraitID::HERBALISM, 1}}, 0, 1, 1, {255, 255, 255}, {128, 128, 128}},
        {"treasure hunter", {{TraitID::TREASURE_HUNTER, 1}}, 1, 1, 1, {255, 255, 255}, {255, 255, 255}},
    };
    // Light around (5, 5) only: a blind viewer's own light gives exactly that.
    viewer.setEffects({vorrak::ability::SpellID::BLIND});
    // Once is enough for the whole loop, as the cases change only traits. The viewer's own tile
    // gets 128, the grey expected of the lit lamp.
    light(*level, viewer);
    for (auto const& c : cases) {
        // The same items are drawn in each case; without the reset the second case would count two
        // draws.
        for (auto* item : {onLit.get(), crystal.get(), herb.get(), afterHerb.get()}) item->drawn = {};
        viewer.traits = c.traits;
        level->draw(*renderer, {8.5f, 8.5f}, viewer);
        ASSERT_EQ(onLit->drawn.lights.size(), 1u) << c.name;
        EXPECT_EQ(onLit->drawn.lights[0], c.litItem) << c.name;
        EXPECT_EQ(crystal->drawn.lights.size(), c.crystalDraws) << c.name;
        EXPECT_EQ(herb->drawn.lights.size(), c.herbDraws) << c.name;
        EXPECT_EQ(afterHerb->drawn.lights.size(), c.afterHerbDraws) << c.name;
        if (c.herbDraws) {
            EXPECT_EQ(afterHerb->drawn.lights[0], c.herbColour) << c.name << ": white for the rest of the tile";
        }
    }
}

TEST_F(view, monstersShowInTheLightOrToTheSensesThatFindThem) {
    auto level = makeLevel(20, false);
    FakeCreature viewer;
    viewer.position = {5, 5};
    viewer.setEffects({vorrak::ability::SpellID::BLIND});  // light around (5, 5) only
    light(*level, viewer);
    // Blindness was wanted only for shaping the light map. It is lifted before drawing so that it
    // cannot affect what the viewer sees.
    viewer.setEffects({});
    // The level and the test share the monster, so its record can be read after the draw.
    auto const monster = [&](Position2D<short> p, bool invisible, std::set<uint8_t> types,
                             std::set<uint16_t> effects = {}) {
        auto m = std::make_shared<TestMonster>();
        m->invisible = invisible;
        m->types = std::move(types);
        m->setEffects(effects);
        level->placeMonster(p, m);
        return m;
    };
    auto lit = monster({5, 5}, false, {});
    auto dark = monster({10, 10}, false, {});
    auto darkHumanoid = monster({11, 11}, false, {vorrak::Creatures::CreatureType::HUMANOID});
    // This monster and the next two stand beside the viewer on lit tiles, so when one is not drawn
    // it is its invisibility that hides it, not darkness.
    auto ghost = monster({6, 5}, true, {vorrak::Creatures::CreatureType::SPIRIT});
    auto revealed = monster({4, 5}, true, {}, {vorrak::ability::SpellID::STATUS_REVEALED});
    auto hidden = monster({5, 4}, true, {});

    // White is the light of a sensed monster, grey that of the viewer's own tile, and half that of
    // the tiles next to it.
    Colour const white(255, 255, 255), grey(128, 128, 128), half(64, 64, 64);
    struct Case {
        char const* name;
        std::map<uint8_t, uint8_t> traits;
        std::set<uint16_t> effects;
        bool seesInvisible;
        // An empty colour means no draw call, which differs from Colour(), a call made in black,
        // as blood sense makes for the dark monster that is no humanoid. Monsters left out of a
        // case are not checked in it.
        std::vector<std::pair<TestMonster*, std::optional<Colour>>> expected;  // none: not drawn
    };
    Case const cases[] = {
        {"plain", {}, {}, false,
         {{lit.get(), grey}, {dark.get(), {}}, {darkHumanoid.get(), {}}, {ghost.get(), {}}, {revealed.get(), half},
          {hidden.get(), {}}}},
        {"sense monsters", {{TraitID::SENSE_MONSTERS, 1}}, {}, false,
         // Sensing monsters also sees invisible ones.
         {{lit.get(), white}, {dark.get(), white}, {darkHumanoid.get(), white}, {hidden.get(), white}}},
        {"blood sense", {}, {vorrak::ability::SpellID::BLOOD_SENSE}, false,
         {{lit.get(), grey}, {dark.get(), Colour()}, {darkHumanoid.get(), Colour(255, 0, 0)}, {hidden.get(), {}}}},
        {"ghost hunter", {{TraitID::GHOST_HUNTER, 1}}, {}, false, {{ghost.get(), half}, {hidden.get(), {}}}},
        {"sees invisible", {}, {}, true, {{ghost.get(), half}, {hidden.get(), half}}},
    };
    for (auto const& c : cases) {
        for (auto* m : {lit.get(), dark.get(), darkHumanoid.get(), ghost.get(), revealed.get(), hidden.get()})
            m->drawn = {};
        // Traits, effects and sight are all set anew in each case, so no sense carries over from
        // the one before.
        viewer.traits = c.traits;
        viewer.setEffects(c.effects);
        viewer.setSeesInvisible(c.seesInvisible);
        level->draw(*renderer, {8.5f, 8.5f}, viewer);
        for (auto const& [m, colour] : c.expected) {
            if (!colour) {
                EXPECT_TRUE(m->drawn.lights.empty()) << c.name << " at " << m->drawn.places.size();
                // A monster that was not drawn has no first light to compare.
                continue;
            }
            ASSERT_EQ(m->drawn.lights.size(), 1u) << c.name;
            EXPECT_EQ(m->drawn.lights[0], *colour) << c.name;
        }
    }
}

TEST_F(view, aSensingViewerSeesMimicsThroughTheirChests) {
    auto level = makeLevel(20, false);
    level->getTile({9, 9}) = Tile(bg::FLOOR_DIRT, fg::CHEST, 1);  // an armed mimic, on an unlit tile
    level->getTile({10, 9}) = Tile(bg::FLOOR_DIRT, fg::CHEST, 0);  // a plain chest
    FakeCreature viewer;
    light(*level, viewer);
    Position2D<float> const camera{8.5f, 8.5f};  // left 0.5, top 4.0: tile (9, 9) at (544, 320)
    level->draw(*renderer, camera, viewer);
    EXPECT_EQ(pixel(544 + 32, 320 + 8), Colour());
    viewer.traits = {{TraitID::SENSE_MONSTERS, 1}};
    level->draw(*renderer, camera, viewer);
    // The mimic shows in its full colour although its tile is unlit. The sample lies near the top
    // of the tile; the one at 48 below reaches the floor.
    EXPECT_TRUE(near(pixel(544 + 32, 320 + 8), MIMIC)) << pixel(544 + 32, 320 + 8);
    EXPECT_EQ(pixel(544 + 32, 320 + 48), Colour()) << "the floor below stays unlit";
    // The tile to the right, at 544 + 64 = 608, differs only in its last value, so the sense must
    // tell a mimic from a chest.
    EXPECT_EQ(pixel(608 + 32, 320 + 8), Colour()) << "a chest that is no mimic";
}

TEST_F(view, playableCharactersAreDrawnOnceWithTheViewerOnTop) {
    // Sixteen columns of view over six of level bring tile (2, 2) up at unwrapped columns -4, 2
    // and 8, yet each character must be drawn a single time.
    auto level = makeLevel(6, true);  // smaller than the view: tiles repeat
    auto viewer = std::make_shared<FakeCreature>();
    viewer->position = {2, 2};
    auto ally = std::make_shared<FakeCreature>();
    ally->position = {2, 2};
    ally->type = GameObject::SUMMONED_CREATURE;
    auto unlitAlly = std::make_shared<FakeCreature>();
    // Three tiles from the viewer in either direction round the level, and so outside the light.
    unlitAlly->position = {5, 5};
    auto elsewhere = std::make_shared<FakeCreature>();
    // It stands on the viewer's tile, so only its level id can keep it from being drawn.
    elsewhere->levelId = 2;
    elsewhere->position = {2, 2};
    // The viewer comes first in the list, so being drawn last cannot be a result of the list
    // order.
    game.characters = {viewer, ally, unlitAlly, elsewhere};
    viewer->setEffects({vorrak::ability::SpellID::BLIND});  // only (2, 2) and its neighbours lit
    light(*level, *viewer);

    // All four creatures note their draws in this one list, which gives the order across them.
    std::vector<FakeCreature const*> order;
    for (auto* c : {viewer.get(), ally.get(), unlitAlly.get(), elsewhere.get()}) c->drawOrder = &order;
    level->draw(*renderer, {2.5f, 2.5f}, *viewer);
    // These counts must hold before the first entries of the records are read below.
    ASSERT_EQ(viewer->drawnAt.size(), 1u);
    ASSERT_EQ(ally->drawnAt.size(), 1u);
    ASSERT_EQ(unlitAlly->drawnAt.size(), 1u);
    EXPECT_TRUE(elsewhere->drawnAt.empty());
    EXPECT_EQ(order, (std::vector<FakeCreature const*>{ally.get(), unlitAlly.get(), viewer.get()}));
    EXPECT_EQ(unlitAlly->drawnWith[0], Colour()) << "drawn even when unlit";
    EXPECT_EQ(viewer->drawnWith[0], Colour(128, 128, 128));
    // The first entry of tile (2, 2) in x-major order: unwrapped (-4, -4).
    auto const first = level->getVisibleTiles(*renderer, {2.5f, 2.5f});
    auto const at = std::find_if(first.begin(), first.end(), [](VisibleTile const& t) { return t.tile == Position2D<short>{2, 2}; });
    // Of the places where the tile appears, the viewer takes the first in view order.
    EXPECT_EQ(viewer->drawnAt[0], std::pair(at->screenX, at->screenY));
}

}  // namespace
