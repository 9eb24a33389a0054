/*
 * Draws a player's food or water as a picture that fills from the bottom, with the number on top.
 * Size and pictures are fixed at construction, while the value is asked of the installed game on
 * every draw. Characters without supplies and those whose traits rule the gauge out get nothing
 * drawn.
 */
#include "gui/hunger_thirst_indicator.h"

#include <fmt/format.h>

#include <cmath>

#include "creatures/playable_character.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;

// A sixteenth of the width, held between 40 and 64. 640 gives 40 and 1039 gives 64, so neither
// limit makes a jump.
int HungerThirstIndicator::sideFor(int screenWidth) {
    if (screenWidth <= 639) return 40;
    if (screenWidth >= 1040) return 64;
    return screenWidth / 16;
}

HungerThirstIndicator::HungerThirstIndicator(int isThirst) : thirst(isThirst) {
    int const side = sideFor(MouseCursor::getScreenWidth());
    setSize(float(side), float(side));
    char const* full = thirst ? "gui/hydration_full.png" : "gui/hunger_full.png";
    char const* empty = thirst ? "gui/hydration_empty.png" : "gui/hunger_empty.png";
    fullPicture = ResourceManager::getTexture(ResourceManager::getTextureID(full));
    emptyPicture = ResourceManager::getTexture(ResourceManager::getTextureID(empty));
    maximum = 200;
}

void HungerThirstIndicator::draw(Renderer& renderer) {
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> const player = HudGame::currentPlayer();
    HudGame* game = HudGame::getCurrent();
    if (!player || !game || player->getType() != GameObject::PLAYER) return;
    std::optional<std::pair<int, int>> const supplies = game->getFoodAndWater(*player);
    if (!supplies) return;
    if (player->getTraitLevel(TraitID::GENIEKIND) != 0) return;
    bool const vampire = player->getTraitLevel(TraitID::VAMPIRISM) != 0;
    // A vampire has no water gauge; the food gauge stays and its filling is tinted red.
    if (!thirst && vampire) return;
    int const value = int16_t(thirst && !vampire ? supplies->second : supplies->first);

    SDL_Rect const whole{bounds.x, bounds.y, bounds.w, bounds.h};
    // The empty picture covers the whole area first, and the full one then hides its lower part.
    if (emptyPicture) renderer.drawTextureRect(emptyPicture, whole, 255, 255, 255, 255);
    float const f = float(value) / float(maximum);
    // At zero or below, only the empty picture and the number appear.
    if (fullPicture && f > 0.0f) {
        int const h = fullPicture->getHeight();
        // For 50 of 200, f is 0.25. A picture 64 high is read from row 48, and in a widget 40 high
        // those 16 rows fill the lowest 10 pixels, from 30 down.
        int const source = int(std::ceil(float(h) * (1.0f - f)));
        int const top = int(std::ceil(float(bounds.h) * (1.0f - f)));
        int const height = int(std::ceil(float(bounds.h) * f));
        if (h - source > 0 && height > 0) {
            Colour const tint = vampire ? Colour(255, 50, 50) : Colour(255, 255, 255);
            // A value above the maximum makes source and top negative and height too large; the
            // clamps then draw the full picture exactly over the widget.
            renderer.drawTexturePart(fullPicture, 0, std::max(source, 0), fullPicture->getWidth(), h - std::max(source, 0),
                                     bounds.x, bounds.y + std::max(top, 0), bounds.w, std::min(height, bounds.h), tint, 255);
        }
    }
    renderer.drawTextCentered(fmt::format("{}", value), bounds.x + bounds.w / 2, bounds.y + bounds.h / 2, 4,
                              Colour(0, 0, 0), 255);
}

}  // namespace vorrak::GUI
