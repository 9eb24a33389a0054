// A square icon button beside the quick bar that opens a screen or calls a
// function, by click or by its hot key (a key-map action or a fixed key).
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>
#include <variant>

#include "engine/preferences.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class QuickBarButton : public GUIComponent {
public:
    using HotKey = std::variant<KeyAction::Enum, SDL_Keycode>;

    QuickBarButton(std::string const& iconPath, HotKey hotKey);

    void setCallback(std::function<void()> action) { callback = std::move(action); }

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    bool isHovered() const { return hovered; }
    // The side of a button on a screen of that logical width.
    static int sideFor(int screenWidth) { return screenWidth > 1023 ? 64 : screenWidth / 16; }

private:
    Texture* background = nullptr;
    Texture* blank = nullptr;
    Texture* icon = nullptr;
    std::atomic<bool> hovered{false};
    HotKey hotKey;
    std::function<void()> callback;
};

}  // namespace vorrak::GUI
