// An RGB colour of three 8-bit channels; alpha always travels beside it.
#pragma once

#include <cstdint>
#include <string>

namespace vorrak::graphics {

struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Colour() = default;
    constexpr Colour(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}

    constexpr bool operator==(Colour const&) const = default;

    // Each channel c: c + 50 when c < 206, else 255; then at least 100.
    void brighten();
    // Channel-wise sum, saturating at 255.
    Colour& operator+=(Colour const& other);
    // Channel-wise c * factor limited to 0..255, then truncated.
    Colour operator*(float factor) const;
    // Channel-wise integer division (a divisor of 0 leaves the colour unchanged).
    Colour& operator/=(int divisor);
    // The text code that switches a text's colour: 0x1F, red, green, blue.
    std::string toTextCode() const;
};

}  // namespace vorrak::graphics
