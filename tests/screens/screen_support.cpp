/*
 * Gives screen tests a real window and a running game, and measures what is drawn there.
 * RealAssetsTest::SetUp moves into a temporary folder with links to the built assets, makes the
 * global gameEngine and fills the game tables; TearDown undoes this in roughly the reverse order.
 * In between, startRunningGame puts a game on the play screen, checkAndKeepFrame judges its
 * pixels, and the tooltip and label checks all walk the list that allComponents builds. Game, HUD
 * and hooks are global state, so releaseRunningGame must clear them before the next case.
 */
#include "screen_support.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/resource_manager.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/screen_edges.h"
#include "gui/scrollable_component_list.h"
#include "gui/tooltip.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"
#include "world/tile_kind.h"
#include "world/shrines.h"
#include "world/tile_world.h"

namespace fs = std::filesystem;

namespace vorrak::testing {

// Looks the key up at the time of the call, so a language must be loaded first, as
// RealAssetsTest::SetUp does.
std::string const& text(char const* key) { return ResourceManager::getString(StringID(std::string_view(key))); }

// Runs again for each case and also without a window: ProbeTest calls it with no game engine made.
void initializeGameTables() {
    initializeAttributes();
    initializeTraits();
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
}

vorrak::screens::NewHero newHero(std::string name, std::vector<TraitID::Enum> const& traits, bool female) {
    vorrak::screens::NewHero hero;
    hero.name = std::move(name);
    hero.female = female;
    hero.traits = traits;
    return hero;
}

// Null has three causes: the game did not start, another screen is current, or the current hero is
// not a Player. Callers must test the result before using it.
std::shared_ptr<vorrak::Creatures::Player> startRunningGame(vorrak::screens::HeroesMade const& heroes) {
    if (!vorrak::screens::startNewGame(heroes, heroes.size(), 1)) return nullptr;
    if (!current<PlayingState>()) return nullptr;
    return std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
}

// Clears by installing null, so it may run twice in a row, as when a fixture calls endRunningGame
// and RealAssetsTest::TearDown follows.
void releaseRunningGame() {
    SaveGame::setCurrent(nullptr);
    vorrak::GUI::HudGame::setCurrent(nullptr);
    vorrak::savegame::RunningGameHooks::install(nullptr);
    vorrak::items::MerchantDirectory::install(nullptr);
    vorrak::level::TileWorld::install(nullptr);
    vorrak::level::ShrineMagic::install(nullptr);
}

// Replacing the state comes first, because the play screen holds the game that is released next.
// It takes no frame lock itself.
void endRunningGame() {
    gameEngine->setState(std::make_shared<vorrak::GameStates::SelectNumberOfPlayersScreen>());
    releaseRunningGame();
}

void checkAndKeepFrame(std::shared_ptr<GameState> const& screen, std::string const& name, size_t fraction,
                       bool componentsInsideWindow) {
    // The lock is taken anew for each frame and let go between them.
    for (int i = 0; i < 2; ++i) {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->renderFrame();
    }
    Renderer& renderer = *gameEngine->getRenderer();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer.getSDLRenderer(), &w, &h);
    // RGBA32 lays the bytes out as red, green, blue, alpha on any machine, which the pixel count
    // below relies on.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    {
        std::lock_guard frame(vorrak::frameLock());
        renderer.beginFrame();
        screen->render(renderer);
        screen->drawComponents(renderer);
        // The pixels must be read before endFrame, since the back buffer's content is not defined
        // once it has been presented.
        SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
        renderer.endFrame();
        if (componentsInsideWindow)
            for (auto const& component : screen->getComponents()) {
                // Only the right and bottom edges are checked; a component ending exactly at the
                // window's edge passes.
                EXPECT_LE(component->getX() + component->getWidth(), w) << name;
                EXPECT_LE(component->getY() + component->getHeight(), h) << name;
            }
    }
    size_t lit = 0;
    auto const* pixels = static_cast<uint8_t const*>(shot->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t const* p = pixels + y * shot->pitch + x * 4;
            // The channels are combined bitwise, not added or compared singly: 16, 8 and 1 give 25
            // and count as lit, while 24, 8 and 16 give 24 and do not. Alpha is ignored.
            lit += (p[0] | p[1] | p[2]) > 24;
        }
    // At 1024x768 with a fraction of 200 the limit is 786432 / 200 = 3932, so 3933 lit pixels are
    // needed. The fraction must not be 0.
    EXPECT_GT(lit, size_t(w) * size_t(h) / fraction) << name;
    if (char const* target = std::getenv("VORRAK_SCREENSHOT_DIR"))
        savePNG(shot, (fs::path(target) / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string());
    SDL_FreeSurface(shot);
}

void RealAssetsTest::SetUp() {
    fs::path const game = VORRAK_GAME_DIR;
    // Skipping here leaves gameEngine null, which tells TearDown that there is nothing to undo.
    if (!fs::exists(game / probe)) GTEST_SKIP() << "the asset folder is not built";
    previous = fs::current_path();
    for (char const* folder : {"graphics", "sounds", "music", "languages"})
        fs::create_directory_symlink(game / folder, home.path() / folder);
    // From here on relative paths resolve in the temporary folder, where the links lead to the
    // real assets.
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
    initializeGameTables();
}

void RealAssetsTest::TearDown() {
    if (!gameEngine) return;
    {
        // As the game thread ends a game: under the frame lock, the play screen first.
        std::lock_guard frame(vorrak::frameLock());
        MouseCursor::instance().clearDragged();
        gameEngine->clearStates();
        releaseRunningGame();
    }
    gameEngine.reset();
    fs::current_path(previous);
}

// The pointer is moved before the tooltip is made, so that the tooltip opens for that position.
// The frame adds 8 pixels on each side: a tip of 100x40 at (50, 60) gives (42, 52, 116, 56).
SDL_Rect tooltipPlace(GuiEnvironment& env, std::shared_ptr<GUIComponent> const& component) {
    env.movePointer(component->getX() + component->getWidth() / 2, component->getY() + component->getHeight() / 2);
    Tooltip const tip(component);
    int const frame = 8;
    return {tip.getX() - frame, tip.getY() - frame, tip.getWidth() + 2 * frame, tip.getHeight() + 2 * frame};
}

int checkTooltipPlaces(GuiEnvironment& env, ComponentContainer const& screen) {
    int const width = MouseCursor::getScreenWidth(), height = MouseCursor::getScreenHeight();
    int const floor = vorrak::GUI::quickBarTop(width, height);
    int opened = 0;
    for (auto const& component : allComponents(screen)) {
        if (!component->isVisible() || !component->hasTooltipText()) continue;
        SDL_Rect const place = tooltipPlace(env, component);
        SDL_Rect const widget = component->getBounds();
        std::string const text = component->getTooltipText();
        SCOPED_TRACE(::testing::Message() << width << "x" << height << " \"" << text.substr(0, text.find('\n')) << "\" at "
                                          << widget.x << "," << widget.y << ": " << place.x << "," << place.y << " "
                                          << place.w << "x" << place.h);
        EXPECT_GE(place.x, 0);
        EXPECT_GE(place.y, 0);
        EXPECT_LE(place.x + place.w, width);
        EXPECT_LE(place.y + place.h, floor) << "under the quick bar, whose top is " << floor;
        // Rectangles that merely touch along an edge do not intersect, so a tooltip may sit flush
        // against its widget.
        EXPECT_FALSE(SDL_HasIntersection(&place, &widget)) << "over its widget";
        ++opened;
    }
    return opened;
}

// Goes one level deep: a list comes first, then its rows, but a list inside a row is not opened.
std::vector<std::shared_ptr<GUIComponent>> allComponents(ComponentContainer const& screen) {
    std::vector<std::shared_ptr<GUIComponent>> all;
    for (auto const& component : screen.getComponents()) {
        all.push_back(component);
        if (auto const* list = dynamic_cast<ScrollableComponentList const*>(component.get()))
            all.insert(all.end(), list->getItems().begin(), list->getItems().end());
    }
    return all;
}

// Visibility is not checked, so hidden labels are included and shows can find their text too.
std::vector<std::string> labelTexts(ComponentContainer const& screen) {
    std::vector<std::string> texts;
    for (auto const& component : allComponents(screen))
        if (auto const* label = dynamic_cast<Label const*>(component.get())) texts.push_back(label->getText());
    return texts;
}

bool shows(ComponentContainer const& screen, std::string const& wanted) {
    auto const texts = labelTexts(screen);
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

}  // namespace vorrak::testing
