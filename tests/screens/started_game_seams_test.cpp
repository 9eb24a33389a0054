// Every seam a rule calls is installed by the game the menus start (a new game
// and Continue alike): the table names them all, and each must answer for the
// game once it runs, not with the quiet answers of a program without one. The
// chicken curse, whose form a seam only tests installed used to make, plays
// through in such a game from the curse's draw to the chicken's death.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gui/gui_environment.h"
#include "ability/spell_id.h"
#include "ability/spell_kinds.h"
#include "ability/spell_screens.h"
#include "creatures/attribute_id.h"
#include "creatures/character_world.h"
#include "creatures/damage_type.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "creatures/running_game_seam.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/game_view.h"
#include "gui/hud_game.h"
#include "items/item_hero.h"
#include "screen_support.h"
#include "screens/screen_links.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/shrines.h"
#include "world/tile_world.h"

namespace {

using SpellID = vorrak::ability::SpellID;
using vorrak::Creatures::Player;
using vorrak::Creatures::SummonedCreature;

// One seam: how a program without a game leaves it, and what answers through
// it now (its identity).
struct Seam {
    char const* name;
    void (*forget)();
    void const* (*answer)();
};

Seam const seams[] = {
    {"the tiles' world", [] { vorrak::level::TileWorld::install(nullptr); },
     []() -> void const* { return &vorrak::level::TileWorld::current(); }},
    {"the shrines' magic", [] { vorrak::level::ShrineMagic::install(nullptr); },
     []() -> void const* { return &vorrak::level::ShrineMagic::current(); }},
    {"the HUD's game", [] { vorrak::GUI::HudGame::setCurrent(nullptr); },
     []() -> void const* { return vorrak::GUI::HudGame::getCurrent(); }},
    {"the running game's hooks", [] { vorrak::savegame::RunningGameHooks::install(nullptr); },
     []() -> void const* { return &vorrak::savegame::RunningGameHooks::current(); }},
    {"the merchants", [] { vorrak::items::MerchantDirectory::install(nullptr); },
     []() -> void const* { return vorrak::items::MerchantDirectory::current(); }},
    {"the spells' screens", [] { vorrak::ability::SpellScreens::install(nullptr); },
     []() -> void const* { return &vorrak::ability::SpellScreens::current(); }},
    {"the spells' scene", [] { vorrak::ability::SpellScene::install(nullptr); },
     []() -> void const* { return &vorrak::ability::SpellScene::current(); }},
    {"the creatures' running game",
     [] {
         vorrak::Creatures::RunningGameSeam::setCurrent(nullptr);
         vorrak::Creatures::RunningGameSeam::setGame(nullptr);
     },
     []() -> void const* { return vorrak::Creatures::RunningGameSeam::getCurrent(); }},
    {"the characters' world",
     [] {
         vorrak::Creatures::CharacterWorld::install(nullptr);
         vorrak::Creatures::CharacterWorld::installGameWorld(nullptr);
     },
     []() -> void const* { return &vorrak::Creatures::CharacterWorld::current(); }},
    {"the views' running game", [] { vorrak::graphics::RunningGameView::setCurrent(nullptr); },
     []() -> void const* { return vorrak::graphics::RunningGameView::getCurrent(); }},
    {"the levels' running game",
     [] {
         vorrak::world::LevelGameSeam::setCurrent(nullptr);
         vorrak::world::LevelGameSeam::setGame(nullptr);
     },
     []() -> void const* { return vorrak::world::LevelGameSeam::getCurrent(); }},
};

// As in a program started afresh: no game, nothing answering for one.
void forgetTheGame() {
    vorrak::testing::endRunningGame();
    SaveGame::setCurrent(nullptr);
    for (Seam const& seam : seams) seam.forget();
}

class StartedGame : public ::testing::Test {
protected:
    StartedGame() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~StartedGame() override { forgetTheGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

TEST_F(StartedGame, EverySeamAnswersForTheGameTheMenusStartOrContinue) {
    // A saved game for Continue to read.
    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    SaveGame::getCurrent()->toFile();
    std::filesystem::path const folder = SaveGame::getCurrent()->getSaveFolder();

    struct Start {
        char const* name;
        std::function<bool()> start;
    };
    std::vector<Start> const starts{
        {"New game", [] { return vorrak::testing::startRunningGame({vorrak::testing::newHero("Bo")}) != nullptr; }},
        {"Continue", [&] { return vorrak::screens::continueSavedGame(folder); }},
    };
    for (Start const& start : starts) {
        SCOPED_TRACE(start.name);
        forgetTheGame();
        std::vector<void const*> quiet;
        for (Seam const& seam : seams) quiet.push_back(seam.answer());
        ASSERT_TRUE(start.start());
        for (size_t i = 0; i < std::size(seams); ++i) {
            EXPECT_NE(seams[i].answer(), nullptr) << seams[i].name;
            EXPECT_NE(seams[i].answer(), quiet[i]) << seams[i].name << " still answers as without a game";
        }
    }
}

// Takes every monster off the hero's level, so nothing but the rule under test
// touches the hero while turns go by.
void clearMonsters(Level& level) {
    for (short x = 0; x < level.getSize(); ++x)
        for (short y = 0; y < level.getSize(); ++y)
            if (auto monster = level.getMonsterGrid()[size_t(x)][size_t(y)]) level.removeMonster(*monster);
}

// Draws random curses, as traps and shrines do, until the chicken comes up;
// the other curses drawn on the way are taken off again.
std::shared_ptr<SummonedCreature> curseUntilChicken(Player& hero) {
    SaveGame& game = *SaveGame::getCurrent();
    for (int i = 0; i < 500 && !game.getFormOf(hero); ++i) hero.receiveRandomCurse(5);
    for (int id = SpellID::CURSE_OF_KVASIR; id < SpellID::CURSE_CHICKEN; ++id)
        hero.removeSpellEffect(SpellID::Enum(id));
    return std::dynamic_pointer_cast<SummonedCreature>(game.getFormOf(hero));
}

TEST_F(StartedGame, ARandomChickenCurseMakesTheHeroAChickenInItsPlace) {
    std::lock_guard frame(vorrak::frameLock());
    auto const hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    ASSERT_TRUE(hero);
    SaveGame& game = *SaveGame::getCurrent();
    Position2D<short> const at = hero->getPosition();
    auto const chicken = curseUntilChicken(*hero);
    ASSERT_TRUE(chicken) << "no chicken in 500 curses";
    EXPECT_EQ(chicken->getSummonType(), vorrak::Creatures::SummonType::CHICKEN);
    EXPECT_EQ(chicken->getOwner(), hero);
    EXPECT_EQ(chicken->getPosition(), at);
    EXPECT_LE(chicken->getHitPoints(), hero->getHitPoints());
    EXPECT_EQ(chicken->getMana(), 0);
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::CURSE_CHICKEN)) << "the chicken is a form, not an effect";
    // The form plays in the hero's place.
    auto const order = game.getPlayableCharacters();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order.front(), chicken);
    EXPECT_NE(std::find(shown.sounds.begin(), shown.sounds.end(), SOUND_CHICKEN), shown.sounds.end());
}

// A chicken killed while it is one costs its hero half the hero's maximum
// health (halved toward zero, here 41 -> 20); one whose shape change ran out
// first costs nothing.
TEST_F(StartedGame, AChickenKilledAsOneCostsItsHeroHalfItsMaximumHealth) {
    struct Case {
        char const* name;
        bool stillAChicken;
        int hitPointsAfter;
    };
    Case const cases[] = {
        {"killed as a chicken", true, 41 - 20},
        {"killed after its shape change ran out", false, 41},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::lock_guard frame(vorrak::frameLock());
        auto const hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
        ASSERT_TRUE(hero);
        SaveGame& game = *SaveGame::getCurrent();
        int const base = hero->getAttribute(AttributeID::MAX_HEALTH);
        hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, int16_t(41 - base)}});
        ASSERT_EQ(hero->getAttribute(AttributeID::MAX_HEALTH), 41);
        hero->setHitPoints(41);
        auto const chicken = curseUntilChicken(*hero);
        ASSERT_TRUE(chicken);
        clearMonsters(*chicken->getCurrentLevel());
        Position2D<short> const fell = chicken->getPosition();
        if (!c.stillAChicken) chicken->removeSpellEffect(SpellID::STATUS_SHAPESHIFT);
        chicken->takeDamage(nullptr, "a fall", 1000, DamageType::TRUE, true, true);
        ASSERT_FALSE(chicken->isAlive());
        game.endTurn();
        auto const order = game.getPlayableCharacters();
        ASSERT_EQ(order.size(), 1u);
        EXPECT_EQ(order.front(), hero) << "the hero is back in the turn order";
        EXPECT_EQ(hero->getPosition(), fell);
        EXPECT_EQ(hero->getHitPoints(), c.hitPointsAfter);
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
