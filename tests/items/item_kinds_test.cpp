// The item kinds as loaded at start-up: the fixed rows and sets the game's
// rules rely on, one walk over every kind, and the English names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ability/spell_id.h"
#include "engine/loading_steps.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "items/item_definition.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "support/test_support.h"

using vorrak::items::AttributeID;
using Rarity = ItemRarity;

namespace {

// "52-55, 73-77, 85" -> 52, 53, 54, 55, 73, ..., 85
std::vector<ItemID> ids(std::string const& text) {
    // Splits the text at commas and expands each part, keeping the order and any repeats. "52-55"
    // has its dash at index 2, giving first 52 and last 55. std::stoi skips the blank that follows
    // a comma. A leading minus would be taken for the dash of a range, so ids must not be
    // negative.
    std::vector<ItemID> out;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        auto dash = part.find('-');
        int first = std::stoi(part.substr(0, dash));
        // Without a dash find returns npos, the substr above has then taken the whole part, and
        // last equals first: "85" yields the single id 85.
        int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int id = first; id <= last; ++id) out.push_back(static_cast<ItemID>(id));
    }
    return out;
}

// Takes the same range text as ids, but the order and repeats in the text no longer matter.
std::set<ItemID> idSet(std::string const& text) {
    auto list = ids(text);
    return {list.begin(), list.end()};
}

ItemDefinition const& kind(ItemID id) { return getItemDefinition(id); }

// A kind without the key reads 0, the same as one that stores 0. Tests that must tell the two
// apart ask hasProperty or go through kindsWith.
int16_t prop(ItemID id, ItemProperty key) { return kind(id).getProperty(key); }
int16_t bonus(ItemID id, AttributeID attribute) { return kind(id).getAttributeBonus(attribute); }

std::vector<ItemID> allKinds() {
    std::vector<ItemID> out;
    // Starts at 1 because entry 0 is the record of no kind, and includes NUMBER_OF_ITEM_KINDS
    // itself, which is the id of the last row.
    for (ItemID id = 1; id <= NUMBER_OF_ITEM_KINDS; ++id) out.push_back(id);
    return out;
}

// Reads the type from the records and not from the random lists, so kinds of all rarities are
// included, in ascending order of id.
std::vector<ItemID> kindsOfType(ItemType::Enum type) {
    std::vector<ItemID> out;
    for (ItemID id : allKinds()) {
        if (kind(id).getType() == type) out.push_back(id);
    }
    return out;
}

std::set<ItemID> kindsWith(ItemProperty key, int16_t value) {
    std::set<ItemID> out;
    for (ItemID id : allKinds()) {
        // Both conditions are needed. Without hasProperty a search for value 0 would return each
        // kind that lacks the key: gems have no properties at all, yet they would count as
        // WEAPON_CLASS 0.
        if (kind(id).hasProperty(key) && prop(id, key) == value) out.insert(id);
    }
    return out;
}

// Loads the real item table once for the whole suite and keeps the log lines of that load for the
// first test. The other tests work on the global table this leaves behind; one reloads it and one
// loads the language texts, and both leave it filled for the tests after them.
class ItemKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to exist before initializeItems runs, otherwise the lines of the load would not be
        // captured.
        vorrak::testing::LogCapture capture;
        initializeItems();
        loaderLog().clear();  // the last run's lines, when the suite runs again in one process
        for (auto const& line : capture.lines()) {
            // The registry reports the sprites that are not installed; that is not the loader's concern.
            if (line.text.rfind("File does not exist", 0) != 0) loaderLog().push_back(line.text);
        }
    }
    // The static inside the function outlives SetUpTestSuite, where the capture ends, and the
    // fixture object that is made anew for each test.
    static std::vector<std::string>& loaderLog() {
        static std::vector<std::string> lines;
        return lines;
    }
};

TEST_F(ItemKinds, LoaderFillsExactlyTheTableAndReportsNothing) {
    // One record a row, each at its own id, and the empty kind 0 before them.
    ASSERT_EQ(itemDefinitions.size(), ITEM_DEFINITION_TABLE_SIZE);
    // The size check above is an ASSERT because a short table makes a missing id read entry 0,
    // which would fail here once for each missing row.
    for (ItemID id : allKinds()) {
        EXPECT_EQ(kind(id).getId(), id);
        EXPECT_TRUE(kind(id).getNameKey().starts_with("[ITEM_")) << "item row " << id << ": " << kind(id).getNameKey();
    }
    // An exact comparison: any further line of the load fails it, except those about files that do
    // not exist, which the fixture has filtered out.
    EXPECT_EQ(loaderLog(), std::vector<std::string>{"Initializing items..."});
    EXPECT_EQ(kind(0).getId(), 0);
    EXPECT_EQ(kind(0).getNameKey(), "");
}

TEST_F(ItemKinds, ReloadingRebuildsTheRandomListsInsteadOfDoublingThem) {
    // The fixture has already loaded the table, so this is a repeated load. Lists that were
    // appended to and not rebuilt would hold each kind twice, and the sum below would come out at
    // double the number of kinds.
    initializeItems();
    EXPECT_EQ(itemDefinitions.size(), ITEM_DEFINITION_TABLE_SIZE);
    std::size_t filed = 0;
    for (auto const& byType : RandomItemTable) {
        for (auto const& list : byType) filed += list.size();
    }
    EXPECT_EQ(filed, std::size_t{NUMBER_OF_ITEM_KINDS}) << "every kind filed once";
}

// Walks every kind and checks what must hold for all of them.
TEST_F(ItemKinds, EveryKindIsCompleteAndConsistent) {
    // A set keeps each path once, so its size after the walk is the number of different pictures.
    std::set<std::string> sprites;
    for (ItemID id : allKinds()) {
        ItemDefinition const& k = kind(id);
        SCOPED_TRACE(k.getNameKey());
        EXPECT_EQ(k.getId(), id);
        // 8 is the shortest possible key: the six characters of "[ITEM_", one letter and the
        // closing bracket. It is an ASSERT so that back() below is not called on an empty string.
        ASSERT_GE(k.getNameKey().size(), 8u);
        EXPECT_EQ(k.getNameKey().rfind("[ITEM_", 0), 0u);
        EXPECT_EQ(k.getNameKey().back(), ']');
        EXPECT_LE(k.getNameKey().size(), 40u);
        EXPECT_EQ(k.getSpritePath().rfind("items/", 0), 0u);
        EXPECT_EQ(k.getSpritePath().substr(k.getSpritePath().size() - 4), ".png");
        sprites.insert(k.getSpritePath());
        ASSERT_NE(k.getTexture(), nullptr);
        // The record must point to the texture the registry holds under the same path, not to a
        // copy of its own.
        EXPECT_EQ(k.getTexture(), ResourceManager::getTexture(ResourceManager::getTextureID(k.getSpritePath())));
        // Only ids 1 to 5 have a second picture for the equipped state. Kind 6 burns when equipped
        // too but has none, so its equipped texture must be null.
        EXPECT_EQ(k.getEquippedTexture() != nullptr, id <= 5);
        // Asserted because the next check dereferences the sound.
        ASSERT_TRUE(k.getHandlingSound());
        EXPECT_TRUE(*k.getHandlingSound() == SOUND_PAGE_FLIP ||
                    (*k.getHandlingSound() >= SOUND_ARROWS && *k.getHandlingSound() <= SOUND_WOOD));
        // Eight is the ceiling for properties and for bonuses alike; kind 139 reaches it with its
        // bonuses.
        EXPECT_LE(k.getProperties().size(), 8u);
        EXPECT_LE(k.getAttributeBonuses().size(), 8u);
        std::set<uint8_t> keys;
        for (auto const& pair : k.getProperties()) {
            // insert reports false in second when the key was there already. A repeat would do
            // harm unnoticed, since getProperty reads the first pair and the later value would
            // never show.
            EXPECT_TRUE(keys.insert(pair.key).second) << "key " << int(pair.key) << " twice";
            EXPECT_LT(pair.key, NUMBER_OF_ITEM_PROPERTIES);
        }
        std::set<uint8_t> attributes;
        for (auto const& b : k.getAttributeBonuses()) {
            EXPECT_TRUE(attributes.insert(b.attribute).second);
            EXPECT_LT(b.attribute, vorrak::items::NUMBER_OF_ATTRIBUTES);
            EXPECT_NE(b.attribute, 9) << "attribute 9 is no attribute";
            // A stored zero would say nothing new, because getAttributeBonus already returns 0 for
            // an attribute that is not listed.
            EXPECT_NE(b.value, 0);
        }
        if (k.hasProperty(ItemProperty::EFFECT)) {
            // The property holds a spell number, so it has to stay below the number of spells.
            EXPECT_LT(prop(id, ItemProperty::EFFECT), vorrak::ability::SpellID::COUNT);
        }
        // The four ids are the durable tools. The type TOOL does not make a kind repairable by
        // itself, so their rows must set the property, and no other kind outside the repairable
        // types may have it.
        EXPECT_EQ(prop(id, ItemProperty::REPAIRABLE) != 0, isRepairableType(k.getType()) || idSet("308, 310-312").count(id));
        // SPECIAL kinds cost nothing; everything found by chance has a price and a weight.
        if (k.getRarity() == Rarity::SPECIAL) {
            EXPECT_EQ(k.getPrice(), 0);
        } else {
            EXPECT_GT(k.getPrice(), 0);
            EXPECT_GT(k.getWeight(), 0);
        }
    }
    // Only kind 205 borrows another kind's picture (204's) among the different names.
    EXPECT_EQ(sprites.size(), 317u);
    EXPECT_EQ(kind(204).getSpritePath(), "items/ARMOUR_ROBE_FIRE.png");
    EXPECT_EQ(kind(205).getSpritePath(), "items/ARMOUR_ROBE_FIRE.png");
    EXPECT_EQ(kind(204).getTexture(), kind(205).getTexture());
}

TEST_F(ItemKinds, PictureListNamesEveryLoadedPictureOnce) {
    // A vector with a search before each push, and not a set, because order is part of the check:
    // the pictures come in the order of the kinds that first use them, followed by the equipped
    // ones.
    std::vector<std::string> expected;
    for (ItemID id : allKinds()) {
        if (std::find(expected.begin(), expected.end(), kind(id).getSpritePath()) == expected.end()) {
            expected.push_back(kind(id).getSpritePath());
        }
    }
    for (ItemID id : ids("1-5")) expected.push_back(kind(id).getEquippedSpritePath());
    EXPECT_EQ(itemPicturePaths(), expected);
    // 317 different pictures of the kinds and 5 equipped ones. Kind 205 adds nothing, because its
    // picture is already there from 204.
    EXPECT_EQ(expected.size(), 322u);
}

// The kinds of each rarity and type, ascending, as random creation draws them.
TEST_F(ItemKinds, RandomListsHoldTheKindsByRarityAndType) {
    EXPECT_EQ(getRandomItemList(Rarity::MUNDANE, ItemType::LIGHT_SOURCE), ids("1-3"));
    EXPECT_EQ(getRandomItemList(Rarity::UNCOMMON, ItemType::GEM), ids("31-42"));
    EXPECT_EQ(getRandomItemList(Rarity::SPECIAL, ItemType::OTHER), ids("282-285"));
    EXPECT_EQ(getRandomItemList(Rarity::RARE, ItemType::RING), ids("254-256, 258"));
    EXPECT_EQ(getRandomItemList(Rarity::LEGENDARY, ItemType::RING), ids("257, 259"));
    EXPECT_TRUE(getRandomItemList(Rarity::MUNDANE, ItemType::RING).empty());
    EXPECT_TRUE(getRandomItemList(Rarity::UNCOMMON, ItemType::RING).empty());
    EXPECT_EQ(getRandomItemList(Rarity::SPECIAL, ItemType::MELEE_WEAPON), ids("111-115"));
    EXPECT_EQ(getRandomItemList(Rarity::MUNDANE, ItemType::MAGIC), ids("30, 295, 296"));
    EXPECT_EQ(getRandomItemList(Rarity::MUNDANE, ItemType::HERB), ids("316-318"));
    EXPECT_EQ(getRandomItemList(Rarity::UNIQUE, ItemType::RANGED_WEAPON), ids("146, 155, 157"));
    // The table of sizes below has six rows and nineteen columns counted from 0, so rarity 6 and
    // type 19 lie just past its ends. Such a request must give an empty list and not read beyond
    // the table.
    EXPECT_TRUE(getRandomItemList(static_cast<Rarity>(6), ItemType::TOOL).empty());
    EXPECT_TRUE(getRandomItemList(Rarity::MUNDANE, static_cast<ItemType::Enum>(19)).empty());

    // The size of every list, rarity by rarity, in type order.
    std::array<std::array<size_t, ItemType::COUNT>, NUMBER_OF_ITEM_RARITIES> sizes{{
        {3, 7, 20, 25, 5, 3, 6, 0, 2, 1, 2, 0, 2, 1, 4, 0, 3, 3, 0},
        {1, 2, 0, 18, 5, 10, 10, 0, 11, 2, 5, 0, 3, 1, 5, 12, 4, 0, 0},
        {2, 2, 0, 30, 4, 0, 7, 4, 2, 3, 2, 9, 1, 2, 2, 0, 8, 0, 0},
        {0, 0, 0, 5, 0, 0, 4, 2, 1, 1, 0, 2, 0, 1, 1, 0, 3, 0, 0},
        {2, 0, 0, 14, 3, 0, 1, 0, 5, 0, 0, 2, 1, 1, 0, 0, 2, 0, 0},
        {0, 0, 1, 5, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4},
    }};
    for (size_t r = 0; r < NUMBER_OF_ITEM_RARITIES; ++r) {
        for (size_t t = 0; t < ItemType::COUNT; ++t) {
            auto const& list = RandomItemTable[r][t];
            // The expected sizes add up to 318, one for each kind. A kind that is added, or moves
            // to another rarity or type, needs its count changed here as well.
            EXPECT_EQ(list.size(), sizes[r][t]) << itemRarityNames[r] << " " << ItemType::names[t];
            // is_sorted accepts equal neighbours, so an id filed twice would show in the size
            // above and not here.
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        }
    }
}

TEST_F(ItemKinds, SharedNamesDifferOnlyInPictureAndNumbers) {
    std::set<std::string> ringPictures;
    std::set<Texture*> ringTextures;
    for (ItemID id : ids("254-259")) {
        EXPECT_EQ(kind(id).getNameKey(), "[ITEM_MAGIC_RING]");
        EXPECT_EQ(kind(id).getWeight(), 20);
        EXPECT_TRUE(kind(id).getAttributeBonuses().empty());
        // With one name for all six rings, price follows rarity: the four rare ones cost 150, the
        // legendary 257 and 259 cost 400.
        EXPECT_EQ(kind(id).getPrice(), kind(id).getRarity() == Rarity::RARE ? 150 : 400);
        ringPictures.insert(kind(id).getSpritePath());
        ringTextures.insert(kind(id).getTexture());
    }
    // Paths and textures are counted separately, because two different paths could still end up at
    // the same loaded texture.
    EXPECT_EQ(ringPictures.size(), 6u);
    EXPECT_EQ(ringTextures.size(), 6u);
    for (ItemID id : ids("260-261")) EXPECT_EQ(kind(id).getNameKey(), "[ITEM_MAGIC_NECKLACE]");
    for (ItemID id : ids("248-250")) EXPECT_EQ(kind(id).getNameKey(), "[ITEM_ENCHANTED_CLOAK]");
    for (ItemID id : ids("172-174")) EXPECT_EQ(kind(id).getNameKey(), "[ITEM_BELT_MAGIC]");

    // Apart from those, no two kinds share a name, and no two weapons or wearables
    // are the same item in all but name (gems and coin piles may be).
    std::map<std::string, ItemID> byName;
    // The key holds type, rarity, price, weight, bonuses and properties, but neither name nor
    // picture. Two kinds that differ only in those collide here and are reported.
    std::map<std::tuple<int, int, int, int, std::vector<std::pair<int, int>>, std::vector<std::pair<int, int>>>, ItemID> byNumbers;
    for (ItemID id : allKinds()) {
        ItemDefinition const& k = kind(id);
        // emplace keeps an existing entry and returns false for fresh, so the first kind stands
        // for its name. Later kinds with that name, such as rings 255 to 259, skip the comparison
        // of numbers.
        auto [it, fresh] = byName.emplace(k.getNameKey(), id);
        // The wearables are taken as one run of enumeration values from ARMOUR to SHIELD, so a
        // type inserted between those two is held to this rule as well.
        bool designed = k.getType() == ItemType::MELEE_WEAPON || k.getType() == ItemType::RANGED_WEAPON ||
                        (k.getType() >= ItemType::ARMOUR && k.getType() <= ItemType::SHIELD);
        if (!fresh || !designed) continue;
        std::vector<std::pair<int, int>> bonuses, properties;
        for (auto const& b : k.getAttributeBonuses()) bonuses.emplace_back(b.attribute, b.value);
        for (auto const& p : k.getProperties()) properties.emplace_back(p.key, p.value);
        // Sorting makes two rows equal when they list the same pairs in a different order.
        std::sort(bonuses.begin(), bonuses.end());
        std::sort(properties.begin(), properties.end());
        auto numbers = std::make_tuple(int(k.getType()), int(k.getRarity()), int(k.getPrice()), int(k.getWeight()),
                                       bonuses, properties);
        // On a collision other points to the entry of the earlier kind, which lets the message
        // name both ids.
        auto [other, distinct] = byNumbers.emplace(numbers, id);
        EXPECT_TRUE(distinct) << "kinds " << other->second << " and " << id << " differ only in name";
    }
    // Five of the six rings, one of the two necklaces, two of the three cloaks and two of the
    // three belts repeat a name. That makes ten repeats, and 318 - 10 = 308.
    EXPECT_EQ(byName.size(), 308u);
}

// Full rows: light sources, tools, food, crystal, gems, ammunition, magic items, herbs.
// The code names kinds only through items/item_ids.h: every name there is its
// kind's row (the row's name is the text key without "ITEM_"; a row whose name
// other rows share is named by it and what sets it apart, MAGIC_RING_GOLD), and
// no kind has two names, so a name copied with a wrong number fails here.
TEST_F(ItemKinds, EveryNamedKindIsItsRow) {
    // The header is read as text because the names of constants are not available to a running
    // program. The path starts at the source folder, so the test does not depend on the working
    // directory.
    std::ifstream in(std::filesystem::path(VORRAK_SOURCE_DIR) / "src/items/item_ids.h");
    std::string const header{std::istreambuf_iterator<char>(in), {}};
    // Matches this exact shape only: single blanks and a plain decimal number. A constant written
    // in another form is passed over and not checked.
    std::regex const declaration(R"(static constexpr ItemID (\w+) = (\d+);)");
    std::map<int, std::string> named;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
        int const id = std::stoi((*it)[2]);
        std::string const name = (*it)[1];
        // When a second name has the same number, emplace leaves the first one in place, so
        // named[id] in the message still shows the earlier name.
        EXPECT_TRUE(named.emplace(id, name).second) << name << " and " << named[id] << " both name " << id;
        // Checked before the lookup, because an id past the table would read entry 0 and give a
        // misleading key.
        ASSERT_TRUE(id >= 1 && id <= NUMBER_OF_ITEM_KINDS) << name;
        std::string const key = kind(ItemID(id)).getNameKey();
        // The ordinary case: CANDLE fits "[ITEM_CANDLE]" and needs no further check.
        if (key == "[ITEM_" + name + "]") continue;
        // Cuts off the six characters of "[ITEM_" and the closing bracket, seven in all:
        // "[ITEM_MAGIC_RING]" has 17 characters and leaves the ten of MAGIC_RING.
        std::string const rowName = key.substr(6, key.size() - 7);
        // A longer name is accepted only when more than one row has this key. MAGIC_RING_GOLD
        // passes because the rings share theirs and the name starts with "MAGIC_RING_"; for a key
        // used once the same form would fail.
        bool const shared = std::count_if(itemDefinitions.begin(), itemDefinitions.end(), [&](auto const& row) {
                                return row.getNameKey() == key;
                            }) > 1;
        EXPECT_TRUE(shared && name.rfind(rowName + "_", 0) == 0) << name << " = " << id << " is the row " << key;
    }
    // Without this the test would pass when the header cannot be opened or no declaration matches,
    // since the loop would then check nothing.
    EXPECT_FALSE(named.empty());
    EXPECT_EQ(kind(ItemKind::SPELL_SCROLL).getNameKey(), "[ITEM_SPELL_SCROLL]") << "the header is the one the code uses";
}

TEST_F(ItemKinds, FixedRowsHoldTheirNumbers) {
    struct Row {
        ItemID id;
        char const* key;
        ItemType::Enum type;
        Rarity rarity;
        uint16_t price, weight;
    };
    Row const rows[] = {
        {1, "[ITEM_CANDLE]", ItemType::LIGHT_SOURCE, Rarity::MUNDANE, 2, 25},
        {4, "[ITEM_LIGHT_LAMP_OF_WARNING]", ItemType::LIGHT_SOURCE, Rarity::RARE, 150, 200},
        {6, "[ITEM_LIGHT_STAR_FRAGMENT]", ItemType::LIGHT_SOURCE, Rarity::RARE, 400, 300},
        {8, "[ITEM_LIGHT_ORB_OF_MAGIC]", ItemType::LIGHT_SOURCE, Rarity::UNIQUE, 700, 400},
        {13, "[ITEM_FOOD_MAGIC_APPLE]", ItemType::FOOD, Rarity::SPECIAL, 0, 100},
        {27, "[ITEM_FOOD_SCHNAPPS]", ItemType::FOOD, Rarity::MUNDANE, 16, 250},
        {30, "[ITEM_CRYSTAL_BLUE]", ItemType::MAGIC, Rarity::MUNDANE, 10, 100},
        {167, "[ITEM_AMMO_BULLET_STEEL]", ItemType::AMMO, Rarity::MUNDANE, 2, 15},
        {168, "[ITEM_AMMO_BULLET_EXPLOSIVE]", ItemType::AMMO, Rarity::UNCOMMON, 7, 10},
        {285, "[ITEM_PHYLACTERY]", ItemType::OTHER, Rarity::SPECIAL, 0, 0},
        {294, "[ITEM_MAGIC_STAFF_ANCIENT]", ItemType::MAGIC, Rarity::LEGENDARY, 1000, 400},
        {299, "[ITEM_MAGIC_HEAD_OF_MEDUSA]", ItemType::MAGIC, Rarity::LEGENDARY, 450, 1000},
        {303, "[ITEM_MAGIC_EYE_OF_UDJAT]", ItemType::MAGIC, Rarity::RARE, 2000, 100},
        {308, "[ITEM_TOOL_PICKAXE]", ItemType::TOOL, Rarity::MUNDANE, 15, 1000},
        {312, "[ITEM_TOOL_TRAP_TOOL_KIT]", ItemType::TOOL, Rarity::UNCOMMON, 100, 600},
        {315, "[ITEM_TOOL_WATERSKIN]", ItemType::TOOL, Rarity::MUNDANE, 10, 500},
        {317, "[ITEM_MUSHROOM]", ItemType::HERB, Rarity::MUNDANE, 5, 15},
    };
    for (Row const& row : rows) {
        ItemDefinition const& k = kind(row.id);
        EXPECT_EQ(k.getNameKey(), row.key);
        EXPECT_EQ(k.getType(), row.type) << row.key;
        EXPECT_EQ(k.getRarity(), row.rarity) << row.key;
        EXPECT_EQ(k.getPrice(), row.price) << row.key;
        EXPECT_EQ(k.getWeight(), row.weight) << row.key;
    }

    // Light: level, durability, and how each one ends.
    std::map<ItemID, std::tuple<int, int, bool, bool>> lights{
        {1, {3, 75, true, false}},   {2, {5, 100, true, false}},  {3, {7, 150, false, true}},
        {4, {7, 125, false, true}},  {5, {7, 250, false, true}},  {6, {12, 700, true, false}},
        {7, {8, 0, false, false}},   {8, {8, 0, false, false}},
    };
    // The two flags are compared as numbers: true asks for exactly 1, while false is met by a
    // stored 0 and by a missing property alike.
    for (auto const& [id, row] : lights) {
        auto [level, durability, burnsOut, refillable] = row;
        EXPECT_EQ(bonus(id, AttributeID::LIGHT_LEVEL), level) << id;
        EXPECT_EQ(prop(id, ItemProperty::MAX_DURABILITY), durability) << id;
        EXPECT_EQ(prop(id, ItemProperty::DESTROYED_AT_ZERO_DURABILITY), burnsOut) << id;
        EXPECT_EQ(prop(id, ItemProperty::REFILLABLE), refillable) << id;
        // The comparison is itself the expected value: 1 for ids 1 to 6, and 0 for 7 and 8, which
        // also have durability 0 and thus nothing to burn down.
        EXPECT_EQ(prop(id, ItemProperty::BURNS_WHEN_EQUIPPED), id <= 6) << id;
    }
    EXPECT_EQ(bonus(4, AttributeID::AMBUSH_REDUCTION), 20);
    EXPECT_EQ(bonus(4, AttributeID::FIND_TRAPS), 20);
    EXPECT_EQ(bonus(7, AttributeID::GOLD_FIND), 25);
    EXPECT_EQ(bonus(7, AttributeID::POISON_RESISTANCE), 25);
    EXPECT_EQ(bonus(7, AttributeID::MAX_HEALTH), 12);
    EXPECT_EQ(bonus(8, AttributeID::SPELL_CAST_CHANCE), 25);
    EXPECT_EQ(bonus(8, AttributeID::MAX_MANA), 12);
    EXPECT_EQ(kind(ItemKind::LIGHT_LAMP).getEquippedSpritePath(), "items/LIGHT_LAMP_LIT.png");
    EXPECT_EQ(kind(ItemKind::CANDLE).getEquippedSpritePath(), "items/candle_lit.png");
    EXPECT_EQ(kind(ItemKind::LIGHT_STAR_FRAGMENT).getEquippedSpritePath(), "");

    // Food: nutrition and hydration (0 for none), and who may eat it.
    int const food[][2] = {{120, 0}, {10, 5},  {120, 0}, {100, 0}, {40, 5}, {80, 0},  {25, 12},
                           {35, 15}, {45, 20}, {10, 5},  {15, 7},  {37, 15}, {50, 0}, {35, 5},
                           {80, 0},  {0, 50},  {0, 40},  {0, 50},  {0, 40},  {30, 0}, {15, 20}};
    // The food rows have no gaps from id 9 on, so id - 9 is the index: id 24 reads row 15,
    // nutrition 0 and hydration 50. A kind inserted among them shifts all later rows.
    for (ItemID id : ids("9-29")) {
        EXPECT_EQ(prop(id, ItemProperty::NUTRITION), food[id - 9][0]) << id;
        EXPECT_EQ(prop(id, ItemProperty::HYDRATION), food[id - 9][1]) << id;
        EXPECT_EQ(prop(id, ItemProperty::CONSUMED_ON_USE), 1) << id;
        // count gives 0 or 1, so the negation expects the property to be 1 for each of these foods
        // except 11, 12 and 14, where it must read 0.
        EXPECT_EQ(prop(id, ItemProperty::VEGETARIAN_FOOD), !idSet("11, 12, 14").count(id)) << id;
    }
    int const drinkPower[] = {15, 25, 20, 35};
    // The four drinks share one effect and differ in its power: id 25 reads drinkPower[1], which
    // is 25.
    for (ItemID id : ids("24-27")) {
        EXPECT_EQ(prop(id, ItemProperty::EFFECT), 299);
        EXPECT_EQ(prop(id, ItemProperty::EFFECT_POWER), drinkPower[id - 24]);
    }

    int const gemPrices[] = {400, 500, 550, 370, 400, 370, 300, 600, 450, 200, 250, 325};
    // Indexed from id 31, so id 38 reads gemPrices[7], the highest price of 600. Weight is the
    // same for the whole range, and gems carry no properties.
    for (ItemID id : ids("31-42")) {
        EXPECT_EQ(kind(id).getPrice(), gemPrices[id - 31]) << id;
        EXPECT_EQ(kind(id).getWeight(), 80);
        EXPECT_TRUE(kind(id).getProperties().empty());
    }

    // Ammunition: price and archery ability.
    int const ammo[][2] = {{2, 223}, {6, 224}, {4, 225}, {6, 228}, {8, 227}, {6, 226}, {5, 229},
                           {8, 230}, {1, 231}, {2, 232}, {7, 233}, {6, 234}, {6, 235}};
    for (ItemID id : ids("158-170")) {
        EXPECT_EQ(kind(id).getPrice(), ammo[id - 158][0]) << id;
        EXPECT_EQ(prop(id, ItemProperty::EFFECT), ammo[id - 158][1]) << id;
        // Expects 0 up to id 165 and 1 from 166 on. The 0 is a stored value and not a missing key,
        // which PropertySetsAreExact confirms through kindsWith.
        EXPECT_EQ(prop(id, ItemProperty::AMMO_KIND), id >= 166) << id;
        // The || binds tighter than the ?:, so the whole condition chooses the weight: 15 for ids
        // up to 165 and for 167, 10 for 166 and 168 to 170.
        EXPECT_EQ(kind(id).getWeight(), id <= 165 || id == 167 ? 15 : 10) << id;
    }

    // Wands, rods and staves: break chance and spell levels.
    int const wands[][3] = {{20, 1, 5},  {10, 1, 5},  {5, 1, 5},   {20, 6, 10},  {10, 6, 10},
                            {5, 6, 10},  {20, 11, 14}, {10, 11, 14}, {5, 11, 14}};
    // Three groups of three. Inside a group the break chance falls from 20 to 10 to 5, and from
    // group to group the spell levels rise. Id 290 reads row 4: break chance 10, levels 6 to 10.
    for (ItemID id : ids("286-294")) {
        EXPECT_EQ(prop(id, ItemProperty::BREAK_CHANCE_ON_USE), wands[id - 286][0]) << id;
        EXPECT_EQ(prop(id, ItemProperty::MIN_SPELL_LEVEL), wands[id - 286][1]) << id;
        EXPECT_EQ(prop(id, ItemProperty::MAX_SPELL_LEVEL), wands[id - 286][2]) << id;
        EXPECT_EQ(prop(id, ItemProperty::SHOW_EFFECT_ICON), 1) << id;
    }

    // Kinds that do something when used: (id, effect, break chance, consumed).
    int const users[][4] = {{30, 241, 0, 1},  {297, 237, 5, 0},  {298, 248, 10, 0}, {299, 279, 10, 0},
                            {301, 26, 15, 0}, {302, 96, 15, 0},  {303, 301, 0, 1},  {304, 300, 0, 1},
                            {305, 237, 0, 1}, {306, 110, 0, 1},  {307, 110, 10, 0}, {308, 29, 0, 0},
                            {309, 17, 0, 1},  {310, 40, 0, 0},   {311, 242, 0, 0},  {312, 7, 0, 0},
                            {313, 251, 0, 1}, {316, 238, 0, 1},  {318, 88, 0, 1}};
    // A 0 in the last two columns is also met by a missing property. No row both breaks and is
    // consumed; 308 and 310 to 312 do neither, because they wear down through the durability
    // checked next.
    for (auto const& row : users) {
        ItemID id = static_cast<ItemID>(row[0]);
        EXPECT_EQ(prop(id, ItemProperty::EFFECT), row[1]) << id;
        EXPECT_EQ(prop(id, ItemProperty::BREAK_CHANCE_ON_USE), row[2]) << id;
        EXPECT_EQ(prop(id, ItemProperty::CONSUMED_ON_USE), row[3]) << id;
    }
    // Durable tools: durability and the cost of one use.
    for (ItemID id : ids("308, 310-312")) {
        EXPECT_EQ(prop(id, ItemProperty::MAX_DURABILITY), 100);
        // The minimum cost is the one number here in which the pickaxe, id 308, differs from the
        // other three tools.
        EXPECT_EQ(prop(id, ItemProperty::MIN_DURABILITY_COST), id == 308 ? 2 : 3);
        EXPECT_EQ(prop(id, ItemProperty::MAX_DURABILITY_COST), 12);
        EXPECT_EQ(prop(id, ItemProperty::DESTROYED_AT_ZERO_DURABILITY), 1);
    }
    // Minimum and maximum cost are both 1 below, so nothing is left to chance and the 6 points
    // stand for six uses.
    EXPECT_EQ(prop(ItemKind::TOOL_WATERSKIN, ItemProperty::MAX_DURABILITY), 6);
    EXPECT_EQ(prop(ItemKind::TOOL_WATERSKIN, ItemProperty::HYDRATION), 60);
    EXPECT_EQ(prop(ItemKind::TOOL_WATERSKIN, ItemProperty::MIN_DURABILITY_COST), 1);
    EXPECT_EQ(prop(ItemKind::TOOL_WATERSKIN, ItemProperty::MAX_DURABILITY_COST), 1);
    EXPECT_EQ(prop(ItemKind::TOOL_LORE_BOOK, ItemProperty::LORE_PERK), 31);
    EXPECT_EQ(prop(ItemKind::SPELL_SCROLL, ItemProperty::MAX_SPELL_LEVEL), 15);
    EXPECT_EQ(prop(ItemKind::POTION, ItemProperty::HYDRATION), 15);
    EXPECT_EQ(kindsWith(ItemProperty::UNIDENTIFIED, 1), idSet("295-296, 317"));
    EXPECT_EQ(prop(ItemKind::MUSHROOM, ItemProperty::NUTRITION), 15);
    EXPECT_EQ(prop(ItemKind::MAGIC_GENIE_LAMP, ItemProperty::BREAK_CHANCE_ON_USE), 25);
    // The genie lamp has no merchant yet; every other kind reads 0.
    EXPECT_EQ(kindsWith(ItemProperty::MERCHANT_ID, -1), idSet("300"));
    // kindsWith finds stored values only, so the empty set shows that the other kinds lack the key
    // altogether and do not hold a 0.
    EXPECT_EQ(kindsWith(ItemProperty::MERCHANT_ID, 0), std::set<ItemID>{});
    for (ItemID id : ids("282-285")) {
        EXPECT_TRUE(kind(id).getProperties().empty());
        EXPECT_TRUE(kind(id).getAttributeBonuses().empty());
    }
}

// Every kind given in full (lights, food, crystal, gems, ammunition, coins,
// magic items, tools, herbs) at its price and weight: (id, price, weight).
TEST_F(ItemKinds, FullRowsHoldTheirPricesAndWeights) {
    int const rows[][3] = {
        {1, 2, 25}, {2, 3, 100}, {3, 25, 200}, {4, 150, 200}, {5, 90, 200}, {6, 400, 300}, {7, 700, 300},
        {8, 700, 400}, {9, 10, 250}, {10, 10, 100}, {11, 20, 400}, {12, 15, 300}, {13, 0, 100}, {14, 10, 200},
        {15, 3, 25}, {16, 3, 100}, {17, 10, 250}, {18, 3, 15}, {19, 3, 100}, {20, 3, 100}, {21, 10, 100},
        {22, 3, 100}, {23, 5, 200}, {24, 8, 200}, {25, 16, 300}, {26, 12, 300}, {27, 16, 250}, {28, 15, 100},
        {29, 5, 30}, {30, 10, 100}, {31, 400, 80}, {32, 500, 80}, {33, 550, 80}, {34, 370, 80}, {35, 400, 80},
        {36, 370, 80}, {37, 300, 80}, {38, 600, 80}, {39, 450, 80}, {40, 200, 80}, {41, 250, 80}, {42, 325, 80},
        {158, 2, 15}, {159, 6, 15}, {160, 4, 15}, {161, 6, 15}, {162, 8, 15}, {163, 6, 15}, {164, 5, 15},
        {165, 8, 15}, {166, 1, 10}, {167, 2, 15}, {168, 7, 10}, {169, 6, 10}, {170, 6, 10}, {282, 0, 0}, {283, 0, 0},
        {284, 0, 0}, {285, 0, 0}, {286, 200, 150}, {287, 300, 150}, {288, 500, 150}, {289, 300, 250},
        {290, 500, 250}, {291, 700, 250}, {292, 500, 400}, {293, 700, 400}, {294, 1000, 400}, {295, 30, 10},
        {296, 30, 100}, {297, 500, 50}, {298, 400, 200}, {299, 450, 1000}, {300, 350, 400}, {301, 300, 300},
        {302, 300, 500}, {303, 2000, 100}, {304, 200, 100}, {305, 50, 25}, {306, 15, 25}, {307, 150, 25},
        {308, 15, 1000}, {309, 10, 300}, {310, 12, 500}, {311, 15, 300}, {312, 100, 600}, {313, 3, 100},
        {314, 150, 500}, {315, 10, 500}, {316, 10, 25}, {317, 5, 15}, {318, 10, 25}
    };
    // The ids run from 1 to 42, 158 to 170 and 282 to 318. A price or weight changed on a kind
    // between those runs is not noticed here.
    for (auto const& row : rows) {
        auto const id = static_cast<ItemID>(row[0]);
        EXPECT_EQ(kind(id).getPrice(), row[1]) << id;
        EXPECT_EQ(kind(id).getWeight(), row[2]) << id;
    }
}

TEST_F(ItemKinds, ConjuredKindsAndTellingRows) {
    // (id, damage min, max, durability, class, hit, crit)
    int const conjured[][7] = {{111, 2, 7, 150, 1, 0, 7}, {112, 1, 10, 150, 2, 0, 6}, {113, 5, 8, 300, 3, -5, 0},
                               {114, 1, 7, 150, 4, 0, 10}, {115, 3, 4, 200, 4, 12, 2}};
    // Damage is one packed number and has to be taken apart before comparing: kind 111 stores 7 *
    // 256 + 2 = 1794 for 2 to 7. A 0 in the hit or crit column is also what a missing bonus reads.
    for (auto const& row : conjured) {
        ItemID id = static_cast<ItemID>(row[0]);
        EXPECT_EQ(damageMinimum(prop(id, ItemProperty::DAMAGE)), row[1]) << id;
        EXPECT_EQ(damageMaximum(prop(id, ItemProperty::DAMAGE)), row[2]) << id;
        EXPECT_EQ(prop(id, ItemProperty::MAX_DURABILITY), row[3]) << id;
        EXPECT_EQ(prop(id, ItemProperty::WEAPON_CLASS), row[4]) << id;
        EXPECT_EQ(bonus(id, AttributeID::MELEE_HIT_CHANCE), row[5]) << id;
        EXPECT_EQ(bonus(id, AttributeID::MELEE_CRITICAL_CHANCE), row[6]) << id;
        EXPECT_EQ(kind(id).getWeight(), 0);
    }
    EXPECT_EQ(bonus(115, AttributeID::SPELL_POWER), 15);
    EXPECT_EQ(prop(156, ItemProperty::DAMAGE), packDamage(3, 8));
    EXPECT_EQ(bonus(211, AttributeID::ARMOUR), 5);
    EXPECT_EQ(prop(211, ItemProperty::MAX_DURABILITY), 250);
    EXPECT_EQ(bonus(225, AttributeID::ARMOUR), 3);
    EXPECT_EQ(bonus(225, AttributeID::BLOCK_CHANCE), 20);
    EXPECT_EQ(prop(ItemKind::SHIELD_CONJURED, ItemProperty::MAX_DURABILITY), 300);

    // The morningstar in its three steps.
    for (ItemID id : ids("43-45")) {
        EXPECT_EQ(prop(id, ItemProperty::DAMAGE), packDamage(3, 5));
        EXPECT_EQ(prop(id, ItemProperty::WEAPON_CLASS), 3);
        EXPECT_EQ(kind(id).getWeight(), 400);
        EXPECT_EQ(bonus(id, AttributeID::MELEE_HIT_CHANCE), id == 45 ? 10 : 5);
        EXPECT_EQ(bonus(id, AttributeID::MELEE_CRITICAL_CHANCE), 3);
        EXPECT_EQ(prop(id, ItemProperty::MAX_DURABILITY), id == 45 ? 600 : 300);
        // Each step shifts by two more bits, which multiplies the price by 4: 40, 160 and 640 for
        // ids 43, 44 and 45.
        EXPECT_EQ(kind(id).getPrice(), 40 << (2 * (id - 43)));
    }
    EXPECT_EQ(bonus(48, AttributeID::MELEE_HIT_CHANCE), 50);
    EXPECT_EQ(prop(109, ItemProperty::DAMAGE), packDamage(16, 20));
    EXPECT_EQ(bonus(109, AttributeID::NUMBER_OF_ATTACKS), 1);
    EXPECT_EQ(kind(109).getWeight(), 1000);
    EXPECT_EQ(kind(139).getAttributeBonuses().size(), 8u);
    EXPECT_EQ(prop(139, ItemProperty::DAMAGE), packDamage(7, 18));
    EXPECT_EQ(bonus(175, AttributeID::LIGHTNING_RESISTANCE), 100);
    EXPECT_EQ(kind(175).getAttributeBonuses().size(), 6u);
    EXPECT_EQ(bonus(220, AttributeID::ARMOUR), 5);
    EXPECT_EQ(bonus(220, AttributeID::BLOCK_CHANCE), 25);
    EXPECT_EQ(bonus(220, AttributeID::ENCUMBERANCE), -40);
    EXPECT_EQ(kind(220).getWeight(), 5000);
    EXPECT_EQ(prop(ItemKind::RANGED_MUSKET, ItemProperty::DAMAGE), packDamage(14, 32));
    EXPECT_EQ(bonus(155, AttributeID::RANGED_HIT_CHANCE), 100);
    // This zero is why the range check for ranged weapons has to leave out kind 155.
    EXPECT_EQ(bonus(155, AttributeID::RANGED_CRITICAL_CHANCE), 0);
    for (ItemID id : ids("147-149")) EXPECT_EQ(kind(id).getWeight(), 1800);
}

// The sets of kinds that carry each exact property, as the rules of combat,
// equipment and random creation expect them.
TEST_F(ItemKinds, PropertySetsAreExact) {
    // The sets are compared in full, so both a kind that lacks the property and one that has it by
    // mistake fail. A new weapon has to be entered in each set whose property it carries.
    EXPECT_EQ(kindsWith(ItemProperty::TWO_HANDED, 1),
              idSet("52-55, 73-77, 85, 90-106, 108-109, 115, 120, 123-124, 128-131, 137-139"));
    EXPECT_EQ(kindsWith(ItemProperty::FINESSE, 1),
              idSet("46-48, 65-67, 78-81, 84, 89-92, 102, 115, 117-118, 122-123, 125-126, 138"));
    // Class 0 is a class of its own and stored as such. Kinds with no class at all are kept out by
    // the hasProperty test in kindsWith.
    EXPECT_EQ(kindsWith(ItemProperty::WEAPON_CLASS, 0), idSet("65-67, 89, 109, 122, 124, 126, 138"));
    EXPECT_EQ(kindsWith(ItemProperty::WEAPON_CLASS, 1),
              idSet("46-48, 62-63, 78-81, 84, 86-88, 99-100, 102-107, 111, 116-120, 125, 127, 137"));
    EXPECT_EQ(kindsWith(ItemProperty::WEAPON_CLASS, 2), idSet("56-61, 64, 101, 112, 128-132"));
    EXPECT_EQ(kindsWith(ItemProperty::WEAPON_CLASS, 3),
              idSet("43-45, 49-55, 68, 72, 82-83, 96-98, 110, 113, 133, 135"));
    EXPECT_EQ(kindsWith(ItemProperty::WEAPON_CLASS, 4),
              idSet("69-71, 73-77, 85, 90-95, 108, 114-115, 121, 123, 134, 136, 139"));
    EXPECT_EQ(kindsWith(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, 1),
              idSet("44-45, 50, 54, 57, 60, 63, 66, 70, 80, 83, 86, 91, 94, 97, 104, 117, 119, 127, 129, 132, 141, "
                    "144, 148, 151, 154, 172, 178, 195, 198, 200-202, 231-233, 240, 248, 251, 254-256, 258, 260, 279"));
    EXPECT_EQ(kindsWith(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, 2),
              idSet("51, 55, 58, 67, 71, 74-76, 81, 87, 92, 95, 98, 100, 105, 116, 118, 120-126, 130, 133-136, 142, "
                    "145, 149, 152, 173, 190, 196, 199, 249, 257, 259, 261, 278"));
    EXPECT_EQ(kindsWith(ItemProperty::RANDOM_ATTRIBUTE_BONUSES, 3), idSet("61, 88, 106, 131, 174, 250"));
    // Ammunition, ids 158 to 170, and ranged weapons such as 146 and 155 carry the same key, so
    // the two can be matched by comparing its value.
    EXPECT_EQ(kindsWith(ItemProperty::AMMO_KIND, 0), idSet("140-149, 155-156, 158-165"));
    EXPECT_EQ(kindsWith(ItemProperty::AMMO_KIND, 1), idSet("150-154, 157, 166-170"));
    EXPECT_EQ(kindsWith(ItemProperty::BURNS_WHEN_EQUIPPED, 1), idSet("1-6"));
    EXPECT_EQ(kindsWith(ItemProperty::REFILLABLE, 1), idSet("3-5"));
    EXPECT_EQ(kindsWith(ItemProperty::DESTROYED_AT_ZERO_DURABILITY, 1), idSet("1, 2, 6, 308, 310-312"));

    // Brands: the value names the brand, FLAMING (0) included.
    std::map<WeaponEnchantment, std::string> brands{
        {WeaponEnchantment::FLAMING, "87, 119"},       {WeaponEnchantment::POISON, "118, 123, 126, 134"},
        {WeaponEnchantment::FREEZING, "117"},          {WeaponEnchantment::SHOCKING, "116"},
        {WeaponEnchantment::VAMPYRIC, "120, 125, 135"}, {WeaponEnchantment::DEMON_SLAYER, "124"},
        {WeaponEnchantment::GLOWING, "72, 121, 127, 133"}, {WeaponEnchantment::HOLY, "122, 137"},
        {WeaponEnchantment::DEADLY, "85, 101, 132"},   {WeaponEnchantment::ARCANE, "86, 136, 138"},
    };
    std::set<ItemID> branded;
    for (auto const& [brand, text] : brands) {
        for (ItemID id : ids(text)) {
            EXPECT_EQ(kind(id).getEnchantment(), brand) << id;
            branded.insert(id);
        }
    }
    // The ten lists above hold 24 ids in total, so a set of 24 also shows that no id stands under
    // two brands.
    EXPECT_EQ(branded.size(), 24u);
    // The reverse direction: each kind outside the lists must have no brand, which catches a key
    // added to a row by mistake.
    for (ItemID id : allKinds()) {
        if (!branded.count(id)) {
            EXPECT_FALSE(kind(id).getEnchantment()) << id;
        }
    }
}

TEST_F(ItemKinds, SoundsStackingAndPicturesFollowTheKindList) {
    std::map<int, std::string> handling{
        {48, "295"},
        {146, "2, 158-165"},
        {147, "151-152, 171-176, 194-199, 207-208, 211"},
        {148, "24-27, 304, 315"},
        {149, "65-67, 122, 126, 150, 184, 203-206, 247-253, 273-274, 276, 281, 298-299, 301, 309, 316, 318"},
        {150, "9, 11-12, 147-149, 212, 317"},
        {151, "1, 10, 13-23, 28-29, 177-178, 180-181, 183, 226-228, 234, 236, 238-239, 241, 244-245, 314"},
        {152, "284"}, {153, "283"}, {154, "282"},
        {155, "185-187, 191-193"},
        {156, "43-45, 68, 82-83, 96-98, 113, 133, 135, 188-190, 200-202, 209-210, 217-220, 222-225, 230, 233, 237, "
              "240, 242"},
        {157, "62-63, 78, 84, 87-88, 99-100, 102-107, 109-110, 116-120, 124, 127, 137, 300"},
        {158, "7, 46-48, 79-81, 89, 111, 125, 167, 179, 182, 214, 229, 231-232, 235, 243, 246, 275, 277-280, 312"},
        {159, "166, 168-170, 302"},
        {160, "3-5, 296, 313"},
        {161, "6, 8, 30-42, 86, 254-272, 297, 303, 305-307"},
        {162, "49-61, 64, 69-77, 85, 90-95, 101, 108, 112, 114-115, 121, 123, 128-132, 134, 136, 138-146, 153-157, "
              "213, 215-216, 221, 285-294, 308, 310-311"},
    };
    for (auto const& [sound, text] : handling) {
        // Checked in one direction only: an id left out of the lists goes unnoticed here, while
        // EveryKindIsCompleteAndConsistent makes sure that each kind has some handling sound.
        for (ItemID id : ids(text)) EXPECT_EQ(kind(id).getHandlingSound(), sound) << id;
    }
    std::map<int, std::string> use{{2, "9-23, 28, 29, 317"}, {34, "24-27, 296, 315"}, {30, "300"}, {48, "314"}};
    std::set<ItemID> withUseSound;
    for (auto const& [sound, text] : use) {
        for (ItemID id : ids(text)) {
            EXPECT_EQ(kind(id).getUseSound(), sound) << id;
            // Remembers the kinds that have a use sound, so that the loop below can demand that
            // the remaining ones have none.
            withUseSound.insert(id);
        }
    }
    std::set<ItemID> stacking = idSet("1, 2, 9-42, 158-170, 295-297, 305-307, 309, 313, 316-318");
    for (ItemID id : allKinds()) {
        if (!withUseSound.count(id)) {
            EXPECT_FALSE(kind(id).getUseSound()) << id;
        }
        // Compares two truth values, so a kind that stacks without being listed fails just like a
        // listed one that does not stack.
        EXPECT_EQ(kind(id).isStackable(), stacking.count(id) == 1) << id;
    }

    // Upper and lower case names occur side by side, such as LIGHT_TORCH.png and
    // helm_emperor_crown.png. The comparison is exact, which matters on file systems that tell
    // case apart.
    std::map<ItemID, std::string> pictures{
        {2, "LIGHT_TORCH.png"}, {3, "LIGHT_LAMP.png"}, {36, "GEM_ONYX.png"}, {52, "weapon_giant_club.png"},
        {60, "WEAPON_BROADAXE_UNCOMMON.png"}, {88, "WEAPON_SWORD_LEGENDARY.png"}, {178, "BOOTS_ENCHANTED.png"},
        {229, "helm_emperor_crown.png"}, {234, "HELM_WIZARDY.png"}, {259, "RING_TOURMALINE.png"},
        {285, "SPECIAL_PHYLACTERY.png"}, {296, "potions/potion0.png"}, {317, "mushrooms/mushroom_black.png"},
    };
    for (auto const& [id, file] : pictures) EXPECT_EQ(kind(id).getSpritePath(), "items/" + file) << id;
}

// The ranges within which the weapons and wearables were priced and built.
TEST_F(ItemKinds, WeaponsAndWearablesStayWithinTheirRanges) {
    // Both ends belong to the range.
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    for (ItemID id : kindsOfType(ItemType::MELEE_WEAPON)) {
        ItemDefinition const& k = kind(id);
        int16_t damage = prop(id, ItemProperty::DAMAGE);
        EXPECT_TRUE(within(damageMinimum(damage), 1, 16)) << id;
        EXPECT_TRUE(within(damageMaximum(damage), 3, 22)) << id;
        // The two range checks alone would let an inverted pair such as 16 to 3 through, so the
        // order is checked as well.
        EXPECT_LE(damageMinimum(damage), damageMaximum(damage)) << id;
        EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 80, 700)) << id;
        EXPECT_TRUE(k.hasProperty(ItemProperty::WEAPON_CLASS)) << id;
        // SPECIAL kinds cost 0, and the conjured weapons also weigh 0, so they would fall below
        // both ranges.
        if (k.getRarity() != Rarity::SPECIAL) {
            EXPECT_TRUE(within(k.getWeight(), 75, 1100)) << id;
            EXPECT_TRUE(within(k.getPrice(), 3, 1200)) << id;
        }
        int16_t hit = bonus(id, AttributeID::MELEE_HIT_CHANCE);
        int16_t crit = bonus(id, AttributeID::MELEE_CRITICAL_CHANCE);
        if (hit != 0) {
            EXPECT_TRUE(within(hit, -15, 50)) << id;
        }
        // 0 means that the kind has no such bonus and lies below the range, so it is let through
        // here. The last check of the loop still demands that a weapon has at least one of the two
        // bonuses.
        if (crit != 0) {
            EXPECT_TRUE(within(crit, 2, 15)) << id;
        }
        EXPECT_TRUE(hit != 0 || crit != 0) << id;
    }
    for (ItemID id : kindsOfType(ItemType::RANGED_WEAPON)) {
        int16_t damage = prop(id, ItemProperty::DAMAGE);
        EXPECT_GE(damageMinimum(damage), 3) << id;
        EXPECT_LE(damageMaximum(damage), 32) << id;
        EXPECT_FALSE(kind(id).hasProperty(ItemProperty::MAX_DURABILITY)) << id;
        int16_t crit = bonus(id, AttributeID::RANGED_CRITICAL_CHANCE);
        // Kind 155 has a critical chance of 0, below the lower bound of 1, and 156 is exempt in
        // the same way.
        if (id != 155 && id != 156) {
            EXPECT_TRUE(within(crit, 1, 15)) << id;
        }
    }
    for (ItemID id : kindsOfType(ItemType::ARMOUR)) {
        ItemDefinition const& k = kind(id);
        // Robes have the type ARMOUR like the rest, so only the name key tells them apart. A robe
        // must give MAGIC_ARMOUR and no ARMOUR; everything else must give 1 to 10 ARMOUR. A robe
        // whose key lacks the word would be held to the second rule.
        bool robe = k.getNameKey().find("ROBE") != std::string::npos;
        if (robe) {
            EXPECT_TRUE(within(bonus(id, AttributeID::MAGIC_ARMOUR), 2, 6)) << id;
            EXPECT_EQ(bonus(id, AttributeID::ARMOUR), 0) << id;
        } else {
            EXPECT_TRUE(within(bonus(id, AttributeID::ARMOUR), 1, 10)) << id;
        }
        int16_t encumbrance = bonus(id, AttributeID::ENCUMBERANCE);
        if (encumbrance != 0) {
            EXPECT_TRUE(within(encumbrance, -30, -5)) << id;
        }
        EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 80, 500)) << id;
        if (k.getRarity() != Rarity::SPECIAL) {
            EXPECT_TRUE(within(k.getWeight(), 250, 6500)) << id;
            EXPECT_TRUE(within(k.getPrice(), 4, 800)) << id;
        }
    }
    int helmsWithoutEncumbrance = 0;
    for (ItemID id : kindsOfType(ItemType::HELM)) {
        int16_t encumbrance = bonus(id, AttributeID::ENCUMBERANCE);
        // The comparison counts as 1 or 0, so this adds up the helms without encumbrance, of which
        // exactly one is expected after the loop.
        helmsWithoutEncumbrance += encumbrance == 0;
        if (encumbrance != 0) {
            EXPECT_TRUE(encumbrance == -5 || encumbrance == -10) << id;
        }
        int16_t armour = bonus(id, AttributeID::ARMOUR);
        if (armour != 0) {
            EXPECT_TRUE(within(armour, 1, 4)) << id;
        }
        EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 70, 200)) << id;
        EXPECT_TRUE(kind(id).getWeight() == 200 || kind(id).getWeight() == 350) << id;
    }
    EXPECT_EQ(helmsWithoutEncumbrance, 1);
    for (ItemID id : kindsOfType(ItemType::SHIELD)) {
        EXPECT_TRUE(within(bonus(id, AttributeID::ARMOUR), 1, 6)) << id;
        EXPECT_TRUE(within(bonus(id, AttributeID::BLOCK_CHANCE), 8, 30)) << id;
        EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 150, 350)) << id;
        if (kind(id).getRarity() != Rarity::SPECIAL) {
            EXPECT_TRUE(within(bonus(id, AttributeID::ENCUMBERANCE), -40, -5)) << id;
            EXPECT_TRUE(within(kind(id).getWeight(), 300, 5000)) << id;
        }
    }
    for (ItemID id : kindsOfType(ItemType::GLOVES)) EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 50, 150)) << id;
    for (ItemID id : kindsOfType(ItemType::BOOTS)) EXPECT_TRUE(within(prop(id, ItemProperty::MAX_DURABILITY), 125, 200)) << id;
    for (ItemID id : kindsOfType(ItemType::CLOAK)) {
        EXPECT_EQ(kind(id).getWeight(), 200) << id;
        EXPECT_EQ(bonus(id, AttributeID::ARMOUR), 1) << id;
    }
    for (ItemID id : kindsOfType(ItemType::AMULET)) {
        EXPECT_EQ(kind(id).getWeight(), 100) << id;
        EXPECT_TRUE(within(kind(id).getPrice(), 200, 450)) << id;
    }
    for (auto type : {ItemType::CLOAK, ItemType::BELT, ItemType::RING, ItemType::AMULET}) {
        // Asks for the key itself, because a stored durability of 0 would read the same as none
        // through prop.
        for (ItemID id : kindsOfType(type)) EXPECT_FALSE(kind(id).hasProperty(ItemProperty::MAX_DURABILITY)) << id;
    }
}

// Better kinds cost more: a weapon or armour made in rarity steps keeps its make
// and grows in price, and within a type nothing mundane costs as much as
// anything rare or legendary.
TEST_F(ItemKinds, BetterKindsCostMore) {
    // Groups kinds by their key without the rarity ending, so "[ITEM_X_RARE]" is filed under
    // "[ITEM_X". Ids are visited in ascending order, and the comparisons below need the steps of a
    // make to be listed in the table from lowest to highest rarity.
    std::map<std::string, std::vector<ItemID>> series;
    for (ItemID id : allKinds()) {
        std::string key = kind(id).getNameKey();
        for (char const* step : {"_MUNDANE]", "_UNCOMMON]", "_RARE]", "_LEGENDARY]"}) {
            auto at = key.rfind(step);
            // npos is ruled out first, since adding a length to it would wrap around. The sum then
            // has to equal the key's size, so the step counts only as the very end of the key.
            if (at != std::string::npos && at + std::string(step).size() == key.size()) {
                series[key.substr(0, at)].push_back(id);
            }
        }
    }
    // SWORD_LEGENDARY stands alone; 22 makes come in two steps or more.
    std::erase_if(series, [](auto const& entry) { return entry.second.size() < 2; });
    EXPECT_EQ(series.size(), 22u);
    for (auto const& [base, steps] : series) {
        SCOPED_TRACE(base);
        // Starts at 1 and compares neighbours only. That is enough, because equality and order
        // carry over from one pair to the next up to the last step.
        for (size_t i = 1; i < steps.size(); ++i) {
            ItemDefinition const& lower = kind(steps[i - 1]);
            ItemDefinition const& higher = kind(steps[i]);
            EXPECT_LT(int(lower.getRarity()), int(higher.getRarity()));
            EXPECT_LT(lower.getPrice(), higher.getPrice());
            EXPECT_EQ(lower.getWeight(), higher.getWeight());
            // These five define the make and must not change between steps. Price must rise
            // strictly, whereas durability and random bonuses below may also stay the same.
            for (auto key : {ItemProperty::DAMAGE, ItemProperty::WEAPON_CLASS, ItemProperty::TWO_HANDED,
                             ItemProperty::FINESSE, ItemProperty::AMMO_KIND}) {
                EXPECT_EQ(lower.getProperty(key), higher.getProperty(key));
            }
            EXPECT_LE(lower.getProperty(ItemProperty::MAX_DURABILITY), higher.getProperty(ItemProperty::MAX_DURABILITY));
            EXPECT_LE(lower.getProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES),
                      higher.getProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES));
            // The loop walks the lower kind's bonuses only, so an additional attribute on the
            // higher kind would go unseen without equal sizes.
            ASSERT_EQ(lower.getAttributeBonuses().size(), higher.getAttributeBonuses().size());
            for (auto const& b : lower.getAttributeBonuses()) {
                int16_t grown = higher.getAttributeBonus(static_cast<AttributeID>(b.attribute));
                EXPECT_GE(grown, b.value) << "attribute " << int(b.attribute);
                // Together with the check above this allows a growth of 0 to 5 for each bonus in
                // one step; the hit chance of 5 on kind 44 and 10 on kind 45 just fits.
                EXPECT_LE(grown - b.value, 5) << "attribute " << int(b.attribute);
            }
        }
    }
    for (size_t t = 0; t < ItemType::COUNT; ++t) {
        auto const& mundane = RandomItemTable[size_t(Rarity::MUNDANE)][t];
        // UNCOMMON and UNIQUE are not compared, and SPECIAL could not be, as its prices are 0. A
        // type with no mundane kinds, such as rings, has nothing to compare and passes.
        for (Rarity better : {Rarity::RARE, Rarity::LEGENDARY}) {
            for (ItemID cheap : mundane) {
                for (ItemID dear : RandomItemTable[size_t(better)][t]) {
                    EXPECT_LT(kind(cheap).getPrice(), kind(dear).getPrice()) << cheap << " vs " << dear;
                }
            }
        }
    }
}

// Every name key of the table has an English text.
TEST_F(ItemKinds, EnglishNamesCoverEveryKind) {
    std::ifstream file(std::string(VORRAK_SOURCE_DIR) + "/data/languages/english/items.txt");
    // Asserted because an unopened file would give no lines, and each name would then be reported
    // as missing.
    ASSERT_TRUE(file) << "data/languages/english/items.txt";
    std::map<std::string, std::string> texts;
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with # carry no entry and would fail the checks for a
        // colon and quotes.
        if (line.empty() || line[0] == '#') continue;
        auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        // The text runs between the first two quotes after the colon: [ITEM_X]: "Abc" gives the
        // key [ITEM_X] and the text Abc. A quote inside a text would end it early.
        auto open = line.find('"', colon);
        ASSERT_NE(open, std::string::npos) << line;
        auto close = line.find('"', open + 1);
        ASSERT_NE(close, std::string::npos) << line;
        std::string key = line.substr(0, colon);
        EXPECT_TRUE(texts.emplace(key, line.substr(open + 1, close - open - 1)).second) << "twice: " << key;
    }
    // Kinds that share a key, like the six rings, add a single text. There are 308 different keys,
    // so the final count holds only if no two keys have the same text.
    std::set<std::string> shown;
    for (ItemID id : allKinds()) {
        std::string const& key = kind(id).getNameKey();
        auto text = texts.find(key);
        ASSERT_NE(text, texts.end()) << key;
        EXPECT_FALSE(text->second.empty()) << key;
        // A bracket would suggest that a key was left where the readable name belongs.
        EXPECT_EQ(text->second.find('['), std::string::npos) << key;
        shown.insert(text->second);
    }
    // Different kinds read differently to the player.
    EXPECT_EQ(shown.size(), 308u);
}

// Loading a language looks every kind's name up at once, so a missing name is
// reported at load time; with the shipped English folder none is missing.
TEST_F(ItemKinds, LanguageLoadReportsMissingItemNamesAtOnce) {
    auto const source = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
    // Loads the language once from a temporary copy and returns only the warnings that mention an
    // item key, so warnings about other texts do not matter here. Working on a copy leaves the
    // shipped file untouched when the candle's line is cut out.
    auto itemWarnings = [&](bool dropCandle) {
        vorrak::testing::TempDir dir;
        std::filesystem::create_directories(dir.path() / "languages");
        std::filesystem::copy(source, dir.path() / "languages" / "english", std::filesystem::copy_options::recursive);
        if (dropCandle) {
            auto file = dir.path() / "languages" / "english" / "items.txt";
            std::string text = vorrak::testing::readFile(file);
            // Removes the whole line with its line break; the second argument is a length, the
            // position after the break minus the start. The key must be present, because erase
            // throws when given npos as its start.
            text.erase(text.find("[ITEM_CANDLE]:"), text.find('\n', text.find("[ITEM_CANDLE]:")) + 1 - text.find("[ITEM_CANDLE]:"));
            vorrak::testing::writeFile(file, text);
        }
        auto previous = std::filesystem::current_path();
        // The load names only the language, and the copy is found through the working directory.
        // The old directory is restored right after the load, before the temporary folder goes
        // away at the end of the lambda.
        std::filesystem::current_path(dir.path());
        vorrak::testing::LogCapture log;
        ResourceManager::loadLanguage("english");
        std::filesystem::current_path(previous);
        std::vector<std::string> found;
        for (auto const& line : log.texts(LogLevel::WARNING)) {
            if (line.find("[ITEM_") != std::string::npos) found.push_back(line);
        }
        return found;
    };
    // The incomplete load has to come first. The complete one after it leaves all names loaded for
    // the two checks below.
    EXPECT_EQ(itemWarnings(true), std::vector<std::string>{"String not loaded: [ITEM_CANDLE]"});
    EXPECT_EQ(itemWarnings(false), std::vector<std::string>{});
    EXPECT_EQ(kind(ItemKind::MAGIC_RING_GOLD).getName(), "Magic Ring");
    EXPECT_EQ(kind(85).getName(), "Reaper's Scythe");
}

}  // namespace

// Start-up loads the item kinds behind the 35 per cent step of the loading bar.
TEST(ItemKindsAtStartUp, LoadedBehindTheThirtyFivePerCentStep) {
    auto steps = vorrak::loadingSteps();
    auto step = std::find_if(steps.begin(), steps.end(), [](auto const& s) { return s.percent == 35; });
    // Asserted along with the next line, because step is dereferenced and its function called
    // further down.
    ASSERT_NE(step, steps.end());
    ASSERT_NE(step->run, nullptr);
    // Empties the table that earlier tests may have filled, so that the size below proves this
    // step did the loading.
    itemDefinitions.clear();
    step->run();
    EXPECT_EQ(itemDefinitions.size(), ITEM_DEFINITION_TABLE_SIZE);
    EXPECT_TRUE(getItemDefinition(NUMBER_OF_ITEM_KINDS).getNameKey().starts_with("[ITEM_")) << "the last row is loaded";
}

// Every item picture has a row in the asset build's sprite table and, when the
// assets are built, a file in the game's folder.
TEST(ItemPictures, ListedInTheSpriteTableAndBuilt) {
    std::set<std::string> table;
    std::ifstream in(std::filesystem::path(VORRAK_SOURCE_DIR) / "assets" / "sprites.tsv");
    ASSERT_TRUE(in) << "assets/sprites.tsv";
    for (std::string line; std::getline(in, line);) {
        // The path is the first column, up to the tab. In a line without a tab find returns npos
        // and the whole line is taken.
        if (!line.empty() && line[0] != '#') table.insert(line.substr(0, line.find('\t')));
    }
    auto const graphics = std::filesystem::path(VORRAK_GAME_DIR) / "graphics";
    // Without a graphics folder the assets count as not built and the file check is left out; the
    // check against the sprite table runs either way.
    bool const built = std::filesystem::is_directory(graphics);
    for (std::string const& path : itemPicturePaths()) {
        EXPECT_TRUE(table.count(path)) << path;
        if (built) {
            EXPECT_TRUE(std::filesystem::exists(graphics / path)) << path;
        }
    }
}
