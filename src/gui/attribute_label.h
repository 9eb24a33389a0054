// One-line rows of a creature's numbers for the character sheet and the
// inspect screen: AttributeLabel (icon, name and current value of one
// attribute, with the make-up of the value as its tooltip) and DamageRangeLabel
// (the melee or ranged damage range).
//
// A hero's own rules (unspent attribute points and the "+" button that spends
// them, the colouring of a value against its base and maximum) come with the
// hero class; until it is in the game, every creature is shown as a monster is.
//
// The creature is not owned and outlives the label. refresh() may run on the
// sheet's refresh thread under the frame lock, as drawing does; the texts it
// writes are guarded by the component's text lock.
#pragma once

#include <string>

#include "creatures/attribute_id.h"
#include "graphics/colour.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"

struct AttributeDefinition;

namespace vorrak::Creatures {
class Creature;
}

class AttributeLabel : public GUIComponent {
public:
    AttributeLabel(uint8_t attribute, vorrak::Creatures::Creature* creature, FontSize fontSize);

    void draw(Renderer& renderer) override;

    // Re-reads the value and rebuilds the tooltip.
    void refresh();
    void setColour(vorrak::graphics::Colour const& colour);
    std::string getValueText() const;
    vorrak::graphics::Colour getValueColour() const;

private:
    AttributeDefinition const* attribute;
    vorrak::Creatures::Creature* creature;
    std::string valueText;
    FontSize fontSize;
    vorrak::graphics::Colour nameColour;
    vorrak::graphics::Colour valueColour{255, 255, 255};
};

namespace vorrak::GUI {

class DamageRangeLabel : public GUIComponent {
public:
    DamageRangeLabel(bool melee, vorrak::Creatures::Creature* creature, FontSize fontSize);

    bool handleMouseMotion(int x, int y) override;
    void draw(Renderer& renderer) override;

    // "min-max" of the creature's range now.
    std::string getRangeText() const;

private:
    bool const melee;
    std::string const caption;
    vorrak::Creatures::Creature* creature;
    FontSize fontSize;
};

}  // namespace vorrak::GUI
