/*
 * Draws random directions, turns them clockwise and stores them as one byte.
 */
#include "world/direction.h"

#include <string>

#include "engine/random.h"

uint8_t Direction::random() { return globalRandom.uniformInt<uint8_t>(0, 3); }

std::array<uint8_t, 4> Direction::randomOrder() {
    // One draw picks the start and the rest follow in turn: 2 gives 2, 3, 0, 1.
    uint8_t const start = random();
    return {start, static_cast<uint8_t>((start + 1) % 4), static_cast<uint8_t>((start + 2) % 4),
            static_cast<uint8_t>((start + 3) % 4)};
}

void Direction::rotateClockwise() {
    // LEFT wraps to UP: (3 + 1) % 4 is 0.
    if (value < NONE) value = static_cast<uint8_t>((value + 1) % 4);
}

// Takes the value unchecked; getOffset treats anything above NONE as no movement.
Direction& Direction::set(uint8_t newValue) {
    value = newValue;
    return *this;
}

void Direction::serialize(vorrak::serialization::FileOutputStream& stream) const { stream.writeU8(value); }

void Direction::deserialize(FileInputStream& stream) {
    uint8_t const stored = stream.readU8();
    if (stored > NONE) stream.corrupt("direction " + std::to_string(stored));
    value = stored;
}
