// The base of everything that occupies a cell of a level: items and creatures.
// It knows its kind, the level it stands on (by id) and its cell, and writes
// that common part at the front of every item and creature record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/position.h"
#include "game/serialization.h"
#include "graphics/colour.h"

class Level;
class Renderer;

class GameObject : public std::enable_shared_from_this<GameObject>, public vorrak::serialization::Serializable {
public:
    // Object kinds; the kind byte also stands in the save file before each playable character.
    static constexpr uint8_t MONSTER = 0;
    static constexpr uint8_t ITEM = 1;
    static constexpr uint8_t PLAYER = 2;
    static constexpr uint8_t SUMMONED_CREATURE = 3;

    // On no level (id 0); the position means nothing until setPosition or a read.
    explicit GameObject(uint8_t type) : type(type) {}
    ~GameObject() override = default;

    // The record: level id (16 bits), x, y (signed 16 bits), little-endian.
    static constexpr size_t recordBytes = 6;
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    // Reads the record as stored; the level that holds the object checks it
    // (checkPlacement), because only the level knows its grid.
    void deserialize(FileInputStream& stream) override;

    // Stores the position, then the level id. Items and creatures override it
    // to move themselves between the level's lists and grids.
    virtual void setPosition(Position2D<short> const& position, uint16_t levelId);
    // Draws the object into the screen rectangle, tinted by the light.
    virtual void render(Renderer& renderer, int x, int y, int width, int height,
                        vorrak::graphics::Colour const& light, uint8_t alpha) = 0;

    uint8_t getType() const { return type; }
    uint16_t getLevelId() const { return levelId; }
    Position2D<short> const& getPosition() const { return position; }
    short getX() const { return position.x; }
    short getY() const { return position.y; }
    // The level the object stands on: null on no level, and null for an id the
    // running game does not hold (never for a game that was loaded checked).
    Level* getLevel() const;
    // The running game's level of that id; null for 0, an unknown id or no game.
    static Level* levelWithId(uint16_t id);

    // For a record just read: corrupt unless the object is on no level, or on
    // one of `levelCount` levels at a cell of that level's grid (`levelSize` of
    // its level, asked only for a valid id).
    template <typename SizeOfLevel>
    void checkPlacement(FileInputStream& stream, uint16_t levelCount, SizeOfLevel sizeOfLevel) const {
        if (levelId == 0) return;
        if (levelId > levelCount) stream.corrupt("object on level " + std::to_string(levelId) + " of " +
                                                 std::to_string(levelCount));
        int const size = sizeOfLevel(levelId);
        if (position.x < 0 || position.y < 0 || position.x >= size || position.y >= size) {
            stream.corrupt("object outside its level at (" + std::to_string(position.x) + ", " +
                           std::to_string(position.y) + ")");
        }
    }

protected:
    uint8_t type;
    uint16_t levelId = 0;
    Position2D<short> position;
};
