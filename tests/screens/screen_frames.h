// Frames of a screen as the engine draws them, read back before they are
// shown, for the tests of the widgets' kept pictures: a frame with the kept
// pictures, the same frame without them, and how many pixels two frames differ in.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "gui/game_state.h"
#include "graphics/renderer.h"

namespace vorrak::testing {

struct ScreenPicture {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;  // ARGB8888
};

// One frame of `screen`, as the engine draws it.
inline ScreenPicture drawnFrame(GameState& screen) {
    Renderer& renderer = *gameEngine->getRenderer();
    ScreenPicture picture;
    std::lock_guard lock(vorrak::frameLock());
    renderer.beginFrame();
    screen.render(renderer);
    screen.drawComponents(renderer);
    SDL_GetRendererOutputSize(renderer.getSDLRenderer(), &picture.w, &picture.h);
    picture.pixels.resize(size_t(picture.w) * size_t(picture.h));
    SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(),
                         picture.w * 4);
    renderer.endFrame();
    return picture;
}

// The same frame drawn without kept pictures; they are kept again afterwards
// (from scratch: the next frame draws every widget anew).
inline ScreenPicture uncachedFrame(GameState& screen) {
    screen.setKeepComponentPictures(false);
    ScreenPicture picture = drawnFrame(screen);
    screen.setKeepComponentPictures(true);
    drawnFrame(screen);
    return picture;
}

// Pixels whose channels differ by more than the rounding of the two ways of
// blending a translucent pixel (at most 3 per channel).
inline size_t differingPixels(ScreenPicture const& a, ScreenPicture const& b, int tolerance = 3) {
    if (a.w != b.w || a.h != b.h) return size_t(-1);
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            int const d = int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) {
                ++count;
                break;
            }
        }
    return count;
}

}  // namespace vorrak::testing
