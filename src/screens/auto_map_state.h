// The map of one level, full screen: the cells as far as the party has explored
// them (or all of them), at a chosen zoom, with the party's characters standing
// on the level. The movement keys, a left-button drag or a right click pan it;
// the zoom keys and the wheel zoom it; the compass centres it on the current
// player. It can also reveal a path cell by cell, slowing towards the end and
// following the newest cell.
//
// Threads: input and construction on the game thread, drawing on the main
// thread, the reveal on a worker of the screen's own. Every reader and writer of
// `center`, `tileSize` and the level's explored values holds the frame lock: the
// worker takes it for each cell. The destructor (game thread) stops the worker,
// which then reveals the rest of the path at once, and joins it with the frame
// lock released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/position.h"
#include "gui/game_state.h"

class Button;
class Level;

namespace vorrak::GameStates {

class AutoMapState : public GameState {
public:
    AutoMapState(Level& level, bool revealAll);
    ~AutoMapState() override;

    // Reveals the path from its first cell to its last; at most once, before the
    // screen is shown.
    void showPath(std::vector<Position2D<short>> const& path);
    // Brings the centre back onto the level (round on a wrapping level).
    void clampCenter();
    // Cell size in pixels, kept within 8..252.
    void setTileSize(int size);

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    bool handleMouseWheel(int delta) override;
    void render(Renderer& renderer) override;
    // Off the stack for good: the rest of the path is revealed at once and the
    // worker ends, while the level it writes to is sure to exist.
    void leftStack() override;

    // The pause after a revealed cell with `remaining` cells still to go, in ms.
    static int pauseAfter(size_t remaining);

    int getTileSize() const { return tileSize; }
    float getCenterX() const { return centerX; }
    float getCenterY() const { return centerY; }
    void setCenter(float x, float y) { centerX = x; centerY = y; }
    bool isDragging() const { return dragging; }
    Button& getCompass() { return *compass; }
    // Whether the reveal worker has finished its path (or never had one).
    bool isRevealDone() const { return revealDone; }

private:
    void revealPath();
    void stopRevealing();
    void centreOnPlayer();

    int tileSize;
    float centerX;
    float centerY;
    Level& level;
    bool revealAll;
    bool dragging = false;
    int dragOriginX = 0;
    int dragOriginY = 0;
    std::thread revealThread;
    std::atomic<bool> stopReveal{false};
    std::atomic<bool> revealDone{true};
    std::mutex pauseMutex;  // leaf: the worker's pause, woken early by the stop
    std::condition_variable pauseEnds;
    std::vector<Position2D<short>> path;  // the next cell last
    std::shared_ptr<Button> compass;
};

}  // namespace vorrak::GameStates
