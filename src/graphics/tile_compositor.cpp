/*
 * Copies, lights and blends prepared sprites and plain rectangles, row by row, into a frame buffer
 * that the caller owns. begin() records the buffer and its size, and draw() and fill() clip to
 * them and do nothing while the target is null. For each sprite, draw() picks a plain copy, a
 * modulating loop or a blending loop. The scalar, SSE2 and AVX2 versions of those loops give the
 * same bytes, and the wider ones hand the pixels left at a row's end to the narrower ones. Every
 * pixel written has alpha 255, so the picture stays opaque.
 */
#include "graphics/tile_compositor.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace vorrak::graphics {

// The arithmetic is SDL's own for a modulated, blended copy (8-bit channels,
// every product divided by 255 and truncated):
//   s = s * mod / 255 (colour and alpha), s = s * sA / 255 (colour),
//   d = s + (255 - sA) * d / 255.
// The vector loops divide by 255 as (x * 0x8081) >> 23 (a high multiply and a
// shift), which is x / 255 exactly for every product of two bytes.

void PreparedSprite::classify() {
    // all_of is true for an empty range, so the emptiness test keeps a sprite without pixels from
    // counting as opaque. Call this again after changing pixels: draw() relies on the flag to skip
    // blending.
    opaque = !pixels.empty() &&
             std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
}

namespace {

// Does two jobs: OR-ed into results it forces alpha to 255, and stored alone it is an opaque black
// pixel.
constexpr uint32_t alphaMask = 0xFF000000u;

inline uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Each division truncates before the next product, so the factors can't be merged or reordered
// without changing bytes. With source red 200 and alpha 255, mod red 128 and mod alpha 128: a =
// 128, r = 200 * 128 / 255 = 100, then 100 * 128 / 255 = 50; over a red of 80 that adds 127 * 80 /
// 255 = 39, giving 89.
void blendRowScalar(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    uint32_t const mA = channel(mod, 24), mR = channel(mod, 16), mG = channel(mod, 8), mB = channel(mod, 0);
    for (int i = 0; i < n; ++i) {
        uint32_t const s = src[i];
        uint32_t const d = dst[i];
        uint32_t const a = channel(s, 24) * mA / 255;
        uint32_t const r = channel(s, 16) * mR / 255 * a / 255;
        uint32_t const g = channel(s, 8) * mG / 255 * a / 255;
        uint32_t const b = channel(s, 0) * mB / 255 * a / 255;
        uint32_t const inverse = 255 - a;
        // No channel can carry into its neighbour: the source part is at most a and the kept part
        // at most 255 - a, so the sum stays within 255.
        dst[i] = alphaMask | (r + inverse * channel(d, 16) / 255) << 16 | (g + inverse * channel(d, 8) / 255) << 8 |
                 (b + inverse * channel(d, 0) / 255);
    }
}

// Ignores the alpha of both sprite and mod, so it is right only where both are 255. There it
// matches the blend, whose second product changes nothing and whose kept part is zero.
void modulateRowScalar(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    uint32_t const mR = channel(mod, 16), mG = channel(mod, 8), mB = channel(mod, 0);
    for (int i = 0; i < n; ++i) {
        uint32_t const s = src[i];
        dst[i] = alphaMask | (channel(s, 16) * mR / 255) << 16 | (channel(s, 8) * mG / 255) << 8 |
                 (channel(s, 0) * mB / 255);
    }
}

// SSE2: every x86-64 processor has it.
inline __m128i div255Sse2(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

// Blends two pixels held as 16-bit lanes in the order B, G, R, A. A product of two bytes is at
// most 65025, which fits an unsigned lane.
inline __m128i blendHalfSse2(__m128i s, __m128i d, __m128i mod) {
    s = div255Sse2(_mm_mullo_epi16(s, mod));
    // Copies each pixel's modulated alpha (lane 3 of each half) into all four of its lanes, ready
    // to multiply the colours. The alpha lane then gets multiplied by itself; its result is
    // meaningless and the caller overwrites it with 255.
    __m128i const a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = div255Sse2(_mm_mullo_epi16(s, a));
    d = div255Sse2(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
    return _mm_add_epi16(s, d);
}

void blendRowSse2(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    __m128i const zero = _mm_setzero_si128();
    // Widens mod to the same lane layout as the unpacked pixels, so one multiply modulates all
    // four channels of two pixels.
    __m128i const mod16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(mod)), zero);
    __m128i const opaque = _mm_set1_epi32(int(alphaMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i const s = _mm_loadu_si128(reinterpret_cast<__m128i const*>(src + i));
        __m128i const d = _mm_loadu_si128(reinterpret_cast<__m128i const*>(dst + i));
        __m128i const lo = blendHalfSse2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod16);
        __m128i const hi = blendHalfSse2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod16);
        // The lanes hold at most 255, so the saturating pack changes no value, and it puts the low
        // and high pairs back in their original order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    // The up to three pixels left over; n = 0 does nothing.
    blendRowScalar(dst + i, src + i, n - i, mod);
}

void modulateRowSse2(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    __m128i const zero = _mm_setzero_si128();
    __m128i const mod16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(mod)), zero);
    __m128i const opaque = _mm_set1_epi32(int(alphaMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i const s = _mm_loadu_si128(reinterpret_cast<__m128i const*>(src + i));
        __m128i const lo = div255Sse2(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mod16));
        __m128i const hi = div255Sse2(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mod16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    modulateRowScalar(dst + i, src + i, n - i, mod);
}

// AVX2: the same loops, eight pixels at a time (the unpacks and the pack work
// within each 128-bit half, so the pixel order comes out unchanged).
__attribute__((target("avx2"))) inline __m256i div255Avx2(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
}

// The target attribute lets the compiler emit AVX2 here even when the rest of the build doesn't
// assume it. A processor without AVX2 would fault on these functions, so they may be reached only
// after hasAvx2() has said yes.
__attribute__((target("avx2"))) inline __m256i blendHalfAvx2(__m256i s, __m256i d, __m256i mod) {
    s = div255Avx2(_mm256_mullo_epi16(s, mod));
    __m256i const a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = div255Avx2(_mm256_mullo_epi16(s, a));
    d = div255Avx2(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
    return _mm256_add_epi16(s, d);
}

__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    __m256i const zero = _mm256_setzero_si256();
    __m256i const mod16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(mod)), zero);
    __m256i const opaque = _mm256_set1_epi32(int(alphaMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i const s = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(src + i));
        __m256i const d = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(dst + i));
        __m256i const lo = blendHalfAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod16);
        __m256i const hi = blendHalfAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    // The rest goes through the SSE2 loop, which is not VEX-encoded: clear the
    // upper halves first, or every SSE instruction pays a state transition.
    // A tile's rows are a whole number of eight pixels: mostly nothing is left.
    if (i == n) return;
    _mm256_zeroupper();
    blendRowSse2(dst + i, src + i, n - i, mod);
}

__attribute__((target("avx2"))) void modulateRowAvx2(uint32_t* dst, uint32_t const* src, int n, uint32_t mod) {
    __m256i const zero = _mm256_setzero_si256();
    __m256i const mod16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(mod)), zero);
    __m256i const opaque = _mm256_set1_epi32(int(alphaMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i const s = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(src + i));
        __m256i const lo = div255Avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mod16));
        __m256i const hi = div255Avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mod16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    if (i == n) return;
    // Needed before the SSE2 loop for the same reason as in blendRowAvx2.
    _mm256_zeroupper();
    modulateRowSse2(dst + i, src + i, n - i, mod);
}

using RowLoop = void (*)(uint32_t*, uint32_t const*, int, uint32_t);

struct Loops {
    RowLoop blend;
    RowLoop modulate;
};

// SCALAR leaves the switch and gets the scalar pair below, as would a value outside the enum.
Loops loopsFor(PixelLoops which) {
    switch (which) {
        case PixelLoops::AVX2: return {blendRowAvx2, modulateRowAvx2};
        case PixelLoops::SSE2: return {blendRowSse2, modulateRowSse2};
        case PixelLoops::SCALAR: break;
    }
    return {blendRowScalar, modulateRowScalar};
}

bool hasAvx2() {
    // Fills in the processor data that the next call reads, so the answer also holds during static
    // initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

char const* pixelLoopsName(PixelLoops loops) {
    switch (loops) {
        case PixelLoops::AVX2: return "AVX2";
        case PixelLoops::SSE2: return "SSE2";
        case PixelLoops::SCALAR: break;
    }
    return "scalar";
}

// Never picks SCALAR; those loops run whole rows only when setLoops() asks for them.
PixelLoops detectPixelLoops() { return hasAvx2() ? PixelLoops::AVX2 : PixelLoops::SSE2; }

bool TileCompositor::setLoops(PixelLoops wanted) {
    // A refusal leaves the current loops in place. Only AVX2 needs the test, since every x86-64
    // processor runs the others.
    if (wanted == PixelLoops::AVX2 && !hasAvx2()) return false;
    loops = wanted;
    return true;
}

void TileCompositor::begin(uint32_t* pixels, int pitch, int w, int h, bool clear) {
    target = pixels;
    // The pitch comes in bytes but rows are addressed in pixels: 7680 bytes make 1920 pixels. It
    // must be a multiple of 4.
    pitchPixels = pitch / 4;
    width = w;
    height = h;
    if (!target || !clear) return;
    // Cleared row by row, so padding between the width and the pitch is left untouched.
    for (int y = 0; y < height; ++y) std::fill_n(target + size_t(y) * size_t(pitchPixels), size_t(width), alphaMask);
}

// The sprite's pixels must hold width * height entries, as only emptiness is checked. An alpha of
// 0 returns early because blending would leave every colour as it was.
void TileCompositor::draw(PreparedSprite const& sprite, int x, int y, Colour const& light, uint8_t alpha) {
    if (!target || sprite.pixels.empty() || alpha == 0) return;
    // Clips to the picture. A sprite 32 wide at x = -10 gives left = 0 and right = 22, so n = 22
    // and each source row starts at column left - x = 10.
    int const left = std::max(x, 0);
    int const top = std::max(y, 0);
    int const right = std::min(x + sprite.width, width);
    int const bottom = std::min(y + sprite.height, height);
    if (left >= right || top >= bottom) return;
    int const n = right - left;
    // Packed in the same channel order as the pixels, which lets the loops multiply lane by lane.
    uint32_t const mod = uint32_t(alpha) << 24 | uint32_t(light.r) << 16 | uint32_t(light.g) << 8 | light.b;
    Loops const loop = loopsFor(loops);
    bool const plain = sprite.opaque && alpha == 255;
    bool const white = light.r == 255 && light.g == 255 && light.b == 255;
    for (int row = top; row < bottom; ++row) {
        uint32_t* dst = target + size_t(row) * size_t(pitchPixels) + size_t(left);
        uint32_t const* src = sprite.pixels.data() + size_t(row - y) * size_t(sprite.width) + size_t(left - x);
        // With an opaque sprite, full alpha and white light the blend would return the source
        // unchanged, so the row is copied.
        if (plain && white)
            std::memcpy(dst, src, size_t(n) * 4);
        else if (plain)
            loop.modulate(dst, src, n, mod);
        else
            loop.blend(dst, src, n, mod);
    }
}

// Clips as draw() does, but uses its own SSE2 loop whatever setLoops() chose.
void TileCompositor::fill(int x, int y, int w, int h, Colour const& colour, uint8_t alpha) {
    if (!target || alpha == 0) return;
    int const left = std::max(x, 0);
    int const top = std::max(y, 0);
    int const right = std::min(x + w, width);
    int const bottom = std::min(y + h, height);
    if (left >= right || top >= bottom) return;
    int const n = right - left;
    // Full alpha keeps nothing of what is there, so the pixel can be stored without reading the
    // target.
    if (alpha == 255) {
        uint32_t const pixel = alphaMask | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
        for (int row = top; row < bottom; ++row)
            std::fill_n(target + size_t(row) * size_t(pitchPixels) + size_t(left), size_t(n), pixel);
        return;
    }
    // SDL's blended fill: the colour premultiplied by alpha, plus what is there
    // times (255 - alpha), each product divided by 255 and truncated.
    uint32_t const r = uint32_t(colour.r) * alpha / 255;
    uint32_t const g = uint32_t(colour.g) * alpha / 255;
    uint32_t const b = uint32_t(colour.b) * alpha / 255;
    // The colour part is the same for the whole rectangle and is worked out once. Colour 200 at
    // alpha 128 adds 100, and a target channel of 80 keeps 127 * 80 / 255 = 39, giving 139.
    uint32_t const inverse = 255u - alpha;
    // Four pixels at a time in 16-bit lanes (SSE2, which every x86-64 has),
    // dividing as the vector loops above do: the same bytes as the rest.
    __m128i const zero = _mm_setzero_si128();
    __m128i const keep = _mm_set1_epi16(short(inverse));
    __m128i const magic = _mm_set1_epi16(short(0x8081));
    // _mm_set_epi16 takes the highest lane first, so this matches the B, G, R, A order of unpacked
    // pixels. The alpha lanes add 0 because the OR with opaque sets them.
    __m128i const added = _mm_set_epi16(0, short(r), short(g), short(b), 0, short(r), short(g), short(b));
    __m128i const opaque = _mm_set1_epi32(int(alphaMask));
    auto blendHalf = [&](__m128i d) {
        __m128i const product = _mm_mullo_epi16(d, keep);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(product, magic), 7), added);
    };
    for (int row = top; row < bottom; ++row) {
        uint32_t* dst = target + size_t(row) * size_t(pitchPixels) + size_t(left);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i const d = _mm_loadu_si128(reinterpret_cast<__m128i const*>(dst + i));
            __m128i const low = blendHalf(_mm_unpacklo_epi8(d, zero));
            __m128i const high = blendHalf(_mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        }
        // Finishes the last zero to three pixels of each row.
        for (; i < n; ++i) {
            uint32_t const d = dst[i];
            dst[i] = alphaMask | (r + inverse * channel(d, 16) / 255) << 16 | (g + inverse * channel(d, 8) / 255) << 8 |
                     (b + inverse * channel(d, 0) / 255);
        }
    }
}

}  // namespace vorrak::graphics
