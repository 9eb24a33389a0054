// The 4x enlargement of small sprites under high video quality.
#pragma once

#include <SDL.h>

// Consumes the surface and returns its 4x enlargement in SDL_PIXELFORMAT_ABGR8888;
// the result's pixel buffer is stored as its user data and freed with it.
SDL_Surface* upscaleSurface4x(SDL_Surface* surface);
