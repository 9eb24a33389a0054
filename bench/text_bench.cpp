// Text drawing and wrapping with cached glyphs, and the 4x sprite scaler.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/upscaler.h"

namespace {

// One headless renderer with the built-in font for all text benchmarks.
Renderer& headlessRenderer() {
    // The lambda runs on the first call alone; later calls get the same renderer, so glyphs cached
    // by one benchmark are still there for the next.
    static std::unique_ptr<Renderer> renderer = [] {
        // The final 0 keeps a value already set in the environment, so another driver can be
        // chosen from outside. Both must be set before SDL_Init, which picks the video driver.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        SDL_Init(SDL_INIT_VIDEO);
        initFreeType();
        auto r = std::make_unique<Renderer>(800, 600, false, "software", false);
        r->loadFont("");
        return r;
    }();
    return *renderer;
}

// About 2,000 characters of prose with a colour change every few words.
std::string paragraph() {
    std::string const words[] = {"the", "goblin", "king", "guards", "a", "chest", "of", "rubies,", "deep", "below",
                                 "forgotten", "halls;", "torches", "flicker", "and", "shadows", "move."};
    std::string text;
    // The length is checked before each word and counts the colour bytes too, so the text ends
    // with the word that takes it to 2,000 bytes or just past.
    for (size_t i = 0; text.size() < 2000; ++i) {
        // The mark is four bytes: 0x1F and three colour values. The first value stays within 40 to
        // 239, so it is never zero or a control character.
        if (i % 7 == 0) text += std::string{'\x1F', static_cast<char>(40 + i % 200), static_cast<char>(200), static_cast<char>(90)};
        if (i % 7 == 3) text += '\x1D';
        text += words[i % std::size(words)];
        text += ' ';
    }
    return text;
}

void BM_WrapParagraph(benchmark::State& state) {
    Renderer& renderer = headlessRenderer();
    std::string const text = paragraph();
    renderer.wrapText(text, 0, 700);  // glyphs cached before timing
    for (auto _ : state) benchmark::DoNotOptimize(renderer.wrapText(text, 0, 700));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WrapParagraph);

void BM_DrawParagraphWrapped(benchmark::State& state) {
    Renderer& renderer = headlessRenderer();
    std::string const text = paragraph();
    vorrak::graphics::Colour const white{255, 255, 255};
    renderer.drawText(text, 0, 0, 0, white, 255, 700);  // glyph textures made before timing
    for (auto _ : state) benchmark::DoNotOptimize(renderer.drawText(text, 0, 0, 0, white, 255, 700));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DrawParagraphWrapped);

void BM_MeasureParagraph(benchmark::State& state) {
    Renderer& renderer = headlessRenderer();
    std::string const text = paragraph();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.measureText(text, 0, 700));
}
BENCHMARK(BM_MeasureParagraph);

void BM_Upscale32x32(benchmark::State& state) {
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* pixels = static_cast<uint32_t*>(sprite->pixels);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int const dx = x - 16, dy = y - 16;
            // A disc on a transparent ground: at y = 16, x = 29 gives 169 and is filled, x = 30
            // gives 196 and stays 0. The added term changes only the green byte, from 0x20 up to
            // 0x27, so neighbouring pixels differ.
            pixels[y * 32 + x] = dx * dx + dy * dy < 180 ? 0xFF2020C0u + static_cast<uint32_t>((x ^ y) & 7) * 0x100u : 0;
        }
    for (auto _ : state) {
        SDL_Surface* copy = SDL_DuplicateSurface(sprite);
        SDL_Surface* big = upscaleSurface4x(copy);
        // SDL_FreeSurface does not free userdata, so the pointer is read while the surface still
        // exists and released separately afterwards.
        void* buffer = big->userdata;
        SDL_FreeSurface(big);
        SDL_free(buffer);
    }
    SDL_FreeSurface(sprite);
}
BENCHMARK(BM_Upscale32x32);

}  // namespace
