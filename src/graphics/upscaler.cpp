// Placeholder until the pixel-art scaler is built: the surface comes back as it
// was given, so textures simply load at their own size.
#include "graphics/upscaler.h"

SDL_Surface* upscaleSurface4x(SDL_Surface* surface) { return surface; }
