/*
 * Saves and restores an object's level id and cell, and looks the level up by id on each request
 * instead of keeping a pointer.
 */
#include "game/game_object.h"

#include "game/save_game.h"

void GameObject::serialize(vorrak::serialization::FileOutputStream& stream) const {
    // Order and widths must match the reads in deserialize: three 16-bit values, 6 bytes.
    stream.writeNumbers(uint16_t(levelId), int16_t(position.x), int16_t(position.y));
}

void GameObject::deserialize(FileInputStream& stream) {
    levelId = stream.readU16();
    position.x = stream.readI16();
    position.y = stream.readI16();
}

void GameObject::setPosition(Position2D<short> const& newPosition, uint16_t newLevelId) {
    position = newPosition;
    levelId = newLevelId;
}

Level* GameObject::getLevel() const { return levelWithId(levelId); }

Level* GameObject::levelWithId(uint16_t id) {
    if (id == 0) return nullptr;
    SaveGame* game = SaveGame::getCurrent();
    return game ? game->getLevel(id) : nullptr;
}
