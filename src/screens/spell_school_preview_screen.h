// Shows every spell of one spell school to a player who is choosing traits,
// before the trait that opens the school is taken. Hovering a spell describes
// it; Back (or Escape) returns to the trait selection.
#pragma once

#include <memory>
#include <vector>

#include "ability/spell_id.h"
#include "ability/spell_school.h"
#include "gui/game_state.h"

class Button;
class Label;
class ScrollableComponentList;
class SpellDescriptionBox;

namespace vorrak::GameStates {

class SpellSchoolPreviewScreen : public GameState {
public:
    explicit SpellSchoolPreviewScreen(vorrak::ability::SpellSchool const& school);
    ~SpellSchoolPreviewScreen() override;

    // The spells listed, in id order.
    std::vector<vorrak::ability::SpellID::Enum> const& getSpells() const { return spells; }
    std::shared_ptr<ScrollableComponentList> const& getSpellList() const { return spellList; }
    // Describes the hovered spell (school, duration, mana, target, text) for no caster.
    std::shared_ptr<SpellDescriptionBox> const& getDescription() const { return description; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }

private:
    void describe(vorrak::ability::SpellID::Enum spell);

    std::vector<vorrak::ability::SpellID::Enum> spells;
    std::shared_ptr<SpellDescriptionBox> description;
    std::shared_ptr<ScrollableComponentList> spellList;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
