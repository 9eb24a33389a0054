// The 4x pixel-art scaler: sizes, formats, alpha, and pinned pictures of a few
// small synthetic sprites.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/upscaler.h"
#include "graphics/xbrz.h"
#include "support/test_support.h"

namespace {

// A test sprite of ABGR8888 pixels (bytes R, G, B, A in memory).
SDL_Surface* makeSurface(int w, int h, std::vector<uint32_t> const& pixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels.data() + y * w, static_cast<size_t>(w) * 4);
    return s;
}

std::vector<uint32_t> pixelsOf(SDL_Surface* s) {
    std::vector<uint32_t> out(static_cast<size_t>(s->w * s->h));
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + y * s->w, static_cast<uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
    return out;
}

void freeUpscaled(SDL_Surface* s) {
    void* buffer = s->userdata;
    SDL_FreeSurface(s);
    SDL_free(buffer);
}

constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

uint64_t fnv1a(std::vector<uint32_t> const& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels)
        for (int k = 0; k < 4; ++k) {
            h ^= (p >> (8 * k)) & 0xff;
            h *= 1099511628211ull;
        }
    return h;
}

uint32_t const spriteRed = rgba(220, 40, 40, 255), spriteWhite = rgba(250, 250, 250, 255);

// A picture of rows of the same length, red where 'R' stands, white elsewhere.
std::vector<uint32_t> drawnSprite(std::initializer_list<char const*> rows) {
    std::vector<uint32_t> pixels;
    for (char const* row : rows)
        for (char const* c = row; *c; ++c) pixels.push_back(*c == 'R' ? spriteRed : spriteWhite);
    return pixels;
}

// Small sprites with diagonals, curves, thin lines and alpha edges.
std::vector<uint32_t> sprite(int kind, int size) {
    std::vector<uint32_t> p(static_cast<size_t>(size * size), 0);
    uint32_t const blue = rgba(30, 60, 200, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t& px = p[static_cast<size_t>(y * size + x)];
            int const dx = 2 * x - size + 1, dy = 2 * y - size + 1;
            switch (kind) {
                case 0:  // a filled disc on transparent ground
                    if (dx * dx + dy * dy <= size * size * 3 / 4) px = spriteRed;
                    break;
                case 1:  // a one-pixel diagonal over an opaque ground
                    px = x == y ? spriteWhite : blue;
                    break;
                case 2:  // a ring with a soft (half transparent) rim
                    if (int d = dx * dx + dy * dy; d <= size * size * 3 / 4 && d >= size * size / 4) px = blue;
                    else if (d > size * size * 3 / 4 && d <= size * size) px = rgba(30, 60, 200, 128);
                    break;
                default:  // a checkerboard of 2x2 cells
                    px = ((x / 2 + y / 2) % 2) ? spriteWhite : spriteRed;
                    break;
            }
        }
    return p;
}

// SDL's allocator with one request refused: a malloc of exactly `refusedMalloc`
// bytes or a calloc of exactly `refusedCalloc` bytes fails, all else goes through.
SDL_malloc_func upscalerRealMalloc = nullptr;
SDL_calloc_func upscalerRealCalloc = nullptr;
size_t refusedMalloc = 0, refusedCalloc = 0;

void* SDLCALL refusingMalloc(size_t size) { return size == refusedMalloc ? nullptr : upscalerRealMalloc(size); }
void* SDLCALL refusingCalloc(size_t count, size_t size) {
    return count * size == refusedCalloc ? nullptr : upscalerRealCalloc(count, size);
}

}  // namespace

TEST(Upscaler, EnlargesFourTimesIntoABGR) {
    struct Case { int w, h; } const cases[] = {{16, 16}, {64, 32}, {1, 1}, {3, 7}};
    for (auto c : cases) {
        SDL_Surface* out = upscaleSurface4x(makeSurface(c.w, c.h, std::vector<uint32_t>(size_t(c.w * c.h), rgba(1, 2, 3, 255))));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->w, 4 * c.w);
        EXPECT_EQ(out->h, 4 * c.h);
        EXPECT_EQ(out->pitch, 16 * c.w);
        EXPECT_EQ(out->format->format, SDL_PIXELFORMAT_ABGR8888);
        EXPECT_EQ(out->userdata, out->pixels) << "the pixel buffer travels as user data";
        freeUpscaled(out);
    }
}

// The picture handed over is the upscaler's to free, whatever its format: a
// reference the caller keeps on it is all that is left of it afterwards.
TEST(Upscaler, FreesThePictureItWasHanded) {
    for (Uint32 format : {Uint32(SDL_PIXELFORMAT_ABGR8888), Uint32(SDL_PIXELFORMAT_RGB24)}) {
        SDL_Surface* handed = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, format);
        ASSERT_NE(handed, nullptr);
        ++handed->refcount;
        SDL_Surface* out = upscaleSurface4x(handed);
        ASSERT_NE(out, handed);
        EXPECT_EQ(handed->refcount, 1) << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(handed);
        freeUpscaled(out);
    }
}

// Out of memory for the enlargement or for its surface, the picture is kept at
// its own size rather than lost.
TEST(Upscaler, WithoutMemoryThePictureKeepsItsOwnSize) {
    struct {
        size_t malloc, calloc;
        char const* warning;
    } const cases[] = {{3 * 4 * 2 * 4 * 4, 0, "Unable to allocate memory for upscaling"},
                       {0, sizeof(SDL_Surface), "Unable to create upscaled surface: "}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.warning);
        std::vector<uint32_t> const pixels(6, rgba(9, 8, 7, 255));
        SDL_Surface* handed = makeSurface(3, 2, pixels);
        SDL_realloc_func realRealloc = nullptr;
        SDL_free_func realFree = nullptr;
        SDL_GetMemoryFunctions(&upscalerRealMalloc, &upscalerRealCalloc, &realRealloc, &realFree);
        refusedMalloc = c.malloc;
        refusedCalloc = c.calloc;
        vorrak::testing::LogCapture log;
        ASSERT_EQ(SDL_SetMemoryFunctions(refusingMalloc, refusingCalloc, realRealloc, realFree), 0);
        SDL_Surface* out = upscaleSurface4x(handed);
        SDL_SetMemoryFunctions(upscalerRealMalloc, upscalerRealCalloc, realRealloc, realFree);
        ASSERT_EQ(out, handed);
        EXPECT_EQ(out->w, 3);
        EXPECT_EQ(out->h, 2);
        EXPECT_EQ(pixelsOf(out), pixels);
        auto const warnings = log.texts(LogLevel::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        SDL_FreeSurface(out);
    }
}

TEST(Upscaler, FlatPicturesStayFlat) {
    for (uint32_t colour : {rgba(200, 10, 90, 255), rgba(0, 0, 0, 0), rgba(40, 80, 120, 77)}) {
        SDL_Surface* out = upscaleSurface4x(makeSurface(5, 4, std::vector<uint32_t>(20, colour)));
        for (uint32_t p : pixelsOf(out)) ASSERT_EQ(p, colour);
        freeUpscaled(out);
    }
}

TEST(Upscaler, ConvertsOtherFormats) {
    // 24-bit RGB: every pixel (10, 20, 30), opaque after conversion.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    SDL_Surface* out = upscaleSurface4x(rgb);
    EXPECT_EQ(out->format->format, SDL_PIXELFORMAT_ABGR8888);
    for (uint32_t p : pixelsOf(out)) ASSERT_EQ(p, rgba(10, 20, 30, 255));
    freeUpscaled(out);

    // 8-bit indexed: a two-colour palette, left half and right half.
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[2] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) static_cast<uint8_t*>(indexed->pixels)[y * indexed->pitch + x] = x < 2 ? 0 : 1;
    out = upscaleSurface4x(indexed);
    auto const px = pixelsOf(out);
    EXPECT_EQ(px[0], rgba(255, 0, 0, 255));
    EXPECT_EQ(px[15], rgba(0, 0, 255, 255));
    freeUpscaled(out);
}

TEST(Upscaler, OpaquePicturesGetNoTransparentFringe) {
    // Edge neighbours repeat the picture, so nothing transparent blends in.
    for (int kind : {1, 3}) {
        SDL_Surface* out = upscaleSurface4x(makeSurface(8, 8, sprite(kind, 8)));
        for (uint32_t p : pixelsOf(out)) ASSERT_EQ(p >> 24, 255u) << "sprite " << kind;
        freeUpscaled(out);
    }
}

TEST(Upscaler, ColourDistanceWeighsAlphaAndLuma) {
    using vorrak::graphics::xbrz::colourDistance;
    EXPECT_DOUBLE_EQ(colourDistance(rgba(1, 2, 3, 255), rgba(1, 2, 3, 255)), 0.0);
    // Opaque against transparent black: only the alpha term counts.
    EXPECT_DOUBLE_EQ(colourDistance(rgba(0, 0, 0, 255), rgba(0, 0, 0, 0)), 255.0);
    // The channel in bits 16-23 (blue of these pixels) carries the 0.2627 luma weight.
    EXPECT_NEAR(colourDistance(rgba(0, 0, 255, 255), rgba(0, 0, 0, 255)), 148.36, 0.05);
    EXPECT_NEAR(colourDistance(rgba(255, 0, 0, 255), rgba(0, 0, 0, 255)), 128.80, 0.05);
}

// The 2 x 2 hole of a small ring is bounded by strong diagonals, each beside
// another edge that blends: drawn as lines they round the hole, whose 8 x 8
// block takes the ring's colour fully at each of its corners and stays white
// in the middle.
TEST(Upscaler, ASmallRingsHoleComesOutRound) {
    SDL_Surface* out = upscaleSurface4x(makeSurface(6, 6, drawnSprite({"..RR..", ".RRRR.", "RR..RR", "RR..RR", ".RRRR.", "..RR.."})));
    auto const px = pixelsOf(out);
    auto const at = [&](int x, int y) { return px[size_t(y * 24 + x)]; };
    for (auto [x, y, dx, dy] : {std::array{8, 8, 1, 1}, {15, 8, -1, 1}, {8, 15, 1, -1}, {15, 15, -1, -1}}) {
        EXPECT_EQ(at(x, y), spriteRed) << x << "," << y;
        EXPECT_EQ(at(x + dx, y), spriteRed) << x + dx << "," << y;
        EXPECT_EQ(at(x, y + dy), spriteRed) << x << "," << y + dy;
    }
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) EXPECT_EQ(at(x, y), spriteWhite) << x << "," << y;
    freeUpscaled(out);
}

// A small detail is not blended from two sides at once: the white notch on
// each side of an arrow's shaft, under a barb and beside the head, takes a
// tint at its top only and keeps its lower half white.
TEST(Upscaler, AnArrowsNotchesKeepTheirLowerHalfWhite) {
    SDL_Surface* out = upscaleSurface4x(
        makeSurface(7, 7, drawnSprite({".......", "...R...", "..RRR..", ".R.R.R.", "...R...", "...R...", "......."})));
    auto const px = pixelsOf(out);
    for (int notch : {2, 4}) {
        for (int y = 14; y < 16; ++y)
            for (int x = 4 * notch; x < 4 * notch + 4; ++x) EXPECT_EQ(px[size_t(y * 28 + x)], spriteWhite) << x << "," << y;
    }
    freeUpscaled(out);
}

TEST(Upscaler, SyntheticSpritesMatchTheirPinnedPictures) {
    // Checksums of pictures looked at (scaled up) before they were pinned: a
    // smoothed disc, an anti-aliased diagonal, a ring with a soft rim, and a
    // checkerboard that stays crisp. Set VORRAK_DUMP_UPSCALED=<folder> to see them.
    struct Case { int kind; int size; uint64_t checksum; } const cases[] = {
        {0, 12, 7658217420562023059ull},
        {1, 8, 10084080316144484543ull},
        {2, 16, 7354635999665450387ull},
        {3, 8, 6894056926768096131ull},
    };
    for (auto const& c : cases) {
        SDL_Surface* out = upscaleSurface4x(makeSurface(c.size, c.size, sprite(c.kind, c.size)));
        auto const px = pixelsOf(out);
        if (char const* dump = std::getenv("VORRAK_DUMP_UPSCALED")) {
            std::string path = std::string(dump) + "/sprite" + std::to_string(c.kind) + ".bmp";
            SDL_SaveBMP(out, path.c_str());
        }
        EXPECT_EQ(fnv1a(px), c.checksum) << "sprite " << c.kind;
        freeUpscaled(out);
    }
}
