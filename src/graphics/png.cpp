// PNG reading and writing on libpng. libpng reports errors by longjmp, so the
// functions that set a recovery point keep no C++ object with a destructor alive
// across it, and every pointer they change after setjmp and release in the
// recovery is volatile.
#include "graphics/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/atomic_file.h"

namespace {

// What the program reads (sprites, icons, save thumbnails of at most the
// 1920 x 1080 drawing size) stays far below this; a hostile header asking for
// more is refused before anything is allocated for its pixels, so one image
// never costs more than 64 MiB.
constexpr png_uint_32 maxImageSide = 4096;
constexpr png_alloc_size_t maxChunkBytes = 8u * 1024u * 1024u;
// No allocation of libpng's own may be larger than a chunk may be: libpng reports
// an oversized text or table chunk as a benign error and would still allocate
// (and zero) what the chunk declares, up to gigabytes.
constexpr png_alloc_size_t maxLibraryAllocation = maxChunkBytes + 1024;
// Compressed image data beyond what the image can need is not inflated: the
// raw rows, plus zlib's worst-case growth and room for small chunks.
constexpr uint64_t idatSlackBytes = 64u * 1024u;

png_voidp cappedMalloc(png_structp, png_alloc_size_t size) {
    if (size > maxLibraryAllocation) return nullptr;  // libpng treats it as out of memory
    return std::malloc(size);
}

void plainFree(png_structp, png_voidp pointer) { std::free(pointer); }

// The read callback's state: the source and the budget of compressed image
// bytes (IDAT), set once the header is known.
struct ReadSource {
    SDL_RWops* stream;
    uint64_t idatBytes;
    uint64_t idatBudget;
};

void reportError(png_structp png, png_const_charp message) {
    SDL_SetError("%s", message);
    // Straight to the recovery point (returning would make libpng print the text).
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void readFromStream(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (length == 0) return;
    if ((png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_DATA &&
        png_get_io_chunk_type(png) == 0x49444154u) {  // "IDAT"
        source->idatBytes += length;
        if (source->idatBytes > source->idatBudget) png_error(png, "Too much image data");
    }
    if (SDL_RWread(source->stream, data, length, 1) != 1) png_error(png, "Short read");
}

void writeToStream(png_structp png, png_bytep data, png_size_t length) {
    auto* destination = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (length == 0) return;
    if (SDL_RWwrite(destination, data, length, 1) != 1) png_error(png, "Short write");
}

void flushNothing(png_structp) {}

}  // namespace

SDL_Surface* loadPNG(std::filesystem::path const& path) {
    SDL_RWops* source = SDL_RWFromFile(path.string().c_str(), "rb");
    if (!source) return nullptr;
    SDL_Surface* surface = readPNG(source);
    SDL_RWclose(source);
    return surface;
}

SDL_Surface* readPNG(SDL_RWops* source) {
    if (!source) return nullptr;

    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, reportError, ignoreWarning, nullptr,
                                               cappedMalloc, plainFree);
    if (!png) {
        SDL_SetError("Couldn't allocate memory for PNG file");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SDL_SetError("Couldn't allocate memory for PNG file");
        return nullptr;
    }

    SDL_Surface* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (rows) std::free(rows);
        if (surface) SDL_FreeSurface(surface);
        SDL_SetError("Error reading PNG data");
        return nullptr;
    }

    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_set_chunk_malloc_max(png, maxChunkBytes);
    png_set_benign_errors(png, 1);
    // Until the header is read, no image data is expected.
    ReadSource input{source, 0, 0};
    png_set_read_fn(png, &input, readFromStream);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_read_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    int const fileBitDepth = bitDepth;
    {
        // Each row is a filter byte and its samples; an interlaced image stores
        // up to seven passes, each row of a pass with its own filter byte.
        uint64_t const rowBytes = png_get_rowbytes(png, info) + 1;
        uint64_t const rawBytes = uint64_t(height) * rowBytes + (interlace != PNG_INTERLACE_NONE ? 7u * height : 0u);
        input.idatBudget = rawBytes + rawBytes / 64 + idatSlackBytes;
    }

    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand(png);

    bool keyed = false;
    int keyIndex = -1;
    png_color_16p transparentColour = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png, info, &alphas, &alphaCount, &transparentColour);
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < alphaCount; ++i) {
                if (alphas[i] == 0 && keyIndex < 0) {
                    keyIndex = i;
                } else if (alphas[i] != 255) {
                    // Real translucency, or two transparent entries: full RGBA.
                    keyIndex = -1;
                    png_set_expand(png);
                    break;
                }
            }
            keyed = keyIndex >= 0;
        } else if (colourType == PNG_COLOR_TYPE_GRAY) {
            // The expansion has turned the transparent grey into alpha; deliver
            // such images as RGBA like grey with alpha.
            png_set_gray_to_rgb(png);
        } else {
            keyed = true;
        }
    }
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);

    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    int const channels = png_get_channels(png, info);

    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    if (channels >= 3) {
        rmask = 0x000000FF;
        gmask = 0x0000FF00;
        bmask = 0x00FF0000;
        amask = channels == 4 ? 0xFF000000 : 0;
    }
    surface = SDL_CreateRGBSurface(0, static_cast<int>(width), static_cast<int>(height), 8 * channels, rmask, gmask,
                                   bmask, amask);
    if (!surface) {
        // SDL's own error text stays.
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    if (keyed) {
        Uint32 key = 0;
        if (keyIndex >= 0) {
            key = static_cast<Uint32>(keyIndex);
        } else if (transparentColour) {
            // 16-bit samples were cut to their high byte, so the key is too.
            int const shift = fileBitDepth == 16 ? 8 : 0;
            key = SDL_MapRGB(surface->format, static_cast<Uint8>(transparentColour->red >> shift),
                             static_cast<Uint8>(transparentColour->green >> shift),
                             static_cast<Uint8>(transparentColour->blue >> shift));
        }
        SDL_SetColorKey(surface, SDL_TRUE, key);
    }

    if (height > 0) {
        rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
        if (!rows) png_error(png, "Out of memory");
        for (png_uint_32 row = 0; row < height; ++row) {
            rows[row] = static_cast<png_bytep>(surface->pixels) + static_cast<size_t>(row) * surface->pitch;
        }
        png_read_image(png, rows);
    }

    SDL_Palette* palette = surface->format->palette;
    if (palette) {
        png_colorp fileColours = nullptr;
        int fileColourCount = 0;
        png_get_PLTE(png, info, &fileColours, &fileColourCount);
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            palette->ncolors = 256;
            for (int i = 0; i < 256; ++i) {
                palette->colors[i].r = palette->colors[i].g = palette->colors[i].b = static_cast<Uint8>(i);
            }
        } else if (fileColourCount > 0) {
            palette->ncolors = fileColourCount;
            for (int i = 0; i < fileColourCount; ++i) {
                palette->colors[i].r = fileColours[i].red;
                palette->colors[i].g = fileColours[i].green;
                palette->colors[i].b = fileColours[i].blue;
            }
        }
        // Cached colour mappings of this palette are stale now.
        ++palette->version;
    }

    std::free(rows);
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return surface;
}

int writePNG(SDL_Surface* surface, SDL_RWops* destination, bool opaque) {
    if (!destination) {
        SDL_SetError("Passed NULL dst");
        return -1;
    }
    if (!surface) {
        SDL_SetError("Passed NULL surface");
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportError, ignoreWarning);
    if (!png) {
        SDL_SetError("Couldn't allocate memory for PNG file");
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SDL_SetError("Couldn't create image information for PNG file");
        return -1;
    }

    SDL_Surface* volatile converted = nullptr;
    png_bytep* volatile rows = nullptr;
    png_colorp volatile colours = nullptr;
    SDL_Surface* volatile locked = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::free(rows);
        std::free(colours);
        if (locked) SDL_UnlockSurface(locked);
        if (converted) SDL_FreeSurface(converted);
        // The library's message (or our short-write text) stays in SDL's error.
        return -1;
    }

    SDL_Surface* source = surface;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int transforms = PNG_TRANSFORM_IDENTITY;
    SDL_Palette* palette = surface->format->palette;
    if (opaque && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        // An opaque frame (a thumbnail, 1920 x 1080 after every turn) goes in as
        // it is: its bytes B, G, R, A are written as R, G, B by libpng row by
        // row, without a converted copy and with a quarter fewer bytes to filter
        // and compress.
        colourType = PNG_COLOR_TYPE_RGB;
        transforms = PNG_TRANSFORM_BGR | PNG_TRANSFORM_STRIP_FILLER_AFTER;
    } else if (palette) {
        colourType = PNG_COLOR_TYPE_PALETTE;
        int const count = palette->ncolors > 0 ? palette->ncolors : 1;
        colours = static_cast<png_colorp>(std::calloc(static_cast<size_t>(count), sizeof(png_color)));
        if (!colours) png_error(png, "Out of memory");
        for (int i = 0; i < palette->ncolors; ++i) {
            colours[i].red = palette->colors[i].r;
            colours[i].green = palette->colors[i].g;
            colours[i].blue = palette->colors[i].b;
        }
        png_set_PLTE(png, info, colours, count);
        std::free(colours);
        colours = nullptr;
    } else if (opaque || surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
        if (!converted) {
            png_destroy_write_struct(&png, &info);
            SDL_SetError("Failed to convert surface to PNG output format");
            return -1;
        }
        if (opaque) {
            for (int y = 0; y < converted->h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(converted->pixels) + size_t(y) * size_t(converted->pitch));
                for (int x = 0; x < converted->w; ++x) row[x] |= 0xFF000000u;
            }
        }
        source = converted;
    }

    png_set_write_fn(png, destination, writeToStream, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(source->w), static_cast<png_uint_32>(source->h), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    if (SDL_MUSTLOCK(source)) {
        if (SDL_LockSurface(source) != 0) png_error(png, SDL_GetError());
        locked = source;
    }
    if (source->h > 0) {
        rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(source->h)));
        if (!rows) png_error(png, "Out of memory");
        for (int row = 0; row < source->h; ++row) {
            rows[row] = static_cast<png_bytep>(source->pixels) + static_cast<size_t>(row) * source->pitch;
        }
    }
    // Fast rather than small: a save writes a full-HD thumbnail after every
    // turn, and zlib's default level with libpng's filter chosen per row took
    // about four times as long for a quarter fewer bytes. One filter (each row
    // less the row above, which suits tiled pictures) and the fastest level.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_rows(png, info, rows);
    png_write_png(png, info, transforms, nullptr);

    if (locked) SDL_UnlockSurface(locked);
    locked = nullptr;
    if (converted) SDL_FreeSurface(converted);
    converted = nullptr;
    std::free(rows);
    rows = nullptr;
    png_destroy_write_struct(&png, &info);
    return 0;
}

namespace {

// A write-only stream over a growable byte string, so a PNG is complete in
// memory before it replaces the file in one piece.
Sint64 bufferSize(SDL_RWops* stream) {
    return static_cast<Sint64>(static_cast<std::string*>(stream->hidden.unknown.data1)->size());
}
Sint64 bufferSeek(SDL_RWops*, Sint64, int) { return SDL_SetError("Stream cannot seek"); }
size_t bufferRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t bufferWrite(SDL_RWops* stream, void const* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::string*>(stream->hidden.unknown.data1);
    try {
        bytes->append(static_cast<char const*>(data), size * count);
    } catch (std::bad_alloc const&) {
        SDL_OutOfMemory();
        return 0;
    }
    return count;
}
int bufferClose(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

int encodePNG(SDL_Surface* surface, std::string& bytes, bool opaque) {
    bytes.clear();
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return -1;
    stream->size = bufferSize;
    stream->seek = bufferSeek;
    stream->read = bufferRead;
    stream->write = bufferWrite;
    stream->close = bufferClose;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;

    int const written = writePNG(surface, stream, opaque);
    if (SDL_RWclose(stream) != 0 || written != 0) return -1;
    return 0;
}

int savePNG(SDL_Surface* surface, std::string const& path) {
    std::string bytes;
    if (encodePNG(surface, bytes) != 0) return -1;
    std::string error;
    if (!vorrak::platform::writeFileAtomically(std::filesystem::path(path), bytes, &error)) {
        SDL_SetError("%s", error.c_str());
        return -1;
    }
    return 0;
}
