// xBRZ 4x, alpha-aware. Layout names follow the algorithm's usual kernels:
//
//   corner pre-pass (4x4)      pixel pass (3x3)
//     a b c d                    a b c
//     e f g h                    d e f
//     i j k l                    g h i
//     m n o p
//
// The pre-pass looks at the corner shared by f, g, j and k; the pixel pass
// blends the bottom-right corner of e and is run in four rotations.
#include "graphics/xbrz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorrak::graphics::xbrz {

namespace {

enum Blend : uint8_t { NONE = 0, NORMAL = 1, DOMINANT = 2 };

constexpr int channelA(uint32_t p) { return static_cast<int>(p >> 24); }
constexpr int channelHigh(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }  // read as red
constexpr int channelMid(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }    // green
constexpr int channelLow(uint32_t p) { return static_cast<int>(p & 0xff); }          // read as blue

double ycbcrDistance(uint32_t p1, uint32_t p2) {
    // ITU-R BT.2020 luma; computed per pair, no lookup table.
    constexpr double kB = 0.0593;
    constexpr double kR = 0.2627;
    constexpr double kG = 1.0 - kB - kR;
    constexpr double scaleB = 0.5 / (1.0 - kB);
    constexpr double scaleR = 0.5 / (1.0 - kR);
    double const r = channelHigh(p1) - channelHigh(p2);
    double const g = channelMid(p1) - channelMid(p2);
    double const b = channelLow(p1) - channelLow(p2);
    double const y = kR * r + kG * g + kB * b;
    double const cb = scaleB * (b - y);
    double const cr = scaleR * (r - y);
    return std::sqrt(y * y + cb * cb + cr * cr);
}

// Blends `front` over `back` with weight m/n, each colour weighted by its alpha.
template <unsigned M, unsigned N>
void alphaGrad(uint32_t& back, uint32_t front) {
    unsigned const weightFront = static_cast<unsigned>(channelA(front)) * M;
    unsigned const weightBack = static_cast<unsigned>(channelA(back)) * (N - M);
    unsigned const weightSum = weightFront + weightBack;
    if (weightSum == 0) {
        back = 0;
        return;
    }
    auto mix = [&](int shift) {
        unsigned const f = (front >> shift) & 0xff;
        unsigned const b = (back >> shift) & 0xff;
        return ((f * weightFront + b * weightBack) / weightSum) << shift;
    };
    back = ((weightSum / N) << 24) | mix(16) | mix(8) | mix(0);
}

class Scaler {
public:
    Scaler(uint32_t const* source, int width, int height, uint32_t* target, Config const& config)
        : src(source), w(width), h(height), dst(target), cfg(config) {}

    void run() {
        // Each corner is decided once: two rolling rows of corners, the row
        // above the pixels (y - 1 | y) and the row below them (y | y + 1),
        // indexed by the corner's left column + 1.
        std::vector<Corner> above(static_cast<size_t>(w) + 1), below(static_cast<size_t>(w) + 1);
        for (int cx = -1; cx < w; ++cx) above[static_cast<size_t>(cx + 1)] = corner(cx, -1);
        for (int y = 0; y < h; ++y) {
            for (int cx = -1; cx < w; ++cx) below[static_cast<size_t>(cx + 1)] = corner(cx, y);
            for (int x = 0; x < w; ++x) {
                auto const i = static_cast<size_t>(x);
                unsigned const upperLeft = above[i].k;
                unsigned const upperRight = above[i + 1].j;
                unsigned const lowerRight = below[i + 1].f;
                unsigned const lowerLeft = below[i].g;
                scalePixel(x, y,
                           static_cast<uint8_t>(upperLeft | (upperRight << 2) | (lowerRight << 4) | (lowerLeft << 6)));
            }
            above.swap(below);
        }
    }

private:
    uint32_t at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return src[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }

    double dist(uint32_t p, uint32_t q) const { return colourDistance(p, q); }
    bool eq(uint32_t p, uint32_t q) const { return dist(p, q) < cfg.equalColorTolerance; }

    struct Corner {
        Blend f = NONE, g = NONE, j = NONE, k = NONE;
    };

    // The blend decisions for the corner between (x, y), (x+1, y), (x, y+1), (x+1, y+1).
    Corner corner(int x, int y) const {
        Corner result;
        uint32_t const b = at(x, y - 1), c = at(x + 1, y - 1);
        uint32_t const e = at(x - 1, y), f = at(x, y), g = at(x + 1, y), hh = at(x + 2, y);
        uint32_t const i = at(x - 1, y + 1), j = at(x, y + 1), k = at(x + 1, y + 1), l = at(x + 2, y + 1);
        uint32_t const n = at(x, y + 2), o = at(x + 1, y + 2);
        // A 2x2 block made of two flat halves has no diagonal to follow.
        if ((f == g && j == k) || (f == j && g == k)) return result;

        // The centre diagonal counts four times as much as its neighbours.
        double const jg = dist(i, f) + dist(f, c) + dist(n, k) + dist(k, hh) + 4 * dist(j, g);
        double const fk = dist(e, j) + dist(j, o) + dist(b, g) + dist(g, l) + 4 * dist(f, k);
        if (jg < fk) {
            Blend const type = cfg.dominantDirectionThreshold * jg < fk ? DOMINANT : NORMAL;
            if (f != g && f != j) result.f = type;
            if (k != g && k != j) result.k = type;
        } else if (fk < jg) {
            Blend const type = cfg.dominantDirectionThreshold * fk < jg ? DOMINANT : NORMAL;
            if (j != f && j != k) result.j = type;
            if (g != f && g != k) result.g = type;
        }
        return result;
    }

    // Blend info of one pixel: top-left corner in bits 0-1, top-right 2-3,
    // bottom-right 4-5, bottom-left 6-7.
    static Blend topR(uint8_t b) { return static_cast<Blend>((b >> 2) & 3); }
    static Blend bottomR(uint8_t b) { return static_cast<Blend>((b >> 4) & 3); }
    static Blend bottomL(uint8_t b) { return static_cast<Blend>((b >> 6) & 3); }
    // A quarter turn clockwise: the top-left corner becomes the top-right one.
    static uint8_t rotate(uint8_t b) { return static_cast<uint8_t>((b << 2) | (b >> 6)); }

    // The 4x4 output block of one pixel, seen through a rotation.
    struct Block {
        uint32_t* base;
        size_t pitch;
        int rotation;
        uint32_t& ref(int row, int col) const {
            for (int r = 0; r < rotation; ++r) {
                int const oldRow = 3 - col;
                col = row;
                row = oldRow;
            }
            return base[static_cast<size_t>(row) * pitch + static_cast<size_t>(col)];
        }
    };

    void scalePixel(int x, int y, uint8_t blend) {
        size_t const pitch = static_cast<size_t>(w) * 4;
        uint32_t* base = dst + static_cast<size_t>(y) * 4 * pitch + static_cast<size_t>(x) * 4;
        uint32_t const centre = at(x, y);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) base[static_cast<size_t>(r) * pitch + static_cast<size_t>(c)] = centre;

        if (blend == 0) return;

        // Kernel in reading order a..i.
        uint32_t k[9] = {at(x - 1, y - 1), at(x, y - 1),     at(x + 1, y - 1), at(x - 1, y), centre,
                         at(x + 1, y),     at(x - 1, y + 1), at(x, y + 1),     at(x + 1, y + 1)};
        for (int rotation = 0; rotation < 4; ++rotation) {
            blendCorner(k, blend, Block{base, pitch, rotation});
            // Turn the kernel a quarter clockwise for the next corner.
            uint32_t const t[9] = {k[6], k[3], k[0], k[7], k[4], k[1], k[8], k[5], k[2]};
            std::copy(t, t + 9, k);
            blend = rotate(blend);
        }
    }

    void blendCorner(uint32_t const* k, uint8_t blend, Block const& out) const {
        if (bottomR(blend) < NORMAL) return;
        uint32_t const b = k[1], c = k[2], d = k[3], e = k[4], f = k[5], g = k[6], hh = k[7], i = k[8];

        bool const lineBlend = [&] {
            if (bottomR(blend) >= DOMINANT) return true;
            // A neighbouring corner that blends too: keep single pixels and
            // small details from being blended twice, except for right angles.
            if (topR(blend) != NONE && !eq(e, g)) return false;
            if (bottomL(blend) != NONE && !eq(e, c)) return false;
            // An L-shape around e: blend the corner only.
            if (!eq(e, i) && eq(g, hh) && eq(hh, i) && eq(i, f) && eq(f, c)) return false;
            return true;
        }();

        uint32_t const colour = dist(e, f) <= dist(e, hh) ? f : hh;
        if (!lineBlend) {
            alphaGrad<68, 100>(out.ref(3, 3), colour);
            alphaGrad<9, 100>(out.ref(3, 2), colour);
            alphaGrad<9, 100>(out.ref(2, 3), colour);
            return;
        }

        double const fg = dist(f, g);
        double const hc = dist(hh, c);
        bool const shallow = cfg.steepDirectionThreshold * fg <= hc && e != g && d != g;
        bool const steep = cfg.steepDirectionThreshold * hc <= fg && e != c && b != c;
        if (shallow && steep) {
            alphaGrad<3, 4>(out.ref(3, 1), colour);
            alphaGrad<3, 4>(out.ref(1, 3), colour);
            alphaGrad<1, 4>(out.ref(3, 0), colour);
            alphaGrad<1, 4>(out.ref(0, 3), colour);
            alphaGrad<1, 3>(out.ref(2, 2), colour);
            out.ref(3, 3) = colour;
            out.ref(3, 2) = colour;
            out.ref(2, 3) = colour;
        } else if (shallow) {
            alphaGrad<1, 4>(out.ref(3, 0), colour);
            alphaGrad<1, 4>(out.ref(2, 2), colour);
            alphaGrad<3, 4>(out.ref(3, 1), colour);
            alphaGrad<3, 4>(out.ref(2, 3), colour);
            out.ref(3, 2) = colour;
            out.ref(3, 3) = colour;
        } else if (steep) {
            alphaGrad<1, 4>(out.ref(0, 3), colour);
            alphaGrad<1, 4>(out.ref(2, 2), colour);
            alphaGrad<3, 4>(out.ref(1, 3), colour);
            alphaGrad<3, 4>(out.ref(3, 2), colour);
            out.ref(2, 3) = colour;
            out.ref(3, 3) = colour;
        } else {
            alphaGrad<1, 2>(out.ref(3, 2), colour);
            alphaGrad<1, 2>(out.ref(2, 3), colour);
            out.ref(3, 3) = colour;
        }
    }

    uint32_t const* src;
    int w, h;
    uint32_t* dst;
    Config const& cfg;
};

}  // namespace

double colourDistance(uint32_t a, uint32_t b) {
    double const a1 = channelA(a) / 255.0;
    double const a2 = channelA(b) / 255.0;
    double const d = ycbcrDistance(a, b);
    return std::min(a1, a2) * d + 255.0 * std::abs(a1 - a2);
}

void scale4x(uint32_t const* source, int width, int height, uint32_t* target, Config const& config) {
    if (width <= 0 || height <= 0) return;
    Scaler(source, width, height, target, config).run();
}

}  // namespace vorrak::graphics::xbrz
