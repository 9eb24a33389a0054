// The first step of making a hero: one hot-seat player spends the trait points
// (or loads a template), then OK leads to the character generation screen.
// The player's last choice ("saves/player<seat>.lastused") is loaded at the
// start. The rules live in TraitChoice; this screen shows them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ability/spell_school.h"
#include "game/trait_template.h"
#include "gui/game_state.h"
#include "screens/new_hero.h"
#include "screens/trait_choice.h"

// Declares the screen that joins one TraitChoice, which holds the rules, to the widgets that show
// it. The public actions are the same ones the buttons trigger, so code can drive the screen
// without a mouse, and the getters expose the outcome. The private helpers each bring one part of
// the display up to date and are called after the choice has changed.
class Button;
class Image;
class Label;
class ScrollableComponentList;
class TraitButton;
class TraitDescriptionBox;
namespace vorrak::GUI {
class DropdownList;
}

class TraitSelectionScreen : public GameState {
public:
    TraitSelectionScreen(int numberOfPlayers, vorrak::screens::HeroesMade heroesMadeSoFar);
    ~TraitSelectionScreen() override;

    bool handleKeyDown(SDL_Keycode key) override;

    // Takes over a template's traits, portrait and gender, and its name while
    // this hero has none yet.
    void loadTemplate(vorrak::TraitTemplate const& loaded);
    void selectTrait(TraitID::Enum trait);
    // True while points are left after a pick; false also when nothing could be picked.
    bool selectRandomTrait();
    void fillRandomly();
    void clearTraits();
    // Sets the filter and renews both lists and the filter icon.
    void showTraitsOfType(uint8_t group);
    void clickTrait(TraitID::Enum trait);
    // Takes the shown name of a group; an unknown name selects all groups.
    void pickFilter(std::string const& option);
    void confirm();

    vorrak::TraitChoice const& getChoice() const { return choice; }
    // Its traits are those of the last loaded template; ask getChoice() for the current ones.
    vorrak::TraitTemplate const& getTemplate() const { return heroTemplate; }
    uint8_t getFilter() const { return filter; }
    // Throws std::out_of_range for an id that is not a player trait.
    std::shared_ptr<TraitButton> const& getTraitButton(TraitID::Enum trait) const { return traitButtons.at(trait); }
    std::shared_ptr<ScrollableComponentList> const& getAvailableList() const { return availableList; }
    std::shared_ptr<ScrollableComponentList> const& getChosenList() const { return chosenList; }
    std::shared_ptr<Label> const& getPointsLabel() const { return pointsLabel; }
    std::shared_ptr<Label> const& getTitle() const { return title; }
    std::shared_ptr<Button> const& getOkButton() const { return okButton; }
    std::shared_ptr<Button> const& getRandomizeButton() const { return randomizeButton; }
    std::shared_ptr<Button> const& getClearButton() const { return clearButton; }
    std::shared_ptr<Button> const& getLoadTemplateButton() const { return loadTemplateButton; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }
    std::shared_ptr<Button> const& getSchoolPreviewButton() const { return schoolPreviewButton; }
    // Empty until a trait that a spell school requires has been hovered; afterwards it keeps the
    // last school, even while the preview button is hidden.
    std::optional<vorrak::ability::SpellSchool> getPreviewSchool() const { return previewSchool; }
    std::shared_ptr<vorrak::GUI::DropdownList> const& getFilterList() const { return filterList; }

private:
    void refreshLists();
    void refreshChosenList();
    void refreshAvailableList();
    void showPoints();
    void syncLocks();
    void updateButtons();
    void hoverTrait(TraitID::Enum trait);

    int const numberOfPlayers;
    // Its size is the seat of the player now choosing, counted from 0.
    vorrak::screens::HeroesMade const heroesMade;
    vorrak::TraitChoice choice;
    // Shared with whichever list shows the button, so that removing it from a list does not
    // destroy it.
    std::array<std::shared_ptr<TraitButton>, TraitID::NR_OF_PLAYER_TRAITS> traitButtons;
    vorrak::TraitTemplate heroTemplate;
    // Kept here because the available list is rebuilt from it after a trait is given up.
    uint8_t filter = vorrak::TraitChoice::ALL_GROUPS;
    std::optional<vorrak::ability::SpellSchool> previewSchool;

    std::shared_ptr<Label> title;
    std::shared_ptr<Button> loadTemplateButton;
    std::shared_ptr<Image> filterIcon;
    std::shared_ptr<vorrak::GUI::DropdownList> filterList;
    std::shared_ptr<Label> pointsCaption;
    std::shared_ptr<Label> pointsLabel;
    std::shared_ptr<ScrollableComponentList> chosenList;
    std::shared_ptr<ScrollableComponentList> availableList;
    std::shared_ptr<TraitDescriptionBox> descriptionBox;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Button> randomizeButton;
    std::shared_ptr<Button> clearButton;
    std::shared_ptr<Button> schoolPreviewButton;
    std::shared_ptr<Button> okButton;
};
