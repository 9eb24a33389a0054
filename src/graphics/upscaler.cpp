// The 4x enlargement of small sprites: convert to ABGR8888, run xBRZ over the
// whole image, wrap the result in a surface that does not own its pixels.
#include "graphics/upscaler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "graphics/xbrz.h"

SDL_Surface* upscaleSurface4x(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
        if (!converted) {
            // Keep the picture at its own size rather than lose it.
            writeLogf(LogLevel::WARNING, "Unable to convert surface for upscaling: {}", SDL_GetError());
            return surface;
        }
        SDL_FreeSurface(surface);
        surface = converted;
    }
    int const w = surface->w;
    int const h = surface->h;
    if (w <= 0 || h <= 0) return surface;
    size_t const count = static_cast<size_t>(w) * 4 * static_cast<size_t>(h) * 4;
    auto* target = static_cast<uint32_t*>(SDL_malloc(count * sizeof(uint32_t)));
    if (!target) {
        writeLog(LogLevel::WARNING, "Unable to allocate memory for upscaling");
        return surface;
    }

    // xBRZ reads rows of w pixels; copy when the surface's rows have padding.
    bool const packed = surface->pitch == w * 4;
    uint32_t* rows = nullptr;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (!packed) {
        rows = static_cast<uint32_t*>(SDL_malloc(static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t)));
        if (rows)
            for (int y = 0; y < h; ++y)
                std::memcpy(rows + static_cast<size_t>(y) * static_cast<size_t>(w),
                            static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
                            static_cast<size_t>(w) * 4);
    }
    uint32_t const* source = packed ? static_cast<uint32_t const*>(surface->pixels) : rows;
    if (source) vorrak::graphics::xbrz::scale4x(source, w, h, target, vorrak::graphics::xbrz::Config{1.0, 30.0, 3.6, 2.2});
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_free(rows);
    if (!source) {
        SDL_free(target);
        return surface;
    }

    SDL_Surface* result =
        SDL_CreateRGBSurfaceWithFormatFrom(target, w * 4, h * 4, 32, w * 16, SDL_PIXELFORMAT_ABGR8888);
    if (!result) {
        writeLogf(LogLevel::WARNING, "Unable to create upscaled surface: {}", SDL_GetError());
        SDL_free(target);
        return surface;
    }
    result->userdata = target;  // freed by whoever frees the surface
    SDL_FreeSurface(surface);
    return result;
}
