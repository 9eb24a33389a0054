// The base of every screen: its own drawing before the components and an update
// step that the engine's input thread calls on every pass.
#pragma once

#include "gui/input_listener.h"

class Renderer;

class GameState : public InputListener {
public:
    GameState() = default;
    ~GameState() override = default;
    GameState(GameState const&) = delete;
    GameState& operator=(GameState const&) = delete;

    // Main thread, once per frame, inside the frame lock.
    virtual void render(Renderer& renderer);
    // Input thread, on every pass and after each delivered event, inside the frame lock.
    virtual void update();
    // Draws the screen's components and overlay; the engine calls it after render.
    virtual void drawComponents(Renderer& renderer);
    // Takes this screen off the engine's stack, wherever it stands.
    void close();
};
