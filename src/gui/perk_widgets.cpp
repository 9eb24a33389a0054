/*
 * Maps a perk to its kind, colour, picture and texts, and draws and animates the two perk widgets
 * from them. The constructors look up textures and strings once, so that drawing uses stored
 * values. Mouse motion sets nothing but the hover flag; draw reads it through getFaceColour, and
 * for LearnPerkButton also in stepStars, which ages the stars before they are drawn. That button
 * has no timer of its own: its draw asks for another frame as long as it fades, is hovered or
 * still has stars.
 */
#include "gui/perk_widgets.h"

#include <cmath>

#include <fmt/format.h>

#include "creatures/attribute_table.h"
#include "engine/clock.h"
#include "engine/frame_pacing.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"

namespace vorrak::GUI {

namespace {

// Two seconds. The factor 5e-10 in getFadeAlpha is the inverse of this number, so the two must
// change together.
constexpr int64_t fadeNanoseconds = 2'000'000'000;
// The shortest gap between two new stars. It is tested once per frame, so frames slower than this
// bring fewer stars.
constexpr int64_t starSpawnNanoseconds = 100'000'000;
constexpr float starSpeed = 32.0f;  // pixels per second

// Indexed by the result of getPerkType, so the order must match its numbers 0 to 3.
constexpr char const* perkTypeKeys[] = {"[PERK_TYPE_ARCANA]", "[PERK_TYPE_DUNGEONEERING]", "[PERK_TYPE_NATURE]",
                                        "[PERK_TYPE_RELIGION]"};

// Each channel raised by 50, capped at 255.
vorrak::graphics::Colour lift(vorrak::graphics::Colour c) {
    // The sum is an int, so 230 + 50 gives 280 and is cut to 255; in uint8_t it would wrap to 24.
    auto up = [](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + 50)); };
    return {up(c.r), up(c.g), up(c.b)};
}

Texture* texture(std::string const& path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); }

// The entry of perkNames is part of the file name here and of the string keys below, so a changed
// entry needs a matching picture and matching translations.
std::string perkPicture(PerkID::Enum perk) { return fmt::format("perks/PERK_{}.png", perkNames[perk]); }
std::string perkName(PerkID::Enum perk) {
    return ResourceManager::getString(StringID(fmt::format("[PERK_{}]", perkNames[perk])));
}

}  // namespace

// Relies on the order of the enum: each comparison names the last perk of its kind, and whatever
// follows ELVEN_COOKING is kind 3. A new perk must be placed inside the block of its kind.
uint8_t getPerkType(PerkID::Enum perk) {
    if (perk <= PerkID::ELEMENTAL_ATTUNEMENT) return 0;
    if (perk <= PerkID::GOBLIN_TRADITIONS) return 1;
    if (perk <= PerkID::ELVEN_COOKING) return 2;
    return 3;
}

// Kind 3 and any number outside the range share the grey of the default case.
vorrak::graphics::Colour getPerkTypeColour(uint8_t type) {
    switch (type) {
    case 0: return {100, 0, 0};
    case 1: return {139, 69, 19};
    case 2: return {0, 100, 0};
    default: return {150, 150, 150};
    }
}

std::string getPerkTooltip(PerkID::Enum perk) {
    std::string const& kind = ResourceManager::getString(StringID(perkTypeKeys[getPerkType(perk)]));
    std::string const& description =
        ResourceManager::getString(StringID(fmt::format("[PERK_{}_DESCRIPTION]", perkNames[perk])));
    return "==" + kind + "==\n" + description;
}

// With a perk, the look comes from that perk; without one, the button is gold, borrows the
// LORE_GAIN icon and gets no tooltip.
LearnPerkButton::LearnPerkButton(std::optional<PerkID::Enum> offered) : perk(offered) {
    if (perk) {
        colour = getPerkTypeColour(getPerkType(*perk));
        picture = texture(perkPicture(*perk));
        title = perkName(*perk);
    } else {
        colour = {255, 215, 0};
        picture = attributeDefinitions[AttributeID::LORE_GAIN].icon;
        title = ResourceManager::getString(StringID("[TITLE_CHOOSE_PERK]"));
    }
    // The fade runs from construction, not from the first draw, so a button first drawn after two
    // seconds appears at full strength at once.
    createdAt = vorrak::steadyNanoseconds();
    random.seed(uint64_t(createdAt));
    if (perk) setTooltipText(getPerkTooltip(*perk));
    setSize(64.0f, 64.0f);
    starTexture = texture("particles/star.png");
}

// exchange returns the previous flag, so the sound plays on entering and not on each motion
// inside. The result is false even when inside, so motion is never reported as handled.
bool LearnPerkButton::handleMouseMotion(int x, int y) {
    bool const inside = contains(x, y);
    if (inside && !hovered.exchange(true)) ResourceManager::playSoundThrottled(SOUND_SHIMMER);
    if (!inside) hovered = false;
    return false;
}

// Takes any mouse button. The flag is refreshed from the click itself, so a click without earlier
// motion works too; without an action the click is reported as unhandled.
bool LearnPerkButton::handleMouseButtonDown(Uint8, int x, int y) {
    hovered = contains(x, y);
    if (!hovered || !onClick) return false;
    onClick();
    return true;
}

vorrak::graphics::Colour LearnPerkButton::getFaceColour() const { return hovered ? lift(colour) : colour; }

// Turns the age into a fraction of the fade and then into alpha: after one second t is about 0.5,
// which gives 127. An age below zero gives 0, as a negative float must not be converted to
// uint8_t.
uint8_t LearnPerkButton::getFadeAlpha() const {
    int64_t const elapsed = vorrak::steadyNanoseconds() - createdAt;
    if (elapsed > fadeNanoseconds) return 255;
    float const t = static_cast<float>(elapsed) * 5e-10f;
    if (t < 0.0f) return 0;
    return static_cast<uint8_t>(std::min(255.0f, t * 255.0f));
}

// One animation step: adds a star if one is due, moves all stars by the time since the last step,
// and drops the faded ones.
void LearnPerkButton::stepStars(int64_t now) {
    float const left = static_cast<float>(bounds.x);
    float const top = static_cast<float>(bounds.y);
    float const w = static_cast<float>(bounds.w);
    float const h = static_cast<float>(bounds.h);
    if (hovered && now - lastSpawn > starSpawnNanoseconds) {
        StarParticle star;
        // A new star is a quarter of the button wide and sits in its middle: on a 64 pixel button
        // it is 16 wide and starts 24 pixels from the left edge.
        star.size = w * 0.25f;
        star.x = left + (w - star.size) * 0.5f;
        star.y = top + (h - star.size) * 0.5f;
        star.alpha = 255;
        star.direction = 360.0f * random.uniformReal(0.0f, 1.0f);
        stars.push_back(star);
        lastSpawn = now;
    }
    // Movement is scaled by elapsed seconds, so speed does not depend on the frame rate.
    // lastUpdate starts at 0, which makes the first step span the whole clock reading.
    float const dt = static_cast<float>(now - lastUpdate) * 1e-9f;
    lastUpdate = now;
    float const centreX = left + static_cast<float>(bounds.w / 2);
    float const centreY = top + static_cast<float>(bounds.h / 2);
    for (StarParticle& star : stars) {
        if (star.alpha <= 0) continue;
        star.x += std::cos(star.direction) * starSpeed * dt;
        star.y += std::sin(star.direction) * starSpeed * dt;
        star.size += 0.6f * dt;
        // Horizontal plus vertical distance, measured from the star's corner to the button's
        // centre.
        float const d = std::fabs(centreX - star.x) + std::fabs(centreY - star.y);
        // Far away (also after a huge first step) means faded out, without overflow.
        if (!(d < w)) {
            star.alpha = 0;
            continue;
        }
        // Fades in proportion to the distance: at d = 32 on a 64 pixel button, 32 * 255 / 64 is
        // cut to 127 and leaves alpha 128. The test above also keeps a zero width from reaching
        // this division.
        star.alpha = 255 - static_cast<int>(std::trunc(d) * (255.0 / bounds.w));
    }
    // Removal waits until the loop is over, because erasing inside it would invalidate the
    // iteration.
    std::erase_if(stars, [](StarParticle const& star) { return star.alpha <= 0; });
}

void LearnPerkButton::draw(Renderer& renderer) {
    int64_t const now = vorrak::steadyNanoseconds();
    // Read once, so that frame, face and title agree even if the pointer enters or leaves during
    // the drawing.
    vorrak::graphics::Colour const c = getFaceColour();
    uint8_t const a = getFadeAlpha();
    float const x = static_cast<float>(bounds.x);
    float const y = static_cast<float>(bounds.y);
    float const w = static_cast<float>(bounds.w);
    float const h = static_cast<float>(bounds.h);
    // The frame reaches 5 pixels beyond the bounds on each side and lies under the face, so it
    // must be drawn first.
    renderer.fillRectF(x - 5, y - 5, w + 10, h + 10, lift(c), a);
    renderer.fillRectF(x, y, w, h, c, a);
    if (picture) renderer.drawTexture(picture, x, y, w, h, vorrak::graphics::Colour(0, 0, 0), a, 0.0f);
    renderer.drawTextCentered(title, bounds.x + bounds.w / 2, bounds.y + bounds.h + 16, 4, c, a);
    // Stepping comes before the frame request, so a star born in this frame already counts there
    // and is drawn below.
    stepStars(now);
    // Fading in, or stars moving and twinkling: the next frame shows them on.
    if (a < 255 || hovered || !stars.empty()) vorrak::frameRequests().requestFrame();
    for (StarParticle const& star : stars) {
        // A new angle every frame: the stars twinkle.
        int const angle = random.uniformInt(0, 360);
        // Without the picture the stars still move and expire; they are just not shown.
        if (starTexture) {
            renderer.drawTexture(starTexture, star.x, star.y, star.size, star.size, vorrak::graphics::Colour(255, 255, 0),
                                 static_cast<uint8_t>(std::clamp(star.alpha, 0, 255)), static_cast<float>(angle));
        }
    }
}

PerkIcon::PerkIcon(PerkID::Enum perk)
    : picture(texture(perkPicture(perk))), name(perkName(perk)), colour(getPerkTypeColour(getPerkType(perk))) {
    setTooltipText(getPerkTooltip(perk));
    setSize(48.0f, 48.0f);
}

// Plays its sound on entering, by the same exchange as LearnPerkButton, but through playSound
// instead of the throttled call.
bool PerkIcon::handleMouseMotion(int x, int y) {
    bool const inside = contains(x, y);
    if (inside && !hovered.exchange(true)) ResourceManager::playSound(SOUND_MOUSEOVER);
    if (!inside) hovered = false;
    return false;
}

vorrak::graphics::Colour PerkIcon::getFaceColour() const { return hovered ? lift(colour) : colour; }

void PerkIcon::draw(Renderer& renderer) {
    vorrak::graphics::Colour const c = getFaceColour();
    float const x = static_cast<float>(bounds.x);
    float const y = static_cast<float>(bounds.y);
    float const w = static_cast<float>(bounds.w);
    float const h = static_cast<float>(bounds.h);
    // Here the frame lies inside the bounds: the lifted square is covered by a face 2 pixels
    // smaller on each side, so a 48 pixel icon has a 44 pixel face.
    renderer.fillRectF(x, y, w, h, lift(c), 255);
    renderer.fillRectF(x + 2, y + 2, w - 4, h - 4, c, 255);
    if (picture) renderer.drawTexture(picture, x + 2, y + 2, w - 4, h - 4, vorrak::graphics::Colour(0, 0, 0), 255, 0.0f);
    renderer.drawText(name, bounds.x + bounds.w + 8, bounds.y + bounds.h / 2 - 16, 5, c, 255, 0);
}

}  // namespace vorrak::GUI
