// The screen on which one hero trades with one merchant: the backpack on the
// left, the stock on the right, the gold, the price box and the buy, sell and
// steal buttons in the middle. Prices come from vorrak::trade; a caught thief
// loses standing, the merchant flees and the screen closes.
//
// Built, clicked and closed on the game thread, drawn on the main thread, both
// under the frame lock; the selection and the prices are read by the drawing
// under that lock.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/position.h"
#include "gui/game_state.h"

class Button;
class Label;
struct SDL_Rect;

namespace vorrak {
class Merchant;
namespace items {
class ItemHero;
}
namespace GUI {
class ItemSlot;
}
}  // namespace vorrak

namespace vorrak::GameStates {

class MerchantScreen : public GameState {
public:
    // shopTile: the shop's tile when the screen was opened from one; a caught
    // thief empties it. The hero and the merchant outlive the screen.
    MerchantScreen(items::ItemHero& player, Merchant& merchant, std::optional<Position2D<short>> shopTile);
    ~MerchantScreen() override;

    // The backpack's slots follow the pack: a thing that left it leaves its slot
    // (and the selection, when it was the one picked).
    void update() override;

    // What a test or the price box reads.
    int getPrice() const { return price; }
    int getStealChance() const { return stealChance; }
    std::vector<std::shared_ptr<GUI::ItemSlot>> const& getPlayerSlots() const { return playerSlots; }
    std::vector<std::shared_ptr<GUI::ItemSlot>> const& getMerchantSlots() const { return merchantSlots; }
    std::shared_ptr<Button> const& getBuyButton() const { return buyButton; }
    std::shared_ptr<Button> const& getSellButton() const { return sellButton; }
    std::shared_ptr<Button> const& getStealButton() const { return stealButton; }
    std::shared_ptr<Label> const& getGoldLabel() const { return goldLabel; }
    // The hero who trades here, and the merchant whose stock it sees (not
    // always the shop under the hero: a lamp calls up a merchant anywhere).
    items::ItemHero& getHero() const { return player; }
    Merchant const& getMerchant() const { return merchant; }

    static constexpr int STOCK_SLOTS = 50;

private:
    void selectSlot(GUI::ItemSlot& slot);
    void onPlayerSlotClicked(GUI::ItemSlot& slot);
    void onMerchantSlotClicked(GUI::ItemSlot& slot);
    int computeStealChance() const;
    void buySelected();
    void sellSelected();
    void stealSelected();
    void refreshSlots();
    bool followPack();
    void drawSelectedItem(Renderer& renderer, SDL_Rect const& bounds);
    void clearSelection();
    void updateGoldLabel();
    uint8_t depth() const;

    items::ItemHero& player;
    Merchant& merchant;
    std::optional<Position2D<short>> tilePosition;
    GUI::ItemSlot* selectedSlot = nullptr;
    std::vector<std::shared_ptr<GUI::ItemSlot>> merchantSlots;
    std::vector<std::shared_ptr<GUI::ItemSlot>> playerSlots;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Button> sellButton;
    std::shared_ptr<Button> stealButton;
    std::shared_ptr<Label> goldLabel;
    int stealChance = 0;
    int price = 0;
};

// Pushes a merchant screen on the engine's stack (the shop tile, the genie lamp
// and the merchant reward all open it this way).
void openMerchantScreen(items::ItemHero& player, Merchant& merchant, std::optional<Position2D<short>> shopTile);

}  // namespace vorrak::GameStates
