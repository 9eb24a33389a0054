// The small panel beside the pointer that describes the creature on the hovered
// map tile, as far as the current player knows it, and outlines the tile.
#pragma once

#include <SDL_rect.h>

#include <cstddef>
#include <vector>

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

    // Where a monster's ability icons go in a panel `width` wide, from the row
    // `top` down (relative to the panel): each icon's cell in list order, 32
    // apart, a new row once an icon stands within 64 of the right edge; and the
    // bottom below the list.
    struct AbilityCells {
        std::vector<SDL_Point> cells;
        int bottom = 0;
    };
    static AbilityCells abilityCells(size_t count, int width, int top);

    // One labelled bar at (x + dx, y + dy): the height it takes with its gap
    // (28), or 0 when the maximum is 0 or less and nothing is drawn.
    int drawBar(Renderer& renderer, int dx, int dy, Texture* icon, vorrak::graphics::Colour const& colour, int value,
                int maximum);

private:
    void drawCreatureInfo(Renderer& renderer, vorrak::Creatures::Creature& creature);

    Level const* level;
    Position2D<short> position;
};

}  // namespace vorrak::GUI
