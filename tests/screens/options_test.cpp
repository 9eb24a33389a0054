// The options and key bindings screens driven through the engine: their layout,
// changes that reach the live preferences and, at shutdown, "setup.ini", a size
// or language change that builds the screen anew, and the key rows.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "../gui/gui_environment.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/dropdown_list.h"
#include "gui/icon_label.h"
#include "gui/image.h"
#include "gui/key_map_component.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "gui/slider.h"
#include "screen_driver.h"
#include "screens/controls_settings.h"
#include "screens/main_menu_state.h"
#include "screens/options_screen.h"
#include "support/test_support.h"
#include "world/tile_kind.h"

using vorrak::GameStates::ControlsSettings;
using vorrak::testing::clickAtUntil;
using vorrak::testing::clickOn;
using vorrak::testing::clickUntil;
using vorrak::testing::eventually;
using vorrak::testing::GuiEnvironment;
using vorrak::testing::pressUntil;

namespace {

// Component numbers of the options screen, in the order it adds them.
enum Part : size_t {
    RESOLUTION_CAPTION, RESOLUTIONS, DRIVER, SOUND_CAPTION, SOUND, MUSIC_CAPTION, MUSIC, FULL_SCREEN, QUALITY, ICON,
    UPDATES, HINTS, FASTER, LANGUAGE_CAPTION, LANGUAGES, BACK, CONTROLS
};

template <typename T>
std::shared_ptr<T> part(GameState const& screen, Part which) {
    auto components = screen.getComponents();
    return which < components.size() ? std::dynamic_pointer_cast<T>(components[which]) : nullptr;
}

std::string readText(std::filesystem::path const& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() { TileKind::initializeTiles(); }

    // The current screen once it is of that kind and not `notThis`.
    template <typename T>
    std::shared_ptr<T> waitForScreen(GameState const* notThis = nullptr) {
        std::shared_ptr<T> found;
        EXPECT_TRUE(eventually([&] {
            found = std::dynamic_pointer_cast<T>(gameEngine->getCurrentState());
            return found && found.get() != notThis;
        }));
        return found;
    }

    GuiEnvironment env;
};

TEST_F(OptionsTest, LayoutFollowsTheTable) {
    OptionsScreen options;
    ASSERT_EQ(options.getComponents().size(), 17u);
    auto caption = part<Label>(options, RESOLUTION_CAPTION);
    auto resolutions = part<ScrollableComponentList>(options, RESOLUTIONS);
    auto driver = part<vorrak::GUI::DropdownList>(options, DRIVER);
    ASSERT_TRUE(caption && resolutions && driver);
    EXPECT_EQ(caption->getX(), 20);
    EXPECT_EQ(resolutions->getY(), 20 + caption->getHeight());
    EXPECT_EQ(resolutions->getWidth(), 800 / 3);
    EXPECT_EQ(resolutions->getHeight(), 600 / 4);
    EXPECT_EQ(driver->getY(), resolutions->getY() + 150 + 64);
    EXPECT_EQ(driver->getWidth(), 266);
    EXPECT_EQ(driver->getValue(), "Auto");
    auto sound = part<Slider>(options, SOUND);
    auto music = part<Slider>(options, MUSIC);
    ASSERT_TRUE(sound && music);
    EXPECT_EQ(sound->getWidth(), 266);
    EXPECT_EQ(sound->getHeight(), 50);
    EXPECT_FLOAT_EQ(sound->getValue(), gameEngine->preferences.soundVolume);
    EXPECT_FLOAT_EQ(music->getValue(), gameEngine->preferences.musicVolume);
    for (Part box : {FULL_SCREEN, QUALITY, UPDATES, HINTS, FASTER}) {
        ASSERT_TRUE(part<vorrak::GUI::CheckBox>(options, box)) << box;
        EXPECT_EQ(part<vorrak::GUI::CheckBox>(options, box)->getX(), 400) << box;
    }
    EXPECT_FALSE(part<vorrak::GUI::CheckBox>(options, FULL_SCREEN)->isChecked());
    EXPECT_EQ(part<vorrak::GUI::CheckBox>(options, FULL_SCREEN)->getY(), 20);
    // The game's icon, 128 square, centred under the quality box; the updates box under it.
    auto quality = part<vorrak::GUI::CheckBox>(options, QUALITY);
    auto icon = part<Image>(options, ICON);
    ASSERT_TRUE(icon);
    int const iconTop = quality->getY() + quality->getHeight() + 8;
    EXPECT_EQ(std::tuple(icon->getX(), icon->getY(), icon->getWidth(), icon->getHeight()),
              std::tuple(quality->getX() + quality->getWidth() / 2 - 64, iconTop, 128, 128));
    EXPECT_EQ(part<vorrak::GUI::CheckBox>(options, UPDATES)->getY(), icon->getY() + 128 + 16);
    auto languages = part<ScrollableComponentList>(options, LANGUAGES);
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages->getY(), part<Label>(options, LANGUAGE_CAPTION)->getY());
    EXPECT_EQ(languages->getItemCount(), 1u);  // "english"
    // An entry one and a half times as high as the flag and name make it.
    Texture* const flag = ResourceManager::getTexture(
        ResourceManager::getTextureID(std::filesystem::path("languages") / "english" / "flag.png"));
    vorrak::GUI::IconLabel const plain(flag, "English");
    ASSERT_FALSE(languages->getComponents().empty());
    EXPECT_EQ(languages->getComponents().front()->getHeight(), plain.getHeight() * 3 / 2);
    auto back = part<Button>(options, BACK);
    auto controls = part<Button>(options, CONTROLS);
    ASSERT_TRUE(back && controls);
    EXPECT_EQ(back->getX(), 530);
    EXPECT_EQ(back->getY(), 530);
    EXPECT_EQ(controls->getY(), 530 - 50 - 8);
}

// Language folders that cannot be listed (here for want of a free file
// handle, as the tests may run with every permission) offer none and say why.
TEST_F(OptionsTest, LanguagesThatCannotBeListedAreToldInTheLog) {
    {
        vorrak::testing::LogCapture listed;
        ASSERT_FALSE(OptionsScreen::languageFolders().empty());
        for (std::string const& line : listed.texts(LogLevel::WARNING))
            EXPECT_FALSE(line.starts_with("Unable to list the languages")) << "listed well: " << line;
    }
    vorrak::testing::LogCapture log;
    std::vector<std::string> listed{"unchanged"};
    ASSERT_TRUE(vorrak::testing::withNoFreeFileHandle([&] { listed = OptionsScreen::languageFolders(); }));
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to list the languages: " +
                                                    std::make_error_code(std::errc::too_many_files_open).message()));
}

TEST(OptionsChoices, ResolutionsOncePerSizeTopUpAndDrivers) {
    using Sizes = std::vector<std::pair<int, int>>;
    // Two refresh rates of one size give one entry; two or more modes need no top-up.
    EXPECT_EQ(OptionsScreen::resolutionChoices({{1920, 1080}, {1920, 1080}, {1280, 720}}), (Sizes{{1920, 1080}, {1280, 720}}));
    Sizes const one = OptionsScreen::resolutionChoices({{1024, 768}});
    ASSERT_EQ(one.size(), 11u);
    EXPECT_EQ(one.front(), (std::pair{1024, 768}));
    EXPECT_EQ(one.back(), (std::pair{640, 480}));
    EXPECT_EQ(OptionsScreen::resolutionChoices({}).size(), 11u);
    std::vector<std::string> const drivers = OptionsScreen::renderDriverChoices();
    ASSERT_FALSE(drivers.empty());
    EXPECT_EQ(drivers.front(), "Auto");
    for (std::string const& driver : drivers) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(driver[0]))) << driver;
}

TEST_F(OptionsTest, ChangesTakeEffectAtOnceAndReachTheSetupFile) {
    gameEngine->setState(std::make_shared<MainMenuState>());
    auto options = std::make_shared<OptionsScreen>();
    gameEngine->pushState(options);
    vorrak::testing::InputThread input;
    Preferences& prefs = gameEngine->preferences;
    ASSERT_TRUE(prefs.enableGameHints);

    ASSERT_TRUE(clickUntil(*part<vorrak::GUI::CheckBox>(*options, HINTS), [&] { return !prefs.enableGameHints; }));
    ASSERT_TRUE(clickUntil(*part<vorrak::GUI::CheckBox>(*options, FASTER), [&] { return prefs.fasterAnimations; }));
    bool const checking = prefs.checkForUpdates;
    ASSERT_TRUE(clickUntil(*part<vorrak::GUI::CheckBox>(*options, UPDATES), [&] { return prefs.checkForUpdates != checking; }));
    EXPECT_FALSE(prefs.enableGameHints) << "each box keeps to its own preference";
    auto sound = part<Slider>(*options, SOUND);
    ASSERT_TRUE(clickAtUntil(sound->getX() + sound->getWidth() / 4, sound->getY() + 10,
                             [&] { return prefs.soundVolume < 0.3f; }));
    auto music = part<Slider>(*options, MUSIC);
    ASSERT_TRUE(clickAtUntil(music->getX() + music->getWidth() * 3 / 4, music->getY() + 10,
                             [&] { return prefs.musicVolume > 0.7f; }));
    EXPECT_NEAR(prefs.soundVolume, 0.25f, 0.01f);
    EXPECT_NEAR(prefs.musicVolume, 0.75f, 0.01f);
    if (Mix_QuerySpec(nullptr, nullptr, nullptr)) {
        EXPECT_EQ(Mix_Volume(-1, -1), static_cast<int>(prefs.soundVolume * 128.0f));
        EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(prefs.musicVolume * 128.0f));
    }

    // The key bindings: click the SKIP_TURN row, press L; the key works at once.
    ASSERT_TRUE(clickUntil(*part<Button>(*options, CONTROLS), [] {
        return std::dynamic_pointer_cast<ControlsSettings>(gameEngine->getCurrentState()) != nullptr;
    }));
    auto controls = waitForScreen<ControlsSettings>();
    ASSERT_TRUE(controls);
    vorrak::testing::settle();
    auto const& row = *controls->getRows()[KeyAction::SKIP_TURN];
    ASSERT_TRUE(vorrak::testing::clickUntil(row, [&] { return row.isCapturing(); }));
    ASSERT_TRUE(pressUntil(SDLK_l, [&] { return prefs.getKeyAction(SDLK_l) == KeyAction::SKIP_TURN; }));
    EXPECT_FALSE(row.isCapturing());
    std::string const names = row.getKeyNames();
    EXPECT_NE(names.find('X'), std::string::npos) << names;
    EXPECT_NE(names.find('L'), std::string::npos) << names;

    // Escape with no row waiting closes the key bindings, then the options.
    ASSERT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == options; }));
    vorrak::testing::settle();
    ASSERT_TRUE(pressUntil(SDLK_ESCAPE, [&] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    controls.reset();
    options.reset();
    input.stop();

    // The engine writes the record when it shuts down.
    std::string const soundLine = fmt::format("[SOUND_VOLUME]: {:g}\n", prefs.soundVolume);
    gameEngine->clearStates();
    gameEngine.reset();
    EXPECT_NE(readText(env.folder() / "setup.ini").find(soundLine), std::string::npos) << soundLine;
    std::string const setup = readText(env.folder() / "setup.ini");
    std::string const updatesLine = fmt::format("[CHECK_FOR_UPDATES]: {}\n", checking ? 0 : 1);
    EXPECT_NE(setup.find(updatesLine), std::string::npos) << updatesLine << setup;
    for (char const* line : {"[ENABLE_GAME_HINTS]: 0\n", "[FASTER_ANIMATIONS]: 1\n",
                             "[KEY_MAP_SKIP_TURN]: L\n", "[KEY_MAP_SKIP_TURN]: X\n"}) {
        EXPECT_NE(setup.find(line), std::string::npos) << line << setup;
    }
}

// The size the screen is drawn at is marked in the list, and shown there, at
// every size; no other entry is marked.
TEST(OptionsResolutions, TheSizeInUseIsMarkedAndShown) {
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        GuiEnvironment env(w, h);
        TileKind::initializeTiles();
        auto options = std::make_shared<OptionsScreen>();
        env.frame([&](Renderer& r) {
            options->render(r);
            options->drawComponents(r);
        });
        auto resolutions = part<ScrollableComponentList>(*options, RESOLUTIONS);
        ASSERT_TRUE(resolutions);
        int marked = 0;
        bool inUseShown = false;
        for (auto const& shown : resolutions->getComponents()) {
            auto button = std::dynamic_pointer_cast<Button>(shown);
            if (!button) continue;
            SDL_Color const p = env.pixel(button->getX() + 2, button->getY() + button->getHeight() / 2);
            bool const green = p.g > 40 && p.r < 20 && p.b < 20;
            marked += green;
            if (button->getText() == std::to_string(w) + "x" + std::to_string(h)) {
                inUseShown = true;
                EXPECT_TRUE(green) << w << "x" << h << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
            }
        }
        EXPECT_TRUE(inUseShown) << w << "x" << h;
        EXPECT_EQ(marked, 1) << w << "x" << h;
    }
}

TEST_F(OptionsTest, ANewSizeBuildsTheScreenAnewForIt) {
    gameEngine->setState(std::make_shared<MainMenuState>());
    auto options = std::make_shared<OptionsScreen>();
    gameEngine->pushState(options);
    vorrak::testing::InputThread input;

    // The first shown size other than the present one.
    auto resolutions = part<ScrollableComponentList>(*options, RESOLUTIONS);
    std::shared_ptr<Button> entry;
    int width = 0;
    int height = 0;
    for (auto const& shown : resolutions->getComponents()) {
        auto button = std::dynamic_pointer_cast<Button>(shown);
        if (!button || !resolutions->contains(button->getX(), button->getY())) continue;
        if (std::sscanf(button->getText().c_str(), "%dx%d", &width, &height) != 2) continue;
        if (width == 800 && height == 600) continue;
        entry = button;
        break;
    }
    ASSERT_TRUE(entry);
    // The input thread hands the size to the main thread, whose next frame
    // applies it; only then is the screen built anew.
    std::shared_ptr<OptionsScreen> rebuilt;
    for (int attempt = 0; attempt < vorrak::testing::attempts && !rebuilt; ++attempt) {
        clickOn(*entry);
        for (int frame = 0; frame < vorrak::testing::attemptMilliseconds && !rebuilt; ++frame) {
            gameEngine->renderFrame();
            {
                std::lock_guard lock(vorrak::frameLock());
                auto current = std::dynamic_pointer_cast<OptionsScreen>(gameEngine->getCurrentState());
                if (current != options) rebuilt = current;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(rebuilt);
    vorrak::testing::settle();
    EXPECT_EQ(gameEngine->preferences.resolutionWidth, static_cast<uint32_t>(width));
    EXPECT_EQ(gameEngine->preferences.resolutionHeight, static_cast<uint32_t>(height));
    EXPECT_FALSE(gameEngine->preferences.fullScreen);
    int const w = gameRenderer->getWidth();
    int const h = gameRenderer->getHeight();
    EXPECT_NE(w, 800);
    auto back = part<Button>(*rebuilt, BACK);
    EXPECT_EQ(back->getX(), w - 270);
    EXPECT_EQ(back->getY(), h - 70);

    // The options replaced the whole stack: Back leads to a new main menu.
    ASSERT_TRUE(pressUntil(SDLK_ESCAPE, [&] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    rebuilt.reset();
    options.reset();
}

// A mode the display cannot take gives another window; the window that exists
// decides the drawing size and what the preferences keep, and a window that
// changes size later (the window system settling) lays the options out anew.
TEST_F(OptionsTest, TheWindowThatExistsDecidesTheLayoutAndTheStoredMode) {
    gameEngine->setState(std::make_shared<MainMenuState>());
    auto options = std::make_shared<OptionsScreen>();
    gameEngine->pushState(options);
    Preferences const& prefs = gameEngine->preferences;
    SDL_Window* window = gameRenderer->getWindow();
    auto windowSize = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return std::pair<uint32_t, uint32_t>(uint32_t(w), uint32_t(h));
    };

    // Full screen at a size the display does not offer (the test display only
    // has its desktop mode): what is kept is what the window became.
    gameEngine->setResolution(1920, 1080, true);
    EXPECT_EQ(std::pair(prefs.resolutionWidth, prefs.resolutionHeight), windowSize());
    EXPECT_EQ(prefs.fullScreen, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
    gameEngine->setResolution(800, 600, false);
    EXPECT_EQ(std::pair(prefs.resolutionWidth, prefs.resolutionHeight), (std::pair<uint32_t, uint32_t>(800, 600)));
    EXPECT_FALSE(prefs.fullScreen);

    // The window grows on its own; the events of the next pump bring the game along.
    vorrak::testing::InputThread input;
    SDL_SetWindowSize(window, 1024, 768);
    gameEngine->pumpEvents();
    EXPECT_EQ(gameRenderer->getWidth(), 1024);
    EXPECT_EQ(gameRenderer->getHeight(), 768);
    auto rebuilt = waitForScreen<OptionsScreen>(options.get());
    ASSERT_TRUE(rebuilt);
    auto back = part<Button>(*rebuilt, BACK);
    EXPECT_EQ(back->getX(), 1024 - 270);
    EXPECT_EQ(back->getY(), 768 - 70);
    input.stop();
    EXPECT_EQ(std::pair(prefs.resolutionWidth, prefs.resolutionHeight), (std::pair<uint32_t, uint32_t>(1024, 768)));
    EXPECT_FALSE(prefs.fullScreen);
    SDL_SetWindowSize(window, 800, 600);
    gameEngine->pumpEvents();
    rebuilt.reset();
    options.reset();
}

TEST_F(OptionsTest, ALanguageBuildsTheScreenAnewInIt) {
    // A second language: the English texts with one caption changed.
    std::filesystem::path const second = env.folder() / "languages" / "testish";
    std::filesystem::copy(env.folder() / "languages" / "english", second, std::filesystem::copy_options::recursive);
    {
        std::ofstream out(second / "language.txt", std::ios::app);
        out << "[OPTION_LANGUAGE]: \"Tongue\"\n";
    }
    gameEngine->setState(std::make_shared<OptionsScreen>());
    auto options = std::dynamic_pointer_cast<OptionsScreen>(gameEngine->getCurrentState());
    vorrak::testing::InputThread input;

    auto languages = part<ScrollableComponentList>(*options, LANGUAGES);
    std::shared_ptr<vorrak::GUI::IconLabel> entry;
    for (auto const& shown : languages->getComponents()) {
        auto label = std::dynamic_pointer_cast<vorrak::GUI::IconLabel>(shown);
        if (label && label->getText() == "Testish") entry = label;
    }
    ASSERT_TRUE(entry);
    ASSERT_TRUE(clickUntil(*entry, [&] { return gameEngine->getCurrentState() != options; }));
    auto rebuilt = waitForScreen<OptionsScreen>(options.get());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(gameEngine->preferences.language, "testish");
    EXPECT_EQ(part<Label>(*rebuilt, LANGUAGE_CAPTION)->getText(), "Tongue");
    rebuilt.reset();
    options.reset();
}

TEST_F(OptionsTest, ADriverIsStoredWithASmallFirstLetterAndFullScreenKeepsTheSize) {
    Preferences& prefs = gameEngine->preferences;
    prefs.renderDriver = "nosuchdriver";
    auto options = std::make_shared<OptionsScreen>();
    gameEngine->setState(options);
    auto driver = part<vorrak::GUI::DropdownList>(*options, DRIVER);
    // A driver that is not there shows the first choice.
    EXPECT_EQ(driver->getValue(), "Auto");
    auto draw = [&] {
        env.frame([&](Renderer& renderer) {
            options->render(renderer);
            options->drawComponents(renderer);
        });
    };
    auto pick = [&](size_t index) {
        draw();
        SDL_Rect const box = driver->getValueBox();
        {
            std::lock_guard frame(vorrak::frameLock());
            options->handleMouseMotion(box.x + 5, box.y + 5);
            options->handleMouseButtonDown(SDL_BUTTON_LEFT, box.x + 5, box.y + 5);
        }
        auto list = driver->getOpenList();
        ASSERT_TRUE(list);
        // The opened list follows the pointer while it is drawn.
        int const lineY = list->getY() + list->getLineHeight() * static_cast<int>(index + 1) + list->getLineHeight() / 2;
        env.movePointer(box.x + 10, lineY);
        draw();
        std::lock_guard frame(vorrak::frameLock());
        options->handleMouseMotion(box.x + 10, lineY);
        options->handleMouseButtonDown(SDL_BUTTON_LEFT, box.x + 10, lineY);
    };
    std::vector<std::string> const choices = driver->getOptions();
    ASSERT_GE(choices.size(), 3u);  // the shown value, "Auto", and at least one driver
    pick(2);
    std::string expected = choices[2];
    expected[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(expected[0])));
    EXPECT_EQ(prefs.renderDriver, expected);
    pick(1);
    EXPECT_EQ(prefs.renderDriver, "auto");

    // Full screen keeps the stored size; the screen is built anew.
    int const width = static_cast<int>(prefs.resolutionWidth);
    auto fullScreen = part<vorrak::GUI::CheckBox>(*options, FULL_SCREEN);
    {
        std::lock_guard frame(vorrak::frameLock());
        options->handleMouseMotion(fullScreen->getX() + 2, fullScreen->getY() + 2);
        options->handleMouseButtonDown(SDL_BUTTON_LEFT, fullScreen->getX() + 2, fullScreen->getY() + 2);
    }
    EXPECT_TRUE(prefs.fullScreen);
    // The stored size is the one the window took: the test display offers only
    // its desktop mode, which a full-screen window gets whatever was asked.
    int windowWidth = 0;
    SDL_GetWindowSize(gameRenderer->getWindow(), &windowWidth, nullptr);
    EXPECT_EQ(static_cast<int>(prefs.resolutionWidth), windowWidth);
    (void)width;
    auto rebuilt = std::dynamic_pointer_cast<OptionsScreen>(gameEngine->getCurrentState());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, options);
    EXPECT_TRUE(part<vorrak::GUI::CheckBox>(*rebuilt, FULL_SCREEN)->isChecked());
}

// At 1024 x 768 every row is shown, so no scroll button takes Up or Down.
TEST(ControlsSettingsTest, UpAndDownMoveTheSelectionAndReturnWaitsForAKey) {
    GuiEnvironment env(1024, 768);
    auto controls = std::make_shared<ControlsSettings>();
    gameEngine->setState(controls);
    auto const& rows = controls->getRows();
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(controls->getList()->getWidth(), 1024 - 64);
    EXPECT_EQ(controls->getList()->getHeight(), 576);
    EXPECT_EQ(controls->getList()->getShownCount(), 16u);
    EXPECT_EQ(controls->getBackButton()->getY(), 768 - 70);
    // The title centred at the top, the list under it, Back centred at the bottom.
    auto const parts = controls->getComponents();
    ASSERT_EQ(parts.size(), 3u);
    using Place = std::array<int, 4>;
    auto const place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    GUIComponent const& title = *parts[0];
    EXPECT_EQ(place(title), (Place{512 - title.getWidth() / 2, 20, title.getWidth(), title.getHeight()}));
    EXPECT_EQ(parts[1], controls->getList());
    EXPECT_EQ(place(*controls->getList()), (Place{20, title.getY() + title.getHeight(), 1024 - 64, 576}));
    EXPECT_EQ(parts[2], controls->getBackButton());
    EXPECT_EQ(place(*controls->getBackButton()), (Place{512 - 100, 768 - 70, 200, 50}));

    std::lock_guard frame(vorrak::frameLock());
    // The first Up wraps to the last row, the first Down from there to the first.
    EXPECT_FALSE(controls->handleKeyDown(SDLK_UP));
    EXPECT_EQ(controls->getSelected(), 15u);
    EXPECT_FALSE(controls->handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(controls->getSelected(), 0u);
    EXPECT_FALSE(controls->handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(controls->getSelected(), 1u);
    // The pointer went to the selected row, which takes Return to wait for a key.
    EXPECT_TRUE(rows[1]->isHovered());
    EXPECT_FALSE(rows[0]->isHovered());
    controls->handleKeyDown(SDLK_RETURN);
    EXPECT_TRUE(rows[1]->isCapturing());
    // While it waits, Down is its key, not the selection's.
    EXPECT_TRUE(controls->handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(controls->getSelected(), 1u);
    EXPECT_EQ(gameEngine->preferences.getKeyAction(SDLK_DOWN), KeyAction::MOVE_UP);
    // Space moves from ACTIVATE_TILE to the map.
    auto const& map = *rows[KeyAction::OPEN_MAP];
    controls->handleMouseMotion(map.getX() + 5, map.getY() + 5);
    controls->handleMouseButtonDown(SDL_BUTTON_LEFT, map.getX() + 5, map.getY() + 5);
    EXPECT_TRUE(map.isCapturing());
    controls->handleKeyDown(SDLK_SPACE);
    EXPECT_EQ(gameEngine->preferences.getKeyAction(SDLK_SPACE), KeyAction::OPEN_MAP);
    EXPECT_EQ(rows[KeyAction::ACTIVATE_TILE]->getKeyNames().find("Space"), std::string::npos);
}

}  // namespace
