// Drawing speed on the software renderer: a full-HD frame of lit tiles, and the
// cost of turning a small sprite file into a texture.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/resource_manager.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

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
        sprite = (folder / "tile.png").string();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888);
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        for (int i = 0; i < 32 * 32 * 4; ++i) pixels[i] = static_cast<uint8_t>((i * 7) % 251);
        savePNG(surface, sprite);
        SDL_FreeSurface(surface);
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

    fs::path folder;
    std::string sprite;
    std::unique_ptr<Renderer> renderer;
};

void BM_FullHDFrameOfLitTiles(benchmark::State& state) {
    Scene scene;
    Renderer& renderer = scene.make(1920, 1080);
    Texture* tile = ResourceManager::getTexture(ResourceManager::getTextureID(scene.sprite));
    constexpr int columns = 1920 / 64 + 1;
    constexpr int rows = 1080 / 64 + 1;
    for (auto _ : state) {
        renderer.beginFrame();
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                vorrak::graphics::Colour const light(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 14),
                                                     static_cast<uint8_t>(255 - x * 8));
                renderer.drawTexture(tile, static_cast<float>(x * 64), static_cast<float>(y * 64), 64, 64, light, 255);
            }
        }
        renderer.endFrame();
    }
    state.counters["tiles"] = columns * rows;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullHDFrameOfLitTiles)->Unit(benchmark::kMillisecond);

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

}  // namespace
