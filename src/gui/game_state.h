// The base of every screen: a component container with its own drawing before
// the components and an update step that the engine's input thread calls on
// every pass. Screens live as shared objects on the engine's state stack.
//
// Threads: screens are built, given input, updated and closed on the game thread
// (the first main menu on the main thread at start-up) and destroyed there too;
// `render` runs on the main thread. Both hold the frame lock.
#pragma once

#include <cstddef>
#include <memory>

#include "gui/component_container.h"

class Button;
class Renderer;

namespace vorrak::GUI {
class QuickBar;
class QuickBarButton;
}

// The quick bar's six buttons as a screen built them, at these places.
struct QuickbarButtons {
    enum Place : size_t { CHARACTER_SHEET, AUTOMAP, SPELL_BOOK, SKILLS, QUEST_LOG, OPTIONS, COUNT };
    std::shared_ptr<vorrak::GUI::QuickBar> quickBar;
    std::shared_ptr<vorrak::GUI::QuickBarButton> buttons[COUNT];
};

class GameState : public ComponentContainer {
public:
    // With a close button, that button is the first component: it takes Escape
    // before anything the screen adds later.
    explicit GameState(bool withCloseButton = false);
    ~GameState() override;

    // Main thread, once per frame, inside the frame lock, before the components.
    virtual void render(Renderer& renderer);
    // Input thread, on every pass and after each delivered event, inside the frame lock.
    virtual void update();
    // Takes this screen off the engine's stack, wherever it stands; the object
    // lives on while anyone holds it.
    void close();
    // Game thread, once the engine has taken the screen off its stack for good
    // (closed, replaced with the whole stack, or dropped at shutdown), before
    // its last handle goes: work that must not wait for a destructor.
    virtual void leftStack() {}
    // Adds the quick bar at the bottom centre and its six buttons beside it; with
    // closeFirst a button closes this screen before it opens another.
    QuickbarButtons createQuickbarGUIComponents(bool closeFirst);

    // The close button, when the screen was built with one.
    std::shared_ptr<Button> const& getCloseButton() const { return closeButton; }

private:
    std::shared_ptr<Button> closeButton;
};
