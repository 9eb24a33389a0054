#include "screens/item_selection_screen.h"

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/player.h"
#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize titleFont = 5;
constexpr int margin = 20;
constexpr int buttonWidth = 200;
constexpr int buttonHeight = 50;
}  // namespace

SelectItemState::SelectItemState(Creatures::Player& chooser, std::string const& title,
                                 std::vector<std::shared_ptr<Item>> const& items, ability::SpellID::Enum chosenSpell,
                                 int effectPower)
    : GameState(true), player(chooser), spell(chosenSpell), power(effectPower) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto titleLabel = std::make_shared<Label>(title, titleFont);
    titleLabel->setWrapWidth(int(float(w) * 0.66f));
    titleLabel->setPosition(margin, margin);
    addComponent(titleLabel);

    selectButton = std::make_shared<Button>(StringID("[BUTTON_SELECT_ITEM]"), 0);
    selectButton->setSize(buttonWidth, buttonHeight);
    selectButton->setPosition(margin, h - buttonHeight - margin);
    selectButton->setEnabled(false);
    selectButton->setOnClick([this] { confirm(); });
    addComponent(selectButton);

    abortButton = std::make_shared<Button>(StringID("[BUTTON_ABORT]"), 0);
    abortButton->setSize(buttonWidth, buttonHeight);
    abortButton->setPosition(w - buttonWidth - margin, h - buttonHeight - margin);
    abortButton->setOnClick([this] { close(); });
    addComponent(abortButton);

    itemList = std::make_shared<ScrollableComponentList>();
    itemList->setSize(float(w) * 0.5f + 100.0f, float(h - 200));
    itemList->setPosition(titleLabel->getX(), titleLabel->getY() + titleLabel->getHeight() + margin);
    for (auto const& item : items) {
        if (!item) continue;
        auto button = std::make_shared<GUI::ItemButton>(item);
        button->setWidth(itemList->getWidth());
        std::weak_ptr<GUI::ItemButton> const self = button;
        button->setOnClick([this, self] {
            if (auto clicked = self.lock()) mark(clicked);
        });
        itemList->addComponent(button);
        itemButtons.push_back(button);
    }
    addComponent(itemList);
}

SelectItemState::~SelectItemState() = default;

void SelectItemState::mark(std::shared_ptr<GUI::ItemButton> const& button) {
    selectButton->setEnabled(true);
    selectedItem = button->getItem();
    for (auto const& each : itemButtons) each->setSelected(false);
    button->setSelected(true);
}

void SelectItemState::confirm() {
    if (!selectedItem) return;
    // Off the stack before the spell acts, so that a screen its effect opens
    // (mixing, enchanting) lands above the screen that opened this one.
    close();
    std::shared_ptr<Item> const item = selectedItem;
    if (power != 0) {
        auto const* profile = dynamic_cast<ability::ItemTargetSpell const*>(ability::SpellProfile::getSpellProfile(spell));
        if (profile && profile->effect) profile->effect(player, power, item);
        return;
    }
    // The play screen let go of the prepared spell when it opened this dialog;
    // prepared again with its source, the cast takes the source's power and
    // charges instead of the hero's mana.
    if (spellSource) player.prepareSpell(spell, spellSource);
    player.castSpell(spell, Position2D<short>{0, 0}, item);
}

}  // namespace vorrak::GameStates
