// The one process-wide pointer: draws the hand (or the dragged entry) last in
// every frame, holds what is dragged, tells the pointer position in logical
// coordinates and the logical screen size.
//
// `cursorMutex` is the innermost lock of all: nothing else is taken and nothing
// is drawn while it is held.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/position.h"
#include "gui/quickbar_slot.h"

class Item;
class Renderer;
class GameEngine;

class MouseCursor {
public:
    static MouseCursor& instance();

    MouseCursor(MouseCursor const&) = delete;
    MouseCursor& operator=(MouseCursor const&) = delete;

    // Makes the renderer draw this cursor last in every frame and the engine
    // ask it for the pointer position, and looks for the hand picture again
    // (start-up calls it once the engine exists).
    void attach(Renderer* renderer, GameEngine* engine);

    // Called only from the end of a frame, with the position of getPosition.
    void draw(Renderer& renderer, float x, float y);
    Position2D<float> getPosition() const;
    void warpTo(float x, float y);
    static int getScreenWidth();
    static int getScreenHeight();

    bool isDragging() const;
    QuickBarSlot getDragged() const;
    void setDragged(QuickBarSlot const& slot);
    void setDraggedItem(std::shared_ptr<Item> const& item);
    void toggleDraggedSpell(vorrak::ability::SpellID::Enum spell);
    void clearDragged();

    // Whether a hand picture was found (else the system pointer stays visible).
    bool hasHand() const { return handAvailable; }

    static constexpr char const* handPath = "gui/cursor_hand.png";

private:
    MouseCursor();
    ~MouseCursor();

    // Looks for the hand picture (a new asset folder may have come with a new engine).
    void refreshHand();

    std::atomic<bool> handAvailable{false};
    bool handChecked = false;
    QuickBarSlot dragged;
    std::shared_ptr<Item> draggedItem;
    mutable std::mutex cursorMutex;
};
