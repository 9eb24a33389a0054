/*
 * Builds the options as one column of widgets per screen half, each placed from the position and
 * size of an earlier one, so the order of construction matters. The callbacks write straight into
 * the engine's preferences or call its setters. Size and full-screen changes end in
 * rebuildAfterSizeChange(), which replaces the screen at once or leaves rebuildPending for
 * update() to act on. A language change loads the texts and replaces the screen under the frame
 * lock. No widget is ever re-laid out in place; a new screen is made instead.
 */
#include "screens/options_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/dropdown_list.h"
#include "gui/icon_label.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "gui/slider.h"
#include "screens/controls_settings.h"

namespace {

constexpr FontSize captionFont = 5;

// Used in both directions: "opengl" becomes "Opengl" for display, and "Opengl" becomes "opengl"
// again when stored. An empty text comes back unchanged.
std::string withFirstLetter(std::string text, bool upper) {
    if (!text.empty()) {
        // std::toupper and std::tolower are undefined for negative values, which a plain char
        // above 127 can be, hence the unsigned value.
        auto const c = static_cast<unsigned char>(text[0]);
        text[0] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

std::vector<std::pair<int, int>> displayModes() {
    std::vector<std::pair<int, int>> modes;
    // Display 0 only. SDL reports an error as a negative count, so the loop does not run and
    // resolutionChoices() fills the empty list with common sizes.
    int const count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // A mode that cannot be read is left out and does not end the listing.
        if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.emplace_back(mode.w, mode.h);
    }
    return modes;
}

std::string optionsTranslated(char const* key) { return ResourceManager::getString(StringID(key)); }

// A reference to the engine's own preferences, so an assignment through it takes effect directly.
// gameEngine must be set.
Preferences& preferences() { return gameEngine->preferences; }

constexpr vorrak::graphics::Colour resolutionInUse{0, 90, 0};

}  // namespace

std::vector<std::pair<int, int>> OptionsScreen::resolutionChoices(std::vector<std::pair<int, int>> const& found) {
    static constexpr std::pair<int, int> commonSizes[] = {{1920, 1200}, {1920, 1080}, {1680, 1050}, {1600, 1200},
                                                          {1440, 900},  {1280, 1024}, {1280, 800},  {1280, 720},
                                                          {1024, 768},  {800, 600},   {640, 480}};
    std::vector<std::pair<int, int>> sizes = found;
    // The common sizes go behind the one found. With only 1920x1080 found, that stays first,
    // 1920x1200 follows, and the second 1920x1080 is dropped below, leaving 11 entries.
    if (sizes.size() < 2) sizes.insert(sizes.end(), std::begin(commonSizes), std::end(commonSizes));
    // One entry per size, whatever the refresh rates and pixel formats; the first keeps its place.
    std::vector<std::pair<int, int>> unique;
    for (auto const& size : sizes) {
        if (std::find(unique.begin(), unique.end(), size) == unique.end()) unique.push_back(size);
    }
    return unique;
}

// The names differ from SDL's only in the first letter; the driver list's callback lowers it again
// before storing the choice.
std::vector<std::string> OptionsScreen::renderDriverChoices() {
    std::vector<std::string> choices{"Auto"};
    int const count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name) choices.push_back(withFirstLetter(info.name, true));
    }
    return choices;
}

std::vector<std::string> OptionsScreen::languageFolders() {
    std::vector<std::string> folders;
    std::error_code error;
    // The error_code overloads keep a missing folder from throwing: the iterator then equals the
    // end, the loop is skipped and the list stays empty.
    std::filesystem::directory_iterator entries("languages", error);
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::error_code kindError;
        // A separate error code, so an entry whose kind cannot be read is skipped like a plain
        // file without ending the loop through `error`.
        if (!entries->is_directory(kindError)) continue;
        folders.push_back(entries->path().filename().string());
    }
    // Also reached when the listing breaks off midway; the folders found until then are still
    // returned.
    if (error) writeLogf(LogLevel::WARNING, "Unable to list the languages: {}", error.message());
    return folders;
}

// The new screen reads size, preferences and texts afresh, so nothing is carried over from the old
// one. Callers do this as their last step and touch no member of the old screen afterwards.
void OptionsScreen::rebuild() { gameEngine->setState(std::make_shared<OptionsScreen>()); }

// Called by the resolution and full-screen callbacks right after setResolution(). When the rebuild
// has to wait, only the flag is set and update() finishes the job.
void OptionsScreen::rebuildAfterSizeChange() {
    // From the game thread the new size reaches the window only before the main
    // thread's next frame; the new screen must be laid out for it.
    if (gameEngine && gameEngine->isVideoModeSettling()) {
        rebuildPending = true;
        return;
    }
    rebuild();
}

// Rebuilds for either of two reasons: a layout count that no longer matches, or a pending size
// change that has settled. While a rebuild is pending the count is not compared, because the
// pending one makes a new screen with a new count anyway.
void OptionsScreen::update() {
    // The window changed size after this screen was laid out (a mode the display
    // could not take, the window system settling late): lay it out again.
    if (!rebuildPending && gameEngine && gameEngine->getLayoutChanges() != builtForLayout) {
        rebuild();
        return;
    }
    // The new size reaches the window, and the preferences the mode it took,
    // with the main thread's next frame.
    if (!rebuildPending || (gameEngine && gameEngine->isVideoModeSettling())) return vorrak::updateChangedNothing();
    rebuildPending = false;
    rebuild();
}

OptionsScreen::OptionsScreen() : GameState(false) {
    // Read before the size below: a change landing between the two then shows up in update() as a
    // differing count and is not missed.
    builtForLayout = gameEngine ? gameEngine->getLayoutChanges() : 0;
    // Without a renderer the screen is laid out for 800x600.
    int const w = gameRenderer ? gameRenderer->getWidth() : 800;
    int const h = gameRenderer ? gameRenderer->getHeight() : 600;
    Preferences const& prefs = preferences();

    // 1, 2: the resolution caption and list.
    auto resolutionCaption = std::make_shared<Label>(StringID("[OPTION_RESOLUTION]"), captionFont);
    resolutionCaption->setPosition(20, 20);
    addComponent(resolutionCaption);

    auto resolutions = std::make_shared<ScrollableComponentList>();
    // A third of the width and a quarter of the height: 640 by 270 on a 1920x1080 screen.
    resolutions->setSize(static_cast<float>(w / 3), static_cast<float>(h / 4));
    resolutions->setPosition(resolutionCaption->getX(), resolutionCaption->getY() + resolutionCaption->getHeight());
    std::optional<size_t> inUse;
    for (auto const& [width, height] : resolutionChoices(displayModes())) {
        auto entry = std::make_shared<Button>(fmt::format("{}x{}", width, height), 0);
        // The cast picks the overload that takes a texture pointer; a bare nullptr could be
        // ambiguous.
        entry->setImage(static_cast<Texture*>(nullptr));
        entry->setWidth(resolutions->getWidth());
        // The size the screen is drawn at is marked, so the player sees what is in use.
        if (width == w && height == h) {
            entry->setBackground(resolutionInUse);
            // The entry is added further down, so the count at this point is the index it will
            // get.
            inUse = resolutions->getItemCount();
        }
        // Width and height are copied into the callback by name, as structured bindings cannot be
        // captured directly before C++20. The full-screen flag is read at the click, so it is the
        // current one.
        entry->setOnClick([this, width = width, height = height] {
            gameEngine->setResolution(width, height, preferences().fullScreen);
            rebuildAfterSizeChange();
        });
        resolutions->addComponent(entry);
    }
    // Stays empty when the drawn size is not among the choices; the list then keeps its initial
    // scroll position.
    if (inUse) resolutions->scrollToShow(*inUse);
    addComponent(resolutions);

    // 3: the render driver, read only when the renderer is made at start-up.
    auto driver = std::make_shared<vorrak::GUI::DropdownList>(optionsTranslated("[OPTION_RENDER_DRIVER]"), renderDriverChoices(),
                                                              withFirstLetter(prefs.renderDriver, true));
    driver->setWidth(resolutions->getWidth());
    driver->setPosition(resolutions->getX(), resolutions->getY() + resolutions->getHeight() + 64);
    // Stored with a small first letter, so "Auto" is kept as "auto"; the constructor raises it
    // again to find the matching entry.
    driver->setOnSelect([](std::string const& choice) { preferences().renderDriver = withFirstLetter(choice, false); });
    addComponent(driver);

    // 4 to 7: the volumes.
    auto soundCaption = std::make_shared<Label>(StringID("[OPTION_SOUND_VOLUME]"), captionFont);
    soundCaption->setPosition(driver->getX(), driver->getY() + 2 * driver->getHeight());
    addComponent(soundCaption);

    auto sound = std::make_shared<Slider>();
    sound->setSize(static_cast<float>(resolutions->getWidth()), 50.0f);
    sound->setPosition(soundCaption->getX(), soundCaption->getY() + soundCaption->getHeight());
    // Set before the callback is attached, so showing the stored volume does not itself call
    // setSoundVolume(). The music slider does the same.
    sound->setValue(prefs.soundVolume);
    sound->setOnChange([](float value) { gameEngine->setSoundVolume(value); });
    addComponent(sound);

    auto musicCaption = std::make_shared<Label>(StringID("[OPTION_MUSIC_VOLUME]"), captionFont);
    // 1.2 times the slider's height of 50 is 60, which leaves a gap of 10 below the slider.
    musicCaption->setPosition(sound->getX(), sound->getY() + static_cast<int>(1.2f * static_cast<float>(sound->getHeight())));
    addComponent(musicCaption);

    auto music = std::make_shared<Slider>();
    music->setSize(static_cast<float>(sound->getWidth()), static_cast<float>(sound->getHeight()));
    music->setPosition(musicCaption->getX(), musicCaption->getY() + musicCaption->getHeight());
    music->setValue(prefs.musicVolume);
    music->setOnChange([](float value) { gameEngine->setMusicVolume(value); });
    addComponent(music);

    // 8 to 13: the check boxes, with the game's icon under the texture quality.
    auto fullScreen = std::make_shared<vorrak::GUI::CheckBox>(optionsTranslated("[OPTION_FULLSCREEN]"), prefs.fullScreen);
    fullScreen->setPosition(w / 2, resolutionCaption->getY());
    fullScreen->setOnToggle([this](bool on) {
        Preferences const& now = preferences();
        // Only the mode is meant to change, so the size comes from the preferences as they are at
        // the moment of the toggle.
        gameEngine->setResolution(static_cast<int>(now.resolutionWidth), static_cast<int>(now.resolutionHeight), on);
        rebuildAfterSizeChange();
    });
    addComponent(fullScreen);

    auto quality = std::make_shared<vorrak::GUI::CheckBox>(optionsTranslated("[OPTION_TEXTURE_QUALITY]"), prefs.highVideoQuality);
    quality->setPosition(w / 2, fullScreen->getY() + fullScreen->getHeight() + 16);
    quality->setOnToggle([](bool on) { gameEngine->setHighVideoQuality(on); });
    addComponent(quality);

    auto icon = std::make_shared<Image>(std::string("icon.png"));
    icon->setSize(128.0f, 128.0f);
    icon->centerOn(quality->getX() + quality->getWidth() / 2, quality->getY() + quality->getHeight() + 8, true);
    addComponent(icon);

    auto updates = std::make_shared<vorrak::GUI::CheckBox>(optionsTranslated("[OPTION_CHECK_FOR_UPDATES]"), prefs.checkForUpdates);
    updates->setPosition(w / 2, icon->getY() + icon->getHeight() + 16);
    updates->setOnToggle([](bool on) { preferences().checkForUpdates = on; });
    addComponent(updates);

    auto hints = std::make_shared<vorrak::GUI::CheckBox>(optionsTranslated("[OPTION_HINTS_ENABLED]"), prefs.enableGameHints);
    hints->setPosition(updates->getX(), updates->getY() + updates->getHeight() + 16);
    hints->setOnToggle([](bool on) { preferences().enableGameHints = on; });
    addComponent(hints);

    auto faster = std::make_shared<vorrak::GUI::CheckBox>(optionsTranslated("[OPTION_FASTER_ANIMATIONS]"), prefs.fasterAnimations);
    faster->setPosition(hints->getX(), hints->getY() + hints->getHeight() + 16);
    faster->setOnToggle([](bool on) { preferences().fasterAnimations = on; });
    addComponent(faster);

    // 14, 15: the language caption and list; the list lays its first entry out
    // one entry below its top, so the caption stays visible above the first flag.
    auto languageCaption = std::make_shared<Label>(StringID("[OPTION_LANGUAGE]"), captionFont);
    languageCaption->setPosition(faster->getX(), faster->getY() + 2 * faster->getHeight());
    addComponent(languageCaption);

    auto languages = std::make_shared<ScrollableComponentList>();
    languages->setSize(static_cast<float>(w) * (1.0f / 3.0f), static_cast<float>(h) * 0.25f);
    languages->setPosition(languageCaption->getX(), languageCaption->getY());
    for (std::string const& folder : languageFolders()) {
        Texture* flag = ResourceManager::getTexture(ResourceManager::getTextureID(std::filesystem::path("languages") / folder / "flag.png"));
        auto entry = std::make_shared<vorrak::GUI::IconLabel>(flag, withFirstLetter(folder, true));
        // Half as high again as the label's own height: 40 would become 60.
        entry->setHeight(entry->getHeight() * 3 / 2);
        // The folder name is copied, since the loop variable is gone by the time of the click.
        entry->setOnLeftClick([folder] {
            preferences().language = folder;
            // No frame may show half-loaded texts or fonts, nor the old screen
            // with the new ones: the lock is held until the new screen is in place.
            std::lock_guard frame(vorrak::frameLock());
            ResourceManager::loadLanguage(folder);
            rebuild();
        });
        languages->addComponent(entry);
    }
    addComponent(languages);

    // 16, 17: Back and the key bindings.
    auto back = std::make_shared<Button>(optionsTranslated("[BUTTON_BACK]"), SDLK_ESCAPE);
    back->setSize(250.0f, 50.0f);
    // Anchored to the bottom right corner: at 1920x1080 the button stands at 1650, 1010, and the
    // key bindings button above it at 952.
    back->setPosition(w - 250 - 20, h - 50 - 20);
    back->setOnClick([this] { close(); });
    addComponent(back);

    auto controls = std::make_shared<Button>(optionsTranslated("[BUTTON_CONTROLS_SETTINGS]"), 0);
    controls->setSize(250.0f, 50.0f);
    controls->setPosition(back->getX(), back->getY() - back->getHeight() - 8);
    // Pushed on top, unlike a rebuild, so this screen is still there when the key bindings close.
    controls->setOnClick([] { gameEngine->pushState(std::make_shared<vorrak::GameStates::ControlsSettings>()); });
    addComponent(controls);
}
