// How a text is read, measured, drawn and wrapped, apart from any font or
// window: texts are UTF-8 with three codes of our own (0x1F r g b switches the
// colour, 0x1D restores it, 0x1E and a 4-byte texture id draws an icon). The
// renderer feeds these routines with its font's metrics and draws what they say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorrak::graphics::text {

inline constexpr char LINE_BREAK = 0x0A;
inline constexpr char RESTORE_COLOUR = 0x1D;
inline constexpr char ICON_CODE = 0x1E;
inline constexpr char COLOUR_CODE = 0x1F;

// The factor of a text size class 0..6 (any other class draws unscaled), and a
// pixel value scaled by it, computed in float and truncated toward zero.
float sizeFactor(int sizeClass);
int scaleBySize(int value, int sizeClass);

struct Element {
    enum class Kind : uint8_t { LINE_BREAK, RESTORE, ICON, COLOUR, SPACE, CHARACTER };
    Kind kind = Kind::CHARACTER;
    size_t start = 0;
    size_t length = 1;      // as the lead byte says; may run past the end of the text
    uint32_t code = 0;      // a character's bytes packed, first byte lowest; missing bytes 0
    bool complete = true;   // all of the element's bytes lie inside the text
    // Last byte of the element inside the text.
    size_t last(size_t textSize) const {
        size_t end = start + length;
        return (end > textSize ? textSize : end) - 1;
    }
};

// The element that begins at `pos` (pos < text.size()).
Element readElement(std::string_view text, size_t pos);
// The texture id of a complete icon code (lowest byte first).
uint32_t iconId(std::string_view text, Element const& icon);

struct RGB {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(RGB const&) const = default;
};

// What the layout loop asks of a font and a canvas. Widths are already scaled
// to the size class being laid out.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual int glyphWidth(uint32_t code) = 0;
    virtual void drawGlyph(uint32_t /*code*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/, RGB const& /*colour*/) {}
    virtual void drawIcon(uint32_t /*textureId*/, int /*x*/, int /*y*/, int /*size*/) {}
};

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(Extent const&) const = default;
};

// The common loop of drawing and measuring: the pen starts at (x, y); only
// characters drawn with glyphs widen the result; every line counts in the height.
Extent layoutText(std::string_view text, int x, int y, int lineHeight, RGB const& colour, TextSink& sink,
                  bool measureOnly);

// Puts line breaks into `text` so that no line reaches maxWidth - lineHeight.
// Lines break between words: a space becomes the break, or a break goes in
// after a hyphen, slash or dash; only a word longer than a whole line is split,
// before the character that crossed the limit. A break never lands inside a
// colour or icon code.
std::string wrapText(std::string text, int lineHeight, int maxWidth, TextSink& widths);

}  // namespace vorrak::graphics::text
