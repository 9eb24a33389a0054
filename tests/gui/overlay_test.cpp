// What lies on top: a screen's overlay (an opened drop-down list, a hover
// tooltip) covers every component, and the pointer covers everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/game_engine.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/dropdown_list.h"
#include "gui/game_state.h"
#include "gui/mouse_cursor.h"
#include "gui/screen_edges.h"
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

    // The pointer leaves the button: the tooltip is gone from the very next
    // frame, since an idle screen may draw no other for a second.
    env.movePointer(600, 500);
    screen->handleMouseMotion(600, 500);
    gameEngine->renderFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(tip.x - 6, tip.y + 2).r, 20);  // the screen's own colour
}

namespace {

// A hover tooltip lies inside the screen and off the widget it describes, frame
// (8 pixels) included, wherever the widget stands: the quick bar's buttons at
// the bottom edge, a tab at the top, a tall panel, at the sizes players use.
TEST(Overlay, AHoverTooltipStaysInsideTheScreenAndOffItsWidget) {
    struct Case {
        char const* what;
        int x, y, w, h;  // the widget, in fractions of 1000 of the screen for x and y
        bool fromRight, fromBottom;
        bool longText = false;
    };
    Case const cases[] = {
        {"quick-bar button at the bottom right", 0, 0, 64, 64, true, true},
        {"quick-bar button at the bottom middle", 500, 0, 64, 64, false, true},
        {"tab at the top left", 10, 10, 64, 64, false, false},
        {"wide button in the middle", 400, 500, 300, 50, false, false},
        {"tall panel at the right", 0, 100, 90, 500, true, false},
        // A row of a sheet with a long breakdown: below it the box ran under the quick bar.
        {"row in the middle with a long text", 400, 520, 300, 20, false, false, true},
    };
    std::string longText = "Chance of a critical hit with missiles.\n";
    for (int i = 0; i < 12; ++i) longText += "\nDexterity x 1: +" + std::to_string(i);
    for (auto const& [width, height] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        GuiEnvironment env(width, height);
        for (Case const& c : cases) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height << " " << c.what);
            auto widget = std::make_shared<Button>("Go", SDLK_g);
            widget->setSize(float(c.w), float(c.h));
            int const x = c.fromRight ? width - c.w : width * c.x / 1000;
            int const y = c.fromBottom ? height - c.h : height * c.y / 1000;
            widget->setPosition(x, y);
            widget->setTooltipText(c.longText ? longText
                                              : "Opens the spell book: drag a spell onto the quick bar to cast it with a key.");
            env.movePointer(x + c.w / 2, y + c.h / 2);
            Tooltip tip(widget);
            SDL_Rect const framed{tip.getX() - 8, tip.getY() - 8, tip.getWidth() + 16, tip.getHeight() + 16};
            SDL_Rect const bounds = widget->getBounds();
            EXPECT_FALSE(SDL_HasIntersection(&framed, &bounds))
                << framed.x << "," << framed.y << " " << framed.w << "x" << framed.h;
            EXPECT_GE(framed.x, 0);
            EXPECT_GE(framed.y, 0);
            EXPECT_LE(framed.x + framed.w, width);
            EXPECT_LE(framed.y + framed.h, vorrak::GUI::quickBarTop(width, height)) << "above the quick bar";
        }
    }
}

// Where the place below the widget would cover another button of the screen
// (the randomize button's tooltip over OK), the tooltip takes another place.
TEST(Overlay, ATooltipLeavesTheScreensOtherButtonsInSight) {
    for (auto const& [width, height] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        GuiEnvironment env(width, height);
        auto screen = std::make_shared<GameState>();
        int const x = width / 2, y = height / 2;
        auto hovered = std::make_shared<Button>("Roll", SDLK_r);
        hovered->setSize(64.0f, 64.0f);
        hovered->setPosition(x, y);
        hovered->setTooltipText("Spend the points left at random");
        screen->addComponent(hovered);
        auto ok = std::make_shared<Button>("OK", SDLK_RETURN);
        ok->setSize(200.0f, 50.0f);
        ok->setPosition(x + 40, y + 72);
        screen->addComponent(ok);
        env.movePointer(x + 32, y + 32);
        Tooltip tip(hovered);
        SDL_Rect const framed{tip.getX() - 8, tip.getY() - 8, tip.getWidth() + 16, tip.getHeight() + 16};
        SDL_Rect const widget = hovered->getBounds(), button = ok->getBounds();
        EXPECT_FALSE(SDL_HasIntersection(&framed, &widget)) << width << "x" << height;
        EXPECT_FALSE(SDL_HasIntersection(&framed, &button)) << width << "x" << height;
        // Where no place leaves every button in sight (one button under the
        // whole screen), the tooltip still keeps off its own widget.
        auto backdrop = std::make_shared<Button>("", 0);
        backdrop->setSize(float(width), float(height));
        backdrop->setPosition(0, 0);
        screen->addComponent(backdrop);
        Tooltip crowded(hovered);
        SDL_Rect const crowdedFrame{crowded.getX() - 8, crowded.getY() - 8, crowded.getWidth() + 16, crowded.getHeight() + 16};
        EXPECT_FALSE(SDL_HasIntersection(&crowdedFrame, &widget)) << width << "x" << height;
    }
}

// A tooltip draws its text as it was laid out when it was sized: a short one
// on one line (it broke inside the word, "C" above "haracter"), a long one
// inside its box, broken between words.
TEST(Overlay, ATooltipDrawsItsTextOnTheLinesItWasSizedFor) {
    struct Case {
        char const* text;
        int lines;  // 0: as many as the box holds
    };
    Case const cases[] = {
        {"Character", 1},
        {"Quest log", 1},
        {"Map", 1},
        {"Your skill at hitting in melee, set against your foe's dodge: equal values hit half the time, a lead "
         "of 40 three times in four.", 0},
    };
    for (auto const& [width, height] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        GuiEnvironment env(width, height);
        int const lineHeight = env.renderer().getFontHeight(3);
        for (Case const& c : cases) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height << " " << c.text);
            auto widget = std::make_shared<Button>("Go", SDLK_g);
            widget->setSize(64.0f, 64.0f);
            widget->setPosition(width / 2, height / 2);
            widget->setTooltipText(c.text);
            env.movePointer(width / 2 + 32, height / 2 + 32);
            Tooltip tip(widget);
            env.frame([&](Renderer& r) { tip.draw(r); });
            // The white of the text: every pixel of it inside the box, on the lines expected.
            int top = height, bottom = -1, left = width, right = -1;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    SDL_Color const p = env.pixel(x, y);
                    if (p.r < 160 || p.g < 160 || p.b < 160) continue;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
            }
            ASSERT_GE(bottom, 0) << "text drawn";
            EXPECT_GE(left, tip.getX());
            EXPECT_LT(right, tip.getX() + tip.getWidth());
            EXPECT_GE(top, tip.getY());
            EXPECT_LT(bottom, tip.getY() + tip.getHeight());
            int const lines = c.lines ? c.lines : (tip.getHeight() - 20) / lineHeight;
            EXPECT_LT(bottom, tip.getY() + 5 + lines * lineHeight) << "on " << lines << " lines";
            if (!c.lines) {
                EXPECT_GT(lines, 1);
            }
        }
    }
}

}  // namespace
