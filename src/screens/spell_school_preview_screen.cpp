#include "screens/spell_school_preview_screen.h"

#include "ability/spell_profile.h"
#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/icon_label.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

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

    // The description of the hovered spell: its name, then its text, wrapped.
    int const boxX = w / 2;
    descriptionTitle = std::make_shared<Label>(std::string(), 5);
    descriptionTitle->setPosition(boxX, 40);
    addComponent(descriptionTitle);
    description = std::make_shared<Label>(std::string(), 4);
    description->setPosition(boxX, 80);
    description->setWrapWidth(w - boxX - 12);
    addComponent(description);

    spellList = std::make_shared<ScrollableComponentList>();
    spellList->setPosition(20, 20);
    spellList->setSize(300.0f, static_cast<float>(h - 120));
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const spell = static_cast<SpellID::Enum>(id);
        SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
        if (!profile || !(profile->getSchool() == school)) continue;
        spells.push_back(spell);
        auto button = std::make_shared<vorrak::GUI::IconLabel>(profile->getIcon(), profile->getName());
        button->setTextColour(school.getColour());
        button->setOnHover([this, spell] { describe(spell); });
        spellList->addComponent(button);
    }
    addComponent(spellList);

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_ESCAPE);
    backButton->setSize(200.0f, 50.0f);
    backButton->setPosition(20, h - 70);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

SpellSchoolPreviewScreen::~SpellSchoolPreviewScreen() = default;

void SpellSchoolPreviewScreen::describe(SpellID::Enum spell) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
    if (!profile) return;
    descriptionTitle->setText(profile->getName());
    description->setText(profile->getDescription());
    // Setting a text sizes the label to it unwrapped; wrap it at the box again.
    description->setWrapWidth(MouseCursor::getScreenWidth() - description->getX() - 12);
}

}  // namespace vorrak::GameStates
