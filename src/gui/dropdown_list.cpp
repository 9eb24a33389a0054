/*
 * Draws a caption and a value box, and opens a separate list component that the parent container
 * shows as its overlay. The container dispatches presses to its components and not to the overlay,
 * so the closed box and the opened list are both served by the owner's handlers. Drawing feeds
 * input: it records where the value box lies and which row the pointer is on, and a later press
 * uses both. A pick rewrites element 0 of the options, which is the current value.
 */
#include "gui/dropdown_list.h"

#include <algorithm>

#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/component_container.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

namespace {

constexpr FontSize listFont = 4;
constexpr vorrak::graphics::Colour boxColour{64, 64, 64};
constexpr vorrak::graphics::Colour highlightedBoxColour{114, 114, 114};  // the box colour brightened
constexpr vorrak::graphics::Colour highlightedText{255, 255, 255};
constexpr vorrak::graphics::Colour plainText{150, 150, 150};

int measureHeight(std::string const& text) {
    return gameRenderer ? gameRenderer->measureText(text, listFont, 0).height : 0;
}

// Right and bottom edges are excluded, so adjoining rows never both match, and a rectangle of zero
// size matches nothing.
bool inside(SDL_Rect const& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

Position2D<int> pointer() {
    Position2D<float> p = MouseCursor::instance().getPosition();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

}  // namespace

DropdownList::DropdownList(std::string text, std::vector<std::string> const& choices, std::string const& selected)
    : caption(std::move(text)) {
    bool known = std::find(choices.begin(), choices.end(), selected) != choices.end();
    if (known) {
        options.push_back(selected);
    } else if (!choices.empty()) {
        options.push_back(choices.front());
    } else {
        // An empty choice list is a caller's fault; keep one empty value so that
        // nothing reads past the end.
        options.emplace_back();
    }
    // The current value stands in front of the full list and so appears twice: choices A, B, C
    // with B selected give B, A, B, C.
    options.insert(options.end(), choices.begin(), choices.end());
    // One line for the caption and one for the value box.
    setSize(200.0f, static_cast<float>(2 * measureHeight(options.front())));
}

DropdownList::~DropdownList() {
    if (openList) openList->markForRemoval();
}

std::vector<std::string> DropdownList::getOptions() const {
    std::lock_guard lock(textMutex);
    return options;
}

std::string DropdownList::getValue() const {
    std::lock_guard lock(textMutex);
    return options.front();
}

SDL_Rect DropdownList::getValueBox() const {
    std::lock_guard lock(textMutex);
    return valueBox;
}

void DropdownList::draw(Renderer& renderer) {
    int const x = bounds.x;
    int const y = bounds.y;
    int const w = bounds.w;
    int h = renderer.drawText(caption, x, y, listFont, {255, 255, 255}, 255, 0);
    Position2D<int> p = pointer();
    std::lock_guard lock(textMutex);
    // Input tests against this rectangle. Until the first draw it is empty, so the list cannot be
    // opened before it has been shown.
    valueBox = SDL_Rect{x, y + h, w, h};
    bool highlighted = inside(valueBox, p.x, p.y);
    renderer.fillRectF(static_cast<float>(valueBox.x), static_cast<float>(valueBox.y), static_cast<float>(valueBox.w),
                       static_cast<float>(valueBox.h), highlighted ? highlightedBoxColour : boxColour, 255);
    renderer.drawText(options.front(), x + 4, y + h, listFont, highlighted ? highlightedText : plainText, 255, 0);
}

bool DropdownList::handleMouseMotion(int x, int y) {
    if (inside(getValueBox(), x, y) && isActive()) {
        if (!hovered.exchange(true)) ResourceManager::playSound(SOUND_MOUSEOVER);
        return true;
    }
    hovered = false;
    // Motion over the opened list counts as consumed, which keeps it from components later in the
    // container.
    return openList && openList->contains(x, y);
}

bool DropdownList::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (button == SDL_BUTTON_LEFT && hovered) {
        ResourceManager::playSound(SOUND_BUTTON);
        if (!openList) {
            open();
            return true;
        }
    }
    if (!openList) return false;
    // Any press that reaches an open list closes it; only one inside it picks.
    std::shared_ptr<ComboListInternal> closing = std::move(openList);
    openList.reset();
    if (closing->contains(x, y)) {
        ResourceManager::playSound(SOUND_BUTTON);
        std::string picked;
        bool changed = false;
        {
            std::lock_guard lock(textMutex);
            // The options are never empty, so size() - 1 cannot wrap, and the clamp keeps the
            // index in range.
            size_t index = std::min(closing->getHoveredOption(), options.size() - 1);
            picked = options[index];
            if (picked != options.front()) {
                // With B, A, B, C, index 3 makes it C, A, B, C. Index 2 picks B again, which
                // changes nothing and calls nobody.
                options.front() = picked;
                changed = true;
            }
        }
        // Called after the text lock is released, since a handler may well call getValue(), which
        // takes it. The picked text is a copy and openList is already empty by now.
        if (changed && onSelect) onSelect(picked);
    }
    closing->markForRemoval();
    return true;
}

void DropdownList::open() {
    ComponentContainer* container = getParent();
    std::string current = getValue();
    int lineHeight = measureHeight(current);
    // weak_from_this() is empty unless a shared_ptr owns this object, and the list would then drop
    // itself at its first draw.
    auto list = std::make_shared<ComboListInternal>(weak_from_this(), lineHeight);
    list->setPosition(bounds.x, bounds.y);
    list->setWidth(bounds.w);
    // A first estimate that draw() replaces. With 4 options, 20-pixel lines and a 40-pixel owner
    // it is 120; drawing makes it 100, one caption line plus four rows.
    list->setHeight(static_cast<int>(getOptions().size()) * lineHeight + bounds.h);
    openList = list;
    // No text lock may be held here: setTooltip takes the container's lock, and drawing takes that
    // one first and the text lock second. The opposite order could deadlock.
    if (container) container->setTooltip(list);
}

ComboListInternal::ComboListInternal(std::weak_ptr<DropdownList> dropdown, int height)
    : owner(std::move(dropdown)), lineHeight(height) {}

ComboListInternal::~ComboListInternal() = default;

bool ComboListInternal::handleMouseMotion(int x, int y) { return !owner.expired() && contains(x, y); }

bool ComboListInternal::handleMouseButtonDown(Uint8, int x, int y) { return !owner.expired() && contains(x, y); }

void ComboListInternal::draw(Renderer& renderer) {
    // The share keeps the owner, and the mutex inside it, alive for the whole draw. It is declared
    // before the guard, so the mutex is unlocked before the share is let go.
    auto dropdown = owner.lock();
    if (!dropdown) {
        // The drop-down list is gone: never shown again, dropped at the next cleanup.
        markForRemoval();
        return;
    }
    Position2D<int> p = pointer();
    int const x = bounds.x;
    int const y = bounds.y;
    int const w = bounds.w;
    // The list starts at the owner's top, so skipping one line leaves the caption visible and puts
    // row 0 over the value box.
    int r = y + lineHeight;
    std::lock_guard lock(dropdown->textMutex);
    for (size_t i = 0; i < dropdown->options.size(); ++i) {
        SDL_Rect row{x, r, w, lineHeight};
        // Row 0 holds the current value and stays highlighted wherever the pointer is.
        bool highlighted = i == 0;
        if (inside(row, p.x, p.y)) {
            highlighted = true;
            // The old index comes back from exchange, so the sound plays on moving to another row
            // and not on every frame.
            if (i != 0 && hoveredOption.exchange(i) != i) ResourceManager::playSound(SOUND_MOUSEOVER);
        }
        renderer.fillRectF(static_cast<float>(x), static_cast<float>(r), static_cast<float>(w),
                           static_cast<float>(lineHeight), highlighted ? highlightedBoxColour : boxColour, 255);
        renderer.drawText(dropdown->options[i], x + 4, r, listFont, highlighted ? highlightedText : plainText, 255, 0);
        r += lineHeight;
        setHeight(r - y);
    }
}

}  // namespace vorrak::GUI
