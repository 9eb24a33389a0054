// Small stand-ins for the running game, a creature and items, as the light map,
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

struct FakeItem : Item {
    FakeItem() : Item(1) {}
    uint16_t itemType = 0;
    std::map<uint8_t, int16_t> bonuses;
    std::vector<vorrak::graphics::Colour> drawnWith;  // the light of every render

    uint8_t getItemType() const override { return uint8_t(itemType); }
    int16_t getAttributeBonus(uint8_t attribute) const override {
        auto it = bonuses.find(attribute);
        return it == bonuses.end() ? 0 : it->second;
    }
    void render(Renderer&, int, int, int, int, vorrak::graphics::Colour const& light, uint8_t) override {
        drawnWith.push_back(light);
    }
};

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
