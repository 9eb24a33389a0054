// One object of an item kind: a single thing or a stack of like things, lying
// on a level, carried in an inventory, or waiting in a merchant's stock. The
// kind (ItemDefinition) holds everything that is the same for all its objects;
// the item holds its count, durability, its own attribute bonuses and its own
// property values, which hide the kind's.
//
// Items are owned through shared pointers (level lists, inventories, stocks,
// screens); widgets keep weak ones. They have no lock of their own: game logic
// changes them under the frame lock and drawing reads them under it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/game_object.h"
#include "items/item_definition.h"

class Texture;
namespace vorrak::items {
class ItemHero;
}

class Item : public GameObject {
public:
    using AttributeModifier = vorrak::items::AttributeModifier;
    using AttributeID = vorrak::items::AttributeID;

    // A new item of the kind: count 1, full durability, the kind's bonuses, no
    // property values of its own, on no level.
    explicit Item(ItemDefinition const& definition);
    // The same from the kind's id (the definition of an id out of range is
    // entry 0, with a warning). Nothing random is decided: createItem does that.
    explicit Item(ItemID id) : Item(getItemDefinition(id)) {}
    // An item read from its record (CorruptFileError on a damaged one).
    explicit Item(FileInputStream& stream);
    // A copy is a new object with every field of the original; it needs its
    // own shared owner (screens split stacks this way).
    Item(Item const& other);
    Item& operator=(Item const&) = delete;

    ItemID getId() const { return id; }
    ItemDefinition const& getDefinition() const { return getItemDefinition(id); }
    // The kind's ItemType. (The object kind byte stays GameObject::getType.)
    ItemType::Enum getType() const { return getDefinition().getType(); }
    ItemRarity getRarity() const { return getDefinition().getRarity(); }
    // The price of one thing, not of the stack.
    uint16_t getPrice() const { return getDefinition().getPrice(); }
    bool isStackable() const { return getDefinition().isStackable(); }
    int getTotalWeight() const { return int(getDefinition().getWeight()) * count; }

    uint8_t getCount() const { return count; }
    void setCount(uint8_t newCount) { count = newCount; }
    // Adds a signed amount (-1 takes one away). A stack holds 1 to 255 things:
    // a result outside that is cut to it with a warning, never wrapped.
    void addCount(int amount);
    // How many more things this stack can take.
    int getStackRoom() const { return MAX_STACK - count; }
    static constexpr int MAX_STACK = 255;

    int16_t getDurability() const { return durability; }
    // Stores the new durability within 0..MAX_DURABILITY and tells the player
    // once when it runs low (a fifth of the maximum or less).
    void setDurability(int newValue);
    void reduceDurability(int amount) { setDurability(durability - amount); }

    std::vector<AttributeModifier> const& getAttributes() const { return attributeBonuses; }
    int16_t getAttributeBonus(uint8_t attribute) const;
    // Adds to the bonus of that attribute, or appends a new one.
    void addAttributeBonus(uint8_t attribute, int16_t value);

    std::vector<ItemPropertyPair> const& getOwnProperties() const { return properties; }
    // The item's own value for the key, else its kind's, else 0.
    int16_t getProperty(ItemProperty key) const;
    // Whether the item or its kind carries the key at all (a weapon's brand,
    // whose first value FLAMING is 0, is told apart this way).
    bool hasProperty(ItemProperty key) const;
    // Sets the item's own value for the key; the kind never changes.
    void setProperty(ItemProperty key, int16_t value);
    std::optional<WeaponEnchantment> getEnchantment() const;
    bool isIdentified() const { return getProperty(ItemProperty::UNIDENTIFIED) == 0; }

    // The translated name; an identified scroll or potion adds its spell's name.
    std::string getName() const;
    // The picture: a potion's or mushroom's appearance in this game, else the kind's.
    Texture* getTexture() const;
    // Same kind, stackable, same durability and same effect.
    bool canStackWith(Item const& other) const;
    // Plays the kind's handling sound.
    void playSound() const;

    // The hero uses the item from its backpack: reads, eats, drinks, learns the
    // book's lore perk, calls the lamp's merchant or readies the item's spell,
    // wears or uses the item up (item_use.cpp). True when the hero has no
    // energy left afterwards; a refusal spends nothing and returns false.
    bool use(vorrak::items::ItemHero& hero);

    // Draws the picture, the stack count and, once identified, the effect's icon.
    void render(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                uint8_t alpha) override;
    // As render, but a kind with a picture for the equipped state (a burning
    // light) draws only that.
    void drawEquipped(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                      uint8_t alpha);

    // Moves the item; a change of level takes it out of the old level's list
    // and puts it into the new one's.
    void setPosition(Position2D<short> const& position, uint16_t levelId) override;

    // The record: object part (6 bytes), id, count, durability, the bonuses and
    // the property entries: 15 + 3n + 3m bytes.
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    bool wasLowDurabilityWarned() const { return lowDurabilityWarned; }

private:
    ItemID id = 0;
    uint8_t count = 1;
    int16_t durability = 0;
    std::vector<AttributeModifier> attributeBonuses;
    std::vector<ItemPropertyPair> properties;
    bool lowDurabilityWarned = false;  // not saved
};
