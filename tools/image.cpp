/*
 * Draws on RGBA pixel buffers held in memory, moves them to and from PNG through libpng, and
 * prints text from a built-in bitmap font. The drawing calls end in blend, which drops pixels
 * outside the image, so shapes and text may hang over an edge. The whole-image passes (scaling,
 * flipping, tinting, keying) index pixels directly and rely on their own loop bounds instead.
 * Reading and writing share one error path: libpng calls pngError, which stores the message and
 * jumps back into readPng or writePng.
 */
#include "image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vorrak::assets {

// Source-over blending with colours not premultiplied by alpha. Half-covering 200 (alpha 128) over
// an opaque 100 gives da = 127, oa = 255 and (200 * 128 + 100 * 127) / 255 = 150.
void Image::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = at(x, y);
    // An opaque source hides what is below, and a fully transparent target has no colour worth
    // mixing in, so both cases just copy.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    int const sa = c.a, da = d.a * (255 - sa) / 255;
    // oa cannot be zero here, because a source alpha of 0 has already returned; mix divides by it.
    int const oa = sa + da;
    auto mix = [&](int s, int t) { return static_cast<std::uint8_t>((s * sa + t * da) / oa); };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<std::uint8_t>(oa)};
}

// A zero or negative width or height draws nothing. A translucent colour blends once per pixel.
void Image::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(i, j, c);
}

// A pixel belongs to the circle when its centre does. Radius 1 around (2, 2) fills the 2x2 block
// from (1, 1) to (2, 2). The box is one pixel wider than the radius so that truncation to int
// loses no edge pixel.
void Image::fillCircle(float cx, float cy, float r, Rgba c) {
    for (int j = static_cast<int>(cy - r - 1); j <= static_cast<int>(cy + r + 1); ++j)
        for (int i = static_cast<int>(cx - r - 1); i <= static_cast<int>(cx + r + 1); ++i) {
            float const dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) blend(i, j, c);
        }
}

// Stamps overlapping circles into a scratch image first and blends the covered pixels once at the
// end. Drawing the circles straight onto the image would layer a translucent colour over itself
// and darken the overlaps.
void Image::drawLine(float x0, float y0, float x1, float y1, float thickness, Rgba c) {
    float const len = std::hypot(x1 - x0, y1 - y0);
    // Two stamps per pixel of length leave no gaps. The minimum of 1 keeps the division below
    // valid for a line whose ends coincide.
    int const steps = std::max(1, static_cast<int>(len * 2));
    Image stamp(width, height);
    for (int s = 0; s <= steps; ++s) {
        float const t = static_cast<float>(s) / steps;
        // The scratch colour is opaque whatever c.a is, because its alpha only marks coverage.
        stamp.fillCircle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, {c.r, c.g, c.b, 255});
    }
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (stamp.at(i, j).a) blend(i, j, c);
}

void Image::paste(Image const& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) blend(x + i, y + j, src.at(i, j));
}

namespace {

// Carries the caller's error string through libpng's error pointer, for writing as well as
// reading.
struct PngReadState {
    std::string* error;
};

// libpng requires that an error handler does not return, so this ends in a jump to the setjmp
// point. The message is copied first, since the jump abandons this call.
void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state && state->error) *state->error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

}  // namespace

// On success `error` is left untouched, so callers test the returned image with empty() and not
// the string.
Image readPng(std::filesystem::path const& path, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path.string();
        return {};
    }
    PngReadState state{&error};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return {};
    }
    Image image;
    std::vector<png_bytep> rows;
    // Reached a second time when libpng reports an error. pngError has already filled `error`, and
    // an empty image is returned instead of a half-read one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // These conversions turn palette, grey, 16-bit and alpha-less files into four bytes per pixel,
    // filling a missing alpha with 255. They must be set before png_read_update_info, which fixes
    // the row layout that the buffers below depend on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int const w = static_cast<int>(png_get_image_width(png, info));
    int const h = static_cast<int>(png_get_image_height(png, info));
    image = Image(w, h);
    rows.resize(h);
    // libpng writes straight into image.pixels through these pointers, so the image must not be
    // resized or reassigned until png_read_image is done.
    for (int y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&image.at(0, y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

// Writes to a neighbouring .tmp file and renames it at the end, so a failed write does not leave a
// partial picture under the final name.
bool writePng(std::filesystem::path const& path, Image const& image, std::string& error) {
    std::error_code ec;
    // The result is not checked here; a folder that could not be made shows up as a failed fopen
    // just below.
    std::filesystem::create_directories(path.parent_path(), ec);
    auto const temp = std::filesystem::path(path.string() + ".tmp");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + temp.string();
        return false;
    }
    PngReadState state{&error};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_const_bytep> rows(image.height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) rows[y] = reinterpret_cast<png_const_bytep>(&image.at(0, y));
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, which has to happen before the file takes its final
    // name.
    file.reset();
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

// Each target pixel takes the source pixel at its scaled, rounded-down position: going from 4 to 8
// wide, x = 7 reads 7 * 4 / 8 = 3. An empty source gives a transparent image of the requested
// size, not an empty one.
Image scaleNearest(Image const& src, int w, int h) {
    Image out(w, h);
    if (src.empty()) return out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.at(x, y) = src.at(x * src.width / w, y * src.height / h);
    return out;
}

Image flipHorizontal(Image const& src) {
    Image out(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) out.at(src.width - 1 - x, y) = src.at(x, y);
    return out;
}

// A channel of 100 under a tint of 128 becomes (100 + 40) * 128 / 255 = 70. Even a white tint
// brightens, by 40 up to the cap of 255.
void tint(Image& image, Rgba colour) {
    for (Rgba& p : image.pixels) {
        // Brighten first so dark tiles still take the colour.
        auto channel = [](int v, int t) { return static_cast<std::uint8_t>(std::min(255, (v + 40) * t / 255)); };
        p = {channel(p.r, colour.r), channel(p.g, colour.g), channel(p.b, colour.b), p.a};
    }
}

void nudgeBlack(Image& image) {
    for (Rgba& p : image.pixels)
        if (p.a == 255 && p.r == 0 && p.g == 0 && p.b == 0) p = {1, 1, 1, 255};
}

// Compares colour only, so the key's alpha is irrelevant. Run it before addRim, which looks for
// pixels with alpha 0.
void applyColourKey(Image& image, Rgba key) {
    for (Rgba& p : image.pixels)
        if (p.r == key.r && p.g == key.g && p.b == key.b) p = {};
}

void addRim(Image& image) {
    // Neighbours are read from an untouched copy. The rim colour itself passes the test below, so
    // reading the live image would let the rim spread across the transparent area.
    Image const src = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (src.at(x, y).a != 0) continue;
            static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                int const nx = x + dx[k], ny = y + dy[k];
                if (!src.inside(nx, ny)) continue;
                Rgba const n = src.at(nx, ny);
                // Near-black neighbours get no rim. The channels are combined bitwise, not summed:
                // (8, 8, 8) gives 8 and fails, while (8, 4, 0) gives 12 and passes.
                if (n.a > 128 && (n.r | n.g | n.b) > 8) {
                    image.at(x, y) = {8, 8, 10, 255};
                    break;
                }
            }
        }
}

namespace {

// 5x7 glyphs, one byte per row, bit 4 the leftmost column.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};

constexpr Glyph glyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
    // '~' draws a musical note, for the songs.
    {'~', {0x06, 0x05, 0x04, 0x04, 0x0C, 0x1C, 0x18}},
};

// Lower case is folded to upper case because the table holds capitals only. Returns null for a
// character without a glyph.
Glyph const* findGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (Glyph const& g : glyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// Each character takes five columns and one gap, and the last gap is dropped: two characters at
// scale 2 are 2 * 6 * 2 - 2 = 22 wide.
int textWidth(std::string const& text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void drawText(Image& image, std::string const& text, int x, int y, int scale, Rgba colour) {
    for (char c : text) {
        if (Glyph const* g = findGlyph(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col)) image.fillRect(x + col * scale, y + row * scale, scale, scale, colour);
        // Advances for unknown characters too, leaving a blank cell, so the result agrees with
        // textWidth.
        x += 6 * scale;
    }
}

// Draws eight dark copies shifted by one pixel, then the coloured text over them. The outline
// stays one pixel thick at any scale and reaches one pixel beyond textWidth on both sides.
void drawOutlinedText(Image& image, std::string const& text, int x, int y, int scale, Rgba colour) {
    Rgba const dark{20, 16, 24, 255};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) drawText(image, text, x + dx, y + dy, scale, dark);
    drawText(image, text, x, y, scale, colour);
}

// Anything but six characters that parse fully as hex gives opaque mid grey, including a value
// with a leading '#'. "ff8000" becomes (255, 128, 0).
Rgba parseColour(std::string const& hex) {
    unsigned long v = 0x808080;
    if (hex.size() == 6) {
        char* end = nullptr;
        unsigned long const parsed = std::strtoul(hex.c_str(), &end, 16);
        if (end && *end == '\0') v = parsed;
    }
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 255};
}

// The 32-bit FNV-1a hash. It seeds the noise of the generated sprites, so changing it changes
// their grain.
std::uint32_t hashText(std::string const& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace vorrak::assets
