// The main menu's maze drawn from its kept picture, cell by cell as the steps
// change it, against the whole grid drawn anew: the same pixels after every
// step of a maze's whole life (digging, stairs, twenty monsters, the reset and
// the next maze's first cells), with the game's own pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "screen_support.h"
#include "screens/menu_background.h"

namespace {

using vorrak::screens::MenuBackground;

class MazeFrames : public vorrak::testing::RealAssetsTest {
protected:
    // One frame drawn by `draw`, read back whole.
    static std::vector<uint32_t> frameOf(Renderer& renderer, std::function<void()> const& draw) {
        std::vector<uint32_t> pixels(size_t(renderer.getWidth()) * size_t(renderer.getHeight()));
        std::lock_guard frame(vorrak::frameLock());
        renderer.beginFrame();
        draw();
        SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             renderer.getWidth() * 4);
        renderer.endFrame();
        return pixels;
    }
};

TEST_P(MazeFrames, TheKeptPictureShowsWhatTheWholeGridDrawnAnewShows) {
    Renderer& renderer = *gameEngine->getRenderer();
    // Without the hand the frame is the maze alone.
    renderer.setCursorDrawer({});
    {
        std::lock_guard frame(vorrak::frameLock());
        renderer.beginFrame();
        ASSERT_TRUE(renderer.drawsIntoWindowPicture()) << "the software renderer draws into the window's picture";
        renderer.endFrame();
    }
    MenuBackground maze(renderer.getWidth(), renderer.getHeight(), 2024);
    maze.reset();
    size_t const cells = size_t(maze.getColumns()) * size_t(maze.getRows());

    int frames = 0;
    int framesOfTheNextMaze = 0;
    std::vector<std::pair<uint8_t, uint8_t>> lastTiles;
    bool reset = false;
    bool sawMonsters = false;
    for (int step = 0; framesOfTheNextMaze < 10; ++step) {
        ASSERT_LT(step, 20000) << "the maze never finished";
        bool const finished = !maze.isDigging() && maze.getMonsterCount() >= MenuBackground::monstersPerMaze;
        std::chrono::milliseconds const pause = maze.step();
        reset = reset || finished;
        if (pause.count() == 0) continue;  // a refused cell: nothing drawn changed
        // Some frames come after two steps, as when the worker outpaces the frames.
        if (step % 3 == 1) continue;
        sawMonsters = sawMonsters || maze.getMonsterCount() > 0;
        // The tiles that changed since the last frame: the cells drawn again.
        std::vector<std::pair<uint8_t, uint8_t>> tiles;
        for (int x = 0; x < maze.getColumns(); ++x)
            for (int y = 0; y < maze.getRows(); ++y) tiles.emplace_back(maze.getCell(x, y).background, maze.getCell(x, y).foreground);
        uint64_t changed = 0;
        for (size_t i = 0; i < tiles.size(); ++i) changed += lastTiles.empty() || tiles[i] != lastTiles[i];
        lastTiles = tiles;
        uint64_t const drawsBefore = maze.getLayerCellDraws();
        std::vector<uint32_t> const kept = frameOf(renderer, [&] { maze.draw(renderer); });
        uint64_t const drawn = maze.getLayerCellDraws() - drawsBefore;
        std::vector<uint32_t> const whole = frameOf(renderer, [&] { maze.drawWhole(renderer); });
        ++frames;
        if (reset && !finished) ++framesOfTheNextMaze;
        EXPECT_EQ(drawn, changed) << "step " << step;
        if (frames == 1) {
            EXPECT_EQ(drawn, cells);  // the first frame draws every cell
        }
        ASSERT_EQ(kept.size(), whole.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i], whole[i]) << "step " << step << ", pixel (" << i % size_t(renderer.getWidth()) << ", "
                                         << i / size_t(renderer.getWidth()) << ")";
        }
    }
    EXPECT_TRUE(sawMonsters);
    EXPECT_GE(frames, 50);
}

// A size that cuts the last column and the last row at the window's edges.
INSTANTIATE_TEST_SUITE_P(Sizes, MazeFrames, ::testing::Values(std::pair{1000, 740}));

}  // namespace
