// The writing of spell scrolls: every spell of the game but the special skills
// is offered, known or not. Clicking one shows what writing it costs in gold
// and mana and how likely it succeeds; each attempt pays both, and on success
// the hero gets a scroll of the spell. The screen stays open for more attempts.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <memory>

#include "ability/spell_id.h"
#include "gui/game_state.h"

class Button;
class Label;
class ScrollableComponentList;
class SpellDescriptionBox;

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::GameStates {

class ScribeScrollScreen : public GameState {
public:
    explicit ScribeScrollScreen(Creatures::Player& player);
    ~ScribeScrollScreen() override;

    // What writing a scroll of the spell costs, and the power the scroll casts with.
    static int goldCostOf(ability::SpellID::Enum spell);
    static int manaCostOf(ability::SpellID::Enum spell);
    static int scrollPowerOf(ability::SpellID::Enum spell);

    // One attempt at the selected spell (the craft button).
    void scribe(Creatures::Player& player);

    ability::SpellID::Enum getSelectedSpell() const { return selectedSpell; }
    std::shared_ptr<Button> const& getCraftButton() const { return craftButton; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }
    std::shared_ptr<Label> const& getGoldLabel() const { return goldLabel; }
    std::shared_ptr<Label> const& getManaLabel() const { return manaLabel; }
    std::shared_ptr<Label> const& getChanceLabel() const { return chanceLabel; }
    std::shared_ptr<ScrollableComponentList> const& getSpellList() const { return spellList; }

private:
    void select(Creatures::Player& player, ability::SpellID::Enum spell);

    ability::SpellID::Enum selectedSpell = ability::SpellID::Enum(0);
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Button> craftButton;
    std::shared_ptr<Label> chanceLabel;
    std::shared_ptr<Label> manaLabel;
    std::shared_ptr<Label> goldLabel;
    std::shared_ptr<SpellDescriptionBox> descriptionBox;
    std::shared_ptr<ScrollableComponentList> spellList;
};

}  // namespace vorrak::GameStates
