// The column of icons of everything acting on one creature: its combat stance,
// the party's spellsong and its active effects with their turns left. Hovering
// an entry describes it; Shift+click recasts a spell the character knows.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "ability/spell_effect.h"
#include "gui/gui_component.h"

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::GUI {

class BuffDebuffIndicator : public GUIComponent {
public:
    BuffDebuffIndicator() = default;

    // Main thread (handed over by the screen's own draw each frame).
    void setCreature(std::shared_ptr<vorrak::Creatures::Creature> shown) { creature = std::move(shown); }

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;
    // The box of the hovered entry, over every panel of the screen.
    void drawOpened(Renderer& renderer) override;

    // The icon side for n entries below y on a screen of that height.
    static int iconSizeFor(int entries, int y, int screenHeight);
    // The hover box: its text is wrapped at BOX_TEXT_WIDTH with BOX_MARGIN of
    // room on every side, and the box ends BOX_GAP left of the column, so it
    // never covers the entry's own icon and turns.
    static constexpr int BOX_TEXT_WIDTH = 300;
    static constexpr int BOX_MARGIN = 8;
    static constexpr int BOX_GAP = 4;
    static constexpr int BOX_WIDTH = BOX_TEXT_WIDTH + 2 * BOX_MARGIN;
    // The left edge of the hover box of a column whose left edge is at x.
    static constexpr int boxLeftFor(int columnX) { return columnX - BOX_GAP - BOX_WIDTH; }
    // The spell offered for recasting by the last draw, or -1.
    int getRecastOffer() const { return recastSpell; }

private:
    std::weak_ptr<vorrak::Creatures::Creature> creature;
    std::atomic<int> mouseX{-1};
    std::atomic<int> mouseY{-1};
    // One whole value (spell id, or -1 for none), so a click reads both at once.
    std::atomic<int> recastSpell{-1};
    // The box the last draw found hovered (main thread only): the effect, where
    // the pointer was, and whether it offers a recast.
    struct OpenedBox {
        SpellEffect effect;
        int x;
        int y;
        bool recast;
    };
    std::optional<OpenedBox> opened;
};

}  // namespace vorrak::GUI
