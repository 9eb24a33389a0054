/*
 * Builds the whole screen in its constructor: a header, then a walk down over the modifier numbers
 * that adds a title and a description for each one the level reports, and last the Back button.
 * The level is read during construction only and no reference to it is kept, so a later change to
 * it does not show here.
 */
#include "screens/level_modifiers_screen.h"

#include <fmt/format.h>

#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "world/level.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize headerFont = 6;
constexpr FontSize levelModifiersTitleFont = 5;
constexpr FontSize descriptionFont = 1;
constexpr int entryGap = 24;
}  // namespace

LevelModifiersScreen::LevelModifiersScreen(Level const& level) : GameState(true) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ResourceManager::playSound(SOUND_DARKNESS);

    auto header = std::make_shared<Label>(StringID("[HEADER_LEVEL_HAS_MODIFIERS]"), headerFont);
    header->centerOn(w / 2, 20, true);
    addComponent(header);

    // Plain labels downwards, in value order; no scrolling.
    int y = header->getY() + 2 * header->getHeight();
    // The number also indexes levelModifierNames, and the name found there forms both text keys:
    // FOO gives [LEVEL_MODIFIER_FOO] and [LEVEL_MODIFIER_FOO_DESCRIPTION]. A new modifier
    // therefore needs its name in that table and both texts.
    for (uint8_t modifier = 0; modifier < LevelModifier::COUNT; ++modifier) {
        if (!level.hasModifier(modifier)) continue;
        std::string_view const name = levelModifierNames[modifier];
        auto title = std::make_shared<Label>(
            ResourceManager::getString(StringID(fmt::format("[LEVEL_MODIFIER_{}]", name))), levelModifiersTitleFont);
        title->centerOn(w / 2, y, true);
        addComponent(title);
        auto description = std::make_shared<Label>(
            ResourceManager::getString(StringID(fmt::format("[LEVEL_MODIFIER_{}_DESCRIPTION]", name))), descriptionFont);
        description->centerOn(w / 2, y + title->getHeight(), true);
        addComponent(description);
        // A title 30 high over a description 16 high moves the next entry down by 30 + 16 + 24 =
        // 70.
        y += title->getHeight() + description->getHeight() + entryGap;
    }

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_SPACE);
    backButton->setSize(200, 50);
    backButton->setPosition(w - 200 - 40, h - 80);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

}  // namespace vorrak::GameStates
