/*
 * Holds what the player is dragging and draws it at the pointer, or the hand picture when nothing
 * is dragged. attach hooks the single instance into the renderer, which calls the drawer, and into
 * the engine, which asks for the position. The dragged slot and its item change together under
 * cursorMutex, and readers work on copies. The system pointer is hidden only while the hand
 * picture can be decoded.
 */
#include "gui/mouse_cursor.h"

#include <filesystem>
#include <system_error>

#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace {

// The hand's record is looked up by path at each use: the registry may have been
// emptied and refilled since (a new engine), so no record pointer is kept.
Texture* handTexture() {
    return ResourceManager::getTexture(ResourceManager::getTextureID(MouseCursor::handPath));
}

}  // namespace

MouseCursor& MouseCursor::instance() {
    static MouseCursor cursor;
    return cursor;
}

MouseCursor::MouseCursor() { refreshHand(); }

void MouseCursor::refreshHand() {
    // The hand counts only when its picture decodes: a file that exists but is
    // damaged would otherwise hide the system pointer and draw nothing.
    std::error_code error;
    std::filesystem::path const file = std::filesystem::path("graphics") / handPath;
    // With the error code overload a missing or unreadable path yields false instead of an
    // exception.
    bool available = std::filesystem::is_regular_file(file, error);
    if (available) {
        SDL_Surface* picture = loadPNG(file);
        available = picture != nullptr;
        // SDL accepts null here, so a failed decode needs no branch of its own.
        SDL_FreeSurface(picture);
    }
    if (available) handTexture();
    // The system pointer shows only while there is no hand of our own.
    if (available != handAvailable || !handChecked) SDL_ShowCursor(available ? SDL_DISABLE : SDL_ENABLE);
    handAvailable = available;
    // Until this is set, SDL is told the pointer state even if it equals the stored one;
    // afterwards only a change reaches SDL.
    handChecked = true;
}

MouseCursor::~MouseCursor() {
    std::lock_guard lock(cursorMutex);
    draggedItem.reset();
    dragged.clear();
}

void MouseCursor::attach(Renderer* renderer, GameEngine* engine) {
    refreshHand();
    if (renderer) {
        // Neither callback captures anything: both go through instance(), so they hold no pointer
        // to the arguments of attach.
        renderer->setCursorDrawer([](Renderer& r) {
            MouseCursor& cursor = MouseCursor::instance();
            Position2D<float> position = cursor.getPosition();
            cursor.draw(r, position.x, position.y);
        });
    }
    if (engine) {
        engine->setPointerSource([] {
            Position2D<float> position = MouseCursor::instance().getPosition();
            return std::pair<float, float>(position.x, position.y);
        });
    }
}

void MouseCursor::draw(Renderer& renderer, float x, float y) {
    // Working on a copy means cursorMutex is not held while the slot draws.
    QuickBarSlot copy = getDragged();
    if (copy.isEmpty()) {
        if (handAvailable) renderer.drawTexture(handTexture(), x, y, 32.0f, 32.0f, {255, 255, 255}, 255, 0.0f);
        return;
    }
    // The 64 pixel picture is centred on the pointer: at (100, 100) it starts at (68, 68).
    copy.draw(renderer, static_cast<int>(x - 32.0f), static_cast<int>(y - 32.0f), 64, 64, {255, 255, 255});
}

Position2D<float> MouseCursor::getPosition() const {
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    SDL_Renderer* sdlRenderer = gameRenderer ? gameRenderer->getSDLRenderer() : nullptr;
    int lw = 800;
    int lh = 600;
    if (sdlRenderer) SDL_RenderGetLogicalSize(sdlRenderer, &lw, &lh);
    // SDL reports a logical size of 0 by 0 when none is set; the mouse position then needs no
    // scaling.
    if (!sdlRenderer || lw == 0 || lh == 0) return {static_cast<float>(mx), static_cast<float>(my)};
    int ow = 800;
    int oh = 600;
    // The size is reset on failure as well as on zero, so the divisions below never see a zero.
    if (SDL_GetRendererOutputSize(sdlRenderer, &ow, &oh) != 0 || ow == 0 || oh == 0) {
        ow = 800;
        oh = 600;
    }
    // With a logical size of 800 by 600 on an output of 1600 by 1200, both factors are 0.5 and a
    // mouse at (400, 300) becomes (200, 150).
    float scaleX = static_cast<float>(lw) / static_cast<float>(ow);
    float scaleY = static_cast<float>(lh) / static_cast<float>(oh);
    return {scaleX * static_cast<float>(mx), scaleY * static_cast<float>(my)};
}

void MouseCursor::warpTo(float x, float y) {
    // Screens warp from the game thread; the window belongs to the main thread.
    if (gameEngine) {
        gameEngine->warpPointer(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    // With neither an engine nor a window the request is dropped.
    if (gameRenderer && gameRenderer->getWindow()) {
        SDL_WarpMouseInWindow(gameRenderer->getWindow(), static_cast<int>(x), static_cast<int>(y));
    }
}

int MouseCursor::getScreenWidth() { return gameRenderer ? gameRenderer->getWidth() : 800; }
int MouseCursor::getScreenHeight() { return gameRenderer ? gameRenderer->getHeight() : 600; }

bool MouseCursor::isDragging() const {
    std::lock_guard lock(cursorMutex);
    return !dragged.isEmpty();
}

QuickBarSlot MouseCursor::getDragged() const {
    std::lock_guard lock(cursorMutex);
    return dragged;
}

void MouseCursor::setDragged(QuickBarSlot const& slot) {
    // Declared before the lock, so it is destroyed after the lock is released. If it held the last
    // reference, the item's destructor runs without cursorMutex; swapping these two lines would
    // run it inside the lock.
    std::shared_ptr<Item> previous;
    std::lock_guard lock(cursorMutex);
    dragged = slot;
    previous = std::exchange(draggedItem, slot.getItem());
}

void MouseCursor::setDraggedItem(std::shared_ptr<Item> const& item) {
    std::shared_ptr<Item> previous;
    std::lock_guard lock(cursorMutex);
    dragged.setItem(item);
    previous = std::exchange(draggedItem, item);
}

void MouseCursor::toggleDraggedSpell(vorrak::ability::SpellID::Enum spell) {
    std::shared_ptr<Item> previous;
    std::lock_guard lock(cursorMutex);
    // Choosing the spell already on the pointer puts it down, and choosing another replaces
    // whatever was dragged.
    if (dragged.getSpell() == spell) {
        dragged.clear();
    } else {
        dragged.setSpell(spell);
    }
    // Both branches end the dragging of an item, so its reference is given up in either case and
    // released after the lock.
    previous = std::move(draggedItem);
}

void MouseCursor::clearDragged() {
    std::shared_ptr<Item> previous;
    std::lock_guard lock(cursorMutex);
    dragged.clear();
    previous = std::move(draggedItem);
}
