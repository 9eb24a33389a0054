// The English texts shipped with the game: the folder loads cleanly and holds
// every key the engine, the graphics and the GUI toolkit look up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>

#include "engine/preferences.h"
#include "engine/resource_manager.h"
#include "text_test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::WorkingFolder;

namespace {

// Each name gives two keys in the test, [PERK_x] and [PERK_x_DESCRIPTION], so its spelling has to
// match the language files letter for letter.
constexpr char const* perks[] = {
    "ALCHEMICAL_AUGUMENTATION", "DRACONIC_LORE", "WANDLORE", "RUNEOLOGY", "GOLEM_CONSTRUCTION",
    "ELEMENTAL_ATTUNEMENT", "FORAGING", "SPOT_DEFICIENCY", "DWARVEN_COOKING", "FUNGUS_JUICE",
    "MECHANICAL_TRAPS", "MINING", "ARCHITECTURE", "FOLKLORE", "GOBLIN_TRADITIONS", "FORTITUDE",
    "GEM_CUTTING", "HARVEST", "BEAST_LORE", "BOTANIC_LORE", "ARCTIC_SURVIVAL", "ELVEN_COOKING",
    "BURIAL_RITUALS", "THEOLOGY", "NECROLOGY", "CELESTIAL_LORE", "ASTROLOGY", "PHILOSOPHY",
    "MYTHS_OF_THE_MEDUSA", "GOBLIN_SHAMANISM", "PILGRIMAGE"};

// Looked up exactly as written, brackets included.
constexpr char const* fixedKeys[] = {
    "[CHARACTER_SCREEN]", "[AUTO_MAP]", "[SCREEN_SPELLBOOK]", "[ACTIVATE_SKILL_SCREEN]", "[QUEST_LOG_SCREEN]",
    "[BUTTON_OPTIONS]", "[LOCKED_BY_TRAITS]", "[PLAYER_KILLED_BY]", "[EXPERIENCE_LEVEL]", "[STAFF_PIECES_FOUND]",
    "[TURNS_SURVIVED]", "[BUTTON_SINGLE_PLAYER]", "[BUTTON_TWO_PLAYER]", "[BUTTON_THREE_PLAYER]",
    "[BUTTON_FOUR_PLAYER]", "[DAMAGE_REDUCTION]", "[MELEE_DAMAGE]", "[RANGED_DAMAGE]", "[TITLE_CHOOSE_PERK]",
    "[PERK_TYPE_ARCANA]", "[PERK_TYPE_DUNGEONEERING]", "[PERK_TYPE_NATURE]", "[PERK_TYPE_RELIGION]"};

// Lines that are not about the texts: the test folder has no pictures.
bool aboutTexts(std::string const& line) { return !line.starts_with("File does not exist: "); }

}  // namespace

// Loads a copy of the shipped folder, looks up every key from the two lists and the key actions,
// then goes through what was logged on the way.
TEST(English, LoadsWithoutWarningsAndHoldsEveryToolkitKey) {
    WorkingFolder folder;
    auto const source = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
    std::filesystem::create_directories(folder.path() / "languages");
    std::filesystem::copy(source, folder.path() / "languages" / "english", std::filesystem::copy_options::recursive);

    // Set before the load, so the warnings of both the load and the lookups below are collected.
    LogCapture log;
    ResourceManager::loadLanguage("english");
    std::vector<std::string> keys(std::begin(fixedKeys), std::end(fixedKeys));
    for (int action = 0; action < KeyAction::COUNT; ++action)
        keys.push_back(fmt::format("[KEY_{}]", KeyAction::names[static_cast<size_t>(action)]));
    for (char const* perk : perks) {
        keys.push_back(fmt::format("[PERK_{}]", perk));
        keys.push_back(fmt::format("[PERK_{}_DESCRIPTION]", perk));
    }
    // A lookup that finds nothing returns the key itself, so a text equal to its key means the key
    // is missing.
    for (auto const& key : keys) EXPECT_NE(ResourceManager::getString(StringID(key)), key);

    for (auto const& line : log.texts(LogLevel::WARNING)) {
        // The two tile names of the fixed macros come with the world's tile texts.
        bool const tileName = line == "String not loaded: [FOREGROUND_SANCTUM]" ||
                              line == "String not loaded: [FOREGROUND_PENTAGRAM]";
        // The two names are excused only while tiles.txt lacks [FOREGROUND_SANCTUM]. That one key
        // stands for both: once it is in the file, a warning about either name fails the test.
        if (tileName && vorrak::testing::readFile(source / "tiles.txt").find("[FOREGROUND_SANCTUM]") == std::string::npos)
            continue;
        // Missing-file lines are let through here, and other warnings fail with their text shown.
        EXPECT_FALSE(aboutTexts(line)) << line;
    }
    // Errors have no such exceptions.
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
}
