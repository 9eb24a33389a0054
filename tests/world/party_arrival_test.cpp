// A rule that sends a hero to a cell another hero of the party stands on, in
// a game the menus start: the stairs' arrival, the pit's, the stuck hero's,
// the curse rune's and a dead form's owner's way back to the entrance, the
// rune of recall and a monster's teleport land the hero on the nearest free
// floor beside the one waiting there, and so does a revealed room, inside
// it; only the party placed at once (a new game, a level made anew) shares
// its cell.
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
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/damage_type.h"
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
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::Player;
using vorrak::Creatures::SummonType;
using vorrak::Creatures::SummonedCreature;
using SpellID = vorrak::ability::SpellID;
using Cell = Position2D<short>;

int distance(Cell a, Cell b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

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

TEST_F(PartyArrival, AHeroSentLaterToTheEntranceLandsBesideTheHeroThere) {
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
        {"a monster's teleport to the entrance",
         [](PartyArrival& t) {
             auto const caster = t.level->spawnMonsterAt({short(START.x + 2), START.y}, MonsterID::KOBOLD, false);
             ASSERT_TRUE(caster);
             auto* teleport = dynamic_cast<vorrak::ability::CreatureTargetSpell*>(
                 vorrak::ability::SpellProfile::getSpellProfile(SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE));
             ASSERT_TRUE(teleport);
             EXPECT_TRUE(teleport->applyToTarget(*caster, 40, t.ann));
         }},
        {"a dead form's owner with no floor near the form",
         [](PartyArrival& t) {
             // Ann's form dies in a pocket of wall, and Bob's summons takes its
             // cell: the owner comes back on the entrance.
             for (int dx = -4; dx <= 4; ++dx)
                 for (int dy = -4; dy <= 4; ++dy)
                     if (dx != 0 || dy != 0) t.level->getTileXY(START.x + dx, START.y + dy).background = bg::BRICKWALL;
             SaveGame& game = *SaveGame::getCurrent();
             auto const form = std::make_shared<SummonedCreature>(SummonType::CAT, 20, t.ann);
             game.addSummonedCreature(*t.ann, form);
             form->takeDamage(nullptr, "test", 1000, DamageType::TRUE, false, false);
             ASSERT_FALSE(form->isAlive());
             game.addSummonedCreature(
                 *t.bob, std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, START, t.id));
             game.setCurrentPlayer(form);
             for (auto const& c : game.getPlayableCharacters()) c->setEnergy(c == form ? 0 : 10);
             game.endTurn();
             auto const party = game.getPlayableCharacters();
             EXPECT_NE(std::find(party.begin(), party.end(), t.ann), party.end()) << "the owner is back";
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::lock_guard frame(vorrak::frameLock());
        arrange();
        ASSERT_TRUE(ann && level);
        row.send(*this);
        EXPECT_EQ(ann->getLevelId(), id);
        EXPECT_NE(ann->getPosition(), ENTRANCE) << "the hero landed on the one waiting there";
        EXPECT_EQ(distance(ann->getPosition(), ENTRANCE), 1);
        EXPECT_EQ(bob->getPosition(), ENTRANCE) << "the hero there was moved";
        EXPECT_TRUE(ann->isAlive());
        vorrak::testing::endRunningGame();
    }
}

// Two heroes take the same stairs down by the use key, one after the other,
// the first staying on the arrival: two heroes on two cells, each cell naming
// its own.
TEST_F(PartyArrival, TwoHeroesTakingTheStairsInTurnStandOnTwoCells) {
    std::lock_guard frame(vorrak::frameLock());
    arrange();
    ASSERT_TRUE(ann && level);
    Level& first = *SaveGame::getCurrent()->getLevel(1);
    Cell const stairs = first.getExit();
    Tile& link = first.getTile(stairs);
    link.foreground = fg::STAIRS_DOWN;
    link.state = uint8_t(id);
    link.data1 = uint8_t(ENTRANCE.x);
    link.data2 = uint8_t(ENTRANCE.y);
    for (auto const& hero : {bob, std::static_pointer_cast<vorrak::Creatures::PlayableCharacter>(ann)}) {
        hero->setPosition(stairs, 1);
        EXPECT_TRUE(first.getTile(stairs).activateTile(*hero, stairs, true)) << hero->getName();
        EXPECT_EQ(hero->getLevelId(), id) << hero->getName();
    }
    EXPECT_EQ(bob->getPosition(), ENTRANCE);
    EXPECT_NE(ann->getPosition(), bob->getPosition());
    for (auto const& hero : {bob, std::static_pointer_cast<vorrak::Creatures::PlayableCharacter>(ann)}) {
        auto const there = level->getCreaturesAt(hero->getPosition());
        ASSERT_EQ(there.size(), 1u) << hero->getName();
        EXPECT_EQ(there.front(), hero);
    }
}

// Only the party placed at once shares a cell: a new game's heroes its
// entrance, and the heroes on a level made anew its new entrance, while a
// summons there lands on free floor beside them.
TEST_F(PartyArrival, ThePartyPlacedAtOnceSharesTheEntrance) {
    std::lock_guard frame(vorrak::frameLock());
    {
        SCOPED_TRACE("a new game");
        auto const first = vorrak::testing::startRunningGame(
            {vorrak::testing::newHero("Ann"), vorrak::testing::newHero("Bob"), vorrak::testing::newHero("Cid")});
        ASSERT_TRUE(first);
        SaveGame& game = *SaveGame::getCurrent();
        Cell const entrance = game.getLevel(1)->getEntrance();
        auto const party = game.getPlayableCharacters();
        ASSERT_EQ(party.size(), 3u);
        for (auto const& hero : party) {
            EXPECT_EQ(hero->getLevelId(), 1) << hero->getName();
            EXPECT_EQ(hero->getPosition(), entrance) << hero->getName();
        }
        vorrak::testing::endRunningGame();
    }
    SCOPED_TRACE("a level made anew");
    arrange();
    ASSERT_TRUE(ann && level);
    SaveGame& game = *SaveGame::getCurrent();
    auto const servant =
        std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, Cell{15, 15}, id);
    game.addSummonedCreature(*ann, servant);
    game.regenerateLevel(id);
    Level& fresh = *game.getLevel(id);
    ASSERT_NE(&fresh, level);
    EXPECT_EQ(ann->getPosition(), fresh.getEntrance());
    EXPECT_EQ(bob->getPosition(), fresh.getEntrance());
    EXPECT_EQ(servant->getLevelId(), id);
    EXPECT_NE(servant->getPosition(), fresh.getEntrance());
    // The nearest free floor: it is not left where it stood on the old level.
    EXPECT_LE(distance(servant->getPosition(), fresh.getEntrance()), 4);
    EXPECT_TRUE(fresh.getTileConst(servant->getPosition()).isWalkable());
}

// The cell a revealed room gives the hero who revealed it, when another hero
// already stands there: the hero lands on the nearest free floor of the room
// instead, not back in the doorway it came through.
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
        // The door is a gap in a wall.
        for (short const y : {short(door.y - 1), short(door.y + 1)}) level->getTileXY(door.x, y).background = bg::BRICKWALL;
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
    EXPECT_EQ(distance(*beside, standing), 1);
    auto const inRoom = [&](short v, short low) { return v >= low && v < low + Rooms::roomSide; };
    EXPECT_TRUE(inRoom(beside->x, corner.x) && inRoom(beside->y, corner.y))
        << "outside the room at (" << beside->x << ", " << beside->y << ")";
}

// The curse rune, deep enough, carries the hero about its level: to the
// entrance, to the cell beside it or to the hero's own, the only free cells;
// laid again and again. A hero on the entrance leaves the one carried there
// the cell beside it; a summons there steps aside to it.
TEST_F(PartyArrival, TheCurseRuneLandsBesideAHeroAndMovesASummonsAside) {
    constexpr Cell ASIDE{8, 11};
    constexpr int carries = 8;
    for (bool const summons : {false, true}) {
        SCOPED_TRACE(summons ? "a summons on the entrance" : "a hero on the entrance");
        std::lock_guard frame(vorrak::frameLock());
        std::shared_ptr<vorrak::Creatures::Creature> holder;
        auto const make = [&] {
            arrange();
            if (!ann) return;
            for (short x = 1; x < SIDE - 1; ++x)
                for (short y = 1; y < SIDE - 1; ++y)
                    if (Cell const p{x, y}; p != ENTRANCE && p != ASIDE && p != START)
                        level->getTileXY(x, y).background = bg::BRICKWALL;
            // Traps always spring.
            ann->changeAttribute(AttributeID::LUCK, -300, false);
            ann->changeAttribute(AttributeID::DEXTERITY, -300, false);
            holder = bob;
            if (summons) {
                bob->setPosition(SaveGame::getCurrent()->getLevel(1)->getEntrance(), 1);
                auto servant = std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, ENTRANCE, id);
                SaveGame::getCurrent()->addSummonedCreature(*bob, servant);
                holder = servant;
            }
        };
        make();
        ASSERT_TRUE(ann && holder);
        int toEntrance = 0, beside = 0;
        for (int i = 0; i < 600 && toEntrance + beside < carries; ++i) {
            // A hero turned into a chicken by the curse leaves the game to its form.
            auto const party = SaveGame::getCurrent()->getPlayableCharacters();
            if (std::find(party.begin(), party.end(), ann) == party.end()) {
                vorrak::testing::endRunningGame();
                make();
                ASSERT_TRUE(ann && holder);
            }
            ann->getSpellEffects().clear();
            ann->heal(1000);
            holder->setPosition(ENTRANCE, id);
            ann->setPosition(START, id);
            Tile& rune = level->getTile(START);
            rune.foreground = fg::RUNE_TRAP_CURSE;
            rune.state = 0;
            rune.triggerTraps(*ann);
            ASSERT_EQ(ann->getLevelId(), id);
            Cell const at = ann->getPosition();
            if (at == START) continue;
            EXPECT_NE(at, holder->getPosition()) << "the hero landed on " << holder->getName();
            EXPECT_TRUE(at == ENTRANCE || at == ASIDE);
            if (!summons) {
                EXPECT_EQ(at, ASIDE);
                EXPECT_EQ(holder->getPosition(), ENTRANCE) << "the hero there was moved";
            }
            toEntrance += at == ENTRANCE;
            beside += at == ASIDE;
        }
        EXPECT_EQ(toEntrance + beside, carries) << "the rune carried the hero too seldom";
        if (summons) {
            EXPECT_GT(toEntrance, 0) << "the summons never stepped aside";
        }
        vorrak::testing::endRunningGame();
    }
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
        std::make_shared<vorrak::Creatures::SummonedCreature>(SummonType::SKELETON, 20, ENTRANCE, id);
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
