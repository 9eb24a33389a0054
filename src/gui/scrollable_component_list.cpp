/*
 * Shows a window of consecutive items from a longer list and moves it one item at a time. The full
 * list is in `items`, while the container part is emptied and refilled by layoutItems with just
 * the items that fit from firstVisible on. Adding, removing, resizing and scrolling therefore all
 * end in a new layout. The arrow buttons are not in the container, so drawing and input reach them
 * through explicit calls here.
 */
#include "gui/scrollable_component_list.h"

#include <algorithm>

#include "gui/mouse_cursor.h"

ScrollableComponentList::ScrollableComponentList() {
    // The buttons shrink with narrow screens: a width of 880 gives 40 pixels, and from 1056 on
    // they stay at 48.
    int const side = std::min(48, MouseCursor::getScreenWidth() / 22);
    upButton = std::make_shared<Button>(SDLK_UP);
    upButton->setSize(static_cast<float>(side), static_cast<float>(side));
    upButton->setImage(std::string("button_up.png"));
    upButton->setOnClick([this] { scrollUp(); });
    upButton->setVisible(false);
    downButton = std::make_shared<Button>(SDLK_DOWN);
    downButton->setSize(static_cast<float>(side), static_cast<float>(side));
    downButton->setImage(std::string("button_down.png"));
    downButton->setOnClick([this] { scrollDown(); });
    downButton->setVisible(false);
}

ScrollableComponentList::~ScrollableComponentList() = default;

void ScrollableComponentList::addComponent(std::shared_ptr<GUIComponent> const& item) {
    if (!item) return;
    items.push_back(item);
    ComponentContainer::addComponent(item);
    // The layout rebuilds the container part, so an item that does not fit stays in `items` alone.
    layoutItems();
}

void ScrollableComponentList::removeComponent(std::shared_ptr<GUIComponent> const& item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return;
    items.erase(it);
    ComponentContainer::removeComponent(item);
    layoutItems();
}

void ScrollableComponentList::removeAllComponents() {
    ComponentContainer::removeAllComponents();
    items.clear();
    firstVisible = 0;
    shownCount = 0;
    upButton->setVisible(false);
    downButton->setVisible(false);
    upButton->setEnabled(true);
    downButton->setEnabled(true);
}

void ScrollableComponentList::setHeight(int height) {
    // The new height has to be stored first, because the layout reads it from bounds.
    GUIComponent::setHeight(height);
    layoutItems();
}

void ScrollableComponentList::setEnabled(bool value) {
    // The flags are atomic; `items` itself belongs to the game thread.
    for (auto const& item : items) item->setEnabled(value);
    downButton->setEnabled(value);
    upButton->setEnabled(value);
    GUIComponent::setEnabled(value);
}

void ScrollableComponentList::layoutItems() {
    shownCount = 0;
    // The container's own version is named on purpose: the list's override would empty `items` and
    // reset firstVisible. The same holds for adding below, where the override would append the
    // item again and start another layout.
    ComponentContainer::removeAllComponents();
    int const x = bounds.x;
    int const y = bounds.y;
    int const h = bounds.h;
    int sum = 0;
    for (size_t i = firstVisible; i < items.size(); ++i) {
        sum += items[i]->getHeight();
        // An item that exactly reaches the height is left out. With a height of 100 and items of
        // 30, the sums 30, 60 and 90 pass and 120 stops, so three are shown; with a height of 90
        // only two are.
        if (sum >= h) break;
        // The sum includes the item's own height: the first item's top lies one
        // item height below the list's top.
        items[i]->setPosition(x, y + sum);
        ComponentContainer::addComponent(items[i]);
        ++shownCount;
    }
    downButton->setVisible(firstVisible + shownCount < items.size());
    upButton->setVisible(firstVisible > 0);
}

// Relies on the shownCount of the latest layout, so it has to run after layoutItems.
void ScrollableComponentList::updateButtonsEnabled() {
    downButton->setEnabled(firstVisible + shownCount < items.size());
    upButton->setEnabled(firstVisible > 0);
}

void ScrollableComponentList::scrollUp() {
    // firstVisible is unsigned, so a step below 0 would wrap to a huge index.
    if (firstVisible == 0) return;
    --firstVisible;
    layoutItems();
    updateButtonsEnabled();
}

void ScrollableComponentList::scrollDown() {
    if (firstVisible + shownCount >= items.size()) return;
    ++firstVisible;
    layoutItems();
    updateButtonsEnabled();
}

// With ten equal items, three shown from 0 and index 5, three steps make items 3 to 5 visible. An
// index above the window or past the end of the list moves nothing, since this only scrolls down.
void ScrollableComponentList::scrollToShow(size_t index) {
    while (index < items.size() && index >= firstVisible + shownCount && firstVisible + shownCount < items.size()) scrollDown();
}

void ScrollableComponentList::draw(Renderer& renderer) {
    // Placed on every draw so that the buttons follow the list. They stand outside its right edge,
    // the lower one starting half its height below the bottom edge.
    upButton->setPosition(bounds.x + bounds.w, bounds.y);
    downButton->setPosition(bounds.x + bounds.w, bounds.y + bounds.h + downButton->getHeight() / 2);
    if (upButton->isVisible()) upButton->draw(renderer);
    if (downButton->isVisible()) downButton->draw(renderer);
    drawComponents(renderer);
}

bool ScrollableComponentList::handleMouseMotion(int x, int y) {
    // Remembered for the wheel handler, which is given no pointer position.
    hovered = contains(x, y);
    upButton->handleMouseMotion(x, y);
    downButton->handleMouseMotion(x, y);
    return ComponentContainer::handleMouseMotion(x, y);
}

bool ScrollableComponentList::handleKeyDown(SDL_Keycode key) {
    // The arrow buttons come before the items, so an active one takes its key first.
    if (upButton->isActive() && upButton->handleKeyDown(key)) return true;
    if (downButton->isActive() && downButton->handleKeyDown(key)) return true;
    return ComponentContainer::handleKeyDown(key);
}

bool ScrollableComponentList::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (upButton->isActive() && upButton->handleMouseButtonDown(button, x, y)) return true;
    if (downButton->isActive() && downButton->handleMouseButtonDown(button, x, y)) return true;
    return ComponentContainer::handleMouseButtonDown(button, x, y);
}

bool ScrollableComponentList::handleMouseWheel(int delta) {
    if (!hovered) return false;
    if (delta < 0) {
        upButton->click();
    } else {
        downButton->click();
    }
    if (!hovered) return false;
    return ComponentContainer::handleMouseWheel(delta);
}
