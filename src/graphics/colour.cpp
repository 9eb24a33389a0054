/*
 * Does its arithmetic one 8-bit channel at a time in a wider type and limits the result before
 * narrowing it, so no channel wraps round.
 */
#include "graphics/colour.h"

#include <algorithm>

namespace vorrak::graphics {

namespace {
uint8_t brightened(uint8_t c) {
    // A channel of 10 becomes 60 and is then lifted to 100; 205 becomes exactly 255.
    int v = c < 206 ? c + 50 : 255;
    return static_cast<uint8_t>(std::max(v, 100));
}
uint8_t saturatedSum(uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min(a + b, 255)); }
uint8_t scaled(uint8_t c, float factor) {
    float v = static_cast<float>(c) * factor;
    // NaN compares false everywhere and ends at 0.
    if (!(v > 0.0f)) return 0;
    // The limit comes before the cast, as converting an out-of-range float is undefined: 200 * 1.5
    // gives 255.
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(v);
}
}  // namespace

void Colour::brighten() {
    r = brightened(r);
    g = brightened(g);
    b = brightened(b);
}

Colour& Colour::operator+=(Colour const& other) {
    r = saturatedSum(r, other.r);
    g = saturatedSum(g, other.g);
    b = saturatedSum(b, other.b);
    return *this;
}

Colour Colour::operator*(float factor) const { return {scaled(r, factor), scaled(g, factor), scaled(b, factor)}; }

Colour& Colour::operator/=(int divisor) {
    if (divisor == 0) return *this;
    auto div = [divisor](uint8_t c) { return static_cast<uint8_t>(std::clamp(c / divisor, 0, 255)); };
    r = div(r);
    g = div(g);
    b = div(b);
    return *this;
}

// A channel of 0 puts a zero byte inside the string, so readers must go by its length of 4.
std::string Colour::toTextCode() const {
    return std::string{'\x1F', static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}

}  // namespace vorrak::graphics
