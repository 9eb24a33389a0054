// What a level's monster operations ask of the running game beyond the views'
// seam (graphics/game_view.h: light map, turn list) and the creatures' seam
// (creatures/running_game_seam.h): the extinct kinds, the temporal rift, the
// current player and the animation preference. The running game installs itself
// while it is current; without one nothing is extinct, the rift is empty, there
// is no current player and animations run at normal speed, so a level's
// monsters can act alone in tests, tools and benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creatures/monster_id.h"

namespace vorrak::Creatures {
class Creature;
class Monster;
}  // namespace vorrak::Creatures

namespace vorrak::world {

class LevelGameSeam {
public:
    virtual ~LevelGameSeam() = default;

    virtual bool isExtinct(Creatures::MonsterID::Enum id) const = 0;
    // The monsters the temporal rift took out of play, by reference.
    virtual std::vector<std::shared_ptr<Creatures::Monster>>& getTemporalRiftMonsters() = 0;
    // The front of the turn list; null when there is none.
    virtual std::shared_ptr<Creatures::Creature> getCurrentPlayer() const = 0;
    // The preference "[FASTER_ANIMATIONS]".
    virtual bool fasterAnimations() const = 0;

    // The installed seam: one set with setCurrent (a test's) over the running
    // game's; null when neither is.
    static LevelGameSeam* getCurrent();
    static void setCurrent(LevelGameSeam* game);
    // The running game registers itself here while it is current.
    static void setGame(LevelGameSeam* game);
};

}  // namespace vorrak::world
