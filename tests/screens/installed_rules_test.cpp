// The tile, trap, room, shrine and feature rules run through the seams the
// started game installs (installRunningGameAnswers and the running game's own),
// with no recording stand-in: each case changes a few tiles around the hero of
// a real game, acts as the player would, and reads the outcome from the game's
// state. A seam the installed game drops fails here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../gui/gui_environment.h"
#include "ability/spell_screens.h"
#include "creatures/character_world.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/message_history.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/end_of_run_screen.h"
#include "screens/playing_state.h"
#include "screens/visions_screen.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/room_layout.h"
#include "world/rooms.h"
#include "world/shrines.h"
#include "world/tile.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

using vorrak::Creatures::MonsterID;
using vorrak::Creatures::Player;
using vorrak::GUI::HudGame;
using vorrak::testing::current;
using SpellID = vorrak::ability::SpellID;

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// A started game, its hero at `at` in a cleared 15 x 15 square of floor with no
// monster anywhere on the level.
struct Arena {
    std::shared_ptr<Player> hero;
    // These three are borrowed from the running game, so they hold only until endRunningGame; the
    // hero alone is shared.
    SaveGame* game = nullptr;
    Level* level = nullptr;
    HudGame* hud = nullptr;
    // The hero's starting spot, (20, 20) in the 40 x 40 level. It stays put when the hero moves,
    // and the offsets below count from it.
    Position2D<short> at{};

    // Gives a reference, so writing to it changes the level itself. After one step to the right
    // the hero stands on tile(1, 0), not tile(0, 0).
    Tile& tile(int dx, int dy) { return level->getTile(spot(dx, dy)); }
    // Offsets may be negative: with `at` at (20, 20), spot(1, -4) is (21, 16).
    Position2D<short> spot(int dx, int dy) const { return {short(at.x + dx), short(at.y + dy)}; }
    uint32_t counter(vorrak::QuestLog::Counter c) const { return hero->getQuestLog().getCounter(c); }
    // Counts the four straight neighbours and leaves out the diagonals, so the result is 0 to 4.
    // The grid is read without a bounds check: `p` must lie at least one tile inside the level's
    // edge.
    int monstersNextTo(Position2D<short> p) {
        int n = 0;
        for (Position2D<short> d : {Position2D<short>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            n += level->getMonsterGrid()[size_t(p.x + d.x)][size_t(p.y + d.y)] != nullptr;
        return n;
    }
    // The count is narrowed to a byte, so 255 is the most it can carry. The failure check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<Item> give(ItemID id, int count = 1) {
        auto item = std::make_shared<Item>(id);
        item->setCount(uint8_t(count));
        EXPECT_TRUE(hero->getInventory().addItem(item));
        return item;
    }
};

// Starts a new game with one hero, adds a level built by hand and moves the hero to its middle.
// Cases can then rely on plain floor around the hero, whatever the first level looks like.
Arena startArena() {
    Arena a;
    a.hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    EXPECT_TRUE(a.hero);
    a.game = SaveGame::getCurrent();
    a.hud = HudGame::getCurrent();
    // A second level of the game, of dirt floor within a brick wall, at depth 10:
    // room enough for a room and a shrine whatever the first level's size.
    constexpr short side = 40;
    // The next free number: a game with one level gives 2. The hero is placed by this id, so
    // addLevel must hand back the same one, which is checked below.
    uint16_t const id = uint16_t(a.game->getLevelCount() + 1);
    auto level = std::make_unique<Level>(id, vorrak::dungeon::MAZEHOLD, side, 10);
    level->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
    for (short x = 0; x < side; ++x)
        for (short y = 0; y < side; ++y) {
            // Rows and columns 0 and 39 become wall, which leaves 1 to 38 as open floor.
            bool const edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            // Each tile is replaced whole, so nothing the level held there before can disturb a
            // case.
            level->getTileXY(x, y) = Tile(edge ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
        }
    EXPECT_EQ(a.game->addLevel(std::move(level)), id);
    // The unique_ptr was moved into the game above and is empty now, so the level has to be
    // fetched again by its id.
    a.level = a.game->getLevel(id);
    a.at = {side / 2, side / 2};
    a.hero->setPosition(a.at, id);
    EXPECT_EQ(a.hero->getCurrentLevel(), a.level);
    // Every case begins with full energy, so an action is not held back by what the hero had at
    // the start.
    a.hero->setEnergy(int16_t(a.hero->getAttribute(AttributeID::MAX_ENERGY)));
    return a;
}

// One rule to try: `act` prepares tiles and does the deed, `check` reads the outcome from the same
// arena. A failed ASSERT in either leaves only that lambda, so `check` still runs after an `act`
// that stopped early.
struct Case {
    char const* name;
    std::function<void(Arena&)> act;
    std::function<void(Arena&)> check;
};

class InstalledRules : public ::testing::Test {
protected:
    InstalledRules() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    // Also ends the game when a failed ASSERT leaves the test's loop before its own
    // endRunningGame. Members are destroyed after this body, so the environment still exists while
    // the game is taken down.
    ~InstalledRules() override { vorrak::testing::endRunningGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

TEST_F(InstalledRules, EveryTileRuleReachesTheGame) {
    std::vector<Case> const cases{
        {"the final exit puts the victory screen on top",
         [](Arena& a) {
             a.tile(0, 0).foreground = fg::FINAL_EXIT;
             a.hud->activateTile(*a.hero);
         },
         [](Arena&) { EXPECT_TRUE(current<vorrak::GameStates::VictoryScreen>()); }},
        {"the seventh staff piece wins the run",
         [](Arena& a) {
             // Six pieces are counted beforehand, so the one on the tile makes 6 + 1 = 7.
             a.hero->getQuestLog().addToCounter(vorrak::QuestLog::STAFF_PIECES_FOUND, 6);
             a.tile(0, 0).foreground = fg::STAFF_PIECE;
             a.hud->activateTile(*a.hero);
         },
         [](Arena& a) {
             EXPECT_EQ(a.counter(vorrak::QuestLog::STAFF_PIECES_FOUND), 7u);
             EXPECT_EQ(a.tile(0, 0).foreground, fg::EMPTY);
             EXPECT_TRUE(current<vorrak::GameStates::VictoryScreen>());
         }},
        {"a sixth staff piece is counted and wins nothing",
         [](Arena& a) {
             // The other side of the limit: 5 + 1 = 6, one short of winning, so the play screen
             // must remain.
             a.hero->getQuestLog().addToCounter(vorrak::QuestLog::STAFF_PIECES_FOUND, 5);
             a.tile(0, 0).foreground = fg::STAFF_PIECE;
             a.hud->activateTile(*a.hero);
         },
         [](Arena& a) {
             EXPECT_EQ(a.counter(vorrak::QuestLog::STAFF_PIECES_FOUND), 6u);
             EXPECT_TRUE(current<PlayingState>());
         }},
        {"stepping onto a shrine site builds the shrine",
         [](Arena& a) {
             // A 3 x 3 site right of the hero, from (1, -1) to (3, 1). Its middle is (2, 0), where
             // the altar is looked for, and the hero's step lands on (1, 0) at its left edge.
             for (int dx = 1; dx <= 3; ++dx)
                 for (int dy = -1; dy <= 1; ++dy) a.tile(dx, dy).background = bg::UNKNOWN_SHRINE;
             a.hero->moveInDirection(Direction(Direction::RIGHT));
         },
         [](Arena& a) {
             uint8_t const altar = a.tile(2, 0).foreground;
             // Which shrine is built is left open; any altar whose tile number lies from
             // SHRINE_MUMMY to SHRINE_OLD passes.
             EXPECT_GE(altar, fg::SHRINE_MUMMY);
             EXPECT_LE(altar, fg::SHRINE_OLD);
             EXPECT_NE(a.tile(1, 0).background, bg::UNKNOWN_SHRINE);
             EXPECT_EQ(a.counter(vorrak::QuestLog::SHRINES_DISCOVERED), 1u);
         }},
        {"praying at a shrine spends it",
         [](Arena& a) {
             a.tile(0, 0).foreground = fg::SHRINE_WAR;
             a.tile(0, 0).state = 1;
             a.hud->activateTile(*a.hero);
         },
         [](Arena& a) { EXPECT_EQ(a.tile(0, 0).foreground, fg::SHRINE_SPENT); }},
        {"an alarm trap calls monsters around the hero",
         [](Arena& a) {
             // The hero may dodge a trap: it is laid again until it goes off.
             for (int i = 0; i < 50 && a.counter(vorrak::QuestLog::TRAPS_TRIGGERED) == 0; ++i) {
                 // Both fields are set again on each try, so every try meets a fresh trap. The
                 // loop ends as soon as the counter leaves 0, which is why the check can ask for
                 // exactly 1; fifty dodges in a row would fail it.
                 a.tile(0, 0).foreground = fg::TRAP_ALARM;
                 a.tile(0, 0).state = 0;
                 a.tile(0, 0).triggerTraps(*a.hero);
             }
         },
         [](Arena& a) {
             EXPECT_EQ(a.counter(vorrak::QuestLog::TRAPS_TRIGGERED), 1u);
             EXPECT_GE(a.monstersNextTo(a.at), 1);
         }},
        {"a magic door takes one blue crystal of the hero's to open",
         [](Arena& a) {
             // Two crystals, so that one is left to find afterwards: 2 - 1 = 1 shows that the door
             // took one and not the whole stack.
             a.give(ItemKind::CRYSTAL_BLUE, 2);
             a.tile(1, 0).foreground = fg::MAGIC_DOOR_CLOSED;
             a.hero->moveInDirection(Direction(Direction::RIGHT));
         },
         [](Arena& a) {
             EXPECT_EQ(a.tile(1, 0).foreground, fg::MAGIC_DOOR_OPEN);
             auto const crystals = a.hero->findItemById(ItemKind::CRYSTAL_BLUE);
             ASSERT_TRUE(crystals);
             EXPECT_EQ(crystals->getCount(), 1);
         }},
        {"a well fills the waterskins",
         [](Arena& a) {
             auto skin = a.give(ItemKind::TOOL_WATERSKIN);
             // A waterskin's durability is its filling, so 0 means empty.
             skin->setDurability(0);
             a.tile(0, 0).foreground = fg::WELL;
             a.hud->activateTile(*a.hero);
         },
         [](Arena& a) {
             auto skin = a.hero->findItemById(ItemKind::TOOL_WATERSKIN);
             ASSERT_TRUE(skin);
             EXPECT_EQ(skin->getDurability(), skin->getProperty(ItemProperty::MAX_DURABILITY));
             // Equality with the maximum alone would also hold if both were 0.
             EXPECT_GT(skin->getDurability(), 0);
         }},
        {"wading into water wets the hero and fills the waterskins",
         [](Arena& a) {
             auto skin = a.give(ItemKind::TOOL_WATERSKIN);
             skin->setDurability(0);
             // Water is a background kind, unlike the well, which is a foreground. Here the skin
             // need only hold something afterwards, while the well has to fill it completely.
             a.tile(1, 0).background = bg::WATER;
             a.hero->moveInDirection(Direction(Direction::RIGHT));
         },
         [](Arena& a) {
             EXPECT_TRUE(a.hero->hasSpellEffect(SpellID::STATUS_WET));
             EXPECT_GT(a.hero->findItemById(ItemKind::TOOL_WATERSKIN)->getDurability(), 0);
         }},
        {"a sanctum blesses a worshipper of the goddess of healing",
         [](Arena& a) {
             a.hero->addTrait(TraitID::GODDESS_OF_HEALING);
             a.tile(0, 0).foreground = fg::SANCTUM;
             // A single use, which the one activation below takes up; the sanctum then disappears
             // from the tile.
             a.tile(0, 0).state = 1;
             a.hud->activateTile(*a.hero);
         },
         [](Arena& a) {
             EXPECT_EQ(a.hero->getGoddessOfHealingBonuses(), 1);
             EXPECT_EQ(a.counter(vorrak::QuestLog::SANCTUMS_DISCOVERED), 1u);
             EXPECT_EQ(a.tile(0, 0).foreground, fg::EMPTY) << "its one use is spent";
         }},
        {"a room is laid out when entered and counted once",
         [](Arena& a) {
             // The room is placed from (21, 16), which puts (1, 0), the tile the hero steps onto,
             // within it. Without that the step would enter no room.
             ASSERT_TRUE(vorrak::level::Rooms::placeRoom(*a.level, a.spot(1, -4)));
             a.hero->moveInDirection(Direction(Direction::RIGHT));
         },
         [](Arena& a) {
             EXPECT_NE(a.tile(1, 0).background, bg::UNKNOWN_ROOM);
             EXPECT_EQ(a.counter(vorrak::QuestLog::ROOMS_EXPLORED), 1u);
         }},
        {"a hero with visions is shown the room, which waits until the hero goes on",
         [](Arena& a) {
             a.hero->addTrait(TraitID::VISIONS);
             ASSERT_TRUE(vorrak::level::Rooms::placeRoom(*a.level, a.spot(1, -4)));
             a.hero->moveInDirection(Direction(Direction::RIGHT));
         },
         [](Arena& a) {
             auto const visions = current<vorrak::GameStates::VisionsScreen>();
             ASSERT_TRUE(visions);
             // The step has not laid out the room yet. Only the click on the continue button below
             // does so, and the room is counted once in all.
             EXPECT_EQ(a.tile(1, 0).background, bg::UNKNOWN_ROOM);
             visions->getContinueButton().click();
             EXPECT_NE(a.tile(1, 0).background, bg::UNKNOWN_ROOM);
             EXPECT_EQ(a.counter(vorrak::QuestLog::ROOMS_EXPLORED), 1u);
         }},
        {"the room host keeps the running game's depth counters",
         [](Arena&) {
             auto& host = vorrak::level::Rooms::RoomHost::standard();
             // The depths are written through the host and read back from the save game, so both
             // must use the same storage. The forced room depth comes back as the game's last
             // merchant room depth.
             host.setLastStaffPieceDepth(9);
             host.setLastForcedRoomDepth(4);
         },
         [](Arena& a) {
             EXPECT_EQ(a.game->getLastStaffPieceDepth(), 9);
             EXPECT_EQ(a.game->getLastMerchantRoomDepth(), 4);
             EXPECT_EQ(vorrak::level::Rooms::RoomHost::standard().getLastStaffPieceDepth(), 9);
         }},
        {"an extinct kind never comes back",
         [](Arena& a) {
             a.game->makeExtinct(MonsterID::KOBOLD);
             // Tiles and rooms spawn monsters through separate seams. Each gets its own empty
             // floor tile, so a failure shows which of the two ignored the extinction.
             vorrak::level::TileWorld::current().spawnMonsterAt(*a.level, a.spot(2, 2), MonsterID::KOBOLD, false);
             vorrak::level::Rooms::RoomHost::standard().spawnMonsterAt(*a.level, a.spot(3, 3), MonsterID::KOBOLD);
         },
         [](Arena& a) {
             EXPECT_FALSE(a.level->getMonsterGrid()[size_t(a.spot(2, 2).x)][size_t(a.spot(2, 2).y)]);
             EXPECT_FALSE(a.level->getMonsterGrid()[size_t(a.spot(3, 3).x)][size_t(a.spot(3, 3).y)]);
         }},
        {"an ambush brings monsters of the depth",
         [](Arena& a) {
             vorrak::Creatures::CharacterWorld::current().summonMonstersAround(
                 *a.level, a.at, vorrak::Creatures::CharacterWorld::ANY_MONSTER);
         },
         [](Arena& a) { EXPECT_GE(a.monstersNextTo(a.at), 1); }},
        {"a shot at a visible enemy spends one arrow",
         [](Arena& a) {
             // The bow goes straight into the equipment slot, while the arrows go in through
             // addItem.
             a.hero->getInventory().getEquipmentSlot(ItemType::RANGED_WEAPON) = std::make_shared<Item>(ItemID(ItemKind::RANGED_SHORTBOW_MUNDANE));
             a.give(ItemKind::AMMO_ARROW_NORMAL, 5);
             // The target stands three tiles above the hero with open floor between. One shot must
             // leave 5 - 1 = 4 arrows.
             a.level->spawnMonsterAt(a.spot(0, -3), MonsterID::KOBOLD, false);
             current<PlayingState>()->fireRangedWeapon(*a.hero, *a.level);
         },
         [](Arena& a) {
             auto arrows = a.hero->findItemById(ItemKind::AMMO_ARROW_NORMAL);
             ASSERT_TRUE(arrows);
             EXPECT_EQ(arrows->getCount(), 4);
         }},
        {"the map opens for a hero who sees and not for a blind one",
         [](Arena& a) {
             a.hero->addSpellEffect(SpellID::BLIND, 5, false, {});
             a.hud->openScreen(HudGame::Screen::AUTOMAP, a.hero);
             EXPECT_FALSE(current<vorrak::GameStates::AutoMapState>());
             // The blindness is not lifted: it is the trait that lets the second request through.
             a.hero->addTrait(TraitID::CARTOGRAPHY);
             a.hud->openScreen(HudGame::Screen::AUTOMAP, a.hero);
         },
         [](Arena&) { EXPECT_TRUE(current<vorrak::GameStates::AutoMapState>()); }},
        {"the map button runs the map ability at power 0: its request, the whole level for a cartographer",
         [](Arena& a) {
             // In place of the game's screens, only to see what the map button asks for.
             struct MapRequests : vorrak::ability::QuietSpellScreens {
                 // Installed for the life of this local object only. It is taken out when `act`
                 // returns, before `check` runs.
                 MapRequests() { install(this); }
                 ~MapRequests() override { install(nullptr); }
                 void openAutomap(Level& level, bool all, std::vector<Position2D<short>> const& path) override {
                     // Only the length of the path is kept, since the vector belongs to the
                     // caller.
                     requests.push_back({&level, all, path.size()});
                 }
                 struct Request {
                     Level* level;
                     bool all;
                     size_t path;
                 };
                 std::vector<Request> requests;
             } screens;
             // The arena is dark and the hero carries no light: he cannot see.
             a.hud->openScreen(HudGame::Screen::AUTOMAP, a.hero);
             EXPECT_TRUE(screens.requests.empty());
             a.hero->addTrait(TraitID::CARTOGRAPHY);
             a.hud->openScreen(HudGame::Screen::AUTOMAP, a.hero);
             ASSERT_EQ(screens.requests.size(), 1u);
             EXPECT_EQ(screens.requests[0].level, a.level);
             // The trait makes the request cover the whole level, and there is no path to show.
             EXPECT_TRUE(screens.requests[0].all);
             EXPECT_EQ(screens.requests[0].path, 0u);
         },
         [](Arena&) { EXPECT_FALSE(current<vorrak::GameStates::AutoMapState>()) << "the request went to the screens above"; }},
        {"the HUD names a stance's ability and a lore perk's group",
         [](Arena&) {},
         [](Arena& a) {
             EXPECT_EQ(a.hud->getSpellForStance(CombatStance::OFFENSIVE), SpellID::COMBAT_STYLE_OFFENSIVE);
             // 0 is no stance with an ability, so the answer is empty and not some default spell.
             EXPECT_FALSE(a.hud->getSpellForStance(0));
             EXPECT_EQ(a.hud->getPerkTypeName(0), "PERK_TYPE_ARCANA");
         }},
        {"the death screen shows the message history",
         [](Arena& a) { vorrak::savegame::RunningGameHooks::current().showDeathScreen(*a.hero); },
         [](Arena&) {
             auto death = current<DeathScreen>();
             ASSERT_TRUE(death);
             EXPECT_EQ(vorrak::testing::countOf<MessageHistory>(*death), 1u);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Held from the start of the game to its end, so no frame is drawn while a case changes
        // the level. Being declared before the arena, it is released after the arena's share of
        // the hero is gone.
        std::lock_guard frame(vorrak::frameLock());
        // A new game for each case, so counters, traits and extinct kinds do not carry over to the
        // next.
        Arena arena = startArena();
        ASSERT_TRUE(arena.hero);
        c.act(arena);
        c.check(arena);
        // From here the arena's game, level and HUD pointers must not be used.
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
