// The engine driven in-process: SDL events go in through SDL's queue, the main
// thread's pump and frame run on the test thread, the input thread runs the
// engine's own loop, and recording screens show what reached them.
#include "engine/game_engine.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

#include "engine/display_loss.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/loading_steps.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "engine/resource_manager.h"
#include "engine/log.h"
#include "game/record_writer.h"
#include "gui/game_state.h"
#include "gui/text_input_field.h"
#include "screens/main_menu_state.h"
#include "screens/screen_pictures.h"
#include "support/test_support.h"

namespace vorrak::testing {
namespace {


// What every recording screen writes into.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<int> updates{0};
    std::atomic<bool> ranWithoutFrameLock{false};
    std::atomic<std::thread::id> destroyedOn{};
    std::atomic<std::thread::id> updatedOn{};

    void add(std::string call) {
        if (!vorrak::frameLock().heldByCurrentThread()) ranWithoutFrameLock = true;
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    void clear() {
        std::lock_guard lock(mutex);
        calls.clear();
    }
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // The screens told they left the stack, in order (apart from the calls).
    std::vector<std::string> left;
    void addLeft(std::string const& name) {
        std::lock_guard lock(mutex);
        left.push_back(name);
    }
    std::vector<std::string> takeLeft() {
        std::lock_guard lock(mutex);
        return std::exchange(left, {});
    }
    size_t count(std::string const& call) {
        auto const all = snapshot();
        return static_cast<size_t>(std::count(all.begin(), all.end(), call));
    }
};

class RecordingState : public GameState {
public:
    RecordingState(std::shared_ptr<Journal> journal, std::string name) : journal(std::move(journal)), name(std::move(name)) {}
    ~RecordingState() override { journal->destroyedOn = std::this_thread::get_id(); }

    bool handleKeyDown(SDL_Keycode key) override {
        journal->add(name + " key " + SDL_GetKeyName(key));
        if (onKey) onKey(key);
        return true;
    }
    bool handleMouseMotion(int x, int y) override {
        journal->add(fmt::format("{} motion {},{}", name, x, y));
        return false;
    }
    bool handleMouseButtonDown(Uint8 button, int x, int y) override {
        journal->add(fmt::format("{} button {} {},{}", name, button, x, y));
        if (onButton) onButton(button);
        return true;
    }
    bool handleMouseWheel(int delta) override {
        journal->add(fmt::format("{} wheel {}", name, delta));
        return true;
    }
    bool handleTextInput(char const* text) override {
        journal->add(fmt::format("{} text {}", name, text));
        return true;
    }
    void update() override {
        if (!vorrak::frameLock().heldByCurrentThread()) journal->ranWithoutFrameLock = true;
        journal->updatedOn = std::this_thread::get_id();
        ++journal->updates;
        if (onUpdate) std::exchange(onUpdate, nullptr)();
        if (quietUpdates) vorrak::updateChangedNothing();
    }
    void render(Renderer& renderer) override {
        if (!vorrak::frameLock().heldByCurrentThread()) journal->ranWithoutFrameLock = true;
        renderer.fillRect(nullptr, 30, 60, 90, 255);
    }
    void leftStack() override { journal->addLeft(name); }

    std::function<void(SDL_Keycode)> onKey;
    std::function<void(Uint8)> onButton;
    // Runs once, in the next update.
    std::function<void()> onUpdate;
    // The update says it changed nothing.
    bool quietUpdates = false;

private:
    std::shared_ptr<Journal> journal;
    std::string name;
};

template <typename Predicate>
bool waitFor(Predicate done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        stopInput();
        if (gameEngine) {
            gameEngine->clearStates();
            gameEngine.reset();
        }
        std::filesystem::current_path(previous);
    }

    void makeEngine(Preferences preferences = windowed()) {
        gameEngine = std::make_unique<GameEngine>(preferences);
        ASSERT_TRUE(gameEngine->isUsable());
        gameEngine->setTickSource([this] { return now.load(); });
        gameEngine->setPointerSource([] { return std::pair<float, float>(12.7f, 30.2f); });
        // Whatever SDL queued while the window came up is not part of a test.
        gameEngine->pumpEvents();
    }
    static Preferences windowed() {
        Preferences p;
        p.fullScreen = false;
        p.resolutionWidth = 800;
        p.resolutionHeight = 600;
        return p;
    }

    static std::shared_ptr<GameState> current() { return gameEngine->getCurrentState(); }
    std::shared_ptr<RecordingState> screen(std::string const& name) {
        return std::make_shared<RecordingState>(journal, name);
    }

    void startInput() {
        input = std::thread([this] {
            inputThread = std::this_thread::get_id();
            gameEngine->run();
        });
    }
    void stopInput() {
        if (!input.joinable()) return;
        gameEngine->quit();
        input.join();
    }

    // Puts an event into SDL's queue with a timestamp on the test clock.
    static void inject(SDL_Event event, Uint32 at) {
        event.common.timestamp = at;
        ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
    }
    static SDL_Event key(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        return e;
    }
    void pumpAt(Uint32 at) {
        now = at;
        gameEngine->pumpEvents();
    }
    // Waits until `call` was recorded `times` times, then a little longer to see
    // that no further one follows.
    ::testing::AssertionResult settlesAt(std::string const& call, size_t times) {
        waitFor([&] { return journal->count(call) >= times; }, std::chrono::milliseconds(2000));
        int const updatesBefore = journal->updates;
        waitFor([&] { return journal->updates >= updatesBefore + 3; }, std::chrono::milliseconds(2000));
        size_t const seen = journal->count(call);
        if (seen == times) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << call << " seen " << seen << " times, expected " << times;
    }

    TempDir dir;
    std::filesystem::path previous;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::atomic<Uint32> now{100000};
    std::thread input;
    std::atomic<std::thread::id> inputThread{};
};

TEST_F(EngineTest, KeysReachTheScreenOnceUnderTheFrameLockAndOsRepeatsNever) {
    makeEngine();
    gameEngine->setState(screen("A"));
    inject(key(SDL_KEYDOWN, SDLK_z), now);
    inject(key(SDL_KEYDOWN, SDLK_z, 1), now);  // the system's own repeat
    pumpAt(now);
    startInput();
    EXPECT_TRUE(settlesAt("A key Z", 1));
    EXPECT_FALSE(journal->ranWithoutFrameLock);
    EXPECT_EQ(journal->updatedOn.load(), inputThread.load());
    EXPECT_NE(inputThread.load(), std::this_thread::get_id());
}

// Remote desktops, on-screen keyboards and scripted input send a press and its
// release together: the press still acts, once, and starts no repeat.
TEST_F(EngineTest, KeyReleasedBeforeDeliveryIsDeliveredOnceWithoutRepeat) {
    makeEngine();
    gameEngine->setState(screen("A"));
    inject(key(SDL_KEYDOWN, SDLK_b), now);
    inject(key(SDL_KEYUP, SDLK_b), now);
    pumpAt(now);
    startInput();
    EXPECT_TRUE(settlesAt("A key B", 1));
    EXPECT_FALSE(gameEngine->isScancodeDown(SDL_SCANCODE_B));
    pumpAt(now + 300);
    pumpAt(now + 600);
    EXPECT_TRUE(settlesAt("A key B", 1));

    // Released a moment after the press, in the next pump: still once.
    Uint32 const t = now;
    inject(key(SDL_KEYDOWN, SDLK_LEFT), t);
    pumpAt(t);
    inject(key(SDL_KEYUP, SDLK_LEFT), t + 16);
    pumpAt(t + 16);
    EXPECT_TRUE(settlesAt("A key Left", 1));
    pumpAt(t + 400);
    EXPECT_TRUE(settlesAt("A key Left", 1));
}

// A normal press (up to about 0.2 s) acts once, a movement key too; holding a
// key repeats it after 250 ms, then every 200 ms, until it is let go.
TEST_F(EngineTest, OrdinaryPressActsOnceAndHeldKeyRepeatsAfter250ThenEvery200Milliseconds) {
    makeEngine();
    gameEngine->setState(screen("A"));
    startInput();
    for (SDL_Keycode code : {SDLK_LEFT, SDLK_RETURN, SDLK_z}) {
        std::string const call = std::string("A key ") + SDL_GetKeyName(code);
        for (Uint32 held : {100u, 120u, 200u}) {
            Uint32 const t = now + 1000;
            inject(key(SDL_KEYDOWN, code), t);
            pumpAt(t);
            // Handled before the test clock moves on (it would age the press away).
            ASSERT_TRUE(waitFor([&] { return journal->count(call) == 1; }));
            for (Uint32 at = 16; at < held; at += 16) pumpAt(t + at);
            inject(key(SDL_KEYUP, code), t + held);
            pumpAt(t + held);
            pumpAt(t + 600);
            EXPECT_TRUE(settlesAt(call, 1)) << "a press of " << held << " ms";
            journal->clear();
        }
    }

    Uint32 const t = now + 1000;
    inject(key(SDL_KEYDOWN, SDLK_LEFT), t);
    pumpAt(t);
    EXPECT_TRUE(settlesAt("A key Left", 1));
    pumpAt(t + 249);
    EXPECT_TRUE(settlesAt("A key Left", 1));
    pumpAt(t + 251);
    EXPECT_TRUE(settlesAt("A key Left", 2));
    pumpAt(t + 450);
    EXPECT_TRUE(settlesAt("A key Left", 2));
    pumpAt(t + 452);
    EXPECT_TRUE(settlesAt("A key Left", 3));
    inject(key(SDL_KEYUP, SDLK_LEFT), t + 460);
    pumpAt(t + 460);
    pumpAt(t + 900);
    EXPECT_TRUE(settlesAt("A key Left", 3));
}

TEST_F(EngineTest, SecondKeyRestartsTheWaitAndBothRepeatTogether) {
    makeEngine();
    gameEngine->setState(screen("A"));
    startInput();
    Uint32 const t = now;
    inject(key(SDL_KEYDOWN, SDLK_z), t);
    pumpAt(t);
    EXPECT_TRUE(settlesAt("A key Z", 1));
    pumpAt(t + 249);
    EXPECT_TRUE(settlesAt("A key Z", 1));
    pumpAt(t + 251);
    EXPECT_TRUE(settlesAt("A key Z", 2));
    inject(key(SDL_KEYDOWN, SDLK_x), t + 300);  // bound to SKIP_TURN
    pumpAt(t + 300);
    EXPECT_TRUE(settlesAt("A key X", 1));
    pumpAt(t + 500);  // z's old due time has passed, but the wait restarted
    EXPECT_TRUE(settlesAt("A key Z", 2));
    pumpAt(t + 551);
    EXPECT_TRUE(settlesAt("A key Z", 3));
    EXPECT_TRUE(settlesAt("A key X", 2));
}

TEST_F(EngineTest, StaleEventsAreDroppedAndFreshOnesKeepTheirOrder) {
    makeEngine();
    gameEngine->setState(screen("A"));
    Uint32 const t = now;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 1;
    motion.motion.y = 1;
    inject(motion, t - 300);
    motion.motion.x = 3;
    inject(motion, t - 201);  // one millisecond past the age limit: dropped
    motion.motion.x = 2;
    inject(motion, t - 200);  // exactly at the limit: still delivered
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = 3;
    button.button.x = 7;
    button.button.y = 8;
    inject(button, t);
    pumpAt(t);
    startInput();
    ASSERT_TRUE(waitFor([&] { return journal->snapshot().size() >= 2; }));
    EXPECT_TRUE(settlesAt("A button 3 7,8", 1));
    EXPECT_EQ(journal->snapshot(), (std::vector<std::string>{"A motion 2,1", "A button 3 7,8"}));
}

// One pass on this thread: the screen's update once before the events and once
// after each delivered one; a stale event gets neither handler nor update.
TEST_F(EngineTest, UpdateFollowsEveryDeliveredEventOfAPass) {
    makeEngine();
    gameEngine->setState(screen("A"));
    gameEngine->runPass();
    int const before = journal->updates;
    Uint32 const t = now;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    inject(motion, t - 201);
    for (int x : {1, 2, 3}) {
        motion.motion.x = x;
        inject(motion, t);
    }
    pumpAt(t);
    gameEngine->runPass();
    EXPECT_EQ(journal->snapshot(), (std::vector<std::string>{"A motion 1,0", "A motion 2,0", "A motion 3,0"}));
    EXPECT_EQ(journal->updates - before, 4);
}

// A pass whose update says it changed nothing asks for no frame, unless the
// update put another screen on top: the new screen is drawn at once, not at
// the next second's frame. (The passes run off the drawing thread, whose holds
// never count.)
TEST_F(EngineTest, AQuietPassAsksForNoFrameUnlessItsUpdateChangedTheScreen) {
    makeEngine();
    auto const a = screen("A");
    a->quietUpdates = true;
    gameEngine->setState(a);
    auto const pass = [] {
        uint64_t const before = vorrak::frameChangeCount();
        std::thread([] { gameEngine->runPass(); }).join();
        return vorrak::frameChangeCount() - before;
    };
    pass();
    EXPECT_EQ(pass(), 0u) << "nothing changed";
    a->onUpdate = [this] { gameEngine->pushState(screen("B")); };
    EXPECT_GT(pass(), 0u) << "B came on top";
    EXPECT_NE(current(), a);
}

// A repeat the pump queued just before the key came up is not delivered.
TEST_F(EngineTest, RepeatQueuedBeforeTheReleaseIsNotDelivered) {
    makeEngine();
    gameEngine->setState(screen("A"));
    Uint32 const t = now;
    inject(key(SDL_KEYDOWN, SDLK_z), t);
    pumpAt(t);
    gameEngine->runPass();
    pumpAt(t + 260);  // past the first repeat's due time: the repeat is queued
    inject(key(SDL_KEYUP, SDLK_z), t + 260);
    pumpAt(t + 260);
    gameEngine->runPass();
    EXPECT_EQ(journal->snapshot(), std::vector<std::string>{"A key Z"});
}

TEST_F(EngineTest, EachKindOfEventReachesItsHandler) {
    makeEngine();
    gameEngine->setState(screen("A"));
    Uint32 const t = now;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;  // towards the player... away: SDL reports +1 for away
    inject(e, t);
    e.wheel.y = -1;
    inject(e, t);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;  // releases never reach a screen
    e.button.button = 1;
    inject(e, t);
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "é!");
    inject(e, t);
    e = {};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "ab");
    inject(e, t);
    pumpAt(t);
    startInput();
    EXPECT_TRUE(settlesAt("A text ab", 1));
    EXPECT_EQ(journal->snapshot(), (std::vector<std::string>{"A wheel -1", "A wheel 1", "A text é!", "A text ab"}));
}

TEST_F(EngineTest, ScreenshotKeyStoresTheNextFrameAndIsDeliveredButNeverRepeats) {
    makeEngine();
    gameEngine->setState(screen("A"));
    startInput();
    LogCapture log;
    inject(key(SDL_KEYDOWN, SDLK_F5), now);
    pumpAt(now);
    gameEngine->renderFrame();
    EXPECT_TRUE(settlesAt("A key F5", 1));
    pumpAt(now + 1000);
    EXPECT_TRUE(settlesAt("A key F5", 1));

    std::string name;
    for (auto const& line : log.texts(LogLevel::INFO)) {
        if (line.rfind("Screenshot saved to ", 0) == 0) name = line.substr(20);
    }
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.size(), std::string("screenshot_2026-01-01-00:00:00.png").size());
    SDL_Surface* shot = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shot = loadPNG(name)) != nullptr; })) << name;
    ASSERT_EQ(shot->format->BytesPerPixel, 4);
    Uint32 raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(shot->pixels) + 300 * shot->pitch + 400 * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(raw, shot->format, &r, &g, &b);
    SDL_FreeSurface(shot);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{30, 60, 90})) << "the screen's own drawing";
}

TEST_F(EngineTest, QuitEventEndsTheInputThread) {
    makeEngine();
    gameEngine->setState(screen("A"));
    startInput();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    inject(quit, now);
    pumpAt(now);
    EXPECT_FALSE(gameEngine->isRunning());
    input.join();
}

TEST_F(EngineTest, PanicFlagFollowsLeftControlAndC) {
    makeEngine();
    struct {
        std::vector<SDL_Keycode> held;
        bool panic;
    } const cases[] = {
        {{SDLK_LCTRL, SDLK_c}, true},
        {{SDLK_RCTRL, SDLK_c}, false},
        {{SDLK_c}, false},
        {{SDLK_LCTRL}, false},
    };
    for (auto const& c : cases) {
        for (SDL_Keycode k : c.held) inject(key(SDL_KEYDOWN, k), now);
        pumpAt(now);
        EXPECT_EQ(gameEngine->isPanicKeyDown(), c.panic);
        for (SDL_Keycode k : c.held) inject(key(SDL_KEYUP, k), now);
        pumpAt(now);
        EXPECT_FALSE(gameEngine->isPanicKeyDown());
    }
}

// --- The stack ---------------------------------------------------------------

TEST_F(EngineTest, RemovingScreens) {
    makeEngine();
    auto a = screen("A");
    auto b = screen("B");

    // The only screen goes: a new main menu takes its place.
    gameEngine->setState(a);
    gameEngine->removeState(a.get());
    EXPECT_NE(dynamic_cast<MainMenuState*>(gameEngine->getCurrentState().get()), nullptr);

    // The top of two goes: the lower one is current and hears where the pointer is.
    gameEngine->setState(a);
    gameEngine->pushState(b);
    gameEngine->removeState(b.get());
    EXPECT_EQ(gameEngine->getCurrentState(), a);
    EXPECT_EQ(journal->snapshot(), std::vector<std::string>{"A motion 12,30"});

    // A screen on the stack twice leaves with both entries; the top stays, unbothered.
    gameEngine->setState(a);
    gameEngine->pushState(b);
    gameEngine->pushState(a);
    gameEngine->pushState(b);
    gameEngine->removeState(a.get());
    EXPECT_EQ(gameEngine->getCurrentState(), b);
    gameEngine->removeState(b.get());
    EXPECT_NE(dynamic_cast<MainMenuState*>(gameEngine->getCurrentState().get()), nullptr);

    // A screen that is not on the stack changes nothing.
    auto const menu = gameEngine->getCurrentState();
    gameEngine->removeState(a.get());
    EXPECT_EQ(gameEngine->getCurrentState(), menu);
    EXPECT_EQ(journal->snapshot().size(), 1u);
}

// A screen that leaves the stack is told once, however many handles it had
// (its entries and the current one); one put back meanwhile is not told.
TEST_F(EngineTest, AScreenLeavingTheStackIsToldOnce) {
    makeEngine();
    auto a = screen("A");
    auto b = screen("B");
    auto c = screen("C");
    auto released = [&] {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->releaseRetired();
        return journal->takeLeft();
    };
    using Names = std::vector<std::string>;
    gameEngine->setState(a);
    gameEngine->setState(b);
    EXPECT_EQ(released(), Names{"A"});
    gameEngine->pushState(c);
    gameEngine->pushState(a);
    gameEngine->pushState(c);
    gameEngine->removeState(c.get());
    EXPECT_EQ(released(), Names{"C"});
    gameEngine->setState(c);
    gameEngine->pushState(b);
    EXPECT_EQ(released(), (Names{"A"})) << "B is back on the stack";
}

// A press made while A was current and handled after A's action replaced it
// reaches neither screen: A has acted already, and B was not yet shown.
TEST_F(EngineTest, HandlerChangingScreensDropsThePressesMeantForTheOldOneAndRetiresItOnTheInputThread) {
    makeEngine();
    auto a = screen("A");
    a->onKey = [this](SDL_Keycode k) {
        if (k == SDLK_1) gameEngine->setState(screen("B"));
    };
    gameEngine->setState(a);
    std::weak_ptr<GameState> watch = a;
    a.reset();
    inject(key(SDL_KEYDOWN, SDLK_1), now);
    inject(key(SDL_KEYDOWN, SDLK_2), now);
    pumpAt(now);
    startInput();
    ASSERT_TRUE(waitFor([&] { return journal->count("A key 1") == 1; }));
    ASSERT_TRUE(waitFor([&] { return journal->destroyedOn.load() != std::thread::id{}; }));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(journal->destroyedOn.load(), inputThread.load()) << "screens are destroyed on the game thread";

    inject(key(SDL_KEYDOWN, SDLK_3), now);
    pumpAt(now);
    EXPECT_TRUE(settlesAt("B key 3", 1));
    EXPECT_EQ(journal->count("A key 2"), 0u);
    EXPECT_EQ(journal->count("B key 2"), 0u);
    EXPECT_EQ(journal->count("A key 3"), 0u);
}

// The trait screen's OK and the next screen's Done share Return and a place on
// screen: one press, held or tapped twice as fast as the game can see, must
// confirm one screen only.
TEST_F(EngineTest, PressNeverReachesTheScreenItsOwnActionOpened) {
    makeEngine();
    auto a = screen("A");
    a->onKey = [this](SDL_Keycode k) {
        if (k == SDLK_RETURN) gameEngine->pushState(screen("B"));
    };
    a->onButton = [this](Uint8) { gameEngine->pushState(screen("B")); };
    gameEngine->setState(a);
    startInput();

    // Return held well past the first repeat: B never hears it until it is pressed again.
    Uint32 t = now;
    inject(key(SDL_KEYDOWN, SDLK_RETURN), t);
    pumpAt(t);
    ASSERT_TRUE(waitFor([&] { return journal->count("A key Return") == 1; }));
    ASSERT_TRUE(waitFor([&] { return journal->updates > 0 && current() != a; }));
    for (Uint32 at = 16; at <= 800; at += 16) pumpAt(t + at);
    EXPECT_TRUE(settlesAt("B key Return", 0));
    inject(key(SDL_KEYUP, SDLK_RETURN), t + 810);
    pumpAt(t + 810);
    inject(key(SDL_KEYDOWN, SDLK_RETURN), t + 900);
    pumpAt(t + 900);
    EXPECT_TRUE(settlesAt("B key Return", 1));
    EXPECT_EQ(journal->count("A key Return"), 1u);
    inject(key(SDL_KEYUP, SDLK_RETURN), t + 950);
    pumpAt(t + 950);

    // Two clicks queued before the first is handled: the second was aimed at A,
    // which opened its screen once; it reaches neither A again nor that screen.
    stopInput();
    gameEngine->quitRequested = false;
    gameEngine->setState(a);
    journal->clear();
    t = now;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = 1;
    click.button.x = 5;
    click.button.y = 6;
    inject(click, t);
    inject(click, t + 5);
    pumpAt(t + 5);
    startInput();
    EXPECT_TRUE(settlesAt("A button 1 5,6", 1));
    EXPECT_EQ(journal->count("B button 1 5,6"), 0u);
    EXPECT_EQ(gameEngine->getCurrentState() != a, true);
}

// A key held while another screen came and went: the screen it was pressed on
// is current again, but it opened again after the press, so the key's repeats
// do not reach it (nor does the text the system types for the held key); a new
// press does.
TEST_F(EngineTest, HeldKeyDoesNotRepeatIntoAScreenThatBecameCurrentAgain) {
    makeEngine();
    auto a = screen("A");
    gameEngine->setState(a);
    startInput();
    Uint32 const t = now;
    inject(key(SDL_KEYDOWN, SDLK_x), t);
    pumpAt(t);
    ASSERT_TRUE(settlesAt("A key X", 1));
    {
        std::lock_guard frame(vorrak::frameLock());
        auto b = screen("B");
        gameEngine->pushState(b);
        gameEngine->removeState(b.get());
    }
    ASSERT_EQ(current(), a);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "x");
    inject(key(SDL_KEYDOWN, SDLK_x, 1), t + 100);
    inject(typed, t + 100);
    for (Uint32 at = 100; at <= 900; at += 16) pumpAt(t + at);
    EXPECT_TRUE(settlesAt("A key X", 1));
    EXPECT_EQ(journal->count("A text x"), 0u);
    inject(key(SDL_KEYUP, SDLK_x), t + 910);
    inject(key(SDL_KEYDOWN, SDLK_x), t + 920);
    pumpAt(t + 920);
    EXPECT_TRUE(settlesAt("A key X", 2));
}

// A click made after a handler replaced the screen, but before the input thread
// ended the pass that changed it, goes to the new screen: it is not lost on the
// old one.
TEST_F(EngineTest, ClickAfterAScreenChangeReachesTheNewScreenInTheSamePass) {
    makeEngine();
    auto a = screen("A");
    std::atomic<bool> changed{false};
    std::atomic<bool> clicked{false};
    a->onKey = [&](SDL_Keycode) {
        gameEngine->removeState(a.get());
        changed = true;
        // Busy a while, as a handler under load is; the click comes meanwhile.
        while (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto b = screen("B");
    gameEngine->setState(b);
    gameEngine->pushState(a);
    startInput();
    inject(key(SDL_KEYDOWN, SDLK_RETURN), now);
    pumpAt(now);
    ASSERT_TRUE(waitFor([&] { return changed.load(); }));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = 1;
    click.button.x = 9;
    click.button.y = 9;
    inject(click, now);
    pumpAt(now);
    clicked = true;
    EXPECT_TRUE(settlesAt("B button 1 9,9", 1));
    EXPECT_EQ(journal->count("A button 1 9,9"), 0u);
}

// SDL's text input talks to the display the pump reads: it is switched on the
// pumping thread only, and stays on while any field lives.
TEST_F(EngineTest, TextInputIsSwitchedByThePumpWhileAnyFieldLives) {
    makeEngine();
    SDL_StopTextInput();
    gameEngine->pumpEvents();
    std::shared_ptr<vorrak::GUI::TextInputField> first;
    std::shared_ptr<vorrak::GUI::TextInputField> second;
    std::thread([&] { first = std::make_shared<vorrak::GUI::TextInputField>("a"); }).join();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "switched from the game thread";
    gameEngine->pumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The next screen's field comes before the last one goes.
    std::thread([&] {
        second = std::make_shared<vorrak::GUI::TextInputField>("b");
        first.reset();
    }).join();
    gameEngine->pumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());
    std::thread([&] { second.reset(); }).join();
    EXPECT_TRUE(SDL_IsTextInputActive());
    gameEngine->pumpEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// --- Settings ----------------------------------------------------------------

TEST_F(EngineTest, VolumesAreClampedStoredAndApplied) {
    makeEngine();
    struct {
        float asked, stored;
        int mixer;
    } const cases[] = {{1.5f, 1.0f, 128}, {-0.2f, 0.0f, 0}, {0.25f, 0.25f, 32}, {0.999f, 0.999f, 127}};
    EXPECT_EQ(Mix_AllocateChannels(-1), gameEngine->preferences.soundChannels);
    for (auto const& c : cases) {
        gameEngine->setSoundVolume(c.asked);
        gameEngine->setMusicVolume(c.asked);
        EXPECT_FLOAT_EQ(gameEngine->preferences.soundVolume, c.stored);
        EXPECT_FLOAT_EQ(gameEngine->preferences.musicVolume, c.stored);
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer);
    }
}

// When the input thread ends, every sound channel and the music fade out
// rather than stop dead (each is fading, or already faded, once it returns).
TEST_F(EngineTest, TheEndOfTheInputThreadFadesOutTheSoundsAndTheMusic) {
    makeEngine();
    std::vector<Uint8> silence(44100 * 4, 0);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(silence.data(), Uint32(silence.size()));
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    // A second of 16-bit mono silence as a WAV file, for the music.
    std::string wav = "RIFF";
    auto le = [&wav](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav += char((value >> (8 * i)) & 0xFF);
    };
    le(36 + 88200, 4);
    wav += "WAVEfmt ";
    for (auto [value, bytes] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}})
        le(value, bytes);
    wav += "data";
    le(88200, 4);
    wav.append(88200, '\0');
    Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    ASSERT_NE(music, nullptr) << Mix_GetError();

    int const channels[] = {Mix_PlayChannel(-1, chunk, -1), Mix_PlayChannel(-1, chunk, -1)};
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
    gameEngine->quit();
    gameEngine->run();
    for (int channel : channels) {
        ASSERT_NE(channel, -1);
        EXPECT_TRUE(Mix_FadingChannel(channel) == MIX_FADING_OUT || !Mix_Playing(channel)) << channel;
    }
    EXPECT_TRUE(Mix_FadingMusic() == MIX_FADING_OUT || !Mix_PlayingMusic());
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_FreeChunk(chunk);
    Mix_FreeMusic(music);
}

TEST_F(EngineTest, DesktopResolutionReplacesZeroAndIsSavedAtShutdown) {
    Preferences p = windowed();
    p.resolutionWidth = 0;
    p.resolutionHeight = 0;
    p.soundVolume = 1.5f;
    makeEngine(p);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(gameEngine->preferences.resolutionWidth, static_cast<uint32_t>(desktop.w));
    EXPECT_EQ(gameEngine->preferences.resolutionHeight, static_cast<uint32_t>(desktop.h));
    EXPECT_FLOAT_EQ(gameEngine->preferences.soundVolume, 1.0f);
    gameEngine.reset();

    std::string const setup = readFile("setup.ini");
    EXPECT_NE(setup.find(fmt::format("[RESOLUTION_WIDTH]: {}\n", desktop.w)), std::string::npos) << setup;
    EXPECT_NE(setup.find(fmt::format("[RESOLUTION_HEIGHT]: {}\n", desktop.h)), std::string::npos) << setup;
    EXPECT_NE(setup.find("[SOUND_VOLUME]: 1\n"), std::string::npos) << setup;

    // One zero is enough: a width without a height is no window size either.
    p.resolutionWidth = 640;
    makeEngine(p);
    EXPECT_EQ(gameEngine->preferences.resolutionWidth, static_cast<uint32_t>(desktop.w));
    EXPECT_EQ(gameEngine->preferences.resolutionHeight, static_cast<uint32_t>(desktop.h));
}

// SDL does not lock its list of hints, and its audio thread walks that list as
// it starts: each hint the renderer sets gets its first value before SDL
// starts its audio, while no other SDL thread exists.
TEST_F(EngineTest, TheRenderersHintsAreSetBeforeSDLStartsItsAudio) {
    struct Watched {
        char const* hint;
        std::vector<bool> audioUp;  // at each change of its value
    };
    Watched watched[] = {{SDL_HINT_RENDER_SCALE_QUALITY, {}}, {renderMipmapHint, {}},
                         {SDL_HINT_FRAMEBUFFER_ACCELERATION, {}}};
    auto const changed = [](void* data, char const*, char const*, char const* value) {
        if (value) static_cast<Watched*>(data)->audioUp.push_back(SDL_WasInit(SDL_INIT_AUDIO) != 0);
    };
    for (Watched& w : watched) {
        SDL_ResetHint(w.hint);
        SDL_AddHintCallback(w.hint, changed, &w);
    }
    Preferences p = windowed();
    p.renderDriver = "software";
    makeEngine(p);
    for (Watched& w : watched) {
        SDL_DelHintCallback(w.hint, changed, &w);
        SCOPED_TRACE(w.hint);
        ASSERT_FALSE(w.audioUp.empty());
        EXPECT_FALSE(w.audioUp.front());
    }
}

TEST_F(EngineTest, RenderQualityHintsFollowTheFlag) {
    makeEngine();
    for (bool const high : {true, false}) {
        gameEngine->setHighVideoQuality(high);
        EXPECT_EQ(gameEngine->preferences.highVideoQuality, high);
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), high ? "best" : "nearest");
        EXPECT_STREQ(SDL_GetHint(renderMipmapHint), "1");
    }
}

// --- Start-up pieces that need an engine ----------------------------------------

TEST_F(EngineTest, LoadingRowsAndThePreferredLanguageRow) {
    std::vector<int> percents;
    for (auto const& step : vorrak::loadingSteps()) percents.push_back(step.percent);
    EXPECT_EQ(percents, (std::vector<int>{0, 5, 10, 25, 35, 45, 55, 80, 86, 92, 100}));
    auto const& preferred = vorrak::loadingSteps()[9];
    ASSERT_NE(preferred.applies, nullptr);

    struct {
        char const* language;
        bool loadsItToo;
    } const cases[] = {{"english", false}, {"german", true}, {"", true}, {"English", true}};
    makeEngine();
    for (auto const& c : cases) {
        gameEngine->preferences.language = c.language;
        EXPECT_EQ(preferred.applies(), c.loadsItToo) << c.language;
    }
}

// The first step seeds the generator from the clock, so no two starts play
// the same sequence (a new game's seed among its draws).
TEST_F(EngineTest, TheFirstLoadingStepSeedsTheGeneratorFromTheClock) {
    auto const& first = vorrak::loadingSteps().front();
    ASSERT_EQ(first.percent, 0);
    globalRandom.seed(12345);
    auto const fixed = globalRandom.state();
    first.run();
    auto const once = globalRandom.state();
    first.run();
    EXPECT_NE(once, fixed);
    EXPECT_NE(globalRandom.state(), once) << "the clock moved on, and the seed with it";
}

// The first step has the title's logo made at the menu's size on the engine's
// workers while the tables load; the last waits for it, so the menu's first
// frame shows it made.
TEST_F(EngineTest, StartUpMakesTheTitleLogoAheadAtTheMenusSize) {
    makeEngine();
    std::filesystem::create_directories("graphics");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 96, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    ASSERT_EQ(savePNG(s, "graphics/gamelogo.png"), 0);
    SDL_FreeSurface(s);
    Texture* logo = ResourceManager::getTexture(ResourceManager::getTextureID("gamelogo.png"));
    ASSERT_NE(logo, nullptr);
    SDL_Point const size = vorrak::screens::menuLogoSize(gameRenderer->getWidth());
    vorrak::loadingSteps().front().run();
    vorrak::loadingSteps().back().run();
    EXPECT_NE(logo->getKeptPicture(size.x, size.y), nullptr);
}

// Start-up draws the loading bar between steps that take a while, with no
// frame loop running yet: each bar reaches the window as it is drawn. (SDL's
// dummy display writes every frame it is handed to a file when asked to.)
TEST_F(EngineTest, TheLoadingBarReachesTheWindowAsItIsDrawn) {
    ::setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);  // before SDL starts its threads
    makeEngine();
    auto frames = [] {
        std::vector<std::filesystem::path> shown;
        for (auto const& entry : std::filesystem::directory_iterator("."))
            if (entry.path().extension() == ".bmp") shown.push_back(entry.path());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    size_t const before = frames().size();
    vorrak::drawLoadingBar(*gameRenderer, 50.0f);
    auto const after = frames();
    gameEngine.reset();
    ::unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    ASSERT_EQ(after.size(), before + 1);
    SDL_Surface* shown = SDL_LoadBMP(after.back().c_str());
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(shown);
    ASSERT_NE(pixels, nullptr);
    auto const at = [pixels](int x, int y) {
        return static_cast<Uint32 const*>(pixels->pixels)[y * (pixels->pitch / 4) + x] & 0xFFFFFFu;
    };
    // Half the bar is white, the rest of its box grey.
    EXPECT_EQ(at(200, 300), 0xFFFFFFu);
    EXPECT_EQ(at(600, 300), 0x404040u);
    SDL_FreeSurface(pixels);
}

TEST_F(EngineTest, PanicKeyEndsTheProcessWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            makeEngine();
            inject(key(SDL_KEYDOWN, SDLK_LCTRL), now);
            inject(key(SDL_KEYDOWN, SDLK_c), now);
            pumpAt(now);
            vorrak::watchPanicKey();
        },
        ::testing::ExitedWithCode(1), "");
    // Right Ctrl does nothing: a look at the keys returns, the engine runs on,
    // and the watcher goes on looking until the engine quits.
    makeEngine();
    inject(key(SDL_KEYDOWN, SDLK_RCTRL), now);
    inject(key(SDL_KEYDOWN, SDLK_c), now);
    pumpAt(now);
    EXPECT_FALSE(gameEngine->isPanicKeyDown());
    vorrak::checkPanicKey();
    EXPECT_TRUE(gameEngine->isRunning());
    std::thread watcher(vorrak::watchPanicKey);
    gameEngine->quit();
    watcher.join();
}

TEST_F(EngineTest, LostDisplayEndsWithItsCodeAfterTheQueuedWritesAndTheQuitFlag) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            makeEngine();
            // Writes queued before the display went, the first held until the
            // end has begun: the last tells on the error stream, which the end
            // flushes, whether the game thread was told to quit by then.
            std::promise<void> begun;
            std::shared_future<void> const gate = begun.get_future().share();
            vorrak::testing::setLogObserver([&](LogLevel level, std::string const& text) {
                if (level == LogLevel::WARNING && text.starts_with("Lost the display (test): exiting")) begun.set_value();
            });
            auto* writer = vorrak::serialization::RecordWriter::getActive();
            writer->write("first.record", [gate](std::string& bytes) {
                // Bounded only so that an end that never logs fails instead of hanging.
                bytes = "kept";
                return gate.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
            });
            // Its turn comes once the first file is on the disk.
            writer->write("last.record", [](std::string& bytes) {
                std::fprintf(stderr, "last write done, engine %s\n", gameEngine->isRunning() ? "running" : "quitting");
                bytes = "kept";
                return true;
            });
            // An end that never comes fails the test instead of hanging it.
            std::thread([] {
                std::promise<void> never;
                never.get_future().wait_for(std::chrono::seconds(60));
                std::fprintf(stderr, "the end never came\n");
                std::_Exit(99);
            }).detach();
            vorrak::endForLostDisplay("test");
        },
        ::testing::ExitedWithCode(vorrak::lostDisplayExitCode), "last write done, engine quitting");
    EXPECT_EQ(vorrak::lostDisplayExitCode, 1);
}

// Once start-up has installed its handlers, the one Xlib calls when the
// connection to the X server breaks ends the game its own way: the lost
// display's code and reason, not Xlib's exit. (Xlib's header is not included:
// its macros would leak into the other files of a batch.)
TEST_F(EngineTest, ABrokenConnectionToTheDisplayEndsTheGameItsOwnWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using IOHandler = int (*)(void*);
    using SetIOHandler = IOHandler (*)(IOHandler);
    auto const setHandler = reinterpret_cast<SetIOHandler>(::dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    ASSERT_NE(setHandler, nullptr);
    EXPECT_EXIT(
        {
            vorrak::testing::setLogObserver([](LogLevel level, std::string const& text) {
                if (level == LogLevel::WARNING) std::fprintf(stderr, "%s\n", text.c_str());
            });
            vorrak::installDisplayLossHandlers();
            // Setting none puts Xlib's default back and hands over the one installed.
            IOHandler const installed = setHandler(nullptr);
            installed(nullptr);
        },
        ::testing::ExitedWithCode(vorrak::lostDisplayExitCode),
        "Lost the display \\(the connection to the X server broke\\): exiting");
}

TEST_F(EngineTest, VideoQualityDecidesTheEnlargementOfSmallSpritesFromTheNextFrame) {
    Preferences p = windowed();
    p.highVideoQuality = true;
    makeEngine(p);
    struct {
        int w, h, highW, highH;
    } const cases[] = {{32, 48, 128, 192}, {64, 32, 256, 128}, {64, 64, 64, 64}, {16, 16, 64, 64}};
    std::vector<Texture*> textures;
    for (auto const& c : cases) {
        std::string const name = fmt::format("sprite{}x{}.png", c.w, c.h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        std::filesystem::create_directories("graphics");
        ASSERT_EQ(savePNG(s, "graphics/" + name), 0);
        SDL_FreeSurface(s);
        textures.push_back(ResourceManager::getTexture(ResourceManager::getTextureID(name)));
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i]->getWidth(), cases[i].highW);
        EXPECT_EQ(textures[i]->getHeight(), cases[i].highH);
    }

    gameEngine->setHighVideoQuality(false);
    EXPECT_TRUE(textures[0]->isLoaded()) << "released at the start of the next frame, not at once";
    gameEngine->renderFrame();
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_FALSE(textures[i]->isLoaded());
        EXPECT_EQ(textures[i]->getWidth(), cases[i].w);
        EXPECT_EQ(textures[i]->getHeight(), cases[i].h);
    }
}

}  // namespace
}  // namespace vorrak::testing
