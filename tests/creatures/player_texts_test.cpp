// Every text key that the hero, casting, the spell kinds, stances, curses and
// summons show has an English text with the number of blanks the code fills,
// and every picture they name is in the asset list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "creatures/perk_id.h"
#include "creatures/summon_rows.h"

namespace {

// Collects the texts of all files in the folder into one map. A key found twice keeps the text
// read last, and the order of the files is not fixed. A missing folder throws.
std::map<std::string, std::string> englishTexts() {
    std::map<std::string, std::string> texts;
    auto const folder = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            size_t const colon = line.find("]:");
            // The first and last quotation marks bound the text, so quotes inside it stay. With no
            // mark or a single one both searches give the same result, and the line is skipped.
            size_t const open = line.find('"');
            size_t const close = line.rfind('"');
            if (line.empty() || line[0] != '[' || colon == std::string::npos || open == close) continue;
            // The position found is that of the closing bracket, so one more character keeps it in
            // the key: for [THIRST] it is 7, and 8 characters are taken.
            texts[line.substr(0, colon + 1)] = line.substr(open + 1, close - open - 1);
        }
    }
    return texts;
}

// Counts bare {} pairs, stepping over both characters each time; "{} hits {}" gives 2. A numbered
// blank such as {0} is not counted.
int blanks(std::string const& text) {
    int count = 0;
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) ++count;
    return count;
}

}  // namespace

TEST(PlayerTexts, EveryKeyHasItsText) {
    auto const texts = englishTexts();
    // The number beside each key is how many values the code fills in; a translation with more or
    // fewer blanks fails.
    std::map<std::string, int> const keys{
        {"[PLAYER_GAINED_LEVEL]", 2}, {"[WISDOM_BONUS]", 1}, {"[PLAYER_LEARNS_LORE]", 2},
        {"[GOD_OF_MAGIC_BONUS]", 0}, {"[CHARACTER_AMBUSHED]", 0}, {"[STARVATION]", 0}, {"[THIRST]", 0},
        {"[ITEM_WAS_BROKEN]", 1}, {"[CHARACTER_NO_INVENTORY_SPACE]", 1}, {"[CREATURE_IS_SPIRITWALKING]", 0},
        {"[SPELL_REQUIRES_CRYSTAL]", 0}, {"[SPELL_ONCE_PER_LEVEL_ONLY]", 0}, {"[SPELL_NOT_ENOUGH_MANA]", 0},
        {"[CHARACTER_MISCAST_SPELL]", 0}, {"[ROD_MISCAST]", 0}, {"[CHARACTER_FAILS_SPELL]", 0},
        {"[CHARACTER_CRITICAL_SPELL]", 0}, {"[SPELL_FREE_MANA_COST]", 0}, {"[SPELL_CONSUMES_REAGENT]", 1},
        {"[ITEM_NOT_EXPENDED]", 1}, {"[SPELL_MISSING_VALID_ITEM]", 0}, {"[SPELL_INVALID_TARGET]", 0},
        {"[SPELL_WAS_COUNTERED]", 0}, {"[CREATURE_RESIST_MAGIC]", 1}, {"[CREATURE_RESIST_EFFECT]", 2},
        {"[SPELL_DOUBLE_DAMAGE]", 0}, {"[CHARACTER_FINDS_ITEM]", 2},
    };
    for (auto const& [key, count] : keys) {
        auto const it = texts.find(key);
        // Stops here on a missing key, as the next line reads through the iterator.
        ASSERT_NE(it, texts.end()) << key;
        EXPECT_EQ(blanks(it->second), count) << key;
    }
    // Keys are built from perkNames, so a perk added before COUNT needs both a name and a
    // description text.
    for (uint8_t perk = 0; perk < PerkID::COUNT; ++perk) {
        std::string const name(perkNames[PerkID::Enum(perk)]);
        EXPECT_TRUE(texts.count("[PERK_" + name + "]")) << name;
        EXPECT_TRUE(texts.count("[PERK_" + name + "_DESCRIPTION]")) << name;
    }
    for (uint8_t kind = 0; kind < vorrak::Creatures::SummonType::COUNT; ++kind) {
        std::string const name(vorrak::Creatures::summonTypeNames[vorrak::Creatures::SummonType::Enum(kind)]);
        EXPECT_TRUE(texts.count("[" + name + "]")) << name;
    }
}

TEST(PlayerTexts, EveryPictureIsInTheAssetList) {
    std::ifstream in(std::filesystem::path(VORRAK_SOURCE_DIR) / "assets/sprites.tsv");
    // Holds the first column of each line. A line without a tab goes in whole, because substr then
    // runs to the end.
    std::set<std::string> pictures;
    std::string line;
    while (std::getline(in, line)) pictures.insert(line.substr(0, line.find('\t')));
    for (uint8_t perk = 0; perk < PerkID::COUNT; ++perk) {
        // Cast to int, as a uint8_t would be printed as a character.
        EXPECT_TRUE(pictures.count(fmt::format("perks/PERK_{}.png", perkNames[PerkID::Enum(perk)]))) << int(perk);
    }
    for (uint8_t kind = 0; kind < vorrak::Creatures::SummonType::COUNT; ++kind) {
        EXPECT_TRUE(pictures.count(fmt::format("creatures/{}.png",
                                               vorrak::Creatures::summonTypeNames[vorrak::Creatures::SummonType::Enum(kind)])));
    }
    // Portraits 0 to 12 for both sexes, in the one folder that getSpritePath names.
    for (int portrait = 0; portrait < 13; ++portrait) {
        EXPECT_TRUE(pictures.count(fmt::format("characters-male/male{}.png", portrait)));
        EXPECT_TRUE(pictures.count(fmt::format("characters-male/female{}.png", portrait)));
    }
    for (char const* sprite : {"particles/summon_monster.png", "particles/star.png", "cursor.png"}) {
        EXPECT_TRUE(pictures.count(sprite)) << sprite;
    }
}
