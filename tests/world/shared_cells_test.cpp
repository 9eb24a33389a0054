// No rule leaves two living creatures on one cell, in a game the menus start:
// every move that lands a character on a chosen cell (the pit's way back to
// the entrance, the curse rune, sanctuary, vanish, the stairs) makes room the
// one shared way, the monster there stepping to free floor nearby, or the move
// does not happen; and a hero whose excuse for sharing a monster's cell ends
// there (sneaking, spirit walking, a form) steps off it, or the excuse goes on
// where there is no room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "../gui/gui_environment.h"
#include "../screens/screen_support.h"
#include "ability/spell_effect.h"
#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/damage_type.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/playable_character.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_id.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screens/new_hero.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::Player;
using SpellID = vorrak::ability::SpellID;

constexpr short SHARED_SIDE = 30;
// The monster's cell; the one free cell beside it when there is room.
constexpr Position2D<short> CROWDED{8, 10}, ASIDE{8, 11};
// Where the hero starts, more than four tiles off, in a corridor of its own.
constexpr Position2D<short> HERO_AT{20, 10};

// Beside the crowded cell: free floor, a wall, or floor another (sleeping)
// kobold holds, so that the crowded cell is not walled in.
enum class Aside { FREE, WALL, HELD };

// A started game with a level of its own at depth 10: walls, floor at the
// hero's corridor (19..23, 10) and at the crowded cell, plus the cell beside
// it unless a wall is there; a kobold on the crowded cell, which is the
// entrance.
struct Crowd {
    std::shared_ptr<Player> hero;
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> companion;  // Bo, when asked for
    Level* level = nullptr;
    std::shared_ptr<Monster> monster;
    uint16_t id = 0;

    static Crowd make(bool room) { return make(room ? Aside::FREE : Aside::WALL); }
    // With a companion, a second hero (Bo) plays too, off this level.
    static Crowd make(Aside aside, std::vector<TraitID::Enum> const& traits = {}, bool companion = false) {
        bool const room = aside != Aside::WALL;
        Crowd c;
        vorrak::screens::HeroesMade heroes{vorrak::testing::newHero("Ann", traits)};
        if (companion) {
            heroes.push_back(vorrak::testing::newHero("Bo"));
            heroes.back().playerNumber = 1;
        }
        c.hero = vorrak::testing::startRunningGame(heroes);
        EXPECT_TRUE(c.hero);
        if (!c.hero) return c;
        SaveGame& game = *SaveGame::getCurrent();
        for (auto const& other : game.getPlayableCharacters())
            if (other != c.hero) c.companion = other;
        EXPECT_EQ(c.companion != nullptr, companion);
        c.id = uint16_t(game.getLevelCount() + 1);
        auto made = std::make_unique<Level>(c.id, vorrak::dungeon::MAZEHOLD, SHARED_SIDE, 10);
        made->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        for (short x = 0; x < SHARED_SIDE; ++x)
            for (short y = 0; y < SHARED_SIDE; ++y) {
                Position2D<short> const p{x, y};
                bool const open = p == CROWDED || (room && p == ASIDE) || (y == HERO_AT.y && x >= 19 && x <= 23);
                made->getTileXY(x, y) = Tile(open ? bg::FLOOR_DIRT : bg::BRICKWALL, fg::EMPTY);
            }
        made->getEntrance() = CROWDED;
        made->getExit() = {23, 10};  // plain floor: no way down
        EXPECT_EQ(game.addLevel(std::move(made)), c.id);
        c.level = game.getLevel(c.id);
        c.monster = c.level->spawnMonsterAt(CROWDED, MonsterID::KOBOLD, false);
        EXPECT_TRUE(c.monster);
        if (aside == Aside::HELD) {
            auto const holder = c.level->spawnMonsterAt(ASIDE, MonsterID::KOBOLD, false);
            EXPECT_TRUE(holder && holder->fallAsleep(true));
        }
        c.hero->setPosition(HERO_AT, c.id);
        c.hero->setEnergy(int16_t(c.hero->getAttribute(AttributeID::MAX_ENERGY)));
        // Traps always spring.
        c.hero->changeAttribute(AttributeID::LUCK, -300, false);
        c.hero->changeAttribute(AttributeID::DEXTERITY, -300, false);
        return c;
    }

    // Nobody shares a cell with a living monster, and the grid agrees with
    // where the monster stands.
    void expectApart(char const* after) const {
        SCOPED_TRACE(after);
        ASSERT_TRUE(monster->isAlive());
        EXPECT_EQ(monster->getLevelId(), id);
        Position2D<short> const m = monster->getPosition();
        EXPECT_EQ(level->getMonsterGrid()[size_t(m.x)][size_t(m.y)], monster);
        if (hero->getLevelId() == id) {
            EXPECT_NE(hero->getPosition(), m) << "the hero stands on the kobold";
        }
    }

    // The cell east of the kobold's, opened for the hero to step from.
    static constexpr Position2D<short> EAST{short(CROWDED.x + 1), CROWDED.y};

    // The hero, STEALTHY and under a shadow cloak far too dark to be seen
    // through, sneaks from the east onto the kobold's cell by a step.
    void sneakOntoTheKobold() {
        level->getTile(EAST) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        hero->setPosition(EAST, id);
        hero->addSpellEffect(SpellID::SHADOW_CLOAK, SpellEffect::PERMANENT, false, {{AttributeID::SNEAK_CHANCE, 1000}});
        hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        ASSERT_FALSE(monster->hasSpellEffect(SpellID::STATUS_ALERT));
        hero->moveInDirection(Direction(Direction::LEFT));
    }

    bool cast(SpellID::Enum spell, Position2D<short> target) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(spell);
        EXPECT_TRUE(profile);
        return profile && hero->castAtTarget(*profile, 50, target, nullptr, false);
    }
};

// What hides a creature on a tile until the tile is disturbed, and how to lay it.
struct Hiding {
    char const* name;
    void (*lay)(Tile&);
};
constexpr Hiding hidings[] = {
    {"a mimic chest",
     [](Tile& t) {
         t.foreground = fg::CHEST;
         t.state = 1;
     }},
    {"lurker bones",
     [](Tile& t) {
         t.foreground = fg::BONES_0;
         t.state = 1;
     }},
    {"a water lurker",
     [](Tile& t) {
         t.foreground = fg::WATER_LURKER;
         t.state = uint8_t(MonsterID::KOBOLD & 0xFF);
         t.data1 = uint8_t(MonsterID::KOBOLD >> 8);
     }},
};

class SharedCells : public ::testing::Test {
protected:
    SharedCells() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~SharedCells() override { vorrak::testing::endRunningGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

// A pit whose level has no way down (its exit is no link, as the final
// stronghold's) drops the hero back at the entrance.
TEST_F(SharedCells, APitFallsBackToTheEntranceOnlyWhereRoomIsMade) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the entrance" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room);
        ASSERT_TRUE(c.hero);
        Tile& pit = c.level->getTile(HERO_AT);
        pit.foreground = fg::TRAP_PITFALL;
        pit.state = 0;
        pit.triggerTraps(*c.hero);
        ASSERT_EQ(c.hero->getQuestLog().getCounter(vorrak::QuestLog::TRAPS_TRIGGERED), 1u);
        EXPECT_EQ(c.hero->getPosition(), room ? CROWDED : HERO_AT);
        EXPECT_EQ(c.monster->getPosition(), room ? ASIDE : CROWDED);
        c.expectApart("the fall");
        vorrak::testing::endRunningGame();
    }
}

// The curse rune, deep enough, carries the hero to a random free cell of the
// level or to its entrance; laid again and again until it has gone there.
TEST_F(SharedCells, TheCurseRuneCarriesNoOneOntoAMonster) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the entrance" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room);
        ASSERT_TRUE(c.hero);
        int carried = 0, toEntrance = 0;
        for (int i = 0; i < 600 && toEntrance < 3; ++i) {
            // A hero turned into a chicken by the curse leaves the game to its form.
            auto const party = SaveGame::getCurrent()->getPlayableCharacters();
            if (std::find(party.begin(), party.end(), c.hero) == party.end()) {
                vorrak::testing::endRunningGame();
                c = Crowd::make(room);
                ASSERT_TRUE(c.hero);
            }
            c.hero->getSpellEffects().clear();
            c.hero->heal(1000);
            c.monster->setPosition(CROWDED, c.id);
            c.hero->setPosition(HERO_AT, c.id);
            Tile& rune = c.level->getTile(HERO_AT);
            rune.foreground = fg::RUNE_TRAP_CURSE;
            rune.state = 0;
            rune.triggerTraps(*c.hero);
            c.expectApart("the rune");
            if (c.hero->getPosition() != HERO_AT) ++carried;
            toEntrance += c.hero->getPosition() == CROWDED;
        }
        EXPECT_GT(carried, 0) << "the rune never carried the hero";
        if (room)
            EXPECT_EQ(toEntrance, 3) << "the rune never carried the hero to the entrance";
        else
            EXPECT_EQ(toEntrance, 0);
        vorrak::testing::endRunningGame();
    }
}

// A monster on the sanctum steps aside when it has room; with none, or with
// another hero there (who is never pushed, though the floor beside is free),
// the caster stays where it stood.
TEST_F(SharedCells, SanctuaryMakesRoomOnTheSanctum) {
    struct Row {
        char const* what;
        Aside aside;
        bool heroThere, lands;
    };
    for (Row const row : {Row{"a monster with room beside", Aside::FREE, false, true},
                          Row{"a monster with no room", Aside::WALL, false, false},
                          Row{"another hero, room beside", Aside::FREE, true, false}}) {
        SCOPED_TRACE(row.what);
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(row.aside, {}, row.heroThere);
        ASSERT_TRUE(c.hero);
        if (row.heroThere) {
            ASSERT_TRUE(c.companion);
            c.level->removeMonster(*c.monster);
            c.companion->setPosition(CROWDED, c.id);
            ASSERT_EQ(c.companion->getPosition(), CROWDED);
        }
        c.level->getTile(CROWDED).foreground = fg::SANCTUM;
        c.level->markExplored(CROWDED, true);
        c.cast(SpellID::SANCTUARY, c.hero->getPosition());
        EXPECT_EQ(c.hero->getPosition(), row.lands ? CROWDED : HERO_AT);
        if (row.heroThere) {
            EXPECT_EQ(c.companion->getPosition(), CROWDED) << "the hero on the sanctum was moved";
        } else {
            EXPECT_EQ(c.monster->getPosition(), row.lands ? ASIDE : CROWDED);
            c.expectApart("sanctuary");
        }
        vorrak::testing::endRunningGame();
    }
}

// Vanish takes the hero to a random free floor cell; a charmed monster is no
// enemy, yet its cell is not free.
TEST_F(SharedCells, VanishNeverLandsOnACharmedMonster) {
    std::lock_guard frame(vorrak::frameLock());
    Crowd c = Crowd::make(false);
    ASSERT_TRUE(c.hero);
    c.monster->addSpellEffect(SpellID::STATUS_CHARMED, 1000, false, {});
    ASSERT_FALSE(c.monster->isHostile());
    for (int i = 0; i < 40; ++i) {
        c.cast(SpellID::VANISH, c.hero->getPosition());
        c.expectApart("vanish");
    }
}

// A step onto a charmed monster: it is no enemy, so the hero does not strike
// it, and it is a living creature, so the hero does not share its cell either.
// It steps aside to free floor, or the hero stays where it was.
TEST_F(SharedCells, AStepOntoACharmedMonsterMakesRoomOrIsNotTaken) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the kobold" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room);
        ASSERT_TRUE(c.hero);
        Position2D<short> const east{short(CROWDED.x + 1), CROWDED.y};
        c.level->getTile(east) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        c.monster->addSpellEffect(SpellID::STATUS_CHARMED, 1000, false, {});
        ASSERT_FALSE(c.monster->isHostile());
        c.hero->setPosition(east, c.id);
        int const health = c.monster->getHitPoints();
        c.hero->moveInDirection(Direction(Direction::LEFT));
        EXPECT_EQ(c.monster->getHitPoints(), health) << "the hero struck its friend";
        EXPECT_EQ(c.hero->getPosition(), room ? CROWDED : east);
        EXPECT_EQ(c.monster->getPosition(), room ? ASIDE : CROWDED);
        c.expectApart("a step onto a charmed monster");
        vorrak::testing::endRunningGame();
    }
}

// The stairs down to the crowded cell: the monster steps aside, or the way is
// shut and the hero stays where it was.
TEST_F(SharedCells, StairsLeadOntoAMonsterOnlyWhenItCanStepAside) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the arrival" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room);
        ASSERT_TRUE(c.hero);
        SaveGame& game = *SaveGame::getCurrent();
        Level& first = *game.getLevel(1);
        Position2D<short> const stairs = first.getExit();
        Tile& link = first.getTile(stairs);
        link.state = uint8_t(c.id);
        link.data1 = uint8_t(CROWDED.x);
        link.data2 = uint8_t(CROWDED.y);
        c.hero->setPosition(stairs, 1);
        EXPECT_EQ(game.changeLevel(*c.hero, stairs, true), room);
        EXPECT_EQ(c.hero->getLevelId(), room ? c.id : 1);
        EXPECT_EQ(c.hero->getPosition(), room ? CROWDED : stairs);
        EXPECT_EQ(c.monster->getPosition(), room ? ASIDE : CROWDED);
        c.expectApart("the stairs");
        vorrak::testing::endRunningGame();
    }
}

// A sneaking hero that steps onto an unalert kobold sneaks past it onto its
// cell and shares it: the kobold keeps its cell, whether or not there is free
// floor beside it to step to.
TEST_F(SharedCells, ASneakingStepOntoAnEnemySharesItsCell) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the kobold" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room ? Aside::FREE : Aside::WALL, {TraitID::STEALTHY});
        ASSERT_TRUE(c.hero);
        int const health = c.monster->getHitPoints();
        c.sneakOntoTheKobold();
        EXPECT_EQ(c.hero->getPosition(), CROWDED);
        EXPECT_EQ(c.monster->getPosition(), CROWDED);
        EXPECT_EQ(c.level->getMonsterGrid()[size_t(CROWDED.x)][size_t(CROWDED.y)], c.monster);
        EXPECT_EQ(c.monster->getHitPoints(), health);
        EXPECT_EQ(c.hero->getQuestLog().getCounter(vorrak::QuestLog::MONSTERS_SNEAKED), 1u);
        vorrak::testing::endRunningGame();
    }
}

// A hero on the kobold's cell with two excuses stays while either lasts and
// steps to the free floor beside it only when the last one ends: sneaking with
// etherealness, and sneaking with a spirit walk, each ending first in turn.
// The first is taken off; the last runs out as turns pass, or is switched off.
TEST_F(SharedCells, TwoExcusesKeepTheHeroOnAMonstersCellUntilTheLastEnds) {
    struct Case {
        char const* name;
        SpellID::Enum other;  // the excuse besides sneaking
        bool sneakingEndsFirst;
    };
    Case const cases[] = {
        {"sneaking ends, then etherealness runs out", SpellID::ETHERALNESS, true},
        {"etherealness ends, then sneaking", SpellID::ETHERALNESS, false},
        {"sneaking ends, then the spirit walk runs out", SpellID::STATUS_SPIRITWALKING, true},
        {"the spirit walk ends, then sneaking", SpellID::STATUS_SPIRITWALKING, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(Aside::FREE, {TraitID::STEALTHY});
        ASSERT_TRUE(c.hero);
        if (k.other == SpellID::STATUS_SPIRITWALKING) {
            // Through the wall east of the kobold and onto it, then sneaking there.
            c.monster->fallAsleep(true);
            c.hero->setPosition(Crowd::EAST, c.id);
            c.hero->addSpellEffect(SpellID::STATUS_SPIRITWALKING, 3, false, {});
            c.hero->moveInDirection(Direction(Direction::LEFT));
            c.hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        } else {
            c.sneakOntoTheKobold();
            c.hero->addSpellEffect(SpellID::ETHERALNESS, 3, false, {});
        }
        ASSERT_EQ(c.hero->getPosition(), CROWDED);
        ASSERT_TRUE(c.hero->isSneaking() && c.hero->hasSpellEffect(k.other));

        SpellID::Enum const first = k.sneakingEndsFirst ? SpellID::STEALTH : k.other;
        c.hero->removeSpellEffect(first);
        EXPECT_FALSE(c.hero->hasSpellEffect(first));
        EXPECT_EQ(c.hero->getPosition(), CROWDED) << "the hero stepped off while an excuse lasted";

        if (k.sneakingEndsFirst) {
            for (int turn = 0; turn < 6 && c.hero->hasSpellEffect(k.other); ++turn) {
                EXPECT_EQ(c.hero->getPosition(), CROWDED) << "turn " << turn;
                c.hero->takeTurn();
            }
        } else {
            c.hero->removeSpellEffect(SpellID::STEALTH);
        }
        EXPECT_FALSE(c.hero->hasSpellEffect(SpellID::STEALTH) || c.hero->hasSpellEffect(k.other));
        // To free floor beside the kobold (below it, or east where the sneaker came from).
        Position2D<short> const at = c.hero->getPosition();
        EXPECT_EQ(std::abs(at.x - CROWDED.x) + std::abs(at.y - CROWDED.y), 1) << at.x << ", " << at.y;
        EXPECT_EQ(c.monster->getPosition(), CROWDED);
        c.expectApart("the end of the last excuse");
        vorrak::testing::endRunningGame();
    }
}

// A sneaking hero stands where the kobold it sneaked past stands (the soak
// found a thief switching stealth off there, seed 7000137).
TEST_F(SharedCells, StealthEndsOnAMonstersCellOnlyByAStepToFreeFloor) {
    struct Ending {
        char const* name;
        std::function<void(Crowd&)> end;
    };
    Ending const endings[] = {
        {"switched off", [](Crowd& c) { c.cast(SpellID::STEALTH, c.hero->getPosition()); }},
        {"cleared by reincarnation",
         [](Crowd& c) {
             c.hero->addSpellEffect(SpellID::REINCARNATION, 100, false, {});
             c.hero->takeDamage(nullptr, "test", 1000, DamageType::TRUE, false, false);
         }},
        // The rescue clears every effect and starts a spirit walk of its own.
        {"cleared by the phylactery's rescue",
         [](Crowd& c) {
             ASSERT_TRUE(c.hero->pickUpItem(createItem(ItemKind::PHYLACTERY, 1), false));
             c.hero->takeDamage(nullptr, "test", 1000, DamageType::TRUE, false, false);
             EXPECT_TRUE(c.hero->hasSpellEffect(SpellID::STATUS_SPIRITWALKING));
         }},
        // The excuses that go on are kept once each, however often they are handed over.
        {"handed over twice at once",
         [](Crowd& c) {
             auto& effects = c.hero->getSpellEffects();
             auto const at = std::find(effects.begin(), effects.end(), SpellID::STEALTH);
             ASSERT_NE(at, effects.end());
             SpellEffect const stealth = *at;
             effects.erase(at);
             c.hero->endSharedCellExcuses({stealth, stealth});
         }},
    };
    for (Ending const& ending : endings)
        for (bool const room : {true, false}) {
            SCOPED_TRACE(std::string(ending.name) + (room ? ", room beside the kobold" : ", no room"));
            std::lock_guard frame(vorrak::frameLock());
            Crowd c = Crowd::make(room);
            ASSERT_TRUE(c.hero);
            c.hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
            c.hero->setPosition(CROWDED, c.id);
            ending.end(c);
            ASSERT_TRUE(c.hero->isAlive());
            EXPECT_EQ(c.hero->isSneaking(), !room);
            auto const& effects = c.hero->getSpellEffects();
            EXPECT_EQ(std::count(effects.begin(), effects.end(), SpellID::STEALTH), room ? 0 : 1);
            EXPECT_EQ(c.hero->getPosition(), room ? ASIDE : CROWDED);
            EXPECT_EQ(c.monster->getPosition(), CROWDED);
            if (room) c.expectApart("the end of stealth");
            vorrak::testing::endRunningGame();
        }
}

// Spirit walking passes through anything, monsters included. When it ends on
// a monster's cell, run out or taken off, the hero steps to free floor; with
// none within reach the walk lasts another turn.
TEST_F(SharedCells, SpiritWalkEndsOnAMonstersCellOnlyByAStepToFreeFloor) {
    struct Ending {
        char const* name;
        std::function<void(Crowd&)> end;
        int turns;      // of the walk
        int turnsLeft;  // of the walk where there is no room (as the effect counts them)
    };
    Ending const endings[] = {
        {"run out", [](Crowd& c) { c.hero->takeTurn(); }, 0, 1},
        {"taken off", [](Crowd& c) { c.hero->removeSpellEffect(SpellID::STATUS_SPIRITWALKING); }, 4, 5},
    };
    for (Ending const& ending : endings)
        for (bool const room : {true, false}) {
            SCOPED_TRACE(std::string(ending.name) + (room ? ", room beside the kobold" : ", no room"));
            std::lock_guard frame(vorrak::frameLock());
            Crowd c = Crowd::make(room ? Aside::FREE : Aside::HELD);
            ASSERT_TRUE(c.hero);
            c.monster->fallAsleep(true);
            // Through the wall beside the kobold and onto it.
            c.hero->setPosition({short(CROWDED.x + 1), CROWDED.y}, c.id);
            c.hero->addSpellEffect(SpellID::STATUS_SPIRITWALKING, ending.turns, false, {});
            c.hero->moveInDirection(Direction(Direction::LEFT));
            ASSERT_EQ(c.hero->getPosition(), CROWDED);
            ending.end(c);
            EXPECT_EQ(c.hero->getSpellEffectDuration(SpellID::STATUS_SPIRITWALKING), room ? 0 : ending.turnsLeft);
            EXPECT_EQ(c.hero->getPosition(), room ? ASIDE : CROWDED);
            EXPECT_EQ(c.monster->getPosition(), CROWDED);
            if (room) c.expectApart("the end of the spirit walk");
            vorrak::testing::endRunningGame();
        }
}

// A bat form sneaks onto the kobold's cell; the form ends there. Its owner
// comes back on free floor beside it; where there is none the form stays
// (END_SHAPESHIFT is refused, a form that runs out lasts another turn), and
// a form killed there leaves its owner sneaking in its stead.
TEST_F(SharedCells, AFormEndingOnAMonstersCellReturnsItsOwnerOnFreeFloor) {
    enum class End { RUNS_OUT, ENDED, KILLED };
    struct Ending {
        char const* name;
        End end;
    };
    Ending const endings[] = {{"runs out", End::RUNS_OUT}, {"END_SHAPESHIFT", End::ENDED}, {"killed", End::KILLED}};
    for (Ending const& ending : endings)
        for (bool const room : {true, false}) {
            SCOPED_TRACE(std::string(ending.name) + (room ? ", room beside the kobold" : ", no room"));
            std::lock_guard frame(vorrak::frameLock());
            Crowd c = Crowd::make(room ? Aside::FREE : Aside::HELD);
            ASSERT_TRUE(c.hero);
            SaveGame& game = *SaveGame::getCurrent();
            c.monster->fallAsleep(true);
            auto form = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::BAT, 30,
                                                                              c.hero);
            game.addSummonedCreature(*c.hero, form);
            game.setCurrentPlayer(form);
            form->setPosition(CROWDED, c.id);
            form->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
            form->removeSpellEffect(SpellID::STATUS_SHAPESHIFT);
            form->addSpellEffect(SpellID::STATUS_SHAPESHIFT, ending.end == End::RUNS_OUT ? 0 : 20, false, {});
            switch (ending.end) {
            case End::RUNS_OUT: break;
            case End::ENDED: {
                auto* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::END_SHAPESHIFT);
                ASSERT_TRUE(profile);
                EXPECT_EQ(form->castAtTarget(*profile, 50, form->getPosition(), nullptr, false), room);
                break;
            }
            case End::KILLED: form->takeDamage(nullptr, "test", 1000, DamageType::TRUE, false, false); break;
            }
            form->setEnergy(0);
            // The turn's monster pass may send a wandering monster onto the one
            // free cell beside the kobold; a fixed draw keeps the turn the same.
            globalRandom.seed(4711);
            game.endTurn();
            auto const party = game.getPlayableCharacters();
            bool const formStays = !room && ending.end != End::KILLED;
            ASSERT_EQ(party.size(), 1u);
            EXPECT_EQ(party.front(), formStays ? std::shared_ptr<vorrak::Creatures::PlayableCharacter>(form)
                                               : std::shared_ptr<vorrak::Creatures::PlayableCharacter>(c.hero));
            EXPECT_EQ(party.front()->getPosition(), room ? ASIDE : CROWDED);
            if (formStays) {
                EXPECT_TRUE(form->hasSpellEffect(SpellID::STATUS_SHAPESHIFT));
            } else if (!room) {
                EXPECT_TRUE(c.hero->isSneaking()) << "the owner sneaks on in its form's stead";
            }
            EXPECT_EQ(c.monster->getPosition(), CROWDED);
            if (room) c.expectApart("the end of the form");
            vorrak::testing::endRunningGame();
        }
}

// A hero sneaking on the kobold's cell turns into a bat there: the bat steps
// to free floor, or, with none within reach, sneaks on in the hero's stead.
TEST_F(SharedCells, AFormTakenOnAMonstersCellStepsOffIt) {
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "room beside the kobold" : "no room");
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(room ? Aside::FREE : Aside::HELD);
        ASSERT_TRUE(c.hero);
        c.hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        c.hero->setPosition(CROWDED, c.id);
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::BAT_SHAPE);
        ASSERT_TRUE(profile);
        ASSERT_TRUE(c.hero->castAtTarget(*profile, 50, CROWDED, nullptr, false));
        auto const party = SaveGame::getCurrent()->getPlayableCharacters();
        ASSERT_EQ(party.size(), 1u);
        auto const& form = party.front();
        ASSERT_EQ(form->getOwner(), c.hero);
        EXPECT_EQ(form->getPosition(), room ? ASIDE : CROWDED);
        EXPECT_EQ(form->isSneaking(), !room);
        EXPECT_EQ(c.monster->getPosition(), CROWDED);
        vorrak::testing::endRunningGame();
    }
}

// A hero sneaks past the kobold onto its cell, where a mimic chest or a water
// lurker lies under it: what hides there stays hidden (as a bone lurker does
// under a monster), and the kobold keeps its cell; a chest the hero then
// opens there does not raise the mimic onto it either.
TEST_F(SharedCells, NoMimicOrLurkerRisesUnderAMonster) {
    struct Hidden {
        char const* name;
        void (*lay)(Tile&);
        bool opened;  // the chest opened where the hero stands
    };
    Hidden const hidden[] = {
        {"a mimic chest entered",
         [](Tile& t) {
             t.foreground = fg::CHEST;
             t.state = 1;
         },
         false},
        {"a mimic chest opened",
         [](Tile& t) {
             t.foreground = fg::CHEST;
             t.state = 1;
         },
         true},
        {"a water lurker",
         [](Tile& t) {
             t.foreground = fg::WATER_LURKER;
             t.state = uint8_t(MonsterID::KOBOLD & 0xFF);
             t.data1 = uint8_t(MonsterID::KOBOLD >> 8);
         },
         false},
    };
    for (Hidden const& h : hidden) {
        SCOPED_TRACE(h.name);
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(true);
        ASSERT_TRUE(c.hero);
        Tile& tile = c.level->getTile(CROWDED);
        h.lay(tile);
        Tile const before = tile;
        if (h.opened) {
            c.hero->setPosition(CROWDED, c.id);
            tile.revealMimic(*c.hero, CROWDED);
        } else {
            EXPECT_TRUE(tile.tryEnterTile(*c.hero, CROWDED)) << "entered as any tile";
        }
        EXPECT_EQ(c.level->getMonsterGrid()[size_t(CROWDED.x)][size_t(CROWDED.y)], c.monster);
        EXPECT_EQ(tile.foreground, before.foreground);
        EXPECT_EQ(tile.state, before.state);
        EXPECT_TRUE(c.monster->isAlive());
        vorrak::testing::endRunningGame();
    }
}

// The free floor a hero steps aside to hides no creature: beside the kobold
// lies an armed mimic chest, lurker bones or a water lurker, and the hero
// whose stealth ends on the kobold's cell stays there sneaking rather than
// stand on what would rise onto it. A mimic chest opened underfoot (a spirit
// walk took the hero onto it) lets the mimic out onto free floor beside.
TEST_F(SharedCells, NobodyIsSetDownWhereACreatureHides) {
    for (Hiding const& h : hidings) {
        SCOPED_TRACE(h.name);
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(true);
        ASSERT_TRUE(c.hero);
        h.lay(c.level->getTile(ASIDE));
        c.hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        c.hero->setPosition(CROWDED, c.id);
        c.cast(SpellID::STEALTH, c.hero->getPosition());
        EXPECT_EQ(c.hero->getPosition(), CROWDED);
        EXPECT_TRUE(c.hero->isSneaking());
        vorrak::testing::endRunningGame();
    }
    std::lock_guard frame(vorrak::frameLock());
    Crowd c = Crowd::make(true);
    ASSERT_TRUE(c.hero);
    c.monster->setPosition(HERO_AT, c.id);
    Tile& chest = c.level->getTile(CROWDED);
    chest.foreground = fg::CHEST;
    chest.state = 1;
    c.hero->setPosition(CROWDED, c.id);
    ASSERT_FALSE(chest.activateTile(*c.hero, CROWDED, false));
    auto const& mimic = c.level->getMonsterGrid()[size_t(ASIDE.x)][size_t(ASIDE.y)];
    ASSERT_TRUE(mimic && mimic->isAlive()) << "no mimic beside the hero";
    EXPECT_EQ(mimic->getMonsterID(), MonsterID::MIMIC);
    EXPECT_EQ(c.level->getMonsterGrid()[size_t(CROWDED.x)][size_t(CROWDED.y)], nullptr);
    EXPECT_EQ(c.hero->getPosition(), CROWDED);
}

// An ethereal hero passes through what a tile is, not through a creature on
// it: a mimic or a lurker its step raises holds the cell, and the hero stays.
TEST_F(SharedCells, AnEtherealStepNeverLandsOnTheMonsterItRaises) {
    constexpr Position2D<short> lurking{short(HERO_AT.x + 1), HERO_AT.y};
    for (Hiding const& r : hidings) {
        SCOPED_TRACE(r.name);
        std::lock_guard frame(vorrak::frameLock());
        Crowd c = Crowd::make(true);
        ASSERT_TRUE(c.hero);
        r.lay(c.level->getTile(lurking));
        c.hero->addSpellEffect(SpellID::ETHERALNESS, 5, false, {});
        int const ethereal = c.hero->getSpellEffectDuration(SpellID::ETHERALNESS);
        c.hero->moveInDirection(Direction(Direction::RIGHT));
        auto const& risen = c.level->getMonsterGrid()[size_t(lurking.x)][size_t(lurking.y)];
        ASSERT_TRUE(risen && risen->isAlive()) << "nothing rose";
        EXPECT_EQ(c.hero->getPosition(), HERO_AT);
        EXPECT_EQ(c.hero->getSpellEffectDuration(SpellID::ETHERALNESS), ethereal);
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
