// The toolkit's vertical list: any number of items, of which it shows the run
// that fits its height, starting at a first shown item moved one step at a time
// by two arrow buttons, the Up and Down keys or the wheel. It is a widget and a
// container at once: its container part holds exactly the items shown, so they
// get input, drawing, tooltips and overlays from it, and their parent is the list.
//
// Threads: the list's own fields are changed on the building thread and the game
// thread and read by drawing; the engine's frame lock keeps those apart. The
// container part's mutex is taken by each container operation the list calls.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "gui/button.h"
#include "gui/component_container.h"
#include "gui/gui_component.h"

class ScrollableComponentList : public GUIComponent, public ComponentContainer {
public:
    ScrollableComponentList();
    ~ScrollableComponentList() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    bool handleMouseWheel(int delta) override;
    void draw(Renderer& renderer) override;
    void setEnabled(bool value) override;
    void setHeight(int height) override;

    void addComponent(std::shared_ptr<GUIComponent> const& item) override;
    void removeComponent(std::shared_ptr<GUIComponent> const& item) override;
    void removeAllComponents() override;

    bool isEmpty() const { return items.empty(); }
    void layoutItems();
    // Scrolls down until the item (an index into the items) is among those shown.
    void scrollToShow(size_t index);

    size_t getFirstVisible() const { return firstVisible; }
    size_t getShownCount() const { return shownCount; }
    size_t getItemCount() const { return items.size(); }
    // Every item in list order, shown or not (the container part holds the shown ones).
    std::vector<std::shared_ptr<GUIComponent>> const& getItems() const { return items; }
    Button& getUpButton() { return *upButton; }
    Button& getDownButton() { return *downButton; }

private:
    void scrollUp();
    void scrollDown();
    void updateButtonsEnabled();

    size_t firstVisible = 0;
    bool hovered = false;
    size_t shownCount = 0;
    std::vector<std::shared_ptr<GUIComponent>> items;
    std::shared_ptr<Button> upButton;
    std::shared_ptr<Button> downButton;
};
