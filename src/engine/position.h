// A position on a map or screen: tile coordinates as 16-bit integers
// (Position2D<short>) or as floats for drawing and the camera (Position2D<float>).
#pragma once

#include <cstddef>
#include <functional>

template <typename T>
struct Position2D {
    T x{};
    T y{};

    constexpr Position2D() = default;
    constexpr Position2D(T x, T y) : x(x), y(y) {}

    constexpr bool operator==(Position2D const&) const = default;
    constexpr Position2D operator+(Position2D const& o) const { return {static_cast<T>(x + o.x), static_cast<T>(y + o.y)}; }
    constexpr Position2D operator-(Position2D const& o) const { return {static_cast<T>(x - o.x), static_cast<T>(y - o.y)}; }
    constexpr Position2D& operator+=(Position2D const& o) { x = static_cast<T>(x + o.x); y = static_cast<T>(y + o.y); return *this; }
    constexpr Position2D& operator-=(Position2D const& o) { x = static_cast<T>(x - o.x); y = static_cast<T>(y - o.y); return *this; }
};

template <typename T>
struct std::hash<Position2D<T>> {
    size_t operator()(Position2D<T> const& p) const noexcept {
        size_t h = std::hash<T>{}(p.x);
        return h ^ (std::hash<T>{}(p.y) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
