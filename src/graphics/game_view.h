// What the light map, the particles and the level view read of the running game
// and its creatures: the running game's light map and particle engine and its
// turn list. Creatures and items are read as they are (creatures/creature.h,
// items/item.h). Nothing here changes the game.
//
// Threads: the light map's rebuild and the level view read these on the main
// thread inside the frame, under the frame lock (the game-state lock), which game
// logic holds whenever it changes creatures, items or the turn list; so the reads
// need no lock of their own. The turn list is handed out as a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/position.h"
#include "graphics/colour.h"

class Renderer;
class LightMap;
class ParticleEngine;
namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::graphics {

// The running game as the views read it (SaveGame): it owns the light map and the
// particle engine. The game that becomes current registers itself.
class RunningGameView {
public:
    virtual ~RunningGameView() = default;
    // The running game, null before one is started or loaded.
    static RunningGameView* getCurrent();
    static void setCurrent(RunningGameView* game);

    virtual ParticleEngine& getParticleEngine() = 0;
    virtual LightMap& getLightMap() = 0;
    virtual void invalidateLightMap() = 0;
    // A copy of the turn list (players and summoned creatures in turn order).
    virtual std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const = 0;
};

}  // namespace vorrak::graphics
