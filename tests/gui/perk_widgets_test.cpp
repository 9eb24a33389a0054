// The perk widgets: fade-in, colours by kind and hover, the stars, the shimmer, clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "creatures/attribute_table.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "gui/perk_widgets.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::GUI::LearnPerkButton;
using vorrak::GUI::PerkIcon;
using vorrak::graphics::Colour;
using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;

namespace {

class PerkWidgets : public ::testing::Test {
protected:
    PerkWidgets() { initializeAttributes(); }
    FakeClock clock;
    GuiEnvironment env;
};

TEST_F(PerkWidgets, ButtonFadesInOverTwoSeconds) {
    LearnPerkButton button(PerkID::HARVEST);
    EXPECT_EQ(button.getFadeAlpha(), 0);
    clock.advanceMilliseconds(1000);
    EXPECT_NEAR(button.getFadeAlpha(), 127, 1);
    clock.advanceMilliseconds(500);
    EXPECT_EQ(button.getFadeAlpha(), 191);
    clock.advanceMilliseconds(499);
    EXPECT_EQ(button.getFadeAlpha(), 254);
    clock.advanceMilliseconds(2);
    EXPECT_EQ(button.getFadeAlpha(), 255);
    EXPECT_EQ(button.getWidth(), 64);
    EXPECT_EQ(button.getTooltipText().rfind("==", 0), 0u);
}

TEST_F(PerkWidgets, ColoursFollowTheKindAndTheHover) {
    LearnPerkButton nature(PerkID::BOTANIC_LORE);
    EXPECT_EQ(nature.getFaceColour(), Colour(0, 100, 0));
    nature.handleMouseMotion(1, 1);
    EXPECT_EQ(nature.getFaceColour(), Colour(50, 150, 50));
    LearnPerkButton choose(std::nullopt);
    choose.handleMouseMotion(1, 1);
    EXPECT_EQ(choose.getFaceColour(), Colour(255, 255, 50));
    EXPECT_FALSE(choose.hasTooltipText());
    EXPECT_EQ(vorrak::GUI::getPerkType(PerkID::ELEMENTAL_ATTUNEMENT), 0);
    EXPECT_EQ(vorrak::GUI::getPerkType(PerkID::FORAGING), 1);
    EXPECT_EQ(vorrak::GUI::getPerkType(PerkID::ELVEN_COOKING), 2);
    EXPECT_EQ(vorrak::GUI::getPerkType(PerkID::BURIAL_RITUALS), 3);

    PerkIcon icon(PerkID::THEOLOGY);
    EXPECT_EQ(icon.getWidth(), 48);
    EXPECT_EQ(icon.getFaceColour(), Colour(150, 150, 150));
    icon.handleMouseMotion(1, 1);
    EXPECT_EQ(icon.getFaceColour(), Colour(200, 200, 200));
    EXPECT_FALSE(icon.handleMouseButtonDown(SDL_BUTTON_LEFT, 1, 1));
}

// The icon's frame is its face lifted once more, and the name beside it is in
// the face's colour, hovered or not (the perk's picture is missing here, so the
// face shows bare).
TEST_F(PerkWidgets, IconDrawsFrameFaceAndNameInTheKindsColours) {
    PerkIcon icon(PerkID::THEOLOGY);
    icon.setPosition(100, 100);
    auto brightestRightOf = [&] {
        int brightest = 0;
        for (int y = 100; y < 148; ++y)
            for (int x = 156; x < 400; ++x) brightest = std::max<int>(brightest, env.pixel(x, y).r);
        return brightest;
    };
    auto isGrey = [](SDL_Color c, int v) { return c.r == v && c.g == v && c.b == v; };
    struct Case { bool hovered; int face; int frame; } const cases[] = {{false, 150, 200}, {true, 200, 250}};
    for (auto const& c : cases) {
        icon.handleMouseMotion(c.hovered ? 110 : 0, c.hovered ? 110 : 0);
        env.frame([&](Renderer& r) { icon.draw(r); });
        EXPECT_TRUE(isGrey(env.pixel(100, 100), c.frame)) << c.hovered;
        EXPECT_TRUE(isGrey(env.pixel(101, 140), c.frame)) << c.hovered;
        EXPECT_TRUE(isGrey(env.pixel(102, 102), c.face)) << c.hovered;
        EXPECT_TRUE(isGrey(env.pixel(145, 145), c.face)) << c.hovered;
        EXPECT_TRUE(isGrey(env.pixel(148, 148), 0)) << "nothing past the bounds but the name";
        EXPECT_EQ(brightestRightOf(), c.face) << c.hovered;
    }
}

// The button's frame is its face lifted once more, the title below it is in the
// face's colour, and all three fade in together.
TEST_F(PerkWidgets, ButtonDrawsFrameFaceAndTitleInTheKindsColoursAsItFadesIn) {
    LearnPerkButton button(PerkID::BOTANIC_LORE);
    button.setPosition(100, 100);
    button.handleMouseMotion(110, 110);
    // Blending at alpha 127 rounds by a little.
    auto near = [](SDL_Color c, int r, int g, int b) {
        return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
    };
    auto brightestBelow = [&] {
        SDL_Color brightest{0, 0, 0, 0};
        for (int y = 170; y < 220; ++y)
            for (int x = 60; x < 250; ++x) {
                SDL_Color const p = env.pixel(x, y);
                if (p.g > brightest.g) brightest = p;
            }
        return brightest;
    };
    clock.advanceMilliseconds(1000);  // half faded in: the frame at alpha 127 over black, the face over the frame
    env.frame([&](Renderer& r) { button.draw(r); });
    EXPECT_TRUE(near(env.pixel(96, 96), 50, 100, 50));
    EXPECT_TRUE(near(env.pixel(110, 110), 50, 125, 50));
    clock.advanceMilliseconds(1001);
    env.frame([&](Renderer& r) { button.draw(r); });
    EXPECT_TRUE(near(env.pixel(96, 96), 100, 200, 100));
    EXPECT_TRUE(near(env.pixel(168, 168), 100, 200, 100));
    EXPECT_TRUE(near(env.pixel(169, 169), 0, 0, 0));
    EXPECT_TRUE(near(env.pixel(110, 110), 50, 150, 50));
    EXPECT_TRUE(near(env.pixel(163, 163), 50, 150, 50));
    // The glyphs' brightest pixels, short of full cover by a little.
    SDL_Color const title = brightestBelow();
    EXPECT_NEAR(title.g, 150, 3);
    EXPECT_NEAR(title.r, 50, 3);
}

// The perk's own picture lies over the button's face as a black silhouette;
// the frame around it keeps its colour.
TEST_F(PerkWidgets, ButtonShowsThePerksPictureInBlackOverItsFace) {
    vorrak::testing::writePicture(env.folder() / "graphics" / "perks" / "PERK_BOTANIC_LORE.png", {255, 255, 255});
    LearnPerkButton button(PerkID::BOTANIC_LORE);
    button.setPosition(100, 100);
    clock.advanceMilliseconds(2001);  // faded in
    env.frame([&](Renderer& r) { button.draw(r); });
    for (auto [x, y] : {std::pair{101, 101}, {130, 130}, {163, 163}}) {
        SDL_Color const face = env.pixel(x, y);
        EXPECT_TRUE(face.r == 0 && face.g == 0 && face.b == 0) << x << "," << y;
    }
    SDL_Color const frame = env.pixel(96, 96);
    EXPECT_GT(frame.g, 100);

    // So does the icon's, inside its frame.
    vorrak::testing::writePicture(env.folder() / "graphics" / "perks" / "PERK_THEOLOGY.png", {255, 255, 255});
    PerkIcon icon(PerkID::THEOLOGY);
    icon.setPosition(300, 100);
    env.frame([&](Renderer& r) { icon.draw(r); });
    for (auto [x, y] : {std::pair{302, 102}, {324, 124}, {345, 145}}) {
        SDL_Color const face = env.pixel(x, y);
        EXPECT_TRUE(face.r == 0 && face.g == 0 && face.b == 0) << x << "," << y;
    }
    EXPECT_EQ(env.pixel(300, 100).g, 200) << "the frame";
}

TEST_F(PerkWidgets, StarsSpringFromTheCentreWhileThePointerRests) {
    vorrak::testing::writePicture(env.folder() / "graphics" / "particles" / "star.png", {255, 255, 255});
    LearnPerkButton button(PerkID::WANDLORE);
    button.setPosition(100, 100);
    button.handleMouseMotion(120, 120);
    auto const gameSequence = globalRandom.state();
    // The first step sees the whole life of the button as its time: a star made then is gone at once.
    env.frame([&](Renderer& r) { button.draw(r); });
    EXPECT_TRUE(button.getStars().empty());
    int made = 0;
    for (int frame = 0; frame < 60; ++frame) {  // about one second at 16 ms
        clock.advanceMilliseconds(16);
        size_t const before = button.getStars().size();
        env.frame([&](Renderer& r) { button.draw(r); });
        if (button.getStars().size() > before) {
            ++made;
            auto const& star = button.getStars().back();
            EXPECT_NEAR(star.size, 16.0f + 0.6f * 0.016f, 0.002f) << "a quarter of the button, grown for one frame";
            EXPECT_NEAR(star.alpha, 194, 3);  // d is 16 give or take the half pixel of its first drift
            // Drawn in yellow over the red face.
            EXPECT_GT(env.pixel(int(star.x + star.size / 2), int(star.y + star.size / 2)).g, 150);
        }
    }
    EXPECT_GE(made, 8);
    EXPECT_LE(made, 10);
    for (auto const& star : button.getStars()) EXPECT_GT(star.alpha, 0);
    // After the pointer leaves, the stars drift out and no new ones come.
    button.handleMouseMotion(0, 0);
    for (int frame = 0; frame < 200; ++frame) {
        clock.advanceMilliseconds(16);
        env.frame([&](Renderer& r) { button.draw(r); });
    }
    EXPECT_TRUE(button.getStars().empty());
    // The stars draw from the button's own generator, never from the game's.
    EXPECT_EQ(globalRandom.state(), gameSequence);
}

// The shimmer plays as the pointer enters the button, not on each motion while
// it stays there (the throttle's 100 ms long past), nor as it leaves; entering
// again plays it again, but not within 100 ms of the last.
TEST_F(PerkWidgets, TheShimmerPlaysOnEnteringNotWhileThePointerStays) {
    std::filesystem::path const sounds = env.folder() / "sounds";
    std::filesystem::create_directories((sounds / getSoundFileName(SOUND_SHIMMER)).parent_path());
    std::filesystem::copy_file(sounds / getSoundFileName(SOUND_MOUSEOVER), sounds / getSoundFileName(SOUND_SHIMMER),
                               std::filesystem::copy_options::overwrite_existing);
    LearnPerkButton button(PerkID::MINING);
    env.takeSounds();
    std::vector<SoundID> const once{SOUND_SHIMMER}, none;
    struct Step {
        char const* what;
        int x, y;
        int64_t afterMs;
        std::vector<SoundID> heard;
    };
    Step const steps[] = {
        {"entering", 5, 5, 0, once},
        {"resting inside", 6, 6, 300, none},
        {"moving inside", 40, 30, 300, none},
        {"leaving", 500, 5, 300, none},
        {"entering again", 10, 10, 300, once},
        {"out and in within 100 ms", 500, 5, 20, none},
        {"back in", 10, 10, 20, none},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        clock.advanceMilliseconds(step.afterMs);
        EXPECT_FALSE(button.handleMouseMotion(step.x, step.y));
        EXPECT_EQ(env.takeSounds(), step.heard);
    }
}

TEST_F(PerkWidgets, AnyButtonCallsTheActionInside) {
    LearnPerkButton button(PerkID::MINING);
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 5, 5));  // no action yet
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_RIGHT, 5, 5));
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 500, 5));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
