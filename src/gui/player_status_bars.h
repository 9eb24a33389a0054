// Health, energy, mana and armour of one playable character as four labelled
// bars in the top left corner; the energy bar also tells the steps left.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/colour.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::GUI {

class PlayerStatusBars : public GUIComponent {
public:
    explicit PlayerStatusBars(std::weak_ptr<vorrak::Creatures::PlayableCharacter> character);

    // Main thread (the play screen's draw hands over the current player each frame).
    void setCreature(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& shown) { character = shown; }
    void draw(Renderer& renderer) override;

    // The text of one bar: "{}/{}" or, with the steps left, "{}/{} ({}{})" with the steps icon.
    static std::string barText(int value, int maximum, std::optional<int> steps, Texture* stepsIcon);

private:
    void drawBar(Renderer& renderer, int dx, int dy, Texture* icon, vorrak::graphics::Colour const& fill, int value,
                 int maximum, std::optional<int> steps);

    std::weak_ptr<vorrak::Creatures::PlayableCharacter> character;
    Texture* stepsIcon = nullptr;
};

}  // namespace vorrak::GUI
