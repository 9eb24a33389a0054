// The trait row and the trait description box: colours by state, the lock list
// and its tooltip, hover and click rules, and what the box draws.
#include <gtest/gtest.h>

#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/trait_button.h"
#include "gui_environment.h"

using vorrak::graphics::Colour;
using vorrak::testing::GuiEnvironment;

namespace {

class TraitWidgets : public ::testing::Test {
protected:
    TraitWidgets() { initializeTraits(); }
    GuiEnvironment env;
};

TEST_F(TraitWidgets, ButtonColourFollowsLockHoverAndActivity) {
    auto box = std::make_shared<TraitDescriptionBox>();
    TraitButton button(TraitID::WEAK, box);
    EXPECT_EQ(button.getWidth(), 250);
    EXPECT_EQ(button.getHeight(), 32);
    EXPECT_EQ(button.getFontSize(), 0);  // an 800-wide screen shows names at full size; only narrower ones shrink them
    EXPECT_FALSE(button.hasTooltipText());  // the box describes it instead
    EXPECT_EQ(button.getDrawnColour(), *getTraitTypeColour(TraitType::FLAW));

    button.addLockingTrait(TraitID::STRONG);
    EXPECT_EQ(button.getDrawnColour(), Colour(40, 40, 40));
    button.handleMouseMotion(5, 5);
    EXPECT_EQ(button.getDrawnColour(), Colour(100, 100, 100));  // brightened, at least 100
    button.setEnabled(false);
    EXPECT_EQ(button.getDrawnColour(), Colour(80, 80, 80));  // inactive wins, even while hovered
}

TEST_F(TraitWidgets, LockTooltipNamesTheNewestFirstAndRemovalTakesAllEntries) {
    auto box = std::make_shared<TraitDescriptionBox>();
    TraitButton button(TraitID::STRONG, box);
    button.addLockingTrait(TraitID::WEAK);
    button.addLockingTrait(TraitID::CLUMSY);
    button.addLockingTrait(TraitID::WEAK);
    int hovers = 0;
    button.setOnHover([&] { ++hovers; });
    button.handleMouseMotion(1, 1);
    button.handleMouseMotion(2, 2);  // still inside: no second hover
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(box->getTrait(), TraitID::STRONG);
    std::string const weak = traitDefinitions[TraitID::WEAK].getName();
    std::string const clumsy = traitDefinitions[TraitID::CLUMSY].getName();
    EXPECT_EQ(button.getTooltipText(),
              ResourceManager::getString(StringID("[LOCKED_BY_TRAITS]")) + "\n" + weak + "\n" + clumsy + "\n" + weak + "\n");
    button.handleMouseMotion(500, 500);
    button.handleMouseMotion(1, 1);
    EXPECT_EQ(hovers, 2);

    button.removeLockingTrait(TraitID::WEAK);
    EXPECT_TRUE(button.isLocked());
    EXPECT_TRUE(button.hasTooltipText());  // left alone while the list is not empty
    button.removeLockingTrait(TraitID::CLUMSY);
    EXPECT_FALSE(button.isLocked());
    EXPECT_FALSE(button.hasTooltipText());
}

TEST_F(TraitWidgets, OnlyAHoveredLeftClickReachesTheOwner) {
    TraitButton button(TraitID::AGILE, nullptr);
    EXPECT_EQ(button.getTooltipText(), traitDefinitions[TraitID::AGILE].getDescription());
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 1, 1));  // not hovered yet
    button.handleMouseMotion(1, 1);
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_RIGHT, 1, 1));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 1, 1));
    EXPECT_EQ(clicks, 1);
    button.clearLockingTraits();
    EXPECT_FALSE(button.hasTooltipText());  // its description tooltip goes with the list
}

TEST_F(TraitWidgets, DescriptionBoxDrawsNothingUntilGivenATrait) {
    TraitDescriptionBox box;
    box.setPosition(10, 10);
    box.setSize(400.0f, 200.0f);
    auto lit = [&] {
        int count = 0;
        for (int y = 10; y < 210; y += 2)
            for (int x = 10; x < 410; x += 2) {
                SDL_Color p = env.pixel(x, y);
                if (p.r || p.g || p.b) ++count;
            }
        return count;
    };
    env.frame([&](Renderer& r) { box.draw(r); });
    EXPECT_EQ(lit(), 0);
    box.setTrait(TraitID::WEAK);
    env.frame([&](Renderer& r) { box.draw(r); });
    EXPECT_GT(lit(), 0);
    // The name and the cost ("-2 CP") in the flaw colour.
    Colour const grey = *getTraitTypeColour(TraitType::FLAW);
    bool foundGrey = false;
    for (int y = 10; y < 70 && !foundGrey; ++y)
        for (int x = 10; x < 200 && !foundGrey; ++x) {
            SDL_Color p = env.pixel(x, y);
            foundGrey = p.r == grey.r && p.g == grey.g && p.b == grey.b;
        }
    EXPECT_TRUE(foundGrey);
}

}  // namespace
