/*
 * Draws the rows of item and spell lists. An item row opens its description on motion, adds it to
 * the current screen and shares ownership of it; leaving the row or clicking takes it away again.
 * The spell row just fills an icon label from the spell's profile.
 */
#include "gui/item_button.h"

#include "ability/spell_profile.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/game_state.h"
#include "gui/item_description.h"
#include "items/item.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;

ItemButton::ItemButton(std::shared_ptr<Item> const& shown) : item(shown) { setSize(200.0f, 32.0f); }

std::shared_ptr<ItemDescription> ItemButton::getDescription() const {
    std::lock_guard lock(descriptionMutex);
    return description;
}

void ItemButton::closeDescription() {
    std::shared_ptr<ItemDescription> shown;
    {
        std::lock_guard lock(descriptionMutex);
        // Swapping under the lock takes the box and clears the member in one step, so a second
        // call finds nothing to remove. The screen is then called without the lock held.
        shown.swap(description);
    }
    if (!shown) return;
    std::shared_ptr<GameState> const screen = gameEngine ? gameEngine->getCurrentState() : nullptr;
    if (screen) screen->removeComponent(shown);
    shown->markForRemoval();
}

bool ItemButton::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    if (!hovered) {
        closeDescription();
        return false;
    }
    // An open box stays where it first appeared while the pointer moves along the row.
    if (getDescription() || !item) return false;
    auto box = std::make_shared<ItemDescription>(item);
    box->setPosition(x, y);
    {
        std::lock_guard lock(descriptionMutex);
        description = box;
    }
    // It belongs to the screen that is current, drawn over the list the button sits in.
    if (std::shared_ptr<GameState> const screen = gameEngine ? gameEngine->getCurrentState() : nullptr) {
        screen->addComponent(box);
    }
    return false;
}

bool ItemButton::handleMouseButtonDown(Uint8 button, int, int) {
    closeDescription();
    // Kept in a local because onClick may run code that changes hovered, and the result must still
    // match the click that was taken.
    bool const wasHovered = hovered;
    if (wasHovered && button == SDL_BUTTON_LEFT && onClick) onClick();
    return wasHovered;
}

void ItemButton::draw(Renderer& renderer) {
    if (selected) renderer.fillRectF(float(bounds.x), float(bounds.y), float(bounds.w), float(bounds.h), Colour(50, 50, 50), 255);
    Colour colour(200, 200, 200);
    if (hovered) colour.brighten();
    if (item) item->render(renderer, bounds.x, bounds.y, 32, 32, colour, 255);
    if (item) renderer.drawText(item->getName(), bounds.x + 40, bounds.y, 0, colour, 255);
}

}  // namespace vorrak::GUI

namespace {

vorrak::ability::SpellProfile const* profileOf(vorrak::ability::SpellID::Enum id) {
    return vorrak::ability::SpellProfile::getSpellProfile(id);
}

}  // namespace

// An id without a profile gives a row with no icon, an empty caption and the label's default
// white.
SpellButton::SpellButton(vorrak::ability::SpellID::Enum id)
    : IconLabel(profileOf(id) ? profileOf(id)->getIcon() : nullptr, profileOf(id) ? profileOf(id)->getName() : std::string()) {
    if (auto const* profile = profileOf(id)) setTextColour(profile->getSchool().getColour());
}
