#include "gui/message_history.h"

#include <algorithm>

#include "game/save_game.h"
#include "graphics/renderer.h"
#include "gui/mouse_cursor.h"

MessageHistory::MessageHistory(SaveGame& running) : game(&running) {
    int const height = MouseCursor::getScreenHeight();
    setSize(440.0f, float(height > 773 ? 128 : height / 6));
}

int MessageHistory::getVisibleLines(Renderer& renderer) const {
    int const line = std::max(1, renderer.getFontHeight(2));
    return std::max(6, (bounds.h - 2 * getMargin()) / line);
}

bool MessageHistory::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    return false;
}

bool MessageHistory::handleMouseWheel(int delta) {
    if (!hovered) return false;
    size_t const count = game->getLogMessages().size();
    int64_t const last = count == 0 ? 0 : int64_t(count) - 1;
    int64_t const moved = std::clamp(int64_t(firstShown.load()) + delta, int64_t{0}, last);
    firstShown = uint32_t(moved);
    return true;
}

void MessageHistory::draw(Renderer& renderer) {
    int const x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    int const m = getMargin();
    int const line = renderer.getFontHeight(2);
    int const visible = getVisibleLines(renderer);
    renderer.fillRect(bounds, 20, 20, 20, 128);
    renderer.fillRectF(float(x + m), float(y + m), float(w - 2 * m), float(h - 2 * m), vorrak::graphics::Colour(20, 20, 20),
                       128);

    // A copy taken under the log's own lock: the game thread may append meanwhile.
    std::vector<std::shared_ptr<LogMessage>> const messages = game->getLogMessages();
    size_t const count = messages.size();
    uint32_t first = firstShown;
    if (count > 0 && first >= count) first = uint32_t(count - 1);
    if (count >= size_t(visible)) {
        int const offset = int(float(h - 4 * m) / float(count) * float(first));
        uint8_t const shade = hovered ? 200 : 20;
        renderer.fillRect(SDL_Rect{x + w - 3 * m, y + m + offset, 2 * m, 2 * m}, shade, shade, shade, 200);
    }
    int lineY = y + m + 4;
    bool full = false;
    for (size_t i = first; i < count; ++i) {
        lineY += renderer.drawText(messages[i]->getText(), x + m + 4, lineY, 2, messages[i]->getColour(), 255, w + m);
        if (lineY > y + h - line - m) {
            full = true;
            break;
        }
    }
    if (full && count != knownCount && count > size_t(visible)) {
        knownCount = uint32_t(count);
        firstShown = uint32_t(count - size_t(visible));
    }
}
