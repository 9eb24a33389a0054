// The key of a translated text ("[CONTINUE_GAME_BUTTON]"): its text and a 31-bit
// hash. Keys compare and look up by the hash alone, so the hash must be computed
// the same way everywhere; for literal keys it is computed at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr uint32_t hashStringID(std::string_view text) {
    uint32_t h = 1315423911u;
    for (char c : text) {
        // Bytes count as signed 8-bit values: 0xE9 adds -23.
        auto signedByte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        h ^= (h >> 2) + (h << 5) + signedByte;
    }
    return h & 0x7fffffffu;
}

struct StringID {
    static constexpr size_t capacity = 64;

    // The key's text, zero-terminated and zero-filled. A key longer than 63 bytes
    // is kept cut short here but hashed over its whole text, so it still matches
    // the same key built anywhere else.
    char text[capacity] = {};
    uint32_t hash = hashStringID({});

    constexpr StringID() = default;
    constexpr StringID(char const* data, size_t length) : hash(hashStringID({data, length})) {
        size_t n = length < capacity - 1 ? length : capacity - 1;
        for (size_t i = 0; i < n; ++i) text[i] = data[i];
    }
    constexpr StringID(std::string_view key) : StringID(key.data(), key.size()) {}
    constexpr StringID(char const* key) : StringID(std::string_view(key)) {}
    StringID(std::string const& key) : StringID(std::string_view(key)) {}

    constexpr std::string_view view() const { return std::string_view(text); }
    std::string str() const { return std::string(view()); }

    constexpr bool operator==(StringID const& other) const { return hash == other.hash; }
};

// The default key of records whose real key is filled in later.
inline constexpr StringID UNINITIALIZED_STRING{"[UNINITIALIZED_STRING]"};

template <>
struct std::hash<StringID> {
    size_t operator()(StringID const& id) const noexcept { return id.hash; }
};
