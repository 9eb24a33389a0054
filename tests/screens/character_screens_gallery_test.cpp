// The quest log and the spell book of a hero in a running game, drawn with the
// game's own pictures and texts at two window sizes, as a player sees them.
// Each frame must show something beyond the black background and the screens'
// texts must stay inside the window; with VORRAK_SCREENSHOT_DIR set the frames
// are kept as PNG files to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "screens/new_hero.h"
#include "screens/quest_log_screen.h"
#include "screens/screen_links.h"
#include "screens/spell_book_screen.h"
#include "support/test_support.h"
#include "world/tile_kind.h"
#include "world/tile_world.h"

namespace fs = std::filesystem;
using vorrak::QuestLog;
using vorrak::ability::SpellID;

namespace {

class CharacterScreensGallery : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        fs::path const game = VORRAK_GAME_DIR;
        if (!fs::exists(game / "graphics" / "deathscreen.png")) GTEST_SKIP() << "the asset folder is not built";
        previous = fs::current_path();
        for (char const* folder : {"graphics", "sounds", "music", "languages"})
            fs::create_directory_symlink(game / folder, home.path() / folder);
        fs::current_path(home.path());
        auto const [w, h] = GetParam();
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(w);
        preferences.resolutionHeight = uint32_t(h);
        gameEngine = std::make_unique<GameEngine>(preferences);
        ASSERT_TRUE(gameEngine->isUsable());
        MouseCursor::instance().attach(gameEngine->getRenderer(), gameEngine.get());
        ResourceManager::loadLanguage("english");
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
    }
    void TearDown() override {
        if (!gameEngine) return;
        gameEngine->clearStates();
        SaveGame::setCurrent(nullptr);
        vorrak::GUI::HudGame::setCurrent(nullptr);
        vorrak::savegame::RunningGameHooks::install(nullptr);
        vorrak::items::MerchantDirectory::install(nullptr);
        vorrak::level::TileWorld::install(nullptr);
        gameEngine.reset();
        fs::current_path(previous);
    }

    // Draws the current screen as the engine does, keeps the frame and checks it.
    void show(std::string const& name) {
        for (int i = 0; i < 2; ++i) {  // the first frame loads what the screen draws
            std::lock_guard frame(vorrak::frameLock());
            gameEngine->renderFrame();
        }
        Renderer& renderer = *gameEngine->getRenderer();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.getSDLRenderer(), &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        {
            std::lock_guard frame(vorrak::frameLock());
            auto const screen = gameEngine->getCurrentState();
            renderer.beginFrame();
            screen->render(renderer);
            screen->drawComponents(renderer);
            SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
            renderer.endFrame();
            for (auto const& component : screen->getComponents()) {
                EXPECT_LE(component->getX() + component->getWidth(), w) << name;
                EXPECT_LE(component->getY() + component->getHeight(), h) << name;
            }
        }
        size_t lit = 0;
        auto const* pixels = static_cast<uint8_t const*>(shot->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t const* p = pixels + y * shot->pitch + x * 4;
                lit += (p[0] | p[1] | p[2]) > 24;
            }
        EXPECT_GT(lit, size_t(w) * size_t(h) / 200) << name;
        if (char const* target = std::getenv("VORRAK_SCREENSHOT_DIR"))
            savePNG(shot, (fs::path(target) / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string());
        SDL_FreeSurface(shot);
    }

    vorrak::testing::TempDir home;
    fs::path previous;
    vorrak::ScopedQuietPresentation quiet;
};

TEST_P(CharacterScreensGallery, QuestLogAndSpellBook) {
    vorrak::screens::NewHero made;
    made.name = "Wren";
    made.traits = {TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC, TraitID::ELEMENTAL_MASTERY};
    ASSERT_TRUE(vorrak::screens::startNewGame({made}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);

    QuestLog& record = hero->getQuestLog();
    uint32_t const figures[QuestLog::COUNTER_COUNT] = {2841, 1903, 1, 87, 4, 6, 1, 2, 1575, 23,
                                                       61, 3, 9, 340, 2, 12, 2, 7, 5, 4};
    for (uint8_t counter = 0; counter < QuestLog::COUNTER_COUNT; ++counter) record.setCounter(counter, figures[counter]);
    gameEngine->pushState(std::make_shared<vorrak::GameStates::QuestLogScreen>(record));
    show("quest_log");
    gameEngine->getCurrentState()->close();

    {
        std::lock_guard frame(vorrak::frameLock());
        hero->changeAttribute(AttributeID::SPELL_POWER, int16_t(40 - hero->getBaseAttribute(AttributeID::SPELL_POWER)), false);
        hero->learnAvailableSpells();
        hero->setMana(30);
    }
    auto book = std::make_shared<SpellBookScreen>(*hero, std::vector<SpellID::Enum>{});
    gameEngine->pushState(book);
    {
        // The pointer rests on the second spell: the box describes it.
        std::lock_guard frame(vorrak::frameLock());
        auto const& items = book->getSpellList()->getItems();
        ASSERT_GE(items.size(), 2u);
        book->handleMouseMotion(items[1]->getX() + 40, items[1]->getY() + 10);
        ASSERT_TRUE(book->getDescriptionBox()->getSpell());
    }
    show("spell_book");
    book->close();

    std::vector<SpellID::Enum> learned;
    for (uint16_t id = 0; id < SpellID::COUNT && learned.size() < 3; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getSchool() == vorrak::ability::SpellSchool::WATER_MAGIC) learned.push_back(SpellID::Enum(id));
    }
    gameEngine->pushState(std::make_shared<SpellBookScreen>(*hero, learned));
    show("new_spells");

    // A hero who knows no spell.
    vorrak::screens::NewHero plain;
    plain.name = "Ash";
    plain.traits = {TraitID::NO_MAGIC};
    ASSERT_TRUE(vorrak::screens::startNewGame({plain}, 1, 1));
    auto other = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(other);
    gameEngine->pushState(std::make_shared<SpellBookScreen>(*other, std::vector<SpellID::Enum>{}));
    show("spell_book_empty");
    gameEngine->clearStates();
}

INSTANTIATE_TEST_SUITE_P(Sizes, CharacterScreensGallery,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
