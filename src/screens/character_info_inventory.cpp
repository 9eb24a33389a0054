// The inventory panel of the character sheet: the paper doll with its
// equipment slots, the backpack grid, weight, gold, sorting and dropping, and
// the rule by which a click picks an item up or puts it down.
#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "creatures/attribute_table.h"
#include "creatures/player.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/inventory_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item.h"
#include "screens/character_info_screen.h"
#include "world/level.h"

using vorrak::Creatures::Player;

namespace {

// Whether an item that wears out has worn out completely.
bool isBroken(Item const& item) {
    // An item whose MAX_DURABILITY is 0 does not wear, so its durability of 0 must not count as
    // broken: a maximum of 0 gives false, a maximum of 40 with 0 left gives true.
    return item.getProperty(ItemProperty::MAX_DURABILITY) > 0 && item.getDurability() <= 0;
}

bool characterInfoInventoryIsTwoHanded(Item const& item) { return item.getProperty(ItemProperty::TWO_HANDED) != 0; }

std::shared_ptr<Item> draggedItem() { return MouseCursor::instance().getDragged().getItem(); }

}  // namespace

// Dereferences player() unchecked, so it may run only once the constructor has found a Player and
// set slotSize. Sheets of other characters skip it and keep dropButton and weightLabel null, which
// is why code shared by both kinds tests those pointers.
void CharacterInfoScreen::buildInventory() {
    Player& hero = *player();
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    int const s = slotSize;

    auto doll = std::make_shared<Image>(std::string(hero.isFemale() ? "inventory_female.png" : "inventory_male.png"));
    float const dollSide = float(dollSideFor(h));
    doll->setSize(dollSide, dollSide);
    doll->centerOn(int(float(w) * 0.4f), int(float(h) * 0.1f), true);
    addComponent(doll);
    int const dx = doll->getX(), dy = doll->getY(), dw = doll->getWidth(), dh = doll->getHeight();

    addEquipmentSlot(hero, ItemType::HELM, dx + dw / 2 - s / 2, dy - s);
    addEquipmentSlot(hero, ItemType::SHIELD, dx + dw, dy + s / 2);
    addEquipmentSlot(hero, ItemType::LIGHT_SOURCE, dx + dw, dy + 2 * s);
    addEquipmentSlot(hero, ItemType::MELEE_WEAPON, dx - s, dy + s / 2);
    addEquipmentSlot(hero, ItemType::GLOVES, dx - s, dy + 2 * s);
    addEquipmentSlot(hero, ItemType::BELT, dx + s / 2, dy + dh / 2);
    addEquipmentSlot(hero, ItemType::ARMOUR, dx + dw / 2 + s, dy + dh / 2 - s);
    addEquipmentSlot(hero, ItemType::CLOAK, dx + dw / 2 + s / 2, dy - s / 2);
    addEquipmentSlot(hero, ItemType::AMULET, dx + s / 2, dy - s / 2);
    addEquipmentSlot(hero, ItemType::BOOTS, dx + dw / 2 + 3 * s / 2, dy + dh - s);
    // A clumsy hero's sheet has no such slot at all: findEquipmentSlot returns null for this kind,
    // and a dragged ranged weapon lights nothing.
    if (hero.getTraitLevel(TraitID::CLUMSY) == 0) addEquipmentSlot(hero, ItemType::RANGED_WEAPON, dx + 3 * s / 2, dy + dh - s);
    int const rings = hero.getTraitLevel(TraitID::RING_MASTER) != 0 ? 8 : 2;
    for (int i = 0; i < rings; ++i) {
        // Rings fill rows of four: ring 5 goes to column 1, row 1, at x = dx - 3s and y = dy + dh
        // - 3s.
        addEquipmentSlot(hero, ItemType::RING, dx - 4 * s + (i % 4) * s, dy + dh - 4 * s + (i / 4) * s);
        // Raised only after the slot is made, because addEquipmentSlot passes the current count on
        // as the ring's index: the first ring slot gets 0, the second 1.
        ringSlotCount = size_t(i + 1);
    }

    // Eleven columns centred under the doll, then moved one slot further left: with s = 64 the
    // grid starts 352 + 64 = 416 pixels left of the doll's middle.
    int const left = w < 800 ? s : dx + dw / 2 - 11 * s / 2 - s;
    int const top = dy + dh + 12;
    int const buttonsY = int(float(h) - 2.5f * float(s));
    size_t const entries = hero.getInventory().getBackpackSize();
    // A backpack of five rows (a pack mule's) would reach under the sort and
    // drop buttons, which would then hide its last row and lose their clicks to
    // it: its slots shrink until the grid ends above the buttons.
    int const rows = int((entries + 10) / 11);
    // The row count is rounded up, so 44 entries make 4 rows and 45 make 5. With 200 pixels of
    // room, 5 rows get slots of 40 when s is 46. An empty backpack has no rows and takes s, which
    // avoids a division by zero.
    int const side = rows > 0 ? std::clamp((buttonsY - 4 - top) / rows, 8, s) : s;
    for (size_t n = 0; n < entries; ++n) {
        auto slot = std::make_shared<InventorySlot>(hero, n);
        slot->setSize(float(side), float(side));
        slot->setPosition(left + int(n % 11) * side, top + int(n / 11) * side);
        // The slot keeps this callback, so capturing a shared_ptr to itself would form a cycle and
        // the slot would never be freed.
        std::weak_ptr<InventorySlot> const weak = slot;
        slot->setOnLeftClick([this, weak] {
            if (auto clicked = weak.lock()) inventorySlotClicked(clicked);
        });
        InventorySlot* const plain = slot.get();
        slot->setOnRightClick([this, plain] {
            // While an item hangs on the cursor a right click does nothing, so no item is used in
            // the middle of a move.
            if (MouseCursor::instance().isDragging()) return;
            if (std::shared_ptr<Item> const item = plain->getItem()) item->use(*player());
        });
        addComponent(slot);
        backpackSlots.push_back(slot);
    }

    auto weightIcon = std::make_shared<Image>(attributeDefinitions[AttributeID::MAX_CARRY_WEIGHT].icon);
    weightIcon->setSize(float(s), float(s));
    weightIcon->setPosition(8, dy + dh - 2 * s);
    addComponent(weightIcon);
    // Left empty here: refreshPass writes the text, tooltip and colour, the first time when the
    // refresh thread starts.
    weightLabel = std::make_shared<Label>(std::string(), 3);
    weightLabel->setPosition(weightIcon->getX() + weightIcon->getWidth(), weightIcon->getY() + weightIcon->getHeight() / 3);
    addComponent(weightLabel);

    auto bag = std::make_shared<Image>(std::string("gui/moneybag.png"));
    bag->setSize(float(s), float(s));
    bag->setPosition(weightIcon->getX(), weightIcon->getY() + weightIcon->getHeight() + 8);
    addComponent(bag);
    // The amount is read once, while the sheet is built; refreshPass does not renew it.
    auto gold = std::make_shared<Label>(ResourceManager::getString(StringID("[GOLD_PIECES]")) + fmt::format("{}", hero.getGold()), 3);
    gold->setPosition(bag->getX() + bag->getWidth(), bag->getY() + bag->getHeight() / 3);
    addComponent(gold);

    sortButton = std::make_shared<Button>(StringID("[BUTTON_SORT]"), 0);
    sortButton->setSize(180.0f, 40.0f);
    sortButton->setPosition(left, buttonsY);
    sortButton->setOnClick([this] { player()->getInventory().sortBackpack(); });
    addComponent(sortButton);

    dropButton = std::make_shared<Button>(StringID("[BUTTON_DROP_ITEM]"), SDLK_RETURN);
    // dropDragged plays a sound for each outcome itself, so a click sound would only be heard on
    // top of it.
    dropButton->setClickSound(std::nullopt);
    dropButton->setVisible(false);
    dropButton->setSize(180.0f, 40.0f);
    dropButton->setPosition(dx + dw, buttonsY);
    dropButton->setOnClick([this] { dropDragged(); });
    addComponent(dropButton);
}

void CharacterInfoScreen::addEquipmentSlot(Player& hero, ItemType::Enum kind, int x, int y) {
    auto slot = std::make_shared<InventorySlot>(hero, kind, ringSlotCount);
    slot->setSize(float(slotSize), float(slotSize));
    slot->setPosition(x, y);
    std::weak_ptr<InventorySlot> const weak = slot;
    slot->setOnLeftClick([this, weak] {
        if (auto clicked = weak.lock()) equipmentSlotClicked(clicked);
    });
    addComponent(slot);
    equipmentSlots.push_back(slot);
}

std::shared_ptr<InventorySlot> CharacterInfoScreen::findEquipmentSlot(ItemType::Enum kind, size_t ring) const {
    size_t rings = 0;
    for (auto const& slot : equipmentSlots) {
        if (slot->getKind() != kind) continue;
        // The counter moves only for ring slots, since the test stops early for other kinds. For
        // ring = 1 the first ring slot compares 0 and is passed over, the second compares 1 and is
        // returned; an index past the last ring ends in null.
        if (kind != ItemType::RING || rings++ == ring) return slot;
    }
    return nullptr;
}

void CharacterInfoScreen::equipmentSlotClicked(std::shared_ptr<InventorySlot> const& slot) {
    // Only a slot lit for the item picked up here takes it, and never a broken one;
    // taking an item off is always allowed.
    if (std::shared_ptr<Item> const dragged = draggedItem()) {
        if (!slot->isHighlighted() || isBroken(*dragged)) {
            ResourceManager::playSound(SOUND_ERROR);
            return;
        }
    }
    // Backpack slots call this method directly, without the checks above, so they also accept
    // broken items.
    inventorySlotClicked(slot);
}

void CharacterInfoScreen::inventorySlotClicked(std::shared_ptr<InventorySlot> const& slot) {
    Player* hero = player();
    if (!hero || !slot) return;
    MouseCursor& cursor = MouseCursor::instance();
    std::shared_ptr<Item> const taken = slot->getItem();
    std::shared_ptr<Item> const dragged = draggedItem();

    // Equal covers two cases: both null, an empty hand on an empty slot, and the same item,
    // dragged from the quick bar onto the slot it still lies in. In the second the item stays
    // where it is and only the drag ends.
    if (taken == dragged) {
        endDrag();
        return;
    }
    // A stack put onto a stack of the same things joins it, as long as the
    // joined stack still fits in one slot; otherwise the two change places.
    if (slot->getKind() == InventorySlot::BACKPACK && taken && dragged && taken->canStackWith(*dragged) &&
        taken->getCount() + dragged->getCount() <= Item::MAX_STACK) {
        // The slot's own object survives with the sum, 30 and 20 becoming 50, while the dragged
        // one is let go with the cursor.
        taken->addCount(dragged->getCount());
        endDrag();
        return;
    }
    Inventory& inventory = hero->getInventory();
    // What the slot held and what the cursor brings change places in one step:
    // the hero's maxima are judged with the new item on.
    std::optional<Inventory::ChangeScope> exchange;
    // Needed only for an exchange, as a plain pick-up or put-down is a single change. The scope
    // lasts until the method returns, so it spans both the removal and the placing.
    if (taken && dragged) exchange.emplace(inventory);
    if (taken) {
        inventory.unequip(taken);
        slot->setItem(nullptr);
    }
    if (dragged) {
        // An item dragged from the quick bar may still lie in another slot; it has to leave that
        // one before it enters this one, or it would be in both.
        inventory.removeItem(dragged);
        dragged->playSound();
        slot->setItem(dragged);
    }
    // A null here empties the cursor after a plain put-down. Until this point the local pointer
    // keeps the item alive, since its slot has already let it go.
    cursor.setDraggedItem(taken);
    dropButton->setVisible(taken != nullptr);
    if (!taken) {
        clearHighlights();
        return;
    }
    taken->playSound();
    highlightFor(taken);
}

// Runs after the clicked slot has changed, so the worn items it looks at no longer include the one
// now on the cursor. Each slot is set to lit or unlit, so nothing remains from an earlier drag.
void CharacterInfoScreen::highlightFor(std::shared_ptr<Item> const& item) {
    Player& hero = *player();
    bool const monkeyGrip = hero.getTraitLevel(TraitID::MONKEY_GRIP) != 0;
    bool const dualWielder = hero.getTraitLevel(TraitID::DUAL_WEAPON_FIGHTING) != 0;
    auto const holdsItem = [this](ItemType::Enum kind, auto const& test) {
        return std::any_of(equipmentSlots.begin(), equipmentSlots.end(), [&](auto const& slot) {
            if (slot->getKind() != kind) return false;
            std::shared_ptr<Item> const held = slot->getItem();
            return held && test(*held);
        });
    };
    auto const anything = [](Item const&) { return true; };

    ItemType::Enum const type = item->getType();
    // Monkey grip makes a two-handed weapon count as one-handed, both for the dragged item here
    // and for the wielded one below.
    bool const bothHands = characterInfoInventoryIsTwoHanded(*item) && !monkeyGrip;
    bool const twoHanderWielded = !monkeyGrip && holdsItem(ItemType::MELEE_WEAPON, characterInfoInventoryIsTwoHanded);
    bool const offHandFree = !twoHanderWielded;
    for (auto const& slot : equipmentSlots) {
        uint8_t const kind = slot->getKind();
        bool lit;
        if (bothHands && type == ItemType::MELEE_WEAPON && kind == ItemType::MELEE_WEAPON) {
            // Whatever fills the shield slot blocks a two-hander, including a dual wielder's
            // second weapon.
            lit = !holdsItem(ItemType::SHIELD, anything);
        } else if (!bothHands && dualWielder && type == ItemType::MELEE_WEAPON && kind == ItemType::SHIELD) {
            // This adds the off hand for a one-handed weapon; the weapon slot itself is lit by the
            // last branch. With a two-hander wielded only the weapon slot lights, where the two
            // can be exchanged.
            lit = offHandFree;
        } else if (type == ItemType::SHIELD && twoHanderWielded) {
            lit = false;
        } else {
            // Matching by kind lights every ring slot for a ring, filled or empty, as a filled one
            // can be exchanged.
            lit = kind == type;
        }
        slot->setHighlighted(lit);
    }
}

void CharacterInfoScreen::clearHighlights() {
    for (auto const& slot : equipmentSlots) slot->setHighlighted(false);
}

// Does not put the item anywhere: callers must have placed, merged or given it up first.
void CharacterInfoScreen::endDrag() {
    MouseCursor::instance().clearDragged();
    if (dropButton) dropButton->setVisible(false);
    clearHighlights();
}

void CharacterInfoScreen::dropDragged() {
    std::shared_ptr<Item> const dragged = draggedItem();
    Player* hero = player();
    if (!dragged || !hero) return;
    QuickBarData* quickBar = hero->getQuickBar();
    // Tested before rarity and level, so a conjured item can be ended even where another could not
    // be dropped. It costs no energy and leaves the sheet open.
    if (dragged->getProperty(ItemProperty::CONJURED_TURNS) > 0) {
        // A conjured thing does not lie about: dropping it ends it.
        ResourceManager::playSound(SOUND_ABSORB);
        if (quickBar) quickBar->removeItem(dragged);
        endDrag();
        return;
    }
    Level* level = hero->getCurrentLevel();
    // A refused item stays on the cursor, with the drop button and the lit slots unchanged, so it
    // can still be put back.
    if (dragged->getRarity() == ItemRarity::SPECIAL || !level) {
        ResourceManager::playSound(SOUND_ERROR);
        return;
    }
    dragged->playSound();
    level->addItem(hero->getPosition(), dragged);
    if (quickBar) quickBar->removeItem(dragged);
    // The cursor must be empty before the sheet closes, or returnDraggedItem would hand the
    // character the item that now lies on the level.
    endDrag();
    hero->spendEnergy(DROP_ENERGY);
    close();
}

// Called from both leftStack and the destructor; emptying the cursor at the end makes the second
// call return early, so the item is not handed back twice.
void CharacterInfoScreen::returnDraggedItem() {
    MouseCursor& cursor = MouseCursor::instance();
    std::shared_ptr<Item> const dragged = cursor.getDragged().getItem();
    if (!dragged) return;
    // An item dragged from the quick bar still lies in its backpack slot (or
    // is worn): handing it back again would put one thing in two places.
    bool held = false;
    if (Player* hero = player()) {
        auto const& worn = hero->getInventory().getEquipmentSlots();
        held = hero->getInventory().contains(dragged) || std::find(worn.begin(), worn.end(), dragged) != worn.end();
    }
    if (!held) character.pickUpItem(dragged, false);
    cursor.setDraggedItem(nullptr);
}
