// The 16-byte random identifier of a game (its save folder's name) and of a run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/serialization.h"

namespace vorrak {

class UUID : public serialization::Serializable {
public:
    // 16 bytes drawn first to last from the global generator, each a uniform
    // integer in 0..255 (so each construction advances it by at least 16 outputs).
    UUID();
    explicit UUID(std::array<uint8_t, 16> const& bytes) : bytes(bytes) {}

    // The record is the 16 bytes in order, nothing else.
    void serialize(serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    // 32 lowercase hexadecimal digits, byte 0 first, no separators.
    std::string toString() const;
    // The inverse of toString (exactly 32 hexadecimal digits, either case); empty otherwise.
    static std::optional<UUID> fromString(std::string_view text);

    bool operator==(UUID const& other) const { return bytes == other.bytes; }

    std::array<uint8_t, 16> bytes{};
};

}  // namespace vorrak
