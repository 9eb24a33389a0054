// A hero that can use and trade items, with every value a test sets or reads,
// and a running game's merchant list that records the merchant screens opened.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "creatures/character_fixture.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item_hero.h"
#include "items/merchant.h"

namespace vorrak::testing {

// Gives item tests a hero and a merchant list whose every effect can be read back. The hero
// answers from plain public fields and writes what item code asks of it into lists and flags. The
// merchant list installs itself as the running directory while it lives, creates merchants on
// request and notes the screens that would open. A test sets the fields, runs the item code and
// then compares the records.
struct ItemTestHero : TestCharacter, vorrak::items::ItemHero {
    vorrak::Creatures::PlayableCharacter& character() override { return *this; }
    Inventory& getInventory() override { return inventory; }
    QuickBarData* getQuickBar() override { return &quickBar; }
    // Food and water share one list, so a test can check the order of the changes as well as their
    // amounts.
    void changeFood(int delta) override { changes.push_back({'F', delta}); }
    void changeWater(int delta) override { changes.push_back({'W', delta}); }
    bool learnPerk(PerkID::Enum perk, bool usePendingChoice) override {
        learned.push_back({perk, usePendingChoice});
        // Also enters the perk in the hero's own set, so that later perk checks see it.
        perks.insert(perk);
        return true;
    }
    void prepareSpell(SpellID::Enum spell, std::shared_ptr<Item> source) override {
        prepared = spell;
        preparedFrom = source;
    }
    int32_t getGold() const override { return gold; }
    void addGold(int amount, bool countAsFound) override {
        gold += amount;
        // Stays true once one call has counted as found; a later call with false does not reset
        // it.
        goldFound |= countAsFound;
    }
    void removeGold(int amount) override { gold -= amount; }
    int16_t getMerchantStanding() const override { return standing; }
    void changeMerchantStanding(int delta) override { standing = int16_t(standing + delta); }
    int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const override {
        // The field replaces the computed value for this one attribute, and breakdown is left
        // untouched; other attributes go through the character's normal calculation.
        if (attribute == AttributeID::PICK_POCKETS) return pickPockets;
        return PlayableCharacter::getAttribute(attribute, breakdown);
    }
    // Puts the item into the backpack, as the hero's own pick-up does.
    bool pickUpItem(std::shared_ptr<Item> item, bool) override {
        bool const fits = inventory.addItem(item);
        // An item that does not fit is kept here, and the caller is told so by the false result.
        if (!fits) dropped.push_back(item);
        return fits;
    }

    // Puts the item into the backpack and returns it.
    std::shared_ptr<Item> carry(std::shared_ptr<Item> item) {
        inventory.addItem(item);
        return item;
    }

    struct Change {
        char what;  // 'F' food, 'W' water
        int amount;
        bool operator==(Change const&) const = default;
    };
    Inventory inventory{44};
    QuickBarData quickBar;
    std::vector<Change> changes;
    std::vector<std::pair<PerkID::Enum, bool>> learned;
    std::optional<SpellID::Enum> prepared;
    std::shared_ptr<Item> preparedFrom;
    int32_t gold = 0;
    bool goldFound = false;
    int16_t standing = 0;
    int16_t pickPockets = 0;
    std::vector<std::shared_ptr<Item>> dropped;
};

// The running game's merchants; the screens "opened" are only recorded.
struct TestMerchants : vorrak::items::MerchantDirectory {
    TestMerchants() { install(this); }
    // Clears the registration and does not restore an earlier one, so two of these objects must
    // not overlap.
    ~TestMerchants() override { install(nullptr); }

    int addMerchant(int type, uint8_t depth) override {
        merchants.push_back(std::make_unique<vorrak::Merchant>(depth, type));
        made.push_back({type, depth});
        // The size after the push is the new id, so ids start at 1 and the first merchant sits at
        // index 0.
        return int(merchants.size());
    }
    vorrak::Merchant* getMerchant(int id) override {
        // Id 0, negative ids and ids past the last merchant give null.
        return id >= 1 && id <= int(merchants.size()) ? merchants[size_t(id) - 1].get() : nullptr;
    }
    void openMerchantScreen(vorrak::items::ItemHero&, vorrak::Merchant& merchant,
                            std::optional<Position2D<short>> shopTile) override {
        opened.push_back({&merchant, shopTile});
    }

    // Held by pointer, so the raw pointers handed out and noted in opened stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<vorrak::Merchant>> merchants;
    std::vector<std::pair<int, int>> made;
    std::vector<std::pair<vorrak::Merchant*, std::optional<Position2D<short>>>> opened;
};

}  // namespace vorrak::testing
