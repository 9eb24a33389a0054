// Turns the constant kind tables into the definition table and checks it.
#include "items/item_kinds.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/text_sources.h"
#include "items/item_rows.h"
#include "items/item_table_ammo.h"
#include "items/item_table_lights.h"
#include "items/item_table_magic.h"
#include "items/item_table_melee.h"
#include "items/item_table_provisions.h"
#include "items/item_table_ranged.h"
#include "items/item_table_wearables.h"

// Indexed by rarity, then type. It stays empty until initializeItems has run, and
// getRandomItemList hands out references into it, so a repeated load changes the lists that
// callers still hold.
RandomItemLists RandomItemTable;

namespace vorrak::items::rows {
namespace {

// The seven tables cover the kinds 1..318 back to back.
static_assert(lightRows.front().id == 1 && lightRows.back().id + 1 == provisionRows.front().id);
static_assert(provisionRows.back().id + 1 == meleeRows.front().id);
static_assert(meleeRows.back().id + 1 == rangedRows.front().id);
static_assert(rangedRows.back().id + 1 == ammoRows.front().id);
static_assert(ammoRows.back().id + 1 == wearableRows.front().id);
static_assert(wearableRows.back().id + 1 == magicRows.front().id);
// Ties the end of the last table to the constant: a kind appended there fails to compile until
// NUMBER_OF_ITEM_KINDS is raised with it.
static_assert(magicRows.back().id == NUMBER_OF_ITEM_KINDS);

// FOOD_BREAD becomes "[ITEM_FOOD_BREAD]", 17 characters, which matches nameKeyLength's 10 + 7.
std::string nameKeyOf(std::string_view name) { return "[ITEM_" + std::string(name) + "]"; }

// Gives the bare file name, so a row named CANDLE with no sprite yields "CANDLE.png". The "items/"
// folder is added by addPictures, not here.
std::string spriteOf(std::string_view name, std::string_view sprite) {
    return sprite.empty() ? std::string(name) + ".png" : std::string(sprite);
}

void addBonuses(ItemDefinition& kind, Bonuses const& bonuses) {
    for (Bonus const& bonus : bonuses) kind.addAttributeBonus(bonus.attribute, bonus.value);
}

// One overload per row type, picked by fillAll through the type of the table's rows. Each calls
// init first and leaves the rest of the row unapplied when init returns false.
void fill(ItemDefinition& kind, KindRow const& row) {
    if (!kind.init(row.id, nameKeyOf(row.name), spriteOf(row.name, row.sprite), row.sound, row.price, row.type,
                   row.rarity, row.weight, row.stacks)) {
        return;
    }
    addBonuses(kind, row.bonuses);
    for (Prop const& prop : row.props) kind.addProperty(prop.key, prop.value);
    kind.setUseSound(row.useSound);
    if (!row.equipped.empty()) kind.setEquippedTexture("items/" + std::string(row.equipped));
}

void fill(ItemDefinition& kind, MeleeRow const& row) {
    if (!kind.init(row.id, nameKeyOf(row.name), spriteOf(row.name, row.sprite), row.sound, row.price,
                   ItemType::MELEE_WEAPON, row.rarity, row.weight, false)) {
        return;
    }
    // Zero means no bonus and is not added, so it takes no place in the list of at most eight that
    // hit, crit and the extra bonuses share.
    if (row.hit != 0) kind.addAttributeBonus(AttributeID::MELEE_HIT_CHANCE, row.hit);
    if (row.crit != 0) kind.addAttributeBonus(AttributeID::MELEE_CRITICAL_CHANCE, row.crit);
    addBonuses(kind, row.extra);
    kind.setDamage(row.minDamage, row.maxDamage);
    // Set without a test, unlike for wearables, because meleeRowsAreSound rejects a durability of
    // 0 or less.
    kind.addProperty(ItemProperty::MAX_DURABILITY, row.durability);
    kind.addProperty(ItemProperty::WEAPON_CLASS, static_cast<int16_t>(row.weaponClass));
    if (isTwoHanded(row.grip)) kind.addProperty(ItemProperty::TWO_HANDED, 1);
    if (isFinesse(row.grip)) kind.addProperty(ItemProperty::FINESSE, 1);
    if (row.random > 0) kind.addProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, row.random);
    // The optional itself is tested, not its value, so an enchantment numbered 0 would still be
    // stored.
    if (row.brand) kind.addProperty(ItemProperty::ENCHANTMENT, static_cast<int16_t>(*row.brand));
}

void fill(ItemDefinition& kind, RangedRow const& row) {
    if (!kind.init(row.id, nameKeyOf(row.name), spriteOf(row.name, row.sprite), row.sound, row.price,
                   ItemType::RANGED_WEAPON, row.rarity, row.weight, false)) {
        return;
    }
    addBonuses(kind, row.bonuses);
    kind.setDamage(row.minDamage, row.maxDamage);
    kind.addProperty(ItemProperty::AMMO_KIND, static_cast<int16_t>(row.ammo));
    if (row.random > 0) kind.addProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, row.random);
}

void fill(ItemDefinition& kind, WearableRow const& row) {
    if (!kind.init(row.id, nameKeyOf(row.name), spriteOf(row.name, row.sprite), row.sound, row.price, row.type,
                   row.rarity, row.weight, false)) {
        return;
    }
    addBonuses(kind, row.bonuses);
    // A kind that does not wear out gets no MAX_DURABILITY at all, which puts it under the
    // zero-durability checks in checkItemDefinitions.
    if (row.durability > 0) kind.addProperty(ItemProperty::MAX_DURABILITY, row.durability);
    if (row.random > 0) kind.addProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, row.random);
}

template <typename Rows>
void addPictures(std::vector<std::string>& paths, Rows const& rows) {
    for (auto const& row : rows) paths.push_back("items/" + spriteOf(row.name, row.sprite));
}

template <typename Rows>
void fillAll(std::vector<ItemDefinition>& table, Rows const& rows) {
    // The row's id is the index and is not checked here, so the table must already have its full
    // size; initializeItems assigns that before the first call.
    for (auto const& row : rows) fill(table[row.id], row);
}

}  // namespace
}  // namespace vorrak::items::rows

void lookUpItemNames() {
    // The second bound lets this run on an empty or shorter table. The names are discarded because
    // only the lookup itself is wanted.
    for (ItemID id = 1; id <= NUMBER_OF_ITEM_KINDS && id < itemDefinitions.size(); ++id) {
        (void)itemDefinitions[id].getName();
    }
}

std::vector<std::string> itemPicturePaths() {
    using namespace vorrak::items::rows;
    std::vector<std::string> paths;
    addPictures(paths, lightRows);
    addPictures(paths, provisionRows);
    addPictures(paths, meleeRows);
    addPictures(paths, rangedRows);
    addPictures(paths, ammoRows);
    addPictures(paths, wearableRows);
    addPictures(paths, magicRows);
    // Pictures shown while equipped are taken from the light rows alone, and follow all the
    // sprites.
    for (KindRow const& row : lightRows) {
        if (!row.equipped.empty()) paths.push_back("items/" + std::string(row.equipped));
    }
    std::vector<std::string> unique;
    for (std::string& path : paths) {
        // A linear search instead of a sort keeps the paths in order of first appearance. The path
        // is moved only after the comparison has read it.
        if (std::find(unique.begin(), unique.end(), path) == unique.end()) unique.push_back(std::move(path));
    }
    return unique;
}

std::vector<ItemID> const& getRandomItemList(ItemRarity rarity, ItemType::Enum type) {
    // Static, so the reference returned for an out-of-range rarity or type stays valid after the
    // call.
    static std::vector<ItemID> const none;
    auto r = static_cast<std::size_t>(rarity);
    auto t = static_cast<std::size_t>(type);
    if (r >= NUMBER_OF_ITEM_RARITIES || t >= ItemType::COUNT) return none;
    return RandomItemTable[r][t];
}

void checkItemDefinitions(std::vector<ItemDefinition> const& table, RandomItemLists& lists) {
    // An empty table gives 0 and the loop does not run; without that case, size() - 1 would wrap
    // to a huge number. A full table of 319 entries gives 318.
    std::size_t last = std::min<std::size_t>(NUMBER_OF_ITEM_KINDS, table.empty() ? 0 : table.size() - 1);
    for (std::size_t i = 1; i <= last; ++i) {
        ItemDefinition const& kind = table[i];
        bool filled = kind.getId() == i;
        // An unfilled entry is reported but not skipped, so the durability checks below still run
        // on it. Reading entry i - 1 is in range because i starts at 1.
        if (!filled) {
            writeLogf(LogLevel::ERROR, "Item with ID {} not initialized! (is {})\nPrevious ID: '{}'", i, kind.getId(),
                      table[i - 1].getNameKey());
        }
        std::string const& key = kind.getNameKey();
        if (kind.getProperty(ItemProperty::MAX_DURABILITY) == 0) {
            if (kind.getProperty(ItemProperty::MAX_DURABILITY_COST) > 0) {
                writeLogf(LogLevel::WARNING,
                          "Suspicious item initialization: {} costs durability but has no max durability.", key);
            }
            if (kind.getProperty(ItemProperty::REPAIRABLE) != 0) {
                writeLogf(LogLevel::WARNING,
                          "Suspicious item initialization: {} is repairable but has no max durability.", key);
            }
            if (kind.getProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY) != 0) {
                writeLogf(LogLevel::WARNING,
                          "Suspicious item initialization: {} is destroyed when at 0 durability but has no max "
                          "durability.",
                          key);
            }
        }
        // Stands outside the zero-durability block, so it applies to kinds with and without a
        // maximum durability.
        if (kind.getProperty(ItemProperty::MAX_DURABILITY_COST) < kind.getProperty(ItemProperty::MIN_DURABILITY_COST)) {
            writeLogf(LogLevel::WARNING,
                      "Suspicious item initialization: {} has more minimum than maximum durability cost.", key);
        }
        // An unfilled entry would be drawn as kind 0, an item of no kind.
        if (filled) {
            // Appends without clearing, so the caller must pass empty lists. Because i rises, each
            // list ends up in ascending id order.
            lists[static_cast<std::size_t>(kind.getRarity())][static_cast<std::size_t>(kind.getType())].push_back(
                kind.getId());
        }
    }
}

void initializeItems() {
    using namespace vorrak::items::rows;
    writeLog(LogLevel::INFO, "Initializing items...");
    // A table left from an earlier run of the loader is replaced as a whole, so
    // every entry starts as the default record.
    itemDefinitions.assign(ITEM_DEFINITION_TABLE_SIZE, ItemDefinition{});
    // The order of the seven calls does not matter, as each row writes only the entry of its own
    // id.
    fillAll(itemDefinitions, lightRows);
    fillAll(itemDefinitions, provisionRows);
    fillAll(itemDefinitions, meleeRows);
    fillAll(itemDefinitions, rangedRows);
    fillAll(itemDefinitions, ammoRows);
    fillAll(itemDefinitions, wearableRows);
    fillAll(itemDefinitions, magicRows);
    // The lists are rebuilt rather than appended to, so a second call never
    // files a kind twice (which would double its chance to be drawn).
    for (auto& byType : RandomItemTable) {
        for (auto& list : byType) list.clear();
    }
    // Must follow all seven fills: a table filled later would have its kinds reported as not
    // initialized and left out of the random lists.
    checkItemDefinitions(itemDefinitions, RandomItemTable);
    // After every language load, the names of all kinds are looked up once, so
    // that a missing one is reported then and not when first shown.
    vorrak::text_sources::setKeyCheck(vorrak::text_sources::KeyCheck::ITEMS, lookUpItemNames);
}
