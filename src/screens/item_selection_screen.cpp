#include "screens/item_selection_screen.h"

#include <algorithm>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/player.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "screens/item_choice_face.h"
#include "screens/pack_hold.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize itemSelectionTitleFont = 5;
}  // namespace

SelectItemState::SelectItemState(Creatures::Player& chooser, std::string const& title,
                                 std::vector<std::shared_ptr<Item>> const& items, ability::SpellID::Enum chosenSpell,
                                 int effectPower)
    : GameState(true), player(chooser), spell(chosenSpell), power(effectPower) {
    ItemChoice choice;
    choice.title = std::make_shared<Label>(title, itemSelectionTitleFont);
    choice.title->setWrapWidth(int(float(MouseCursor::getScreenWidth()) * 0.66f));
    choice.confirmText = StringID("[BUTTON_SELECT_ITEM]");
    choice.onConfirm = [this] { confirm(); };
    choice.listWidth = float(MouseCursor::getScreenWidth()) * 0.5f + 100.0f;
    choice.items = items;
    choice.onMark = [this](std::shared_ptr<Item> const& item) { selectedItem = item; };
    // What the backpack held when the dialog opened must still be there when it
    // is chosen; conjured weapons were never the pack's and stay.
    std::vector<std::shared_ptr<Item>> fromPack;
    for (auto const& item : items)
        if (packHolds(player.getInventory(), item)) fromPack.push_back(item);
    choice.held = [this, fromPack](std::shared_ptr<Item> const& item) {
        return std::find(fromPack.begin(), fromPack.end(), item) == fromPack.end() ||
               packHolds(player.getInventory(), item);
    };
    choiceFace = addItemChoice(*this, choice, itemButtons);
    selectButton = choiceFace.confirmButton;
    abortButton = choiceFace.abortButton;
    itemList = choiceFace.list;
}

SelectItemState::~SelectItemState() = default;

void SelectItemState::update() {
    if (!choiceFace.followPack()) updateChangedNothing();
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
