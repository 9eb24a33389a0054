// What lies on top: a screen's overlay (an opened drop-down list, a hover
// tooltip) covers every component, and the pointer covers everything.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/game_engine.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/dropdown_list.h"
#include "gui/game_state.h"
#include "gui/mouse_cursor.h"
#include "gui/tooltip.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;

namespace {

class OptionsLike : public GameState {
public:
    OptionsLike() : GameState(true) {
        language = std::make_shared<vorrak::GUI::DropdownList>(
            "Language", std::vector<std::string>{"English", "Deutsch", "Français"}, "English");
        language->setPosition(100, 100);
        addComponent(language);
        below = std::make_shared<Button>("Apply", SDLK_RETURN);
        below->setPosition(100, 160);
        below->setSize(200.0f, 40.0f);
        below->setBackground(vorrak::graphics::Colour{0, 120, 0});
        below->setImage(static_cast<Texture*>(nullptr));
        below->setTooltipText("Stores the choices in setup.ini");
        addComponent(below);
    }
    void render(Renderer& renderer) override {
        SDL_Rect const all{0, 0, renderer.getWidth(), renderer.getHeight()};
        renderer.fillRect(&all, 20, 30, 50, 255);
    }
    std::shared_ptr<vorrak::GUI::DropdownList> language;
    std::shared_ptr<Button> below;
};


}  // namespace

TEST(Overlay, OpenListAndTooltipCoverTheScreenAndThePointerCoversAll) {
    FakeClock clock;
    GuiEnvironment env(800, 600, true);
    auto screen = std::make_shared<OptionsLike>();
    gameEngine->setState(screen);
    int const line = env.renderer().measureText("English", 4, 0).height;
    gameEngine->renderFrame();  // places the value box

    // Open the list over the button below it, point at the third row.
    int const valueY = 100 + line + line / 2;
    screen->handleMouseMotion(110, valueY);
    screen->handleMouseButtonDown(SDL_BUTTON_LEFT, 110, valueY);
    // Rows: the current value over the value box, then English, Deutsch, Français.
    int const thirdRow = 100 + 4 * line + line / 2;
    env.movePointer(250, thirdRow);
    gameEngine->renderFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(290, 165).r, 64);   // a row of the list, not the green button under it
    EXPECT_EQ(env.pixel(290, thirdRow).r, 114);  // the row under the pointer is highlighted
    EXPECT_EQ(env.pixel(255, thirdRow + 5).r, 250);  // the hand over everything
    env.keepScreenshot("open_drop_down.png");

    // Pick it; then rest on the button until its tooltip shows.
    screen->handleMouseButtonDown(SDL_BUTTON_LEFT, 250, thirdRow);
    EXPECT_EQ(screen->language->getValue(), "Français");
    env.movePointer(150, 180);
    screen->handleMouseMotion(150, 180);
    gameEngine->renderFrame();
    clock.advanceMilliseconds(500);
    gameEngine->renderFrame();  // the tooltip is made after this frame's drawing
    gameEngine->renderFrame();
    env.readScreen();
    ASSERT_NE(std::dynamic_pointer_cast<Tooltip>(screen->getOverlay()), nullptr);
    SDL_Rect const tip = screen->getOverlay()->getBounds();
    EXPECT_EQ(tip.x, 182);
    EXPECT_EQ(tip.y, 212);
    EXPECT_EQ(env.pixel(tip.x - 6, tip.y + 2).r, 30);  // the outer frame
    EXPECT_EQ(env.pixel(tip.x + tip.w - 2, tip.y + 2).b, 20);  // the inner box
    env.keepScreenshot("tooltip.png");
}
