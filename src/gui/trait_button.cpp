/*
 * Draws a trait row and the panel that describes a trait, and links the two through the pointer.
 * When the pointer enters a row, its button hands the trait to the description box and, if locked,
 * lists the locking traits in its own tooltip; clicks rely on the hover state that motion left
 * behind. Changes to the lock list keep the locked flag in step, and drawing reads that flag
 * rather than the list.
 */
#include "gui/trait_button.h"

#include <string>

#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/mouse_cursor.h"

namespace {

constexpr vorrak::graphics::Colour traitButtonWhite{255, 255, 255};
constexpr vorrak::graphics::Colour inactiveGrey{80, 80, 80};
constexpr vorrak::graphics::Colour lockedGrey{40, 40, 40};

vorrak::graphics::Colour groupColour(TraitID::Enum trait) {
    vorrak::graphics::Colour const* colour = getTraitTypeColour(traitDefinitions[trait].getType());
    return colour ? *colour : traitButtonWhite;
}

}  // namespace

void TraitDescriptionBox::setTrait(TraitID::Enum value) {
    // A value outside the player traits is ignored, and the box keeps what it showed.
    if (value < TraitID::NR_OF_PLAYER_TRAITS) trait = value;
}

void TraitDescriptionBox::draw(Renderer& renderer) {
    // Read once, so that the range check and the table index use the same value even if the trait
    // changes meanwhile.
    uint8_t const shown = trait;
    if (shown >= TraitID::NR_OF_PLAYER_TRAITS) return;
    TraitDefinition const& definition = traitDefinitions[shown];
    vorrak::graphics::Colour const colour = groupColour(static_cast<TraitID::Enum>(shown));
    int const x = bounds.x;
    int const y = bounds.y;
    renderer.drawText(definition.getName(), x, y, 5, colour, 255, 0);
    renderer.drawText(std::to_string(definition.getCost()) + " CP", x, y + 30, 5, colour, 255, 0);
    if (definition.getIcon()) {
        renderer.drawTexture(definition.getIcon(), float(x + bounds.w - 64), float(y), 64.0f, 64.0f, colour, 255, 0.0f);
    }
    FontSize const size = renderer.getWidth() <= 800 ? 3 : 4;
    renderer.drawText(definition.getDescription(), x, y + 64, size, traitButtonWhite, 255, bounds.w);
}

TraitButton::TraitButton(TraitID::Enum traitId, std::shared_ptr<TraitDescriptionBox> const& box)
    : trait(traitId), descriptionBox(box) {
    fontSize = MouseCursor::getScreenWidth() < 800 ? 4 : 0;
    setSize(250.0f, 32.0f);
    if (!descriptionBox) setTooltipText(traitDefinitions[trait].getDescription());
}

bool TraitButton::handleMouseMotion(int x, int y) {
    if (!contains(x, y)) {
        hovered = false;
        return false;
    }
    // Past this point the pointer has just entered, so onHover and the tooltip update run once per
    // visit, not on each movement.
    if (hovered) return false;
    hovered = true;
    if (onHover) onHover();
    if (descriptionBox) {
        descriptionBox->setTrait(trait);
        if (isLocked()) {
            std::string text = ResourceManager::getString(StringID("[LOCKED_BY_TRAITS]")) + "\n";
            for (TraitID::Enum locking : lockingTraits) text += traitDefinitions[locking].getName() + "\n";
            setTooltipText(text);
        }
    }
    return false;
}

bool TraitButton::handleMouseButtonDown(Uint8 button, int, int) {
    // The coordinates are ignored: a press counts only if an earlier motion marked the row as
    // hovered. A locked row still calls onClick.
    if (button != SDL_BUTTON_LEFT || !hovered) return false;
    if (onClick) onClick();
    return true;
}

void TraitButton::addLockingTrait(TraitID::Enum locking) {
    lockingTraits.push_front(locking);
    locked = true;
}

void TraitButton::removeLockingTrait(TraitID::Enum locking) {
    lockingTraits.remove(locking);
    // One call removes duplicates of the trait as well, but the row stays locked while an entry of
    // another trait remains.
    locked = !lockingTraits.empty();
    if (!locked) setTooltipText("");
}

void TraitButton::clearLockingTraits() {
    lockingTraits.clear();
    locked = false;
    setTooltipText("");
}

vorrak::graphics::Colour TraitButton::getDrawnColour() const {
    // Inactive wins over locked and returns before the brightening, so an inactive row does not
    // react to the pointer.
    if (!isActive()) return inactiveGrey;
    vorrak::graphics::Colour colour = locked ? lockedGrey : groupColour(trait);
    if (hovered) colour.brighten();
    return colour;
}

void TraitButton::draw(Renderer& renderer) {
    vorrak::graphics::Colour const colour = getDrawnColour();
    TraitDefinition const& definition = traitDefinitions[trait];
    if (definition.getIcon()) {
        renderer.drawTexture(definition.getIcon(), float(bounds.x), float(bounds.y), 32.0f, 32.0f, colour, 255, 0.0f);
    }
    renderer.drawText(definition.getName(), bounds.x + 40, bounds.y, fontSize, colour, 255, 0);
}
