// A mimic chest disturbed while another living creature stands on it stays
// hidden: the mimic never comes up on a cell another creature holds. Opened
// by the hero standing on it, it leaps out beside. Two heroes of one party:
// one stands on the chest, the other disturbs it (a step onto the chest then
// goes ahead).
#include <gtest/gtest.h>

#include <mutex>
#include <utility>

#include "../gui/gui_environment.h"
#include "../screens/screen_support.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace {

namespace fg = vorrak::level::tiles::fg;
using vorrak::Creatures::PlayableCharacter;

class MimicCell : public ::testing::Test {
protected:
    MimicCell() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~MimicCell() override { vorrak::testing::endRunningGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

// The living monsters on the level's grid.
int livingMonsters(Level const& level) {
    int count = 0;
    for (auto const& column : level.getMonsterGrid())
        for (auto const& m : column) count += m && m->isAlive();
    return count;
}

TEST_F(MimicCell, StaysHiddenUnderAnotherCreature) {
    struct Case {
        char const* what;
        bool otherOnChest;      // the second hero stands on the chest
        bool disturberOnChest;  // the one disturbing it stands there itself
        bool rises;
        bool beside;            // it leaps out beside the chest, not on it
        bool steps = false;     // disturbed by a step onto it, which goes ahead
    };
    for (Case const& c : {Case{"nobody on the chest", false, false, true, false},
                          Case{"the disturber alone on it", false, true, true, true},
                          Case{"another hero on it", true, false, false, false},
                          Case{"another hero on it, stepped onto", true, false, false, false, true},
                          Case{"both on it", true, true, false, false}}) {
        SCOPED_TRACE(c.what);
        std::lock_guard frame(vorrak::frameLock());
        ASSERT_TRUE(vorrak::testing::startRunningGame(
            {vorrak::testing::newHero("Ann"), vorrak::testing::newHero("Bob")}));
        auto const party = SaveGame::getCurrent()->getPlayableCharacters();
        ASSERT_EQ(party.size(), 2u);
        PlayableCharacter& disturber = *party.front();
        PlayableCharacter& other = *party.back();
        Level& level = *disturber.getCurrentLevel();
        Position2D<short> const chest = level.getExit() + Position2D<short>{1, 0};
        Position2D<short> const away = level.getExit();
        level.getTile(chest) = Tile(level.getTile(away).background, fg::CHEST);
        level.getTile(chest).state = 1;
        other.setPosition(c.otherOnChest ? chest : away, disturber.getLevelId());
        disturber.setPosition(c.disturberOnChest ? chest : away, disturber.getLevelId());
        // The level's own monster may stand there: the chest is the heroes' alone.
        if (auto const there = std::as_const(level).getMonsterGrid()[size_t(chest.x)][size_t(chest.y)])
            level.removeMonster(*there);
        ASSERT_TRUE(level.isMonsterCellEmpty(chest.x, chest.y));

        int const before = livingMonsters(level);
        if (c.steps) {
            EXPECT_TRUE(level.getTile(chest).tryEnterTile(disturber, chest));
        } else {
            level.getTile(chest).revealMimic(disturber, chest);
        }
        auto const& onChest = std::as_const(level).getMonsterGrid()[size_t(chest.x)][size_t(chest.y)];
        EXPECT_EQ(onChest && onChest->isAlive(), c.rises && !c.beside);
        EXPECT_EQ(livingMonsters(level), before + (c.rises ? 1 : 0));
        EXPECT_EQ(level.getTile(chest).foreground, c.rises ? fg::EMPTY : fg::CHEST);
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
