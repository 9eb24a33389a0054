// The game's own tables against the built folder: every picture and sound they
// register must be a file there, so nothing in play logs "File does not exist".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "graphics/texture.h"
#include "items/appearances.h"
#include "support/test_support.h"
#include "world/tile_kind.h"

namespace fs = std::filesystem;

namespace {

// SetUp changes the working directory and the tests go on using this path afterwards, so
// VORRAK_GAME_DIR has to be absolute: a relative path would then be looked up inside the built
// folder itself.
fs::path const tablesGameDir = VORRAK_GAME_DIR;

// Keeps what stands before the first tab of each line; a line with no tab is kept whole, because
// find then gives npos. If the table cannot be opened the set is empty, and the tests' lookups in
// it fail rather than pass unnoticed.
std::set<std::string> spriteTablePaths() {
    std::set<std::string> paths;
    std::ifstream in(fs::path(VORRAK_SOURCE_DIR) / "assets" / "sprites.tsv");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') paths.insert(line.substr(0, line.find('\t')));
    return paths;
}

// Relative texture paths resolve under the working directory's "graphics"
// folder, so the tables are filled from inside the built folder.
class GameTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so previous stays empty and the working directory
        // is untouched. The test body does not run then, but TearDown still does.
        if (!fs::is_directory(tablesGameDir / "graphics")) GTEST_SKIP() << "asset build turned off";
        previous = fs::current_path();
        // The working directory belongs to the whole process, so it has to be saved first and put
        // back for tests that run later.
        fs::current_path(tablesGameDir);
    }
    void TearDown() override {
        if (!previous.empty()) fs::current_path(previous);
    }
    void expectFile(Texture const* texture, std::string const& what) {
        // A fatal assertion in a helper leaves only the helper: a null texture is reported and not
        // dereferenced, and the caller's loop goes on to its next entry.
        ASSERT_NE(texture, nullptr) << what;
        EXPECT_TRUE(fs::exists(texture->getPath())) << what << ": " << texture->getPath();
    }
    fs::path previous;
};

}  // namespace

TEST_F(GameTablesTest, TileKindsFindTheirSprites) {
    // Has to exist before the tables are filled, or the lines logged while filling them would be
    // missed by the check at the end.
    vorrak::testing::LogCapture log;
    TileKind::initializeTiles();
    auto const table = spriteTablePaths();
    int withSprite = 0;
    // Both calls add to the same withSprite, so the count compared below is the sum over the two
    // tables.
    auto check = [&](auto const& kinds) {
        for (TileKind const& kind : kinds) {
            if (kind.getSpritePath().empty()) continue;
            ++withSprite;
            EXPECT_TRUE(table.count(kind.getSpritePath())) << kind.getSpritePath();
            expectFile(kind.getTexture(), kind.getSpritePath());
        }
    };
    check(TileKind::backgroundKinds);
    check(TileKind::foregroundKinds);
    // Every kind but the empty one of each table has a picture.
    EXPECT_EQ(withSprite, int(TileKind::backgroundKinds.size() - 1 + TileKind::foregroundKinds.size() - 1));
    for (auto const& line : log.lines()) EXPECT_EQ(line.text.find("File does not exist"), std::string::npos) << line.text;
}

TEST_F(GameTablesTest, TraitAttributeAndSchoolIconsAreThere) {
    vorrak::testing::LogCapture log;
    initializeAttributes();
    initializeTraits();
    int icons = 0;
    for (auto const& attribute : attributeDefinitions)
        if (attribute.icon) {
            ++icons;
            expectFile(attribute.icon, "attribute " + std::to_string(attribute.id));
        }
    for (std::size_t id = 0; id < traitDefinitions.size(); ++id)
        if (traitDefinitions[id].icon) {
            ++icons;
            expectFile(traitDefinitions[id].icon, "trait " + std::to_string(id));
        }
    // The counter is eight bits wide, so SpellSchool::COUNT must not exceed 255; at 256 it would
    // wrap to 0 and the loop would never end.
    for (uint8_t school = 0; school < vorrak::ability::SpellSchool::COUNT; ++school) {
        ++icons;
        expectFile(vorrak::ability::SpellSchool(static_cast<vorrak::ability::SpellSchool::Enum>(school)).getIcon(),
                   "school " + std::to_string(school));
    }
    // Entries with a null icon are passed over above, so this guards against tables left mostly
    // empty. The schools always add their full COUNT, which means attributes and traits together
    // must supply at least NR_OF_PLAYER_TRAITS icons.
    EXPECT_GE(icons, TraitID::NR_OF_PLAYER_TRAITS + vorrak::ability::SpellSchool::COUNT);
    for (auto const& line : log.lines()) EXPECT_EQ(line.text.find("File does not exist"), std::string::npos) << line.text;
}

TEST_F(GameTablesTest, EverySpellFindsItsIcon) {
    using vorrak::ability::SpellID;
    using vorrak::ability::SpellProfile;
    vorrak::testing::LogCapture log;
    SpellProfile::initializeSpells();
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(static_cast<SpellID::Enum>(id));
        // Fatal in the test body itself, so a missing profile ends the whole test before the next
        // line dereferences it.
        ASSERT_NE(profile, nullptr) << "spell " << id;
        expectFile(profile->getIcon(), "spell " + std::to_string(id));
    }
    for (auto const& line : log.lines()) EXPECT_EQ(line.text.find("File does not exist"), std::string::npos) << line.text;
}

TEST_F(GameTablesTest, EverySoundIdHasItsFile) {
    for (SoundID id = 0; id < SOUND_COUNT; ++id) {
        char const* name = getSoundFileName(id);
        ASSERT_NE(name, nullptr) << id;
        EXPECT_TRUE(fs::exists(tablesGameDir / "sounds" / name)) << id << " " << name;
    }
    // The first number past the end must give null, which ties SOUND_COUNT to the real end of the
    // name table.
    EXPECT_EQ(getSoundFileName(SOUND_COUNT), nullptr);
}

TEST_F(GameTablesTest, EveryMonsterFindsItsSpriteAndVoice) {
    using namespace vorrak::Creatures;
    vorrak::testing::LogCapture log;
    initializeMonsters();
    auto const table = spriteTablePaths();
    // Which monsters have a voice is the bestiary's (the monster table test);
    // here every voice a row names must be a file of the folder.
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const profile = MonsterProfile::get(static_cast<MonsterID::Enum>(id));
        std::string const path = "monsters/MONSTER_" + std::string(monsterIDNames[id]) + ".png";
        EXPECT_TRUE(table.count(path)) << path;
        expectFile(profile.getSprite(), path);
        // A row without a voice passes; only a sound that is set has to resolve to a name and a
        // file.
        if (auto const sound = profile.getSound()) {
            char const* name = getSoundFileName(*sound);
            ASSERT_NE(name, nullptr) << path;
            EXPECT_TRUE(fs::exists(tablesGameDir / "sounds" / name)) << name;
        }
    }
    // Stricter than the tile, icon and spell tests, which look for one message: here a line of any
    // level other than INFO fails.
    for (auto const& line : log.lines()) EXPECT_EQ(line.level, LogLevel::INFO) << line.text;
}

// The looks of unidentified potions and mushrooms: every mushroom picture is in
// the sprite table and the folder, and the potion folder covers every potion
// effect, so a game never starts with the "not enough" error.
TEST_F(GameTablesTest, PotionAndMushroomLooksAreInstalled) {
    auto const table = spriteTablePaths();
    for (char const* path : vorrak::items::mushroomSprites) {
        EXPECT_TRUE(table.count(path)) << path;
        EXPECT_TRUE(fs::exists(tablesGameDir / "graphics" / path)) << path;
    }
    vorrak::testing::LogCapture log;
    // Seeded before both assignments, so whatever they draw from globalRandom repeats from run to
    // run.
    globalRandom.seed(1);
    assignMushroomAppearances();
    assignPotionAppearances();
    for (uint16_t effect : vorrak::items::potionEffects) expectFile(getPotionAppearance(effect), "potion look");
    for (uint16_t effect : vorrak::items::mushroomEffects) expectFile(getMushroomAppearance(effect), "mushroom look");
    int pictures = 0;
    // Goes from the folder to the table, the reverse of the mushroom loop: a picture lying here
    // without a table row fails. Subfolders are not entered, and a missing folder throws, which
    // fails the test.
    for (auto const& entry : fs::directory_iterator(tablesGameDir / "graphics" / "items" / "potions")) {
        if (entry.path().extension() == ".png") {
            ++pictures;
            // The table holds paths relative to the graphics folder, so potion0.png is looked up
            // as items/potions/potion0.png.
            EXPECT_TRUE(table.count("items/potions/" + entry.path().filename().string())) << entry.path();
        }
    }
    EXPECT_GE(pictures, 46);
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
}
