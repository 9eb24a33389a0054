/*
 * Turns character codes into glyph bitmaps with FreeType and, when they are drawn, into SDL
 * textures. The library must be set up before a font is opened: opening wires the SDL stream into
 * FreeType, picks a character map and fixes the size, whose metrics every later glyph is placed
 * by. A glyph request looks in the cache first and renders on a miss; the texture step builds on
 * that cached bitmap. FreeType reads from the stream for as long as the face lives, so the stream,
 * the face and the font end in a fixed order.
 */
#include "graphics/font.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/log.h"

namespace vorrak::embedded {
extern const unsigned char open_sans_regular_ttf[];
extern const std::size_t open_sans_regular_ttf_size;
}  // namespace vorrak::embedded

using vorrak::graphics::Glyph;

namespace {

// The one FreeType library of the program (null when it could not be set up).
FT_Library library = nullptr;

// FreeType measures in 26.6 fixed point, 64 units to a pixel. 65 units round up to 2 pixels, and
// -65 to -1.
constexpr int ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
// The shift rounds towards minus infinity, also below zero: 65 units give 1 pixel, -65 give -2.
constexpr int floor26(FT_Pos v) { return static_cast<int>(v >> 6); }

// FreeType's read callback. A count of 0 asks for a seek alone, for which the answer 0 means
// success; otherwise the result is the number of bytes read.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* rw = static_cast<SDL_RWops*>(stream->descriptor.pointer);
    SDL_RWseek(rw, static_cast<Sint64>(offset), RW_SEEK_SET);
    if (count == 0) return 0;
    return static_cast<unsigned long>(SDL_RWread(rw, buffer, 1, count));
}

}  // namespace

// Holds what FreeType needs for one open face. The stream record is separate memory because
// FreeType keeps a pointer to it until the face is closed.
struct Font::Face {
    FT_Face face = nullptr;
    FT_StreamRec* stream = nullptr;  // allocated with SDL_malloc; FreeType reads through it
    FT_Open_Args args{};
    ~Face() {
        // The face goes first, since closing it still uses the stream record freed on the next
        // line. After a failed open there is no face, only the record.
        if (face) FT_Done_Face(face);
        SDL_free(stream);
    }
};

// The lead byte tells how many continuation bytes follow and gives the top bits; each continuation
// byte adds six more. The bytes C3 A9 arrive as 0xA9C3: the lead leaves 3, the next byte 0x29, and
// (3 << 6) | 0x29 is 0xE9.
uint32_t vorrak::graphics::codePointOf(uint32_t code) {
    uint32_t const lead = code & 0xff;
    if (lead < 0x80) return lead;
    int continuation;
    uint32_t value;
    if (lead >= 0xC0 && lead <= 0xDF) {
        continuation = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        continuation = 3;
        value = lead & 0x07;
    } else {
        return 0;  // a continuation byte as lead byte, or 0xF8 and above
    }
    for (int k = 1; k <= continuation; ++k) {
        uint32_t const byte = (code >> (8 * k)) & 0xff;
        if (byte < 0x80 || byte > 0xBF) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF) return 0;
    return value;
}

bool initFreeType() {
    if (FT_Init_FreeType(&library) != 0) {
        // A null library makes openFace fail with a log line instead of calling into FreeType.
        library = nullptr;
        writeLog(LogLevel::ERROR, "Couldn't init FreeType engine");
        return false;
    }
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    writeLogf(LogLevel::INFO, "Initialized FreeType version {}.{}.{}", major, minor, patch);
    return true;
}

void destroyFont(Font* font) { delete font; }

// Releasing the library also destroys the faces still open in it, so a font destroyed later would
// close its face a second time.
void shutdownFreeType() {
    if (library) FT_Done_FreeType(library);
    library = nullptr;
}

std::unique_ptr<Font> Font::open(SDL_RWops* source, bool closeSourceOnFailure, int kind) {
    if (!source) return nullptr;
    Sint64 const position = SDL_RWtell(source);
    if (position < 0) {
        writeLog(LogLevel::WARNING, "Can't seek in stream");
        if (closeSourceOnFailure) SDL_RWclose(source);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    // From here the font owns the source: each later failure return destroys the font, which
    // closes the stream whatever closeSourceOnFailure says.
    font->source = source;
    font->face = std::make_unique<Face>();
    font->loadFlags = kind == MONO ? FT_LOAD_TARGET_MONO : kind == NORMAL ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_LIGHT;

    auto* stream = static_cast<FT_StreamRec*>(SDL_malloc(sizeof(FT_StreamRec)));
    if (!stream) {
        writeLog(LogLevel::WARNING, "Couldn't load font file");
        return nullptr;  // the font closes the source
    }
    SDL_memset(stream, 0, sizeof(FT_StreamRec));
    stream->read = readStream;
    stream->descriptor.pointer = source;
    stream->pos = static_cast<unsigned long>(position);
    Sint64 const size = SDL_RWsize(source);
    // A size that is unknown (negative) or not beyond the current position becomes 0 rather than
    // wrapping to a huge unsigned number.
    stream->size = size > position ? static_cast<unsigned long>(size - position) : 0;
    font->face->stream = stream;
    font->face->args.flags = FT_OPEN_STREAM;
    font->face->args.stream = stream;
    if (!font->openFace(kind)) return nullptr;
    return font;
}

// SDL reads the array in place without copying it, which works because the array lives as long as
// the program.
std::unique_ptr<Font> Font::openBuiltIn() {
    SDL_RWops* rw = SDL_RWFromConstMem(vorrak::embedded::open_sans_regular_ttf,
                                       static_cast<int>(vorrak::embedded::open_sans_regular_ttf_size));
    return open(rw, true, LIGHT);
}

// Opens the first face of the file, chooses its character map and sets the size and line metrics.
// On false the caller drops the half-built font, which cleans up whatever was opened.
bool Font::openFace(int /*kind*/) {
    if (!library || FT_Open_Face(library, &face->args, 0, &face->face) != 0) {
        face->face = nullptr;
        writeLog(LogLevel::WARNING, "Couldn't load font file");
        return false;
    }
    FT_Face f = face->face;

    // Prefer the full Unicode map, then the older Unicode-like ones.
    FT_CharMap found = nullptr;
    for (int i = 0; i < f->num_charmaps; ++i) {
        FT_CharMap map = f->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 10) {
            found = map;
            break;
        }
    }
    if (!found) {
        // The first match in the font's own order wins; these older maps are not ranked among
        // themselves.
        for (int i = 0; i < f->num_charmaps; ++i) {
            FT_CharMap map = f->charmaps[i];
            auto const p = map->platform_id, e = map->encoding_id;
            if ((p == 3 && e == 1) || (p == 3 && e == 0) || (p == 2 && e == 1) || p == 0) {
                found = map;
                break;
            }
        }
    }
    // With no match, the map FreeType selected on opening, if any, stays in use.
    if (found) FT_Set_Charmap(f, found);

    if (f->style_flags & FT_STYLE_FLAG_BOLD) style |= 1;
    if (f->style_flags & FT_STYLE_FLAG_ITALIC) style |= 2;

    if (FT_IS_SCALABLE(f)) {
        // A width of 0 means the same as the height, and a resolution of 0 means 72 dpi, where one
        // point is one pixel; the 64 converts to 26.6 units.
        if (FT_Set_Char_Size(f, 0, vorrak::graphics::FONT_PIXEL_SIZE * 64, 0, 0) != 0) {
            writeLog(LogLevel::WARNING, "Couldn't set font size");
            return false;
        }
        // The scale turns font design units into 26.6 pixels. At 2048 units per em, an ascender of
        // 1900 becomes 1425 units, so 23 pixels; a descender of -500 becomes -375, so descent is
        // -5, negative below the baseline.
        FT_Fixed const scale = f->size->metrics.y_scale;
        ascent = ceil26(FT_MulFix(f->ascender, scale));
        descent = ceil26(FT_MulFix(f->descender, scale));
        height = ceil26(FT_MulFix(f->ascender - f->descender, scale));
        lineSkip = ceil26(FT_MulFix(f->height, scale));
    } else {
        // A bitmap font can only be used at the sizes it contains, so one with none cannot be
        // opened.
        if (f->num_fixed_sizes <= 0) {
            writeLog(LogLevel::WARNING, "Couldn't select size : no num_fixed_sizes");
            return false;
        }
        int const index = std::min(vorrak::graphics::FONT_PIXEL_SIZE, f->num_fixed_sizes - 1);
        if (FT_Select_Size(f, index) != 0) {
            writeLog(LogLevel::WARNING, "Couldn't select size");
            return false;
        }
        ascent = ceil26(f->size->metrics.ascender);
        descent = ceil26(f->size->metrics.descender);
        height = ceil26(f->size->metrics.height);
        lineSkip = height;
    }
    // Extra columns for synthetic bold, a tenth of the pixel size: 24 / 10 gives 2.
    overhang = f->size->metrics.y_ppem / 10;
    return true;
}

Font::~Font() {
    for (auto& [code, glyph] : glyphs)
        if (glyph->texture) SDL_DestroyTexture(glyph->texture);
    glyphs.clear();
    // The face must be closed before the source, because FreeType's stream still points at it.
    face.reset();
    if (source) SDL_RWclose(source);
}

size_t Font::cachedGlyphCount() {
    std::lock_guard lock(cacheMutex);
    return glyphs.size();
}

// The lock is held through rendering too, since all glyphs of a font pass through the face's
// single glyph slot. Each glyph is its own allocation, so returned pointers stay good when the map
// grows.
Glyph const* Font::getGlyph(uint32_t code) {
    std::lock_guard lock(cacheMutex);
    auto found = glyphs.find(code);
    if (found != glyphs.end()) return found->second.get();
    // The entry is stored before rendering, so a glyph that fails stays cached as it is and is
    // neither tried nor logged again.
    auto& glyph = glyphs[code];
    glyph = std::make_unique<Glyph>();
    renderGlyph(code, *glyph);
    return glyph.get();
}

void Font::renderGlyph(uint32_t code, Glyph& glyph) {
    FT_Face f = face->face;
    // A character the map lacks gives index 0, the font's missing-glyph shape, which is then
    // rendered like any other.
    FT_UInt const index = FT_Get_Char_Index(f, vorrak::graphics::codePointOf(code));
    if (FT_Error error = FT_Load_Glyph(f, index, loadFlags); error != 0) {
        writeLogf(LogLevel::WARNING, "failed to load glyph: {}", error);
        return;
    }
    FT_GlyphSlot slot = f->glyph;
    FT_Glyph_Metrics const& m = slot->metrics;
    // Rounding the top down and the height up gives whole rows. A top of 1100 units gives maxy 17,
    // a height of 1150 gives 18 rows and so miny -1; with an ascent of 23 the ink starts at row 6.
    glyph.maxy = floor26(m.horiBearingY);
    glyph.miny = glyph.maxy - ceil26(m.height);
    glyph.yoffset = ascent - glyph.maxy;
    // The advance is at least the ink's width, as it is also the width of the glyph's texture.
    glyph.advance = std::max(ceil26(m.width), ceil26(m.horiAdvance));

    if (style & 1) glyph.advance += overhang;
    if ((style & 2) && FT_IS_SCALABLE(f)) {
        // Room for the slant: the shear moves a point right by 0.207 of its height above the
        // baseline (0x34FD / 0x10000), so a height of 28 adds 6 columns.
        glyph.advance += static_cast<int>(std::ceil(0.207 * height));
        FT_Matrix shear{0x10000, 0x34FD, 0, 0x10000};
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Transform(&slot->outline, &shear);
    }

    if (FT_Error error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL); error != 0) {
        writeLogf(LogLevel::WARNING, "FT_Render_Glyph error: {}", error);
        // The metrics are already set, so the glyph keeps its advance but has no ink.
        return;
    }
    FT_Bitmap const& src = slot->bitmap;
    int const srcPitch = std::abs(src.pitch);
    glyph.rows = static_cast<int>(src.rows);
    glyph.width = static_cast<int>(src.width);
    glyph.greyLevels = static_cast<uint16_t>(src.num_grays);
    glyph.pixelMode = src.pixel_mode;
    // Pixels packed in one source byte. The glyph stores one byte per pixel, so a one-bit row of 4
    // bytes needs a pitch of 32.
    int factor = 1;
    if (src.pixel_mode == FT_PIXEL_MODE_MONO) factor = 8;
    else if (src.pixel_mode == FT_PIXEL_MODE_GRAY2) factor = 4;
    else if (src.pixel_mode == FT_PIXEL_MODE_GRAY4) factor = 2;
    glyph.pitch = srcPitch * factor;
    if (style & 1) {
        // The smear below pushes ink to the right, so both the row and the ink width grow by that
        // many columns, zero at first.
        glyph.pitch += overhang;
        glyph.width += overhang;
    }
    int const levels = src.num_grays > 0 ? src.num_grays : 256;
    if (glyph.rows > 0 && glyph.pitch > 0) {
        glyph.pixels.assign(static_cast<size_t>(glyph.rows) * static_cast<size_t>(glyph.pitch), 0);
        for (int r = 0; r < glyph.rows; ++r) {
            unsigned char const* in = src.buffer + static_cast<ptrdiff_t>(r) * srcPitch;
            uint8_t* out = glyph.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph.pitch);
            switch (src.pixel_mode) {
                case FT_PIXEL_MODE_MONO:
                    // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
                    for (int c = 0; c < srcPitch * 8; ++c)
                        out[c] = ((in[c >> 3] >> (7 - (c & 7))) & 1) ? static_cast<uint8_t>(levels - 1) : 0;
                    break;
                case FT_PIXEL_MODE_GRAY2:
                    for (int c = 0; c < srcPitch * 4; ++c) {
                        int const v = (in[c >> 2] >> (6 - 2 * (c & 3))) & 3;
                        out[c] = (v & 2) ? static_cast<uint8_t>(2 * levels / 3 - 1) : 0;
                    }
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    for (int c = 0; c < srcPitch * 2; ++c) {
                        int const v = (in[c >> 1] >> (4 - 4 * (c & 1))) & 15;
                        // With 256 levels, 15 gives 256 - 1 = 255, which still fits a byte. Zero
                        // is handled apart because subtracting 1 from it would wrap to full
                        // coverage.
                        out[c] = v ? static_cast<uint8_t>(levels * v / 15 - 1) : 0;
                    }
                    break;
                default:
                    std::copy(in, in + srcPitch, out);
                    break;
            }
        }
        if (style & 1) {
            // Synthetic bold: smear each row to the right, once per pixel of overhang.
            for (int r = glyph.rows - 1; r >= 0; --r) {
                uint8_t* row = glyph.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph.pitch);
                // Columns run from right to left so that each adds its left neighbour's value from
                // before this pass. With an overhang of 2, a row 100, 0, 0 becomes 100, 100, 0 and
                // then 100, 200, 100.
                for (int pass = 0; pass < overhang; ++pass)
                    for (int c = glyph.width - 1; c >= 1; --c)
                        row[c] = static_cast<uint8_t>(std::min(row[c] + row[c - 1], levels - 1));
            }
        }
    }
    // The ink starts at its left side bearing: drawn from column 0, a letter with a
    // wide bearing (l, i) would hug the space before it and leave the gap after it.
    // Ink wider than the room its bearing leaves moves left just enough to fit.
    glyph.width = std::min(glyph.width, glyph.advance);
    // The upper limit cannot be negative, as the width was just cut to the advance. Ink 4 wide
    // with a bearing of 3 in an advance of 6 starts at column 2.
    glyph.left = std::clamp(slot->bitmap_left, 0, glyph.advance - glyph.width);
    glyph.rows = std::min(glyph.rows, glyph.maxy - glyph.miny);
}

// Stores the texture in the glyph outside the cache lock, hence main thread only. Later calls
// return the first texture whatever renderer they pass.
SDL_Texture* Font::glyphTexture(SDL_Renderer* renderer, uint32_t code) {
    auto* glyph = const_cast<Glyph*>(getGlyph(code));
    if (glyph->texture) return glyph->texture;
    int const w = glyph->advance;
    // Normally the font's height, but more for ink reaching far below the baseline: yoffset + maxy
    // is the ascent, so an ascent of 23 with miny -8 needs 31 rows.
    int const h = std::max(height, glyph->yoffset + glyph->maxy - std::min(glyph->miny, glyph->yoffset));
    if (w <= 0 || h <= 0) return nullptr;  // nothing to show: takes no room, draws nothing

    auto warn = [&] {
        writeLogf(LogLevel::WARNING, "Failed to create glyph texture for '{}': {}",
                  logExcerpt(std::string(1, static_cast<char>(code & 0xff))),
                  SDL_GetError());
    };
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        warn();
        // A texture without the glyph's pixels stands in, so that the failure is not repeated and
        // logged at each draw.
        glyph->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA8888, SDL_TEXTUREACCESS_STATIC, w, h);
        return glyph->texture;
    }
    SDL_FillRect(surface, nullptr, 0);
    for (int r = 0; r < glyph->rows; ++r) {
        int const y = glyph->yoffset + r;
        // Ink taller than the ascent has a negative yoffset; its rows above the texture are left
        // out.
        if (y < 0 || y >= h) continue;
        // The surface pitch counts bytes, so the row is found before the cast to 32-bit pixels.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
        uint8_t const* in = glyph->pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph->pitch);
        // Coverage becomes the alpha of a white pixel: 128 gives 0x80FFFFFF. Both limits matter,
        // since the ink may not run past the texture's right edge.
        for (int c = 0; c < glyph->width && glyph->left + c < w; ++c)
            out[glyph->left + c] = (static_cast<uint32_t>(in[c]) << 24) | 0x00FFFFFFu;
    }
    glyph->texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!glyph->texture) {
        warn();
        glyph->texture = SDL_CreateTexture(renderer, surface->format->format, SDL_TEXTUREACCESS_STATIC, w, h);
    }
    // Freed only now because the fallback above still reads the surface's format.
    SDL_FreeSurface(surface);
    return glyph->texture;
}

