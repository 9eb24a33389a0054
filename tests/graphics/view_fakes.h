// Small stand-ins for the running game and a creature, as the light map,
// the particles and the level view read them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "support/test_creature.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "items/item.h"

namespace vorrak::testing {

using FakeCreature = TestCreature;

// A running game that registers itself as current while it lives.
struct FakeGame : vorrak::graphics::RunningGameView {
    explicit FakeGame(bool particleThread = false)
        : particles(particleThread ? std::make_unique<ParticleEngine>()
                                   : std::make_unique<ParticleEngine>(ParticleEngine::ManualSteps{})),
          lightMap(particles.get()) {
        setCurrent(this);
    }
    ~FakeGame() override { setCurrent(nullptr); }

    ParticleEngine& getParticleEngine() override { return *particles; }
    LightMap& getLightMap() override { return lightMap; }
    void invalidateLightMap() override { lightMap.invalidate(); }
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override {
        return {characters.begin(), characters.end()};
    }

    std::unique_ptr<ParticleEngine> particles;
    LightMap lightMap;
    std::vector<std::shared_ptr<FakeCreature>> characters;
};

}  // namespace vorrak::testing
