// Every screen of this folder drawn with the game's own pictures and texts at
// two window sizes, as a player sees it: highscores, load game with a picked
// save, the in-game menu over the main menu, death, victory and the automap;
// the main menu, player count, options and key bindings; and the making of a
// hero: trait selection, school preview, generation and template loading.
// Each frame must show something beyond the black background; with
// VORRAK_SCREENSHOT_DIR set the frames are kept as PNG files to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "game/highscore.h"
#include "game/save_game_header.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/trait_button.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/character_generation_screen.h"
#include "screens/controls_settings.h"
#include "screens/end_of_run_screen.h"
#include "screens/high_score_screen.h"
#include "screens/ingame_menu.h"
#include "screens/level_modifiers_screen.h"
#include "screens/load_template_screen.h"
#include "screens/load_game_screen.h"
#include "screens/main_menu_state.h"
#include "screens/options_screen.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/spell_school_preview_screen.h"
#include "screens/trait_selection_screen.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace fs = std::filesystem;
namespace vorrak::GameStates {

namespace {

struct GalleryRunner : FinishedRunPlayer {
    GalleryRunner() {
        run.setName("Mirela");
        run.setCounter(vorrak::QuestLog::MONSTERS_DEFEATED, 140);
        run.setCounter(vorrak::QuestLog::TURNS_SURVIVED, 5210);
        run.setCounter(vorrak::QuestLog::STAFF_PIECES_FOUND, 3);
        run.setCounter(vorrak::QuestLog::LEVELS_GAINED, 11);
    }
    std::string const& getName() const override { return name; }
    vorrak::QuestLog& getQuestLog() override { return run; }
    std::vector<TraitID::Enum> getTraits() const override { return {}; }
    std::string name = "Mirela";
    vorrak::QuestLog run;
};

using vorrak::testing::Party;

class Gallery : public vorrak::testing::RealAssetsTest {
protected:
    void SetUp() override {
        RealAssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::create_directories("saves");
    }

    // Makes the screen the only one and checks and keeps its frame.
    void show(std::shared_ptr<GameState> const& screen, std::string const& name) {
        gameEngine->setState(screen);
        vorrak::testing::checkAndKeepFrame(screen, name, 200);
    }
};

TEST_P(Gallery, EveryScreen) {
    using vorrak::QuestLog;
    std::vector<QuestLog> runs;
    char const* names[] = {"Mirela", "Tobin", "Ada", "Bren", "Orm", "Ilse", "Quill"};
    for (int i = 0; i < 7; ++i) {
        QuestLog run;
        run.setName(names[i]);
        run.setPlayerCount(uint8_t(1 + i % 4));
        run.setCounter(QuestLog::MONSTERS_DEFEATED, uint32_t(400 - i * 55));
        run.setCounter(QuestLog::TURNS_SURVIVED, uint32_t(9000 - i * 1000));
        run.setCounter(QuestLog::STAFF_PIECES_FOUND, uint32_t(7 - i));
        run.setComment(i == 0 ? "All seven, at last" : "");
        if (i > 0) run.setEndReason("fire (Red dragon)");
        runs.push_back(run);
    }
    vorrak::highscore::saveHighscores(runs);
    gameEngine->recordWriter.waitUntilIdle();
    show(std::make_shared<HighScoreScreen>(), "highscores");

    // Two saves, the first picked, with a thumbnail.
    for (uint8_t mark : {uint8_t(0x11), uint8_t(0x22)}) {
        std::array<uint8_t, 16> bytes;
        bytes.fill(mark);
        vorrak::UUID const id(bytes);
        fs::path const folder = fs::path("saves") / id.toString();
        fs::create_directories(folder);
        QuestLog run;
        run.setCounter(QuestLog::DEEPEST_DUNGEON_LEVEL, mark == 0x11 ? 6 : 2);
        run.setCounter(QuestLog::STAFF_PIECES_FOUND, 2);
        vorrak::savegame::SaveGameHeader const header(folder, id, {&run});
        {
            vorrak::serialization::FileOutputStream out(folder / "vorrak.sav");
            out.writeSerializable(header);
        }
        fs::copy_file(fs::path(VORRAK_GAME_DIR) / "graphics" / "deathscreen.png", folder / "screen.png");
    }
    gameEngine->recordWriter.waitUntilIdle();
    auto load = std::make_shared<LoadGameScreen>([](fs::path const&) { return false; });
    ASSERT_EQ(load->getList().getItemCount(), 2u);
    {
        auto entry = load->getList().getComponents().at(0);
        std::lock_guard frame(vorrak::frameLock());
        entry->handleMouseMotion(entry->getX() + 2, entry->getY() + 2);
    }
    show(load, "load_game");
    // The saves of the pictures, for a look at the same screens in the running program.
    if (char const* target = std::getenv("VORRAK_SCREENSHOT_DIR")) {
        std::error_code ignored;
        fs::copy("saves", fs::path(target) / "saves", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    }

    show(std::make_shared<IngameMenu>(std::make_shared<MainMenuState>()), "ingame_menu");

    auto dead = std::make_shared<GalleryRunner>();
    dead->run.setEndReason("poison (Giant spider)");
    auto death = std::make_shared<DeathScreen>(dead);
    show(death, "death");
    death->finishRun();  // recorded now, not when the stack is emptied at the end
    show(std::make_shared<VictoryScreen>(std::make_shared<GalleryRunner>(), std::nullopt), "victory");

    Party party;
    auto hero = std::make_shared<vorrak::testing::TestCreature>();
    hero->hitPoints = 10;
    hero->position = {14, 12};
    hero->spriteTexture = ResourceManager::getTexture(ResourceManager::getTextureID("gui/single_player.png"));
    party.heroes.push_back(hero);
    Level level(1, 0, 40, 1);
    for (short x = 0; x < 40; ++x)
        for (short y = 0; y < 40; ++y) {
            bool const wall = x == 0 || y == 0 || x == 39 || y == 39 || (x % 6 == 0 && y % 5 != 2) || (y % 8 == 0 && x % 7 == 3);
            level.getTileXY(x, y).background = wall ? 69 : 16;
            if (std::abs(x - 14) + std::abs(y - 12) < 16) level.markExplored({x, y}, (x + y) % 5 != 0);
        }
    auto map = std::make_shared<AutoMapState>(level, false);
    show(map, "automap");
    map.reset();

    level.addModifier(LevelModifier::POISONOUS_FOG);
    level.addModifier(LevelModifier::MAGICAL_DARKNESS);
    level.addModifier(LevelModifier::MANA_VOID);
    show(std::make_shared<LevelModifiersScreen>(level), "level_modifiers");
    gameEngine->clearStates();
}

TEST_P(Gallery, MenusAndTheMakingOfAHero) {
    show(std::make_shared<MainMenuState>(), "main_menu");
    show(std::make_shared<SelectNumberOfPlayersScreen>(), "player_count");
    show(std::make_shared<OptionsScreen>(), "options");
    show(std::make_shared<ControlsSettings>(), "key_bindings");

    auto traits = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    {
        // The pointer on a school: its description shows, and the preview button.
        std::lock_guard frame(vorrak::frameLock());
        auto const& fire = *traits->getTraitButton(TraitID::FIRE_MAGIC);
        traits->handleMouseMotion(fire.getX() + 2, fire.getY() + 2);
    }
    show(traits, "trait_selection");
    show(std::make_shared<LoadTemplateScreen>(*traits), "template_loading");
    auto preview = std::make_shared<SpellSchoolPreviewScreen>(vorrak::ability::SpellSchool(vorrak::ability::SpellSchool::FIRE_MAGIC));
    {
        // The pointer on the second spell: the description box shows it.
        std::lock_guard frame(vorrak::frameLock());
        auto const shown = preview->getSpellList()->getComponents();
        ASSERT_GE(shown.size(), 2u);
        preview->handleMouseMotion(shown[1]->getX() + 4, shown[1]->getY() + 4);
    }
    show(preview, "school_preview");
    show(std::make_shared<CharacterGenerationScreen>(vorrak::TraitList{TraitID::FIRE_MAGIC, TraitID::STRONG}, "Mirela", true, 3, 1,
                                                     vorrak::screens::HeroesMade{}),
         "generation");
    gameEngine->clearStates();
}

INSTANTIATE_TEST_SUITE_P(Sizes, Gallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
}  // namespace vorrak::GameStates
