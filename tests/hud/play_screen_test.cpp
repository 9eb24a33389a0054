// The play screen on a generated level, driven as a player drives it: events go
// through the engine's pump to its input thread. Turns skipped, a step, zoom,
// handing the turn on, the menu over the screen and back, a quick-bar key, and
// aiming a prepared spell, each seen in the game's state. With
// VORRAK_SCREENSHOT_DIR set the screen is kept as a PNG file to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/game_engine.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/view_fakes.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "hud/hud_fixture.h"
#include "screens/playing_state.h"
#include "screens/screen_driver.h"
#include "world/level_generator.h"

using vorrak::ability::SpellID;
namespace fs = std::filesystem;

namespace vorrak::testing {

namespace {

// The in-game menu as the play screen sees it: a screen over it that Escape closes.
struct MenuStub : GameState {
    bool handleKeyDown(SDL_Keycode key) override {
        if (key != SDLK_ESCAPE) return false;
        close();
        return true;
    }
};

// The running game's turn loop and the character's casting, as small as the
// screen needs: a turn ends by refilling energy.
struct PlayGame : HudTestGame {
    void endTurn() override {
        ++turns;
        hero->energy = hero->getAttribute(AttributeID::MAX_ENERGY);
    }
    void nextPlayableCharacter() override { ++delays; }
    void prepareSpell(vorrak::Creatures::PlayableCharacter&, SpellID::Enum spell) override { preparedSpell = spell; }
    std::optional<SpellID::Enum> getPreparedSpell(vorrak::Creatures::PlayableCharacter const&) const override {
        return preparedSpell;
    }
    void clearPreparedSpell(vorrak::Creatures::PlayableCharacter&) override { preparedSpell.reset(); }
    void castSpell(vorrak::Creatures::PlayableCharacter&, Position2D<short> const& at, std::shared_ptr<Item> const&) override {
        casts.emplace_back(*preparedSpell, at);
        preparedSpell.reset();
    }
    void openScreen(Screen screen, std::shared_ptr<vorrak::Creatures::PlayableCharacter> const&) override {
        if (screen == Screen::INGAME_MENU) gameEngine->pushState(std::make_shared<MenuStub>());
    }

    std::shared_ptr<TestCharacter> hero;
    std::atomic<int> turns{0};
    std::atomic<int> delays{0};
    std::optional<SpellID::Enum> preparedSpell;
    std::vector<std::pair<SpellID::Enum, Position2D<short>>> casts;
};

class PlayScreen : public CharacterTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(folder.path());
        for (char const* part : {"graphics", "languages", "sounds", "music"})
            fs::create_directory_symlink(fs::path(VORRAK_GAME_DIR) / part, part);
        auto const [w, h] = GetParam();
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(w);
        preferences.resolutionHeight = uint32_t(h);
        {
            LogCapture quiet;
            gameEngine = std::make_unique<GameEngine>(preferences);
            ASSERT_TRUE(gameEngine->isUsable());
            MouseCursor::instance().attach(gameRenderer, gameEngine.get());
            ResourceManager::loadLanguage("english");
            vorrak::ability::SpellProfile::initializeSpells();
            initializeItems();
        }
        CharacterTest::SetUp();
        globalRandom.seed(1216);
        LevelGenerator::getGenerator(0).generate(level());
        hero->baseAttributes[AttributeID::MAX_ENERGY] = 40;
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 30;
        hero->baseAttributes[AttributeID::MAX_MANA] = 20;
        hero->hitPoints = 30;
        hero->mana = 20;
        hero->energy = 40;
        hero->place(level().getEntrance());
        hero->setSprite("characters-male/male3.png");
        game.hero = hero;
        game.current = hero;
    }
    void TearDown() override {
        input.reset();
        if (gameEngine) gameEngine->clearStates();
        screen.reset();
        CharacterTest::TearDown();
        MouseCursor::instance().attach(nullptr, nullptr);
        gameEngine.reset();
        fs::current_path(previous);
    }

    void start() {
        screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
        gameEngine->setState(screen);
        gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
        input = std::make_unique<InputThread>();
        settle();
    }
    void keep(std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        gameEngine->renderFrame();
        if (!target) return;
        fs::path const path = fs::path(target) / name;
        fs::remove(path);
        gameRenderer->takeScreenshot(path);
        gameEngine->renderFrame();
        for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    TempDir folder;
    fs::path previous;
    FakeGame view;
    PlayGame game;
    std::shared_ptr<PlayingState> screen;
    std::unique_ptr<InputThread> input;
};

}  // namespace

TEST_P(PlayScreen, aPlayerDrivesTheScreen) {
    start();
    keep(fmt::format("play_{}x{}.png", GetParam().first, GetParam().second));

    // Three turns skipped with X.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(pressUntil(SDLK_x, [&] { return game.turns >= i; })) << i;
    EXPECT_GE(game.turns.load(), 3);

    // A step with an arrow key: to whichever side is open.
    Position2D<short> const from = hero->getPosition();
    bool stepped = false;
    for (SDL_Keycode key : {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP}) {
        if (pressUntil(key, [&] { return !(hero->getPosition() == from); })) {
            stepped = true;
            break;
        }
    }
    EXPECT_TRUE(stepped);

    // Zoom in and out with the key map's keys.
    int const size = gameRenderer->getTileSize();
    EXPECT_TRUE(pressUntil(SDLK_KP_PLUS, [&] { return gameRenderer->getTileSize() == size + 16; }));
    EXPECT_TRUE(pressUntil(SDLK_KP_MINUS, [&] { return gameRenderer->getTileSize() == size; }));

    // Tab hands the turn on.
    EXPECT_TRUE(pressUntil(SDLK_TAB, [&] { return game.delays >= 1; }));

    // Escape opens the menu over the screen; Escape in the menu brings it back.
    EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() != screen; }));
    settle();
    EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == screen; }));
    settle();

    // A quick-bar key prepares its spell; aimed spells are announced and the
    // cursor starts on the hero when no enemy is in sight; Escape cancels without the menu.
    {
        std::lock_guard frame(vorrak::frameLock());
        game.bars[hero.get()].getSlot(0).setSpell(SpellID::Enum(1));
    }
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(1));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(pressUntil(SDLK_1, [&] { return game.preparedSpell.has_value() || !game.casts.empty(); }));
    if (profile->getTargetType() == vorrak::ability::SpellTargetType::SELF) {
        EXPECT_TRUE(eventually([&] { return game.casts.size() == 1; }));
    } else {
        EXPECT_TRUE(eventually([&] { return screen->getTarget() == std::optional(hero->getPosition()); }));
        EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return !game.preparedSpell; }));
        settle();
        EXPECT_EQ(gameEngine->getCurrentState(), screen);
    }
    keep(fmt::format("play_{}x{}_after.png", GetParam().first, GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(sizes, PlayScreen, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace vorrak::testing
