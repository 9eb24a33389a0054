#include "gui/tooltip.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/mouse_cursor.h"
#include "gui/screen_edges.h"

namespace {
constexpr FontSize tooltipFont = 3;
constexpr int wrapWidth = 400;
constexpr int tooltipFrameWidth = 8;  // drawn around the text box
}  // namespace

Tooltip::Tooltip(std::shared_ptr<GUIComponent> const& hovered) : target(hovered) {
    setText(hovered ? hovered->getTooltipText() : std::string());
    placeNearPointer();
}

Tooltip::~Tooltip() = default;

void Tooltip::setText(std::string const& newText) {
    // Wrapped once, here, and drawn as wrapped: measured at one width and drawn
    // at another, a short text broke again inside its box.
    std::string wrapped = gameRenderer ? gameRenderer->wrapText(newText, tooltipFont, wrapWidth) : newText;
    TextSize size;
    if (gameRenderer) size = gameRenderer->measureText(wrapped, tooltipFont);
    {
        std::lock_guard lock(textMutex);
        text = newText;
        laidOut = std::move(wrapped);
    }
    setSize(static_cast<float>(std::max(size.width + 32, 100)), static_cast<float>(std::max(size.height + 20, 32)));
}

std::string Tooltip::getText() const {
    std::lock_guard lock(textMutex);
    return text;
}

void Tooltip::placeNearPointer() {
    MouseCursor& cursor = MouseCursor::instance();
    Position2D<float> pointer = cursor.getPosition();
    float x = pointer.x + 32.0f;
    float y = pointer.y + 32.0f;
    int screenWidth = cursor.getScreenWidth();
    int screenHeight = cursor.getScreenHeight();
    // Touching the edge counts as passing it.
    if (static_cast<float>(getWidth()) + x >= static_cast<float>(screenWidth)) {
        x = static_cast<float>(screenWidth - getWidth() - 12);
    }
    if (static_cast<float>(getHeight()) + y >= static_cast<float>(screenHeight - 64)) {
        y = static_cast<float>(screenHeight - getHeight() - 76);
    }
    setPosition(static_cast<int>(x), static_cast<int>(y));
    // Inside the screen and off the widget it describes, frame included: where
    // the place beside the pointer does not do, below the widget, above it, left
    // or right of it, whichever fits first.
    auto const inside = [&](SDL_Rect box) {
        SDL_Point const p = vorrak::GUI::insideScreenAboveQuickBar(box, tooltipFrameWidth);
        return SDL_Rect{p.x, p.y, box.w, box.h};
    };
    SDL_Rect chosen = inside(bounds);
    if (auto const shown = target.lock()) {
        SDL_Rect const widget = shown->getBounds();
        auto const framed = [](SDL_Rect const& box) {
            return SDL_Rect{box.x - tooltipFrameWidth, box.y - tooltipFrameWidth, box.w + 2 * tooltipFrameWidth,
                            box.h + 2 * tooltipFrameWidth};
        };
        auto const clear = [&](SDL_Rect const& box) {
            SDL_Rect const f = framed(box);
            return !SDL_HasIntersection(&f, &widget);
        };
        // The other buttons of the screen stay in sight where a place allows it
        // (the randomize button's tooltip went down over the OK button). Rows of
        // a list are not kept clear of each other.
        std::vector<SDL_Rect> buttons;
        if (auto* screen = dynamic_cast<GameState*>(shown->getParent())) {
            for (auto const& component : screen->getComponents()) {
                if (component == shown || !component->isVisible() || !dynamic_cast<Button*>(component.get())) continue;
                buttons.push_back(component->getBounds());
            }
        }
        auto const coversAButton = [&](SDL_Rect const& box) {
            SDL_Rect const f = framed(box);
            return std::any_of(buttons.begin(), buttons.end(), [&](SDL_Rect const& b) { return SDL_HasIntersection(&f, &b); });
        };
        int const gap = tooltipFrameWidth + 4;
        SDL_Rect const candidates[] = {
            chosen,
            inside({chosen.x, widget.y + widget.h + gap, chosen.w, chosen.h}),
            inside({chosen.x, widget.y - gap - chosen.h, chosen.w, chosen.h}),
            inside({widget.x - gap - chosen.w, chosen.y, chosen.w, chosen.h}),
            inside({widget.x + widget.w + gap, chosen.y, chosen.w, chosen.h}),
        };
        auto const free = std::find_if(std::begin(candidates), std::end(candidates),
                                       [&](SDL_Rect const& c) { return clear(c) && !coversAButton(c); });
        auto const offTheWidget = std::find_if(std::begin(candidates), std::end(candidates), clear);
        if (free != std::end(candidates))
            chosen = *free;
        else if (offTheWidget != std::end(candidates))
            chosen = *offTheWidget;
    }
    setPosition(chosen.x, chosen.y);
}

bool Tooltip::handleMouseMotion(int x, int y) {
    auto shown = target.lock();
    if (!shown || !shown->contains(x, y)) markForRemoval();
    return false;
}

void Tooltip::draw(Renderer& renderer) {
    auto const x = static_cast<float>(bounds.x);
    auto const y = static_cast<float>(bounds.y);
    auto const w = static_cast<float>(bounds.w);
    auto const h = static_cast<float>(bounds.h);
    renderer.fillRectF(x - 8, y - 8, w + 16, h + 16, {30, 30, 30}, 255);
    renderer.fillRectF(x - 4, y - 4, w + 8, h + 8, {10, 10, 20}, 255);
    std::lock_guard lock(textMutex);
    renderer.drawText(laidOut, bounds.x + 5, bounds.y + 5, tooltipFont, {255, 255, 255}, 255, 0);
}
