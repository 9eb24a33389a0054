/*
 * Gathers what acts on a creature into a column of framed icons and remembers which one the
 * pointer is on. Mouse motion only stores the position; draw() does the hit test against the
 * layout it has just computed and leaves its findings in recastSpell and opened. A later click
 * acts on recastSpell, and drawOpened() paints the box from opened, so both depend on a preceding
 * draw(). The creature is held weakly and locked anew for each draw and click.
 */
#include "gui/buff_debuff_indicator.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::graphics::Colour;

namespace {

// The stance and the song are wrapped in a SpellEffect with a duration of 0 so that one loop can
// draw everything; active keeps that 0 from being printed as turns left.
struct Entry {
    SpellEffect effect;
    Colour frame;
    bool active;  // an effect with its turns, not the stance or the song
};

bool leftShiftHeld() { return (SDL_GetModState() & KMOD_LSHIFT) != 0; }

}  // namespace

// Starts at 64 and shrinks in steps of 8 until the entries, each with a gap of 8, fit below y. Ten
// entries at y = 100 on a screen 720 high need 820 at size 64 and 740 at 56, but 660 at 48, so 48
// is returned.
int BuffDebuffIndicator::iconSizeFor(int entries, int y, int screenHeight) {
    int size = 64;
    while (float(entries) * float(size + 8) + float(y) > float(screenHeight)) size -= 8;
    return size;
}

bool BuffDebuffIndicator::handleMouseMotion(int x, int y) {
    mouseX = x;
    mouseY = y;
    return false;
}

// The click position is ignored, as the last draw already decided which entry is hovered. Without
// an offer or without left Shift the click is passed on.
bool BuffDebuffIndicator::handleMouseButtonDown(Uint8 button, int, int) {
    // Read once, so that the test and the cast use the same spell even if the value changes in
    // between.
    int const offer = recastSpell;
    if (button != SDL_BUTTON_LEFT || offer < 0) return false;
    if (!leftShiftHeld()) return false;
    std::shared_ptr<vorrak::Creatures::Creature> const shown = creature.lock();
    auto character = std::dynamic_pointer_cast<vorrak::Creatures::PlayableCharacter>(shown);
    HudGame* game = HudGame::getCurrent();
    // Asked again although draw() checked it, because the character may have changed since. The
    // click counts as handled even when nothing can be prepared.
    if (character && game && character->knowsSpell(SpellID::Enum(offer))) game->prepareSpell(*character, SpellID::Enum(offer));
    return true;
}

void BuffDebuffIndicator::draw(Renderer& renderer) {
    std::shared_ptr<vorrak::Creatures::Creature> const shown = creature.lock();
    if (!shown) return;
    std::vector<Entry> entries;
    HudGame* game = HudGame::getCurrent();
    // A stance of 0 means none, and finding the spell behind a stance needs the current HUD, so
    // without one the entry is left out.
    if (uint8_t const stance = shown->getCombatStance(); stance != 0 && game) {
        if (auto spell = game->getSpellForStance(stance))
            entries.push_back({SpellEffect(*spell, 0, false, {}), Colour(255, 255, 0), false});
    }
    if (auto* running = vorrak::Creatures::RunningGameSeam::getCurrent()) {
        if (auto song = running->getActiveSpellsong()) entries.push_back({SpellEffect(*song, 0, false, {}), Colour(255, 255, 0), false});
    }
    // A copy: the creature's own list is never reordered for drawing.
    std::vector<SpellEffect> effects = shown->getSpellEffects();
    // Cumulative effects come first, and within each group the one that ends soonest. Cumulative
    // 9, plain 3, cumulative 5 and plain 12 turn into 5, 9, 3, 12; effects that tie keep the
    // creature's order.
    std::stable_sort(effects.begin(), effects.end(), [](SpellEffect const& a, SpellEffect const& b) {
        if (a.isCumulative() != b.isCumulative()) return a.isCumulative();
        return a.getDuration() < b.getDuration();
    });
    for (SpellEffect const& effect : effects)
        entries.push_back({effect, effect.isCumulative() ? Colour(255, 0, 0) : Colour(32, 32, 255), true});

    int const x = bounds.x, y = bounds.y;
    int const size = iconSizeFor(int(entries.size()), y, MouseCursor::getScreenHeight());
    int const mx = mouseX, my = mouseY;
    std::optional<SpellEffect> hovered;
    // Smaller icons start lower, so the first one always ends at y + 64: at size 48 it runs from y
    // + 16 to y + 64.
    int top = y + 64 - size;
    for (Entry const& entry : entries) {
        // Both edges count as inside. The gap of 8 between entries still keeps two of them from
        // being hovered at once.
        bool const over = float(mx) >= float(x) && float(mx) <= float(x + size) && float(my) >= float(top) &&
                          float(my) <= float(top + size);
        if (over) hovered = entry.effect;
        renderer.fillRectF(float(x), float(top), float(size), float(size), entry.frame, over ? 128 : 64);
        // The black square is inset by 2 on each side, which leaves the fill beneath it visible as
        // a frame.
        renderer.fillRectF(float(x + 2), float(top + 2), float(size - 4), float(size - 4), Colour(0, 0, 0), 255);
        SpellProfile const* profile = SpellProfile::getSpellProfile(entry.effect.getSpellID());
        if (profile && profile->getIcon()) {
            renderer.drawTexture(profile->getIcon(), float(x + 2), float(top + 2), float(size - 4), float(size - 4),
                                 Colour(255, 255, 255), 255, 0.0f);
        }
        if (entry.active && profile) {
            // How long a curse will last is shown only for a creature with the VISIONS trait; the
            // icon itself appears either way.
            bool const hiddenCurse = profile->getSchool() == vorrak::ability::SpellSchool::CURSE &&
                                     shown->getTraitLevel(TraitID::VISIONS) == 0;
            int const turns = entry.effect.getDuration();
            // Durations above 999 are not printed, so a missing number does not mean that the
            // effect is about to end.
            if (!hiddenCurse && turns <= 999)
                renderer.drawText(fmt::format("{}", turns), x + 2, top + size - 20, 3, Colour(255, 255, 255), 255);
        }
        top += size + 8;
    }
    // Cleared on each pass before the hover test, so an offer or box ends as soon as the pointer
    // leaves the entry.
    recastSpell = -1;
    opened.reset();
    if (!hovered) return;
    auto character = std::dynamic_pointer_cast<vorrak::Creatures::PlayableCharacter>(shown);
    // The stance and the song go through the same test as the timed effects. Cumulative effects
    // are never offered, even if the character knows the spell.
    bool const recast = !hovered->isCumulative() && character && character->knowsSpell(hovered->getSpellID());
    if (recast) recastSpell = int(hovered->getSpellID());
    // The box gets its own copy of the effect, since the entries it came from are gone when this
    // function returns.
    opened = OpenedBox{*hovered, mx, my, recast};
}

void BuffDebuffIndicator::drawOpened(Renderer& renderer) {
    if (!opened) return;
    SpellEffect const* hovered = &opened->effect;
    int const my = opened->y;
    SpellProfile const* profile = SpellProfile::getSpellProfile(hovered->getSpellID());
    // A spell without a profile still gets a box with its name and modifiers, just with no
    // description.
    std::string const description = profile ? profile->getDescription() : std::string();
    // Beside the column rather than at the pointer: a box ending at the pointer
    // lay over the hovered entry and hid its turns.
    int const bx = boxLeftFor(bounds.x), by = my;
    // With the column at x = 400 the box runs from 80 to 396 and its text starts at 88.
    int const tx = bx + BOX_MARGIN;
    auto const& modifiers = hovered->getAttributeModifiers();
    int const lineHeight = renderer.getFontHeight(3);
    // The height must be known before the background is filled, so the description is measured at
    // the width it is later drawn with. A description 40 high with two modifiers of 20 each gives
    // 40 + 40 + 64 + 16 = 160. The name and the recast hint are not measured and have to fit in
    // the 64.
    int const boxHeight = renderer.measureText(description, 3, BOX_TEXT_WIDTH).height +
                          int(modifiers.size()) * lineHeight + 64 + 2 * BOX_MARGIN;
    // Opaque, as the item and spell boxes: over the lore screen's rows (or the
    // message log) a see-through box let their text read through its own.
    renderer.fillRectF(float(bx), float(by), float(BOX_WIDTH), float(boxHeight), Colour(0, 0, 0), 255);
    // Each drawText result moves line down by the height just used, so a wrapped description
    // pushes the modifiers below it.
    int line = by + BOX_MARGIN;
    line += renderer.drawText(hovered->getName(), tx, line, 4, Colour(255, 255, 255), 255);
    line += renderer.drawText(description, tx, line, 3, Colour(255, 255, 255), 255, BOX_TEXT_WIDTH);
    for (AttributeModifier const& modifier : modifiers) {
        std::string const& name = attributeDefinitions[modifier.attribute].getName();
        // The sign is always printed: 5 appears as +5 in green and -3 in red, while 0 would read
        // +0 in red because only values above zero are green.
        line += renderer.drawText(fmt::format("{}: {:+}", name, modifier.value), tx, line, 3,
                                  modifier.value > 0 ? Colour(0, 255, 0) : Colour(255, 0, 0), 255);
    }
    if (opened->recast) renderer.drawText("Shift+Click to recast", tx, line + 16, 3, Colour(150, 150, 150), 255);
}

}  // namespace vorrak::GUI
