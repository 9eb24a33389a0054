// The font engine on FreeType with the built-in font, and the renderer's text
// drawing read back from the pixels of a headless frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/resource_manager.h"
#include "graphics/font.h"
#include "graphics/png.h"
#include "graphics/texture.h"
#include "graphics/renderer.h"
#include "platform/message_box.h"
#include "support/test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;

namespace {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vorrak::platform::setMessageBoxesEnabled(false);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(initFreeType());
    }
    static void TearDownTestSuite() {
        shutdownFreeType();
        SDL_Quit();
    }
};

// Counts the pixels of a region that are not the background.
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    int litPixels(SDL_Rect r) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += (at(x, y) & 0xFFFFFF) != 0;
        return n;
    }
};

Frame readBack(SDL_Renderer* sdl) {
    Frame frame;
    SDL_GetRendererOutputSize(sdl, &frame.width, &frame.height);
    frame.pixels.resize(static_cast<size_t>(frame.width * frame.height));
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4);
    return frame;
}

void clear(SDL_Renderer* sdl) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
}

std::string fontFile(char const* name) { return std::string("/usr/share/fonts/truetype/open-sans/") + name; }

// The pixels of a glyph drawn in white on black at (x, y), the size of its
// texture, that differ from its coverage bitmap by more than rounding: the ink
// where the bitmap has it and nothing elsewhere in the advance.
int glyphInkMismatches(Frame const& frame, vorrak::graphics::Glyph const& glyph, int x, int y, int h) {
    int wrong = 0;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < glyph.advance; ++column) {
            int const r = row - glyph.yoffset;
            int const c = column - glyph.left;
            int const expected = r >= 0 && r < glyph.rows && c >= 0 && c < glyph.width
                                     ? glyph.pixels[size_t(r) * size_t(glyph.pitch) + size_t(c)]
                                     : 0;
            int const drawn = int((frame.at(x + column, y + row) >> 16) & 0xFF);
            wrong += std::abs(drawn - expected) > 2;
        }
    return wrong;
}

}  // namespace

TEST(FontCodes, DecodesUtf8CodesToCodePoints) {
    struct Case { uint32_t code; uint32_t expected; } const cases[] = {
        {'A', 'A'},
        {0xA9C3, 0xE9},                  // é
        {0xAC82E2, 0x20AC},              // €
        {0x80989FF0, 0x1F600},           // four bytes
        {0x85, 0},                       // a continuation byte as lead byte
        {0xF8, 0},                       // lead byte 0xF8 and above
        {0x00C3, 0},                     // missing continuation byte
        {0x41C3, 0},                     // malformed continuation byte
        {0x80A0ED, 0},                   // an encoded surrogate
        {0xBFBFED, 0},                   // the last surrogate, U+DFFF
        {0xBF9FED, 0xD7FF},              // just below the surrogates
        {0x8080EE, 0xE000},              // just above them
        {0xBEBFEF, 0},                   // U+FFFE
        {0xBDBFEF, 0xFFFD},
        {0xBFBFEF, 0},                   // U+FFFF
        {0xBFBF8FF4, 0x10FFFF},          // the last code point
        {0x808090F4, 0},                 // above U+10FFFF
    };
    for (auto c : cases) EXPECT_EQ(vorrak::graphics::codePointOf(c.code), c.expected) << std::hex << c.code;
}

TEST_F(FontTest, BuiltInFontRendersGlyphsOnceAndMakesTheirTextures) {
    std::unique_ptr<Font> font = Font::openBuiltIn();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getLineSkip(), 24);
    EXPECT_GT(font->getAdvance('A'), 0);
    EXPECT_EQ(font->getAdvance('A'), font->getAdvance('A'));
    EXPECT_EQ(font->cachedGlyphCount(), 1u) << "the same character is rendered once";

    // Malformed codes all show the face's missing-glyph image, each cached under its own code.
    auto const* bad = font->getGlyph(0x85);
    auto const* surrogate = font->getGlyph(0x80A0ED);
    EXPECT_EQ(bad->advance, surrogate->advance);
    EXPECT_EQ(font->cachedGlyphCount(), 3u);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = font->glyphTexture(sdl, 'A');
    ASSERT_NE(texture, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, font->getAdvance('A'));
    EXPECT_GE(h, font->getHeight());
    EXPECT_EQ(font->glyphTexture(sdl, 'A'), texture) << "made once";

    clear(sdl);
    SDL_Rect const where{0, 0, w, h};
    SDL_RenderCopy(sdl, texture, nullptr, &where);
    EXPECT_GT(readBack(sdl).litPixels(where), 20) << "the letter shows";
    font.reset();  // textures before their renderer
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

// A glyph's texture holds its coverage as alpha: drawn on black, every pixel
// shows the bitmap's grey, the bowl of an "o" stays dark and no pixel of a
// letter is a solid box.
TEST_F(FontTest, AGlyphsTextureShowsItsCoverageBitmapPixelForPixel) {
    std::unique_ptr<Font> font = Font::openBuiltIn();
    ASSERT_NE(font, nullptr);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    for (uint32_t code : {uint32_t('A'), uint32_t('o'), uint32_t('g'), uint32_t('l')}) {
        SDL_Texture* texture = font->glyphTexture(sdl, code);
        ASSERT_NE(texture, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        clear(sdl);
        SDL_Rect const where{2, 2, w, h};
        SDL_RenderCopy(sdl, texture, nullptr, &where);
        Frame const frame = readBack(sdl);
        auto const& glyph = *font->getGlyph(code);
        EXPECT_EQ(w, glyph.advance) << char(code);
        EXPECT_EQ(glyphInkMismatches(frame, glyph, 2, 2, h), 0) << char(code);
    }
    font.reset();  // textures before their renderer
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(FontTest, LettersKeepTheirLeftBearingSoASpaceBeforeThemStaysWide) {
    // An "l" has a wide left bearing: its ink starts there, not at the pen, or the
    // space before it shrinks and the room after it grows ("Quest log" read "Questlog").
    std::unique_ptr<Font> font = Font::openBuiltIn();
    ASSERT_NE(font, nullptr);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    auto firstInkColumn = [&](uint32_t code) {
        SDL_Texture* texture = font->glyphTexture(sdl, code);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        clear(sdl);
        SDL_Rect const where{0, 0, w, h};
        SDL_RenderCopy(sdl, texture, nullptr, &where);
        Frame const frame = readBack(sdl);
        for (int x = 0; x < w; ++x)
            if (frame.litPixels({x, 0, 1, h}) > 0) return x;
        return -1;
    };
    vorrak::graphics::Glyph const* l = font->getGlyph('l');
    EXPECT_GE(l->left, 2) << "Open Sans gives the l two pixels of bearing at this size";
    EXPECT_EQ(firstInkColumn('l'), l->left);
    EXPECT_LE(l->left + l->width, l->advance) << "the ink stays inside the advance";
    // A letter whose ink fills its advance keeps it all.
    vorrak::graphics::Glyph const* m = font->getGlyph('m');
    EXPECT_LE(m->left + m->width, m->advance);
    EXPECT_GE(firstInkColumn('m'), 0);
    font.reset();  // textures before their renderer
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(FontTest, BoldAndItalicFacesGetTheirSyntheticStyles) {
    // Faces that say they are bold or italic are drawn with the synthetic
    // styles on top: wider advances, and every glyph still renders.
    std::unique_ptr<Font> regular = Font::openBuiltIn();
    for (char const* file : {"OpenSans-Bold.ttf", "OpenSans-Italic.ttf", "OpenSans-BoldItalic.ttf"}) {
        std::unique_ptr<Font> font = Font::open(SDL_RWFromFile(fontFile(file).c_str(), "rb"), true, Font::LIGHT);
        ASSERT_NE(font, nullptr) << file;
        EXPECT_GT(font->getAdvance('i'), regular->getAdvance('i')) << file;
        for (uint32_t code : {uint32_t('A'), uint32_t('g'), uint32_t(0xA9C3)}) {
            auto const* glyph = font->getGlyph(code);
            EXPECT_LE(glyph->width, glyph->advance) << file;
            EXPECT_LE(static_cast<size_t>(glyph->rows) * static_cast<size_t>(glyph->pitch), glyph->pixels.size()) << file;
        }
    }
}

// A face that is neither bold nor italic shows FreeType's own bitmap of each
// glyph: no synthetic bold widens or smears it.
TEST_F(FontTest, ARegularFacesGlyphsAreFreeTypesOwnBitmaps) {
    std::string const file = fontFile("OpenSans-Regular.ttf");
    std::unique_ptr<Font> font = Font::open(SDL_RWFromFile(file.c_str(), "rb"), true, Font::LIGHT);
    ASSERT_NE(font, nullptr);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    ASSERT_EQ(face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, vorrak::graphics::FONT_PIXEL_SIZE * 64, 0, 0), 0);
    for (char const code : {'l', 'm', 'W', 'o'}) {
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(code), FT_LOAD_TARGET_LIGHT), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        FT_Bitmap const& bitmap = face->glyph->bitmap;
        auto const& glyph = *font->getGlyph(uint32_t(code));
        EXPECT_EQ(glyph.pitch, std::abs(bitmap.pitch)) << code;
        EXPECT_EQ(glyph.width, std::min(int(bitmap.width), glyph.advance)) << code;
        int differing = 0;
        for (int r = 0; r < glyph.rows; ++r)
            for (int c = 0; c < glyph.width; ++c)
                differing += glyph.pixels[size_t(r) * size_t(glyph.pitch) + size_t(c)] !=
                             bitmap.buffer[ptrdiff_t(r) * std::abs(bitmap.pitch) + c];
        EXPECT_EQ(differing, 0) << code;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// A glyph FreeType cannot load (its outline claims more contours than its
// bytes hold) is an empty glyph that draws nothing and advances nothing; it
// is cached, so the log says so once, and the other glyphs are whole.
TEST_F(FontTest, AGlyphThatCannotBeLoadedIsEmptyAndToldOnce) {
    std::string bytes = vorrak::testing::readFile(fontFile("OpenSans-Regular.ttf"));
    ASSERT_GT(bytes.size(), 12u);
    auto const at = [&](size_t offset, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | uint8_t(bytes.at(offset + size_t(i)));
        return value;
    };
    auto const table = [&](char const* tag) {
        for (uint32_t i = 0; i < at(4, 2); ++i)
            if (bytes.compare(12 + 16 * i, 4, tag) == 0) return size_t(at(12 + 16 * i + 8, 4));
        return size_t(0);
    };
    size_t const head = table("head"), loca = table("loca"), glyf = table("glyf");
    ASSERT_TRUE(head && loca && glyf);
    FT_UInt index = 0;
    {
        FT_Library library = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<FT_Byte const*>(bytes.data()), FT_Long(bytes.size()), 0, &face), 0);
        index = FT_Get_Char_Index(face, 'A');
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    ASSERT_NE(index, 0u);
    size_t const glyph = glyf + (at(head + 50, 2) == 0 ? size_t(at(loca + 2 * index, 2)) * 2 : size_t(at(loca + 4 * index, 4)));
    bytes[glyph] = 0x0F;  // 4094 contours
    bytes[glyph + 1] = char(0xFE);

    LogCapture log;
    std::unique_ptr<Font> font = Font::open(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), true, Font::LIGHT);
    ASSERT_NE(font, nullptr);
    for (int twice = 0; twice < 2; ++twice) {
        auto const& broken = *font->getGlyph('A');
        EXPECT_EQ(broken.advance, 0);
        EXPECT_EQ(broken.rows, 0);
        EXPECT_TRUE(broken.pixels.empty());
    }
    EXPECT_GT(font->getAdvance('B'), 0);
    auto const warnings = log.texts(LogLevel::WARNING);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](std::string const& line) { return line.rfind("failed to load glyph: ", 0) == 0; }),
              1)
        << ::testing::PrintToString(warnings);
}

TEST_F(FontTest, ABrokenFontFileFailsCleanly) {
    LogCapture log;
    std::string const garbage = "this is not a font at all";
    SDL_RWops* stream = SDL_RWFromConstMem(garbage.data(), static_cast<int>(garbage.size()));
    EXPECT_EQ(Font::open(stream, true, Font::LIGHT), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Couldn't load font file"));
    // A stream that cannot tell its position is refused before anything is read,
    // and closed only when the caller hands it over.
    for (bool const handedOver : {false, true}) {
        SCOPED_TRACE(handedOver);
        bool closed = false;
        SDL_RWops* unseekable = SDL_AllocRW();
        ASSERT_NE(unseekable, nullptr);
        unseekable->size = [](SDL_RWops*) -> Sint64 { return -1; };
        unseekable->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
        unseekable->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        unseekable->write = [](SDL_RWops*, void const*, size_t, size_t) -> size_t { return 0; };
        unseekable->close = [](SDL_RWops* self) {
            *static_cast<bool*>(self->hidden.unknown.data1) = true;
            SDL_FreeRW(self);
            return 0;
        };
        unseekable->hidden.unknown.data1 = &closed;
        LogCapture unseekableLog;
        EXPECT_EQ(Font::open(unseekable, handedOver, Font::LIGHT), nullptr);
        EXPECT_EQ(unseekableLog.texts(LogLevel::WARNING), std::vector<std::string>{"Can't seek in stream"});
        EXPECT_EQ(closed, handedOver);
        if (!closed) SDL_RWclose(unseekable);
    }
}

class RendererTextTest : public FontTest {
protected:
    void SetUp() override {
        renderer = std::make_unique<Renderer>(800, 600, false, "software", false);
        ASSERT_TRUE(renderer->isUsable());
        sdl = renderer->getSDLRenderer();
    }
    void TearDown() override { renderer.reset(); }

    std::unique_ptr<Renderer> renderer;
    SDL_Renderer* sdl = nullptr;
};

TEST_F(RendererTextTest, DrawsTextInItsColourWhereItMeasures) {
    using namespace std::string_literals;
    renderer->loadFont("");
    ASSERT_NE(renderer->getFont(), nullptr);
    clear(sdl);
    vorrak::graphics::Colour const red{255, 0, 0};
    std::string const text = "Vorrak 123";
    TextSize const size = renderer->measureText(text, 0);
    EXPECT_EQ(renderer->drawText(text, 10, 20, 0, red, 255), size.height);
    Frame const frame = readBack(sdl);
    SDL_Rect const box{10, 20, size.width, size.height};
    EXPECT_GT(frame.litPixels(box), 100);
    EXPECT_EQ(frame.litPixels({0, 0, 800, 20}), 0) << "nothing above the text";
    EXPECT_EQ(frame.litPixels({10 + size.width + 2, 0, 100, 600}), 0) << "nothing right of its width";
    bool onlyRed = true;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            if (uint32_t p = frame.at(x, y) & 0xFFFFFF; p && (p & 0xFFFF)) onlyRed = false;
    EXPECT_TRUE(onlyRed) << "glyphs take the text's colour";

    // A colour code turns the rest green until 0x1D.
    clear(sdl);
    renderer->drawText("\x1F\x00\xFF\x00" "AA\x1D" "AA"s, 0, 0, 0, red, 255);
    Frame const mixed = readBack(sdl);
    int const half = renderer->measureText("AA", 0).width;
    int green = 0, redLeft = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < 2 * half; ++x) {
            uint32_t const p = mixed.at(x, y);
            if (x < half && ((p >> 8) & 0xFF) > 100) ++green;
            if (x < half && ((p >> 16) & 0xFF) > 100) ++redLeft;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(redLeft, 0);
}

// Drawn as text, each letter lands at its pen position at the size of its
// advance and the line: the same pixels as the glyph's bitmap, letter by letter.
TEST_F(RendererTextTest, TextShowsEachGlyphsBitmapAtItsAdvance) {
    renderer->loadFont("");
    Font& font = *renderer->getFont();
    int const line = renderer->getFontHeight(0);
    std::string const text = "log";
    int x = 10;
    clear(sdl);
    renderer->drawText(text, x, 20, 0, {255, 255, 255}, 255);
    Frame const frame = readBack(sdl);
    for (char letter : text) {
        int w = 0, h = 0;
        SDL_QueryTexture(font.glyphTexture(sdl, uint32_t(letter)), nullptr, nullptr, &w, &h);
        ASSERT_EQ(h, line) << "a glyph's texture is one line high, so it is drawn unscaled";
        auto const& glyph = *font.getGlyph(uint32_t(letter));
        EXPECT_EQ(glyphInkMismatches(frame, glyph, x, 20, line), 0) << letter;
        x += glyph.advance;
    }
    EXPECT_EQ(x - 10, renderer->measureText(text, 0).width);
    EXPECT_EQ(frame.litPixels({x, 0, 800 - x, 600}), 0) << "nothing right of the last advance";
}

TEST_F(RendererTextTest, SizeClassesAndWrappingFollowTheFont) {
    renderer->loadFont("");
    int const lineSkip = renderer->getFont()->getLineSkip();
    EXPECT_EQ(renderer->getFontHeight(0), lineSkip);
    EXPECT_EQ(renderer->getFontHeight(2), lineSkip / 2);
    EXPECT_EQ(renderer->getFontHeight(6), static_cast<int>(static_cast<float>(lineSkip) * (4.0f / 3.0f)));
    EXPECT_EQ(renderer->measureText("", 0).height, 0);
    EXPECT_EQ(renderer->measureText("\n", 0).height, 2 * lineSkip);

    std::string const sentence = "The quick brown fox jumps over the lazy dog";
    std::string const wrapped = renderer->wrapText(sentence, 0, 200);
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    TextSize const box = renderer->measureText(sentence, 0, 200);
    EXPECT_LE(box.width, 200);
    EXPECT_GT(box.height, lineSkip);
    int w = 0, h = 0;
    EXPECT_EQ(renderer->getTextSize(sentence, &w, &h, 0, 200), box.height);
    EXPECT_EQ(w, box.width);
}

TEST_F(RendererTextTest, ALanguageFolderChoosesItsOwnFontInSortedOrder) {
    TempDir dir;
    auto const folder = dir / "languages" / "testish";
    std::filesystem::create_directories(folder / "sub.ttf");  // a folder named like a font is skipped
    std::filesystem::copy_file(fontFile("OpenSans-ExtraBold.ttf"), folder / "b.ttf");
    std::filesystem::copy_file(fontFile("OpenSans-Light.ttf"), folder / "a.ttf");
    renderer->loadFont("");
    int const builtInWidth = renderer->measureText("Wide words", 0).width;

    LogCapture log;
    renderer->loadFont(folder.string());
    EXPECT_TRUE(log.contains(LogLevel::INFO, fmt::format("Loading font {} for language: '{}'",
                                                         (folder / "a.ttf").string(), folder.string())));
    int const lightWidth = renderer->measureText("Wide words", 0).width;
    EXPECT_NE(lightWidth, builtInWidth) << "the language's font is in use";

    clear(sdl);
    renderer->drawText("Wide words", 0, 0, 0, {255, 255, 255}, 255);
    EXPECT_GT(readBack(sdl).litPixels({0, 0, lightWidth, 40}), 50) << "and it draws";
}

TEST_F(RendererTextTest, FallsBackToTheBuiltInFont) {
    TempDir dir;
    auto const noFont = dir / "languages" / "nofont";
    auto const badFont = dir / "languages" / "badfont";
    std::filesystem::create_directories(noFont);
    vorrak::testing::writeFile(noFont / "language.txt", "[A]: \"a\"\n");
    vorrak::testing::writeFile(badFont / "font.ttf", "not a font");
    renderer->loadFont("");
    int const builtInWidth = renderer->measureText("Wide words", 0).width;

    for (auto const& folder : {noFont, badFont, dir / "languages" / "missing"}) {
        renderer->loadFont(folder.string());
        ASSERT_NE(renderer->getFont(), nullptr) << folder;
        EXPECT_EQ(renderer->measureText("Wide words", 0).width, builtInWidth) << folder;
    }
    LogCapture log;
    renderer->loadFont((dir / "languages" / "missing").string());
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Language folder does not exist: " +
                                                  (std::filesystem::path("languages") / dir.path() / "languages" / "missing").string()));
    LogCapture quiet;
    renderer->loadFont("");
    EXPECT_TRUE(quiet.lines().empty()) << "an empty name uses the built-in font without a word";
}

TEST_F(RendererTextTest, InlineIconsDrawAtFullOpacity) {
    using namespace std::string_literals;
    TempDir dir;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 255, 0, 0, 255));
    auto const path = dir / "icon.png";
    ASSERT_EQ(savePNG(picture, path.string()), 0);
    SDL_FreeSurface(picture);
    uint32_t const id = ResourceManager::getTextureID(path);
    std::string const icon = ResourceManager::getTexture(id)->toTextCode();

    renderer->loadFont("");
    int const line = renderer->getFontHeight(0);
    // A text of one icon measures 0 wide and one line high.
    EXPECT_EQ(renderer->measureText(icon, 0).width, 0);
    EXPECT_EQ(renderer->measureText(icon, 0).height, line);

    // Drawn with a blue text colour and alpha 0, the icon is still full red.
    clear(sdl);
    renderer->drawText(icon + "A", 30, 40, 0, {0, 0, 255}, 0);
    Frame const frame = readBack(sdl);
    EXPECT_EQ(frame.at(30 + line / 2, 40 + line / 2), 0xFFFF0000u);
    EXPECT_EQ(frame.at(30 + line - 1, 40 + line - 1), 0xFFFF0000u) << "a square of the line height";
    EXPECT_EQ(frame.litPixels({30 + line, 40, 40, line}), 0) << "the letter at alpha 0 is invisible";

    // An unregistered id takes its room and draws nothing.
    clear(sdl);
    renderer->drawText("\x1E\xFF\xFF\x00\x00"s, 30, 40, 0, {255, 255, 255}, 255);
    EXPECT_EQ(readBack(sdl).litPixels({0, 0, 800, 600}), 0);
    ResourceManager::cleanUp();
}
