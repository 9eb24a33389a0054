/*
 * Draws the explored cells of a level around a movable centre, measured in cells, at a cell size
 * in pixels, and puts the party's sprites on top. Keys, mouse and compass change the centre or the
 * cell size, and `render` works out from the two which cells to draw and where. A path given to
 * `showPath` is revealed by a worker thread that marks cells explored and takes the centre along.
 * `stopRevealing` has to join that worker before the screen or its level goes away.
 */
#include "screens/auto_map_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "creatures/creature.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/mouse_cursor.h"
#include "screens/screen_links.h"
#include "world/level.h"
#include "world/tile.h"

namespace vorrak::GameStates {

namespace {
// Cell sizes in pixels. `render` and the mouse handlers divide by the cell size, so the lower
// bound also keeps the divisor above zero.
constexpr int minTileSize = 8;
constexpr int maxTileSize = 252;
constexpr int zoomStep = 4;
constexpr int maxRowsShown = 32;

// C++ gives a remainder the sign of the dividend, so n is added and the remainder taken again: -1
// with n = 40 gives -1, then 39. n must not be zero.
int modulo(int value, int n) { return (value % n + n) % n; }
int autoMapRoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }
}  // namespace

AutoMapState::AutoMapState(Level& shown, bool all) : GameState(true), level(shown), revealAll(all) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    auto player = vorrak::screens::currentPlayer();
    centerX = player ? static_cast<float>(player->getPosition().x) : 0.0f;
    centerY = player ? static_cast<float>(player->getPosition().y) : 0.0f;
    // A level of up to 32 cells fits the height; a larger one shows 32 rows.
    int const shownRows = std::max(1, std::min<int>(level.getSize(), maxRowsShown));
    // On a screen 1080 pixels high a level of 20 cells gets 54 pixels a cell, one of 100 cells
    // gets 1080 / 32 = 33. Counting at least one row keeps an empty level from dividing by zero.
    tileSize = h / shownRows;

    compass = std::make_shared<Button>(SDLK_SPACE);
    compass->setImage(std::string("gui/compass_rose.png"));
    float const side = std::min(static_cast<float>(w) / 7.0f, static_cast<float>(h) / 7.0f);
    compass->setSize(side, side);
    compass->setPosition(5, 5);
    compass->setOnClick([this] { centreOnPlayer(); });
    addComponent(compass);
}

AutoMapState::~AutoMapState() { stopRevealing(); }

void AutoMapState::leftStack() { stopRevealing(); }

// Both `leftStack` and the destructor come here; the second call finds no joinable thread. The
// join must not hold the frame lock, or a worker waiting for that lock and this thread waiting for
// the worker would block each other.
void AutoMapState::stopRevealing() {
    {
        // Set under the mutex, so the change cannot fall between the worker's test of the flag and
        // its going to sleep, where the notification would be missed. The flag is not set back.
        std::lock_guard lock(pauseMutex);
        stopReveal = true;
    }
    pauseEnds.notify_all();
    // The worker takes the frame lock for each cell it reveals.
    if (revealThread.joinable()) joinUnlocked(revealThread);
}

void AutoMapState::centreOnPlayer() {
    if (auto player = vorrak::screens::currentPlayer()) {
        centerX = player->getPosition().x;
        centerY = player->getPosition().y;
    }
    clampCenter();
}

void AutoMapState::setTileSize(int size) {
    std::lock_guard frame(frameLock());
    tileSize = std::clamp(size, minTileSize, maxTileSize);
}

// On a wrapping level of 40 cells a centre of -0.5 becomes 39 and one of 40.5 becomes 0; the
// fraction is dropped. On other levels the centre stops at 0 or n.
void AutoMapState::clampCenter() {
    auto const n = static_cast<float>(level.getSize());
    if (level.isWrapping()) {
        if (centerX < 0) centerX = n - 1;
        else if (centerX > n) centerX = 0;
        if (centerY > n) centerY = 0;
        else if (centerY < 0) centerY = n - 1;
    } else {
        centerX = std::clamp(centerX, 0.0f, n);
        centerY = std::clamp(centerY, 0.0f, n);
    }
}

// --- Drawing -----------------------------------------------------------------

void AutoMapState::render(Renderer& renderer) {
    int const w = renderer.getWidth();
    int const h = renderer.getHeight();
    int const t = tileSize;
    int const n = level.getSize();
    if (n <= 0 || t <= 0) return;
    // Half the number of whole cells that fit the screen: 1920 pixels at 32 a cell give 60 cells,
    // so 30 to each side of the centre.
    float const halfW = static_cast<float>(w / t) * 0.5f;
    float const halfH = static_cast<float>(h / t) * 0.5f;
    float const cx = centerX;
    float const cy = centerY;

    int firstX, endX, firstY, endY;
    if (level.isWrapping()) {
        // The range may run past the grid here and is folded back cell by cell below. With the
        // centre at 20 and 30 cells to each side it goes from -11 up to, but not including, 51.
        firstX = static_cast<int>(std::floor(cx - halfW - 0.5f));
        endX = static_cast<int>(std::ceil(cx + halfW + 0.5f));
        firstY = static_cast<int>(std::floor(cy - halfH - 0.5f));
        endY = static_cast<int>(std::ceil(cy + halfH + 0.5f));
    } else {
        auto first = [n](float value) { return std::clamp(static_cast<int>(value), 0, n); };
        auto end = [n](float value) { return std::clamp(static_cast<int>(std::ceil(value)), 0, n); };
        firstX = first(cx - halfW);
        endX = end(cx + halfW);
        firstY = first(cy - halfH);
        endY = end(cy + halfH);
    }
    // The left edge of a cell on the screen. With the centre at 20, half a width of 30 and 32
    // pixels a cell, cell 20 starts at pixel 960, the middle of a screen 1920 wide.
    auto screenX = [&](int x) { return autoMapRoundHalfAway((static_cast<float>(x) - cx + halfW) * static_cast<float>(t)); };
    auto screenY = [&](int y) { return autoMapRoundHalfAway((static_cast<float>(y) - cy + halfH) * static_cast<float>(t)); };

    for (int x = firstX; x < endX; ++x) {
        for (int y = firstY; y < endY; ++y) {
            Position2D<short> const cell = level.isWrapping() ? Position2D<short>{short(modulo(x, n)), short(modulo(y, n))}
                                                              : Position2D<short>{short(x), short(y)};
            // The explored value doubles as brightness: 0 is not drawn at all, 255 is drawn in
            // full colour.
            uint8_t const light = revealAll ? 255 : level.getExplored(cell);
            if (light == 0) continue;
            level.getTileConst(cell).draw(renderer, screenX(x), screenY(y), t, t, {light, light, light});
        }
    }

    auto* game = Creatures::RunningGameSeam::getCurrent();
    auto player = vorrak::screens::currentPlayer();
    // The cells are already drawn by now; without a running game or a current player just the
    // sprites are left out.
    if (!game || !player) return;
    for (auto const& character : game->getPlayableCharacters()) {
        if (!character || character->getLevelId() != player->getLevelId()) continue;
        auto const p = character->getPosition();
        if (p.x < firstX || p.x >= endX || p.y < firstY || p.y >= endY) continue;
        character->drawSprite(renderer, screenX(p.x), screenY(p.y), t, t, {255, 255, 255}, 255);
    }
}

// --- Input -------------------------------------------------------------------

bool AutoMapState::handleKeyDown(SDL_Keycode key) {
    auto const action = gameEngine ? gameEngine->preferences.getKeyAction(key) : std::nullopt;
    if (action) {
        switch (*action) {
            case KeyAction::MOVE_LEFT: centerX -= 1; break;
            case KeyAction::MOVE_UP: centerY -= 1; break;
            case KeyAction::MOVE_RIGHT: centerX += 1; break;
            case KeyAction::MOVE_DOWN: centerY += 1; break;
            case KeyAction::ZOOM_IN: setTileSize(tileSize + zoomStep); break;
            case KeyAction::ZOOM_OUT: setTileSize(tileSize - zoomStep); break;
            case KeyAction::OPEN_MAP: close(); break;
            default: return GameState::handleKeyDown(key);
        }
        clampCenter();
        return true;
    }
    return GameState::handleKeyDown(key);
}

bool AutoMapState::handleMouseButtonDown(Uint8 button, int x, int y) {
    // A press the base class handles, such as one on a component, neither starts a drag nor moves
    // the map.
    if (GameState::handleMouseButtonDown(button, x, y)) return true;
    if (button == SDL_BUTTON_LEFT) {
        dragging = true;
        dragOriginX = x;
        dragOriginY = y;
        return true;
    }
    if (button == SDL_BUTTON_RIGHT) {
        float const t = static_cast<float>(tileSize);
        // The clicked point becomes the centre: at 32 pixels a cell, a click 320 pixels right of
        // the middle moves it 10 cells right.
        centerX += (static_cast<float>(x) - static_cast<float>(MouseCursor::getScreenWidth()) * 0.5f) / t;
        centerY += (static_cast<float>(y) - static_cast<float>(MouseCursor::getScreenHeight()) * 0.5f) / t;
        clampCenter();
        return true;
    }
    return false;
}

bool AutoMapState::handleMouseMotion(int x, int y) {
    if (dragging) {
        // A drag ends here, at the first motion with the left button up, not at the release
        // itself.
        if (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) {
            float const t = static_cast<float>(tileSize);
            // The map follows the pointer, so the centre moves the opposite way. The origin is
            // then set to the pointer, so that each motion adds just its own distance.
            centerX += static_cast<float>(dragOriginX - x) / t;
            centerY += static_cast<float>(dragOriginY - y) / t;
            dragOriginX = x;
            dragOriginY = y;
            clampCenter();
        } else {
            dragging = false;
        }
    }
    return GameState::handleMouseMotion(x, y);
}

bool AutoMapState::handleMouseWheel(int delta) {
    setTileSize(tileSize - delta);
    return true;
}

// --- Path reveal -------------------------------------------------------------

int AutoMapState::pauseAfter(size_t remaining) {
    // The last cell is followed by 250 ms, one with 100 cells to go by 150 ms, and from 200 cells
    // on it stays at 50 ms. The cap of 1000 keeps the conversion to long in range.
    return static_cast<int>(std::max<long>(50, 250 - static_cast<long>(std::min<size_t>(remaining, 1000))));
}

void AutoMapState::showPath(std::vector<Position2D<short>> const& cells) {
    // A finished worker stays joinable until it is joined, so a second path is ignored even then.
    // Assigning over a joinable std::thread would end the program.
    if (revealThread.joinable()) return;
    path.assign(cells.rbegin(), cells.rend());
    // Cleared before the thread starts; a short path could otherwise finish first and have its
    // result overwritten.
    revealDone = false;
    revealThread = std::thread([this] { revealPath(); });
}

void AutoMapState::revealPath() {
    int const n = level.getSize();
    for (;;) {
        size_t remaining = 0;
        bool revealed = false;
        {
            // The lock covers one cell and is released before the pause, so input and drawing go
            // on while the worker sleeps.
            std::lock_guard frame(frameLock());
            if (path.empty()) break;
            Position2D<short> const cell = path.back();
            path.pop_back();
            remaining = path.size();
            // Cells off the grid or already at 255 are passed over, with no pause and no move of
            // the centre.
            if (level.isInGrid(cell.x, cell.y) && level.getExplored(cell) != 255) {
                level.markExplored(cell, true);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        Position2D<short> const next{short(modulo(cell.x + dx, n)), short(modulo(cell.y + dy, n))};
                        level.markExplored(next, false);
                    }
                }
                centerX = cell.x;
                centerY = cell.y;
                revealed = true;
            }
        }
        if (!revealed) continue;
        // Stopping cuts the pause short: the rest of the path is revealed at once.
        std::unique_lock lock(pauseMutex);
        pauseEnds.wait_for(lock, std::chrono::milliseconds(pauseAfter(remaining)), [this] { return stopReveal.load(); });
    }
    revealDone = true;
}

}  // namespace vorrak::GameStates
