// The genie's wish to finish the level, granted, sets the wisher on the exit
// of the level it acts on: a monster there steps aside, another hero keeps it
// and the wisher lands beside it, a monster with no room leaves the wisher
// where it stands; a hero whose
// form stands on another level wishes there, and the form goes to that
// level's exit while the hero stays where it changed shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "../gui/gui_environment.h"
#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "creatures/trait_id.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "screen_support.h"
#include "screens/genie_wish_screen.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace wish_landing_tests {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
using vorrak::Creatures::MonsterID;
using vorrak::GameStates::GenieWish;
using Cell = Position2D<short>;

// Ann (who is always granted her wish: WISDOM) and Bo, on a level whose exit
// and the cells round it are cleared floor; Ann five cells off the exit.
class WishLanding : public ::testing::Test {
protected:
    WishLanding() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~WishLanding() override { vorrak::testing::endRunningGame(); }

    void startGame() {
        auto second = vorrak::testing::newHero("Bo");
        second.playerNumber = 1;
        ann = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", {TraitID::WISDOM}), second});
        ASSERT_TRUE(ann);
        level = ann->getCurrentLevel();
        ASSERT_TRUE(level);
        for (auto const& other : SaveGame::getCurrent()->getPlayableCharacters())
            if (other != ann) bo = other;
        ASSERT_TRUE(bo);
        exit = level->getExit();
        clear(*level, exit, 6);
        start = {short(exit.x + (exit.x + 5 < level->getSize() - 1 ? 5 : -5)), exit.y};
        ann->setPosition(start, level->getLevelId());
        bo->setPosition({short(start.x), short(start.y + 1)}, level->getLevelId());
    }
    // Bare floor round the cell, nobody on it.
    static void clear(Level& on, Cell middle, int reach) {
        for (int x = middle.x - reach; x <= middle.x + reach; ++x)
            for (int y = middle.y - reach; y <= middle.y + reach; ++y) {
                if (!on.isInBoundsXY(x, y)) continue;
                Cell const p{short(x), short(y)};
                if (auto const m = std::as_const(on).getMonsterGrid()[size_t(x)][size_t(y)]) on.removeMonster(*m);
                for (auto const& item : on.getItemsAt(p)) on.removeItem(item);
                on.getTile(p) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
            }
    }
    void wishToFinish() {
        auto dialog = std::make_shared<GenieWish>(Cell{short(start.x - 3), short(start.y - 2)}, *ann, nullptr);
        gameEngine->pushState(dialog);
        dialog->grantWish(GenieWish::WISH_FOR_COMPLETING_LEVEL);
    }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> ann;
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> bo;
    Level* level = nullptr;
    Cell exit, start;
};

TEST_F(WishLanding, TheWishToFinishTheLevelWithSomeoneOnTheExit) {
    enum class On { NOBODY, MONSTER, WALLED_MONSTER, HERO };
    enum class Lands { ON_THE_EXIT, BESIDE_IT, WHERE_IT_STOOD };
    struct Row {
        char const* what;
        On on;
        Lands lands;
    };
    for (Row const row : {Row{"nobody", On::NOBODY, Lands::ON_THE_EXIT},
                          Row{"a monster with room", On::MONSTER, Lands::ON_THE_EXIT},
                          Row{"a monster walled in", On::WALLED_MONSTER, Lands::WHERE_IT_STOOD},
                          Row{"another hero", On::HERO, Lands::BESIDE_IT}}) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(startGame());
        std::lock_guard frame(vorrak::frameLock());
        std::shared_ptr<vorrak::Creatures::Monster> monster;
        if (row.on == On::WALLED_MONSTER) {
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy)
                    if ((dx != 0 || dy != 0) && level->isInBoundsXY(exit.x + dx, exit.y + dy))
                        level->getTileXY(exit.x + dx, exit.y + dy).background = bg::BRICKWALL;
        }
        if (row.on == On::MONSTER || row.on == On::WALLED_MONSTER) {
            monster = level->spawnMonsterAt(exit, MonsterID::KOBOLD, false);
            ASSERT_TRUE(monster);
        }
        if (row.on == On::HERO) bo->setPosition(exit, level->getLevelId());
        wishToFinish();
        EXPECT_EQ(ann->getLevelId(), level->getLevelId());
        Cell const at = ann->getPosition();
        switch (row.lands) {
        case Lands::ON_THE_EXIT: EXPECT_EQ(at, exit); break;
        case Lands::BESIDE_IT:
            EXPECT_EQ(std::max(std::abs(at.x - exit.x), std::abs(at.y - exit.y)), 1) << at.x << "," << at.y;
            break;
        case Lands::WHERE_IT_STOOD: EXPECT_EQ(at, start); break;
        }
        if (monster) {
            EXPECT_TRUE(monster->isAlive());
            EXPECT_EQ(monster->getPosition() == exit, row.lands != Lands::ON_THE_EXIT) << "the monster on the exit";
            EXPECT_EQ(std::as_const(*level).getMonsterGrid()[size_t(monster->getX())][size_t(monster->getY())],
                      monster);
        }
        if (row.on == On::HERO) {
            EXPECT_EQ(bo->getPosition(), exit) << "the hero there was moved";
        }
        vorrak::testing::endRunningGame();
    }
}

// Ann takes a wolf's shape and the wolf goes down to a new level: her wish
// finishes the wolf's level, and the wolf, not Ann, goes to its exit.
TEST_F(WishLanding, AFormsWishFinishesTheFormsLevel) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    auto* shape = vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::WOLF_SHAPE);
    ASSERT_TRUE(shape);
    ASSERT_TRUE(ann->castAtTarget(*shape, 20, ann->getPosition(), nullptr, false));
    SaveGame& game = *SaveGame::getCurrent();
    auto const form = game.getFormOf(*ann);
    ASSERT_TRUE(form);
    Level* below = game.getLevel(game.createLevel(level->getDungeonKind(), uint8_t(level->getDepth() + 1)));
    ASSERT_TRUE(below);
    Cell const belowExit = below->getExit();
    clear(*below, belowExit, 6);
    ASSERT_NE(belowExit, start);
    if (auto const there = std::as_const(*below).getMonsterGrid()[size_t(start.x)][size_t(start.y)])
        below->removeMonster(*there);
    ASSERT_TRUE(below->placeCreature(*form, start, Level::Landing::EXACT));
    wishToFinish();
    EXPECT_EQ(form->getLevelId(), below->getLevelId());
    EXPECT_EQ(form->getPosition(), belowExit);
    EXPECT_EQ(ann->getLevelId(), level->getLevelId()) << "the hero left the level where it changed shape";
    EXPECT_EQ(ann->getPosition(), start);
}

}  // namespace
}  // namespace wish_landing_tests
