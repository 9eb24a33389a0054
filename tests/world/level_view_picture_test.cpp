// A level drawn with the game's own sprites looks the same whether SDL's
// software renderer or the tile compositor draws its tiles: every background
// and foreground kind, in the light of the light map, at full HD; and the
// items, monsters (wounded, under spells) and the viewer drawn over them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/view_fakes.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace fs = std::filesystem;
namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
using vorrak::graphics::PixelLoops;

std::vector<uint32_t> drawView(Renderer& renderer, Level const& level, vorrak::testing::FakeCreature const& viewer,
                               char const* shot) {
    std::vector<uint32_t> frame(size_t(renderer.getWidth()) * size_t(renderer.getHeight()));
    renderer.beginFrame();
    level.draw(renderer, {30.5f, 30.5f}, viewer);
    SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                         renderer.getWidth() * 4);
    renderer.endFrame();
    if (char const* target = std::getenv("VORRAK_SCREENSHOT_DIR")) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), renderer.getWidth(),
                                                                  renderer.getHeight(), 32, renderer.getWidth() * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        savePNG(surface, (fs::path(target) / shot).string());
        SDL_FreeSurface(surface);
    }
    return frame;
}

TEST(LevelViewPicture, TheCompositorDrawsTheGamesTilesAsSDLDoes) {
    fs::path const gameDir = VORRAK_GAME_DIR;
    if (!fs::is_directory(gameDir / "graphics")) GTEST_SKIP() << "no asset folder in " << gameDir;
    auto const previous = fs::current_path();
    fs::current_path(gameDir);  // the tile kinds find their sprites under "graphics"
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        TileKind::initializeTiles();
        auto renderer = std::make_unique<Renderer>(1920, 1080, false, "software", false);
        ASSERT_TRUE(renderer->isTileCompositorEnabled());

        // Every background kind in columns, every foreground kind over them,
        // a wall now and then, braziers for light.
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 61, 1);
        for (short x = 0; x < 61; ++x)
            for (short y = 0; y < 61; ++y) {
                auto const background = uint8_t(1 + (x * 7 + y) % (TileKind::backgroundCount - 1));
                auto const foreground =
                    (x + y) % 3 == 0 ? uint8_t((x * 13 + y * 5) % TileKind::foregroundCount) : fg::EMPTY;
                level->getTile({x, y}) = Tile(background, foreground);
            }
        for (short y = 0; y < 61; y += 9)
            for (short x = 0; x < 61; x += 11) level->getTile({x, y}) = Tile(bg::FLOOR_DIRT, fg::BRAZIER);
        level->getAmbientLight() = {60, 50, 70};
        vorrak::testing::FakeGame game;
        auto viewer = std::make_shared<vorrak::testing::FakeCreature>();
        viewer->position = {30, 30};
        viewer->attributes = {{AttributeID::LIGHT_LEVEL, 6}};
        game.characters = {viewer};
        game.lightMap.recalculate(level->getAmbientLight(), *viewer, level->getTiles(), false, level->getExit());

        renderer->setTileCompositorEnabled(false);
        std::vector<uint32_t> const expected = drawView(*renderer, *level, *viewer, "level-view-sdl.png");
        int lit = 0;
        for (uint32_t p : expected) lit += (p & 0xFFFFFF) != 0;
        EXPECT_GT(lit, int(expected.size()) / 2) << "the view is drawn";

        renderer->setTileCompositorEnabled(true);
        for (PixelLoops loops : {PixelLoops::SSE2, PixelLoops::AVX2}) {
            if (!renderer->getTileCompositor().setLoops(loops)) continue;
            std::vector<uint32_t> const frame = drawView(
                *renderer, *level, *viewer,
                loops == PixelLoops::AVX2 ? "level-view-compositor-avx2.png" : "level-view-compositor-sse2.png");
            int worst = 0;
            for (size_t k = 0; k < frame.size(); ++k)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((frame[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF)));
            EXPECT_LE(worst, 1) << vorrak::graphics::pixelLoopsName(loops);
        }
        vorrak::testing::LogCapture quiet;
        ResourceManager::releaseAllTextures();  // they belong to this renderer
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::current_path(previous);
}

// The worst difference of one colour channel between two frames.
int frameWorstDifference(std::vector<uint32_t> const& frame, std::vector<uint32_t> const& expected) {
    int worst = 0;
    for (size_t k = 0; k < frame.size(); ++k)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((frame[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF)));
    return worst;
}

TEST(LevelViewPicture, TheCompositorDrawsItemsAndCreaturesAsSDLDoes) {
    fs::path const gameDir = VORRAK_GAME_DIR;
    if (!fs::is_directory(gameDir / "graphics")) GTEST_SKIP() << "no asset folder in " << gameDir;
    auto const previous = fs::current_path();
    fs::current_path(gameDir);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        TileKind::initializeTiles();
        initializeAttributes();
        initializeTraits();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        auto renderer = std::make_unique<Renderer>(1920, 1080, false, "software", false);
        renderer->loadFont("");
        ASSERT_TRUE(renderer->isTileCompositorEnabled());

        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 61, 1);
        for (short x = 0; x < 61; ++x)
            for (short y = 0; y < 61; ++y) level->getTile({x, y}) = Tile(uint8_t(1 + (x + y) % 3), fg::EMPTY);
        level->getAmbientLight() = {170, 150, 190};

        // Items, one pile with a count (text inside the batch) and one with two items.
        Position2D<short> const itemsAt[] = {{20, 25}, {22, 26}, {24, 27}, {24, 27}, {38, 33}};
        ItemID const itemIds[] = {ItemKind::WEAPON_FLAME_BLADE, ItemKind::POTION, ItemKind::WEAPON_LONGSWORD,
                                  ItemKind::WEAPON_FLAME_BLADE, ItemKind::WEAPON_LONGSWORD};
        for (size_t i = 0; i < std::size(itemsAt); ++i)
            level->addItem(itemsAt[i], createItem(itemIds[i], i == 1 ? 3 : 1));

        // Monsters: whole and wounded, under spells that change how they are drawn.
        using vorrak::Creatures::MonsterID;
        using vorrak::ability::SpellID;
        struct Placed {
            Position2D<short> at;
            MonsterID::Enum kind;
            bool wounded;
            std::vector<SpellID::Enum> effects;
        };
        std::vector<Placed> const placed = {
            {{18, 24}, MonsterID::KOBOLD, false, {}},
            {{19, 26}, MonsterID::TROLL, true, {}},
            {{21, 29}, MonsterID::ZOMBIE, true, {SpellID::STATUS_POISONED}},
            {{25, 31}, MonsterID::GOBLINPEON, false, {SpellID::STONESKIN}},
            {{28, 24}, MonsterID::MUMMY, true, {SpellID::ILLUSION, SpellID::INSECT_SWARM}},
            {{33, 28}, MonsterID::VULTURE, false, {SpellID::STATUS_POISONED, SpellID::STONESKIN, SpellID::ILLUSION}},
            {{44, 35}, MonsterID::KOBOLD, true, {}},  // at the frame's bottom right edge
            {{16, 22}, MonsterID::TROLL, true, {}},   // at the top left edge
        };
        for (Placed const& p : placed) {
            auto monster = level->spawnMonsterAt(p.at, p.kind, false);
            ASSERT_TRUE(monster);
            if (p.wounded) monster->setHitPoints(std::max(1, monster->getHitPoints() / 3));
            for (SpellID::Enum effect : p.effects) monster->addSpellEffect(effect, 50, false, {});
        }

        vorrak::testing::FakeGame game;
        auto viewer = std::make_shared<vorrak::testing::FakeCreature>();
        viewer->position = {30, 30};
        viewer->attributes = {{AttributeID::LIGHT_LEVEL, 4}};
        viewer->spriteTexture = vorrak::Creatures::MonsterProfile::get(MonsterID::GOBLINPEON).getSprite();
        game.characters = {viewer};
        game.lightMap.recalculate(level->getAmbientLight(), *viewer, level->getTiles(), false, level->getExit());

        renderer->setTileCompositorEnabled(false);
        std::vector<uint32_t> const expected = drawView(*renderer, *level, *viewer, "level-creatures-sdl.png");
        renderer->setTileCompositorEnabled(true);
        for (PixelLoops loops : {PixelLoops::SSE2, PixelLoops::AVX2}) {
            if (!renderer->getTileCompositor().setLoops(loops)) continue;
            std::vector<uint32_t> const frame = drawView(
                *renderer, *level, *viewer,
                loops == PixelLoops::AVX2 ? "level-creatures-compositor-avx2.png" : "level-creatures-compositor-sse2.png");
            EXPECT_LE(frameWorstDifference(frame, expected), 1) << vorrak::graphics::pixelLoopsName(loops);
        }
        vorrak::testing::LogCapture quiet;
        ResourceManager::releaseAllTextures();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::current_path(previous);
}

// The level view paints the whole window itself, so the frame's clear is
// skipped: the picture must be the one drawn over a cleared frame, whatever the
// window showed before, in every place where no tile puts down an opaque
// picture (beyond a small level's edges, tiles with no base or a see-through one, a
// pixel column left between two rounded columns) and on a wrapping level.
TEST(LevelViewPicture, AViewThatSkipsTheClearLooksAsOverAClearedFrame) {
    fs::path const gameDir = VORRAK_GAME_DIR;
    if (!fs::is_directory(gameDir / "graphics")) GTEST_SKIP() << "no asset folder in " << gameDir;
    auto const previous = fs::current_path();
    fs::current_path(gameDir);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        TileKind::initializeTiles();
        struct Case {
            char const* name;
            int width, height;
            short side;
            bool wrapping;
            Position2D<float> camera;
        };
        // 45 + 1/128: the first column's left edge rounds to -1 and the next
        // one's to 64, so pixel column 63 belongs to no tile.
        // The view blackens what it leaves uncovered itself, however much of
        // the window that is (a small level, a corner), at both window sizes.
        Case const cases[] = {
            {"a level smaller than the view", 1920, 1080, 12, false, {6.0f, 6.0f}},
            {"a level smaller than the small window", 1024, 768, 9, false, {4.5f, 4.2f}},
            {"a small level off the middle", 1024, 768, 12, false, {2.3f, 10.6f}},
            {"a wrapping level at full HD", 1920, 1080, 40, true, {39.2f, 0.7f}},
            {"near the level's top left corner", 1920, 1080, 61, false, {14.3f, 8.1f}},
            {"near the level's right edge", 1024, 768, 61, false, {53.2f, 30.5f}},
            {"near the level's bottom edge", 1920, 1080, 61, false, {30.5f, 53.2f}},
            {"the level's bottom right corner", 1920, 1080, 61, false, {58.6f, 59.2f}},
            {"a wrapping level at its edge", 1024, 768, 40, true, {0.4f, 39.6f}},
            {"columns that round apart", 1920, 1080, 61, false, {45.0078125f, 30.5f}},
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            auto renderer = std::make_unique<Renderer>(c.width, c.height, false, "software", false);
            ASSERT_TRUE(renderer->isTileCompositorEnabled());
            ASSERT_NE(renderer->getWindowPicture(), nullptr) << "the batch draws into the window's picture";
            // A background that lets what is under it through, where the game has one.
            uint8_t seeThrough = 0;
            for (uint8_t kind = 1; kind < TileKind::backgroundCount && !seeThrough; ++kind) {
                Texture* texture = TileKind::backgroundKinds[kind].getTexture();
                auto const* sprite = texture ? texture->getPreparedSprite(64, 64) : nullptr;
                if (sprite && !sprite->opaque) seeThrough = kind;
            }
            auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, c.side, 1);
            level->setWrapping(c.wrapping);
            for (short x = 0; x < c.side; ++x)
                for (short y = 0; y < c.side; ++y) {
                    // Every seventh tile has no base, only a foreground sprite.
                    bool const bare = (x * 3 + y) % 23 == 0;
                    uint8_t const base = seeThrough && (x + y * 2) % 19 == 0 ? seeThrough : uint8_t(1 + (x + y) % 3);
                    level->getTile({x, y}) = Tile(bare ? bg::EMPTY : base, bare ? fg::BRAZIER : fg::EMPTY);
                }
            level->getAmbientLight() = {0, 0, 0};  // the viewer's light only
            vorrak::testing::FakeGame game;
            auto viewer = std::make_shared<vorrak::testing::FakeCreature>();
            viewer->position = {short(c.camera.x), short(c.camera.y)};
            viewer->attributes = {{AttributeID::LIGHT_LEVEL, 9}};
            game.characters = {viewer};
            game.lightMap.recalculate(level->getAmbientLight(), *viewer, level->getTiles(), false, level->getExit());

            auto const frame = [&](bool clearedFirst) {
                // What the window showed before: anything but black.
                renderer->beginFrame();
                renderer->fillRect(nullptr, 200, 40, 90, 255);
                renderer->endFrame();
                std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height));
                renderer->beginFrame();
                // A draw before the view makes the frame's clear land.
                if (clearedFirst) renderer->fillRect(SDL_Rect{0, 0, 1, 1}, 0, 0, 0, 255);
                level->draw(*renderer, c.camera, *viewer);
                SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                     c.width * 4);
                renderer->endFrame();
                return pixels;
            };
            std::vector<uint32_t> const expected = frame(true);
            int lit = 0;
            for (uint32_t p : expected) lit += (p & 0xFFFFFF) != 0;
            EXPECT_GT(lit, 0) << "the view is drawn";
            EXPECT_LT(lit, int(expected.size())) << "some of the window stays black";
            std::vector<uint32_t> const skipped = frame(false);
            size_t differing = 0;
            for (size_t k = 0; k < expected.size(); ++k) differing += (expected[k] & 0xFFFFFF) != (skipped[k] & 0xFFFFFF);
            EXPECT_EQ(differing, 0u);

            // Drawn off-screen (a save's thumbnail), through the batch's own
            // picture, which still holds an earlier batch's: the same picture.
            vorrak::testing::TempDir files;
            renderer->renderToDisk(files.path() / "garbage.png", [&](Renderer& target) {
                target.beginTiles();
                target.fillRect(nullptr, 90, 200, 40, 255);
                target.endTiles();
            });
            renderer->renderToDisk(files.path() / "view.png", [&](Renderer& target) { level->draw(target, c.camera, *viewer); });
            SDL_Surface* stored = loadPNG(files.path() / "view.png");
            ASSERT_NE(stored, nullptr);
            SDL_Surface* read = SDL_ConvertSurfaceFormat(stored, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(stored);
            ASSERT_NE(read, nullptr);
            size_t offScreen = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    uint32_t const p = *reinterpret_cast<uint32_t const*>(static_cast<uint8_t const*>(read->pixels) +
                                                                          size_t(y) * size_t(read->pitch) + size_t(x) * 4);
                    offScreen += (p & 0xFFFFFF) != (expected[size_t(y) * size_t(c.width) + size_t(x)] & 0xFFFFFF);
                }
            SDL_FreeSurface(read);
            EXPECT_EQ(offScreen, 0u) << "drawn off-screen";
            vorrak::testing::LogCapture quiet;
            ResourceManager::releaseAllTextures();
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::current_path(previous);
}

}  // namespace
