// A texture stretched over the bounds, or a picture drawn by a function the
// screen gives. Its size is set by the screen, never taken from the texture.
#pragma once

#include <functional>
#include <string>

#include "graphics/colour.h"
#include "gui/gui_component.h"

class Texture;

class Image : public GUIComponent {
public:
    using DrawFunction = std::function<void(Renderer&, SDL_Rect const&)>;

    explicit Image(Texture* texture);
    explicit Image(DrawFunction drawFunction);
    // Relative paths are taken under "graphics".
    explicit Image(std::string const& path);

    void draw(Renderer& renderer) override;

    void setTexture(Texture* value) { texture = value; }
    void setColour(vorrak::graphics::Colour const& value) { colour = value; }
    void setAlpha(Uint8 value) { alpha = value; }
    Uint8 getAlpha() const { return alpha; }

private:
    std::atomic<Texture*> texture{nullptr};
    DrawFunction drawFunction;
    std::atomic<Uint8> alpha{255};
    vorrak::graphics::Colour colour{255, 255, 255};
};
