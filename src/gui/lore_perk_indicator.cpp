/*
 * Each draw decides whether the current player has a perk to choose, and if so paints the square,
 * advances the stars and asks for another frame, which keeps the animation running. Stars start at
 * the centre, drift outwards in screen coordinates, fade with distance and are then erased. The
 * input handlers touch none of the star data, only the atomic hover flag.
 */
#include "gui/lore_perk_indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "engine/clock.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;

LorePerkGainedIndicator::LorePerkGainedIndicator() {
    icon = attributeDefinitions[AttributeID::LORE_GAIN].icon;
    setTooltipText(ResourceManager::getString(StringID("[TITLE_CHOOSE_PERK]")));
    setSize(32.0f, 32.0f);
    starTexture = ResourceManager::getTexture(ResourceManager::getTextureID("particles/star.png"));
    random.seed(uint64_t(steadyNanoseconds()));
}

std::shared_ptr<vorrak::Creatures::PlayableCharacter> LorePerkGainedIndicator::getCurrentPlayer() {
    auto player = HudGame::currentPlayer();
    return player && player->getType() == GameObject::PLAYER ? player : nullptr;
}

// The fade is linear: at width 32, distance 16 gives 255 - 127 = 128, distance 32 gives 0, and
// distance 64 gives -255, which is clamped to 0. The width must not be zero, since it is a
// divisor.
int LorePerkGainedIndicator::starAlpha(int distance, int width) {
    // Beyond one width from the centre the fade would go below zero (and wrap to
    // bright as an 8-bit value); it stays invisible there until removed.
    int const alpha = 255 - int(255.0f / float(width) * float(distance));
    return std::clamp(alpha, 0, 255);
}

bool LorePerkGainedIndicator::handleMouseMotion(int x, int y) {
    bool const inside = contains(x, y);
    // The exchange returns the old flag, so the sound is played on entering and not on each motion
    // inside.
    if (inside && !hovered.exchange(true)) ResourceManager::playSoundThrottled(SOUND_SHIMMER);
    hovered = inside;
    return false;
}

bool LorePerkGainedIndicator::handleMouseButtonDown(Uint8, int x, int y) {
    hovered = contains(x, y);
    if (!hovered) return false;
    auto const player = getCurrentPlayer();
    HudGame* game = HudGame::getCurrent();
    if (!player || !game) return false;
    game->openPerkSelection(*player);
    return true;
}

void LorePerkGainedIndicator::draw(Renderer& renderer) {
    auto const player = getCurrentPlayer();
    HudGame* game = HudGame::getCurrent();
    // This has to come before the isActive test, because it is what shows the indicator again once
    // a new choice is pending.
    setEnabled(player && game && game->getPendingPerkChoices(*player) > 0);
    if (!isActive()) return;
    float const x = float(bounds.x), y = float(bounds.y), w = float(bounds.w), h = float(bounds.h);
    renderer.fillRectF(x - 5, y - 5, w + 10, h + 10, hovered ? Colour(255, 255, 100) : Colour(255, 255, 50), 255);
    renderer.fillRectF(x, y, w, h, hovered ? Colour(255, 255, 50) : Colour(255, 215, 0), 255);
    if (icon) renderer.drawTexture(icon, x, y, w, h, Colour(0, 0, 0), 255, 0.0f);
    updateStars(steadyNanoseconds());
    // Stars keep coming while it is shown: every frame moves them on.
    frameRequests().requestFrame();
    for (Star const& star : stars) {
        float const angle = float(random.uniformInt(0, 360));
        if (starTexture) {
            renderer.drawTexture(starTexture, star.x, star.y, star.size, star.size, Colour(255, 255, 0), uint8_t(star.alpha),
                                 angle);
        }
    }
}

void LorePerkGainedIndicator::updateStars(int64_t now) {
    int const w = bounds.w, h = bounds.h;
    // At most one star is added per call, however long the gap was.
    if (now - lastSpawnTime > 100'000'000) {
        // On a 32 pixel square the star is 8 wide and starts 12 pixels in from the left and top.
        float const size = 0.25f * float(w);
        stars.push_back({(float(w) - size) * 0.5f + float(bounds.x), (float(h) - size) * 0.5f + float(bounds.y), size, 255,
                         360.0f * random.uniformReal(0.0f, 1.0f)});
        lastSpawnTime = now;
    }
    // Nanoseconds become seconds, so speeds are per second: a 16 ms frame moves a star by about
    // half a pixel at 32 pixels per second.
    float const t = float(now - lastUpdateTime) * 1e-9f;
    lastUpdateTime = now;
    for (Star& star : stars) {
        star.x += std::cos(star.direction) * 32.0f * t;
        star.y += std::sin(star.direction) * 32.0f * t;
        star.size += 0.6f * t;
        // The horizontal and vertical offsets are added, which needs no square root.
        int const d = int(std::fabs(float(bounds.x + w / 2) - star.x) + std::fabs(float(bounds.y + h / 2) - star.y));
        star.alpha = starAlpha(d, w);
    }
    // Stars are removed beyond twice the width, but their alpha is already 0 from one width on, so
    // the removal can't be seen.
    std::erase_if(stars, [&](Star const& star) {
        return int(std::fabs(float(bounds.x + w / 2) - star.x) + std::fabs(float(bounds.y + h / 2) - star.y)) > 2 * w;
    });
}

}  // namespace vorrak::GUI
