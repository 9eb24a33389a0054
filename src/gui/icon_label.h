// A picture with a text beside it: reports left clicks, right clicks and motion
// over it, and dims its text while the pointer is elsewhere.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "graphics/colour.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class IconLabel : public GUIComponent {
public:
    // White text, 200 x 32 at (0, 0).
    IconLabel(Texture* icon, std::string const& text);

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setOnLeftClick(std::function<void()> action) { onLeftClick = std::move(action); }
    void setOnRightClick(std::function<void()> action) { onRightClick = std::move(action); }
    // Called on every motion over the label, not only on entering it.
    void setOnHover(std::function<void()> action) { onHover = std::move(action); }
    void setTextColour(vorrak::graphics::Colour const& colour) { textColour = colour; }

    std::string getText() const;
    bool isHovered() const { return hovered; }
    // The colour the text is drawn in now.
    vorrak::graphics::Colour getDrawnColour() const;

private:
    vorrak::graphics::Colour textColour{255, 255, 255};
    Texture* icon;
    std::string text;
    std::atomic<bool> hovered{false};
    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;
    std::function<void()> onHover;
};

}  // namespace vorrak::GUI
