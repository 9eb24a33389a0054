/*
 * Draws four bars from values read afresh from the character in every frame. The component's size
 * is that of a single box; draw places the bars by offsets from it, with health, energy and mana
 * stacked and armour to their right. Each goes through drawBar, which limits the value, paints
 * icon, box and filling, and takes its label from barText.
 */
#include "gui/player_status_bars.h"

#include <fmt/format.h>

#include <algorithm>

#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/steps_left.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;
using vorrak::ability::SpellID;

// The limits join the fixed size to the scaled one: 1050 / 7 is 150 and 768 / 32 is 24. A 1024 by
// 600 screen gives 146 by 18. The size is set here once.
PlayerStatusBars::PlayerStatusBars(std::weak_ptr<vorrak::Creatures::PlayableCharacter> shown)
    : character(std::move(shown)) {
    int const width = MouseCursor::getScreenWidth();
    int const height = MouseCursor::getScreenHeight();
    setSize(float(width > 1049 ? 150 : width / 7), float(height > 767 ? 24 : height / 32));
    stepsIcon = ResourceManager::getTexture(ResourceManager::getTextureID("gui/steps.png"));
}

// The steps appear only if both the number and the icon exist; the icon goes into the text as its
// text code.
std::string PlayerStatusBars::barText(int value, int maximum, std::optional<int> steps, Texture* icon) {
    if (steps && icon) return fmt::format("{}/{} ({}{})", value, maximum, *steps, icon->toTextCode());
    return fmt::format("{}/{}", value, maximum);
}

void PlayerStatusBars::draw(Renderer& renderer) {
    // The lock keeps the character alive for the whole draw; once it is gone, nothing is drawn.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> const shown = character.lock();
    if (!shown) return;
    bool const sick = shown->hasSpellEffect(SpellID::STATUS_DISEASED) || shown->hasSpellEffect(SpellID::STATUS_POISONED);
    Colour const health = sick ? Colour(0, 255, 0) : Colour(178, 34, 34);
    int const w = bounds.w;
    int const h = bounds.h;
    auto icon = [](AttributeID::Enum id) { return attributeDefinitions[id].icon; };
    // The cast to a signed 16-bit number turns 65535 into -1, which drawBar shows as 0.
    drawBar(renderer, 0, 0, icon(AttributeID::MAX_HEALTH), health, int16_t(shown->getHitPoints()),
            shown->getAttribute(AttributeID::MAX_HEALTH), std::nullopt);
    // The steps the move rule still lets the character take, not the whole steps its energy pays for.
    drawBar(renderer, 0, h + 4, icon(AttributeID::MAX_ENERGY), Colour(0, 100, 0), shown->getEnergy(),
            shown->getAttribute(AttributeID::MAX_ENERGY), vorrak::Creatures::stepsLeft(*shown));
    drawBar(renderer, 0, 2 * h + 8, icon(AttributeID::MAX_MANA), Colour(140, 0, 211), shown->getMana(),
            shown->getAttribute(AttributeID::MAX_MANA), std::nullopt);
    // An icon pushes its box h + 4 to the right. With 150 by 24 the left boxes end at 178 and this
    // bar starts at 182, leaving 4 pixels between them.
    drawBar(renderer, w + h + 8, 0, icon(AttributeID::ARMOUR), Colour(150, 150, 150), int16_t(shown->getArmour()),
            shown->getAttribute(AttributeID::ARMOUR), std::nullopt);
}

void PlayerStatusBars::drawBar(Renderer& renderer, int dx, int dy, Texture* icon, Colour const& fill, int value,
                               int maximum, std::optional<int> steps) {
    // A maximum of zero would divide by zero below, so such a bar is left out entirely, icon
    // included.
    if (maximum <= 0) return;
    // The label uses the limited value too: 120 of 100 reads 100/100.
    int const shown = value < 0 ? 0 : std::min(value, maximum);
    SDL_Rect r{bounds.x + dx, bounds.y + dy, bounds.w, bounds.h};
    if (icon) {
        renderer.drawTexture(icon, float(r.x), float(r.y), float(r.h), float(r.h), fill, 255, 0.0f);
        r.x += r.h + 4;
    }
    renderer.fillRect(r, 64, 64, 64, 255);
    // The filling has a margin of 2 pixels on each side: for 25 of 100 in a 150 pixel box, 146 /
    // 100 * 25 is cut to 36 pixels.
    int const filled = int(float(r.w - 4) / float(maximum) * float(shown));
    SDL_Rect const inner{r.x + 2, r.y + 2, filled, r.h - 4};
    renderer.fillRect(inner, fill.r, fill.g, fill.b, 255);
    renderer.drawTextCentered(barText(shown, maximum, steps, stepsIcon), r.x + r.w / 2, r.y + r.h / 2, 3,
                              Colour(255, 255, 255), 255);
}

}  // namespace vorrak::GUI
