// Drawing speed: a full-HD frame of lit tiles (SDL's renderer and the tile
// compositor side by side), and the cost of turning a small sprite file into a
// texture, and the encoding of a save thumbnail. The renderer is SDL_RENDER_DRIVER's (software when unset).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/resource_manager.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "tile_drawing.h"

namespace {

namespace fs = std::filesystem;

// A headless software renderer and a folder with one 32 x 32 sprite.
struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        folder = fs::temp_directory_path() / ("vorrak-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        sprite = writeSprite("tile.png", 32);
    }
    ~Scene() {
        ResourceManager::cleanUp();
        renderer.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::error_code error;
        fs::remove_all(folder, error);
    }
    Renderer& make(int w, int h) {
        renderer = std::make_unique<Renderer>(w, h, false, "auto", false);
        return *renderer;
    }

    // A square sprite of side `size` with every pixel different.
    std::string writeSprite(std::string const& name, int size) {
        std::string const path = (folder / name).string();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        for (int i = 0; i < size * size * 4; ++i) pixels[i] = static_cast<uint8_t>((i * 7) % 251);
        savePNG(surface, path);
        SDL_FreeSurface(surface);
        return path;
    }

    fs::path folder;
    std::string sprite;
    std::unique_ptr<Renderer> renderer;
};

// A full-HD frame of 527 lit 64 x 64 tiles, from clearing to the presented
// frame. Arguments: how the tiles are drawn (0 SDL's renderer, 1 the compositor
// with SSE2, 2 with AVX2) and the sprite (0 a 32 x 32 sprite scaled up without
// smoothing; 1 the high-quality setting: a 128 x 128 sprite, as the upscaler
// makes it, smoothed down). The CPU column is the whole process's time; the
// counter main_cpu_ms the main thread's alone.
void BM_FullHDFrameOfLitTiles(benchmark::State& state) {
    bool const highQuality = state.range(1) != 0;
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, highQuality ? "best" : "nearest", SDL_HINT_OVERRIDE);
    Scene scene;
    std::string const sprite = highQuality ? scene.writeSprite("large.png", 128) : scene.sprite;
    Renderer& renderer = scene.make(1920, 1080);
    if (!useTileDrawing(renderer, state)) return;
    Texture* tile = ResourceManager::getTexture(ResourceManager::getTextureID(sprite));
    constexpr int columns = 1920 / 64 + 1;
    constexpr int rows = 1080 / 64 + 1;
    MainThreadClock clock;
    for (auto _ : state) {
        renderer.beginFrame();
        renderer.beginTiles();
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                vorrak::graphics::Colour const light(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 14),
                                                     static_cast<uint8_t>(255 - x * 8));
                renderer.drawTile(tile, x * 64, y * 64, 64, 64, light);
            }
        }
        renderer.endTiles();
        renderer.endFrame();
    }
    clock.report(state);
    state.counters["tiles"] = columns * rows;
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
}
BENCHMARK(BM_FullHDFrameOfLitTiles)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"draw", "hq"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_DecodeSmallPngIntoTexture(benchmark::State& state) {
    Scene scene;
    scene.make(800, 600);
    uint32_t id = 0;
    for (auto _ : state) {
        Texture texture(scene.sprite, id++);
        benchmark::DoNotOptimize(texture.getSDLTexture());
    }
}
BENCHMARK(BM_DecodeSmallPngIntoTexture)->Unit(benchmark::kMicrosecond);

// The encoding of a turn's save thumbnail: a full-HD picture of a lit level
// view (64 x 64 tiles of four 32 x 32 pixel-art sprites drawn at twice their
// size, each tile tinted by its light, darker away from the middle), as the
// player's file writer encodes it after every hand-over. The counter is the
// encoded size in KiB.
void BM_EncodeLevelThumbnailPng(benchmark::State& state) {
    constexpr int W = 1920, H = 1080, TILE = 64, SPRITE = 32;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    uint32_t noise = 0x9E3779B9u;
    auto const next = [&noise] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return noise;
    };
    // Each sprite: a base colour with a few shades, as pixel art has.
    uint8_t sprites[4][SPRITE][SPRITE][3];
    uint8_t const base[4][3] = {{120, 96, 64}, {90, 90, 100}, {60, 110, 50}, {150, 60, 40}};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < SPRITE; ++y)
            for (int x = 0; x < SPRITE; ++x) {
                int const shade = int(next() % 5) * 12 - 24;
                for (int c = 0; c < 3; ++c) sprites[k][y][x][c] = uint8_t(std::clamp(base[k][c] + shade, 0, 255));
            }
    for (int ty = 0; ty * TILE < H; ++ty) {
        for (int tx = 0; tx * TILE < W; ++tx) {
            int const kind = int(next() % 4);
            double const dx = (tx + 0.5) * TILE - W / 2.0, dy = (ty + 0.5) * TILE - H / 2.0;
            int const light = std::max(40, 255 - int(std::sqrt(dx * dx + dy * dy) / 4.0));
            for (int y = ty * TILE; y < std::min(H, (ty + 1) * TILE); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
                for (int x = tx * TILE; x < std::min(W, (tx + 1) * TILE); ++x) {
                    uint8_t const* p = sprites[kind][(y % TILE) / 2][(x % TILE) / 2];
                    row[x] = 0xFF000000u | uint32_t(p[0] * light / 255) << 16 | uint32_t(p[1] * light / 255) << 8 |
                             uint32_t(p[2] * light / 255);
                }
            }
        }
    }
    std::string bytes;
    for (auto _ : state) {
        if (encodePNG(surface, bytes, state.range(0) != 0) != 0) state.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["KiB"] = double(bytes.size()) / 1024.0;
    SDL_FreeSurface(surface);
}
// 0: with its alpha, as a screenshot; 1: opaque, as a save stores its thumbnail.
BENCHMARK(BM_EncodeLevelThumbnailPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
