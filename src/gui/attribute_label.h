// One-line rows of a creature's numbers for the character sheet and the
// inspect screen: AttributeLabel (icon, name and current value of one
// attribute, with the make-up of the value as its tooltip) and DamageRangeLabel
// (the melee or ranged damage range).
//
// A hero's row is coloured against its base value and its maximum, and a
// primary row carries a "+" button only where one of the hero's unspent
// points raises it (Player::canRaiseAttribute, the rule that spends it).
//
// The creature is not owned and outlives the label. refresh() may run on the
// sheet's refresh thread; that thread, drawing and input all hold the frame
// lock, which is what keeps the "+" button from being used while it goes. The
// texts are guarded by the component's text lock as well.
#pragma once

#include <memory>
#include <string>

#include "creatures/attribute_id.h"
#include "graphics/colour.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"

struct AttributeDefinition;
class Button;

namespace vorrak::Creatures {
class Creature;
}

class AttributeLabel : public GUIComponent {
public:
    AttributeLabel(uint8_t attribute, vorrak::Creatures::Creature* creature, FontSize fontSize);
    ~AttributeLabel() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;
    // The "+" button follows the row.
    void setX(int x) override;
    void setY(int y) override;
    void setWidth(int width) override;

    // Re-reads the value and recolours it, rebuilds the tooltip, and drops or
    // places the "+" button.
    void refresh();
    // Adds the "+" button when the creature is a hero whom one unspent point
    // would raise on this attribute (Player::canRaiseAttribute).
    void addAttributeButton();
    // The "+" button while it is there (null otherwise).
    std::shared_ptr<Button> getAttributeButton() const { return plusButton; }
    void setColour(vorrak::graphics::Colour const& colour);
    std::string getValueText() const;
    uint8_t getAttributeId() const;
    vorrak::graphics::Colour getValueColour() const;

private:
    // Spends one unspent point on the attribute (the "+" button's action).
    void raise();
    void placeButton();

    AttributeDefinition const* attribute;
    vorrak::Creatures::Creature* creature;
    std::string valueText;
    FontSize fontSize;
    vorrak::graphics::Colour nameColour;
    vorrak::graphics::Colour valueColour{255, 255, 255};
    std::shared_ptr<Button> plusButton;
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
