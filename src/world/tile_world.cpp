// The quiet defaults of what the tiles in play ask of the game around them.
#include "world/tile_world.h"

#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "game/save_game.h"
#include "world/level.h"
#include "world/room_layout.h"

namespace vorrak::level {

namespace {
TileWorld quietWorld;
TileWorld* installedWorld = nullptr;
}  // namespace

TileWorld& TileWorld::current() { return installedWorld ? *installedWorld : quietWorld; }

void TileWorld::install(TileWorld* world) { installedWorld = world; }

bool TileWorld::isPlayer(Creatures::PlayableCharacter const& character) const {
    return character.getType() == GameObject::PLAYER;
}

std::shared_ptr<Creatures::Monster> TileWorld::spawnMonsterAt(Level& level, Position2D<short> const& p,
                                                              Creatures::MonsterID::Enum id, bool transparent) {
    if (!level.isInGrid(p.x, p.y)) return nullptr;
    // The level's own spawning, which keeps extinct kinds away.
    return level.spawnMonsterAt(p, id, transparent);
}

Level* TileWorld::getLevel(uint16_t id) {
    SaveGame* game = SaveGame::getCurrent();
    return game ? game->getLevel(id) : nullptr;
}

uint16_t TileWorld::getLevelCount() const {
    SaveGame* game = SaveGame::getCurrent();
    return game ? game->getLevelCount() : 0;
}

void TileWorld::enterRoom(Creatures::PlayableCharacter& character, Level& level, Position2D<short> const& position) {
    Rooms::enterRoom(character, level, position, std::nullopt);
}

}  // namespace vorrak::level
