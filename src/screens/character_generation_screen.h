// The last step of making one hero: portrait, gender and name, the chosen
// traits, saving the plan as a template, and the confirmation that either opens
// the next player's trait selection or starts the game.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/trait_template.h"
#include "gui/game_state.h"
#include "screens/new_hero.h"
#include "screens/starting_kit.h"

class AttributeLabel;
class Button;
class Image;
class Label;
class ScrollableComponentList;
namespace vorrak::GUI {
class TextInputField;
}
namespace vorrak::Creatures {
class Player;
}

namespace vorrak::GameStates {

class CharacterGenerationScreen : public GameState {
public:
    // Portraits 0 to 12 for each gender.
    static constexpr uint8_t LAST_PORTRAIT = 12;

    CharacterGenerationScreen(TraitList const& traits, std::string const& name, bool female, unsigned char portrait,
                              unsigned long long numberOfPlayers, vorrak::screens::HeroesMade heroesMadeSoFar);
    ~CharacterGenerationScreen() override;

    // Writes "saves/<fileName>" holding the hero as it stands. A file name that
    // could leave "saves" is refused with a warning and nothing is written;
    // whether the file was handed to the writer.
    bool saveTemplate(std::string const& fileName, TraitList const& traits);
    void confirmCharacter();
    // The kit and first quick bar of a hero when the game starts (starting_kit.h).
    void setupStartingEquipment(vorrak::screens::StartingKitHero& hero) const;
    void setupStartingQuickBar(vorrak::screens::StartingKitHero& hero) const;

    void previousPortrait();
    void nextPortrait();
    void toggleGender();

    bool isFemale() const { return female; }
    uint8_t getPortrait() const { return portrait; }
    std::shared_ptr<Label> const& getTitle() const { return title; }
    bool isTitleShown() const;
    std::shared_ptr<vorrak::GUI::TextInputField> const& getNameField() const { return nameField; }
    std::shared_ptr<Button> const& getGenderButton() const { return genderButton; }
    std::shared_ptr<Button> const& getSaveTemplateButton() const { return saveTemplateButton; }
    std::shared_ptr<Button> const& getFinishButton() const { return finishButton; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }
    std::shared_ptr<Button> const& getPreviousPortraitButton() const { return previousPortraitButton; }
    std::shared_ptr<Button> const& getNextPortraitButton() const { return nextPortraitButton; }
    std::shared_ptr<ScrollableComponentList> const& getTraitList() const { return traitList; }
    std::vector<std::shared_ptr<AttributeLabel>> const& getAttributeRows() const { return attributeRows; }

    // The sprite sheet of a hero's look.
    static std::string spriteSheet(bool female, uint8_t portrait);

private:
    TraitList const traits;
    unsigned long long const numberOfPlayers;
    vorrak::screens::HeroesMade const heroesMade;
    bool female;
    uint8_t portrait;

    std::shared_ptr<Label> title;
    std::shared_ptr<Image> portraitImage;
    std::shared_ptr<Button> previousPortraitButton;
    std::shared_ptr<Button> nextPortraitButton;
    std::shared_ptr<Button> genderButton;
    std::shared_ptr<Button> saveTemplateButton;
    std::shared_ptr<vorrak::GUI::TextInputField> nameField;
    std::shared_ptr<ScrollableComponentList> traitList;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Button> finishButton;
    // The hero as the attribute rows show it (not the one that enters the game).
    std::shared_ptr<vorrak::Creatures::Player> preview;
    std::vector<std::shared_ptr<AttributeLabel>> attributeRows;
};

}  // namespace vorrak::GameStates
