// A headless renderer in a fresh working directory, and pixel read-back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/resource_manager.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "support/test_support.h"

namespace vorrak::testing {

// Channels are 0 to 255 by convention only: writeImage narrows them to bytes, so 256 would be
// stored as 0.
struct Pixel {
    int r, g, b, a;
    bool operator==(Pixel const&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, Pixel const& p) {
    return out << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// Writes a PNG whose pixels come from `colour(x, y)`.
inline void writeImage(std::filesystem::path const& path, int w, int h, std::function<Pixel(int, int)> const& colour) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Pixel const p = colour(x, y);
            // Rows are pitch bytes apart, which may exceed w * 4. With a pitch of 32, pixel (3, 2)
            // starts at byte 2 * 32 + 3 * 4 = 76. ABGR8888 names a packed value, so on a
            // little-endian machine its bytes lie in memory as r, g, b, a.
            auto* at = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
            at[0] = static_cast<uint8_t>(p.r);
            at[1] = static_cast<uint8_t>(p.g);
            at[2] = static_cast<uint8_t>(p.b);
            at[3] = static_cast<uint8_t>(p.a);
        }
    }
    // A failed ASSERT returns from this helper only, which must therefore return void; the calling
    // test runs on.
    ASSERT_EQ(savePNG(surface, path.string()), 0);
    SDL_FreeSurface(surface);
}

// Reads the current render target, so call it after drawing and before presenting.
inline Pixel readPixel(Renderer& renderer, int x, int y) {
    SDL_Rect const one{x, y, 1, 1};
    uint8_t rgba[4] = {};
    SDL_RenderReadPixels(renderer.getSDLRenderer(), &one, SDL_PIXELFORMAT_ABGR8888, rgba, 4);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Alpha is not compared. With the default tolerance, 128 matches 130 but not 131.
inline bool near(Pixel const& a, Pixel const& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directories("graphics");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ResourceManager::cleanUp();
    }
    void TearDown() override {
        // Cleaned up while the renderer still exists; the renderer in turn goes before the video
        // subsystem it needs.
        ResourceManager::cleanUp();
        renderer.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::current_path(previous);
    }
    Renderer& makeRenderer(int w = 800, int h = 600) {
        // Destroys the old renderer before the new one is built, since assignment alone would let
        // both exist at once. References from an earlier call dangle afterwards.
        renderer.reset();
        renderer = std::make_unique<Renderer>(w, h, false, "auto", false);
        return *renderer;
    }

    TempDir dir;
    std::filesystem::path previous;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace vorrak::testing
