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
    // A log that grew since the last look follows its newest lines in this very
    // frame (the next one may not come while the screen is idle), and far enough
    // that the newest line ends on the panel even when lines wrap: a player must
    // never miss the line that says their hero was hit. Without new messages a
    // position the wheel chose stays.
    if (count != knownCount) {
        knownCount = uint32_t(count);
        uint32_t const fitting = firstFitting(renderer, messages);
        if (first < fitting) {
            first = fitting;
            firstShown = first;
        }
    }
    if (count >= size_t(visible)) {
        int const offset = int(float(h - 4 * m) / float(count) * float(first));
        uint8_t const shade = hovered ? 200 : 20;
        renderer.fillRect(SDL_Rect{x + w - 3 * m, y + m + offset, 2 * m, 2 * m}, shade, shade, shade, 200);
    }
    int lineY = y + m + 4;
    for (size_t i = first; i < count; ++i) {
        lineY += renderer.drawText(messages[i]->getText(), x + m + 4, lineY, 2, messages[i]->getColour(), 255, w + m);
        if (lineY > y + h - line - m) break;
    }
}

uint32_t MessageHistory::firstFitting(Renderer& renderer, std::vector<std::shared_ptr<LogMessage>> const& messages) const {
    int const m = getMargin();
    // From the first line's top to the inner area's bottom edge.
    int const room = bounds.h - 2 * m - 4;
    int used = 0;
    for (size_t i = messages.size(); i > 0; --i) {
        used += renderer.measureText(messages[i - 1]->getText(), 2, bounds.w + m).height;
        if (used > room) return uint32_t(i == messages.size() ? i - 1 : i);
    }
    return 0;
}
