// The small panel beside the pointer that describes the creature on the hovered
// map tile, as far as the current player knows it, and outlines the tile.
#pragma once

#include "engine/position.h"
#include "graphics/colour.h"
#include "gui/gui_component.h"

class Level;
class Texture;

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::GUI {

class TileDescriptionTooltip : public GUIComponent {
public:
    // The level must outlive the tooltip (the running game owns it).
    TileDescriptionTooltip(Level const& level, Position2D<short> const& position);

    void draw(Renderer& renderer) override;
    Position2D<short> const& getTile() const { return position; }

private:
    void drawCreatureInfo(Renderer& renderer, vorrak::Creatures::Creature& creature);
    int drawBar(Renderer& renderer, int dx, int dy, Texture* icon, vorrak::graphics::Colour const& colour, int value,
                int maximum);

    Level const* level;
    Position2D<short> position;
};

}  // namespace vorrak::GUI
