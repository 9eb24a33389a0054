// PNG files to SDL surfaces and back, on libpng. Nothing is logged here:
// failures come back as the result and SDL's error text.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

// Opens and reads a PNG file; a new surface (the caller frees it) or null.
SDL_Surface* loadPNG(std::filesystem::path const& path);
// Reads one PNG image from the stream's position; the stream stays open.
SDL_Surface* readPNG(SDL_RWops* source);
// Stores the surface as a PNG file, crash-safely (written beside the target and
// renamed over it); 0 on success, -1 on any failure with the old file untouched.
int savePNG(SDL_Surface* surface, std::string const& path);
// The surface as the bytes of a PNG file (`bytes` is replaced); 0 or -1.
// `opaque`: every pixel is stored fully opaque (an ARGB8888 surface as an
// image without alpha); the surface is not changed.
int encodePNG(SDL_Surface* surface, std::string& bytes, bool opaque = false);
// Writes the surface as PNG into the stream (not closed); 0 or -1.
int writePNG(SDL_Surface* surface, SDL_RWops* destination, bool opaque = false);
