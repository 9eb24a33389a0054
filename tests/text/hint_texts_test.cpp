// The English hint texts: every hint the rules can raise has a title and a
// description for the hint box, and no two hints read alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/resource_manager.h"
#include "game/hint_id.h"
#include "text_test_support.h"

using vorrak::testing::WorkingFolder;

TEST(HintTexts, EveryHintHasATitleAndADescription) {
    WorkingFolder folder;
    folder.copyEnglishTexts();
    ResourceManager::loadLanguage("english");

    std::set<std::string> titles;
    for (std::size_t id = 0; id < vorrak::HintID::COUNT; ++id) {
        std::string const titleKey = fmt::format("[HINT_{}]", vorrak::hintNames[id]);
        std::string const descriptionKey = fmt::format("[HINT_{}_DESCRIPTION]", vorrak::hintNames[id]);
        std::string const& title = ResourceManager::getString(StringID(titleKey));
        std::string const& description = ResourceManager::getString(StringID(descriptionKey));
        EXPECT_NE(title, titleKey) << "hint " << id << " has no title";
        EXPECT_NE(description, descriptionKey) << "hint " << id << " has no description";
        EXPECT_GT(description.size(), title.size()) << titleKey;
        EXPECT_TRUE(titles.insert(title).second) << "two hints are titled " << title;
    }
}
