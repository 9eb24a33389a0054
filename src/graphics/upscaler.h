// The 4x enlargement of small sprites under high video quality.
#pragma once

#include <SDL.h>

// Consumes the surface and returns its 4x enlargement in SDL_PIXELFORMAT_ABGR8888;
// the result's pixel buffer (SDL_malloc) is stored as its user data and whoever
// frees the surface frees it too (SDL_free). On a failed conversion or
// allocation the surface comes back unscaled.
SDL_Surface* upscaleSurface4x(SDL_Surface* surface);
