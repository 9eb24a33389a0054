// Real monsters drawn by the level view with their own pictures: standing on
// floor, rising out of the ground, half sunk in water and lava, and a flier over
// water. With VORRAK_SCREENSHOT_DIR set, the scenes are kept as PNG files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/view_fakes.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::graphics::Colour;
namespace fs = std::filesystem;
namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

namespace {

// Draws one scene at the window size given by the parameter (width, height), using the game's own
// pictures. It changes state of the whole process, namely the working directory, the loaded
// textures and texts and the current game, which TearDown has to undo.
class monsterScene : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The skip leaves SetUp before anything has been changed. TearDown still runs afterwards
        // and must then keep its hands off, which is why it asks IsSkipped() first.
        if (!fs::exists(fs::path(VORRAK_GAME_DIR) / "graphics/monsters")) GTEST_SKIP() << "no asset folder";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        previous = fs::current_path();
        // The game's files are looked up relative to the working directory, so it has to point at
        // the game folder before the tables load. The old directory is kept for TearDown.
        fs::current_path(VORRAK_GAME_DIR);
        vorrak::testing::LogCapture quiet;
        ResourceManager::releaseAllTextures();
        ResourceManager::loadLanguage("english");
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        vorrak::Creatures::initializeMonsters();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        // The order matters: the game goes first, then the renderer, then the textures, and the
        // video system is closed only once nothing needs it any more.
        SaveGame::setCurrent(nullptr);
        renderer.reset();
        ResourceManager::releaseAllTextures();
        ResourceManager::cleanUpTexts();  // later tests of the process read the keys as themselves
        fs::current_path(previous);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The pixels of one tile's rectangle (rows from `fromRow` to `toRow` of its height).
    std::vector<uint32_t> cell(Position2D<int> const& top, float fromRow, float toRow) const {
        int const tw = renderer->getTileWidth();
        int const th = renderer->getTileHeight();
        // The rows are fractions of the tile height, cut to whole pixels. For a tile 48 pixels
        // high, 0.55 to 1.0 starts at row 26 and takes 21 rows. Two cells read with the same
        // fractions have equal sizes, so their pixels can be compared directly.
        SDL_Rect const r{top.x, top.y + int(fromRow * float(th)), tw, int((toRow - fromRow) * float(th))};
        std::vector<uint32_t> pixels(size_t(r.w * r.h));
        // The row length is given in bytes, four for each pixel of this format.
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), r.w * 4);
        return pixels;
    }
    // Does nothing unless the environment variable names a folder, so ordinary runs write no
    // files.
    void keep(std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        if (!target) return;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer->getSDLRenderer(), &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
        savePNG(shot, (fs::path(target) / name).string());
        SDL_FreeSurface(shot);
    }

    fs::path previous;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_P(monsterScene, standingRisingSunkAndFlying) {
    auto const [width, height] = GetParam();
    renderer = std::make_unique<Renderer>(width, height, false, "software", false);
    ASSERT_TRUE(renderer->isUsable());
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::FakeGame view;

    auto game = std::make_unique<SaveGame>();
    // The reference is taken before the pointer is handed to the game. Moving the pointer passes
    // on ownership but leaves the level where it is, so the reference stays good.
    auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 24, 1);
    Level& level = *made;
    game->addLevel(std::move(made));
    SaveGame::setCurrent(std::move(game));
    // The scene's party is the test's own: it stands in for the running game's view.
    vorrak::graphics::RunningGameView::setCurrent(&view);
    for (int x = 0; x < 24; ++x) {
        for (int y = 0; y < 24; ++y) {
            bool const wall = x == 0 || y == 0 || x == 23 || y == 23;
            uint8_t ground = bg::FLOOR_DIRT;
            // Row 13 is lava left of x = 12 and sea from there on. The rat at x = 10 therefore
            // stands in lava, and the archer at 13 and the bat at 15 are over water, with (18, 13)
            // left empty for comparison.
            if (y == 13 && x >= 12) ground = bg::SEA;
            if (y == 13 && x < 12) ground = bg::LAVA_1;
            level.getTileXY(x, y) = Tile(wall ? bg::BRICKWALL : ground, fg::EMPTY);
        }
    }
    // Full white light everywhere, so that cells differ by what stands on them and not by how they
    // are lit.
    level.getAmbientLight() = Colour(255, 255, 255);

    auto viewer = std::make_shared<vorrak::testing::TestCreature>();
    viewer->setPosition({12, 15}, 1);
    view.characters = {viewer};

    auto spawn = [&](short x, short y, MonsterID::Enum id) { return level.spawnMonster(x, y, id, false); };
    auto standing = spawn(10, 11, MonsterID::ORC_ARCHER);
    auto rising = spawn(12, 11, MonsterID::ORC_ARCHER);
    rising->setAppearProgress(0.5f);
    auto hidden = spawn(14, 11, MonsterID::ORC_ARCHER);
    hidden->setAppearProgress(0.0f);
    auto swimmer = spawn(13, 13, MonsterID::ORC_ARCHER);
    auto burning = spawn(10, 13, MonsterID::KINGRAT);
    auto flier = spawn(15, 13, MonsterID::BAT);
    ASSERT_TRUE(swimmer->isSunk());
    ASSERT_TRUE(burning->isSunk());
    ASSERT_FALSE(flier->isSunk()) << "bats fly";

    view.lightMap.invalidate();
    // Has to run before the drawing, after the map was marked as out of date, so that the view
    // uses the light of this level.
    view.lightMap.recalculate(level.getAmbientLight(), *viewer, level.getTiles(), false, level.getExit());
    Position2D<float> const camera{12.5f, 12.5f};
    SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(renderer->getSDLRenderer());
    level.draw(*renderer, camera, *viewer);
    keep("monsters_" + std::to_string(width) + "x" + std::to_string(height) + ".png");

    // Gives the screen corner of a tile, or (-1, -1) if the view does not show it.
    auto topOf = [&](Position2D<short> const& p) {
        for (VisibleTile const& tile : level.getVisibleTiles(*renderer, camera))
            if (tile.tile == p) return Position2D<int>{tile.screenX, tile.screenY};
        return Position2D<int>{-1, -1};
    };
    // Tile (16, 11) has the same floor and no monster. It is the picture the other cells of that
    // row are compared with.
    auto const emptyFloor = cell(topOf({16, 11}), 0.0f, 1.0f);
    EXPECT_NE(cell(topOf({10, 11}), 0.0f, 1.0f), emptyFloor) << "a standing monster shows";
    EXPECT_EQ(cell(topOf({14, 11}), 0.0f, 1.0f), emptyFloor) << "a monster not yet risen shows nothing";
    // A monster at progress 0.5 fills the lower half. Stopping at 0.45 leaves a small margin above
    // the edge, where rounding to whole pixels could let its top row in.
    EXPECT_EQ(cell(topOf({12, 11}), 0.0f, 0.45f), cell(topOf({16, 11}), 0.0f, 0.45f))
        << "half risen: the upper half of its cell is still empty";
    EXPECT_NE(cell(topOf({12, 11}), 0.5f, 1.0f), cell(topOf({16, 11}), 0.5f, 1.0f));
    // Sunk in water, the lower half shows the water through it; a flier stays whole.
    auto const emptyWater = cell(topOf({18, 13}), 0.55f, 1.0f);
    EXPECT_NE(cell(topOf({13, 13}), 0.55f, 1.0f), emptyWater);
    // The bat is compared with the same strip of empty water: its lower half must show as well,
    // although it is not sunk.
    EXPECT_NE(cell(topOf({15, 13}), 0.55f, 1.0f), emptyWater);
}

// Runs the scene once for each window size, since tile sizes and rounding depend on it.
INSTANTIATE_TEST_SUITE_P(sizes, monsterScene,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)));
