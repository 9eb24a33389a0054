// A rule that sends a hero to a cell another hero of the party stands on, in
// a game the menus start: the stairs' arrival, the pit's and the stuck
// hero's way back to the entrance and the rune of recall let the party share
// the cell it arrives at; the cell a revealed room gives is no such arrival,
// and the hero lands beside the one standing there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "../gui/gui_environment.h"
#include "../screens/screen_support.h"
#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "engine/random.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/room_layout.h"
#include "world/rooms.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace party_arrival_tests {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
namespace Rooms = vorrak::level::Rooms;
using vorrak::Creatures::Player;
using Cell = Position2D<short>;

constexpr short SIDE = 30;
// The level's entrance, where the second hero stands; where the first starts.
constexpr Cell ENTRANCE{8, 10}, START{20, 10};

class PartyArrival : public ::testing::Test {
public:
    PartyArrival() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~PartyArrival() override { vorrak::testing::endRunningGame(); }

    // A game of Ann and Bob with a level of its own at depth 10, open floor
    // inside a ring of wall (its exit plain floor: no way down); Bob on its
    // entrance, Ann at START.
    void arrange() {
        ann = vorrak::testing::startRunningGame(
            {vorrak::testing::newHero("Ann"), vorrak::testing::newHero("Bob")});
        ASSERT_TRUE(ann);
        SaveGame& game = *SaveGame::getCurrent();
        auto const party = game.getPlayableCharacters();
        ASSERT_EQ(party.size(), 2u);
        bob = party.front() == ann ? party.back() : party.front();
        id = uint16_t(game.getLevelCount() + 1);
        auto made = std::make_unique<Level>(id, vorrak::dungeon::MAZEHOLD, SIDE, 10);
        made->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        for (short x = 0; x < SIDE; ++x)
            for (short y = 0; y < SIDE; ++y) {
                bool const edge = x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1;
                made->getTileXY(x, y) = Tile(edge ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
            }
        made->getEntrance() = ENTRANCE;
        made->getExit() = {25, 25};
        ASSERT_EQ(game.addLevel(std::move(made)), id);
        level = game.getLevel(id);
        for (auto const& m : {ENTRANCE, START})
            if (auto const there = std::as_const(*level).getMonsterGrid()[size_t(m.x)][size_t(m.y)])
                level->removeMonster(*there);
        bob->setPosition(ENTRANCE, id);
        ann->setPosition(START, id);
        ann->setEnergy(int16_t(ann->getAttribute(AttributeID::MAX_ENERGY)));
    }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<Player> ann;
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> bob;
    Level* level = nullptr;
    uint16_t id = 0;
};

TEST_F(PartyArrival, AHeroSentToTheEntranceSharesItWithTheParty) {
    struct Row {
        char const* what;
        std::function<void(PartyArrival&)> send;
    };
    Row const rows[] = {
        {"the stairs' arrival",
         [](PartyArrival& t) {
             // Stairs on the first level lead to the test level's entrance.
             Level& first = *SaveGame::getCurrent()->getLevel(1);
             Cell const stairs = first.getExit();
             Tile& link = first.getTile(stairs);
             link.state = uint8_t(t.id);
             link.data1 = uint8_t(ENTRANCE.x);
             link.data2 = uint8_t(ENTRANCE.y);
             t.ann->setPosition(stairs, 1);
             EXPECT_TRUE(SaveGame::getCurrent()->changeLevel(*t.ann, stairs, true));
         }},
        {"a pit with no way down",
         [](PartyArrival& t) {
             Tile& pit = t.level->getTile(START);
             pit.foreground = fg::TRAP_PITFALL;
             pit.state = 0;
             t.ann->changeAttribute(AttributeID::LUCK, -300, false);
             t.ann->changeAttribute(AttributeID::DEXTERITY, -300, false);
             pit.triggerTraps(*t.ann);
         }},
        {"the stuck hero's way back",
         [](PartyArrival& t) {
             for (Cell const d : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}})
                 t.level->getTileXY(START.x + d.x, START.y + d.y).background = bg::BRICKWALL;
             t.ann->fixStuckPosition();
         }},
        {"the rune of recall",
         [](PartyArrival& t) {
             auto* recall = vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::RUNE_OF_RECALL);
             ASSERT_TRUE(recall);
             EXPECT_TRUE(t.ann->castAtTarget(*recall, 20, START, nullptr, false));
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::lock_guard frame(vorrak::frameLock());
        arrange();
        ASSERT_TRUE(ann && level);
        row.send(*this);
        EXPECT_EQ(ann->getLevelId(), id);
        EXPECT_EQ(ann->getPosition(), ENTRANCE);
        EXPECT_EQ(bob->getPosition(), ENTRANCE) << "the hero there was moved";
        EXPECT_TRUE(ann->isAlive());
        vorrak::testing::endRunningGame();
    }
}

// The cell a revealed room gives the hero who revealed it, when another hero
// already stands there: the hero lands on the nearest free floor instead.
TEST_F(PartyArrival, ARevealedRoomsCellHeldByAHeroGivesTheFloorBeside) {
    constexpr Cell corner{12, 12}, door{11, 15};
    std::lock_guard frame(vorrak::frameLock());
    Cell standing{3, 3};
    // Where the room puts a hero who is alone in it, for this seed.
    auto const reveal = [&](bool occupied) -> std::optional<Cell> {
        arrange();
        if (!ann) return std::nullopt;
        globalRandom.seed(5);
        EXPECT_TRUE(Rooms::placeRoom(*level, corner));
        ann->setPosition(door, id);
        bob->setPosition(occupied ? standing : Cell{3, 3}, id);
        Rooms::enterRoom(*ann, *level, {short(door.x + 1), door.y}, Rooms::RoomType::EMPTY);
        return ann->getPosition();
    };
    auto const alone = reveal(false);
    ASSERT_TRUE(alone);
    ASSERT_NE(*alone, door) << "the room gave no cell";
    standing = *alone;
    vorrak::testing::endRunningGame();
    auto const beside = reveal(true);
    ASSERT_TRUE(beside);
    EXPECT_EQ(bob->getPosition(), standing);
    EXPECT_NE(*beside, standing);
    EXPECT_EQ(std::max(std::abs(beside->x - standing.x), std::abs(beside->y - standing.y)), 1);
}

// The stairs lead onto a summons that has no floor to step to, and there is
// none beside for the hero either: nothing of the arrival happens, and the
// stairs say so.
TEST_F(PartyArrival, TheStairsOntoAWalledInSummonsAreShut) {
    std::lock_guard frame(vorrak::frameLock());
    arrange();
    ASSERT_TRUE(ann && level);
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
            if (dx != 0 || dy != 0) level->getTileXY(ENTRANCE.x + dx, ENTRANCE.y + dy).background = bg::BRICKWALL;
    bob->setPosition(START, id);
    auto const servant =
        std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SKELETON, 20, ENTRANCE, id);
    SaveGame::getCurrent()->addSummonedCreature(*bob, servant);
    ASSERT_TRUE(level->isHeldByOther(ENTRANCE, ann.get()));
    Level& first = *SaveGame::getCurrent()->getLevel(1);
    Cell const stairs = first.getExit();
    Tile& link = first.getTile(stairs);
    link.state = uint8_t(id);
    link.data1 = uint8_t(ENTRANCE.x);
    link.data2 = uint8_t(ENTRANCE.y);
    ann->setPosition(stairs, 1);
    EXPECT_FALSE(SaveGame::getCurrent()->changeLevel(*ann, stairs, true));
    EXPECT_EQ(ann->getLevelId(), 1);
    EXPECT_EQ(ann->getPosition(), stairs);
    EXPECT_EQ(servant->getPosition(), ENTRANCE);
}

}  // namespace
}  // namespace party_arrival_tests
