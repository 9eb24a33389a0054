// The floating panel that describes one spell or ability for a caster: name,
// icon, school, duration, cost, target, cast chance, restrictions and text.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "ability/spell_id.h"
#include "gui/gui_component.h"

namespace vorrak::Creatures {
class PlayableCharacter;
}
namespace vorrak::ability {
class SpellProfile;
}

class SpellDescriptionBox : public GUIComponent {
public:
    explicit SpellDescriptionBox(std::shared_ptr<vorrak::Creatures::PlayableCharacter> caster);
    explicit SpellDescriptionBox(vorrak::Creatures::PlayableCharacter& caster);

    void setSpell(vorrak::ability::SpellID::Enum id) { spell = int(id); }
    // The spell described; empty until one is set.
    std::optional<vorrak::ability::SpellID::Enum> getSpell() const {
        int const shown = spell;
        if (shown < 0) return std::nullopt;
        return vorrak::ability::SpellID::Enum(shown);
    }
    void draw(Renderer& renderer) override;
    // The duration line the box shows ("Duration: Long (45 turns)"); empty
    // without a spell or for a spell whose duration does not apply.
    std::string durationLine() const;
    // The cast-chance line the box shows ("Spell cast chance 100%"): the
    // chance the casting roll uses; empty without a caster, a spell, or for a
    // spell that is not cast from mana.
    std::string castChanceLine() const;
    // A box opened over a widget at the screen's bottom (the quick bar) keeps
    // its frame above `edge` as it grows, so that it never covers it.
    void keepAbove(int edge);

    // The height of the last box that fitted itself; a new box starts with it.
    static int getLastHeight() { return lastHeight; }

    // A mana spell shows its cost and (with a caster) its cast chance.
    static bool isManaSpell(vorrak::ability::SpellID::Enum id);

private:
    std::string durationLineOf(vorrak::ability::SpellProfile const& profile) const;
    std::string castChanceLineOf(vorrak::ability::SpellID::Enum id) const;

    bool sized = false;
    std::optional<int> aboveEdge;
    // -1 while no spell is set; one whole value, so drawing never sees half a change.
    std::atomic<int> spell{-1};
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> caster;

    static std::atomic<int> lastHeight;
};
