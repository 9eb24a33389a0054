// Screens on the engine's stack, driven through the engine's own event pump and
// input thread: open a second screen with a button, scroll its list, type into
// its field, rebind a key, and close both screens with Escape.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/game_state.h"
#include "gui/key_map_component.h"
#include "gui/label.h"
#include "gui/progress_bar.h"
#include "gui/scrollable_component_list.h"
#include "gui/slider.h"
#include "gui/text_input_field.h"
#include "gui_environment.h"
#include "screens/main_menu_state.h"

using vorrak::testing::GuiEnvironment;

namespace {

std::atomic<int> eventsHandled{0};
std::atomic<GameState const*> lastHandler{nullptr};
std::atomic<Uint32> fakeTicks{0};
std::atomic<bool> secondDestroyedOnInputThread{false};
std::thread::id inputThread;

// Counts every event the engine hands it, once its handling is over. A motion
// that the engine sends to the screen below while this one closes runs inside
// that handling and is not counted.
class CountingScreen : public GameState {
public:
    using GameState::GameState;
    bool handleMouseMotion(int x, int y) override {
        return counted([&] { return GameState::handleMouseMotion(x, y); });
    }
    bool handleKeyDown(SDL_Keycode key) override {
        return counted([&] { return GameState::handleKeyDown(key); });
    }
    bool handleMouseButtonDown(Uint8 b, int x, int y) override {
        return counted([&] { return GameState::handleMouseButtonDown(b, x, y); });
    }
    bool handleMouseWheel(int delta) override {
        return counted([&] { return GameState::handleMouseWheel(delta); });
    }
    bool handleTextInput(char const* text) override {
        return counted([&] { return GameState::handleTextInput(text); });
    }

private:
    template <typename Handler>
    bool counted(Handler const& handle) {
        static thread_local int depth = 0;
        ++depth;
        bool const result = handle();
        if (--depth == 0) {
            lastHandler = this;
            ++eventsHandled;
        }
        return result;
    }
};

// A settings-like screen: a list of key rows, a name field and a few controls.
class SecondScreen : public CountingScreen {
public:
    SecondScreen() : CountingScreen(true) {
        auto title = std::make_shared<Label>("Controls", 0);
        title->setPosition(40, 20);
        addComponent(title);
        list = std::make_shared<ScrollableComponentList>();
        list->setPosition(40, 60);
        list->setWidth(500);
        list->setHeight(300);
        for (int action = 0; action < KeyAction::COUNT; ++action) {
            auto row = std::make_shared<vorrak::GUI::KeyMapComponent>(static_cast<KeyAction::Enum>(action));
            row->setWidth(500);
            list->addComponent(row);
        }
        addComponent(list);
        field = std::make_shared<vorrak::GUI::TextInputField>("");
        field->setPosition(40, 440);
        field->setSize(300.0f, 36.0f);
        addComponent(field);
        auto hints = std::make_shared<vorrak::GUI::CheckBox>("Show hints", true);
        hints->setPosition(400, 440);
        addComponent(hints);
        auto volume = std::make_shared<Slider>();
        volume->setPosition(40, 500);
        volume->setSize(300.0f, 24.0f);
        volume->setValue(0.7f);
        addComponent(volume);
        auto lore = std::make_shared<vorrak::GUI::ProgressBar>(7.0f, 10.0f, nullptr, vorrak::graphics::Colour{255, 215, 0});
        lore->setPosition(400, 500);
        lore->setSize(300.0f, 32.0f);
        addComponent(lore);
    }
    ~SecondScreen() override { secondDestroyedOnInputThread = std::this_thread::get_id() == inputThread; }

    void render(Renderer& renderer) override {
        SDL_Rect const all{0, 0, renderer.getWidth(), renderer.getHeight()};
        renderer.fillRect(&all, 20, 30, 50, 255);
    }

    std::shared_ptr<ScrollableComponentList> list;
    std::shared_ptr<vorrak::GUI::TextInputField> field;
};

std::weak_ptr<SecondScreen> opened;

class FirstScreen : public CountingScreen {
public:
    FirstScreen() : CountingScreen(true) {
        open = std::make_shared<Button>("Open the controls", 0);
        open->setPosition(250, 250);
        open->setSize(300.0f, 60.0f);
        open->setBackground(vorrak::graphics::Colour{60, 90, 160});
        open->setImage(static_cast<Texture*>(nullptr));
        open->setOnClick([] {
            auto second = std::make_shared<SecondScreen>();
            opened = second;
            gameEngine->pushState(second);
        });
        addComponent(open);
    }
    std::shared_ptr<Button> open;
};

// Runs the engine's input thread for the life of the object.
class InputThread {
public:
    InputThread()
        : thread([] {
              inputThread = std::this_thread::get_id();
              gameEngine->run();
          }) {}
    ~InputThread() {
        gameEngine->quit();
        thread.join();
    }

private:
    std::thread thread;
};

template <typename Predicate>
bool eventually(Predicate const& holds) {
    for (int i = 0; i < 10000; ++i) {
        {
            std::lock_guard frame(vorrak::frameLock());
            if (holds()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Pushes one event through the engine's pump and waits until the current screen
// handled it. Right after a change of screen, the input thread's pass may still
// hand an event to the screen it began with (as it should); the event is then
// sent again.
void deliver(SDL_Event event) {
    GameState const* target = nullptr;
    eventually([&] {
        target = gameEngine->getCurrentState().get();
        return true;
    });
    for (int attempt = 0; attempt < 3; ++attempt) {
        int const before = eventsHandled;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        fakeTicks = SDL_GetTicks();
        gameEngine->pumpEvents();
        ASSERT_TRUE(eventually([&] { return eventsHandled > before; })) << "event " << event.type << " never handled";
        if (lastHandler == target) return;
    }
    FAIL() << "event " << event.type << " never reached the current screen";
}

void move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    deliver(e);
}

void click(int x, int y) {
    move(x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    deliver(e);
}

void press(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    deliver(e);
    // The release is not handed to screens; it only ends the key's hold.
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
    gameEngine->pumpEvents();
}

void type(char const* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    deliver(e);
}

void wheelTowardsThePlayer() {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    deliver(e);
}


}  // namespace

TEST(ScreenStack, OpenScrollTypeRebindAndCloseThroughTheEngine) {
    GuiEnvironment env;
    gameEngine->setTickSource([] { return fakeTicks.load(); });
    Preferences& preferences = gameEngine->preferences;
    auto first = std::make_shared<FirstScreen>();
    std::weak_ptr<FirstScreen> firstHandle = first;
    gameEngine->setState(std::move(first));

    InputThread input;

    // The close button: 32 x 32 at (screen width - 34, 2), drawn over the screen.
    gameEngine->renderFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(800 - 34 + 16, 18).r, 196);  // the red picture at brightness 200
    EXPECT_EQ(env.pixel(800 - 35, 18).r, 0);
    SDL_Color open = env.pixel(260, 255);
    EXPECT_EQ(open.b, 125);  // the button's background at 200/255
    env.keepScreenshot("first_screen.png");

    // Clicking the button pushes the second screen.
    click(400, 280);
    ASSERT_TRUE(eventually([] { return gameEngine->getCurrentState() == opened.lock(); }));

    // Scrolling the list with the wheel over it.
    move(100, 150);
    wheelTowardsThePlayer();
    EXPECT_TRUE(eventually([] { return opened.lock()->list->getFirstVisible() == 1; }));

    // Typing into the field; a slash is refused.
    type("Ab");
    type("/");
    type("c");
    EXPECT_TRUE(eventually([] { return opened.lock()->field->getText() == "Abc"; }));

    // Rebinding: click the SKIP_TURN row (shown fifth after one scroll step, its
    // top one row below the list's), then press K.
    int const rowTop = 60 + 32 * (KeyAction::SKIP_TURN - 1 + 1);
    click(100, rowTop + 10);
    press(SDLK_k);
    EXPECT_EQ(preferences.getKeyAction(SDLK_k), KeyAction::SKIP_TURN);

    gameEngine->renderFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(5, 590).b, 50);  // the screen's own background
    EXPECT_EQ(env.pixel(45, 470).r, 40);  // the field's box
    env.keepScreenshot("second_screen.png");

    // Escape reaches each screen's close button first and closes it.
    press(SDLK_ESCAPE);
    ASSERT_TRUE(eventually([&] { return gameEngine->getCurrentState() == firstHandle.lock(); }));
    press(SDLK_ESCAPE);
    ASSERT_TRUE(eventually([] { return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr; }));
    // The closed screens are released by the input thread, never by drawing.
    ASSERT_TRUE(eventually([&] { return opened.expired() && firstHandle.expired(); }));
    EXPECT_TRUE(secondDestroyedOnInputThread);
}
