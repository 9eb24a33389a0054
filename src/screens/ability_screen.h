// The skills screen of one playable character: the abilities it can activate
// (sorted by their names in the current language), its traits and, for a
// player's hero, its lore perks, the lore gathered toward the next perk and the
// way to a pending perk choice. A left click hangs an ability on the cursor to
// be dropped on the quick bar, a right click closes the screen and prepares it.
//
// Built from the character each time it opens; built, given input and closed
// on the game thread under the frame lock, drawn on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "ability/spell_id.h"
#include "gui/game_state.h"

class Label;
class ScrollableComponentList;

namespace vorrak {
namespace Creatures {
class PlayableCharacter;
}
namespace GUI {
class LearnPerkButton;
class ProgressBar;
}
}  // namespace vorrak

namespace vorrak::GameStates {

class AbilityScreen : public GameState {
public:
    explicit AbilityScreen(Creatures::PlayableCharacter& character);
    ~AbilityScreen() override;

    // The floating description goes with every motion and comes back only over an ability.
    bool handleMouseMotion(int x, int y) override;

    // Appends one ability button to the list.
    void addActivatableAbility(ability::SpellID::Enum ability);

    // The abilities the character can activate, gathered by its kind, traits and
    // effects, not yet sorted.
    static std::vector<ability::SpellID::Enum> gatherAbilities(Creatures::PlayableCharacter const& character);

    std::shared_ptr<ScrollableComponentList> const& getAbilityList() const { return abilityList; }
    std::shared_ptr<ScrollableComponentList> const& getTraitList() const { return traitList; }
    // The abilities in list order.
    std::vector<ability::SpellID::Enum> const& getAbilities() const { return abilities; }
    // The lore section, present only for a player's hero (the button only with a choice pending).
    std::shared_ptr<ScrollableComponentList> const& getPerkList() const { return perkList; }
    std::shared_ptr<GUI::ProgressBar> const& getLoreBar() const { return loreBar; }
    std::shared_ptr<Label> const& getPendingLabel() const { return pendingLabel; }
    std::shared_ptr<GUI::LearnPerkButton> const& getChoosePerkButton() const { return choosePerkButton; }
    QuickbarButtons const& getQuickbarButtons() const { return quickbar; }

private:
    void showDescription(ability::SpellID::Enum ability);

    Creatures::PlayableCharacter* character;
    std::shared_ptr<ScrollableComponentList> abilityList;
    std::shared_ptr<ScrollableComponentList> traitList;
    std::vector<ability::SpellID::Enum> abilities;
    std::shared_ptr<ScrollableComponentList> perkList;
    std::shared_ptr<GUI::ProgressBar> loreBar;
    std::shared_ptr<Label> pendingLabel;
    std::shared_ptr<GUI::LearnPerkButton> choosePerkButton;
    QuickbarButtons quickbar;
    // Where the pointer was last seen over the screen; the description hangs beside it.
    int pointerX = 0;
    int pointerY = 0;
};

}  // namespace vorrak::GameStates
