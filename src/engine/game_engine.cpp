#include "engine/game_engine.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string_view>

#include <fmt/chrono.h>

#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "gui/game_state.h"
#include "platform/atomic_file.h"
#include "screens/main_menu_state.h"

std::unique_ptr<GameEngine> gameEngine;

namespace {

// Events that waited longer than this are stale: the player has moved on.
constexpr Uint32 maxEventAgeMs = 200;
// A held key first repeats after 250 ms, then every held key every 200 ms. The
// first wait is longer than an ordinary press (up to about 0.2 s), so a press
// acts once on every screen, the play screen's steps and the perk screen's
// selection included; holding a key still repeats it.
constexpr Uint32 firstRepeatMs = 250;
constexpr Uint32 repeatMs = 200;
constexpr auto idleWait = std::chrono::milliseconds(5);

float clampedVolume(float volume) {
    if (!(volume >= 0.0f)) return 0.0f;  // also NaN
    return std::min(volume, 1.0f);
}

}  // namespace

GameEngine::GameEngine(Preferences const& prefs) : preferences(prefs) {
    vorrak::serialization::RecordWriter::setActive(&recordWriter);
    // SDL does not lock its list of hints, and its audio thread walks that list
    // as it starts. Every hint set while the renderer is made (by the renderer, or
    // by SDL itself: the vsync hint) is created here, before any SDL thread exists;
    // setting it later only changes a value that thread never reads. The vsync
    // hint is created empty and at the lowest priority, so it reads as unset.
    if (preferences.renderDriver != "auto") SDL_SetHint(SDL_HINT_RENDER_DRIVER, preferences.renderDriver.c_str());
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, preferences.highVideoQuality ? "best" : "nearest",
                            SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(renderMipmapHint, preferences.highVideoQuality ? "1" : "0", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, nullptr, SDL_HINT_DEFAULT);
    // The renderer sets this one too (software rendering presents straight from
    // the window's framebuffer); made here for the same reason as the others.
    if (preferences.renderDriver == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Under "auto" the renderer may pick software once it sees OpenGL drawn by the
    // processor; the hint is created now, empty and at the lowest priority.
    if (preferences.renderDriver == "auto")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr, SDL_HINT_DEFAULT);
    initSubsystems();

    int width = static_cast<int>(preferences.resolutionWidth);
    int height = static_cast<int>(preferences.resolutionHeight);
    if (width == 0 || height == 0) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = desktop.h = 0;
        width = desktop.w;
        height = desktop.h;
        preferences.resolutionWidth = static_cast<uint32_t>(std::max(width, 0));
        preferences.resolutionHeight = static_cast<uint32_t>(std::max(height, 0));
    }
    renderer = std::make_unique<Renderer>(width, height, preferences.fullScreen, preferences.renderDriver,
                                          preferences.highVideoQuality);
    setHighVideoQuality(preferences.highVideoQuality);
}

bool GameEngine::initSubsystems() {
    SDL_version version;
    SDL_GetVersion(&version);
    writeLogf(LogLevel::INFO, "Initializing SDL version {}.{}.{}", version.major, version.minor, version.patch);

    bool const withAudio = SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0;
    if (!withAudio) {
        writeLogf(LogLevel::ERROR, "Unable to initialize SDL: {}", SDL_GetError());
        // A machine without any sound device still gets its window: the game
        // then runs silently, as it does when the mixer cannot open.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    }
    sdlReady = true;

    fontsReady = initFreeType();
    if (!withAudio) return false;

    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) == -1) {
        writeLogf(LogLevel::ERROR, "Unable to initialize SDL Mixer: {}", SDL_GetError());
        return false;
    }
    mixerReady = true;
    Mix_AllocateChannels(preferences.soundChannels);
    setSoundVolume(preferences.soundVolume);
    setMusicVolume(preferences.musicVolume);
    if (preferences.preloadAudio) ResourceManager::preloadSounds();
    return true;
}

GameEngine::~GameEngine() {
    // Start-up empties the stack before the engine goes; this catches any other
    // owner so that no screen outlives what it draws with.
    clearStates();
    // A retry still sending stops after its current upload; its store is queued below.
    highscoreRetry.stopAndJoin();
    // Saves queued so far reach the disk; a record committed later is written
    // on the committing thread, since the pool is about to stop.
    vorrak::serialization::RecordWriter::setActive(nullptr);
    recordWriter.waitUntilIdle();
    threadPool.stop();
    ResourceManager::cleanUp();
    renderer.reset();
    if (mixerReady) Mix_CloseAudio();
    Mix_Quit();
    if (fontsReady) shutdownFreeType();
    SDL_Quit();
    writeLog(LogLevel::INFO, "SDL shutdown complete...");
    preferences.save("setup.ini");
}

bool GameEngine::isUsable() const { return sdlReady && renderer && renderer->isUsable(); }

// --- State stack -----------------------------------------------------------

void GameEngine::pushState(std::shared_ptr<GameState> const& state) {
    std::lock_guard lock(stateMutex);
    stateStack.push_back(state);
    changeCurrent(state);
}

void GameEngine::changeCurrent(std::shared_ptr<GameState> state) {
    // State lock held by the caller.
    currentState = std::move(state);
    screenChanges.fetch_add(1);
}

std::pair<std::shared_ptr<GameState>, uint64_t> GameEngine::currentStateAndChanges() const {
    std::lock_guard lock(stateMutex);
    return {currentState, screenChanges.load()};
}

void GameEngine::setState(std::shared_ptr<GameState> state) {
    std::lock_guard lock(stateMutex);
    for (auto& entry : stateStack) retired.push_back(std::move(entry));
    stateStack.clear();
    if (currentState) retired.push_back(std::move(currentState));
    stateStack.push_back(state);
    changeCurrent(std::move(state));
}

void GameEngine::removeState(GameState const* state) {
    bool needMenu = false;
    std::shared_ptr<GameState> newTop;
    {
        std::lock_guard lock(stateMutex);
        bool const wasCurrent = currentState.get() == state;
        auto const kept = std::stable_partition(stateStack.begin(), stateStack.end(),
                                                [state](auto const& entry) { return entry.get() != state; });
        if (kept == stateStack.end()) return;  // not on the stack: nothing changes
        for (auto it = kept; it != stateStack.end(); ++it) retired.push_back(std::move(*it));
        stateStack.erase(kept, stateStack.end());
        if (stateStack.empty()) {
            needMenu = true;
            if (currentState) retired.push_back(std::move(currentState));
            screenChanges.fetch_add(1);
        } else if (wasCurrent) {
            retired.push_back(std::move(currentState));
            changeCurrent(stateStack.back());
            newTop = currentState;
        }
    }
    if (needMenu) {
        // Made outside the state lock: no screen is built under it.
        pushState(std::make_shared<MainMenuState>());
        return;
    }
    if (newTop) {
        auto [x, y] = pointerSource ? pointerSource() : std::pair<float, float>(lastPointerX.load(), lastPointerY.load());
        newTop->handleMouseMotion(static_cast<int>(x), static_cast<int>(y));
    }
}

std::shared_ptr<GameState> GameEngine::getCurrentState() const {
    std::lock_guard lock(stateMutex);
    return currentState;
}

void GameEngine::clearStates() {
    std::vector<std::shared_ptr<GameState>> dropped;
    {
        std::lock_guard lock(stateMutex);
        dropped.swap(retired);
        for (auto& entry : stateStack) dropped.push_back(std::move(entry));
        stateStack.clear();
        if (currentState) dropped.push_back(std::move(currentState));
        screenChanges.fetch_add(1);
    }
    // Told and destroyed outside the state lock, while everything they use still exists.
    notifyLeftStack(dropped);
}

void GameEngine::notifyLeftStack(std::vector<std::shared_ptr<GameState>> const& dropped) {
    // A screen is retired once per handle it had (stack entry and current handle).
    std::vector<GameState*> told;
    for (auto const& state : dropped) {
        if (!state || std::find(told.begin(), told.end(), state.get()) != told.end()) continue;
        told.push_back(state.get());
        state->leftStack();
    }
}

bool GameEngine::releaseRetired() {
    std::vector<std::shared_ptr<GameState>> dropped;
    {
        std::lock_guard lock(stateMutex);
        dropped.swap(retired);
        // A screen put back on the stack since it was retired has not left it.
        std::erase_if(dropped, [this](auto const& state) {
            return std::find(stateStack.begin(), stateStack.end(), state) != stateStack.end();
        });
    }
    notifyLeftStack(dropped);
    return !dropped.empty();
}

// --- Main thread -----------------------------------------------------------

void GameEngine::syncWindowMode() {
    SDL_Window* window = renderer ? renderer->getWindow() : nullptr;
    if (!window) return;
    int const oldWidth = renderer->getWidth();
    int const oldHeight = renderer->getHeight();
    renderer->updateLogicalSize();
    if (renderer->getWidth() != oldWidth || renderer->getHeight() != oldHeight) layoutChanges.fetch_add(1);
    // Only a mode the window really took is kept (and written to "setup.ini"): a
    // display that cannot switch to the asked size gives another one.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    preferences.resolutionWidth = static_cast<uint32_t>(width);
    preferences.resolutionHeight = static_cast<uint32_t>(height);
    preferences.fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GameEngine::renderFrame() {
    // While the game thread is busy with the frame lock, presses are still taken
    // as they come: each is then known as made on the screen the player saw.
    renderer->beginFrame([this] { pumpEvents(); });
    // A mode asked from the game thread has been applied by now.
    if (videoModeAsked.load() && !renderer->isVideoModePending()) {
        videoModeAsked = false;
        syncWindowMode();
    }
    {
        std::shared_ptr<GameState> state = getCurrentState();
        if (state) {
            state->render(*renderer);
            state->drawComponents(*renderer);
        }
        // The handle goes before the frame lock is released.
    }
    renderer->endFrame();
}

Uint32 GameEngine::ticks() const { return tickSource ? tickSource() : SDL_GetTicks(); }

void GameEngine::setScancode(SDL_Scancode scancode, bool down) {
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) scancodesDown[static_cast<size_t>(scancode)].store(down);
    panicKeyDown.store(scancodesDown[SDL_SCANCODE_C].load() && scancodesDown[SDL_SCANCODE_LCTRL].load());
}

bool GameEngine::isScancodeDown(SDL_Scancode scancode) const {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return false;
    return scancodesDown[static_cast<size_t>(scancode)].load();
}

int GameEngine::removeUnfinishedScreenshots(std::filesystem::path const& folder) {
    return vorrak::platform::removeLeftoverTemporaries(folder, [](std::string_view target) {
        return target.starts_with("screenshot_") && target.ends_with(".png");
    });
}

void GameEngine::takeScreenshotNow() {
    removeUnfinishedScreenshots(".");
    std::string const name = fmt::format("screenshot_{:%Y-%m-%d-%H:%M:%S}.png", fmt::localtime(std::time(nullptr)));
    renderer->takeScreenshot(name);
    writeLogf(LogLevel::INFO, "Screenshot saved to {}", name);
    ResourceManager::playSound(SOUND_PHOTO);
}

void GameEngine::requestTextInput(bool wanted) { textInputRequests.fetch_add(wanted ? 1 : -1); }

void GameEngine::setTextInputRect(SDL_Rect const& rect) {
    std::lock_guard lock(textRectMutex);
    textRect = rect;
    textRectChanged = true;
}

SDL_Rect GameEngine::getTextInputRect() const {
    std::lock_guard lock(textRectMutex);
    return textRect;
}

void GameEngine::warpPointer(int x, int y) {
    std::lock_guard lock(textRectMutex);
    pendingWarp = SDL_Point{x, y};
}

void GameEngine::applyTextInput() {
    // Switched only when the wish changes: SDL starts with text input on, and
    // screens without a field leave it as it is.
    bool const wanted = textInputRequests.load() > 0;
    if (wanted != textInputOn) {
        textInputOn = wanted;
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    std::optional<SDL_Rect> rect;
    std::optional<SDL_Point> warp;
    {
        std::lock_guard lock(textRectMutex);
        if (textRectChanged) rect = textRect;
        textRectChanged = false;
        warp.swap(pendingWarp);
    }
    if (rect) SDL_SetTextInputRect(&*rect);
    if (warp && renderer && renderer->getWindow()) SDL_WarpMouseInWindow(renderer->getWindow(), warp->x, warp->y);
}

void GameEngine::queue(SDL_Event const& event, uint64_t screen) { eventQueue.push(QueuedEvent{event, screen}); }

void GameEngine::pumpEvents() {
    applyTextInput();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Whatever came (input, a window shown, exposed or resized) may change
        // the picture or need it drawn again: the next frame is drawn.
        vorrak::frameRequests().requestFrame();
        // The system puts the text a key types right behind that key's press or
        // repeat; anything else in between ends that key's typing.
        std::optional<uint64_t> typedBy;
        typedBy.swap(typingScreen);
        switch (event.type) {
            case SDL_QUIT:
                quit();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    std::lock_guard frame(vorrak::frameLock());
                    syncWindowMode();
                }
                break;
            case SDL_KEYDOWN: {
                setScancode(event.key.keysym.scancode, true);
                SDL_Keycode const key = event.key.keysym.sym;
                if (event.key.repeat) {
                    // Not delivered, but the text it types belongs to the press; a
                    // key held since before the game saw it counts as pressed on
                    // no screen at all.
                    auto const press = pressedScreen.find(key);
                    typingScreen = press != pressedScreen.end() ? press->second : 0;
                    break;
                }
                uint64_t const screen = screenChanges.load();
                pressedScreen[key] = screen;
                typingScreen = screen;
                auto const action = preferences.getKeyAction(key);
                if (action && *action == KeyAction::SCREENSHOT) {
                    takeScreenshotNow();
                } else {
                    heldKeys.insert(key);
                    repeatDeadline = ticks() + firstRepeatMs;
                }
                queue(event, screen);
                break;
            }
            case SDL_KEYUP:
                setScancode(event.key.keysym.scancode, false);
                heldKeys.erase(event.key.keysym.sym);
                pressedScreen.erase(event.key.keysym.sym);
                break;
            case SDL_MOUSEMOTION:
                lastPointerX.store(static_cast<float>(event.motion.x));
                lastPointerY.store(static_cast<float>(event.motion.y));
                queue(event, screenChanges.load());
                break;
            case SDL_TEXTEDITING:
            case SDL_TEXTINPUT:
                // Text without a key before it (an input method's) is typed now;
                // a long text comes in several events, all of the one press.
                queue(event, typedBy.value_or(screenChanges.load()));
                typingScreen = typedBy;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEWHEEL:
                queue(event, screenChanges.load());
                break;
            default:
                break;
        }
    }

    Uint32 const now = ticks();
    if (SDL_TICKS_PASSED(now, repeatDeadline) && now != repeatDeadline) {
        repeatDeadline = now + repeatMs;
        for (SDL_Keycode key : heldKeys) {
            SDL_Event repeat{};
            repeat.type = SDL_KEYDOWN;
            repeat.key.timestamp = now;
            repeat.key.state = SDL_PRESSED;
            repeat.key.repeat = 1;
            repeat.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            repeat.key.keysym.sym = key;
            repeat.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
            // A repeat is its press held on: it belongs to the screen of the press.
            auto const press = pressedScreen.find(key);
            queue(repeat, press != pressedScreen.end() ? press->second : 0);
        }
    }
}

// --- Input thread ----------------------------------------------------------

void GameEngine::handleEvent(SDL_Event const& event, std::shared_ptr<GameState> const& state) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            SDL_Keycode const key = event.key.keysym.sym;
            if (event.key.repeat == 0) {
                // A press counts even when its key was let go before it got here.
                pressedOn[key] = state;
                state->handleKeyDown(key);
                break;
            }
            // A repeat needs the key still held and goes only where its press went.
            auto const owner = pressedOn.find(key);
            if (!isScancodeDown(event.key.keysym.scancode) || owner == pressedOn.end() ||
                owner->second.lock() != state) {
                break;
            }
            state->handleKeyDown(key);
            break;
        }
        case SDL_TEXTEDITING:
            state->handleTextInput(event.edit.text);
            break;
        case SDL_TEXTINPUT:
            state->handleTextInput(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            state->handleMouseMotion(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            state->handleMouseButtonDown(event.button.button, event.button.x, event.button.y);
            break;
        case SDL_MOUSEWHEEL:
            state->handleMouseWheel(-event.wheel.y);
            break;
        default:
            logWarning("Unhandled input event caught!");
            break;
    }
}

void GameEngine::run() {
    while (true) {
        if (!isRunning()) {
            if (mixerReady) {
                Mix_FadeOutChannel(-1, 500);
                Mix_FadeOutMusic(250);
            }
            {
                std::lock_guard frame(vorrak::frameLock());
                releaseRetired();
            }
            // SDL keeps its error text per thread; a thread it did not start
            // must hand that back itself (a screen may have met a missing file).
            SDL_TLSCleanup();
            return;
        }
        if (eventQueue.empty()) eventQueue.waitFor(idleWait, [this] { return !isRunning(); });
        runPass();
    }
}

void GameEngine::runPass() {
    std::shared_ptr<GameState> state;
    {
        std::lock_guard frame(vorrak::frameLock());
        // Screens taken off the stack since the last pass end here, on the
        // game thread, with the frame lock held (their last steps may
        // change what the current screen shows).
        bool const released = releaseRetired();
        state = getCurrentState();
        // A pass that found nothing to do asks for no frame: an idle screen
        // is not drawn again and again for nothing.
        bool quiet = true;
        if (state) {
            vorrak::expectUpdate();
            state->update();
            quiet = vorrak::updateSaidNothingChanged();
        }
        // Nothing queued, as in most passes: the handle goes in this same hold,
        // so an idle pass takes the lock once. An event that comes meanwhile
        // starts the next pass at once.
        if (eventQueue.empty()) {
            bool const stillCurrent = !state || state == getCurrentState();
            state.reset();
            if (!released && quiet && stillCurrent) vorrak::markFrameHoldQuiet();
            return;
        }
        if (!released && quiet) vorrak::markFrameHoldQuiet();
    }
    QueuedEvent queued;
    while (isRunning() && eventQueue.tryPop(queued)) {
        SDL_Event const& event = queued.event;
        auto const dropped = [&] {
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0) droppedKeyPresses.fetch_add(1);
        };
        // Signed: an event stamped a moment after this clock reading is fresh, not ancient.
        if (static_cast<Sint32>(ticks() - event.common.timestamp) > static_cast<Sint32>(maxEventAgeMs)) {
            dropped();
            continue;
        }
        std::lock_guard frame(vorrak::frameLock());
        // Each event goes to the screen that is current now: one that a
        // handler of this pass opened gets what came after it.
        auto [current, changes] = currentStateAndChanges();
        state = std::move(current);
        if (!state) continue;
        // A press made while another screen was current was aimed at that
        // screen: it reaches neither the screen its action opened nor the
        // old one, which has acted on the press before it already.
        if (queued.screen != changes && event.type != SDL_MOUSEMOTION) {
            dropped();
            continue;
        }
        handleEvent(event, state);
        state->update();
    }
    std::lock_guard frame(vorrak::frameLock());
    // Letting go of the current screen's handle changes nothing; the last
    // handle of a screen that left may run its destructor here.
    if (!state || state == getCurrentState()) vorrak::markFrameHoldQuiet();
    state.reset();
}

// --- Settings ----------------------------------------------------------------

void GameEngine::setSoundVolume(float volume) {
    preferences.soundVolume = clampedVolume(volume);
    if (mixerReady) Mix_Volume(-1, static_cast<int>(preferences.soundVolume * 128.0f));
}

void GameEngine::setMusicVolume(float volume) {
    preferences.musicVolume = clampedVolume(volume);
    if (mixerReady) Mix_VolumeMusic(static_cast<int>(preferences.musicVolume * 128.0f));
}

void GameEngine::setResolution(int width, int height, bool fullScreen) {
    preferences.resolutionWidth = static_cast<uint32_t>(std::max(width, 0));
    preferences.resolutionHeight = static_cast<uint32_t>(std::max(height, 0));
    preferences.fullScreen = fullScreen;
    if (!renderer) return;
    renderer->setVideoMode(width, height, fullScreen);
    if (renderer->isVideoModePending()) {
        videoModeAsked = true;  // the main thread applies it before its next frame
        return;
    }
    auto frame = renderer->lock();
    syncWindowMode();
}

void GameEngine::setHighVideoQuality(bool high) {
    preferences.highVideoQuality = high;
    if (!SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, high ? "best" : "nearest", SDL_HINT_OVERRIDE)) {
        logWarning("Unable to set render quality");
    }
    if (!SDL_SetHintWithPriority(renderMipmapHint, "1", SDL_HINT_OVERRIDE)) {
        logWarning("Unable to set mipmap");
    }
    if (!renderer) return;
    auto frame = renderer->lock();
    renderer->loadFont(preferences.language);
    renderer->setReloadTextures();
}
