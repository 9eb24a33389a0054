// One of the four grid directions or none. Numbered clockwise from up, so
// turning clockwise adds 1 modulo 4; y grows downwards, so up decreases y.
#pragma once

#include <array>
#include <cstdint>

#include "engine/position.h"
#include "game/serialization.h"

class Direction : public vorrak::serialization::Serializable {
public:
    static constexpr uint8_t UP = 0;
    static constexpr uint8_t RIGHT = 1;
    static constexpr uint8_t DOWN = 2;
    static constexpr uint8_t LEFT = 3;
    static constexpr uint8_t NONE = 4;

    Direction(uint8_t value = NONE) : value(value) {}
    Direction(Direction const&) = default;
    Direction& operator=(Direction const& other) = default;

    Position2D<short> const& getOffset() const { return offsets[value <= NONE ? value : NONE]; }
    short getDx() const { return getOffset().x; }
    short getDy() const { return getOffset().y; }
    bool isNone() const { return value == NONE; }
    uint8_t getValue() const { return value; }

    // A value 0-3, one uniform draw from the global generator.
    static uint8_t random();
    // The four real directions clockwise, starting at a random one.
    static std::array<uint8_t, 4> randomOrder();

    // NONE stays NONE.
    void rotateClockwise();
    Direction& set(uint8_t newValue);

    // One byte, the value. A stored byte above 4 names no direction and ends
    // the read as corrupt.
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    bool operator==(Direction const& other) const { return value == other.value; }

private:
    static constexpr std::array<Position2D<short>, 5> offsets{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}}};

    uint8_t value;
};
