// The spells of one playable character. As the spell book (no new spells given)
// it lists every spell the character knows, with a tab per spell school to
// filter them: a left click hangs a spell on the mouse cursor, to be dropped on
// a quick-bar slot, a right click closes the book and prepares the spell for
// casting, and hovering describes it. As the new-spells screen it lists exactly
// the spells just learned, in the order given, for reading only.
#pragma once

#include <memory>
#include <vector>

#include "ability/spell_id.h"
#include "ability/spell_school.h"
#include "gui/game_state.h"

class ScrollableComponentList;
class SpellDescriptionBox;

namespace vorrak::Creatures {
class PlayableCharacter;
}

class SpellBookScreen : public GameState {
public:
    // The character outlives the screen. An empty list of new spells makes the spell book.
    SpellBookScreen(vorrak::Creatures::PlayableCharacter& character,
                    std::vector<vorrak::ability::SpellID::Enum> newSpells);
    ~SpellBookScreen() override;

    // Appends a button for the spell; only a castable one is prepared by a right click.
    void addSpell(vorrak::ability::SpellID::Enum spell, bool castable);
    // Lists every known spell in id order.
    void showKnownSpells();
    // Lists the known spells of one school in id order.
    void showSchoolSpells(vorrak::ability::SpellSchool school);

    std::shared_ptr<SpellDescriptionBox> const& getDescriptionBox() const { return descriptionBox; }
    std::shared_ptr<ScrollableComponentList> const& getSpellList() const { return spellList; }

private:
    vorrak::Creatures::PlayableCharacter* character;
    std::shared_ptr<SpellDescriptionBox> descriptionBox;
    std::shared_ptr<ScrollableComponentList> spellList;
};
