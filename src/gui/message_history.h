// The translucent panel in the lower left corner with the running game's
// message log: it follows new messages and scrolls back with the wheel.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/gui_component.h"

class LogMessage;
class SaveGame;

class MessageHistory : public GUIComponent {
public:
    // The game must outlive the widget (the screens holding one live only while it runs).
    explicit MessageHistory(SaveGame& game);

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseWheel(int delta) override;
    void draw(Renderer& renderer) override;

    uint32_t getFirstShown() const { return firstShown; }
    int getMargin() const { return bounds.w / 50; }
    // The lines that count as one page (at least six).
    int getVisibleLines(Renderer& renderer) const;

private:
    // The first message from which the newest ones all end on the panel.
    uint32_t firstFitting(Renderer& renderer, std::vector<std::shared_ptr<LogMessage>> const& messages) const;

    // Written on the input thread, read (and for the jump written) while drawing.
    std::atomic<bool> hovered{false};
    std::atomic<uint32_t> firstShown{0};
    uint32_t knownCount = 0;
    SaveGame* game;
};
