// The screens some abilities open in the middle of play (the death gaze, and
// the item choices of the crafting skills). The ability asks for the screen
// through one request; the running game's spell screens push it.
// Every request is remembered, so a test sees what the rule asked for even
// while a screen has no class of its own yet.
#pragma once

#include <memory>

#include "ability/spell_id.h"

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::ability {

struct SkillScreenRequest {
    enum class Kind { DEATH_GAZE };
    Kind kind = Kind::DEATH_GAZE;
    // The one who opens the screen (the gazer) and the one it is about (the
    // victim); held weakly, so a remembered request keeps no creature alive.
    std::weak_ptr<Creatures::Creature> actor;
    std::weak_ptr<Creatures::Creature> subject;
    SpellID::Enum spell = SpellID::DEATH_GAZE;
};

// Remembers the request and hands it to the installed spell screens.
void requestSkillScreen(SkillScreenRequest const& request);
// How many requests were made so far and the last one (tests).
size_t skillScreenRequestCount();
SkillScreenRequest const& lastSkillScreenRequest();

}  // namespace vorrak::ability
