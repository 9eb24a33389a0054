// The basic widgets: image, label, button, tooltip, slider, check box and
// progress bar, in a headless window, with sounds recorded and pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/progress_bar.h"
#include "gui/slider.h"
#include "gui/tooltip.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::graphics::Colour;
using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;

namespace {

// The three lists are what takeSounds() is compared with. Taking the sounds also empties the
// recording, as two takes in a row below show, so each comparison covers only what was played
// since the take before it.
std::vector<SoundID> const none{};
std::vector<SoundID> const clickSound{SOUND_BUTTON};
std::vector<SoundID> const hover{SOUND_MOUSEOVER};

// Alpha is left out of the comparison; only the three colour channels must match exactly.
bool samePixel(SDL_Color p, Uint8 r, Uint8 g, Uint8 b) { return p.r == r && p.g == g && p.b == b; }

::testing::AssertionResult pixelIs(GuiEnvironment const& env, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Color p = env.pixel(x, y);
    if (samePixel(p, r, g, b)) return ::testing::AssertionSuccess();
    // The channels are cast to int because Uint8 is a character type and would be printed as a
    // character instead of a number.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p.r) << "," << int(p.g) << ","
                                         << int(p.b) << ", expected " << int(r) << "," << int(g) << "," << int(b);
}

}  // namespace

class Widgets : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse, so the fake clock
    // exists before the environment and outlives it. Swapping the two lines would change that.
    FakeClock clock;
    GuiEnvironment env;
};

TEST_F(Widgets, ImageDrawsItsTextureOrItsFunctionOrNothing) {
    Image picture(std::string("button.png"));
    picture.setPosition(10, 10);
    picture.setColour({255, 0, 0});
    int calls = 0;
    Image drawn([&](Renderer& r, SDL_Rect const& bounds) {
        ++calls;
        r.fillRect(&bounds, 0, 0, 255, 255);
    });
    drawn.setPosition(100, 10);
    // The cast gives the null pointer a type, so the texture constructor is chosen. This image has
    // neither a picture nor a function to draw with.
    Image empty(static_cast<Texture*>(nullptr));
    empty.setPosition(200, 10);
    EXPECT_EQ(picture.getWidth(), 32);  // never sized from the texture
    env.frame([&](Renderer& r) {
        picture.draw(r);
        drawn.draw(r);
        empty.draw(r);
    });
    // At 10 and 32 wide, the image covers 10 to 41, so 41 is its last pixel and 42 the first one
    // outside.
    EXPECT_TRUE(pixelIs(env, 41, 41, 255, 0, 0));  // white picture tinted red, stretched to 32 x 32
    EXPECT_TRUE(pixelIs(env, 42, 42, 0, 0, 0));
    EXPECT_TRUE(pixelIs(env, 110, 20, 0, 0, 255));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pixelIs(env, 210, 20, 0, 0, 0));
    // Given a texture as well, the image shows the texture alone.
    drawn.setTexture(ResourceManager::getTexture(ResourceManager::getTextureID("button.png")));
    env.frame([&](Renderer& r) { drawn.draw(r); });
    // The count stays at 1 although the image was drawn again: once a texture is set, the function
    // is no longer called.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pixelIs(env, 110, 20, 255, 255, 255));
}

TEST_F(Widgets, ButtonAndLabelTranslateTheirKeys) {
    Button button(StringID("[BUTTON_BACK]"), 0);
    EXPECT_EQ(button.getText(), "Back");
    button.setText(StringID("[TRAINER_SCREEN]"));
    EXPECT_EQ(button.getText(), "Trainer");
    // The caption does not size a button, which keeps its default 32 x 32, whereas the label below
    // takes its width from its text. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ((std::array<int, 2>{button.getWidth(), button.getHeight()}), (std::array<int, 2>{32, 32}));
    Label label(StringID("[TRAINER_SCREEN]"), 0);
    EXPECT_EQ(label.getText(), "Trainer");
    EXPECT_EQ(label.getWidth(), env.renderer().measureText("Trainer", 0, 0).width);
}

TEST_F(Widgets, LabelSizesToItsTextAndWraps) {
    Label label("Short words", 0);
    TextSize plain = env.renderer().measureText("Short words", 0, 0);
    // If the font measured nothing, the equalities below would compare zero with zero and prove
    // nothing, so the test stops here.
    ASSERT_GT(plain.width, 0);
    EXPECT_EQ(label.getWidth(), plain.width);
    EXPECT_EQ(label.getHeight(), plain.height);

    // Wrapping at more than the text needs keeps the text's own width.
    label.setWrapWidth(plain.width + 50);
    EXPECT_EQ(label.getWidth(), plain.width);
    EXPECT_TRUE(label.isWrapped());
    // A new text sizes to its unwrapped measure and stays wrapped at that width.
    std::string const longer = "A much longer text that is made of many more words";
    label.setText(longer);
    EXPECT_EQ(label.getWidth(), env.renderer().measureText(longer, 0, 0).width);
    EXPECT_TRUE(label.isWrapped());
    label.setWrapWidth(120);
    TextSize wrapped = env.renderer().measureText(longer, 0, 120);
    EXPECT_LE(label.getWidth(), 120);
    EXPECT_EQ(label.getHeight(), wrapped.height);
    // Together with the width limit this proves that the text was really broken into lines: it is
    // taller than a single line of the same font size.
    EXPECT_GT(label.getHeight(), plain.height);
}

TEST_F(Widgets, LabelBackgroundOnlyBehindAText) {
    Label empty("", 0);
    empty.setPosition(0, 0);
    // The explicit size gives the empty label an area that could be filled. Without it, a black
    // pixel might only mean that the label had no extent.
    empty.setSize(50.0f, 50.0f);
    empty.setBackground(Colour{255, 0, 0});
    Label text("Hi", 0);
    text.setPosition(100, 100);
    text.setBackground(Colour{0, 0, 255});
    env.frame([&](Renderer& r) {
        empty.draw(r);
        text.draw(r);
    });
    EXPECT_TRUE(pixelIs(env, 10, 10, 0, 0, 0));
    // Alpha 200 over black.
    SDL_Color behind = env.pixel(100, 100 + text.getHeight() - 1);
    // The sample is the bottom left corner of the label. The letters of "Hi" do not reach below
    // the baseline, so only the background shows there.
    EXPECT_NEAR(behind.b, 200, 2);
    EXPECT_EQ(behind.r, 0);
}

TEST_F(Widgets, ButtonClickRuleSoundsAndDoubleClicks) {
    Button button("OK", SDLK_RETURN);
    button.setPosition(100, 100);
    button.setSize(80.0f, 40.0f);
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });

    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, 110));
    EXPECT_EQ(clicks, 1);
    // Only the click sound is heard, although this press, made with no motion before it, also
    // highlights the button. The mouse-over sound belongs to motion.
    EXPECT_EQ(env.takeSounds(), clickSound);
    EXPECT_TRUE(button.isHovered());

    // Within 100 ms: the action runs again, the sound does not.
    clock.advanceMilliseconds(50);
    EXPECT_TRUE(button.handleKeyDown(SDLK_RETURN));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(env.takeSounds(), none);
    // This brings the clock to 100 ms after the silent click and 150 ms after the last sound,
    // which is enough for the sound to play again.
    clock.advanceMilliseconds(100);
    button.click();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(env.takeSounds(), clickSound);

    // Other keys and presses outside are not consumed.
    EXPECT_FALSE(button.handleKeyDown(SDLK_a));
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 10, 10));
    // The press outside did this: it is not consumed, but it still updates the highlight that the
    // first press had set.
    EXPECT_FALSE(button.isHovered());
    // A right click inside highlights but does not click.
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_RIGHT, 110, 110));
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(clicks, 3);

    // The hot key highlights too, and the highlight stays until the pointer leaves.
    button.handleMouseMotion(10, 10);
    clock.advanceMilliseconds(200);
    EXPECT_TRUE(button.handleKeyDown(SDLK_RETURN));
    EXPECT_EQ(clicks, 4);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(env.takeSounds(), clickSound);

    // An inactive button, called directly, consumes silently.
    button.setEnabled(false);
    // The clock moves well past the 100 ms limit, so the silence checked below comes from the
    // button being inactive and not from the double click rule.
    clock.advanceMilliseconds(200);
    EXPECT_TRUE(button.handleKeyDown(SDLK_RETURN));
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, 110));
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(env.takeSounds(), none);
}

// A click plays the button's own sound; a button made silent (the drop and
// craft buttons, which play their own) plays none.
TEST_F(Widgets, AButtonClickPlaysItsOwnSoundOrNone) {
    struct {
        char const* name;
        // Tells a button left at its default from one explicitly given no sound. Both rows hold an
        // empty optional, so the sound alone could not separate them.
        bool set;
        std::optional<SoundID> sound;
        std::vector<SoundID> heard;
    } const cases[] = {
        {"default", false, {}, clickSound},
        {"its own", true, SOUND_MOUSEOVER, hover},
        {"silent", true, std::nullopt, none},
    };
    for (auto const& c : cases) {
        Button button("OK", SDLK_RETURN);
        // The empty action is needed: a button without any action consumes its click silently, and
        // every row would then hear nothing.
        button.setOnClick([] {});
        if (c.set) button.setClickSound(c.sound);
        // Keeps each click more than 100 ms away from the one in the row before, so the double
        // click rule cannot swallow a sound.
        clock.advanceMilliseconds(200);
        button.click();
        EXPECT_EQ(env.takeSounds(), c.heard) << c.name;
    }
}

TEST_F(Widgets, ButtonWithoutActionConsumesSilently) {
    Button button(SDLK_SPACE);
    button.setPosition(0, 0);
    EXPECT_TRUE(button.handleKeyDown(SDLK_SPACE));
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 5, 5));
    EXPECT_EQ(env.takeSounds(), none);
    // Key 0 stands for no hot key. It must not match a key event whose code is 0, or such a button
    // would consume it.
    Button noKey(0);
    EXPECT_FALSE(noKey.handleKeyDown(0));
}

TEST_F(Widgets, ButtonHoverPlaysOnceOnEntry) {
    Button button(0);
    button.setPosition(0, 0);
    int hovers = 0;
    button.setOnHover([&] { ++hovers; });
    EXPECT_FALSE(button.handleMouseMotion(5, 5));  // never consumed
    EXPECT_FALSE(button.handleMouseMotion(6, 6));
    EXPECT_EQ(hovers, 1);
    // Two motions inside give one sound, just as they give one callback; only a change from
    // outside to inside counts as an entry.
    EXPECT_EQ(env.takeSounds(), hover);
    button.handleMouseMotion(50, 50);
    EXPECT_FALSE(button.isHovered());
    button.handleMouseMotion(5, 5);
    EXPECT_EQ(hovers, 2);
}

TEST_F(Widgets, ButtonBrightnessFollowsHoverAndState) {
    Button button(0);
    button.setPosition(10, 10);
    button.setBackground(Colour{0, 200, 0});
    // Draws a fresh frame and reads a pixel inside the button. The default picture is white, so
    // the value read back is the brightness itself. Drawing is part of the test, because it can
    // also change the button's state.
    auto brightness = [&] {
        env.frame([&](Renderer& r) { button.draw(r); });
        return env.pixel(20, 20);
    };
    EXPECT_TRUE(samePixel(brightness(), 200, 200, 200));
    // The frame: the background scaled by 200/255 and halved, 3 pixels wide on every side.
    EXPECT_TRUE(pixelIs(env, 8, 8, 0, 78, 0));
    // The button covers 10 to 41, so its frame takes 7 to 9 on one side and 42 to 44 on the other.
    // The green works out as 200 * 200 / 255 = 156, and half of that is 78.
    EXPECT_TRUE(pixelIs(env, 7, 7, 0, 78, 0));
    EXPECT_TRUE(pixelIs(env, 6, 6, 0, 0, 0));
    EXPECT_TRUE(pixelIs(env, 44, 44, 0, 78, 0));
    EXPECT_TRUE(pixelIs(env, 45, 45, 0, 0, 0));
    button.handleMouseMotion(15, 15);
    EXPECT_TRUE(samePixel(brightness(), 255, 255, 255));
    button.setEnabled(false);
    EXPECT_TRUE(samePixel(brightness(), 50, 50, 50));
    // Must come after the draw above, since it is the draw that clears the flag. For the same
    // reason the enabled button below returns to 200 and not to 255, although the pointer never
    // moved away.
    EXPECT_FALSE(button.isHovered());  // the inactive draw forgot the highlight
    button.setEnabled(true);
    EXPECT_TRUE(samePixel(brightness(), 200, 200, 200));
}

namespace {

// The box around the lit pixels of a frame part, and the brightest channel values in it.
struct Lit {
    // An empty box to start with: left and top are larger than any coordinate used here and right
    // and bottom are below zero, so the first lit pixel sets all four sides. If right is still -1
    // afterwards, nothing was lit.
    int left = 10000, top = 10000, right = -1, bottom = -1;
    int r = 0, g = 0, b = 0;
};

// Treats every pixel that is not pure black as lit. The channel maxima are kept separately, so r,
// g and b may come from three different pixels. The area must lie inside the window and hold
// nothing but the widget being measured.
Lit litIn(GuiEnvironment const& env, SDL_Rect const& area) {
    Lit lit;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color p = env.pixel(x, y);
            if (p.r + p.g + p.b == 0) continue;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.top = std::min(lit.top, y);
            lit.bottom = std::max(lit.bottom, y);
            // The template argument is spelled out because the operands are an int and a Uint8,
            // from which std::max could not deduce one type.
            lit.r = std::max<int>(lit.r, p.r);
            lit.g = std::max<int>(lit.g, p.g);
            lit.b = std::max<int>(lit.b, p.b);
        }
    }
    return lit;
}

}  // namespace

TEST_F(Widgets, ButtonCaptionCentredInTheButtonsBrightness) {
    Button button("HH", 0);
    // Takes the picture away. With no background set either, the caption is all that can light a
    // pixel, so the lit box is the caption's own.
    button.setImage(static_cast<Texture*>(nullptr));
    button.setPosition(100, 100);
    // Odd sizes give the button an exact middle pixel: 100 + 200 / 2 = 200 across and 100 + 80 / 2
    // = 140 down.
    button.setSize(201.0f, 81.0f);
    // Reaches beyond the button on all sides, so a caption that spilled over its edge would shift
    // the measured middle instead of being cut off.
    SDL_Rect const around{50, 50, 300, 180};
    env.frame([&](Renderer& r) { button.draw(r); });
    Lit const plain = litIn(env, around);
    ASSERT_GE(plain.right, 0) << "the caption is drawn";
    EXPECT_NEAR((plain.left + plain.right) / 2.0, 200.0, 2.0);
    // The vertical tolerance is wider because the line's height has room for descenders, which
    // "HH" does not use, so its ink need not sit in the middle of the line.
    EXPECT_NEAR((plain.top + plain.bottom) / 2.0, 140.0, 4.0);
    EXPECT_EQ((std::array<int, 3>{plain.r, plain.g, plain.b}), (std::array<int, 3>{200, 200, 200}));
    button.handleMouseMotion(110, 110);
    env.frame([&](Renderer& r) { button.draw(r); });
    Lit const hovered = litIn(env, around);
    EXPECT_EQ((std::array<int, 3>{hovered.r, hovered.g, hovered.b}), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(Widgets, LabelAndImageDrawInTheirColourAndAlpha) {
    Label label("HH", 0);
    label.setPosition(100, 100);
    label.setColour(0, 250, 0);
    Image picture(std::string("button.png"));
    picture.setPosition(300, 100);
    picture.setColour({0, 0, 250});
    // Ends at x = 239, short of the picture at 300, so the picture's blue cannot enter the label's
    // measurement.
    SDL_Rect const labelArea{90, 90, 150, 80};
    env.frame([&](Renderer& r) {
        label.draw(r);
        picture.draw(r);
    });
    Lit const solid = litIn(env, labelArea);
    EXPECT_EQ((std::array<int, 3>{solid.r, solid.g, solid.b}), (std::array<int, 3>{0, 250, 0}));
    EXPECT_TRUE(pixelIs(env, 310, 110, 0, 0, 250));
    label.setAlpha(100);
    picture.setAlpha(100);
    // The widgets are drawn at the same places as before, so the faint values also depend on the
    // frame starting black: blended over the earlier 250, they would have stayed at 250.
    env.frame([&](Renderer& r) {
        label.draw(r);
        picture.draw(r);
    });
    Lit const faint = litIn(env, labelArea);
    EXPECT_NEAR(faint.g, 98, 2);  // 250 at alpha 100 over black
    EXPECT_NEAR(env.pixel(310, 110).b, 98, 2);
}

TEST_F(Widgets, TooltipSizeAndPlacementInsideTheScreen) {
    auto target = std::make_shared<Button>(0);
    {
        // A target without a tooltip text still gives a box of the minimum size.
        Tooltip empty(target);
        EXPECT_EQ(empty.getWidth(), 100);
        EXPECT_GE(empty.getHeight(), 32);
    }
    target->setTooltipText("Some helpful words");
    // The tooltip's text is measured at font size 3 and wraps at 400, so the expected size has to
    // be measured in the same way.
    TextSize text = env.renderer().measureText("Some helpful words", 3, 400);
    struct Case {
        int pointerX, pointerY;
        int expectedX, expectedY;
    };
    // The text gets 32 pixels of extra width and 20 of extra height, but the box is never smaller
    // than 100 x 32.
    int const w = std::max(text.width + 32, 100);
    int const h = std::max(text.height + 20, 32);
    // The normal place is 32 right of and below the pointer, so 100 becomes 132. A pointer at 800
    // - w - 32 would put the right edge at exactly 800, and the box moves to 800 - w - 12. One
    // pixel less puts the edge at 799, which is allowed, but the frame then pushes the box back to
    // 800 - w - 8.
    for (Case k : {Case{100, 100, 132, 132}, Case{799, 599, 800 - w - 12, 600 - h - 76},
                   // exactly touching the right edge moves it too
                   Case{800 - w - 32, 100, 800 - w - 12, 132},
                   // one pixel before it: its frame of 8 is still kept inside the screen
                   Case{800 - w - 33, 100, 800 - w - 8, 132}}) {
        // The pointer has to be moved before the tooltip is made, because its position is read
        // right after construction, with no draw or motion in between.
        env.movePointer(k.pointerX, k.pointerY);
        Tooltip tooltip(target);
        EXPECT_EQ(tooltip.getWidth(), w);
        EXPECT_EQ(tooltip.getHeight(), h);
        EXPECT_EQ(tooltip.getX(), k.expectedX) << k.pointerX << "," << k.pointerY;
        EXPECT_EQ(tooltip.getY(), k.expectedY) << k.pointerX << "," << k.pointerY;
    }
}

TEST_F(Widgets, TooltipDrawsItsBoxAndLeavesWithItsTarget) {
    auto target = std::make_shared<Button>(0);
    target->setTooltipText("Tip");
    env.movePointer(100, 100);
    auto tooltip = std::make_shared<Tooltip>(target);
    env.frame([&](Renderer& r) { tooltip->draw(r); });
    // The tooltip itself starts at 132, so both samples lie in the frame around it, which is drawn
    // in two colours: 6 pixels out and 2 pixels out.
    EXPECT_TRUE(pixelIs(env, 132 - 6, 132 - 6, 30, 30, 30));
    EXPECT_TRUE(pixelIs(env, 132 - 2, 132 - 2, 10, 10, 20));
    EXPECT_FALSE(tooltip->handleMouseMotion(5, 5));
    EXPECT_FALSE(tooltip->isMarkedForRemoval());
    // Drops the owner that keeps the button alive. The tooltip must hold its target weakly for
    // this to work; as an owner it would keep the button alive and never be marked for removal.
    target.reset();
    tooltip->handleMouseMotion(5, 5);
    EXPECT_TRUE(tooltip->isMarkedForRemoval());
}

TEST_F(Widgets, SliderClicksSnapNearTheEnds) {
    Slider slider;
    EXPECT_EQ(slider.getWidth(), 300);
    EXPECT_EQ(slider.getHeight(), 100);
    EXPECT_FLOAT_EQ(slider.getValue(), 0.5f);
    slider.setPosition(0, 0);
    slider.setSize(100.0f, 20.0f);
    std::vector<float> changes;
    slider.setOnChange([&](float v) { changes.push_back(v); });
    struct Case {
        int x;
        float value;
    };
    // On a width of 100 the raw value is x / 100. Thus 3 gives 0.03 and snaps to 0, and 97 gives
    // 0.97 and snaps to 1, while 5 and 95 are already far enough from the ends to stay as they
    // are.
    for (Case k : {Case{3, 0.0f}, Case{97, 1.0f}, Case{5, 0.05f}, Case{95, 0.95f}, Case{40, 0.4f}}) {
        EXPECT_TRUE(slider.handleMouseButtonDown(SDL_BUTTON_LEFT, k.x, 10));
        EXPECT_FLOAT_EQ(slider.getValue(), k.value) << k.x;
        // The listener receives the value after snapping, the same one that getValue() returns.
        EXPECT_FLOAT_EQ(changes.back(), k.value) << k.x;
    }
    EXPECT_FALSE(slider.handleMouseButtonDown(SDL_BUTTON_RIGHT, 50, 10));
    EXPECT_FALSE(slider.handleMouseButtonDown(SDL_BUTTON_LEFT, 150, 10));
    // Moving with the button up changes nothing.
    EXPECT_FALSE(slider.handleMouseMotion(80, 10));
    EXPECT_FLOAT_EQ(slider.getValue(), 0.4f);
    // Remembers the number of callbacks, to show that setValue() clamps to the range 0 to 1
    // without telling the listener. Only input from the user does that.
    size_t const calls = changes.size();
    slider.setValue(1.7f);
    EXPECT_FLOAT_EQ(slider.getValue(), 1.0f);
    slider.setValue(-0.2f);
    EXPECT_FLOAT_EQ(slider.getValue(), 0.0f);
    EXPECT_EQ(changes.size(), calls);
    // A slider nobody listens to still takes the click.
    Slider quiet;
    quiet.setPosition(0, 0);
    quiet.setSize(100.0f, 20.0f);
    EXPECT_TRUE(quiet.handleMouseButtonDown(SDL_BUTTON_LEFT, 30, 10));
    EXPECT_FLOAT_EQ(quiet.getValue(), 0.3f);
}

TEST_F(Widgets, SliderDrawsTrackFillAndKnob) {
    Slider slider;
    slider.setPosition(100, 100);
    slider.setSize(160.0f, 20.0f);
    slider.setValue(0.5f);
    env.frame([&](Renderer& r) { slider.draw(r); });
    EXPECT_TRUE(pixelIs(env, 98, 110, 25, 25, 25));    // frame
    EXPECT_TRUE(pixelIs(env, 120, 110, 128, 128, 128));  // filled half
    EXPECT_TRUE(pixelIs(env, 250, 110, 50, 50, 50));     // empty track
    // Knob: 10 wide at (160 - 10) * 0.5 + 100 = 175.
    EXPECT_TRUE(pixelIs(env, 175, 110, 200, 200, 200));
    // The knob covers 175 to 184, so 184 is its last pixel and 185 already shows the empty track.
    EXPECT_TRUE(pixelIs(env, 184, 110, 200, 200, 200));
    EXPECT_TRUE(pixelIs(env, 185, 110, 50, 50, 50));
}

TEST_F(Widgets, CheckBoxTogglesOnlyWhileHovered) {
    vorrak::GUI::CheckBox box("Hints", false);
    TextSize caption = env.renderer().measureText("Hints", 4, 0);
    // The square is as wide as the caption is high, so the caption's height counts once as height
    // and once as part of the width.
    EXPECT_EQ(box.getWidth(), caption.width + caption.height);
    EXPECT_EQ(box.getHeight(), caption.height);
    box.setPosition(0, 0);
    std::vector<bool> toggles;
    box.setOnToggle([&](bool on) { toggles.push_back(on); });

    // Not entered yet: a left click does nothing.
    EXPECT_FALSE(box.handleMouseButtonDown(SDL_BUTTON_LEFT, 2, 2));
    EXPECT_TRUE(box.handleMouseMotion(2, 2));  // motion inside is consumed
    EXPECT_TRUE(box.handleMouseMotion(3, 3));
    // Taking the sounds here also clears the hover sound, so the later check sees the clicks
    // alone.
    EXPECT_EQ(env.takeSounds(), hover);      // once per entry
    EXPECT_FALSE(box.handleMouseButtonDown(SDL_BUTTON_RIGHT, 2, 2));
    // The highlight set by the last motion decides, not the coordinates of the press. A caller
    // must therefore pass motions on, or clicks will be judged by an outdated state.
    EXPECT_TRUE(box.handleMouseButtonDown(SDL_BUTTON_LEFT, 500, 500));  // the position is not tested
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(box.handleMouseButtonDown(SDL_BUTTON_LEFT, 2, 2));
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_BUTTON, SOUND_BUTTON}));
    box.setChecked(true);
    // The count is still 2: setting the state from code does not call the toggle callback.
    EXPECT_EQ(toggles.size(), 2u);
    EXPECT_FALSE(box.handleMouseMotion(500, 500));
    EXPECT_FALSE(box.isHovered());
}

TEST_F(Widgets, CheckBoxDrawsItsStateAndDimsWhenDisabled) {
    vorrak::GUI::CheckBox box("Hints", true);
    box.setPosition(10, 10);
    box.handleMouseMotion(12, 12);
    // The middle of the square, which starts at 10 and has the height of the box as its side.
    int const inside = 10 + box.getHeight() / 2;
    // The caption stands 8 pixels right of the square, in the box's tint (its
    // brightest ink a little under it: no pixel of the small text is fully covered).
    TextSize const caption = env.renderer().measureText("Hints", 4, 0);
    // Searches only the caption's area, beginning after the square and its gap, so that the
    // coloured mark cannot be taken for the brightest ink.
    auto const brightestCaptionInk = [&] {
        int brightest = 0;
        for (int y = 10; y < 10 + caption.height; ++y)
            for (int x = 10 + box.getHeight() + 8; x < 10 + box.getHeight() + 8 + caption.width; ++x)
                brightest = std::max({brightest, int(env.pixel(x, y).r), int(env.pixel(x, y).g), int(env.pixel(x, y).b)});
        return brightest;
    };
    env.frame([&](Renderer& r) { box.draw(r); });
    EXPECT_TRUE(pixelIs(env, inside, inside, 0, 250, 0));
    EXPECT_NEAR(brightestCaptionInk(), 255, 6) << "hovered";
    box.handleMouseMotion(500, 500);
    env.frame([&](Renderer& r) { box.draw(r); });
    EXPECT_NEAR(brightestCaptionInk(), 200, 6) << "not hovered";
    box.setChecked(false);
    box.setEnabled(false);
    env.frame([&](Renderer& r) { box.draw(r); });
    // The box is unchecked by now, so the square shows blue where it showed green when checked.
    EXPECT_TRUE(pixelIs(env, inside, inside, 0, 0, 49));  // 250 tinted by 50/255
    EXPECT_NEAR(brightestCaptionInk(), 50, 6) << "disabled";
    EXPECT_FALSE(box.isHovered());
}

TEST_F(Widgets, ProgressBarClampsAndLeavesAMargin) {
    struct Case {
        float value, maximum;
        int filledUpTo;  // last filled x inside the bar, -1 for none
    };
    // The margin of 2 leaves 196 of the 200 pixels to fill, from x = 2 on. A value of 25 of 10 is
    // held to the full 196, ending at 197; 5 of 10 fills 98, ending at 99; a negative value fills
    // nothing.
    for (Case k : {Case{-5.0f, 10.0f, -1}, Case{25.0f, 10.0f, 197}, Case{5.0f, 10.0f, 99}}) {
        vorrak::GUI::ProgressBar bar(k.value, k.maximum, nullptr, {255, 215, 0});
        bar.setPosition(0, 0);
        bar.setSize(200.0f, 32.0f);
        env.frame([&](Renderer& r) { bar.draw(r); });
        EXPECT_TRUE(pixelIs(env, 1, 16, 64, 64, 64)) << k.value;  // the margin
        if (k.filledUpTo < 0) {
            EXPECT_TRUE(pixelIs(env, 3, 3, 64, 64, 64)) << k.value;
        } else {
            EXPECT_TRUE(pixelIs(env, 2, 3, 255, 215, 0)) << k.value;
            EXPECT_TRUE(pixelIs(env, k.filledUpTo, 3, 255, 215, 0)) << k.value;
            EXPECT_TRUE(pixelIs(env, k.filledUpTo + 1, 3, 64, 64, 64)) << k.value;
        }
    }
    // With a maximum of 0 there is no share to work out, and the bar draws nothing at all, not
    // even the grey of its box.
    vorrak::GUI::ProgressBar nothing(5.0f, 0.0f, nullptr, {255, 215, 0});
    nothing.setPosition(0, 0);
    env.frame([&](Renderer& r) { nothing.draw(r); });
    EXPECT_TRUE(pixelIs(env, 5, 5, 0, 0, 0));
}

TEST_F(Widgets, ProgressBarIconPushesTheBoxRight) {
    Texture* icon = ResourceManager::getTexture(ResourceManager::getTextureID("button.png"));
    vorrak::GUI::ProgressBar bar(10.0f, 10.0f, icon, {0, 0, 255});
    bar.setPosition(0, 0);
    // The width is that of the box alone. The 32 pixels of the icon and the gap of 4 come on top,
    // so the whole drawing is 136 wide.
    bar.setSize(100.0f, 32.0f);
    env.frame([&](Renderer& r) { bar.draw(r); });
    EXPECT_TRUE(pixelIs(env, 10, 10, 0, 0, 255));    // the white icon tinted with the bar colour
    EXPECT_TRUE(pixelIs(env, 33, 10, 0, 0, 0));      // the gap
    // Row 1 lies in the margin, so it shows the grey of the box even though this bar is full.
    EXPECT_TRUE(pixelIs(env, 36, 1, 64, 64, 64));    // the box from x + 36 ...
    EXPECT_TRUE(pixelIs(env, 135, 1, 64, 64, 64));   // ... to x + 136
    EXPECT_TRUE(pixelIs(env, 136, 1, 0, 0, 0));
}
