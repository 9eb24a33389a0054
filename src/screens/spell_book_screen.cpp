#include "screens/spell_book_screen.h"

#include <algorithm>

#include "ability/spell_profile.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;

namespace {

constexpr int TAB_SIDE = 32;
constexpr int TAB_GAP = 8;
constexpr int TABS_X = 300;
constexpr int TABS_Y = 20;

// The known spells in id order, optionally of one school only.
template <typename Keep>
std::vector<SpellID::Enum> knownSpells(vorrak::Creatures::PlayableCharacter const& character, Keep const& keep) {
    std::vector<SpellID::Enum> spells;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const spell = SpellID::Enum(id);
        SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
        if (profile && character.knowsSpell(spell) && keep(*profile)) spells.push_back(spell);
    }
    return spells;
}

std::shared_ptr<Button> tabButton(Texture* icon, vorrak::graphics::Colour const& background, std::string const& tooltip) {
    auto tab = std::make_shared<Button>(SDL_Keycode(0));
    tab->setImage(icon);
    tab->setBackground(background);
    tab->setTooltipText(tooltip);
    tab->setSize(float(TAB_SIDE), float(TAB_SIDE));
    return tab;
}

}  // namespace

SpellBookScreen::SpellBookScreen(vorrak::Creatures::PlayableCharacter& shown, std::vector<SpellID::Enum> newSpells)
    : GameState(true), character(&shown) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    bool const spellBook = newSpells.empty();
    // Its widgets are drawn again only when what they show changes: an idle
    // book's frames scale no picture again. Made once a widget stands still,
    // so the first frame costs no more than drawing it.
    setKeepOnlySteadyPictures(true);
    setKeepComponentPictures(true);

    auto title = std::make_shared<Label>(StringID(spellBook ? "[SCREEN_SPELLBOOK]" : "[SCREEN_NEW_SPELLS_LEARNED]"), 6);
    title->setPosition(4, 4);
    addComponent(title);

    descriptionBox = std::make_shared<SpellDescriptionBox>(shown);
    descriptionBox->setPosition(w / 2, 72);
    descriptionBox->setSize(float(w - w / 2 - 12), float(h) * 0.7f);
    addComponent(descriptionBox);

    spellList = std::make_shared<ScrollableComponentList>();
    spellList->setPosition(20, 52);
    spellList->setSize(300.0f, float(h) * 0.8f);
    if (spellBook) {
        showKnownSpells();
    } else {
        for (SpellID::Enum spell : newSpells) addSpell(spell, false);
    }
    addComponent(spellList);

    if (spellBook) {
        // One tab per school, in the order the schools first occur among the known spells.
        std::vector<SpellSchool> schools;
        for (SpellID::Enum spell : knownSpells(shown, [](SpellProfile const&) { return true; })) {
            SpellSchool const school = SpellProfile::getSpellProfile(spell)->getSchool();
            if (std::find(schools.begin(), schools.end(), school) == schools.end()) schools.push_back(school);
        }
        auto showAll = tabButton(traitDefinitions[TraitID::ELEMENTAL_MASTERY].getIcon(), {255, 255, 255},
                                 ResourceManager::getString(StringID("[BUTTON_CLEAR]")));
        showAll->setPosition(TABS_X, TABS_Y);
        showAll->setOnClick([this] { showKnownSpells(); });
        addComponent(showAll);
        int x = TABS_X + showAll->getWidth() + TAB_GAP;
        for (SpellSchool const school : schools) {
            auto tab = tabButton(school.getIcon(), school.getColour(), school.getName());
            tab->setPosition(x, TABS_Y);
            tab->setOnClick([this, school] { showSchoolSpells(school); });
            addComponent(tab);
            x += tab->getWidth() + TAB_GAP;
        }
    }

    // Only the constructor says so: a filter that finds nothing leaves the list empty.
    if (spellList->isEmpty()) spellList->addComponent(std::make_shared<Label>(StringID("[NO_SPELLS_KNOWN]"), 4));

    // The button that opened the book closes it, so it toggles the book.
    QuickbarButtons const quickbar = createQuickbarGUIComponents(true);
    quickbar.buttons[QuickbarButtons::SPELL_BOOK]->setCallback([this] {
        ResourceManager::playSound(SOUND_CLOTH_2);
        close();
    });

    // On short screens the list's scroll-down button, which hangs below the
    // list, would reach into the quick bar: the list ends higher there.
    int barTop = quickbar.quickBar->getY();
    for (auto const& button : quickbar.buttons) barTop = std::min(barTop, button->getY());
    int const arrow = spellList->getDownButton().getHeight();
    int const fitting = barTop - spellList->getY() - arrow - arrow / 2 - 4;
    if (fitting < spellList->getHeight()) spellList->setHeight(std::max(fitting, 0));
}

SpellBookScreen::~SpellBookScreen() = default;

void SpellBookScreen::addSpell(SpellID::Enum spell, bool castable) {
    auto button = std::make_shared<SpellButton>(spell);
    button->setOnLeftClick([spell] { MouseCursor::instance().toggleDraggedSpell(spell); });
    button->setOnRightClick([this, spell, castable] {
        MouseCursor& cursor = MouseCursor::instance();
        if (cursor.isDragging()) {
            cursor.setDraggedItem(nullptr);
            return;
        }
        if (!castable) return;
        // The book goes first, so a refusal is read over the play screen.
        vorrak::Creatures::PlayableCharacter* caster = character;
        close();
        caster->prepareSpell(spell, nullptr);
    });
    button->setOnHover([this, spell] { descriptionBox->setSpell(spell); });
    spellList->addComponent(button);
}

void SpellBookScreen::showKnownSpells() {
    spellList->removeAllComponents();
    for (SpellID::Enum spell : knownSpells(*character, [](SpellProfile const&) { return true; })) addSpell(spell, true);
}

void SpellBookScreen::showSchoolSpells(SpellSchool school) {
    spellList->removeAllComponents();
    auto const ofSchool = [school](SpellProfile const& profile) { return profile.getSchool() == school; };
    for (SpellID::Enum spell : knownSpells(*character, ofSchool)) addSpell(spell, true);
}
