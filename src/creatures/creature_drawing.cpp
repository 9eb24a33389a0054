// How a creature is drawn on the level view and how it walks.
//
// render runs on the main thread inside the frame (frame lock held); moveTo and
// setPosition run on the game thread and change the draw position under the
// frame lock, letting it go only for the pauses of the walk.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "creatures/creature_rules.h"
#include "engine/frame_lock.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "world/level.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

// Draws the sprite for any creature, then bars and effect icons for monsters only. The coordinates
// passed in belong to the cell in position, and the walk's offset is added to them.
void Creature::render(Renderer& renderer, int x, int y, int width, int height, Colour const& light, uint8_t alpha) {
    // While walking, drawPosition runs ahead of position. At 3.25 against 3, with a width of 64
    // and x at 192, the sprite is drawn at 208.
    int const sx = int((drawPosition.x - float(position.x)) * float(width) + float(x));
    int const sy = int((drawPosition.y - float(position.y)) * float(height) + float(y));
    Colour c = light;
    uint8_t a = alpha;
    if (getTraitLevel(TraitID::MONSTER_INVISIBLE) != 0 || hasSpellEffect(SpellID::INVISIBILITY) ||
        hasSpellEffect(SpellID::ETHERALNESS)) {
        c.brighten();
        // Only the sprite and its ILLUSION images fade, from 255 to 85 for instance; the
        // brightened colour also reaches the swarm and the icons.
        a = uint8_t(a / 3);
    }
    bool const grey = hasSpellEffect(SpellID::STONESKIN) || hasSpellEffect(SpellID::PETRIFY);
    if (grey) renderer.setGreyscale(true);
    drawSprite(renderer, sx, sy, width, height, c, a);
    if (hasSpellEffect(SpellID::ILLUSION)) {
        // The images have half the alpha of the body, so those of an invisible creature are
        // fainter still: 85 gives 42.
        uint8_t const image = uint8_t(a / 2);
        drawSprite(renderer, sx + 5, sy + 5, width, height, c, image);
        drawSprite(renderer, sx - 5, sy - 5, width, height, c, image);
        drawSprite(renderer, sx + 5, sy - 5, width, height, c, image);
    }
    // Greyscale is renderer state and must be switched off here, or the swarm, the bars and
    // whatever is drawn next would turn grey too.
    if (grey) renderer.setGreyscale(false);
    if (hasSpellEffect(SpellID::INSECT_SWARM)) {
        Texture* const swarm =
            ResourceManager::getTexture(ResourceManager::getTextureID("particles/insect_swarm.png"));
        renderer.drawTexture(swarm, float(sx), float(sy), float(width), float(height), c, 255, 0.0f);
    }
    if (getType() != GameObject::MONSTER) return;

    int const maxHealth = getAttribute(AttributeID::MAX_HEALTH);
    int const armour = getAttribute(AttributeID::ARMOUR);
    if (hitPoints < maxHealth || armourPoints < armour) {
        // 765 is three times 255, so b is the mean brightness from 0 to 1 and the bars darken with
        // the cell.
        float const b = float(int(light.r) + int(light.g) + int(light.b)) / 765.0f;
        int const hb = height / 16;
        Colour const background = Colour(64, 64, 64) * b;
        // The share of a bar, kept within the bar whatever the values are.
        auto const filled = [width](int value, int maximum) {
            // At 15 of 20 and a width of 64 the bar is 48 wide; a value above its maximum fills
            // the bar and no more.
            float const share = std::clamp(float(value) / float(maximum), 0.0f, 1.0f);
            return std::floor(float(width) * share);
        };
        // A maximum of 0 or less has no bar to show.
        if (maxHealth > 0) {
            renderer.fillRectF(float(sx), float(sy), float(width), float(hb), background, 128);
            Colour const health = hasSpellEffect(SpellID::STATUS_POISONED) ? Colour(0, 255, 0) : Colour(178, 34, 34);
            renderer.fillRectF(float(sx), float(sy), filled(hitPoints, maxHealth), float(hb), health * b, 128);
        }
        if (armour > 0) {
            renderer.fillRectF(float(sx), float(sy + hb), float(width), float(hb), background, 128);
            renderer.fillRectF(float(sx), float(sy + hb), filled(armourPoints, armour), float(hb),
                               Colour(150, 150, 150) * b, 128);
        }
    }

    size_t const n = spellEffects.size();
    if (n == 0) return;
    // Finds the smallest square grid, at least 2 by 2, with a place for every effect: five effects
    // give 3 by 3, with icons 21 wide in a cell of 64.
    int u = 2;
    while (size_t(u) * size_t(u) < n) ++u;
    int const iw = width / u;
    int const ih = height / u;
    int px = sx;
    int py = sy;
    for (SpellEffect const& effect : spellEffects) {
        if (effect.getSpellID() == SpellID::STATUS_REVEALED) continue;
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(effect.getSpellID());
        renderer.drawTexture(profile ? profile->getIcon() : nullptr, float(px), float(py), float(iw), float(ih), c, 255,
                             0.0f);
        px += iw;
        // The tolerance of 2 makes up for pixels lost in the division. Three icons of 21 end at 63
        // of 64, and without it a fourth would start there, almost wholly outside the cell.
        if (px + 2 >= sx + width) {
            px = sx;
            py += ih;
        }
    }
}

// Both positions change under one lock. A frame between the two changes would draw the creature
// offset by the distance of the jump.
void Creature::setPosition(Position2D<short> const& newPosition, uint16_t newLevelId) {
    std::lock_guard lock(frameLock());
    drawPosition = {float(newPosition.x), float(newPosition.y)};
    GameObject::setPosition(newPosition, newLevelId);
}

void Creature::playSound() {
    if (hasSpellEffect(SpellID::SHOCKING_GRASP))
        presentation().playSound(SOUND_ZAP);
    else
        presentation().playRandomBlowSound();
}

// The path serves only the animation: position stays at the start until the placement at the end.
// An empty path skips the walk and goes straight to that placement.
void Creature::moveTo(Position2D<short> const& target) {
    std::vector<Position2D<short>> path;
    if (Level const* level = getCurrentLevel()) level->findPath(position, target, path);
    Presentation& show = presentation();
    auto const sign = [](float v) { return float((v > 0.0f) - (v < 0.0f)); };
    for (Position2D<short> const& p : path) {
        if (show.isInView(p)) {
            float dx, dy;
            {
                std::lock_guard lock(frameLock());
                // A hundredth of a cell per step towards the next cell, so the hundred steps cover
                // one cell, with at least a millisecond's pause after each.
                dx = sign(float(p.x) - drawPosition.x) * 0.01f;
                dy = sign(float(p.y) - drawPosition.y) * 0.01f;
            }
            for (int step = 0; step < 100; ++step) {
                {
                    std::lock_guard lock(frameLock());
                    drawPosition.x += dx;
                    drawPosition.y += dy;
                }
                show.pause(std::chrono::milliseconds(1));
            }
        }
        std::lock_guard lock(frameLock());
        // Removes the rounding left by a hundred float additions. Cells out of view are passed by
        // this line alone, without any pause.
        drawPosition = {float(p.x), float(p.y)};
    }
    // The walk's callers chose a free cell; the level's door asks again, and
    // a cell taken meanwhile leaves the creature where it was.
    Level* level = getCurrentLevel();
    if (!level) {
        setPosition(target, levelId);
    } else if (!level->placeCreature(*this, target, Level::Landing::EXACT)) {
        std::lock_guard lock(frameLock());
        // The placement was refused, so position never changed; without this the sprite would go
        // on being drawn at the target.
        drawPosition = {float(position.x), float(position.y)};
    }
}

}  // namespace vorrak::Creatures
