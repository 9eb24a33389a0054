// The installed start-up's language check: after the loading steps, the
// English load looks up the summoned kinds' names (and checks their sprites),
// every room kind's title and description and every hero trait's description,
// so that a missing one is reported at start-up with the usual text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "creatures/summon_rows.h"
#include "engine/loading_steps.h"
#include "engine/text_sources.h"
#include "text_test_support.h"

using vorrak::Creatures::SummonType;
using vorrak::Creatures::summonTypeNames;
using vorrak::testing::LogCapture;
using vorrak::testing::WorkingFolder;

namespace {

// Copies the English folder, leaving out the lines that define `dropped`.
void copyEnglishWithout(WorkingFolder const& folder, std::vector<std::string> const& dropped) {
    auto const source = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
    for (auto const& entry : std::filesystem::directory_iterator(source)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream kept;
        for (std::string line; std::getline(in, line);) {
            bool const drop = std::any_of(dropped.begin(), dropped.end(),
                                          [&](std::string const& key) { return line.starts_with(key + ":"); });
            if (!drop) kept << line << '\n';
        }
        vorrak::testing::writeFile(folder.path() / "languages" / "english" / entry.path().filename(), kept.str());
    }
}

class StartupKeyChecks : public ::testing::Test {
protected:
    // The loaders register their checks for the rest of the process: this
    // test's must not reach the other language tests.
    void TearDown() override {
        using vorrak::text_sources::KeyCheck;
        for (int stage = 0; stage < int(KeyCheck::COUNT); ++stage) vorrak::text_sources::setKeyCheck(KeyCheck(stage), {});
    }
};

}  // namespace

TEST_F(StartupKeyChecks, MissingSummonedNamesSpritesAndRoomTextsAreReportedOnce) {
    WorkingFolder folder;
    // The first and the last of each list, so that both ends of every loop count.
    copyEnglishWithout(folder, {"[SKELETON]", "[BAT]", "[ROOM_EMPTY]", "[ROOM_GOLD_DESCRIPTION]", "[ROOM_STAFF_PIECE]",
                                "[ROOM_STAFF_PIECE_DESCRIPTION]", "[TRAIT_STRONG_DESCRIPTION]", "[TRAIT_PRIDE_DESCRIPTION]",
                                "[TRAIT_MONSTER_AMBUSH_DESCRIPTION]"});
    for (uint8_t kind = 0; kind < SummonType::COUNT; ++kind) {
        std::string_view const name = summonTypeNames[SummonType::Enum(kind)];
        if (name == "SKELETON" || name == "WATER_ELEMENTAL" || name == "BAT") continue;
        vorrak::testing::writeFile(folder.path() / "graphics" / "creatures" / (std::string(name) + ".png"), "x");
    }

    LogCapture log;
    for (auto const& step : vorrak::loadingSteps()) {
        if (step.run && (!step.applies || step.applies())) step.run();
    }
    auto const warnings = log.texts(LogLevel::WARNING);
    auto count = [&](std::string const& text) { return std::count(warnings.begin(), warnings.end(), text); };

    struct {
        char const* text;
        long times;
    } const cases[] = {
        {"String not loaded: [SKELETON]", 1},
        {"String not loaded: [BAT]", 1},
        {"String not loaded: [DAEMON]", 0},
        {"Creature type [SKELETON] is missing a graphical file\n", 1},
        {"Creature type [WATER_ELEMENTAL] is missing a graphical file\n", 1},
        {"Creature type [BAT] is missing a graphical file\n", 1},
        {"Creature type [DAEMON] is missing a graphical file\n", 0},
        {"String not loaded: [ROOM_EMPTY]", 1},
        {"String not loaded: [ROOM_EMPTY_DESCRIPTION]", 0},
        {"String not loaded: [ROOM_GOLD_DESCRIPTION]", 1},
        {"String not loaded: [ROOM_STAFF_PIECE]", 1},
        {"String not loaded: [ROOM_STAFF_PIECE_DESCRIPTION]", 1},
        // The heroes' traits are described on their buttons; a monster's trait never is.
        {"String not loaded: [TRAIT_STRONG_DESCRIPTION]", 1},
        {"String not loaded: [TRAIT_PRIDE_DESCRIPTION]", 1},
        {"String not loaded: [TRAIT_MONSTER_AMBUSH_DESCRIPTION]", 0},
    };
    for (auto const& c : cases) EXPECT_EQ(count(c.text), c.times) << c.text;

    // Nothing else of the shipped texts is missing: the two lists are complete.
    for (auto const& line : warnings) {
        if (!line.starts_with("String not loaded: ")) continue;
        EXPECT_TRUE(count(line) == 1 && std::any_of(std::begin(cases), std::end(cases),
                                                    [&](auto const& c) { return line == c.text; }))
            << line;
    }
}
