// Starts a hero from a character template: the eight built-in class templates
// (names in red) and every sound ".template" file in "saves" (names in white).
// A click shows the template's name and traits; Load hands it to the trait
// selection screen below; Delete removes a saved template's file.
#pragma once

#include <functional>
#include <memory>

#include "game/trait_template.h"
#include "graphics/colour.h"
#include "gui/game_state.h"
#include "gui/gui_component.h"

class Button;
class Label;
class ScrollableComponentList;
class Texture;
class TraitSelectionScreen;

namespace vorrak::GUI {

// One entry of the template list: the hero's portrait and the template's name.
class TraitTemplateButton : public GUIComponent {
public:
    TraitTemplateButton(vorrak::TraitTemplate const& heroTemplate, bool builtIn);

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setOnClick(std::function<void()> action) { onClick = std::move(action); }
    vorrak::TraitTemplate const& getTemplate() const { return heroTemplate; }
    vorrak::graphics::Colour getNameColour() const { return nameColour; }

private:
    std::atomic<bool> hovered{false};
    vorrak::graphics::Colour const nameColour;
    std::function<void()> onClick;
    Texture* portrait = nullptr;
    vorrak::TraitTemplate const heroTemplate;
};

}  // namespace vorrak::GUI

namespace vorrak::GameStates {

class LoadTemplateScreen : public GameState {
public:
    explicit LoadTemplateScreen(TraitSelectionScreen& traitSelection);
    ~LoadTemplateScreen() override;

    void addDefaultTemplates();
    void loadSavedTemplates();
    void addTemplate(vorrak::TraitTemplate const& heroTemplate);
    void selectTemplate(std::shared_ptr<vorrak::GUI::TraitTemplateButton> const& entry);
    void deleteSelected();

    std::shared_ptr<ScrollableComponentList> const& getTemplateList() const { return templateList; }
    std::shared_ptr<ScrollableComponentList> const& getTraitList() const { return traitList; }
    std::shared_ptr<Label> const& getNameLabel() const { return nameLabel; }
    std::shared_ptr<Button> const& getLoadButton() const { return loadButton; }
    std::shared_ptr<Button> const& getDeleteButton() const { return deleteButton; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }

private:
    std::shared_ptr<ScrollableComponentList> templateList;
    std::shared_ptr<Label> nameLabel;
    TraitSelectionScreen& traitSelection;
    std::shared_ptr<ScrollableComponentList> traitList;
    std::shared_ptr<Button> loadButton;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Button> deleteButton;
    std::shared_ptr<vorrak::GUI::TraitTemplateButton> selected;
};

}  // namespace vorrak::GameStates
