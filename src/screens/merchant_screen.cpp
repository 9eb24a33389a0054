/*
 * Runs a trade between one hero and one merchant: the constructor lays out slots and buttons, a
 * click on a slot selects it and may set a price, and the buy, sell and steal handlers act on that
 * selection. They share selectedSlot, price and stealChance; the two numbers are worked out at a
 * click and keep their values until a later click replaces them. A completed deal changes stock
 * and pack first, then calls refreshSlots to show both, then drops the selection. Between clicks,
 * update keeps the backpack slots in step with the pack.
 */
#include "screens/merchant_screen.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/item_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "screens/encounter_rules.h"
#include "screens/pack_hold.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::GameStates {

namespace fg = vorrak::level::tiles::fg;

namespace {

using vorrak::graphics::Colour;

constexpr int BUTTON_WIDTH = 200;
constexpr int BUTTON_HEIGHT = 50;
constexpr int PORTRAIT_SIZE = 64;

// Takes the first stock entry that holds this very item out of the stock.
void eraseFromStock(std::vector<std::shared_ptr<Item>>& stock, std::shared_ptr<Item> const& item) {
    // Compares pointers, not contents, so an equal-looking item elsewhere in the stock stays; when
    // the item is not there, the stock is left unchanged.
    auto it = std::find(stock.begin(), stock.end(), item);
    if (it != stock.end()) stock.erase(it);
}

}  // namespace

MerchantScreen::MerchantScreen(items::ItemHero& player, Merchant& merchant, std::optional<Position2D<short>> shopTile)
    : GameState(true), player(player), merchant(merchant), tilePosition(shopTile) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    // The slot's side is bounded by the screen's width and by a tenth of two thirds of its height:
    // 1920 x 1080 gives min(128, 72) = 72.
    int const s = std::min(w / 15, (h - h / 3) / 10);

    auto title = std::make_shared<Label>(StringID("[MERCHANT]"), FontSize(6));
    title->centerOn(w / 2, 20, true);
    addComponent(title);

    auto playerPortrait = std::make_shared<Image>([this](Renderer& renderer, SDL_Rect const& bounds) {
        this->player.character().drawSprite(renderer, bounds.x, bounds.y, bounds.w, bounds.h, Colour(255, 255, 255),
                                            255);
    });
    playerPortrait->setSize(PORTRAIT_SIZE, PORTRAIT_SIZE);
    playerPortrait->centerOn(w / 6, 10, true);
    addComponent(playerPortrait);

    // The backpack's grid is built once: a backpack that grows later shows its
    // new slots the next time the screen opens.
    int x = 5, y = 100;
    size_t const backpackSlots = player.getInventory().getBackpackSize();
    for (size_t i = 0; i < backpackSlots; ++i) {
        auto slot = std::make_shared<GUI::ItemSlot>();
        slot->setSize(float(s), float(s));
        slot->setPosition(x, y);
        slot->setOnClick([this](GUI::ItemSlot& clicked) { onPlayerSlotClicked(clicked); });
        playerSlots.push_back(slot);
        addComponent(slot);
        x += s;
        // The wrap is tested after the step, so a slot may still start just inside the left third
        // and reach past it. On 1920 x 1080 a row holds nine slots: the last starts at 581, and
        // the next x, 653, exceeds 640.
        if (x > w / 3) x = 5, y += s;
    }

    auto merchantPortrait = std::make_shared<Image>([this](Renderer& renderer, SDL_Rect const& bounds) {
        Texture* texture = TileKind::foregroundKinds[this->merchant.getTileKind()].getTexture();
        if (texture) renderer.drawTextureRect(texture, bounds, 255, 255, 255, 255);
    });
    merchantPortrait->setSize(PORTRAIT_SIZE, PORTRAIT_SIZE);
    merchantPortrait->centerOn(w - w / 6, 10, true);
    addComponent(merchantPortrait);

    int const stockLeft = w - w / 3 - 5;
    x = stockLeft, y = 100;
    for (int i = 0; i < STOCK_SLOTS; ++i) {
        auto slot = std::make_shared<GUI::ItemSlot>();
        slot->setSize(float(s), float(s));
        slot->setPosition(x, y);
        slot->setOnClick([this](GUI::ItemSlot& clicked) { onMerchantSlotClicked(clicked); });
        merchantSlots.push_back(slot);
        addComponent(slot);
        x += s;
        // Unlike the backpack's rows, these break before a slot would cross the screen's right
        // edge. On 1920 x 1080 they start at 1275 and take eight slots, the last from 1779 to
        // 1851, so the 50 slots fill six rows and two places of a seventh.
        if (x > w - s) x = stockLeft, y += s;
    }
    // No button exists yet at this point. followPack touches sellButton only for a selected slot,
    // and nothing is selected during construction, so this call must not come to depend on the
    // buttons.
    refreshSlots();

    auto moneyBag = std::make_shared<Image>(std::string("gui/moneybag.png"));
    moneyBag->setSize(PORTRAIT_SIZE, PORTRAIT_SIZE);
    moneyBag->setPosition(int(float(w / 2) - float(moneyBag->getWidth()) * 1.5f), 100);
    addComponent(moneyBag);

    goldLabel = std::make_shared<Label>(std::string(), FontSize(3));
    goldLabel->setColour(255, 255, 0);
    goldLabel->setPosition(moneyBag->getX() + moneyBag->getWidth(), moneyBag->getY() + moneyBag->getHeight() / 3);
    updateGoldLabel();
    addComponent(goldLabel);

    buyButton = std::make_shared<Button>(StringID("[BUTTON_BUY]"), 0);
    buyButton->setSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    buyButton->centerOn(w / 2, goldLabel->getY() + 50, true);
    buyButton->setVisible(false);
    buyButton->setOnClick([this] { buySelected(); });
    addComponent(buyButton);

    sellButton = std::make_shared<Button>(StringID("[BUTTON_SELL]"), 0);
    sellButton->setSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    // Buy and sell share one place on the screen. This works because selectSlot hides both before
    // a click handler shows the one that fits the clicked side.
    sellButton->setPosition(buyButton->getX(), buyButton->getY());
    sellButton->setVisible(false);
    sellButton->setOnClick([this] { sellSelected(); });
    addComponent(sellButton);

    auto priceBox = std::make_shared<Image>(
        [this](Renderer& renderer, SDL_Rect const& bounds) { drawSelectedItem(renderer, bounds); });
    priceBox->setSize(100, 100);
    priceBox->centerOn(w / 2, sellButton->getY() + sellButton->getHeight(), true);
    addComponent(priceBox);

    stealButton = std::make_shared<Button>(StringID("[BUTTON_STEAL]"), 0);
    stealButton->setSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    // The picture box is 100 pixels high, so starting 200 below its top leaves 100 pixels for the
    // text lines that drawSelectedItem writes under the box.
    stealButton->setPosition(buyButton->getX(), priceBox->getY() + 200);
    stealButton->setVisible(false);
    stealButton->setOnClick([this] { stealSelected(); });
    addComponent(stealButton);

    auto backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    backButton->setSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    backButton->centerOn(w / 2, h - 100, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

MerchantScreen::~MerchantScreen() = default;

void MerchantScreen::update() {
    // followPack has to run on every pass; updateChangedNothing is called only when it found every
    // slot already matching.
    if (!followPack()) updateChangedNothing();
}

// Matches slot i with backpack entry i by pointer: an item that was replaced or moved counts as a
// change, a stack whose count alone differs does not. Slots beyond the backpack's end become
// empty. Returns whether at least one slot was changed.
bool MerchantScreen::followPack() {
    auto const& backpack = player.getInventory().getBackpack();
    bool changed = false;
    for (size_t i = 0; i < playerSlots.size(); ++i) {
        std::shared_ptr<Item> const now = i < backpack.size() ? backpack[i] : nullptr;
        GUI::ItemSlot& slot = *playerSlots[i];
        if (slot.getItem() == now) continue;
        // The selection goes before the slot's content does; otherwise it would pass to whatever
        // item comes next, under a price worked out for the old one. Hiding the sell button is
        // enough, because selectSlot hid the other two when this slot was clicked.
        if (selectedSlot == &slot) {
            clearSelection();
            sellButton->setVisible(false);
        }
        slot.setItem(now);
        changed = true;
    }
    return changed;
}

uint8_t MerchantScreen::depth() const {
    Level const* level = encounter::actingLevel(player.character());
    // Without an acting level the steal chance is worked out as for depth 1.
    return level ? level->getDepth() : 1;
}

void MerchantScreen::updateGoldLabel() {
    goldLabel->setText(ResourceManager::getString(StringID("[GOLD_PIECES]")) + std::to_string(player.getGold()));
}

void MerchantScreen::clearSelection() {
    if (selectedSlot) selectedSlot->setSelected(false);
    selectedSlot = nullptr;
}

// Starts each click from a clean state: all three buttons hidden and the old selection dropped, so
// the click handlers only have to show what applies. Clicking an empty slot therefore just
// deselects. The raw pointer kept here stays valid because the slot vectors own the slots and are
// filled only in the constructor.
void MerchantScreen::selectSlot(GUI::ItemSlot& slot) {
    sellButton->setVisible(false);
    buyButton->setVisible(false);
    stealButton->setVisible(false);
    clearSelection();
    if (auto item = slot.getItem()) {
        slot.setSelected(true);
        selectedSlot = &slot;
        item->playSound();
    }
}

void MerchantScreen::onPlayerSlotClicked(GUI::ItemSlot& slot) {
    selectSlot(slot);
    auto item = slot.getItem();
    // A special item can be selected and looked at, but it gets no sell button; sellSelected
    // repeats the test.
    if (!item || item->getRarity() == ItemRarity::SPECIAL) return;
    auto& hero = player.character();
    sellButton->setVisible(true);
    price = trade::sellPrice(*item, hero.getTraitLevel(TraitID::MERCHANT) != 0,
                             hero.getTraitLevel(TraitID::CHARISMA) != 0, hero.hasPerk(PerkID::GEM_CUTTING),
                             player.getMerchantStanding());
}

void MerchantScreen::onMerchantSlotClicked(GUI::ItemSlot& slot) {
    selectSlot(slot);
    auto item = slot.getItem();
    if (!item) return;
    auto& hero = player.character();
    buyButton->setVisible(true);
    stealButton->setVisible(hero.getTraitLevel(TraitID::THIEVERY) != 0);
    price = trade::buyPrice(*item, hero.getTraitLevel(TraitID::MERCHANT) != 0,
                            hero.getTraitLevel(TraitID::CHARISMA) != 0, player.getMerchantStanding());
    // Must follow the price calculation, since computeStealChance reads the price member.
    stealChance = computeStealChance();
    // Gold equal to the price is enough. A price of 100 with 100 gold enables the button, with 99
    // it does not.
    buyButton->setEnabled(price <= player.getGold());
}

int MerchantScreen::computeStealChance() const {
    // Below 0 every attempt is caught, as at 0: the line shows it so.
    return std::max(0, trade::stealChance(player.character().getAttribute(AttributeID::PICK_POCKETS), depth(), price,
                                          player.getMerchantStanding()));
}

void MerchantScreen::buySelected() {
    // This local pointer keeps the item alive once the stock and the slot let go of it.
    auto item = selectedSlot ? selectedSlot->getItem() : nullptr;
    if (!item) return;
    // The button's state was set when the item was picked; the gold may have
    // changed since only through this screen, so check it again all the same.
    if (price > player.getGold()) return;
    eraseFromStock(merchant.getStock(), item);
    player.removeGold(price);
    updateGoldLabel();
    player.character().pickUpItem(item, false);
    presentation().playSound(SOUND_BUY);
    int16_t const standing = player.getMerchantStanding();
    // The trade rule returns the new standing, while the hero takes a change, hence the
    // subtraction: a rule that turned 10 into 12 would be passed on as 2.
    player.changeMerchantStanding(trade::standingAfterPurchase(standing) - standing);
    refreshSlots();
    clearSelection();
    buyButton->setVisible(false);
    stealButton->setVisible(false);
}

void MerchantScreen::sellSelected() {
    auto item = selectedSlot ? selectedSlot->getItem() : nullptr;
    if (!item || item->getRarity() == ItemRarity::SPECIAL) return;
    // Only what the pack holds now is sold: the slot may show a thing that left
    // it since (a lamp that broke as it called up this merchant).
    if (!packHolds(player.getInventory(), item)) {
        followPack();
        return;
    }
    std::shared_ptr<Item> sold;
    // A single item, or ammunition whatever its count, leaves the pack whole and also leaves the
    // quick bar, if the hero has one. From other stacks one unit goes: a stack of 5 stays in the
    // pack as 4, with its quick bar entry, and a copy with count 1 goes to the merchant.
    if (item->getCount() < 2 || item->getType() == ItemType::AMMO) {
        player.getInventory().removeItem(item);
        if (QuickBarData* bar = player.getQuickBar()) bar->removeItem(item);
        sold = item;
    } else {
        item->addCount(-1);
        sold = std::make_shared<Item>(*item);
        sold->setCount(1);
    }
    // What enters the stock is restored to full durability if it is repairable, and potions and
    // spell scrolls become identified.
    if (sold->getProperty(ItemProperty::REPAIRABLE) != 0)
        sold->setDurability(sold->getProperty(ItemProperty::MAX_DURABILITY));
    if (sold->getId() == ItemKind::POTION || sold->getId() == ItemKind::SPELL_SCROLL) sold->setProperty(ItemProperty::UNIDENTIFIED, 0);
    merchant.getStock().push_back(sold);
    player.addGold(price, false);
    updateGoldLabel();
    presentation().playSound(SOUND_GOLD);
    refreshSlots();
    // Still needed after refreshSlots: when one unit of a stack was sold, the slot holds the same
    // pointer as before, so followPack saw no change and kept the selection.
    clearSelection();
    sellButton->setVisible(false);
}

void MerchantScreen::stealSelected() {
    auto item = selectedSlot ? selectedSlot->getItem() : nullptr;
    if (!item) return;
    // The roll runs from 1 to 100 and the thief is caught when it exceeds the chance. At 30, rolls
    // 1 to 30 succeed and 31 to 100 fail; at 0 every roll fails, at 100 none does.
    if (stealChance < globalRandom.uniformInt(1, 100)) {
        presentation().playSound(SOUND_HUH);
        presentation().pause(std::chrono::milliseconds(350));
        player.changeMerchantStanding(trade::CAUGHT_THIEF_STANDING);
        presentation().playSound(SOUND_DARKNESS);
        Level* level = encounter::actingLevel(player.character());
        // A merchant opened without a shop tile leaves the map untouched. The bounds are tested
        // against the level the hero is on now, because the position was handed over when the
        // screen was built.
        if (tilePosition && level && tilePosition->x >= 0 && tilePosition->y >= 0 &&
            tilePosition->x < level->getSize() && tilePosition->y < level->getSize())
            level->getTile(*tilePosition).foreground = fg::EMPTY;
        presentation().addLogMessage(ResourceManager::getString(StringID("[MERCHANT_RUNS_AWAY]")), Colour(255, 0, 0));
        clearSelection();
        close();
        return;
    }
    eraseFromStock(merchant.getStock(), item);
    presentation().addLogMessage(formatTranslated("[ITEM_WAS_STOLEN]", player.character().getName(), item->getName()),
                                 Colour(32, 32, 255));
    presentation().playSound(SOUND_SUCCESS);
    player.character().pickUpItem(item, false);
    refreshSlots();
    clearSelection();
    buyButton->setVisible(false);
    stealButton->setVisible(false);
}

// Sorts the merchant's own stock, not a copy, so the order outlasts the screen; items of one type
// keep their relative order. Stock beyond STOCK_SLOTS is not shown until earlier entries leave. A
// selected stock slot may hold a different item afterwards, which is why the deal handlers clear
// the selection after this call.
void MerchantScreen::refreshSlots() {
    followPack();
    auto& stock = merchant.getStock();
    std::stable_sort(stock.begin(), stock.end(),
                     [](auto const& a, auto const& b) { return a->getType() < b->getType(); });
    for (size_t j = 0; j < merchantSlots.size(); ++j) merchantSlots[j]->setItem(j < stock.size() ? stock[j] : nullptr);
}

void MerchantScreen::drawSelectedItem(Renderer& renderer, SDL_Rect const& bounds) {
    auto item = selectedSlot ? selectedSlot->getItem() : nullptr;
    if (!item) return;
    int const centre = MouseCursor::getScreenWidth() / 2;
    Colour const white(255, 255, 255);
    item->render(renderer, bounds.x, bounds.y, bounds.w, bounds.h, white, 255);
    int y = bounds.y + bounds.h + 4;
    // drawTextCentered returns the height it used, so each line starts below the one before, even
    // when a long name takes more room.
    y += renderer.drawTextCentered(item->getName(), centre, y, FontSize(3), white, 255);
    std::string const value = ResourceManager::getString(StringID("[ITEM_VALUE]")) + ": " + std::to_string(price);
    int const valueHeight = renderer.drawTextCentered(value, centre, y, FontSize(3), Colour(255, 255, 0), 255);
    // The button's visibility decides whether the chance is shown, so the line appears only for a
    // stock item and a hero with the thievery trait.
    if (stealButton->isVisible())
        renderer.drawTextCentered(formatTranslated("[STEAL_CHANCE]", stealChance), centre, y + valueHeight + 8,
                                  FontSize(4), Colour(150, 150, 150), 255);
}

void openMerchantScreen(items::ItemHero& player, Merchant& merchant, std::optional<Position2D<short>> shopTile) {
    gameEngine->pushState(std::make_shared<MerchantScreen>(player, merchant, shopTile));
}

}  // namespace vorrak::GameStates
