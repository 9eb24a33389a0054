// The 318 item kinds: the enumerations that describe a kind, the kind record
// and the one global table of kinds, indexed by ItemID. The table is filled once
// at start-up (initializeItems, items/item_kinds.h) and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "creatures/perk_id.h"
#include "engine/enum_names.h"
#include "items/item_ids.h"
#include "items/item_links.h"

class Texture;

// Kinds are 1..318; 0 is no kind.
inline constexpr ItemID NUMBER_OF_ITEM_KINDS = 318;
inline constexpr std::size_t ITEM_DEFINITION_TABLE_SIZE = NUMBER_OF_ITEM_KINDS + 1;

// The category of a kind; the equippable ones are also the equipment slots.
// OTHER doubles as "any type" where a type is a filter or a random choice.
struct ItemType {
    enum Enum : uint8_t {
        LIGHT_SOURCE = 0, TOOL = 1, FOOD = 2, MELEE_WEAPON = 3, RANGED_WEAPON = 4, AMMO = 5,
        ARMOUR = 6, RING = 7, HELM = 8, CLOAK = 9, GLOVES = 10, AMULET = 11, BOOTS = 12,
        BELT = 13, SHIELD = 14, GEM = 15, MAGIC = 16, HERB = 17, OTHER = 18,
    };
    static constexpr std::size_t COUNT = 19;
    static constexpr vorrak::EnumNames<COUNT> names{
        "LIGHT_SOURCE, TOOL, FOOD, MELEE_WEAPON, RANGED_WEAPON, AMMO, ARMOUR, RING, HELM, CLOAK, "
        "GLOVES, AMULET, BOOTS, BELT, SHIELD, GEM, MAGIC, HERB, OTHER"};
    static_assert(names.valid());
};

// SPECIAL kinds are never found by chance and cost nothing (conjured things,
// the magic apple, coin piles, the phylactery).
enum class ItemRarity : uint8_t { MUNDANE = 0, UNCOMMON = 1, RARE = 2, LEGENDARY = 3, UNIQUE = 4, SPECIAL = 5 };
inline constexpr std::size_t NUMBER_OF_ITEM_RARITIES = 6;
inline constexpr vorrak::EnumNames<NUMBER_OF_ITEM_RARITIES> itemRarityNames{
    "MUNDANE, UNCOMMON, RARE, LEGENDARY, UNIQUE, SPECIAL"};
static_assert(itemRarityNames.valid());

// The numbered keys of a kind's (and an item's) property list. An absent key reads as 0.
enum class ItemProperty : uint8_t {
    RANDOM_ATTRIBUTE_BONUSES = 0,
    EFFECT = 1,
    MIN_SPELL_LEVEL = 2,
    MAX_SPELL_LEVEL = 3,
    NUTRITION = 4,
    HYDRATION = 5,
    VEGETARIAN_FOOD = 6,
    CONSUMED_ON_USE = 7,
    BREAK_CHANCE_ON_USE = 8,
    MAX_DURABILITY = 9,
    MIN_DURABILITY_COST = 10,
    MAX_DURABILITY_COST = 11,
    DESTROYED_AT_ZERO_DURABILITY = 12,
    WEAPON_CLASS = 13,
    UNIDENTIFIED = 14,
    EFFECT_POWER = 15,
    TWO_HANDED = 16,
    BURNS_WHEN_EQUIPPED = 17,
    AMMO_KIND = 18,
    REFILLABLE = 19,
    LORE_PERK = 20,
    MERCHANT_ID = 21,
    SHOW_EFFECT_ICON = 22,
    DAMAGE = 23,
    FINESSE = 24,
    CONJURED_TURNS = 25,
    ENCHANTMENT = 26,
    REPAIRABLE = 27,
};
inline constexpr std::size_t NUMBER_OF_ITEM_PROPERTIES = 28;

// LORE_PERK holds the perk an item teaches as its PerkID + 1 (0: none). In a
// kind's row the value PerkID::COUNT asks for a perk drawn when the item is made.
inline constexpr int16_t RANDOM_LORE_PERK = PerkID::COUNT;

// A weapon's brand. FLAMING is 0, so a brand is told apart by the presence of
// the ENCHANTMENT key, never by its value.
enum class WeaponEnchantment : uint8_t {
    FLAMING = 0, POISON = 1, FREEZING = 2, SHOCKING = 3, VAMPYRIC = 4, DEMON_SLAYER = 5,
    DRAGON_SLAYER = 6, GLOWING = 7, TRUE_STRIKE = 8, HOLY = 9, DEADLY = 10, ARCANE = 11,
};
// The number of a brand as a weapon's item property 26 holds it.
constexpr uint8_t brandNumber(WeaponEnchantment brand) { return static_cast<uint8_t>(brand); }
inline constexpr std::size_t NUMBER_OF_WEAPON_ENCHANTMENTS = 12;
inline constexpr vorrak::EnumNames<NUMBER_OF_WEAPON_ENCHANTMENTS> weaponEnchantmentNames{
    "FLAMING, POISON, FREEZING, SHOCKING, VAMPYRIC, DEMON_SLAYER, DRAGON_SLAYER, GLOWING, "
    "TRUE_STRIKE, HOLY, DEADLY, ARCANE"};
static_assert(weaponEnchantmentNames.valid());

// WEAPON_CLASS values: which weapon-mastery trait applies.
enum class WeaponClass : uint8_t { NONE = 0, SWORD = 1, AXE = 2, BLUNT = 3, POLEARM = 4 };

// AMMO_KIND values: a ranged weapon shoots ammunition of its own kind.
enum class AmmoKind : uint8_t { ARROWS = 0, BULLETS = 1 };

// One property of a kind or an item.
struct ItemPropertyPair {
    uint8_t key = 0;
    int16_t value = 0;
    constexpr bool operator==(ItemPropertyPair const&) const = default;
};

// DAMAGE packs a range into one value: low byte minimum, high byte maximum.
constexpr int16_t packDamage(uint8_t minimum, uint8_t maximum) {
    return static_cast<int16_t>(static_cast<uint16_t>(maximum * 256 + minimum));
}
constexpr uint8_t damageMinimum(int16_t damage) { return static_cast<uint16_t>(damage) & 0xff; }
constexpr uint8_t damageMaximum(int16_t damage) { return static_cast<uint16_t>(damage) >> 8; }

// One item kind. Every Item refers to its kind by number and falls back to the
// kind's values for whatever it does not hold itself.
class ItemDefinition {
public:
    using AttributeModifier = vorrak::items::AttributeModifier;
    using AttributeID = vorrak::items::AttributeID;
    using SoundID = vorrak::items::SoundID;

    ItemID getId() const { return id; }
    ItemType::Enum getType() const { return type; }
    ItemRarity getRarity() const { return rarity; }
    std::string const& getNameKey() const { return nameKey; }
    std::optional<SoundID> getHandlingSound() const { return handlingSound; }
    std::optional<SoundID> getUseSound() const { return useSound; }
    Texture* getTexture() const { return texture; }
    Texture* getEquippedTexture() const { return equippedTexture; }
    bool isStackable() const { return stackable; }
    uint16_t getWeight() const { return weight; }
    uint16_t getPrice() const { return price; }
    std::vector<AttributeModifier> const& getAttributeBonuses() const { return attributeBonuses; }
    std::vector<ItemPropertyPair> const& getProperties() const { return properties; }

    // The picture's path under the graphics folder ("items/..."), empty before init.
    std::string const& getSpritePath() const { return spritePath; }
    std::string const& getEquippedSpritePath() const { return equippedSpritePath; }

    // The translated name of nameKey in the current language.
    std::string getName() const;

    // The value of the first pair with that key; 0 when there is none.
    int16_t getProperty(ItemProperty key) const;
    bool hasProperty(ItemProperty key) const;
    // The bonus the kind gives to one attribute; 0 when it gives none.
    int16_t getAttributeBonus(AttributeID attribute) const;
    // The brand of a weapon kind: present when the kind carries ENCHANTMENT at all.
    std::optional<WeaponEnchantment> getEnchantment() const;

    // Building operations, used only while the table is filled at start-up.
    bool init(ItemID id, std::string const& nameKey, std::string const& spriteFile, SoundID handlingSound,
              uint16_t price, ItemType::Enum type, ItemRarity rarity, uint16_t weight, bool stackable);
    void addAttributeBonus(AttributeID attribute, int16_t value);
    void addProperty(ItemProperty key, int16_t value);
    void setDamage(uint8_t minimum, uint8_t maximum);
    void setUseSound(std::optional<SoundID> sound);
    // The picture drawn while the item sits in an equipment slot (path under "graphics").
    void setEquippedTexture(std::string const& path);

private:
    ItemID id = 0;
    ItemType::Enum type = ItemType::OTHER;
    ItemRarity rarity = ItemRarity::MUNDANE;
    std::string nameKey;
    std::optional<SoundID> handlingSound;
    std::optional<SoundID> useSound;
    Texture* texture = nullptr;
    Texture* equippedTexture = nullptr;
    bool stackable = false;
    uint16_t weight = 1;
    uint16_t price = 0;
    std::vector<AttributeModifier> attributeBonuses;
    std::vector<ItemPropertyPair> properties;
    std::string spritePath;
    std::string equippedSpritePath;
};

// The definition table: exactly 319 entries once start-up is over (entry 0 stays
// a default record). Written only by the main thread before the game thread
// starts; read-only, and so lock-free, afterwards.
extern std::vector<ItemDefinition> itemDefinitions;

// The entry at that index; callers pass only numbers 0..318.
ItemDefinition& getItemDefinition(ItemID id);

// The types whose kinds wear out and can be repaired.
constexpr bool isRepairableType(ItemType::Enum type) {
    return type == ItemType::MELEE_WEAPON || type == ItemType::ARMOUR || type == ItemType::GLOVES ||
           type == ItemType::BOOTS || type == ItemType::SHIELD;
}
