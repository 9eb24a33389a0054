// Our own drawing of the level's tiles into one frame-sized picture.
//
// SDL's software renderer modulates and blends every sprite pixel by pixel
// through a generic blitter; for a full-HD frame of lit tiles that costs several
// times what the rest of the frame does. The compositor draws sprites that were
// prepared once at the size they are drawn, with the same arithmetic as SDL
// (so the picture stays the same), in vectorised loops chosen when the program
// starts: AVX2 where the processor has it, else SSE2. Opaque sprites skip the
// blend. The result is one streaming texture copied into the frame once.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/colour.h"

namespace vorrak::graphics {

// A sprite at the size it is drawn, in the frame's pixel format (ARGB8888:
// alpha in the top byte), with straight (not premultiplied) alpha.
struct PreparedSprite {
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel has alpha 255: drawn without blending
    std::vector<uint32_t> pixels;

    // Sets opaque from the pixels.
    void classify();
};

enum class PixelLoops { SCALAR, SSE2, AVX2 };

char const* pixelLoopsName(PixelLoops loops);
// The fastest loops this processor runs.
PixelLoops detectPixelLoops();

class TileCompositor {
public:
    TileCompositor() : loops(detectPixelLoops()) {}

    // Starts a picture of width x height pixels in the caller's buffer (rows of
    // pitch bytes), cleared to opaque black, or drawn over what the buffer holds.
    void begin(uint32_t* pixels, int pitch, int width, int height, bool clear = true);
    // The sprite with its top-left corner at (x, y), clipped to the picture,
    // each colour channel modulated by light, alpha by alpha, blended over what
    // is there.
    void draw(PreparedSprite const& sprite, int x, int y, Colour const& light, uint8_t alpha = 255);
    // The rectangle filled with the colour, clipped to the picture: stored where
    // alpha is 255, else blended over what is there as SDL blends its fills.
    void fill(int x, int y, int w, int h, Colour const& colour, uint8_t alpha);
    void end() { target = nullptr; }
    bool isDrawing() const { return target != nullptr; }

    PixelLoops getLoops() const { return loops; }
    // Tests and benchmarks compare the loops; a choice the processor lacks is refused.
    bool setLoops(PixelLoops wanted);

private:
    uint32_t* target = nullptr;
    int pitchPixels = 0;
    int width = 0;
    int height = 0;
    PixelLoops loops;
};

}  // namespace vorrak::graphics
