// The font engine: one FreeType library for the program and one `Font` per
// font in use, opened at 24 pixels from an SDL stream. Each character is
// rendered once into a coverage bitmap and kept; its texture (white, coverage
// as alpha) is made on first draw. Every text size is a scaling of these glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <SDL.h>

namespace vorrak::graphics {

// The font size in pixels that every glyph is rendered at.
inline constexpr int FONT_PIXEL_SIZE = 24;

struct Glyph {
    SDL_Texture* texture = nullptr;  // made on first draw (main thread only)
    int rows = 0;
    int width = 0;
    int pitch = 0;
    std::vector<uint8_t> pixels;  // one coverage byte per pixel, rows x pitch
    uint16_t greyLevels = 0;
    uint8_t pixelMode = 0;
    int miny = 0;
    int maxy = 0;
    int yoffset = 0;
    int advance = 0;
    int left = 0;  // the ink's first column within the advance (the left side bearing, never below 0)
};

// The Unicode code point of a character code (the UTF-8 bytes of one character
// packed first byte lowest); 0 for anything malformed, surrogates, U+FFFE,
// U+FFFF and values above U+10FFFF.
uint32_t codePointOf(uint32_t code);

}  // namespace vorrak::graphics

class Renderer;

class Font {
public:
    enum Kind { LIGHT = 0, MONO = 1, NORMAL = 2 };

    // Opens a TrueType font from a stream at its start. On success the font owns
    // the stream; on failure the stream is closed (the first failure closes it
    // only when closeSourceOnFailure is set).
    static std::unique_ptr<Font> open(SDL_RWops* source, bool closeSourceOnFailure, int kind);
    // The font the program carries: Open Sans Regular, read from memory.
    static std::unique_ptr<Font> openBuiltIn();

    ~Font();
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;

    // The cached glyph, rendered on first request. Valid as long as the font.
    vorrak::graphics::Glyph const* getGlyph(uint32_t code);
    int getAdvance(uint32_t code) { return getGlyph(code)->advance; }
    int getLineSkip() const { return lineSkip; }
    int getHeight() const { return height; }
    int getAscent() const { return ascent; }
    int getDescent() const { return descent; }
    // The glyph's texture, made on first use with the given SDL renderer.
    SDL_Texture* glyphTexture(SDL_Renderer* renderer, uint32_t code);
    SDL_Texture* glyphTexture(Renderer& renderer, uint32_t code);

    // How many glyphs are cached (for tests).
    size_t cachedGlyphCount();

private:
    Font() = default;
    struct Face;
    bool openFace(int kind);
    void renderGlyph(uint32_t code, vorrak::graphics::Glyph& glyph);

    std::unique_ptr<Face> face;
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int lineSkip = 0;
    int style = 0;  // bit 0 bold, bit 1 italic
    int overhang = 0;
    std::unordered_map<uint32_t, std::unique_ptr<vorrak::graphics::Glyph>> glyphs;
    std::mutex cacheMutex;  // leaf lock: guards `glyphs`
    SDL_RWops* source = nullptr;
    int loadFlags = 0;
};

// The one FreeType library: set up once at start-up, after SDL and before the
// renderer (false on failure, logged); released after the last font is gone.
bool initFreeType();
void shutdownFreeType();
// Destroys a font and its glyph textures (null does nothing).
void destroyFont(Font* font);
