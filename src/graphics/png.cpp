#include "graphics/png.h"

SDL_Surface* loadPNG(std::filesystem::path const&) { return nullptr; }
SDL_Surface* readPNG(SDL_RWops*) { return nullptr; }
int savePNG(SDL_Surface*, std::string const&) { return -1; }
int writePNG(SDL_Surface*, SDL_RWops*) { return -1; }
