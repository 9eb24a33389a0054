#include "ability/skill_screens.h"

#include "creatures/creature.h"

namespace vorrak::ability {

namespace {
SkillScreenOpener skillScreenOpener;
// Game thread only, like every rule that asks for a screen.
size_t requestCount = 0;
SkillScreenRequest lastRequest;
}  // namespace

void setSkillScreenOpener(SkillScreenOpener opener) { skillScreenOpener = std::move(opener); }

void requestSkillScreen(SkillScreenRequest const& request) {
    ++requestCount;
    lastRequest = request;
    if (skillScreenOpener) skillScreenOpener(request);
}

size_t skillScreenRequestCount() { return requestCount; }
SkillScreenRequest const& lastSkillScreenRequest() { return lastRequest; }

}  // namespace vorrak::ability
