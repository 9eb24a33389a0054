// Directions: offsets, turning, random orders and the one-byte record.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"
#include "game/serialization.h"
#include "support/record_support.h"
#include "world/direction.h"

TEST(Direction, OffsetsAndClockwiseTurns) {
    struct Case {
        uint8_t value;
        short dx, dy;
        uint8_t turned;
    };
    // The y axis points down, so UP has dy = -1. NONE has no offset and turns into itself.
    Case const cases[] = {{Direction::UP, 0, -1, Direction::RIGHT},
                          {Direction::RIGHT, 1, 0, Direction::DOWN},
                          {Direction::DOWN, 0, 1, Direction::LEFT},
                          {Direction::LEFT, -1, 0, Direction::UP},
                          {Direction::NONE, 0, 0, Direction::NONE}};
    for (Case const& c : cases) {
        Direction d(c.value);
        EXPECT_EQ(d.getDx(), c.dx);
        EXPECT_EQ(d.getDy(), c.dy);
        EXPECT_EQ(d.isNone(), c.value == Direction::NONE);
        d.rotateClockwise();
        EXPECT_EQ(d.getValue(), c.turned);
        // With the turn above this makes four quarter turns, which must lead back to the start;
        // NONE passes because it stays put.
        for (int i = 0; i < 3; ++i) d.rotateClockwise();
        EXPECT_EQ(d.getValue(), c.value);
    }
    Direction d;
    EXPECT_EQ(d.set(Direction::LEFT).getValue(), Direction::LEFT);
}

TEST(Direction, RandomOrderVisitsEachDirectionOnceClockwise) {
    globalRandom.seed(5);
    std::set<uint8_t> starts;
    for (int i = 0; i < 200; ++i) {
        auto order = Direction::randomOrder();
        starts.insert(order[0]);
        // Holds only while the four directions are numbered 0 to 3 clockwise: after 3 the
        // remainder brings the order back to 0.
        for (int k = 1; k < 4; ++k) EXPECT_EQ(order[k], (order[k - 1] + 1) % 4);
        EXPECT_LT(Direction::random(), 4);
    }
    EXPECT_EQ(starts.size(), 4u);
}

TEST(Direction, RecordIsOneByteAndRefusesUnknownValues) {
    using vorrak::testing::bytes;
    // The upper end is included, so NONE makes the round trip too.
    for (uint8_t value = 0; value <= Direction::NONE; ++value) {
        std::string record = vorrak::testing::recordBytes([&](auto& s) { s.writeSerializable(Direction(value)); });
        EXPECT_EQ(record, bytes({value}));
        // Starting from UP, a read that changed nothing would fail for the other values.
        Direction back(Direction::UP);
        back.deserialize(*FileInputStream::fromBytes(record));
        EXPECT_EQ(back.getValue(), value);
    }
    Direction d;
    EXPECT_THROW(d.deserialize(*FileInputStream::fromBytes(bytes({5}))), vorrak::serialization::CorruptFileError);
    // After the refused read the direction must count as none, not carry the unknown value.
    EXPECT_TRUE(d.isNone());
}
