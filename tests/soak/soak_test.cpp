// Long play through every dungeon kind: seeded parties of one to four heroes of
// the class templates play the started game on each of the dungeon kinds, at a
// shallow and a deep depth, with the game's invariants checked after every
// action and every save read back (soak_player.h). The number of actions per
// case comes from VORRAK_SOAK_ACTIONS (the short soak's own when unset; the
// slow preset's long soak sets thousands), the seeds from VORRAK_SOAK_SEED_BASE.
// A failure names its seed, kind, depth and action; SoakReplay plays one case
// again from those.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "../gui/gui_environment.h"
#include "../screens/screen_support.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "items/appearances.h"
#include "soak_player.h"
#include "world/dungeon_kind.h"
#include "world/level.h"

namespace {

using vorrak::testing::SoakCase;
using vorrak::testing::SoakFigures;
using vorrak::testing::SoakReach;

long fromEnvironment(char const* name, long fallback) {
    char const* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

constexpr uint8_t SHALLOW = 2;
constexpr uint8_t DEEP = 18;

class Soak : public ::testing::Test {
protected:
    Soak() : env(1024, 768) {
        // A picture for every potion kind, as the built game's folder holds: a
        // game deals them out when it starts.
        for (size_t i = 0; i < vorrak::items::potionEffects.size(); ++i)
            vorrak::testing::writePicture(env.folder() / "graphics" / "items" / "potions" /
                                              ("potion" + std::to_string(i) + ".png"),
                                          {uint8_t(i * 5), 0, 200});
        vorrak::testing::initializeGameTables();
        // The totals of the reach line, made before any case plays: making
        // them makes heroes, which must not draw from a case's generators.
        vorrak::testing::castableSpells();
        vorrak::testing::usableAbilities();
        vorrak::testing::featureKindCount();
        gameEngine->preferences.uploadHighscore = false;
    }

    void play(SoakCase const& soak) {
        SoakFigures figures;
        auto const fault = vorrak::testing::playSoak(soak, figures);
        std::cout << "kind " << int(soak.kind) << " depth " << int(soak.depth) << ": " << figures.describe() << "\n";
        reached() += figures.reach;
        EXPECT_FALSE(fault) << *fault;
        EXPECT_EQ(figures.actions, soak.actions) << "the play ended early";
        EXPECT_GT(figures.savesChecked, 0);
    }

    // The case of a kind and depth: its own seed, the actions asked for.
    static SoakCase caseOf(uint8_t kind, uint8_t depth, int actions) {
        SoakCase soak;
        soak.seed = uint64_t(fromEnvironment("VORRAK_SOAK_SEED_BASE", 41000)) + kind * 2u + (depth > SHALLOW);
        soak.kind = kind;
        soak.depth = depth;
        soak.actions = int(fromEnvironment("VORRAK_SOAK_ACTIONS", actions));
        soak.saveCheckEvery = int(fromEnvironment("VORRAK_SOAK_SAVE_EVERY", 1));
        return soak;
    }

    // What the cases of the test played so far reached together; printed in one
    // line when the test ends, in the ci run and the long soak alike.
    static SoakReach& reached() {
        static SoakReach reach;
        return reach;
    }
    static void TearDownTestSuite() {
        std::cout << reached().line() << "\n" << reached().detail() << "\n";
        if (std::getenv("VORRAK_SOAK_MISSING")) std::cout << reached().missing() << "\n";
        reached() = SoakReach{};
    }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

class ShallowSoak : public Soak, public ::testing::WithParamInterface<int> {};
class DeepSoak : public Soak, public ::testing::WithParamInterface<int> {};

TEST_P(ShallowSoak, PlaysWithoutBreakingTheGame) { play(caseOf(uint8_t(GetParam()), SHALLOW, 200)); }
TEST_P(DeepSoak, PlaysWithoutBreakingTheGame) { play(caseOf(uint8_t(GetParam()), DEEP, 200)); }

std::string kindName(::testing::TestParamInfo<int> const& info) { return "kind" + std::to_string(info.param); }
INSTANTIATE_TEST_SUITE_P(Kinds, ShallowSoak, ::testing::Range(0, int(Level::dungeonKindCount)), kindName);
INSTANTIATE_TEST_SUITE_P(Kinds, DeepSoak, ::testing::Range(0, int(Level::dungeonKindCount)), kindName);

// One case played with no frames, one frame and several frames between its
// actions, and with frames at the clock's pace, ends in the same game byte for
// byte: no rule reads what drawing made (where monsters may appear in the dark,
// for one, is worked out from the level's own lights).
TEST_F(Soak, PlaysTheSameGameAtAnyFramePace) {
    SoakCase soak = caseOf(vorrak::dungeon::MAZEHOLD, DEEP, 200);
    std::string unpaced;
    for (int frames : {0, 1, 3, -1}) {
        soak.framesPerAction = frames;
        SoakFigures figures;
        auto const fault = vorrak::testing::playSoak(soak, figures);
        ASSERT_FALSE(fault) << *fault;
        ASSERT_FALSE(figures.finalGame.empty());
        if (frames == 0) {
            reached() += figures.reach;
            unpaced = figures.finalGame;
            continue;
        }
        EXPECT_GT(figures.framesDrawn, 0);
        EXPECT_TRUE(figures.finalGame == unpaced)
            << "with " << (frames < 0 ? std::string("clock-paced") : std::to_string(frames))
            << " frames between actions the game ends otherwise than with none (" << figures.finalGame.size()
            << " and " << unpaced.size() << " bytes)";
    }
}

// One case again, from the seed, kind and depth a failure printed.
class SoakReplay : public Soak {};
TEST_F(SoakReplay, OneCase) {
    if (!std::getenv("VORRAK_SOAK_SEED")) GTEST_SKIP() << "VORRAK_SOAK_SEED, _KIND, _DEPTH and _ACTIONS name the case";
    SoakCase soak;
    soak.seed = uint64_t(fromEnvironment("VORRAK_SOAK_SEED", 0));
    soak.kind = uint8_t(fromEnvironment("VORRAK_SOAK_KIND", vorrak::dungeon::MAZEHOLD));
    soak.depth = uint8_t(fromEnvironment("VORRAK_SOAK_DEPTH", SHALLOW));
    soak.actions = int(fromEnvironment("VORRAK_SOAK_ACTIONS", 200));
    soak.saveCheckEvery = int(fromEnvironment("VORRAK_SOAK_SAVE_EVERY", 1));
    play(soak);
}

}  // namespace
