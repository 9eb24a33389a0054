#include "gui/spell_description_box.h"

#include "gui/screen_edges.h"

#include <fmt/format.h>

#include <algorithm>

#include "ability/spell_profile.h"
#include "creatures/attribute_id.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/mouse_cursor.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;
using vorrak::graphics::Colour;

std::atomic<int> SpellDescriptionBox::lastHeight{200};

namespace {

std::string const& spellDescriptionBoxText(char const* key) { return ResourceManager::getString(StringID(key)); }

}  // namespace

SpellDescriptionBox::SpellDescriptionBox(std::shared_ptr<vorrak::Creatures::PlayableCharacter> character)
    : caster(std::move(character)) {
    setSize(380.0f, float(lastHeight.load()));
}

SpellDescriptionBox::SpellDescriptionBox(vorrak::Creatures::PlayableCharacter& character)
    : SpellDescriptionBox(character.getSharedPtr()) {}

bool SpellDescriptionBox::isManaSpell(SpellID::Enum id) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(id);
    if (!profile) return false;
    SpellSchool const school = profile->getSchool();
    if (school == SpellSchool::BASIC_MAGIC) return true;
    return school.getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS && !(school == SpellSchool::SPELLSONGS);
}

void SpellDescriptionBox::draw(Renderer& renderer) {
    int const shown = spell;
    if (shown < 0) return;
    SpellID::Enum const id = SpellID::Enum(shown);
    SpellProfile const* profile = SpellProfile::getSpellProfile(id);
    if (!profile) return;
    int const x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    Colour const white(255, 255, 255), cyan(0, 255, 255);
    // Opaque, as the item box: drawn over the character sheet's rows or a
    // screen's labels, a see-through box let their text read through its own.
    renderer.fillRectF(float(x - 8), float(y - 8), float(w + 16), float(h + 16), Colour(30, 30, 30), 255);
    renderer.fillRectF(float(x - 4), float(y - 4), float(w + 8), float(h + 8), Colour(10, 10, 20), 255);
    renderer.drawText(profile->getName(), x, y, 5, white, 255);
    if (profile->getIcon()) renderer.drawTexture(profile->getIcon(), float(x + w - 64), float(y), 64.0f, 64.0f, white, 255, 0.0f);

    int line = y + 30;
    SpellSchool const school = profile->getSchool();
    if (!(school == SpellSchool::COMBAT_STYLE) && !(school == SpellSchool::SPECIAL)) {
        renderer.drawTexture(school.getIcon(), float(x), float(y + 30), 32.0f, 32.0f, school.getColour(), 255, 0.0f);
        renderer.drawText(school.getName(), x + 40, y + 35, 4, school.getColour(), 255);
        line = y + 60;
    }
    if (std::string const lineText = durationLineOf(*profile); !lineText.empty()) {
        renderer.drawText(lineText, x, line, 4, white, 255);
        line += 30;
    }
    bool const mana = isManaSpell(id);
    if (mana) {
        int const cost = caster ? profile->getManaCost(*caster) : int(profile->getBaseManaCost());
        Colour const colour = caster && caster->getMana() < cost ? Colour(255, 0, 0) : white;
        renderer.drawText(spellDescriptionBoxText("[SPELL_MANA_COST]") + std::to_string(cost), x, line, 4, colour, 255);
        line += 30;
    }
    renderer.drawText(spellDescriptionBoxText("[SPELL_TARGET_TYPE]") + profile->getTargetTypeName(), x, line, 4, white, 255);
    line += 30;
    if (std::string const chance = castChanceLineOf(id); !chance.empty()) {
        renderer.drawText(chance, x, line, 4, white, 255);
        line += 30;
    }
    if (profile->requiresCrystal()) {
        renderer.drawText(spellDescriptionBoxText("[SPELL_REQUIRES_CRYSTAL]"), x, line, 4, cyan, 255);
        line += 30;
    }
    if (profile->isOncePerLevel()) {
        renderer.drawText(spellDescriptionBoxText("[SPELL_ONCE_PER_LEVEL_ONLY]"), x, line, 4, cyan, 255);
        line += 30;
    }
    line += 20;
    int const bottom = line + renderer.drawText(profile->getDescription(), x, line, 4, Colour(200, 150, 200), 255, w);
    if (!sized || bottom - y > h) {
        sized = true;
        lastHeight = bottom - y;
        setHeight(bottom - y);
    }
    // Inside the screen with its frame, at every size and from every edge (and
    // above the widget it was opened over).
    if (aboveEdge && bounds.y + bounds.h + 10 > *aboveEdge) bounds.y = *aboveEdge - 10 - bounds.h;
    SDL_Point const inside = vorrak::GUI::insideScreenAboveQuickBar(bounds, 10);
    setPosition(inside.x, inside.y);
    // This frame was drawn with the old bounds: the frame that shows the box as
    // it now is is asked for, since an idle screen draws none by itself.
    if (bounds.y != y || bounds.h != h || bounds.x != x) vorrak::frameRequests().requestFrame();
}

std::string SpellDescriptionBox::durationLine() const {
    int const shown = spell;
    SpellProfile const* profile = shown < 0 ? nullptr : SpellProfile::getSpellProfile(SpellID::Enum(shown));
    return profile ? durationLineOf(*profile) : std::string();
}

std::string SpellDescriptionBox::durationLineOf(SpellProfile const& profile) const {
    using vorrak::ability::AbilityDuration;
    auto const duration = profile.getDuration();
    if (duration == AbilityDuration::NOT_APPLICABLE) return {};
    // The turns the cast gives this caster, by the spell's own rule where it has
    // one (a SPECIAL spell shows them only then): a box that showed its class's
    // turns promised what the spell did not give.
    bool const ownRule = profile.turnsRule != nullptr && duration != AbilityDuration::PERMANENT;
    bool const counted = duration == AbilityDuration::SPECIAL ? ownRule : duration != AbilityDuration::PERMANENT;
    // The word says how the turns are found: a class's word names the class's
    // growth with the power, which turns of the spell's own rule do not follow
    // ("short (15 turns)" for a light that lasts the power); those are the
    // turns a spell computes itself, what "special" names.
    auto const named = ownRule ? AbilityDuration::SPECIAL : duration;
    std::string const& name = ResourceManager::getString(
        StringID(fmt::format("[SPELL_DURATION_{}]", vorrak::ability::abilityDurationNames[named])));
    std::string lineText = fmt::format("{}: {}", spellDescriptionBoxText("[SPELL_DURATION]"), name);
    if (caster && counted) {
        lineText += fmt::format(" ({} turns)", profile.effectTurns(*caster, caster->getCastingPower()));
    }
    return lineText;
}

void SpellDescriptionBox::keepAbove(int edge) {
    aboveEdge = edge;
    if (bounds.y + bounds.h + 10 > edge) setPosition(bounds.x, edge - 10 - bounds.h);
}

std::string SpellDescriptionBox::castChanceLine() const {
    int const shown = spell;
    return shown < 0 ? std::string() : castChanceLineOf(SpellID::Enum(shown));
}

std::string SpellDescriptionBox::castChanceLineOf(SpellID::Enum id) const {
    if (!caster || !isManaSpell(id)) return {};
    return fmt::format("{} {}%", spellDescriptionBoxText("[ATTRIBUTE_SPELL_CAST_CHANCE]"), caster->getSpellCastChance(id));
}
