// The English bestiary texts: every monster has a shown name and a
// description, the names are distinct, and a language load finds every name
// the monster table asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "creatures/monster_profile.h"
#include "engine/resource_manager.h"
#include "text_test_support.h"

namespace vorrak::Creatures {
using vorrak::testing::LogCapture;
using vorrak::testing::WorkingFolder;

TEST(MonsterTexts, EveryMonsterHasANameAndADescription) {
    WorkingFolder folder;
    folder.copyEnglishTexts();

    LogCapture log;
    initializeMonsters();
    ResourceManager::loadLanguage("english");  // runs the table's key check
    std::set<std::string> names;
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const profile = MonsterProfile::get(static_cast<MonsterID::Enum>(id));
        std::string const key = fmt::format("[MONSTER_{}]", monsterIDNames[id]);
        std::string const& name = profile.getName();
        EXPECT_NE(name, key);
        EXPECT_TRUE(names.insert(name).second) << "two monsters are called " << name;
        std::string const descriptionKey = fmt::format("[MONSTER_{}_DESCRIPTION]", monsterIDNames[id]);
        std::string const& description = ResourceManager::getString(StringID(descriptionKey));
        EXPECT_NE(description, descriptionKey);
        EXPECT_GT(description.size(), name.size()) << key;
    }
    // The test folder has no pictures: only they may be missing (the summoned
    // kinds' sprites are checked with the monsters' names).
    for (auto const& line : log.texts(LogLevel::WARNING))
        EXPECT_TRUE(line.starts_with("File does not exist: ") || line.ends_with("is missing a graphical file\n")) << line;
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
}

}  // namespace vorrak::Creatures
