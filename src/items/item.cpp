/*
 * Keeps the state of one item object and reads through to its kind for what the object does not
 * set itself. Property reads look in the item's own list first and then in the definition; name,
 * picture, stacking and the effect icon are built on that lookup. Attribute bonuses work
 * differently, being copied from the kind once at creation. A change of level also updates the
 * level lists of the running game. The record holds only the object's own state, and reading it
 * back checks ids, keys and list lengths before later lookups depend on them.
 */
#include "items/item.h"

#include <algorithm>

#include "ability/spell_profile.h"
#include "engine/format_translated.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "items/appearances.h"
#include "items/item_events.h"
#include "items/item_ids.h"
#include "world/level.h"

namespace {

// Tests the range before the cast, since a property can hold a 16-bit value that names no spell.
// Callers must be ready for null.
vorrak::ability::SpellProfile const* profileOf(int16_t effect) {
    if (effect < 0 || effect >= vorrak::items::NUMBER_OF_SPELLS) return nullptr;
    return vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(effect));
}

}  // namespace

Item::Item(ItemDefinition const& definition)
    : GameObject(GameObject::ITEM),
      id(definition.getId()),
      durability(std::max<int16_t>(0, definition.getProperty(ItemProperty::MAX_DURABILITY))),
      attributeBonuses(definition.getAttributeBonuses()) {}

Item::Item(FileInputStream& stream) : GameObject(GameObject::ITEM) { deserialize(stream); }

// A field added to the class must be added here too, or copies silently get its default value.
Item::Item(Item const& other)
    : GameObject(other),
      id(other.id),
      count(other.count),
      durability(other.durability),
      attributeBonuses(other.attributeBonuses),
      properties(other.properties),
      lowDurabilityWarned(other.lowDurabilityWarned) {}

void Item::addCount(int amount) {
    int const result = count + amount;
    if (result < 1 || result > MAX_STACK) {
        writeLogf(LogLevel::WARNING, "Stack of item {} cannot hold {} things", id, result);
    }
    // 250 + 10 gives 260 and is stored as 255; 1 - 1 gives 0 and is stored as 1. So the last thing
    // cannot be taken this way, and the holder has to drop the item instead.
    count = static_cast<uint8_t>(std::clamp(result, 1, MAX_STACK));
}

void Item::setDurability(int newValue) {
    int const max = getProperty(ItemProperty::MAX_DURABILITY);
    int const old = durability;
    bool due = false;
    if (max >= 1) {
        // Single precision, from the value before the change, as the game always judged it.
        bool const low = 100.0f / float(max) * float(old) <= 20.0f;
        // With a maximum of 50, an old value of 10 is exactly 20 percent and counts as low. The
        // step from 11 to 10 is therefore silent, and the next one, from 10 to 9, gives the
        // message. A rise clears the warning only if it starts above that limit.
        if (newValue > old && !low) {
            lowDurabilityWarned = false;
        } else {
            due = low && !lowDurabilityWarned;
        }
    } else if (newValue > old) {
        lowDurabilityWarned = false;
    }
    auto const stored = static_cast<int16_t>(newValue);
    durability = stored < 0 ? int16_t(0) : static_cast<int16_t>(std::min<int>(stored, std::max(max, 0)));
    if (due) {
        lowDurabilityWarned = true;
        vorrak::items::ItemEvents::current().message(
            vorrak::formatTranslated("[ITEM_HAS_LOW_DURABILITY]", getName(), durability, max),
            vorrak::graphics::Colour(150, 150, 150));
    }
}

int16_t Item::getAttributeBonus(uint8_t attribute) const {
    for (AttributeModifier const& bonus : attributeBonuses) {
        if (bonus.attribute == attribute) return bonus.value;
    }
    return 0;
}

// Keeps one entry per attribute: getAttributeBonus stops at the first match, and deserialize
// refuses a record with two.
void Item::addAttributeBonus(uint8_t attribute, int16_t value) {
    for (AttributeModifier& bonus : attributeBonuses) {
        if (bonus.attribute == attribute) {
            bonus.value = static_cast<int16_t>(bonus.value + value);
            return;
        }
    }
    attributeBonuses.push_back({attribute, value});
}

int16_t Item::getProperty(ItemProperty key) const {
    for (ItemPropertyPair const& pair : properties) {
        // An own value of 0 still hides the kind's; identifying an item works by storing such a 0.
        if (pair.key == static_cast<uint8_t>(key)) return pair.value;
    }
    return getDefinition().getProperty(key);
}

bool Item::hasProperty(ItemProperty key) const {
    for (ItemPropertyPair const& pair : properties) {
        if (pair.key == static_cast<uint8_t>(key)) return true;
    }
    return getDefinition().hasProperty(key);
}

// Entries are changed or added but not removed, so a key once set no longer follows the kind.
void Item::setProperty(ItemProperty key, int16_t value) {
    for (ItemPropertyPair& pair : properties) {
        if (pair.key == static_cast<uint8_t>(key)) {
            pair.value = value;
            return;
        }
    }
    properties.push_back({static_cast<uint8_t>(key), value});
}

std::optional<WeaponEnchantment> Item::getEnchantment() const {
    if (!hasProperty(ItemProperty::ENCHANTMENT)) return std::nullopt;
    return static_cast<WeaponEnchantment>(getProperty(ItemProperty::ENCHANTMENT));
}

std::string Item::getName() const {
    std::string name = getDefinition().getName();
    // An unidentified item shows the bare name, so its effect is not given away. An effect without
    // a profile leaves the bare name too.
    if ((id == ItemKind::SPELL_SCROLL || id == ItemKind::POTION) && isIdentified()) {
        if (auto const* profile = profileOf(getProperty(ItemProperty::EFFECT))) {
            name += " (" + profile->getName() + ")";
        }
    }
    return name;
}

Texture* Item::getTexture() const {
    Texture* appearance = nullptr;
    // The picture does not depend on identification, so a potion looks the same before and after.
    // An effect without an entry in the tables gives null and falls back to the kind's picture.
    auto const effect = static_cast<uint16_t>(getProperty(ItemProperty::EFFECT));
    if (id == ItemKind::MUSHROOM) appearance = getMushroomAppearance(effect);
    if (id == ItemKind::POTION) appearance = getPotionAppearance(effect);
    return appearance ? appearance : getDefinition().getTexture();
}

bool Item::canStackWith(Item const& other) const {
    return isStackable() && id == other.id && durability == other.durability &&
           getProperty(ItemProperty::EFFECT) == other.getProperty(ItemProperty::EFFECT);
}

void Item::playSound() const {
    if (auto sound = getDefinition().getHandlingSound()) ResourceManager::playSound(*sound);
}

void Item::render(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                  uint8_t alpha) {
    renderer.drawTexture(getTexture(), float(x), float(y), float(width), float(height), light, alpha, 0.0f);
    if (count > 1) {
        constexpr FontSize countSize = 3;
        // A longer number needs an earlier start: in a slot 48 wide, one digit begins at x + 32
        // and two or three at x + 24.
        int const textX = count <= 9 ? x + width - width / 3 : x + width - width / 2;
        renderer.drawText(std::to_string(count), textX, y + height - renderer.getFontHeight(countSize) - 4, countSize,
                          light, 255, 0);
    }
    int16_t const effect = getProperty(ItemProperty::EFFECT);
    // Effect 0 counts as none here. In a 48 by 48 slot the icon is 24 by 24 at x + 18, y + 4,
    // drawn in full white and not in the passed light.
    if (getProperty(ItemProperty::SHOW_EFFECT_ICON) != 0 && effect != 0 && isIdentified()) {
        auto const* profile = profileOf(effect);
        if (profile && profile->getIcon()) {
            renderer.drawTexture(profile->getIcon(), float(x + width - width / 2 - 6), float(y + 4), float(width / 2),
                                 float(height / 2), vorrak::graphics::Colour(255, 255, 255), 255, 0.0f);
        }
    }
}

void Item::drawEquipped(Renderer& renderer, int x, int y, int width, int height,
                        vorrak::graphics::Colour const& light, uint8_t alpha) {
    if (Texture* equipped = getDefinition().getEquippedTexture()) {
        renderer.drawTexture(equipped, float(x), float(y), float(width), float(height), light, alpha, 0.0f);
        return;
    }
    render(renderer, x, y, width, height, light, alpha);
}

void Item::setPosition(Position2D<short> const& newPosition, uint16_t newLevelId) {
    uint16_t const oldLevelId = levelId;
    GameObject::setPosition(newPosition, newLevelId);
    if (oldLevelId == newLevelId) return;
    // The level lists take items by shared pointer, so one is needed here; it also keeps the item
    // alive if the old list held the last other reference. The base call has already run when this
    // fails.
    auto self = std::static_pointer_cast<Item>(weak_from_this().lock());
    if (!self) {
        writeLogf(LogLevel::WARNING, "Item {} moved between levels without a shared owner", id);
        return;
    }
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    // Out of the old list first, so the item is never in two lists at once.
    if (oldLevelId != 0) {
        if (Level* old = game->getLevel(oldLevelId)) old->removeItem(self);
    }
    // Level id 0 stands for no level, so the item then leaves the old list without joining
    // another.
    if (newLevelId != 0) {
        if (Level* level = game->getLevel(newLevelId)) level->addItem(newPosition, self);
    }
}

// deserialize reads in this same order. Two bonuses and one own property make 15 + 6 + 3 = 24
// bytes. The kind's property values are not written, so a loaded item takes them from the current
// definition.
void Item::serialize(vorrak::serialization::FileOutputStream& stream) const {
    GameObject::serialize(stream);
    stream.writeNumbers(uint16_t(id), uint8_t(count), int16_t(durability), uint16_t(attributeBonuses.size()));
    for (AttributeModifier const& bonus : attributeBonuses) stream.writeNumbers(uint8_t(bonus.attribute), int16_t(bonus.value));
    stream.writeU16(static_cast<uint16_t>(properties.size()));
    for (ItemPropertyPair const& pair : properties) stream.writeNumbers(uint8_t(pair.key), int16_t(pair.value));
}

void Item::deserialize(FileInputStream& stream) {
    GameObject::deserialize(stream);
    id = stream.readU16();
    if (id == 0 || id > NUMBER_OF_ITEM_KINDS) stream.corrupt("item kind " + std::to_string(id));
    count = stream.readU8();
    if (count == 0) stream.corrupt("item stack of 0");
    durability = stream.readI16();
    // The flag is not in the record, so an item that is already low can warn once more after a
    // load.
    lowDurabilityWarned = false;

    // Each list holds one entry per attribute or key at most, so a longer list
    // is damage; it is refused before anything is allocated for it.
    uint16_t const n = stream.readU16();
    if (n > vorrak::items::NUMBER_OF_ATTRIBUTES) stream.corrupt("item with " + std::to_string(n) + " bonuses");
    // The item itself with its shared owner's block, the allocator's rounding,
    // the slot of the list that holds it (and that list's room to grow), and its
    // two lists: many times its 15-byte record.
    stream.holdMemory(sizeof(Item) + 64 + (n > 0 ? 32 + n * sizeof(AttributeModifier) : 0));
    attributeBonuses.clear();
    attributeBonuses.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint8_t const attribute = stream.readU8();
        int16_t const value = stream.readI16();
        // Lookups stop at the first match, so a second entry for an attribute would never take
        // effect; it is refused as damage.
        if (attribute >= vorrak::items::NUMBER_OF_ATTRIBUTES ||
            std::any_of(attributeBonuses.begin(), attributeBonuses.end(),
                        [&](AttributeModifier const& b) { return b.attribute == attribute; })) {
            stream.corrupt("item bonus of attribute " + std::to_string(attribute));
        }
        attributeBonuses.push_back({attribute, value});
    }
    uint16_t const m = stream.readU16();
    if (m > NUMBER_OF_ITEM_PROPERTIES) stream.corrupt("item with " + std::to_string(m) + " properties");
    stream.holdMemory(m > 0 ? 32 + m * sizeof(ItemPropertyPair) : 0);
    properties.clear();
    properties.reserve(m);
    for (size_t i = 0; i < m; ++i) {
        uint8_t const key = stream.readU8();
        int16_t const value = stream.readI16();
        if (key >= NUMBER_OF_ITEM_PROPERTIES ||
            std::any_of(properties.begin(), properties.end(), [&](ItemPropertyPair const& p) { return p.key == key; })) {
            stream.corrupt("item property " + std::to_string(key));
        }
        // The effect names a spell profile wherever the item is used or described.
        if (key == static_cast<uint8_t>(ItemProperty::EFFECT) && (value < 0 || value > vorrak::items::NUMBER_OF_SPELLS)) {
            stream.corrupt("item effect " + std::to_string(value));
        }
        properties.push_back({key, value});
    }
    // A single test at the end covers the reads above, down to the last property.
    if (stream.hasReadPastEnd()) stream.corrupt("item record cut short");
}
