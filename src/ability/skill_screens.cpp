#include "ability/skill_screens.h"

#include "ability/spell_screens.h"
#include "creatures/creature.h"

namespace vorrak::ability {

namespace {
// Game thread only, like every rule that asks for a screen.
size_t requestCount = 0;
SkillScreenRequest lastRequest;
}  // namespace

void requestSkillScreen(SkillScreenRequest const& request) {
    ++requestCount;
    lastRequest = request;
    SpellScreens::current().openSkillScreen(request);
}

size_t skillScreenRequestCount() { return requestCount; }
SkillScreenRequest const& lastSkillScreenRequest() { return lastRequest; }

}  // namespace vorrak::ability
