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
    Level const& getLevel() const { return *level; }

    // The figures of the attack and defence lines. Hit and dodge values are
    // ratings that the melee rules set against each other, not chances: seen by
    // another hero the panel shows the rolls melee makes between the two, taken
    // from the melee odds themselves (the creature hitting the viewer; the
    // viewer's blow blocked, and missing the creature), and otherwise the bare
    // ratings and the creature's block chance.
    struct CombatFigures {
        int hit = 0, dodge = 0, block = 0;
        bool chances = false;
    };
    static CombatFigures combatFigures(vorrak::Creatures::Creature const& creature,
                                       vorrak::Creatures::Creature const* viewer);

private:
    void drawCreatureInfo(Renderer& renderer, vorrak::Creatures::Creature& creature);
    int drawBar(Renderer& renderer, int dx, int dy, Texture* icon, vorrak::graphics::Colour const& colour, int value,
                int maximum);

    Level const* level;
    Position2D<short> position;
};

}  // namespace vorrak::GUI
