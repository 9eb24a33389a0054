/*
 * Makes, stores and converts 16-byte identifiers. Default construction draws from globalRandom, so
 * even an object made only to be deserialized advances that generator, while fromString() builds
 * from given bytes and draws nothing.
 */
#include "game/uuid.h"

#include "engine/random.h"

namespace vorrak {

UUID::UUID() {
    for (uint8_t& byte : bytes) byte = globalRandom.uniformInt<uint8_t>(0, 255);
}

void UUID::serialize(serialization::FileOutputStream& stream) const { stream.writeBytes(bytes.data(), bytes.size()); }

void UUID::deserialize(FileInputStream& stream) { stream.readBytes(bytes.data(), bytes.size()); }

std::string UUID::toString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t byte : bytes) {
        // The high half comes first, so byte 0x3f becomes "3f"; fromString() relies on this order.
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    // Checked first because the loop below reads up to index 31.
    if (text.size() != 32) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 16; ++i) {
        int high = digit(text[2 * i]);
        int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "a7" high is 10 and low is 7, which gives 160 + 7 = 167, or 0xa7.
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return UUID(bytes);
}

}  // namespace vorrak
