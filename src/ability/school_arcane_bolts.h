// The Arcane school's attack effects and the bolt launcher they share. An
// arcane bolt is a small spinning particle lit purple that walks a path from
// the caster to the target's tile and bursts there; the spells deal their
// damage once the bolts have arrived, never the bolts themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/position.h"

class Particle;
class Texture;

namespace vorrak::graphics {
class RunningGameView;
}

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::ability {

// One bolt's flight, owned by its update function and run on the particle
// thread: it steps towards the next waypoint with a little jitter, and at the
// last one dies with an impact. It reads nothing of the game's state but what
// it was given at launch, and draws its jitter from a generator of its own.
struct ArcaneBoltFlight {
    Position2D<short> target;          // the target's tile at launch
    short levelSize = 0;
    bool wrapping = false;
    Position2D<float> waypoint;        // where the bolt's sprite heads now
    std::vector<Position2D<short>> path;  // the tiles still to pass, next one last
    float speed = 1.0f;
    graphics::RunningGameView* game = nullptr;  // light map and particles; none in tests
    Texture* impactSprite = nullptr;

    void operator()(Particle& bolt);
};

// Launches `count` bolts from the caster towards the target along a walking
// path, one after another (with a short pause after each), and returns them
// in launch order without waiting; none when no path leads there.
std::vector<std::shared_ptr<Particle>> spawnArcaneBolt(Creatures::Creature& caster, Creatures::Creature& target,
                                                       int count, float speed);

bool castArcaneBolt(Creatures::Creature& caster, int power, Creatures::Creature& target);
bool castArcaneStorm(Creatures::Creature& caster, int power);
bool castPrismaticSpray(Creatures::Creature& caster, int power);

// The enemies the storm finds for the caster, nearest walk first (exposed for tests).
std::vector<std::shared_ptr<Creatures::Creature>> findStormTargets(Creatures::Creature& caster);

}  // namespace vorrak::ability
