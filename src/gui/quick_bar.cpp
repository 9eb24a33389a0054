/*
 * Shows one row of the current player's QuickBarData and turns keys, clicks and drags into actions
 * on it. The data is fetched from HudGame whenever it is needed, so a change of player needs no
 * update here. Mouse motion records the hovered slot, with 10 meaning none, and both clicks and
 * drawing rely on that record instead of working out the slot again. Dragging moves entries
 * between the bar and the MouseCursor. Held modifiers are handled in draw, which keeps the row to
 * return to in savedRow.
 */
#include "gui/quick_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "creatures/playable_character.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/component_container.h"
#include "gui/hud_game.h"
#include "gui/item_description.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "gui/spell_description_box.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;

// 6.5 percent of the height, at most 64: a height of 720 gives 46, and 1080 would give 70 and is
// cut to 64.
int QuickBar::slotSizeFor(int screenHeight) { return std::min(64, int(float(screenHeight) * 0.065f)); }

QuickBar::QuickBar() {
    emptySlotTexture = ResourceManager::getTexture(ResourceManager::getTextureID("empty_slot.png"));
    hoverTexture = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
    slotSize = slotSizeFor(MouseCursor::getScreenHeight());
    // The row buttons form a narrow column left of the slots. With slots of 64 they are 21 wide,
    // and the whole strip is 661.
    int const side = slotSize / 3;
    rowUpButton = std::make_shared<Button>(0);
    rowDownButton = std::make_shared<Button>(0);
    rowUpButton->setImage(std::string("button_up.png"));
    rowDownButton->setImage(std::string("button_down.png"));
    rowUpButton->setSize(float(side), float(side));
    rowDownButton->setSize(float(side), float(side));
    // The actions capture nothing and look up the player at each click, so they hold neither this
    // object nor an old player.
    rowUpButton->setOnClick([] {
        auto player = HudGame::currentPlayer();
        if (QuickBarData* bar = HudGame::currentQuickBar(player)) bar->setRow(bar->getRow() + 1u);
    });
    rowDownButton->setOnClick([] {
        auto player = HudGame::currentPlayer();
        // In a cycle of four rows, three forward is one back: 2 + 3 = 5 stands for row 1. Adding
        // avoids an unsigned underflow at row 0, but counts on setRow to wrap at four.
        if (QuickBarData* bar = HudGame::currentQuickBar(player)) bar->setRow(bar->getRow() + 3u);
    });
    setSize(float(10 * slotSize + side), float(slotSize));
}

void QuickBar::draw(Renderer& renderer) {
    auto const player = HudGame::currentPlayer();
    QuickBarData* bar = HudGame::currentQuickBar(player);
    if (!bar) return;
    // Positions are set anew in each draw, so the buttons follow the bar when its bounds change.
    rowUpButton->setPosition(bounds.x, bounds.y);
    rowUpButton->draw(renderer);
    renderer.drawText(fmt::format("{}", bar->getRow() + 1), rowUpButton->getX() + 5,
                      rowUpButton->getY() + rowUpButton->getHeight() - 2, 3, Colour(255, 255, 255), 255);
    rowDownButton->setPosition(bounds.x, bounds.y + rowUpButton->getHeight() + 16);
    rowDownButton->draw(renderer);
    // The row is drawn before the modifiers are looked at, so a row they switch to shows from the
    // next draw on.
    drawRow(renderer, *bar, bounds.x + rowUpButton->getWidth(), bounds.y, bar->getRow());

    // The held modifiers are read here, on the main thread, where SDL keeps them.
    SDL_Keymod const mods = SDL_GetModState();
    // With several modifiers held, Ctrl wins over left Shift, and left Shift over Alt.
    if (mods & KMOD_CTRL) {
        showRow(*bar, 1);
    } else if (mods & KMOD_LSHIFT) {
        showRow(*bar, 2);
    } else if (mods & KMOD_ALT) {
        showRow(*bar, 3);
    } else if (bar->savedRow) {
        // None of the modifiers is held any more: go back to the remembered row and forget it,
        // which readies showRow for the next press.
        bar->setRow(*bar->savedRow);
        bar->savedRow.reset();
    }
}

// Runs in every frame while a modifier is held, but acts in the first one only; without the
// savedRow test the row would flip back and forth. Changing from one modifier to another without a
// frame in between where none is held therefore keeps the first choice.
void QuickBar::showRow(QuickBarData& bar, unsigned row) {
    if (bar.savedRow) return;
    bar.savedRow = bar.getRow();
    // If the requested row is already showing, row 0 appears instead, so the key has a visible
    // effect: left Shift on row 2 leads to row 0.
    bar.setRow(bar.getRow() == row ? 0 : row);
}

void QuickBar::drawRow(Renderer& renderer, QuickBarData const& bar, int x0, int y, unsigned row) {
    Colour const white(255, 255, 255);
    // Read once, since input may change it during the loop and two slots could then be marked in
    // one frame.
    std::size_t const hovered = hoveredSlot;
    for (int i = 0; i < 10; ++i) {
        int const x = x0 + i * slotSize;
        float const fx = float(x), fy = float(y), s = float(slotSize);
        renderer.drawTexture(emptySlotTexture, fx, fy, s, s, white, 255, 0.0f);
        bar.getSlotInRow(std::size_t(i), row).draw(renderer, x, y, slotSize, slotSize, white);
        Colour const label = std::size_t(i) == hovered ? Colour(255, 255, 0) : Colour(150, 150, 0);
        renderer.drawText(fmt::format("{}", i + 1), x + slotSize - 14, y + 4, 1, label, 255);
        // Drawn after the entry and its number, so that the marker lies on top of both.
        if (std::size_t(i) == hovered) renderer.drawTexture(hoverTexture, fx, fy, s, s, white, 255, 0.0f);
    }
}

bool QuickBar::handleKeyDown(SDL_Keycode key) {
    auto const player = HudGame::currentPlayer();
    QuickBarData* bar = HudGame::currentQuickBar(player);
    if (!bar) return false;
    // The codes of 1 to 9 are consecutive, so the difference is the slot, 0 to 8. The 0 key comes
    // before 1 in that order but stands for the last slot, so it has its own case below.
    if (key >= SDLK_1 && key <= SDLK_9) {
        bar->getSlot(std::size_t(key - SDLK_1)).activate(player);
        return true;
    }
    if (key == SDLK_0) {
        bar->getSlot(9).activate(player);
        return true;
    }
    if (key >= SDLK_F1 && key <= SDLK_F4) {
        bar->setRow(unsigned(key - SDLK_F1));
        return true;
    }
    return false;
}

// The row buttons get the click first. A slot click uses the slot stored by the last motion, not x
// and y.
bool QuickBar::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (rowUpButton->handleMouseButtonDown(button, x, y)) return true;
    if (rowDownButton->handleMouseButtonDown(button, x, y)) return true;
    std::size_t const slot = hoveredSlot;
    if (slot > 9) return false;
    auto const player = HudGame::currentPlayer();
    QuickBarData* bar = HudGame::currentQuickBar(player);
    if (!bar) return false;
    MouseCursor& cursor = MouseCursor::instance();
    if (button == SDL_BUTTON_LEFT) {
        // With an empty pointer a left click picks the entry up; otherwise it puts the dragged one
        // down.
        QuickBarSlot const dragged = cursor.getDragged();
        if (dragged.isEmpty()) {
            QuickBarSlot& entry = bar->getSlot(slot);
            if (entry.isEmpty()) return false;
            // entry refers to the slot itself, so it must be handed to the cursor before it is
            // cleared.
            cursor.setDragged(entry);
            entry.clear();
            return true;
        }
        // A dragged item goes to the player's pickUpItem before the slot is assigned; an entry
        // without an item, such as a spell, skips this.
        if (std::shared_ptr<Item> const item = dragged.getItem()) player->pickUpItem(item, false);
        bar->assign(slot, dragged);
        cursor.clearDragged();
        return true;
    }
    if (button == SDL_BUTTON_RIGHT) {
        bar->getSlot(slot).activate(player);
        return true;
    }
    return false;
}

// The exchange takes the box and leaves null in one atomic step, so two callers cannot both get
// the same box, and a second call does nothing.
void QuickBar::closeDescription() {
    std::shared_ptr<GUIComponent> const shown = std::atomic_exchange(&description, std::shared_ptr<GUIComponent>());
    if (shown) shown->markForRemoval();
}

bool QuickBar::handleMouseMotion(int x, int y) {
    // The buttons see every motion, also outside the bar, so they can notice the pointer leaving.
    rowUpButton->handleMouseMotion(x, y);
    rowDownButton->handleMouseMotion(x, y);
    int const x0 = bounds.x + rowUpButton->getWidth();
    // Half-open ranges keep the division below within 0 to 9: with slots of 64, offset 639 gives 9
    // and 640 is outside. A slot size of 0 is never inside, so it never divides.
    bool const over = y >= bounds.y && y < bounds.y + slotSize && x >= x0 && x < x0 + 10 * slotSize;
    if (!over) {
        hoveredSlot = 10;
        closeDescription();
        return false;
    }
    std::size_t const slot = std::size_t((x - x0) / slotSize);
    // Motion within the same slot keeps the open description instead of building a new one each
    // time.
    if (slot == hoveredSlot) return true;
    hoveredSlot = slot;
    closeDescription();
    // Something dragged is being dropped, not read about: its own description
    // is what the player looks at, and two at once cover each other and the bar.
    if (MouseCursor::instance().isDragging()) return true;
    auto const player = HudGame::currentPlayer();
    QuickBarData* bar = HudGame::currentQuickBar(player);
    if (!bar) return true;
    QuickBarSlot const entry = bar->getSlot(slot);
    if (entry.isEmpty()) return true;
    std::shared_ptr<GUIComponent> box;
    if (std::shared_ptr<Item> const item = entry.getItem()) {
        auto itemBox = std::make_shared<ItemDescription>(item);
        itemBox->setPosition(x, y - itemBox->getHeight());
        itemBox->keepAbove(bounds.y);
        box = itemBox;
    } else if (auto spell = entry.getSpell()) {
        auto spellBox = std::make_shared<SpellDescriptionBox>(player);
        spellBox->setSpell(*spell);
        // Limits x so that the box ends at the right screen edge: a box 300 wide on a 1920 screen
        // starts at 1620 at most.
        spellBox->setPosition(std::min(x, MouseCursor::getScreenWidth() - spellBox->getWidth()), y - spellBox->getHeight());
        spellBox->keepAbove(bounds.y);
        box = spellBox;
    }
    if (!box) return true;
    // Stored here as well as handed to the parent, so that closeDescription can later mark this
    // very box for removal.
    std::atomic_store(&description, box);
    if (ComponentContainer* parent = getParent()) parent->setTooltip(box);
    return true;
}

}  // namespace vorrak::GUI
