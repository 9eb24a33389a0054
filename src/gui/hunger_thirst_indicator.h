// A square gauge of the current player's food or water that fills from the
// bottom, with the figure in its middle; the play screen and the character
// sheet show the pair in the top right corner.
#pragma once

#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class HungerThirstIndicator : public GUIComponent {
public:
    explicit HungerThirstIndicator(int thirst);

    void draw(Renderer& renderer) override;

    // The side of a gauge on a screen of that logical width.
    static int sideFor(int screenWidth);

private:
    int thirst;
    Texture* emptyPicture = nullptr;
    Texture* fullPicture = nullptr;
    int maximum = 200;
};

}  // namespace vorrak::GUI
