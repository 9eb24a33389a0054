/*
 * Lists the spells of one school as buttons that only describe themselves when hovered, next to a
 * description box and a back button. The constructor does nearly all the work in one pass over the
 * spell ids, filling the id list and the button list together so that both hold the same spells in
 * the same order.
 */
#include "screens/spell_school_preview_screen.h"

#include "ability/spell_profile.h"
#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"

namespace vorrak::GameStates {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

SpellSchoolPreviewScreen::SpellSchoolPreviewScreen(vorrak::ability::SpellSchool const& school) : GameState(false) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(school.getName(), 6);
    title->setColour(school.getColour());
    title->setPosition(4, 4);
    addComponent(title);

    // The description box of the hovered spell; with no caster it shows what
    // every hero would see: school, duration, base mana cost, target and text.
    description = std::make_shared<SpellDescriptionBox>(std::shared_ptr<vorrak::Creatures::PlayableCharacter>());
    // The box takes the right half less a 12 pixel margin: at a width of 801 it starts at 400 and
    // is 389 wide.
    int const boxX = w / 2;
    description->setPosition(boxX, 40);
    description->setSize(static_cast<float>(w - boxX - 12), static_cast<float>(h) * 0.7f);
    addComponent(description);

    spellList = std::make_shared<ScrollableComponentList>();
    spellList->setPosition(20, 20);
    spellList->setSize(300.0f, static_cast<float>(h - 120));
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const spell = static_cast<SpellID::Enum>(id);
        SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
        // The null test has to come first, because the school is read through the profile pointer.
        if (!profile || !(profile->getSchool() == school)) continue;
        spells.push_back(spell);
        auto button = std::make_shared<SpellButton>(spell);
        button->setOnHover([this, spell] { describe(spell); });
        spellList->addComponent(button);
    }
    addComponent(spellList);

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_ESCAPE);
    backButton->setSize(200.0f, 50.0f);
    // The list ends at h - 100, so 30 pixels stay free above the button and, with its height of
    // 50, 20 below it.
    backButton->setPosition(20, h - 70);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

SpellSchoolPreviewScreen::~SpellSchoolPreviewScreen() = default;

void SpellSchoolPreviewScreen::describe(SpellID::Enum spell) { description->setSpell(spell); }

}  // namespace vorrak::GameStates
