// The panel at the top of the play screen that shows each game hint once, the
// first time its situation comes up, with a close button and a switch that
// turns hints off.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "game/hint_id.h"
#include "gui/gui_component.h"

class Button;

namespace vorrak::GUI {

class CheckBox;

class HintBox : public GUIComponent {
public:
    // Every hint the game recorded before the box exists counts as shown.
    HintBox();
    ~HintBox() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    bool isClosed() const { return closed; }
    // How many hints opened and how many closed again so far: the scripted
    // session's probe reads them on the game thread and tells each opening and
    // closing, also of a hint that opened and closed between two of its looks.
    // Read the closings first: a hint opens (counted) before it can close, so
    // closings read first never outnumber the openings read after.
    unsigned getOpenings() const { return openings; }
    unsigned getClosings() const { return closings; }
    uint8_t getCurrentHint() const { return currentHint; }
    Button& getCloseButton() { return *closeButton; }
    CheckBox& getCheckBox() { return *enabledCheckBox; }

private:
    void close();

    std::unique_ptr<Button> closeButton;
    std::unique_ptr<CheckBox> enabledCheckBox;
    std::atomic<uint8_t> currentHint{0};
    std::atomic<bool> closed{true};
    std::atomic<unsigned> openings{0};
    std::atomic<unsigned> closings{0};
    std::unordered_set<uint8_t> shownHints;  // main thread only
};

}  // namespace vorrak::GUI
