// The value record of one light: the lit tile, its colour and its radius in tiles.
#pragma once

#include "engine/position.h"
#include "graphics/colour.h"

class LightSource {
public:
    LightSource() = default;
    LightSource(Position2D<short> const& position, float radius, vorrak::graphics::Colour const& colour)
        : position(position), colour(colour), radius(radius) {}

    Position2D<short> const& getPosition() const { return position; }
    vorrak::graphics::Colour const& getColour() const { return colour; }
    float getRadius() const { return radius; }
    void setPosition(Position2D<short> const& p) { position = p; }
    bool operator==(LightSource const&) const = default;

private:
    Position2D<short> position;
    vorrak::graphics::Colour colour;
    float radius = 0.0f;
};
