// The main menu's maze drawn from its kept picture, cell by cell as the steps
// change it, against the whole grid drawn anew: the same pixels after every
// step of a maze's whole life (digging, stairs, twenty monsters, the reset and
// the next maze's first cells), with the game's own pictures, in frames put
// whole and in frames that repaint only the changed cells and the last
// pointer's over the frame before.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/ingame_menu.h"
#include "screens/main_menu_state.h"
#include "screens/menu_background.h"
#include "support/test_support.h"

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
    // A pointer of our own, half transparent and moving every frame: a frame
    // that repaints only what changed must take the last one's away.
    // Its bounds (a pixel beyond the fill each way) end on the first pixel
    // of a cell every other frame, and inside one the others.
    renderer.setCursorDrawer([](Renderer& r) {
        uint64_t const n = r.getFrameNumber();
        int const x = int(64 * (1 + n % 13)) - 20 - int(n % 2) * 7;
        int const y = int(64 * (1 + n % 9)) - 20 - int(n % 2) * 7;
        r.fillRect(SDL_Rect{x, y, 20, 20}, 250, 0, 250, 128);
    });
    MenuBackground maze(renderer.getWidth(), renderer.getHeight(), 2024);
    maze.reset();
    size_t const cells = size_t(maze.getColumns()) * size_t(maze.getRows());

    int frames = 0;
    int framesOfTheNextMaze = 0;
    std::vector<std::tuple<uint8_t, uint8_t, std::optional<uint16_t>>> lastCells;
    int repaintedFrames = 0;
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
        // The cells that changed since the last frame: the ones a repaint draws
        // again, with the up to four under the last pointer.
        std::vector<std::tuple<uint8_t, uint8_t, std::optional<uint16_t>>> cellsNow;
        for (int x = 0; x < maze.getColumns(); ++x)
            for (int y = 0; y < maze.getRows(); ++y)
                cellsNow.emplace_back(maze.getCell(x, y).background, maze.getCell(x, y).foreground, maze.getMonster(x, y));
        uint64_t changed = 0;
        for (size_t i = 0; i < cellsNow.size(); ++i) changed += lastCells.empty() || cellsNow[i] != lastCells[i];
        lastCells = cellsNow;
        uint64_t const repaintedBefore = maze.getRepaintedCells();
        // Every other frame repaints only what changed over the frame before
        // (which was the whole grid drawn anew, with a pointer over it).
        bool const repaint = frames % 2 == 1;
        bool keptPrevious = false;
        std::vector<uint32_t> const kept = frameOf(renderer, [&] {
            if (!repaint) {
                maze.draw(renderer);
                return;
            }
            // Only the frame just before is kept: one with another between is not.
            EXPECT_FALSE(renderer.keepPreviousFrame(renderer.getFrameNumber() - 2));
            keptPrevious = renderer.keepPreviousFrame(renderer.getFrameNumber() - 1);
            std::vector<SDL_Rect> const pointer{renderer.getLastCursorBounds()};
            std::vector<SDL_Rect> redrawn;
            maze.draw(renderer, &pointer, &redrawn);
            EXPECT_EQ(redrawn.size(), maze.getRepaintedCells() - repaintedBefore);
        });
        ASSERT_EQ(keptPrevious, repaint) << "the software renderer draws into the window's picture";
        uint64_t const repainted = maze.getRepaintedCells() - repaintedBefore;
        std::vector<uint32_t> const whole = frameOf(renderer, [&] { maze.drawWhole(renderer); });
        ++frames;
        if (reset && !finished) ++framesOfTheNextMaze;
        if (repaint) {
            EXPECT_GE(repainted, changed) << "step " << step;
            EXPECT_LE(repainted, changed + 4) << "step " << step;
            repaintedFrames += repainted < cells / 2;
        }
        ASSERT_EQ(kept.size(), whole.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i], whole[i]) << "step " << step << ", pixel (" << i % size_t(renderer.getWidth()) << ", "
                                         << i / size_t(renderer.getWidth()) << ")";
        }
    }
    EXPECT_TRUE(sawMonsters);
    EXPECT_GE(frames, 50);
    EXPECT_GE(repaintedFrames, 20);  // most repaints draw a handful of cells
}

// What lay over the maze is repainted cell by cell, and only the cells it
// covered: an area on a cell's own edges is that one cell, one a pixel
// further each way reaches the next cells too.
TEST_P(MazeFrames, AKeptAreaRepaintsTheCellsItCoversAndNoMore) {
    Renderer& renderer = *gameEngine->getRenderer();
    MenuBackground maze(renderer.getWidth(), renderer.getHeight(), 2024);
    maze.reset();
    int const cell = MenuBackground::cellSize;
    frameOf(renderer, [&] { maze.draw(renderer); });
    struct Row {
        SDL_Rect over;
        size_t cells;
    };
    for (Row const row : {Row{{2 * cell, 3 * cell, cell, cell}, 1}, Row{{2 * cell - 1, 3 * cell, cell + 1, cell}, 2},
                          Row{{2 * cell, 3 * cell, cell + 1, cell}, 2}, Row{{2 * cell, 3 * cell - 1, cell, cell + 1}, 2},
                          Row{{2 * cell, 3 * cell, cell, cell + 1}, 2}, Row{{2 * cell, 3 * cell, 0, cell}, 0}}) {
        std::vector<SDL_Rect> const kept{row.over};
        std::vector<SDL_Rect> redrawn;
        frameOf(renderer, [&] {
            renderer.keepPreviousFrame(renderer.getFrameNumber() - 1);
            maze.draw(renderer, &kept, &redrawn);
        });
        EXPECT_EQ(redrawn.size(), row.cells) << row.over.x << "," << row.over.y << " " << row.over.w << "x" << row.over.h;
        if (!redrawn.empty()) {
            EXPECT_EQ(redrawn.front().x, row.over.x / cell * cell);
        }
    }
}

// The menu itself: a frame that keeps the one before leaves the cells that
// did not change as they were, the texts over them included. The bottom row
// is wall from the first reset on and carries the credits, so frames show it
// alike (the texts blended twice would not be), also when the menu is drawn
// beneath the in-game menu's veil, which must not darken what it kept.
TEST_P(MazeFrames, TheMenuLeavesTheTextsOverUnchangedCellsAsTheyWere) {
    Renderer& renderer = *gameEngine->getRenderer();
    auto menu = std::make_shared<MainMenuState>();
    MenuBackground const& maze = menu->getBackground();
    // The first reset has walled the last cell it writes.
    ASSERT_TRUE(vorrak::testing::eventually(
        [&] { return maze.getCell(maze.getColumns() - 1, maze.getRows() - 1).background == MenuBackground::wallKind; }));
    int const top = (maze.getRows() - 1) * MenuBackground::cellSize;
    auto const bottomRow = [&] {
        std::vector<uint32_t> band(size_t(renderer.getWidth()) * size_t(renderer.getHeight() - top));
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->renderFrame();
        SDL_Rect const area{0, top, renderer.getWidth(), renderer.getHeight() - top};
        SDL_RenderReadPixels(renderer.getSDLRenderer(), &area, SDL_PIXELFORMAT_ARGB8888, band.data(), renderer.getWidth() * 4);
        return band;
    };
    auto const cells = [&] {
        std::vector<uint8_t> kinds;
        for (int x = 0; x < maze.getColumns(); ++x)
            for (int y = 0; y < maze.getRows(); ++y) kinds.push_back(maze.getCell(x, y).background);
        return kinds;
    };
    for (bool const beneath : {false, true}) {
        std::shared_ptr<GameState> const shown =
            beneath ? std::shared_ptr<GameState>(std::make_shared<vorrak::GameStates::IngameMenu>(menu)) : menu;
        gameEngine->setState(shown);
        std::vector<uint32_t> const first = bottomRow();
        uint64_t const repainted = maze.getRepaintedCells();
        auto const dug = cells();
        // Frames one after the other until one came after a step of the maze
        // (and, for the menu alone, repainted what it changed).
        std::vector<uint32_t> later;
        ASSERT_TRUE(vorrak::testing::eventually([&] {
            later = bottomRow();
            return cells() != dug && (beneath || maze.getRepaintedCells() > repainted);
        })) << beneath;
        EXPECT_EQ(later, first) << (beneath ? "beneath the in-game menu" : "the menu alone");
    }
    std::lock_guard frame(vorrak::frameLock());
    gameEngine->clearStates();
}

// A size that cuts the last column and the last row at the window's edges.
INSTANTIATE_TEST_SUITE_P(Sizes, MazeFrames, ::testing::Values(std::pair{1000, 740}));

}  // namespace
