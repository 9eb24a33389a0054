// The shaping of magic: the caster picks one spell of a given level from the
// schools that characters learn through traits (not the High school, not the
// spellsongs) and prepares it at once, known or not. Spells that need a crystal
// or may be cast only once per level are not offered.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "gui/game_state.h"

class ScrollableComponentList;
class SpellDescriptionBox;

namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::GameStates {

class ShapeMagicState : public GameState {
public:
    ShapeMagicState(std::string const& title, Creatures::PlayableCharacter& character, int level);
    ~ShapeMagicState() override;

    // The spells offered for a level, in the byte order of their translated names.
    static std::vector<ability::SpellID::Enum> offeredSpells(int level);

    // Appends one spell button with its two actions to the list.
    void addActivatableAbility(ability::SpellID::Enum spell);

    std::shared_ptr<ScrollableComponentList> const& getSpellList() const { return spellList; }
    std::shared_ptr<SpellDescriptionBox> const& getDescriptionBox() const { return descriptionBox; }

private:
    Creatures::PlayableCharacter* character;
    std::shared_ptr<SpellDescriptionBox> descriptionBox;
    std::shared_ptr<ScrollableComponentList> spellList;
};

}  // namespace vorrak::GameStates
