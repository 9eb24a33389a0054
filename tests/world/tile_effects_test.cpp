// The tile a hero steps onto, in a game the menus start (the installed game's
// answers): a teleporter never lands a hero on a living monster, and a fall
// through a pitfall enters no tile of the level below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "../gui/gui_environment.h"
#include "../screens/screen_support.h"
#include "ability/spell_id.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "gui/hud_game.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/dungeon_kind.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::Creatures::MonsterID;
using SpellID = vorrak::ability::SpellID;

constexpr short SIDE = 30;

struct TeleportCase {
    char const* name;
    bool wrapping;
    Position2D<short> target;
    // Floor around the target: none (walls within four tiles, the target
    // aside), or all of it.
    bool walledIn;
    // The one free cell left near the walled-in target, if any.
    std::optional<Position2D<short>> freeCell;
    bool shielded;  // TELEPORT_SHIELD: the hero uses the teleporter instead of stepping on
    bool carried;
    // Where the monster ends up when the hero is carried.
    std::optional<Position2D<short>> monsterAfter;
};

class TileEffects : public ::testing::Test {
protected:
    TileEffects() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~TileEffects() override { vorrak::testing::endRunningGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

// Found by the soak (seeds 52012 and 52013, the hall of illusions): a hero who
// stepped onto a teleporter landed on the monster standing on its target.
TEST_F(TileEffects, ATeleporterLandsNoHeroOnALivingMonster) {
    Position2D<short> const from{12, 20};
    TeleportCase const cases[] = {
        {"the monster steps to the nearest free floor", false, {20, 10}, false, {}, false, true, Position2D<short>{19, 9}},
        {"walled in, it takes the one free cell in reach", false, {20, 10}, true, Position2D<short>{24, 13}, false, true,
         Position2D<short>{24, 13}},
        {"with no room for the monster nobody is carried", false, {20, 10}, true, {}, false, false, {}},
        {"a free cell five tiles off is out of reach", false, {20, 10}, true, Position2D<short>{25, 10}, false, false, {}},
        {"on a wrapping level the free cell lies across the edge", true, {0, 10}, true, Position2D<short>{SIDE - 1, 10},
         false, true, Position2D<short>{SIDE - 1, 10}},
        {"a shielded hero using the teleporter", false, {20, 10}, false, {}, true, true, Position2D<short>{19, 9}},
    };
    for (TeleportCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::lock_guard frame(vorrak::frameLock());
        auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
        ASSERT_TRUE(hero);
        SaveGame& game = *SaveGame::getCurrent();
        uint16_t const id = uint16_t(game.getLevelCount() + 1);
        auto made = std::make_unique<Level>(id, vorrak::dungeon::MAZEHOLD, SIDE, 10);
        made->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        made->setWrapping(c.wrapping);
        for (short x = 0; x < SIDE; ++x)
            for (short y = 0; y < SIDE; ++y) {
                bool const edge = !c.wrapping && (x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1);
                int const dx = std::min<int>(std::abs(x - c.target.x), SIDE - std::abs(x - c.target.x));
                int const dy = std::min<int>(std::abs(y - c.target.y), SIDE - std::abs(y - c.target.y));
                bool const walled = c.walledIn && std::max(dx, dy) <= 5 && (dx || dy) &&
                                    Position2D<short>{x, y} != c.freeCell;
                made->getTileXY(x, y) = Tile(edge || walled ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
            }
        ASSERT_EQ(game.addLevel(std::move(made)), id);
        Level& level = *game.getLevel(id);
        Position2D<short> const teleporter{short(from.x + 1), from.y};
        level.getTile(teleporter) = Tile(bg::FLOOR_DIRT, fg::TELEPORTER, uint8_t(c.target.x), uint8_t(c.target.y));
        auto const monster = level.spawnMonsterAt(c.target, MonsterID::KOBOLD, false);
        ASSERT_TRUE(monster);
        if (c.shielded) {
            hero->setPosition(teleporter, id);
            hero->addSpellEffect(SpellID::TELEPORT_SHIELD, 10, true, {});
            vorrak::GUI::HudGame::getCurrent()->activateTile(*hero);
        } else {
            hero->setPosition(from, id);
            hero->setEnergy(int16_t(hero->getAttribute(AttributeID::MAX_ENERGY)));
            hero->moveInDirection(Direction(Direction::RIGHT));
        }

        auto const& grid = level.getMonsterGrid();
        EXPECT_EQ(hero->getPosition(), c.carried ? c.target : teleporter);
        EXPECT_EQ(monster->getLevelId(), id);
        Position2D<short> const stands = c.monsterAfter.value_or(c.target);
        EXPECT_EQ(monster->getPosition(), stands);
        EXPECT_EQ(grid[size_t(stands.x)][size_t(stands.y)], monster);
        if (c.carried) {
            EXPECT_EQ(grid[size_t(c.target.x)][size_t(c.target.y)], nullptr);
        }
        vorrak::testing::endRunningGame();
    }
}

// A pitfall that drops the hero a level down leaves the step's tile effects to
// the tile stepped on: the tile at the same place on the level below (here a
// teleporter) was never entered, and the hero stays where the fall landed it.
TEST_F(TileEffects, AFallThroughAPitfallEntersNoTileBelowIt) {
    std::lock_guard frame(vorrak::frameLock());
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    ASSERT_TRUE(hero);
    SaveGame& game = *SaveGame::getCurrent();
    auto const addOpenLevel = [&game](uint8_t depth) {
        uint16_t const id = uint16_t(game.getLevelCount() + 1);
        auto made = std::make_unique<Level>(id, vorrak::dungeon::MAZEHOLD, SIDE, depth);
        made->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        for (short x = 0; x < SIDE; ++x)
            for (short y = 0; y < SIDE; ++y) {
                bool const edge = x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1;
                made->getTileXY(x, y) = Tile(edge ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
            }
        EXPECT_EQ(game.addLevel(std::move(made)), id);
        Level& level = *game.getLevel(id);
        for (short x = 0; x < SIDE; ++x)
            for (short y = 0; y < SIDE; ++y)
                if (auto const monster = std::as_const(level).getMonsterGrid()[size_t(x)][size_t(y)])
                    level.removeMonster(*monster);
        return id;
    };
    Position2D<short> const from{12, 20}, pit{13, 20}, arrival{4, 4}, beyond{6, 6};
    uint16_t const upper = addOpenLevel(10), lower = addOpenLevel(11);
    Level& above = *game.getLevel(upper);
    Level& below = *game.getLevel(lower);
    above.getExit() = {25, 25};
    above.getTile(above.getExit()) =
        Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, uint8_t(lower), uint8_t(arrival.x), uint8_t(arrival.y));
    above.getTile(pit) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);
    below.getEntrance() = arrival;
    below.getTile(pit) = Tile(bg::FLOOR_DIRT, fg::TELEPORTER, uint8_t(beyond.x), uint8_t(beyond.y));

    hero->setPosition(from, upper);
    // No dodging the pitfall.
    hero->changeAttribute(AttributeID::LUCK, -300, false);
    hero->changeAttribute(AttributeID::DEXTERITY, -300, false);
    hero->setEnergy(int16_t(hero->getAttribute(AttributeID::MAX_ENERGY)));
    hero->moveInDirection(Direction(Direction::RIGHT));

    EXPECT_EQ(hero->getLevelId(), lower);
    EXPECT_EQ(hero->getPosition(), arrival);
    vorrak::testing::endRunningGame();
}

}  // namespace
