// The font engine: one FreeType library for the program and one Font per font in
// use (its glyph cache and textures). The text drawing builds on it.
#pragma once

class Font;

// Initialises the FreeType library (after SDL, before the renderer); false on failure.
bool initFreeType();
// Releases the library, after every font is gone.
void shutdownFreeType();
// Destroys a font and its glyph textures (null does nothing).
void destroyFont(Font* font);
