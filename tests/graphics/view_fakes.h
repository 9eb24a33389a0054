// Small stand-ins for the running game and its creatures, as the light map,
// the particles and the level view read them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "items/item.h"

namespace vorrak::testing {

struct FakeCreature : vorrak::graphics::ViewedCreature {
    uint8_t type = vorrak::graphics::ids::OBJECT_PLAYER;
    Position2D<short> position{0, 0};
    uint16_t levelId = 1;
    std::map<uint8_t, int16_t> attributes;
    std::map<uint8_t, uint8_t> traits;
    std::set<uint16_t> effects;
    std::set<uint8_t> creatureTypes;
    bool invisible = false;
    bool seesInvisible = false;
    std::vector<std::shared_ptr<Item>> equipped;
    std::vector<vorrak::graphics::EffectLight> effectLights;
    std::vector<vorrak::graphics::Colour> drawnWith;
    std::vector<std::pair<int, int>> drawnAt;
    std::vector<FakeCreature const*>* drawOrder = nullptr;  // shared by creatures drawn in one pass

    uint8_t getType() const override { return type; }
    Position2D<short> const& getPosition() const override { return position; }
    uint16_t getLevelId() const override { return levelId; }
    int16_t getAttribute(uint8_t attribute) const override {
        auto it = attributes.find(attribute);
        return it == attributes.end() ? 0 : it->second;
    }
    uint8_t getTraitLevel(uint8_t trait) const override {
        auto it = traits.find(trait);
        return it == traits.end() ? 0 : it->second;
    }
    bool hasSpellEffect(uint16_t spell) const override { return effects.count(spell) != 0; }
    bool isInvisible() const override { return invisible; }
    bool canSeeInvisible() const override { return seesInvisible; }
    bool isCreatureType(uint8_t t) const override { return creatureTypes.count(t) != 0; }
    std::vector<std::shared_ptr<Item>> getEquippedItems() const override {
        return equipped;
    }
    std::vector<vorrak::graphics::EffectLight> getSpellEffectLights() const override { return effectLights; }
    void render(Renderer&, int x, int y, int, int, vorrak::graphics::Colour const& light, uint8_t) override {
        drawnWith.push_back(light);
        drawnAt.emplace_back(x, y);
        if (drawOrder) drawOrder->push_back(this);
    }
};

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
    std::vector<std::shared_ptr<vorrak::graphics::ViewedCreature>> getPlayableCharacterViews() const override {
        return characters;
    }

    std::unique_ptr<ParticleEngine> particles;
    LightMap lightMap;
    std::vector<std::shared_ptr<vorrak::graphics::ViewedCreature>> characters;
};

}  // namespace vorrak::testing
