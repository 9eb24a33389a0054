// PNG reading and writing: every colour type and depth the reader handles, the
// exact chunks the writer produces, and hostile files.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <random>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not installed with g++).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(void const volatile*, size_t),
                                                         void (*free_hook)(void const volatile*));
#endif

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/png.h"
#include "support/test_support.h"

namespace {

// --- Making test images with libpng ------------------------------------------

struct Image {
    int width = 2;
    int height = 2;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // The palette is written as PLTE only when it is not empty. paletteAlpha may be shorter than
    // the palette: PNG treats entries beyond its end as opaque.
    std::vector<png_color> palette{};
    std::vector<uint8_t> paletteAlpha{};
    // Used only when paletteAlpha is empty, as encode writes one tRNS chunk or the other. The
    // fields of png_color_16 are, in order, index, red, green, blue and grey.
    std::optional<png_color_16> transparentColour{};
    // One sample value per channel per pixel, row by row (packed here as needed).
    std::vector<unsigned> samples{};
};

// Gives the number of samples that Image::samples must hold for each pixel. A palette pixel counts
// as one because its sample is an index, and RGBA falls to the default.
int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// Packs row y into the layout PNG stores: 16-bit samples with the high byte first, and samples
// under 8 bits from the top of each byte downwards. Samples 1, 0, 1 at depth 2 are shifted by 6, 4
// and 2, which gives the single byte 0x44.
std::vector<uint8_t> packRow(Image const& image, int y) {
    int const perRow = image.width * channelsOf(image.colourType);
    // The bit count is rounded up to whole bytes, so three 1-bit samples take (3 + 7) / 8 = 1
    // byte. The row starts zeroed because the packed branch below only ORs bits in.
    std::vector<uint8_t> row((static_cast<size_t>(perRow) * image.bitDepth + 7) / 8, 0);
    for (int i = 0; i < perRow; ++i) {
        // The index is not checked, so samples must hold width * height * channels values.
        unsigned const v = image.samples[static_cast<size_t>(y * perRow + i)];
        if (image.bitDepth == 16) {
            row[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(v >> 8);
            row[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(v);
        } else if (image.bitDepth == 8) {
            row[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
        } else {
            int const bit = i * image.bitDepth;
            // Here v must fit in bitDepth bits; a larger value would spill into the samples
            // already packed in the same byte.
            row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(v << (8 - image.bitDepth - bit % 8));
        }
    }
    return row;
}

// Builds a complete PNG in memory from an Image, using libpng directly so that the reader is
// tested against files its own writer did not make. The Image must be valid for libpng, since no
// error callback is supplied.
std::string encode(Image const& image) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The address of bytes is handed over as libpng's io pointer, and the callback gets it back to
    // append each block. The lambda captures nothing, which lets it convert to the plain function
    // pointer libpng wants.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    // The header goes in first because libpng checks the palette and the transparent colour
    // against the colour type and depth set here.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colourType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    }
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()), nullptr);
    } else if (image.transparentColour) {
        png_color_16 colour = *image.transparentColour;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // png_set_rows stores the pointers and not the pixels, so both vectors must stay alive and
    // unchanged until png_write_png has returned.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < image.height; ++y) rows.push_back(packRow(image, y));
    for (auto& row : rows) pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    // The identity transform leaves the rows as packRow made them. For an interlaced image the
    // rows are still whole ones, and libpng picks out the pixels of each pass itself.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Lets unique_ptr own SDL surfaces, so they are freed even when a failed ASSERT leaves a test
// early.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Runs readPNG over a file held in memory; the result is empty when reading fails. The stream
// reads straight from bytes without a copy, and it is closed here, after readPNG has returned.
SurfacePtr decode(std::string const& bytes) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr surface(readPNG(stream));
    SDL_RWclose(stream);
    return surface;
}

// Fetches the pixel value in the form SDL_GetRGBA and colour keys use. Rows are stepped by pitch
// because they may be padded. It expects formats of 1, 3 or 4 bytes per pixel.
Uint32 rawPixel(SDL_Surface* s, int x, int y) {
    auto const* p = static_cast<uint8_t const*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
        case 1: return p[0];
        // The first byte goes lowest, which matches RGB24 on little-endian machines: the bytes 1,
        // 2, 3 become 0x030201.
        case 3: return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
        default: {
            Uint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

struct RGBA {
    // These are ints because streamed Uint8 values would print as characters, and because expected
    // values such as x * 30 + 1 would be a narrowing error in a braced Uint8.
    int r, g, b, a;
    bool operator==(RGBA const&) const = default;
};
std::ostream& operator<<(std::ostream& out, RGBA const& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Formats without alpha yield 255, and an indexed pixel yields its palette entry. A colour key
// does not show in the result, so tests that care about the key must ask for it separately.
RGBA colourAt(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(rawPixel(s, x, y), s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

std::vector<png_color> threeColours() { return {{10, 20, 30}, {200, 0, 0}, {0, 255, 64}}; }

// --- Reading: one row per kind of file ----------------------------------------

struct ReadCase {
    char const* name;
    Image image;
    Uint32 format;                    // expected SDL format; 8-bit indexed for palettes and grey
    std::optional<Uint32> colourKey;  // raw key value
    // Each entry is a position, x before y, and the colour expected there. Pixels that are not
    // listed are not checked.
    std::vector<std::pair<std::pair<int, int>, RGBA>> pixels;
};

std::vector<ReadCase> readCases() {
    std::vector<ReadCase> cases;
    {
        // One entry is fully transparent and the others are opaque, which a single colour key can
        // express, so the surface stays indexed with index 1 as its key. The samples run row by
        // row: (0,0)=0, (1,0)=1, (0,1)=2, (1,1)=1.
        Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .paletteAlpha = {255, 0, 255},
                .samples = {0, 1, 2, 1}};
        cases.push_back({"palette with one transparent entry", i, SDL_PIXELFORMAT_INDEX8, 1u,
                         {{{0, 0}, {10, 20, 30, 255}}, {{0, 1}, {0, 255, 64, 255}}}});
    }
    {
        // A tRNS chunk is present but makes nothing transparent, so no colour key may appear.
        Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .paletteAlpha = {255, 255, 255},
                .samples = {0, 1, 2, 1}};
        cases.push_back({"palette all opaque", i, SDL_PIXELFORMAT_INDEX8, std::nullopt, {{{1, 0}, {200, 0, 0, 255}}}});
    }
    {
        Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .samples = {0, 1, 2, 1}};
        cases.push_back({"palette without tRNS", i, SDL_PIXELFORMAT_INDEX8, std::nullopt, {{{0, 1}, {0, 255, 64, 255}}}});
    }
    {
        // A surface has room for just one colour key, so two transparent entries force the reader
        // to expand to 32 bits. The hidden pixels keep their colours, with alpha 0.
        Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .paletteAlpha = {0, 0, 255},
                .samples = {0, 1, 2, 1}};
        cases.push_back({"palette with two transparent entries", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {10, 20, 30, 0}}, {{1, 0}, {200, 0, 0, 0}}, {{0, 1}, {0, 255, 64, 255}}}});
    }
    {
        // Alpha 128 cannot be expressed by a key, so this expands too. Index 2 lies past the end
        // of the two alpha values and must come out as 255.
        Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .paletteAlpha = {255, 128},
                .samples = {0, 1, 2, 1}};
        cases.push_back({"palette with translucent entry", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{1, 0}, {200, 0, 0, 128}}, {{0, 1}, {0, 255, 64, 255}}}});
    }
    // The same indices 1, 0, 1 pack to 0xA0 at depth 1, to 0x44 at depth 2 and to 0x10 0x10 at
    // depth 4. The reader must unpack them to one byte each without scaling, since they are
    // indices and not brightness.
    for (int depth : {1, 2, 4}) {
        Image i{.width = 3, .height = 1, .colourType = PNG_COLOR_TYPE_PALETTE, .bitDepth = depth,
                .palette = {{1, 1, 1}, {2, 2, 2}}, .samples = {1, 0, 1}};
        cases.push_back({"packed palette", i, SDL_PIXELFORMAT_INDEX8, std::nullopt,
                         {{{0, 0}, {2, 2, 2, 255}}, {{1, 0}, {1, 1, 1, 255}}, {{2, 0}, {2, 2, 2, 255}}}});
    }
    {
        // The transparent colour 1, 2, 3 becomes a colour key and the image stays at 24 bits. With
        // red in the lowest byte the raw key is 0x030201.
        Image i{.colourType = PNG_COLOR_TYPE_RGB, .transparentColour = png_color_16{0, 1, 2, 3, 0},
                .samples = {1, 2, 3, 9, 9, 9, 4, 5, 6, 1, 2, 3}};
        cases.push_back({"RGB with tRNS", i, SDL_PIXELFORMAT_RGB24, 0x030201u,
                         {{{1, 0}, {9, 9, 9, 255}}, {{0, 1}, {4, 5, 6, 255}}}});
    }
    {
        // The sample 0x00FF tells cutting from rounding: cutting off the low byte gives the
        // expected 0, while scaling to 8 bits would round it up to 1.
        Image i{.colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16,
                .transparentColour = png_color_16{0, 0x0102, 0x0304, 0x0506, 0},
                .samples = {0x0102, 0x0304, 0x0506, 0xFFFF, 0x8000, 0x00FF, 0, 0, 0, 0x1234, 0x5678, 0x9ABC}};
        // The samples keep their high byte, and so does the key.
        cases.push_back({"16-bit RGB with tRNS", i, SDL_PIXELFORMAT_RGB24, 0x050301u,
                         {{{0, 0}, {1, 3, 5, 255}}, {{1, 0}, {255, 128, 0, 255}}, {{1, 1}, {0x12, 0x56, 0x9A, 255}}}});
    }
    {
        Image i{.colourType = PNG_COLOR_TYPE_GRAY, .samples = {0, 77, 128, 255}};
        cases.push_back({"grey", i, SDL_PIXELFORMAT_INDEX8, std::nullopt,
                         {{{0, 0}, {0, 0, 0, 255}}, {{1, 0}, {77, 77, 77, 255}}, {{1, 1}, {255, 255, 255, 255}}}});
    }
    {
        // Unlike a palette index, a grey sample is a brightness, so the 1 of a 1-bit image must be
        // stretched to 255.
        Image i{.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1, .samples = {0, 1}};
        cases.push_back({"1-bit grey", i, SDL_PIXELFORMAT_INDEX8, std::nullopt,
                         {{{0, 0}, {0, 0, 0, 255}}, {{1, 0}, {255, 255, 255, 255}}}});
    }
    {
        // The grey level 77 sits in the last field of png_color_16. Here transparency turns into
        // an alpha channel and not a key, so both pixels of value 77 get alpha 0 and keep their
        // grey.
        Image i{.colourType = PNG_COLOR_TYPE_GRAY, .transparentColour = png_color_16{0, 0, 0, 0, 77},
                .samples = {0, 77, 128, 77}};
        cases.push_back({"grey with tRNS", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {0, 0, 0, 255}}, {{1, 0}, {77, 77, 77, 0}}, {{0, 1}, {128, 128, 128, 255}}}});
    }
    {
        Image i{.colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .samples = {10, 255, 20, 0, 30, 128, 40, 7}};
        cases.push_back({"grey with alpha", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {10, 10, 10, 255}}, {{1, 0}, {20, 20, 20, 0}}, {{0, 1}, {30, 30, 30, 128}}}});
    }
    {
        // Each sample is an 8-bit value shifted up by 8, so the expected results are the high
        // bytes: 0x1E00 gives 30 and 0x8000 gives 128.
        Image i{.colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .bitDepth = 16,
                .samples = {0x0A00, 0xFFFF, 0x1400, 0, 0x1E00, 0x8000, 0x2800, 0x0700}};
        cases.push_back({"16-bit grey with alpha", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {10, 10, 10, 255}}, {{0, 1}, {30, 30, 30, 128}}, {{1, 1}, {40, 40, 40, 7}}}});
    }
    {
        Image i{.colourType = PNG_COLOR_TYPE_RGBA, .samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
        cases.push_back({"RGBA", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {1, 2, 3, 4}}, {{1, 1}, {13, 14, 15, 16}}}});
    }
    {
        // Nine pixels a side is one more than the 8 by 8 tile of Adam7, so the pattern has to
        // repeat in both directions.
        Image i{.width = 9, .height = 9, .colourType = PNG_COLOR_TYPE_RGBA, .bitDepth = 16, .interlaced = true};
        for (int p = 0; p < 81; ++p) {
            // Pixel p holds p * 4 + c in its high bytes, so a misplaced pixel shows at once: (4,5)
            // is p = 5 * 9 + 4 = 49, which gives 196 to 199. From p = 64 on the value passes 255,
            // and packRow keeps its low 8 bits.
            for (int c = 0; c < 4; ++c) i.samples.push_back(static_cast<unsigned>((p * 4 + c) << 8));
        }
        cases.push_back({"interlaced 16-bit RGBA", i, SDL_PIXELFORMAT_ABGR8888, std::nullopt,
                         {{{0, 0}, {0, 1, 2, 3}}, {{8, 0}, {32, 33, 34, 35}}, {{4, 5}, {196, 197, 198, 199}}}});
    }
    {
        Image i{.width = 9, .height = 9, .colourType = PNG_COLOR_TYPE_RGB, .interlaced = true};
        for (int p = 0; p < 81; ++p) {
            // Pixel (3,7) is p = 7 * 9 + 3 = 66, so its channels are 66, 116 and 166. The largest
            // value is 80 + 100 = 180, so none wraps.
            for (int c = 0; c < 3; ++c) i.samples.push_back(static_cast<unsigned>((p + c * 50) & 0xFF));
        }
        cases.push_back({"interlaced RGB", i, SDL_PIXELFORMAT_RGB24, std::nullopt,
                         {{{0, 0}, {0, 50, 100, 255}}, {{3, 7}, {66, 116, 166, 255}}, {{8, 8}, {80, 130, 180, 255}}}});
    }
    return cases;
}

TEST(PngRead, EveryColourTypeAndDepth) {
    for (ReadCase const& c : readCases()) {
        SCOPED_TRACE(c.name);
        SurfacePtr surface = decode(encode(c.image));
        ASSERT_TRUE(surface) << SDL_GetError();
        EXPECT_EQ(surface->w, c.image.width);
        EXPECT_EQ(surface->h, c.image.height);
        // Comparing names instead of numbers makes a failure readable. The std::string on one side
        // makes this a comparison of text and not of pointers.
        EXPECT_EQ(SDL_GetPixelFormatName(surface->format->format), std::string(SDL_GetPixelFormatName(c.format)));
        Uint32 key = 0;
        // SDL_GetColorKey returns 0 only when the surface has a key; otherwise it fails and key
        // keeps its 0, which is why the value is compared only when both sides have one.
        bool const keyed = SDL_GetColorKey(surface.get(), &key) == 0;
        EXPECT_EQ(keyed, c.colourKey.has_value());
        if (keyed && c.colourKey) {
            EXPECT_EQ(key, *c.colourKey);
        }
        for (auto const& [at, colour] : c.pixels) {
            EXPECT_EQ(colourAt(surface.get(), at.first, at.second), colour) << "at " << at.first << "," << at.second;
        }
    }
}

TEST(PngRead, PaletteKeepsTheFilesColourCount) {
    // Three colours must stay three and not be padded to 256. The alpha list is again one shorter
    // than the palette, so entry 2 is a plain opaque colour whose green is 255.
    Image i{.colourType = PNG_COLOR_TYPE_PALETTE, .palette = threeColours(), .paletteAlpha = {255, 0},
            .samples = {0, 1, 2, 1}};
    SurfacePtr surface = decode(encode(i));
    ASSERT_TRUE(surface);
    ASSERT_NE(surface->format->palette, nullptr);
    EXPECT_EQ(surface->format->palette->ncolors, 3);
    EXPECT_EQ(surface->format->palette->colors[2].g, 255);
}

// --- Hostile files ---------------------------------------------------------

void fixChunkCrc(std::string& bytes, size_t chunkStart) {
    // Recomputes the CRC of the chunk that starts at its length field, which must already be
    // right. The CRC covers type and data but not the length: for IHDR that is 4 + 13 = 17 bytes,
    // with the result stored 21 bytes into the chunk. The cast to uint8_t stops a negative char
    // from setting the higher bits.
    uint32_t length = 0;
    for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<uint8_t>(bytes[chunkStart + static_cast<size_t>(k)]);
    uLong crc = crc32(0, reinterpret_cast<Bytef const*>(bytes.data() + chunkStart + 4), length + 4);
    for (int k = 0; k < 4; ++k) {
        bytes[chunkStart + 8 + length + static_cast<size_t>(k)] = static_cast<char>(crc >> (24 - 8 * k));
    }
}

// Overwrites four existing bytes with the highest first, as PNG stores its integers: 400 becomes
// 00 00 01 90. The string is not extended.
void setBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<char>(value >> (24 - 8 * k));
}

TEST(PngRead, HostileFilesGiveNullAndTheReadError) {
    Image base{.width = 4, .height = 4, .colourType = PNG_COLOR_TYPE_RGBA};
    base.samples.assign(4 * 4 * 4, 200);
    std::string const good = encode(base);
    constexpr size_t ihdr = 8;  // the IHDR chunk follows the signature

    std::string badCrc = good;
    // The chunk's data follows 4 bytes of length and 4 of type, so this is the top byte of the
    // width, and the flip turns 4 into 0x01000004.
    badCrc[ihdr + 8] ^= 0x01;  // width changed, CRC not

    std::string huge = good;
    // 0x7FFFFFFF is the largest dimension PNG allows. The CRC is then put right, so that the file
    // must be refused for its size and not for its checksum.
    setBigEndian(huge, ihdr + 8, 0x7FFFFFFF);
    setBigEndian(huge, ihdr + 12, 0x7FFFFFFF);
    fixChunkCrc(huge, ihdr);

    std::string tooShortData = good;  // claims more rows than the data holds
    setBigEndian(tooShortData, ihdr + 12, 400);
    fixChunkCrc(tooShortData, ihdr);

    // The search finds the chunk's type, and the length field sits 4 bytes before it. Keeping 12
    // bytes from there leaves the length, the type and four bytes of compressed data.
    size_t const idat = good.find("IDAT") - 4;
    std::string truncated = good.substr(0, idat + 12);

    struct {
        char const* name;
        std::string bytes;
    } const cases[] = {
        {"not a PNG", "this is plainly text, not an image"},
        {"bad CRC in IHDR", badCrc},
        {"huge IHDR", huge},
        {"short IDAT", tooShortData},
        {"truncated in IDAT", truncated},
        {"signature only", good.substr(0, 8)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the message first keeps the text left by one case from satisfying the check of
        // the next.
        SDL_ClearError();
        EXPECT_FALSE(decode(c.bytes));
        EXPECT_STREQ(SDL_GetError(), "Error reading PNG data");
    }
}

// A whole chunk: length, type, data and CRC.
std::string chunk(char const* type, std::string const& data, uint32_t declaredLength) {
    // The declared length is written as given and may differ from the real size of data, which
    // lets a test make a chunk that lies. The CRC covers the four type letters and then the data
    // actually present, by feeding the first result into the second call.
    std::string bytes(4, '\0');
    setBigEndian(bytes, 0, declaredLength);
    bytes += type;
    bytes += data;
    uLong const crc = crc32(crc32(0, reinterpret_cast<Bytef const*>(type), 4),
                            reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size()));
    std::string tail(4, '\0');
    setBigEndian(tail, 0, static_cast<uint32_t>(crc));
    return bytes + tail;
}

#if defined(__SANITIZE_ADDRESS__)
// The largest single allocation seen while recording (through the sanitizer's hooks).
std::atomic<bool> recording{false};
// Atomic because the hooks run on whichever thread happens to allocate.
std::atomic<size_t> largestAllocation{0};
// Raises the maximum without a lock, and must not allocate, since that would call the hook again.
// When the exchange fails, seen is reloaded: with seen 100 and size 500, another thread storing
// 700 makes it fail, and the loop then ends because 500 is not above 700.
void onMalloc(void const volatile*, size_t size) {
    if (!recording) return;
    size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
// The sanitizer installs the two hooks as a pair, so an empty one is needed.
void onFree(void const volatile*) {}
#endif

// A 57-byte file whose text or table chunk declares about 1 GiB: the chunk limit
// holds although libpng reports it as a benign error, so nothing near that size
// is allocated (or zeroed, which took seconds).
TEST(PngRead, ChunksDeclaringHugeSizesAllocateNothingLarge) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "allocation sizes are observed through the address sanitizer";
#else
    // Static, so that the hooks are installed once even if the test is repeated in one process.
    // They stay in place afterwards, and the recording flag decides whether they count.
    static bool const hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ASSERT_TRUE(hooked);
    Image base{.width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_RGBA};
    base.samples.assign(4, 200);
    // The signature takes 8 bytes, and IHDR takes 4 + 4 + 13 + 4 = 25.
    std::string const header = encode(base).substr(0, 8 + 25);  // signature and IHDR
    for (char const* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL"}) {
        SCOPED_TRACE(type);
        // The text holds a zero byte after the key, so its size of 13 is given explicitly. The
        // header's 33 bytes leave 24 for the chunk: length, type, 13 bytes of data and three of
        // the four CRC bytes.
        std::string const file = header + chunk(type, std::string("key\0some text", 13), 0x3FFFFFF0).substr(0, 57 - header.size());
        ASSERT_EQ(file.size(), 57u);
        largestAllocation = 0;
        // Recording spans the decode alone, so allocations made while building the file do not
        // count towards the 16 MiB limit.
        recording = true;
        SurfacePtr surface = decode(file);
        recording = false;
        EXPECT_FALSE(surface);
        EXPECT_LE(largestAllocation.load(), size_t{16} << 20);
    }
#endif
}

// Compressed data after the image's last row is not inflated on and on: past
// what the image can need, the file is refused without reading further.
TEST(PngRead, ExtraCompressedDataAfterTheImageIsRefusedEarly) {
    Image base{.width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_RGBA};
    base.samples.assign(4, 200);
    std::string const good = encode(base);
    std::string const header = good.substr(0, 8 + 25);
    // The one row (filter byte and four samples), then 300 KB that do not compress.
    std::string raw = std::string("\0", 1) + std::string(4, char(200));
    // Random bytes keep the compressed data about as long as the raw data, so that stopping early
    // shows in the stream position. The fixed seed makes each run use the same file.
    std::mt19937 random(5);
    for (int i = 0; i < 300'000; ++i) raw += static_cast<char>(random());
    // Goes in as the capacity, the worst case for this input, and compress replaces it with the
    // size really used, to which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<Bytef const*>(raw.data()),
                       static_cast<uLong>(raw.size())),
              Z_OK);
    compressed.resize(size);
    // Lengths and CRCs are all correct here, leaving the surplus data as the reason for refusal.
    std::string const file = header + chunk("IDAT", compressed, static_cast<uint32_t>(compressed.size())) +
                             chunk("IEND", "", 0);
    // The stream is opened here and not through decode, because its position has to be read after
    // readPNG returns and before the stream is closed.
    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SurfacePtr surface(readPNG(stream));
    Sint64 const readUpTo = SDL_RWtell(stream);
    SDL_RWclose(stream);
    EXPECT_FALSE(surface);
    EXPECT_LT(readUpTo, 100'000);
    // The image itself, without the extra data, reads.
    EXPECT_TRUE(decode(good));
}

TEST(PngRead, NullStreamAndMissingFile) {
    EXPECT_EQ(readPNG(nullptr), nullptr);
    EXPECT_EQ(loadPNG("/nonexistent/folder/image.png"), nullptr);
}

// --- Writing -----------------------------------------------------------------

struct Chunk {
    std::string type;
    std::string data;
};

// Splits a PNG into its chunks, starting after the 8-byte signature. Each chunk has 12 bytes
// around its data, so an IHDR of 13 moves the position from 8 to 33. CRCs are skipped and not
// checked.
std::vector<Chunk> chunksOf(std::string const& bytes) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        uint32_t length = 0;
        for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
        chunks.push_back({bytes.substr(at + 4, 4), bytes.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The stream writes into a fixed 1 MiB buffer, so a picture must encode to less than that. The
// position after writing is the size of the file. A failure is reported with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
std::string writeToMemory(SDL_Surface* surface) {
    std::vector<char> buffer(1 << 20);
    SDL_RWops* stream = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(writePNG(surface, stream), 0) << SDL_GetError();
    auto const size = static_cast<size_t>(SDL_RWtell(stream));
    SDL_RWclose(stream);
    return std::string(buffer.data(), size);
}

std::vector<std::string> typesOf(std::vector<Chunk> const& chunks) {
    std::vector<std::string> types;
    for (auto const& c : chunks) {
        // A run of IDAT chunks counts as one, as an encoder may split the data at will: IHDR,
        // IDAT, IDAT, IEND becomes IHDR, IDAT, IEND. Other repeated types stay visible.
        if (types.empty() || types.back() != c.type || c.type != "IDAT") types.push_back(c.type);
    }
    return types;
}

TEST(PngWrite, RGBARoundTripsByteForByteWithExactChunks) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ABGR8888));
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    // Adding 37 each time gives 11, 48, 85, 122 and so on modulo 256, which repeats only after 256
    // bytes, so swapped channels or shifted pixels cannot go unnoticed.
    for (int i = 0; i < surface->pitch * surface->h; ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    std::string const bytes = writeToMemory(surface.get());

    auto const chunks = chunksOf(bytes);
    EXPECT_EQ(typesOf(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    std::string const& ihdr = chunks.front().data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(ihdr[8], 8);   // bit depth
    EXPECT_EQ(ihdr[9], 6);   // colour type RGBA
    EXPECT_EQ(ihdr[12], 0);  // no interlace

    SurfacePtr back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format->format, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < 3; ++y) {
        // Compared row by row over 5 * 4 = 20 bytes, as the two surfaces may have different
        // pitches and padding is not part of the picture.
        EXPECT_EQ(0, std::memcmp(static_cast<uint8_t*>(back->pixels) + y * back->pitch, pixels + y * surface->pitch, 20));
    }
}

TEST(PngWrite, OtherFormatsBecomeOpaqueRGBA) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24));
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 12, 34, 56));
    std::string const bytes = writeToMemory(surface.get());
    // Byte 9 of IHDR is the colour type, and 6 means RGBA, although the source has no alpha.
    EXPECT_EQ(chunksOf(bytes).front().data[9], 6);
    SurfacePtr back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(colourAt(back.get(), 1, 1), (RGBA{12, 34, 56, 255}));
}

// An opaque picture (a save's thumbnail) keeps its colours and loses its
// alpha: an ARGB8888 frame as an image without alpha, other formats as RGBA
// made opaque; the caller's surface is left as it was. Without the flag every
// format keeps its alpha.
TEST(PngWrite, OpaquePicturesKeepTheirColoursWithFullAlpha) {
    struct {
        SDL_PixelFormatEnum format;
        // The colour type expected in IHDR: 2 is RGB and 6 is RGBA.
        char colourType;
    } const cases[] = {{SDL_PIXELFORMAT_ARGB8888, 2}, {SDL_PIXELFORMAT_ABGR8888, 6}, {SDL_PIXELFORMAT_RGBA8888, 6}};
    for (auto const& c : cases) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, c.format));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                // Filling one-pixel rectangles stores the mapped value without blending. Alpha is
                // x * 40, from 0 to 240, so no pixel starts opaque, and column 0 shows that even
                // fully transparent pixels keep their colour.
                SDL_Rect const one{x, y, 1, 1};
                SDL_FillRect(surface.get(), &one,
                             SDL_MapRGBA(surface->format, Uint8(x * 30 + 1), Uint8(y * 70 + 2), Uint8(x * y * 9 + 3), Uint8(x * 40)));
            }
        std::string const before(static_cast<char const*>(surface->pixels), size_t(surface->pitch) * 3);
        std::string bytes;
        ASSERT_EQ(encodePNG(surface.get(), bytes, true), 0) << SDL_GetError();
        EXPECT_EQ(chunksOf(bytes).front().data[9], c.colourType);
        SurfacePtr back = decode(bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->w, 7);
        ASSERT_EQ(back->h, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(colourAt(back.get(), x, y), (RGBA{x * 30 + 1, y * 70 + 2, x * y * 9 + 3, 255})) << x << "," << y;
        EXPECT_EQ(std::string(static_cast<char const*>(surface->pixels), size_t(surface->pitch) * 3), before);
        // The same surface goes through writePNG, which has no opaque flag, so its alpha values
        // must come back unchanged.
        SurfacePtr const withAlpha = decode(writeToMemory(surface.get()));
        ASSERT_TRUE(withAlpha);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(colourAt(withAlpha.get(), x, y), (RGBA{x * 30 + 1, y * 70 + 2, x * y * 9 + 3, x * 40})) << x << "," << y;
    }
}

TEST(PngWrite, IndexedSurfaceWritesPaletteWithoutTransparency) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 8, SDL_PIXELFORMAT_INDEX8));
    // Entry 2 is transparent twice over, by its alpha of 0 and by the colour key set below, yet
    // neither may lead to a tRNS chunk.
    SDL_Color colours[5] = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 0}, {10, 11, 12, 255}, {13, 14, 15, 255}};
    SDL_SetPaletteColors(surface->format->palette, colours, 0, 5);
    // SDL gives an indexed surface 256 palette entries. Lowering the count to 5 makes the expected
    // PLTE data 5 * 3 = 15 bytes instead of 768.
    surface->format->palette->ncolors = 5;
    SDL_SetColorKey(surface.get(), SDL_TRUE, 2);
    auto* p = static_cast<uint8_t*>(surface->pixels);
    p[0] = 4;
    p[1] = 2;
    p[2] = 0;
    std::string const bytes = writeToMemory(surface.get());

    auto const chunks = chunksOf(bytes);
    EXPECT_EQ(typesOf(chunks), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(chunks.front().data[9], 3);
    EXPECT_EQ(chunks[1].data, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 15));

    SurfacePtr back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(colourAt(back.get(), 0, 0), (RGBA{13, 14, 15, 255}));
    // This pixel uses the keyed entry and still reads back opaque, as the file carries no
    // transparency.
    EXPECT_EQ(colourAt(back.get(), 1, 0), (RGBA{7, 8, 9, 255}));
}

TEST(PngWrite, FailingStreamAndNullArgumentsReportFailure) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888));
    // Signature and IHDR take 33 of the 40 bytes, and the 7 left cannot hold even an empty chunk,
    // so the write must fail partway.
    std::vector<char> tiny(40);  // room for the signature and little else
    SDL_RWops* full = SDL_RWFromMem(tiny.data(), static_cast<int>(tiny.size()));
    EXPECT_EQ(writePNG(surface.get(), full), -1);
    SDL_RWclose(full);

    EXPECT_EQ(writePNG(surface.get(), nullptr), -1);
    EXPECT_STREQ(SDL_GetError(), "Passed NULL dst");
}

TEST(PngWrite, SaveReplacesTheFileInOnePieceAndFailsCleanly) {
    vorrak::testing::TempDir dir;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888));
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 9, 8, 7, 255));

    std::string const target = (dir / "shot.png").string();
    // The target exists beforehand, so the save has to replace a file and not merely create one.
    vorrak::testing::writeFile(target, "old contents");
    ASSERT_EQ(savePNG(surface.get(), target), 0);
    SurfacePtr back(loadPNG(target));
    ASSERT_TRUE(back);
    EXPECT_EQ(colourAt(back.get(), 3, 3), (RGBA{9, 8, 7, 255}));
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    // The parent folder does not exist, and savePNG is expected to report failure instead of
    // creating it.
    std::string const nowhere = (dir / "missing" / "shot.png").string();
    EXPECT_EQ(savePNG(surface.get(), nowhere), -1);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
