// The character sheet of one playable character, pushed over the play screen:
// health, mana and step bars, the food and water gauges, the primary and
// secondary attributes with their make-up as tooltips and, for a player's
// hero, the unspent attribute points and the inventory (a paper doll with the
// equipment slots around it, the backpack grid, carried weight, gold, sorting
// and dropping). Items move through the mouse cursor: a click picks an item
// up, a click on another slot puts it down and takes what was there; while an
// item hangs on the cursor the equipment slots that may take it are lit.
//
// Threads: built, given input, updated and destroyed on the game thread, drawn
// on the main thread, both under the frame lock. A refresh thread of the
// screen's own re-reads the changing figures every 500 ms (at once after a
// click); it takes the frame lock for each pass, so no label is drawn or
// clicked half-changed, and tests its atomic stop flag before and after taking
// it. The destructor stops it and joins it with the frame lock let go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/game_state.h"
#include "items/item_definition.h"

class AttributeLabel;
class Button;
class InventorySlot;
class Item;
class Label;

namespace vorrak::Creatures {
class PlayableCharacter;
class Player;
}  // namespace vorrak::Creatures

class CharacterInfoScreen : public GameState {
public:
    explicit CharacterInfoScreen(vorrak::Creatures::PlayableCharacter& character);
    ~CharacterInfoScreen() override;

    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void update() override;
    void leftStack() override;

    // What tests and the screenshots look at.
    vorrak::Creatures::PlayableCharacter& getCharacter() const { return character; }
    std::vector<std::shared_ptr<InventorySlot>> const& getEquipmentSlots() const { return equipmentSlots; }
    std::vector<std::shared_ptr<InventorySlot>> const& getBackpackSlots() const { return backpackSlots; }
    std::vector<std::shared_ptr<AttributeLabel>> const& getAttributeLabels() const { return attributeLabels; }
    std::shared_ptr<Button> const& getDropButton() const { return dropButton; }
    std::shared_ptr<Button> const& getSortButton() const { return sortButton; }
    std::shared_ptr<Label> const& getUnspentPointsLabel() const { return unspentPointsLabel; }
    std::shared_ptr<Label> const& getWeightLabel() const { return weightLabel; }
    QuickbarButtons const& getQuickbar() const { return quickbar; }
    int getSlotSize() const { return slotSize; }
    // On a screen of that height: the side of an equipment or backpack slot
    // (a pack mule's backpack slots shrink below it), and of the paper doll.
    static int slotSizeFor(int screenHeight);
    static int dollSideFor(int screenHeight);
    // The first equipment slot of the kind (ring slot `ring` for rings); null when the sheet has none.
    std::shared_ptr<InventorySlot> findEquipmentSlot(ItemType::Enum kind, size_t ring = 0) const;
    // Runs one refresh pass now (the refresh thread runs the same every 500 ms).
    void refreshNow();
    // How many refresh passes the thread has run.
    unsigned getRefreshPasses() const { return refreshPasses; }

    // The pick-up and put-down rule of a click on a slot.
    void inventorySlotClicked(std::shared_ptr<InventorySlot> const& slot);
    static constexpr int DROP_ENERGY = 15;

private:
    void buildAttributes(int left, int top);
    void buildInventory();
    void addEquipmentSlot(vorrak::Creatures::Player& player, ItemType::Enum kind, int x, int y);
    void equipmentSlotClicked(std::shared_ptr<InventorySlot> const& slot);
    void highlightFor(std::shared_ptr<Item> const& item);
    void clearHighlights();
    // The end of a drag: nothing on the cursor, the drop button hidden, no slot lit.
    void endDrag();
    void dropDragged();
    // Hands an item still hanging on the cursor back to the character.
    void returnDraggedItem();
    void refreshLoop();
    void refreshPass();
    // What a refresh pass sets, as one text (frame lock held).
    std::string refreshedFigures() const;
    void stopRefreshing();
    vorrak::Creatures::Player* player() const;

    vorrak::Creatures::PlayableCharacter& character;
    // Keeps the character alive while the sheet lives: the refresh thread and
    // the destructor still read it after the game may have let it go.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> characterHold;
    std::thread refreshThread;
    std::atomic<bool> stopRefresh{false};
    std::condition_variable refreshSignal;
    std::mutex refreshMutex;  // leaf: only around the thread's wait and its wake-up flag
    bool refreshWanted = false;
    std::atomic<unsigned> refreshPasses{0};
    std::vector<std::shared_ptr<InventorySlot>> equipmentSlots;
    std::vector<std::shared_ptr<InventorySlot>> backpackSlots;
    std::shared_ptr<Button> dropButton;
    std::shared_ptr<Button> sortButton;
    std::shared_ptr<Label> unspentPointsLabel;
    std::shared_ptr<Label> weightLabel;
    std::vector<std::shared_ptr<AttributeLabel>> attributeLabels;
    size_t ringSlotCount = 0;
    int slotSize = 64;
    QuickbarButtons quickbar;
};
