// The renderer's text operations: drawing, measuring and wrapping texts with the
// current font, and choosing the font of a language.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/text_layout.h"
#include "graphics/texture.h"

namespace textLayout = vorrak::graphics::text;

namespace {

// Feeds the layout loop with the current font's advances at one size class and
// draws its glyphs and icons on the SDL renderer.
class FontSink final : public textLayout::TextSink {
public:
    // With reach null the sink draws; otherwise it only gathers glyph rectangles there. The caller
    // owns reach, starts it empty and keeps it alive as long as the sink.
    FontSink(Renderer& owner, SDL_Renderer* sdl, Font* font, FontSize size, uint8_t alpha, SDL_Rect* reach = nullptr)
        : owner(owner), sdl(sdl), font(font), size(size), alpha(alpha), reach(reach) {}

    // Without a font each glyph is 0 wide, so layout still runs and counts its lines.
    int glyphWidth(uint32_t code) override { return font ? textLayout::scaleBySize(font->getAdvance(code), size) : 0; }

    void drawGlyph(uint32_t code, int x, int y, int w, int h, textLayout::RGB const& colour) override {
        if (!font || w <= 0 || h <= 0) return;
        if (reach) {
            // Taking a fingerprint: only where the glyph would land.
            SDL_Rect const glyph{x, y, w, h};
            // The first glyph replaces the empty rectangle and later ones extend it: 8x16 glyphs
            // at (10,20) and (18,20) give (10,20) with size 16x16.
            if (SDL_RectEmpty(reach))
                *reach = glyph;
            else
                SDL_UnionRect(reach, &glyph, reach);
            return;
        }
        if (!sdl) return;
        SDL_Texture* texture = font->glyphTexture(sdl, code);
        if (!texture) return;
        // Colour and alpha stay set on an SDL texture after a copy, so they are set again for each
        // glyph.
        SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_Rect const destination{x, y, w, h};
        // The copy stretches the glyph to w by h, which is where the size class takes effect.
        SDL_RenderCopy(sdl, texture, nullptr, &destination);
    }

    void drawIcon(uint32_t textureId, int x, int y, int side) override {
        // Icons show at full opacity and untinted, whatever the text's colour and alpha.
        Texture* texture = ResourceManager::getTexture(textureId);
        // A missing icon leaves a gap: the layout moves the pen on by a line height all the same.
        if (!texture) return;
        SDL_Rect const destination{x, y, side, side};
        owner.drawTextureRect(texture, &destination, 255, 255, 255, 255);
    }

private:
    Renderer& owner;
    SDL_Renderer* sdl;
    Font* font;
    FontSize size;
    uint8_t alpha;
    SDL_Rect* reach;
};

// Colour codes in a text switch only RGB; alpha goes to the sink separately and holds for the
// whole text.
textLayout::RGB toRGB(vorrak::graphics::Colour const& c) { return {c.r, c.g, c.b}; }

}  // namespace

SDL_Texture* Font::glyphTexture(Renderer& renderer, uint32_t code) {
    return glyphTexture(renderer.getSDLRenderer(), code);
}

// Gives the advance and line skip, not the glyph's inked box. Scaling truncates: an advance of 9
// in size class 2 (factor 0.5) gives 4.
TextSize Renderer::getGlyphSize(FontSize size, uint32_t code) {
    if (!font) return {};
    return {textLayout::scaleBySize(font->getAdvance(code), size), textLayout::scaleBySize(font->getLineSkip(), size)};
}

// The height comes from the line skip, so any character would do. Layout uses it as line height
// and as the side of icons.
int Renderer::getFontHeight(FontSize size) { return getGlyphSize(size, ' ').height; }

// Measuring, fingerprinting and drawing run the same layoutText, so all three return the same
// extent for the same text, font and size.
TextSize Renderer::renderText(bool measureOnly, std::string const& text, int x, int y, FontSize size,
                              vorrak::graphics::Colour const& colour, uint8_t alpha) {
    if (!measureOnly && fingerprint) {
        // The text, where and how it is drawn, and the glyphs' rectangles (the
        // icons fold themselves in through drawTextureRect).
        fold(6);
        fold(reinterpret_cast<uintptr_t>(font));
        for (int v : {x, y, size}) fold(uint32_t(v));
        // Red takes the lowest byte and alpha the highest: pure red at alpha 128 folds as
        // 0x800000FF.
        fold(colour.r | colour.g << 8 | colour.b << 16 | uint32_t(alpha) << 24);
        // The length tells a short text from one that really ends in zero bytes, since the last
        // word below is padded with zeros.
        fold(text.size());
        for (size_t i = 0; i < text.size(); i += 8) {
            uint64_t word = 0;
            // Copies at most what is left: 11 bytes fold as one word of 8 and one of 3 plus
            // padding.
            std::memcpy(&word, text.data() + i, std::min<size_t>(8, text.size() - i));
            fold(word);
        }
        SDL_Rect reach{0, 0, 0, 0};
        FontSink sink(*this, renderer, font, size, alpha, &reach);
        // measureOnly is false here so that the sink's draw calls are made; with reach set, glyphs
        // only report their place.
        auto const extent = textLayout::layoutText(text, x, y, getFontHeight(size), toRGB(colour), sink, false);
        // Takes corners, not a size: (10,20) sized 16x16 becomes 10, 20, 26, 36. A text without
        // visible glyphs leaves reach empty and widens nothing.
        if (!SDL_RectEmpty(&reach)) widen(reach.x, reach.y, reach.x + reach.w, reach.y + reach.h);
        return {extent.width, extent.height};
    }
    // Both calls must come before the first glyph. Measuring draws nothing, so it leaves the tiles
    // and the clear as they are.
    if (!measureOnly) {
        endTiles();  // glyphs are drawn by SDL, over everything so far
        settleClear();
    }
    FontSink sink(*this, renderer, font, size, alpha);
    auto const extent = textLayout::layoutText(text, x, y, getFontHeight(size), toRGB(colour), sink, measureOnly);
    return {extent.width, extent.height};
}

std::string Renderer::wrapText(std::string text, FontSize size, int maxWidth) {
    // Wrapping asks the sink only for widths, so the alpha has no effect. The size must be the one
    // later used for drawing, or the breaks won't fit.
    FontSink sink(*this, renderer, font, size, 255);
    return textLayout::wrapText(std::move(text), getFontHeight(size), maxWidth, sink);
}

int Renderer::drawText(std::string const& text, int x, int y, FontSize size, vorrak::graphics::Colour const& colour,
                       uint8_t alpha, int maxWidth) {
    // A maxWidth of 0 or less means no wrapping. The height returned counts the lines that
    // wrapping added.
    if (maxWidth > 0) return renderText(false, wrapText(text, size, maxWidth), x, y, size, colour, alpha).height;
    return renderText(false, text, x, y, size, colour, alpha).height;
}

int Renderer::drawTextCentered(std::string const& text, int x, int y, FontSize size,
                               vorrak::graphics::Colour const& colour, uint8_t alpha) {
    TextSize const extent = renderText(true, text, 0, 0, size, colour, alpha);
    // The block is centred as a whole, and its lines share one left edge. Halves truncate: a width
    // of 101 around x = 200 starts at 150.
    renderText(false, text, x - extent.width / 2, y - extent.height / 2, size, colour, alpha);
    return extent.height;
}

TextSize Renderer::measureText(std::string const& text, FontSize size, int maxWidth) {
    vorrak::graphics::Colour const white{255, 255, 255};
    if (maxWidth > 0) return renderText(true, wrapText(text, size, maxWidth), 0, 0, size, white, 255);
    return renderText(true, text, 0, 0, size, white, 255);
}

// Either pointer may be null when the caller doesn't need that value; the height is returned in
// any case.
int Renderer::getTextSize(std::string const& text, int* width, int* height, FontSize size, int maxWidth) {
    TextSize const extent = measureText(text, size, maxWidth);
    if (width) *width = extent.width;
    if (height) *height = extent.height;
    return extent.height;
}

void Renderer::loadFont(std::string const& language) {
    // The displaced font waits until the frame drawn with it has been presented.
    ++pictureGeneration;
    // Only one displaced font is held, so each call destroys the one set aside by the call before
    // it.
    if (replacedFont) destroyFont(replacedFont);
    replacedFont = font;
    // Cleared so that the last line can tell whether a language font was opened.
    font = nullptr;

    if (!language.empty()) {
        std::filesystem::path const folder = std::filesystem::path("languages") / language;
        std::error_code error;
        if (std::filesystem::exists(folder, error)) {
            // Entries in sorted order, so the choice does not depend on the file system.
            std::vector<std::filesystem::path> entries;
            // The error_code forms don't throw: a failed open or step ends the loop, and the
            // entries read so far are still used.
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                // A separate code keeps one unreadable entry from ending the loop; such an entry
                // counts as no directory and stays in the list.
                std::error_code typeError;
                if (!it->is_directory(typeError)) entries.push_back(it->path());
            }
            std::sort(entries.begin(), entries.end());
            // The first match in sorted order wins, so a.ttf goes before b.ttf. The comparison is
            // case-sensitive: A.TTF is passed over.
            auto const ttf = std::find_if(entries.begin(), entries.end(),
                                          [](auto const& path) { return path.extension() == ".ttf"; });
            if (ttf != entries.end()) {
                writeLogf(LogLevel::INFO, "Loading font {} for language: '{}'", logExcerpt(ttf->string(), logPathLimit),
                          logExcerpt(language));
                if (SDL_RWops* stream = SDL_RWFromFile(ttf->string().c_str(), "rb"))
                    font = Font::open(stream, true, Font::LIGHT).release();
                else
                    writeLog(LogLevel::WARNING, "Couldn't load font file");
            }
        } else {
            writeLogf(LogLevel::ERROR, "Language folder does not exist: {}", logExcerpt(folder.string(), logPathLimit));
        }
    }
    // An empty language, a missing folder, no .ttf file or a failed open all end here with the
    // built-in font. release() leaves a raw pointer, which this class must hand to destroyFont.
    if (!font) font = Font::openBuiltIn().release();
}
