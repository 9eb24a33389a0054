// The xBRZ pixel-art scaler at factor 4, in its alpha-aware form, written from
// the published description of the algorithm: a corner pre-pass decides where
// edges run between pixels, then every source pixel becomes a 4x4 block in which
// those edges are drawn as blended lines or corners.
#pragma once

#include <cstdint>

namespace vorrak::graphics::xbrz {

struct Config {
    // Luma weight of the colour distance. Kept for completeness: the game's
    // scaler counts luma with weight 1 whatever this says.
    double luminanceWeight = 1.0;
    double equalColorTolerance = 30.0;
    double dominantDirectionThreshold = 3.6;
    double steepDirectionThreshold = 2.2;
};

// Pixels are 32-bit values with alpha in bits 24-31; the distance reads bits
// 16-23 as "red" and bits 0-7 as "blue" (the BT.2020 luma weights fall on them).
// Colour distance of two pixels: min(a1, a2) x YCbCr distance + 255 x |a1 - a2|.
double colourDistance(uint32_t a, uint32_t b);

// Scales the width x height image at `source` (rows of `width` pixels) into
// `target`, which must hold (4 width) x (4 height) pixels. Neighbours outside
// the image repeat the nearest edge pixel.
void scale4x(uint32_t const* source, int width, int height, uint32_t* target, Config const& config = {});

}  // namespace vorrak::graphics::xbrz
