/*
 * Draws the texture in the set colour and alpha, or else lets the function draw into the bounds;
 * with neither, nothing appears.
 */
#include "gui/image.h"

#include <utility>

#include "engine/resource_manager.h"
#include "graphics/renderer.h"

Image::Image(Texture* value) : texture(value) {}

Image::Image(DrawFunction function) : drawFunction(std::move(function)) {}

Image::Image(std::string const& path) : texture(ResourceManager::getTexture(ResourceManager::getTextureID(path))) {}

void Image::draw(Renderer& renderer) {
    // Read once, so a concurrent setTexture can't null it before drawing.
    if (Texture* shown = texture.load()) {
        renderer.drawTextureRect(shown, &bounds, colour.r, colour.g, colour.b, alpha);
    } else if (drawFunction) {
        drawFunction(renderer, bounds);
    }
}
