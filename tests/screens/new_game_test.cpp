// A new game from the menus as a player starts one: the player count, the trait
// selection and the generation screen end on the play screen with the real
// running game, whose hero then walks by the arrow keys.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "items/merchant.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/character_generation_screen.h"
#include "screens/character_info_screen.h"
#include "screens/end_of_run_screen.h"
#include "screens/new_hero.h"
#include "screens/screen_links.h"
#include "screens/playing_state.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/trait_selection_screen.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

using vorrak::GameStates::CharacterGenerationScreen;
using vorrak::GameStates::SelectNumberOfPlayersScreen;

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::testing::current;

class NewGameFromMenu : public ::testing::Test {
protected:
    NewGameFromMenu() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    // The play screen holds the game: it goes first.
    ~NewGameFromMenu() override { vorrak::testing::endRunningGame(); }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

TEST_F(NewGameFromMenu, OneHeroStartsAtTheEntranceOfLevelOneAndWalks) {
    gameEngine->setState(std::make_shared<SelectNumberOfPlayersScreen>());
    vorrak::testing::InputThread input;
    auto count = current<SelectNumberOfPlayersScreen>();
    ASSERT_TRUE(count);
    ASSERT_TRUE(vorrak::testing::clickUntil(*count->getCountButton(1), [] { return current<TraitSelectionScreen>() != nullptr; }));
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [] { return current<CharacterGenerationScreen>() != nullptr; }));
    vorrak::testing::settle();
    // The play screen, or the character sheet over it for a veteran.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [] {
        return current<PlayingState>() != nullptr || current<CharacterInfoScreen>() != nullptr;
    }));
    vorrak::testing::settle();

    std::shared_ptr<vorrak::Creatures::Player> hero;
    Position2D<short> start{};
    SDL_Keycode key = SDLK_UNKNOWN;
    {
        std::lock_guard frame(vorrak::frameLock());
        SaveGame* game = SaveGame::getCurrent();
        ASSERT_NE(game, nullptr);
        auto const party = game->getPlayableCharacters();
        ASSERT_EQ(party.size(), 1u);
        hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(party.front());
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->getName(), "Unnamed Hero 1");
        EXPECT_EQ(vorrak::GUI::HudGame::currentPlayer(), party.front());
        Level* level = hero->getCurrentLevel();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level, game->getLevel(1));
        start = hero->getPosition();
        EXPECT_EQ(start, level->getEntrance());
        EXPECT_TRUE(hero->hasVisitedLevel(1));
        // The hero sets out whole, by the values its traits and kit give it.
        EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(AttributeID::MAX_HEALTH));
        EXPECT_EQ(hero->getMana(), hero->getAttribute(AttributeID::MAX_MANA));
        EXPECT_EQ(hero->getEnergy(), hero->getAttribute(AttributeID::MAX_ENERGY));
        EXPECT_FALSE(hero->findItems([](Item const&) { return true; }).empty()) << "the hero sets out with its kit";
        EXPECT_EQ(hero->getArmour(), hero->getAttribute(AttributeID::ARMOUR));
        EXPECT_EQ(hero->getQuestLog().getPlayerCount(), 1);
        // The first open, empty neighbour of the entrance.
        std::array<std::pair<Position2D<short>, SDL_Keycode>, 4> const steps{{
            {{-1, 0}, SDLK_LEFT}, {{1, 0}, SDLK_RIGHT}, {{0, -1}, SDLK_UP}, {{0, 1}, SDLK_DOWN}}};
        for (auto const& [offset, arrow] : steps) {
            Position2D<short> const next = start + offset;
            if (level->isInBounds(next) && level->getTile(next).isWalkable() && level->isUnoccupied(next.x, next.y)) {
                key = arrow;
                break;
            }
        }
        if (key == SDLK_UNKNOWN) {
            // Some generated entrances start boxed in (walls, a monster in the way):
            // open the first neighbour inside the level, so the step is always possible.
            for (auto const& [offset, arrow] : steps) {
                Position2D<short> const next = start + offset;
                if (!level->isInBounds(next)) continue;
                if (auto monster = level->getMonsterGrid()[next.x][next.y]) level->removeMonster(*monster);
                level->getTile(next) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
                key = arrow;
                break;
            }
        }
    }
    ASSERT_NE(key, SDLK_UNKNOWN) << "the entrance has no neighbour inside the level";
    // The dice may make the hero a veteran, who starts with the character sheet
    // open over the play screen: a player closes it before walking.
    bool veteran = false;
    {
        std::lock_guard frame(vorrak::frameLock());
        veteran = hero->getTraitLevel(TraitID::VETERAN) != 0;
    }
    if (veteran) {
        ASSERT_TRUE(vorrak::testing::eventually([] { return current<CharacterInfoScreen>() != nullptr; }));
        ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    }
    ASSERT_TRUE(vorrak::testing::pressUntil(key, [&] { return !(hero->getPosition() == start); }));
    {
        std::lock_guard frame(vorrak::frameLock());
        Position2D<short> const moved = hero->getPosition() - start;
        EXPECT_EQ(std::abs(moved.x) + std::abs(moved.y), 1);
        EXPECT_TRUE(current<PlayingState>() != nullptr);
    }
    input.stop();
}

TEST_F(NewGameFromMenu, TheStartedGameAnswersTheHudHooksAndMerchants) {
    auto hero = vorrak::testing::newHero("Ann", {TraitID::STRONG}, true);
    hero.portrait = 2;
    auto const player = vorrak::testing::startRunningGame({hero});
    ASSERT_TRUE(player);
    SaveGame& game = *SaveGame::getCurrent();
    EXPECT_EQ(player->getName(), "Ann");
    EXPECT_TRUE(player->isFemale());
    EXPECT_EQ(player->getPortrait(), 2);
    EXPECT_NE(player->getTraitLevel(TraitID::STRONG), 0);

    auto* hud = vorrak::GUI::HudGame::getCurrent();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getCurrentPlayer(), game.getCurrentPlayer());
    EXPECT_EQ(hud->getInventory(*player), &player->getInventory());
    EXPECT_EQ(hud->getFoodAndWater(*player), std::make_pair(int(player->getFood()), int(player->getWater())));

    hud->prepareSpell(*player, vorrak::ability::SpellID::EXAMINE_TILE);
    EXPECT_EQ(hud->getPreparedSpell(*player), vorrak::ability::SpellID::EXAMINE_TILE);
    hud->clearPreparedSpell(*player);
    EXPECT_FALSE(hud->getPreparedSpell(*player));

    auto& hooks = vorrak::savegame::RunningGameHooks::current();
    EXPECT_TRUE(hooks.hasVisitedLevel(*player, 1));
    EXPECT_EQ(hooks.getQuestLog(*player), &player->getQuestLog());
    uint8_t const level = player->getLevel();
    hooks.gainLevel(*player);
    EXPECT_EQ(player->getLevel(), level + 1);

    auto* merchants = vorrak::items::MerchantDirectory::current();
    ASSERT_NE(merchants, nullptr);
    int const id = merchants->addMerchant(vorrak::MerchantType::PEDDLER, 1);
    EXPECT_EQ(id, game.getMerchantCount());
    EXPECT_EQ(merchants->getMerchant(id), &game.getMerchant(uint16_t(id)));
    EXPECT_EQ(merchants->getMerchant(id + 1), nullptr);

    // The stairs down of level 1 lead to a new level 2.
    Level& first = *game.getLevel(1);
    player->setPosition(first.getExit(), 1);
    hud->activateTile(*player);
    EXPECT_EQ(game.getLevelCount(), 2);
    EXPECT_EQ(player->getCurrentLevel(), game.getLevel(2));
    EXPECT_TRUE(player->hasVisitedLevel(2));

    hud->openScreen(vorrak::GUI::HudGame::Screen::AUTOMAP, player);
    EXPECT_TRUE(current<vorrak::GameStates::AutoMapState>());
    hooks.showDeathScreen(*player);
    EXPECT_TRUE(current<DeathScreen>());
}

// Continue and Load put a read game back on the play screen with the same
// answers a new game has: the HUD finds its hero again.
TEST_F(NewGameFromMenu, ALoadedGameAnswersTheHudAgain) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ann", {TraitID::STRONG})}, 1, 1));
    SaveGame::getCurrent()->toFile();
    std::string const folder = SaveGame::getCurrent()->getSaveFolder();

    // As in a program started afresh: no game, nothing answering for one.
    gameEngine->setState(std::make_shared<SelectNumberOfPlayersScreen>());
    SaveGame::setCurrent(nullptr);
    vorrak::GUI::HudGame::setCurrent(nullptr);

    ASSERT_TRUE(vorrak::screens::loadSavedGame(folder));
    EXPECT_TRUE(current<PlayingState>());
    auto* hud = vorrak::GUI::HudGame::getCurrent();
    ASSERT_NE(hud, nullptr);
    auto const player = hud->getCurrentPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->getName(), "Ann");
}

}  // namespace
