// The per-game looks of potions and mushrooms: the seed decides them, the
// potion folder is read sorted, and a missing or short folder is reported and
// leaves the potions their own picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/random.h"
#include "graphics/texture.h"
#include "items/appearances.h"
#include "item_world.h"
#include "items/item_ids.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using vorrak::items::mushroomEffects;
using vorrak::items::potionEffects;

namespace {

// A working folder whose "graphics/items/potions" holds the given files.
class PotionFolder {
public:
    explicit PotionFolder(std::vector<std::string> const& files) : previous(fs::current_path()) {
        for (auto const& name : files) vorrak::testing::writeFile(dir / "graphics" / "items" / "potions" / name, "");
        fs::create_directories(dir / "graphics");
        fs::current_path(dir.path());
    }
    ~PotionFolder() { fs::current_path(previous); }

private:
    vorrak::testing::TempDir dir;
    fs::path previous;
};

std::vector<std::string> numbered(int count, std::string const& extension = ".png") {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("potion" + std::to_string(i) + extension);
    return names;
}

// The file name of each effect's picture ("" for none).
std::map<uint16_t, std::string> looks(uint64_t seed) {
    globalRandom.seed(seed);
    assignMushroomAppearances();
    assignPotionAppearances();
    std::map<uint16_t, std::string> out;
    for (uint16_t e : mushroomEffects) {
        Texture* t = getMushroomAppearance(e);
        out[uint16_t(e + 1000)] = t ? fs::path(t->getPath()).filename().string() : "";
    }
    for (uint16_t e : potionEffects) {
        Texture* t = getPotionAppearance(e);
        out[e] = t ? fs::path(t->getPath()).filename().string() : "";
    }
    return out;
}

class Appearances : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

}  // namespace

TEST_F(Appearances, TheSeedDecidesEveryLook) {
    PotionFolder folder(numbered(48));
    auto const first = looks(1234);
    EXPECT_EQ(looks(1234), first);  // the same seed, as a loaded game has
    EXPECT_NE(looks(99), first);

    std::set<std::string> potions, mushrooms;
    for (auto const& [effect, name] : first) (effect >= 1000 ? mushrooms : potions).insert(name);
    EXPECT_EQ(mushrooms.size(), 13u);  // 13 of the 25 mushroom pictures in use
    EXPECT_EQ(potions.size(), 46u);    // 46 of the 48 potion pictures
    EXPECT_FALSE(potions.count(""));
    EXPECT_FALSE(mushrooms.count(""));

    // A potion and a mushroom of one effect look up their own tables.
    EXPECT_NE(getPotionAppearance(285), nullptr);
    EXPECT_NE(getMushroomAppearance(285), nullptr);
    EXPECT_EQ(getPotionAppearance(280), nullptr);   // a mushroom effect only
    EXPECT_EQ(getMushroomAppearance(149), nullptr);  // a potion effect only

    // An item draws its effect's look.
    auto potion = vorrak::testing::plainItem(ItemKind::POTION);
    potion->setProperty(ItemProperty::EFFECT, 149);
    EXPECT_EQ(potion->getTexture(), getPotionAppearance(149));
    auto mushroom = vorrak::testing::plainItem(ItemKind::MUSHROOM);
    mushroom->setProperty(ItemProperty::EFFECT, 294);
    EXPECT_EQ(mushroom->getTexture(), getMushroomAppearance(294));
}

// The folder is read sorted, so only its set of ".png" files matters; other
// files and capitalised extensions are not potion pictures.
TEST_F(Appearances, OnlyTheSetOfPngFilesMatters) {
    std::map<uint16_t, std::string> plain, withOthers;
    {
        PotionFolder folder(numbered(46));
        plain = looks(7);
    }
    {
        auto files = numbered(46);
        files.insert(files.begin(), {"zz.PNG", "notes.txt", "aa.png.bak"});
        PotionFolder folder(files);
        withOthers = looks(7);
    }
    EXPECT_EQ(withOthers, plain);
    {
        auto files = numbered(46);
        files.push_back("extra.png");
        PotionFolder folder(files);
        EXPECT_NE(looks(7), plain);  // one more picture changes the shuffle's input
    }
}

// Whatever order the folder lists its files in (a file system's hash order,
// the order they were made in), the shuffle takes the names sorted: each
// effect gets the picture a shuffle of the sorted names gives it.
TEST_F(Appearances, TheShuffleTakesThePictureNamesSorted) {
    auto names = numbered(46);  // "potion10" sorts before "potion2"
    for (bool reversed : {false, true}) {
        auto files = names;
        if (reversed) std::reverse(files.begin(), files.end());
        PotionFolder folder(files);
        for (uint64_t seed : {7u, 2026u}) {
            auto sorted = names;
            std::sort(sorted.begin(), sorted.end());
            globalRandom.seed(seed);
            assignMushroomAppearances();  // draws first, as in looks()
            globalRandom.shuffle(sorted);
            std::map<uint16_t, std::string> expected;
            for (size_t i = 0; i < potionEffects.size(); ++i) expected[potionEffects[i]] = sorted[i];
            auto const seen = looks(seed);
            for (uint16_t e : potionEffects)
                EXPECT_EQ(seen.at(e), expected[e]) << "effect " << e << ", seed " << seed << (reversed ? ", made in reverse" : "");
        }
    }
}

TEST_F(Appearances, MissingOrShortFolderIsReportedAndNeverReadPast) {
    // A folder that is not there is only empty; one that cannot be listed (a
    // file in its place, or a working folder that was taken away) is also worth
    // a warning. Either way every potion keeps its own picture.
    struct Unreadable {
        char const* what;
        void (*make)();
        bool warned;
    };
    for (Unreadable const c : {Unreadable{"no potion folder", [] { fs::remove_all("graphics/items"); }, false},
                               Unreadable{"a file for the potion folder",
                                          [] {
                                              fs::remove_all("graphics/items");
                                              vorrak::testing::writeFile("graphics/items/potions", "");
                                          },
                                          true},
                               Unreadable{"no working folder", [] { fs::remove_all(fs::current_path()); }, true}}) {
        SCOPED_TRACE(c.what);
        PotionFolder folder({});
        c.make();
        vorrak::testing::LogCapture log;
        auto const none = looks(5);
        EXPECT_TRUE(log.contains(LogLevel::ERROR,
                                 "There are not enough potion appearances to cover all unique potion effects!"));
        EXPECT_EQ(log.texts(LogLevel::ERROR).size(), 1u);
        auto const warnings = log.texts(LogLevel::WARNING);
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [](std::string const& w) { return w.starts_with("Unable to list the potion pictures: "); }),
                  c.warned ? 1 : 0);
        for (uint16_t e : potionEffects) EXPECT_EQ(none.at(e), "");
        auto potion = vorrak::testing::plainItem(ItemKind::POTION);
        potion->setProperty(ItemProperty::EFFECT, 149);
        EXPECT_EQ(potion->getTexture(), getItemDefinition(ItemKind::POTION).getTexture());
        EXPECT_NE(none.at(1000 + 280), "");  // mushrooms do not need the folder
    }
    {
        PotionFolder folder(numbered(10));
        vorrak::testing::LogCapture log;
        auto const shortList = looks(5);
        EXPECT_EQ(log.texts(LogLevel::ERROR).size(), 1u);
        int covered = 0;
        for (uint16_t e : potionEffects) covered += shortList.at(e).empty() ? 0 : 1;
        EXPECT_EQ(covered, 10);
    }
}
