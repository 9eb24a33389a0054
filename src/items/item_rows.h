// The row types of the item kind tables (items/item_table_*.h) and the
// compile-time checks every table runs on itself. A row is plain constant data;
// the loader (item_kinds.cpp) turns each row into one filled ItemDefinition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "items/item_definition.h"
#include "items/item_links.h"

namespace vorrak::items::rows {

// A list of at most N entries that can be written as a braced list in a
// constant row; more than N entries fail to compile.
template <typename T, std::size_t N>
struct FixedList {
    std::array<T, N> entries{};
    std::size_t count = 0;

    constexpr FixedList() = default;
    constexpr FixedList(std::initializer_list<T> list) {
        for (T const& entry : list) entries[count++] = entry;
    }
    constexpr T const* begin() const { return entries.data(); }
    constexpr T const* end() const { return entries.data() + count; }
    constexpr std::size_t size() const { return count; }
};

// A kind's lists hold at most eight entries each.
inline constexpr std::size_t MAX_LIST_ENTRIES = 8;

struct Bonus {
    AttributeID attribute{};
    int16_t value = 0;
};
// A property written with its key alone is a flag and reads 1.
struct Prop {
    ItemProperty key{};
    int16_t value = 1;
    constexpr Prop() = default;
    constexpr Prop(ItemProperty key, int16_t value = 1) : key(key), value(value) {}
};
// The properties that name another table's value.
constexpr Prop effect(SpellID spell) { return {ItemProperty::EFFECT, static_cast<int16_t>(spell)}; }
constexpr Prop ammoKind(AmmoKind kind) { return {ItemProperty::AMMO_KIND, static_cast<int16_t>(kind)}; }

using Bonuses = FixedList<Bonus, MAX_LIST_ENTRIES>;
using Props = FixedList<Prop, MAX_LIST_ENTRIES>;

using A = AttributeID;
using P = ItemProperty;
using T = ItemType;

inline constexpr bool STACKS = true;
inline constexpr bool SINGLE = false;
inline constexpr std::optional<SoundID> NO_SOUND{};
inline constexpr std::optional<WeaponEnchantment> NO_BRAND{};

// Light sources, food, gems, ammunition, tools, magic items, herbs, coins.
// An empty sprite means the name + ".png"; sprites and equipped pictures are
// files under "items/".
struct KindRow {
    ItemID id = 0;
    std::string_view name;
    ItemType::Enum type = ItemType::OTHER;
    ItemRarity rarity = ItemRarity::MUNDANE;
    uint16_t price = 0;
    uint16_t weight = 0;
    bool stacks = false;
    SoundID sound = 0;
    std::optional<SoundID> useSound;
    Bonuses bonuses;
    Props props;
    std::string_view sprite;
    std::string_view equipped;

    constexpr KindRow(ItemID id, std::string_view name, ItemType::Enum type, ItemRarity rarity, uint16_t price,
                      uint16_t weight, bool stacks, SoundID sound, std::optional<SoundID> useSound, Bonuses bonuses,
                      Props props, std::string_view sprite = {}, std::string_view equipped = {})
        : id(id), name(name), type(type), rarity(rarity), price(price), weight(weight), stacks(stacks), sound(sound),
          useSound(useSound), bonuses(bonuses), props(props), sprite(sprite), equipped(equipped) {}
};

// How a melee weapon is held: one or two hands, F for finesse weapons.
enum class Grip : uint8_t { H1, H2, H1F, H2F };
constexpr bool isTwoHanded(Grip grip) { return grip == Grip::H2 || grip == Grip::H2F; }
constexpr bool isFinesse(Grip grip) { return grip == Grip::H1F || grip == Grip::H2F; }

// Melee weapons. Hit and crit are the MELEE_HIT_CHANCE and MELEE_CRITICAL_CHANCE
// bonuses (0 for none); `random` is RANDOM_ATTRIBUTE_BONUSES.
struct MeleeRow {
    ItemID id = 0;
    std::string_view name;
    ItemRarity rarity = ItemRarity::MUNDANE;
    uint16_t price = 0;
    uint16_t weight = 0;
    uint8_t minDamage = 0;
    uint8_t maxDamage = 0;
    int16_t durability = 0;
    WeaponClass weaponClass = WeaponClass::NONE;
    Grip grip = Grip::H1;
    uint8_t random = 0;
    std::optional<WeaponEnchantment> brand;
    SoundID sound = 0;
    int16_t hit = 0;
    int16_t crit = 0;
    Bonuses extra;
    std::string_view sprite;

    constexpr MeleeRow(ItemID id, std::string_view name, ItemRarity rarity, uint16_t price, uint16_t weight,
                       uint8_t minDamage, uint8_t maxDamage, int16_t durability, WeaponClass weaponClass, Grip grip,
                       uint8_t random, std::optional<WeaponEnchantment> brand, SoundID sound, int16_t hit,
                       int16_t crit, Bonuses extra, std::string_view sprite = {})
        : id(id), name(name), rarity(rarity), price(price), weight(weight), minDamage(minDamage),
          maxDamage(maxDamage), durability(durability), weaponClass(weaponClass), grip(grip), random(random),
          brand(brand), sound(sound), hit(hit), crit(crit), extra(extra), sprite(sprite) {}
};

// Bows, crossbows, slings and the musket: no durability.
struct RangedRow {
    ItemID id = 0;
    std::string_view name;
    ItemRarity rarity = ItemRarity::MUNDANE;
    uint16_t price = 0;
    uint16_t weight = 0;
    uint8_t minDamage = 0;
    uint8_t maxDamage = 0;
    AmmoKind ammo = AmmoKind::ARROWS;
    uint8_t random = 0;
    SoundID sound = 0;
    Bonuses bonuses;
    std::string_view sprite;

    constexpr RangedRow(ItemID id, std::string_view name, ItemRarity rarity, uint16_t price, uint16_t weight,
                        uint8_t minDamage, uint8_t maxDamage, AmmoKind ammo, uint8_t random, SoundID sound,
                        Bonuses bonuses, std::string_view sprite = {})
        : id(id), name(name), rarity(rarity), price(price), weight(weight), minDamage(minDamage),
          maxDamage(maxDamage), ammo(ammo), random(random), sound(sound), bonuses(bonuses), sprite(sprite) {}
};

// Belts, boots, armour, shields, helms, cloaks, rings, amulets, gloves.
// Durability 0 means the kind does not wear out.
struct WearableRow {
    ItemID id = 0;
    std::string_view name;
    ItemType::Enum type = ItemType::OTHER;
    ItemRarity rarity = ItemRarity::MUNDANE;
    uint16_t price = 0;
    uint16_t weight = 0;
    int16_t durability = 0;
    uint8_t random = 0;
    SoundID sound = 0;
    Bonuses bonuses;
    std::string_view sprite;

    constexpr WearableRow(ItemID id, std::string_view name, ItemType::Enum type, ItemRarity rarity, uint16_t price,
                          uint16_t weight, int16_t durability, uint8_t random, SoundID sound, Bonuses bonuses,
                          std::string_view sprite = {})
        : id(id), name(name), type(type), rarity(rarity), price(price), weight(weight), durability(durability),
          random(random), sound(sound), bonuses(bonuses), sprite(sprite) {}
};

// Name keys are "[ITEM_" + name + "]" and at most 40 characters long.
inline constexpr std::size_t MAX_NAME_KEY_LENGTH = 40;
constexpr std::size_t nameKeyLength(std::string_view name) { return name.size() + 7; }

constexpr bool isKeyName(std::string_view name) {
    if (name.empty() || nameKeyLength(name) > MAX_NAME_KEY_LENGTH) return false;
    for (char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

constexpr bool uniqueAttributes(Bonuses const& bonuses) {
    for (std::size_t i = 0; i < bonuses.size(); ++i) {
        if (bonuses.entries[i].value == 0) return false;
        for (std::size_t j = i + 1; j < bonuses.size(); ++j) {
            if (bonuses.entries[i].attribute == bonuses.entries[j].attribute) return false;
        }
    }
    return true;
}

constexpr bool uniqueKeys(Props const& props) {
    for (std::size_t i = 0; i < props.size(); ++i) {
        for (std::size_t j = i + 1; j < props.size(); ++j) {
            if (props.entries[i].key == props.entries[j].key) return false;
        }
    }
    return true;
}

// The checks every row type shares: the table covers first..last in order,
// each name forms a valid key, and no list names an attribute or key twice.
template <typename Row, std::size_t N>
constexpr bool rowsRunFrom(std::array<Row, N> const& rows, ItemID first, ItemID last) {
    if (N != static_cast<std::size_t>(last - first + 1)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].id != first + i || !isKeyName(rows[i].name)) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool kindRowsAreSound(std::array<KindRow, N> const& rows) {
    for (KindRow const& row : rows) {
        if (!uniqueAttributes(row.bonuses) || !uniqueKeys(row.props)) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool meleeRowsAreSound(std::array<MeleeRow, N> const& rows) {
    for (MeleeRow const& row : rows) {
        if (row.minDamage > row.maxDamage || row.durability <= 0) return false;
        if (!uniqueAttributes(row.extra)) return false;
        // Hit, crit and the extra bonuses share one list of at most eight.
        for (Bonus const& bonus : row.extra) {
            if (bonus.attribute == A::MELEE_HIT_CHANCE || bonus.attribute == A::MELEE_CRITICAL_CHANCE) return false;
        }
        if (row.extra.size() + (row.hit != 0) + (row.crit != 0) > MAX_LIST_ENTRIES) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool rangedRowsAreSound(std::array<RangedRow, N> const& rows) {
    for (RangedRow const& row : rows) {
        if (row.minDamage > row.maxDamage || !uniqueAttributes(row.bonuses)) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool wearableRowsAreSound(std::array<WearableRow, N> const& rows) {
    for (WearableRow const& row : rows) {
        if (!uniqueAttributes(row.bonuses) || row.durability < 0) return false;
        // Armour, helms, gloves, boots and shields wear out; the others never do.
        bool wearsOut = isRepairableType(row.type) || row.type == ItemType::HELM;
        if (wearsOut != (row.durability > 0)) return false;
    }
    return true;
}

}  // namespace vorrak::items::rows
