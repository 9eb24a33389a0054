// Reading, measuring, drawing and wrapping texts, with a font in which every
// character is 10 pixels wide and a line is 10 pixels high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text_layout.h"

namespace vorrak::graphics::text {

using namespace std::string_literals;

namespace {

struct Drawn {
    char what;  // 'g' glyph, 'i' icon
    uint32_t code;
    int x, y, size;
    RGB colour;
};

class FixedFont : public TextSink {
public:
    int glyphWidth(uint32_t) override { return 10; }
    void drawGlyph(uint32_t code, int x, int y, int w, int, RGB const& colour) override {
        drawn.push_back({'g', code, x, y, w, colour});
    }
    void drawIcon(uint32_t id, int x, int y, int size) override { drawn.push_back({'i', id, x, y, size, {}}); }
    std::vector<Drawn> drawn;
};

Extent measure(std::string const& text) {
    FixedFont font;
    return layoutText(text, 0, 0, 10, {}, font, true);
}

std::string wrap(std::string const& text, int maxWidth) {
    FixedFont font;
    return wrapText(text, 10, maxWidth, font);
}

}  // namespace

TEST(TextLayout, ReadsElementsAndPacksCharacterCodes) {
    struct Case { std::string text; Element::Kind kind; size_t length; uint32_t code; bool complete; } const cases[] = {
        {"A", Element::Kind::CHARACTER, 1, 0x41, true},
        {"\xC3\xA9", Element::Kind::CHARACTER, 2, 0xA9C3, true},
        {"\xE2\x82\xAC", Element::Kind::CHARACTER, 3, 0xAC82E2, true},
        {"\xF0\x9F\x98\x80", Element::Kind::CHARACTER, 4, 0x80989FF0, true},
        {"\xE2\x82", Element::Kind::CHARACTER, 3, 0x82E2, false},  // missing bytes count as 0
        {"\x85x", Element::Kind::CHARACTER, 2, 0x7885, true},       // a continuation byte leads two bytes
        {" ", Element::Kind::SPACE, 1, 0x20, true},
        {"\n", Element::Kind::LINE_BREAK, 1, 0, true},
        {"\x1D", Element::Kind::RESTORE, 1, 0, true},
        {"\x1F\xFF\x00\x00"s, Element::Kind::COLOUR, 4, 0, true},
        {"\x1F\xFF", Element::Kind::COLOUR, 4, 0, false},
        {"\x1E\x05\x00\x00\x00"s, Element::Kind::ICON, 5, 0, true},
    };
    for (auto const& c : cases) {
        Element const e = readElement(c.text, 0);
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.length, c.length) << c.text;
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.complete, c.complete) << c.text;
    }
}

TEST(TextLayout, SizeClassesScaleAndTruncate) {
    struct Case { int sizeClass; int expected; } const cases[] = {
        {0, 33}, {1, 19}, {2, 16}, {3, 22}, {4, 27}, {5, 35}, {6, 44}, {7, 33}, {-1, 33}};
    for (auto c : cases) EXPECT_EQ(scaleBySize(33, c.sizeClass), c.expected) << "class " << c.sizeClass;
}

TEST(TextLayout, MeasuresOnlyDrawnCharactersAndEveryLine) {
    struct Case { std::string text; Extent expected; } const cases[] = {
        {"", {0, 0}},
        {"\n", {0, 20}},
        {"abc", {30, 10}},
        {" a", {10, 10}},        // a leading space takes no room
        {"ab ", {20, 10}},       // a trailing space does not widen
        {"a b", {30, 10}},
        {"ab\nc", {20, 20}},
        {"\x1E\x01\x00\x00\x00"s, {0, 10}},  // an icon alone measures 0 wide
        {"a\x1E\x01\x00\x00\x00" "b"s, {30, 10}},
        {"ab\x1F\xFF", {20, 10}},
    };
    for (auto const& c : cases) EXPECT_EQ(measure(c.text), c.expected) << c.text;
}

TEST(TextLayout, DrawsGlyphsInTheirColoursAndIconsAtFullSize) {
    FixedFont font;
    RGB const grey{100, 100, 100};
    std::string const text = "\x1F\xFF\x00\x00" "a\x1D" "b \x1E\x05\x00\x00\x00" "c\nd\x1F\x01\x02"s;
    Extent const extent = layoutText(text, 5, 7, 10, grey, font, false);
    ASSERT_EQ(font.drawn.size(), 5u);
    EXPECT_EQ(font.drawn[0].colour, (RGB{255, 0, 0}));   // a: switched to red
    EXPECT_EQ(font.drawn[1].colour, grey);               // b: restored
    EXPECT_EQ(font.drawn[1].x, 15);
    EXPECT_EQ(font.drawn[2].what, 'i');                  // the icon of texture 5, a square of the line height
    EXPECT_EQ(font.drawn[2].code, 5u);
    EXPECT_EQ(font.drawn[2].x, 35);
    EXPECT_EQ(font.drawn[2].size, 10);
    EXPECT_EQ(font.drawn[3].x, 45);                      // c after the icon's room
    EXPECT_EQ(font.drawn[4].y, 17);                      // d on the next line, still in the call's colour
    EXPECT_EQ(font.drawn[4].colour, grey);               // a cut-off colour code changes nothing
    EXPECT_EQ(extent, (Extent{50, 20}));

    FixedFont cut;
    layoutText("a\x1E\x05\x00"s, 0, 0, 10, grey, cut, false);
    EXPECT_EQ(cut.drawn.size(), 1u) << "a cut-off icon code draws no icon";
}

TEST(TextLayout, WrapsBetweenWordsBeforeTheLimit) {
    struct Case { std::string text; int maxWidth; std::string expected; } const cases[] = {
        {"aaa bbb", 60, "aaa\nbbb"},
        {"aaa bbb", 0, "aaa bbb"},
        {"aaa bbb", -5, "aaa bbb"},
        {"ab\ncd", 60, "ab\ncd"},
        // The word that crossed the limit moves whole; the space it left is not
        // counted on its new line.
        {"one two three", 70, "one\ntwo\nthree"},
        // An apostrophe or a comma belongs to its word.
        {"your foe's dodge", 100, "your\nfoe's\ndodge"},
        {"a 1,000 gold", 80, "a\n1,000\ngold"},
        // After a hyphen, a slash or a dash a line may break.
        {"well-known", 80, "well-\nknown"},
        {"in/out", 60, "in/\nout"},
        {"ab\xE2\x80\x94" "cd", 50, "ab\xE2\x80\x94\ncd"},
        // Only a word longer than the line is split, before the character that
        // crossed the limit; accented letters split like any other.
        {"abcdef", 30, "a\nb\nc\nd\ne\nf"},
        {"aaa,bbb", 60, "aaa,\nbbb"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 50, "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
    };
    for (auto const& c : cases) EXPECT_EQ(wrap(c.text, c.maxWidth), c.expected) << c.text;
}

TEST(TextLayout, WrappingNeverBreaksInsideACode) {
    // A text that begins with a colour code and has no break place: the code
    // stays whole in front of the first line.
    std::string const coloured = wrap("\x1F\xFF\x00\x00" "abcdef"s, 30);
    EXPECT_EQ(coloured.substr(0, 4), "\x1F\xFF\x00\x00"s);
    EXPECT_EQ(coloured, "\x1F\xFF\x00\x00" "a\nb\nc\nd\ne\nf"s);

    // An icon whose last id byte is 0x20 is not taken for a space.
    std::string const icon = "aa\x1E\x00\x00\x00\x20" "bbbbbb"s;
    std::string const wrapped = wrap(icon, 40);
    size_t const at = wrapped.find('\x1E');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(wrapped.substr(at, 5), "\x1E\x00\x00\x00\x20"s);
    EXPECT_EQ(wrapped, "aa\n\x1E\x00\x00\x00\x20" "b\nbb\nbb\nb"s);
}

TEST(TextLayout, WrappingRandomTextsOnlyTurnsSpacesIntoBreaksOrAddsBreaks) {
    // Fixed-seed texts of letters, spaces, punctuation, multi-byte characters
    // and codes (whole or cut off): wrapping keeps every other byte in order and
    // never splits a colour or icon code.
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    std::string const pieces[] = {"a", "b", "Z", "7", " ", ",", ".", "\n", "\xC3\xA9", "\xE2\x82\xAC",
                                  "\x1D", "\x1F\x20\x20\x20", "\x1E\x20\x00\x00\x20"s, "\x1F\x0A\x0A\x0A"};
    auto strip = [](std::string s) {
        std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
        return s;
    };
    for (int n = 0; n < 2000; ++n) {
        std::string text;
        int const length = static_cast<int>(next() % 40);
        for (int k = 0; k < length; ++k) text += pieces[next() % std::size(pieces)];
        if (next() % 4 == 0) text += "\x1F\xFF";  // a cut-off code at the end
        int const maxWidth = 10 + static_cast<int>(next() % 80);
        std::string const wrapped = wrap(text, maxWidth);
        ASSERT_EQ(strip(wrapped), strip(text)) << text;
        // Every code element read from the wrapped text is one of the original codes.
        for (size_t pos = 0; pos < wrapped.size();) {
            Element const e = readElement(wrapped, pos);
            if (e.kind == Element::Kind::COLOUR && e.complete) {
                ASSERT_NE(text.find(wrapped.substr(pos, 4)), std::string::npos) << text;
            }
            if (e.kind == Element::Kind::ICON && e.complete) {
                ASSERT_NE(text.find(wrapped.substr(pos, 5)), std::string::npos) << text;
            }
            pos += e.length;
        }
    }
}

}  // namespace vorrak::graphics::text
