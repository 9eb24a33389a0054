// RGBA images for the asset builder: PNG in and out through libpng, and the
// few drawing operations the generated sprites need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorrak::assets {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Image() = default;
    Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    bool empty() const { return width <= 0 || height <= 0; }
    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgba const& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Alpha-blends one pixel over the image (ignored outside).
    void blend(int x, int y, Rgba c);
    void fillRect(int x, int y, int w, int h, Rgba c);
    void fillCircle(float cx, float cy, float r, Rgba c);
    void drawLine(float x0, float y0, float x1, float y1, float thickness, Rgba c);
    // Pastes src at (x, y) with alpha blending.
    void paste(Image const& src, int x, int y);
};

// Reads any PNG libpng understands into 8-bit RGBA. Returns an empty image and
// fills `error` on failure.
Image readPng(std::filesystem::path const& path, std::string& error);
// Writes 8-bit RGBA, no time stamp or other varying chunk: the same image
// always gives the same bytes.
bool writePng(std::filesystem::path const& path, Image const& image, std::string& error);

// Nearest-neighbour scaling (pixel art stays crisp).
Image scaleNearest(Image const& src, int w, int h);
Image flipHorizontal(Image const& src);
// Multiplies the colours by a tint, keeping alpha.
void tint(Image& image, Rgba colour);
// The game keys opaque pure black as transparent, so no opaque pixel may be
// exactly (0, 0, 0); such pixels become (1, 1, 1).
void nudgeBlack(Image& image);
// Colour-key and rim handling for imported tiles: the key colour becomes
// transparent, and a transparent pixel next to a solid one becomes a dark rim.
void applyColourKey(Image& image, Rgba key);
void addRim(Image& image);

// A tiny 5x7 bitmap font, upper case letters, digits and a few signs.
int textWidth(std::string const& text, int scale);
void drawText(Image& image, std::string const& text, int x, int y, int scale, Rgba colour);
// Text with a one-pixel dark outline so it reads on any background.
void drawOutlinedText(Image& image, std::string const& text, int x, int y, int scale, Rgba colour);

Rgba parseColour(std::string const& hex);  // "rrggbb"
std::uint32_t hashText(std::string const& text);

}  // namespace vorrak::assets
