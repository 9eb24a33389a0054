/*
 * Picks the spells of one level that the shaping rules allow and lists them as buttons beside a
 * description box. The constructor makes the box and the list before it adds any button, because
 * each button's hover action captures the box and each button goes into the list. Hovering sends a
 * spell to the box, while a left click closes the screen and has the caster prepare the spell. The
 * caster is kept as a plain pointer, so it must outlive the screen.
 */
#include "screens/shape_magic_screen.h"

#include <algorithm>
#include <utility>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/playable_character.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"

namespace vorrak::GameStates {

namespace {

using ability::SpellID;
using ability::SpellProfile;
using ability::SpellSchool;

constexpr FontSize shapeMagicTitleFont = 6;
// The school value of spells that no trait teaches.
constexpr TraitID::Enum NO_TRAIT = TraitID::NR_OF_PLAYER_TRAITS;

// The level must match exactly: a request for level 3 leaves out level 2 spells as well as level 4
// ones.
bool offered(SpellProfile const& profile, int level) {
    SpellSchool const& school = profile.getSchool();
    return school.getRequiredTrait() != NO_TRAIT && school != SpellSchool::SPELLSONGS &&
           school != SpellSchool::HIGH_MAGIC && profile.getLevel() == level && !profile.isOncePerLevel() &&
           !profile.requiresCrystal();
}

}  // namespace

std::vector<SpellID::Enum> ShapeMagicState::offeredSpells(int level) {
    std::vector<std::pair<std::string, SpellID::Enum>> named;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        // Ids without a profile are skipped. Ids are gathered in rising order and the sort below
        // is stable, so spells with equal names stay in id order.
        if (profile && offered(*profile, level)) named.emplace_back(profile->getName(), SpellID::Enum(id));
    }
    // Byte order of the names; a name that begins another comes first.
    std::stable_sort(named.begin(), named.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<SpellID::Enum> spells;
    for (auto const& entry : named) spells.push_back(entry.second);
    return spells;
}

ShapeMagicState::ShapeMagicState(std::string const& title, Creatures::PlayableCharacter& caster, int level)
    : GameState(true), character(&caster) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto titleLabel = std::make_shared<Label>(title, shapeMagicTitleFont);
    titleLabel->setPosition(4, 4);
    addComponent(titleLabel);

    descriptionBox = std::make_shared<SpellDescriptionBox>(caster);
    descriptionBox->setPosition(w / 2, 40);
    // As wide as the screen allows, short of the close button in the corner.
    int descriptionWidth = w - descriptionBox->getX() - 12;
    // Without a close button the 12 pixel margin stands. On a screen 1024 wide the box starts at
    // 512 and gets 500 pixels; a close button at x 980 cuts that to 460.
    if (auto const& closing = getCloseButton())
        descriptionWidth = std::min(descriptionWidth, closing->getX() - descriptionBox->getX() - 8);
    descriptionBox->setSize(float(descriptionWidth), float(h) * 0.7f);
    addComponent(descriptionBox);

    spellList = std::make_shared<ScrollableComponentList>();
    spellList->setSize(300.0f, float(h - 80));
    spellList->setPosition(20, 20);
    addComponent(spellList);

    for (SpellID::Enum spell : offeredSpells(level)) addActivatableAbility(spell);
}

ShapeMagicState::~ShapeMagicState() = default;

void ShapeMagicState::addActivatableAbility(SpellID::Enum spell) {
    auto button = std::make_shared<SpellButton>(spell);
    button->setOnLeftClick([this, spell] {
        MouseCursor& cursor = MouseCursor::instance();
        // A click while something hangs on the pointer only lets it go.
        if (cursor.isDragging()) {
            cursor.setDraggedItem(nullptr);
            return;
        }
        close();
        character->prepareSpell(spell, nullptr);
    });
    // A weak pointer lets the hover action use the box without keeping it alive; once the box is
    // gone, lock() yields null and hovering does nothing.
    std::weak_ptr<SpellDescriptionBox> const box = descriptionBox;
    button->setOnHover([box, spell] {
        if (auto shown = box.lock()) shown->setSpell(spell);
    });
    spellList->addComponent(button);
}

}  // namespace vorrak::GameStates
