// The strip of ten quick-bar slots at the bottom of the play screen: one row of
// the current player's quick bar with its row number and two row buttons. Keys
// 1-0 and right clicks use entries, F1-F4 choose the row, a held Ctrl, left
// Shift or Alt shows another row, and entries are dragged to and from the cursor.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "gui/gui_component.h"

class Button;
class QuickBarData;
class Texture;

namespace vorrak::GUI {

class QuickBar : public GUIComponent {
public:
    QuickBar();

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    int getSlotSize() const { return slotSize; }
    std::size_t getHoveredSlot() const { return hoveredSlot; }
    std::shared_ptr<GUIComponent> getDescription() const { return std::atomic_load(&description); }
    std::shared_ptr<Button> const& getRowUpButton() const { return rowUpButton; }
    std::shared_ptr<Button> const& getRowDownButton() const { return rowDownButton; }

    // The side of a slot on a screen of that logical height.
    static int slotSizeFor(int screenHeight);

private:
    void drawRow(Renderer& renderer, QuickBarData const& bar, int x, int y, unsigned row);
    void showRow(QuickBarData& bar, unsigned row);
    void closeDescription();

    int slotSize = 0;
    Texture* emptySlotTexture = nullptr;
    Texture* hoverTexture = nullptr;
    std::atomic<std::size_t> hoveredSlot{10};
    std::shared_ptr<GUIComponent> description;  // atomic access: set on input, read by tests and drawing
    std::shared_ptr<Button> rowUpButton;
    std::shared_ptr<Button> rowDownButton;
};

}  // namespace vorrak::GUI
