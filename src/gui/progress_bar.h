// A passive bar showing a value against a maximum: an optional square icon, a
// dark box, a bar filled in proportion, and "value/maximum" centred on the box.
// Its values are fixed when it is made.
#pragma once

#include "graphics/colour.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class ProgressBar : public GUIComponent {
public:
    ProgressBar(float value, float maximum, Texture* icon, vorrak::graphics::Colour const& barColour);

    void draw(Renderer& renderer) override;

private:
    float value;
    float maximum;
    Texture* icon;
    vorrak::graphics::Colour barColour;
};

}  // namespace vorrak::GUI
