// The panel at the top of the play screen that shows each game hint once, the
// first time its situation comes up, with a close button and a switch that
// turns hints off.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "engine/enum_names.h"
#include "gui/gui_component.h"

class Button;

namespace vorrak::GUI {

class CheckBox;

struct HintID {
    enum Enum : uint8_t {
        INTRODUCTION = 0, ACTIVATING_TILES, LOSE_MANA, LOSE_LIFE, DARKNESS, HUNGER_AND_THIRST, PIT_TRAP,
        IMMUNE_CREATURE, STAIRS_DOWN, UNEXPLORED_ROOM,
    };
    static constexpr std::size_t COUNT = 10;
};
inline constexpr vorrak::EnumNames<HintID::COUNT> hintNames{
    "INTRODUCTION, ACTIVATING_TILES, LOSE_MANA, LOSE_LIFE, DARKNESS, HUNGER_AND_THIRST, PIT_TRAP, "
    "IMMUNE_CREATURE, STAIRS_DOWN, UNEXPLORED_ROOM"};
static_assert(hintNames.valid() && hintNames[HintID::UNEXPLORED_ROOM] == "UNEXPLORED_ROOM");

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
    uint8_t getCurrentHint() const { return currentHint; }
    Button& getCloseButton() { return *closeButton; }
    CheckBox& getCheckBox() { return *enabledCheckBox; }

private:
    std::unique_ptr<Button> closeButton;
    std::unique_ptr<CheckBox> enabledCheckBox;
    std::atomic<uint8_t> currentHint{0};
    std::atomic<bool> closed{true};
    std::unordered_set<uint8_t> shownHints;  // main thread only
};

}  // namespace vorrak::GUI
