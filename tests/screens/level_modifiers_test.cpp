// The level modifiers screen: one title and description per modifier in value
// order, whatever order they were set in, and Space or Escape dismisses it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../gui/gui_environment.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/gui_component.h"
#include "gui/label.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/level_modifiers_screen.h"
#include "screens/main_menu_state.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

using vorrak::GameStates::LevelModifiersScreen;

namespace {

using vorrak::testing::labelTexts;
using vorrak::testing::text;

TEST(LevelModifiers, ShowsEachModifierInValueOrder) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 3);
    level.addModifier(LevelModifier::MANA_VOID);
    level.addModifier(LevelModifier::AMBUSHES);
    level.addModifier(LevelModifier::MAGICAL_DARKNESS);
    env.takeSounds();
    LevelModifiersScreen screen(level);
    // Its opening is heard once: the darkness sound.
    EXPECT_EQ(env.takeSounds(), std::vector<SoundID>{SOUND_DARKNESS});
    EXPECT_EQ(labelTexts(screen),
              (std::vector<std::string>{
                  text("[HEADER_LEVEL_HAS_MODIFIERS]"), text("[LEVEL_MODIFIER_MAGICAL_DARKNESS]"),
                  text("[LEVEL_MODIFIER_MAGICAL_DARKNESS_DESCRIPTION]"), text("[LEVEL_MODIFIER_AMBUSHES]"),
                  text("[LEVEL_MODIFIER_AMBUSHES_DESCRIPTION]"), text("[LEVEL_MODIFIER_MANA_VOID]"),
                  text("[LEVEL_MODIFIER_MANA_VOID_DESCRIPTION]")}));
    EXPECT_NE(text("[LEVEL_MODIFIER_MANA_VOID]"), "[LEVEL_MODIFIER_MANA_VOID]");
    // Each entry lies below the one before it.
    auto const components = screen.getComponents();
    int lastTop = -1;
    for (auto const& component : components) {
        if (!dynamic_cast<Label const*>(component.get())) continue;
        EXPECT_GT(component->getY(), lastTop);
        lastTop = component->getY();
    }
    // The header at the top; the first title two header heights under its top;
    // each description right under its title; 24 pixels between entries.
    std::vector<GUIComponent const*> labels;
    for (auto const& component : components)
        if (dynamic_cast<Label const*>(component.get())) labels.push_back(component.get());
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[0]->getY(), 20);
    int top = labels[0]->getY() + 2 * labels[0]->getHeight();
    for (size_t i = 1; i + 1 < labels.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->getY(), top);
        EXPECT_EQ(labels[i + 1]->getY(), top + labels[i]->getHeight());
        top += labels[i]->getHeight() + labels[i + 1]->getHeight() + 24;
    }
    EXPECT_EQ(screen.getBackButton().getX(), 1024 - 240);
    EXPECT_EQ(screen.getBackButton().getY(), 768 - 80);

    // Only what the level has: neither the first value nor the last shows on a level without them.
    Level other(2, vorrak::dungeon::MAZEHOLD, 20, 3);
    other.addModifier(LevelModifier::SECRET_DOORS);
    other.addModifier(LevelModifier::FIERCE_TRAPS);
    LevelModifiersScreen second(other);
    EXPECT_EQ(labelTexts(second),
              (std::vector<std::string>{
                  text("[HEADER_LEVEL_HAS_MODIFIERS]"), text("[LEVEL_MODIFIER_FIERCE_TRAPS]"),
                  text("[LEVEL_MODIFIER_FIERCE_TRAPS_DESCRIPTION]"), text("[LEVEL_MODIFIER_SECRET_DOORS]"),
                  text("[LEVEL_MODIFIER_SECRET_DOORS_DESCRIPTION]")}));
}

// No rule gives the secret-doors modifier an effect: a level that has it
// gets its doors as any other level does. So its text promises nothing more:
// it speaks of the secret doors any level may hold, not of more of them.
TEST(LevelModifiers, TheSecretDoorsTextPromisesNoMoreDoorsThanTheGamePlaces) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    std::string const title = text("[LEVEL_MODIFIER_SECRET_DOORS]");
    std::string description = text("[LEVEL_MODIFIER_SECRET_DOORS_DESCRIPTION]");
    ASSERT_NE(description, "[LEVEL_MODIFIER_SECRET_DOORS_DESCRIPTION]");
    for (char& c : description) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char const* promise : {"many", "more", "most", "every", "all ", "full of", "lots", "often", "hidden behind"})
        EXPECT_EQ(description.find(promise), std::string::npos) << title << ": " << description;
}

TEST(LevelModifiers, SpaceDismissesIt) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    TileKind::initializeTiles();
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 3);
    level.addModifier(LevelModifier::SECRET_DOORS);
    auto beneath = std::make_shared<MainMenuState>();
    gameEngine->setState(beneath);
    gameEngine->pushState(std::make_shared<LevelModifiersScreen>(level));
    vorrak::testing::InputThread input;
    EXPECT_TRUE(vorrak::testing::pressUntil(SDLK_SPACE, [&] { return gameEngine->getCurrentState() == beneath; }));
}

}  // namespace
