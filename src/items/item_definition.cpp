/*
 * Holds the global table of item kinds and the operations that fill and query a kind's record.
 * init sets the basic fields, after which the add and set methods append properties and bonuses to
 * two small lists. Lookups scan those lists from the front, so the order of insertion matters for
 * properties, while bonuses are merged per attribute.
 */
#include "items/item_definition.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/string_id.h"

std::vector<ItemDefinition> itemDefinitions;

namespace {

Texture* itemDefinitionTextureOf(std::string const& path) {
    return ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

}  // namespace

ItemDefinition& getItemDefinition(ItemID id) {
    // Every id a caller holds comes from the table itself, but a stray one must
    // not read past the table: it gets entry 0, the default record of "no kind".
    if (id < itemDefinitions.size()) return itemDefinitions[id];
    writeLogf(LogLevel::WARNING, "Item definition {} requested outside the table of {}", id, itemDefinitions.size());
    if (!itemDefinitions.empty()) return itemDefinitions[0];
    // Serves a lookup made while the table is still empty; being static, it outlives the call and
    // the returned reference stays valid.
    static ItemDefinition noKind;
    return noKind;
}

std::string ItemDefinition::getName() const {
    return ResourceManager::getString(StringID(nameKey));
}

// A stored 0 and a missing key look the same here; hasProperty tells them apart.
int16_t ItemDefinition::getProperty(ItemProperty key) const {
    for (ItemPropertyPair const& pair : properties) {
        if (pair.key == static_cast<uint8_t>(key)) return pair.value;
    }
    return 0;
}

bool ItemDefinition::hasProperty(ItemProperty key) const {
    return std::any_of(properties.begin(), properties.end(),
                       [key](ItemPropertyPair const& pair) { return pair.key == static_cast<uint8_t>(key); });
}

int16_t ItemDefinition::getAttributeBonus(AttributeID attribute) const {
    for (AttributeModifier const& bonus : attributeBonuses) {
        if (bonus.attribute == static_cast<uint8_t>(attribute)) return bonus.value;
    }
    return 0;
}

std::optional<WeaponEnchantment> ItemDefinition::getEnchantment() const {
    // The presence test must come first, since a missing key would read as 0 and pass for FLAMING.
    if (!hasProperty(ItemProperty::ENCHANTMENT)) return std::nullopt;
    return static_cast<WeaponEnchantment>(getProperty(ItemProperty::ENCHANTMENT));
}

bool ItemDefinition::init(ItemID newId, std::string const& newNameKey, std::string const& spriteFile,
                          SoundID newHandlingSound, uint16_t newPrice, ItemType::Enum newType,
                          ItemRarity newRarity, uint16_t newWeight, bool newStackable) {
    id = newId;
    nameKey = newNameKey;
    handlingSound = newHandlingSound;
    // The registry reports a missing file itself and still hands out a record.
    spritePath = "items/" + spriteFile;
    texture = itemDefinitionTextureOf(spritePath);
    rarity = newRarity;
    type = newType;
    stackable = newStackable;
    weight = newWeight;
    price = newPrice;
    // Appended before any property added after init, so this pair is the one getProperty finds for
    // REPAIRABLE.
    if (isRepairableType(type)) addProperty(ItemProperty::REPAIRABLE, 1);
    return true;
}

void ItemDefinition::addAttributeBonus(AttributeID attribute, int16_t value) {
    auto number = static_cast<uint8_t>(attribute);
    for (AttributeModifier& bonus : attributeBonuses) {
        if (bonus.attribute == number) {
            // Adding 3 and then 2 to one attribute leaves a single entry of 5, which lets
            // getAttributeBonus stop at the first match.
            bonus.value = static_cast<int16_t>(bonus.value + value);
            return;
        }
    }
    attributeBonuses.push_back({number, value});
}

void ItemDefinition::addProperty(ItemProperty key, int16_t value) {
    // Does not replace an existing key: a second pair is kept but getProperty goes on returning
    // the first.
    properties.push_back({static_cast<uint8_t>(key), value});
}

void ItemDefinition::setDamage(uint8_t minimum, uint8_t maximum) {
    // A range of 2 to 8 is stored as 8 * 256 + 2 = 2050. A maximum of 128 or more makes the stored
    // number negative, so read it through damageMinimum and damageMaximum.
    addProperty(ItemProperty::DAMAGE, packDamage(minimum, maximum));
}

void ItemDefinition::setUseSound(std::optional<SoundID> sound) { useSound = sound; }

void ItemDefinition::setEquippedTexture(std::string const& path) {
    // The path is used as given, whereas init puts "items/" in front of its file name.
    equippedSpritePath = path;
    equippedTexture = itemDefinitionTextureOf(path);
}
