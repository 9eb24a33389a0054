#include "graphics/text_layout.h"

#include <algorithm>
#include <cctype>

namespace vorrak::graphics::text {

float sizeFactor(int sizeClass) {
    switch (sizeClass) {
        case 1: return 7.0f / 12.0f;
        case 2: return 0.5f;
        case 3: return 2.0f / 3.0f;
        case 4: return 5.0f / 6.0f;
        case 5: return 13.0f / 12.0f;
        case 6: return 4.0f / 3.0f;
        default: return 1.0f;
    }
}

int scaleBySize(int value, int sizeClass) {
    if (sizeClass <= 0 || sizeClass > 6) return value;
    return static_cast<int>(static_cast<float>(value) * sizeFactor(sizeClass));
}

Element readElement(std::string_view text, size_t pos) {
    Element e;
    e.start = pos;
    auto const lead = static_cast<unsigned char>(text[pos]);
    switch (lead) {
        case 0x0A: e.kind = Element::Kind::LINE_BREAK; break;
        case 0x1D: e.kind = Element::Kind::RESTORE; break;
        case 0x1E: e.kind = Element::Kind::ICON; e.length = 5; break;
        case 0x1F: e.kind = Element::Kind::COLOUR; e.length = 4; break;
        case 0x20: e.kind = Element::Kind::SPACE; break;
        default:
            e.kind = Element::Kind::CHARACTER;
            e.length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            break;
    }
    e.complete = pos + e.length <= text.size();
    if (e.kind == Element::Kind::CHARACTER || e.kind == Element::Kind::SPACE) {
        for (size_t k = 0; k < e.length; ++k) {
            uint32_t byte = pos + k < text.size() ? static_cast<unsigned char>(text[pos + k]) : 0;
            e.code |= byte << (8 * k);
        }
    }
    return e;
}

uint32_t iconId(std::string_view text, Element const& icon) {
    uint32_t id = 0;
    for (size_t k = 0; k < 4; ++k) id |= static_cast<uint32_t>(static_cast<unsigned char>(text[icon.start + 1 + k])) << (8 * k);
    return id;
}

Extent layoutText(std::string_view text, int x, int y, int lineHeight, RGB const& colour, TextSink& sink,
                  bool measureOnly) {
    if (text.empty()) return {};
    int penX = x;
    int penY = y;
    int widest = 0;
    RGB current = colour;
    for (size_t pos = 0; pos < text.size();) {
        Element const e = readElement(text, pos);
        switch (e.kind) {
            case Element::Kind::LINE_BREAK:
                penX = x;
                penY += lineHeight;
                break;
            case Element::Kind::RESTORE:
                current = colour;
                break;
            case Element::Kind::COLOUR:
                if (e.complete)
                    current = RGB{static_cast<uint8_t>(text[pos + 1]), static_cast<uint8_t>(text[pos + 2]),
                                  static_cast<uint8_t>(text[pos + 3])};
                break;
            case Element::Kind::ICON:
                if (!measureOnly && e.complete) sink.drawIcon(iconId(text, e), penX, penY, lineHeight);
                penX += lineHeight;  // a cut-off icon still takes its room
                break;
            case Element::Kind::SPACE:
                if (penX != x) penX += sink.glyphWidth(e.code);
                break;
            case Element::Kind::CHARACTER: {
                int const w = sink.glyphWidth(e.code);
                if (!measureOnly) sink.drawGlyph(e.code, penX, penY, w, lineHeight, current);
                penX += w;
                widest = std::max(widest, penX - x);
                break;
            }
        }
        pos += e.length;
    }
    return {widest, penY - y + lineHeight};
}

namespace {

// The element that holds byte `pos`.
Element elementHolding(std::string_view text, size_t pos) {
    size_t p = 0;
    for (;;) {
        Element e = readElement(text, p);
        if (pos <= e.last(text.size()) || p + e.length >= text.size()) return e;
        p += e.length;
    }
}

}  // namespace

std::string wrapText(std::string text, int lineHeight, int maxWidth, TextSink& widths) {
    if (maxWidth <= 0) return text;
    int remaining = maxWidth;
    size_t breakAt = 0;
    int wordWidth = 0;
    for (size_t pos = 0; pos < text.size();) {
        Element const e = readElement(text, pos);
        size_t i = e.last(text.size());
        switch (e.kind) {
            case Element::Kind::LINE_BREAK:
                remaining = maxWidth;
                wordWidth = 0;
                break;
            case Element::Kind::ICON:
                remaining -= lineHeight;
                break;
            case Element::Kind::RESTORE:
            case Element::Kind::COLOUR:
                break;
            case Element::Kind::SPACE:
            case Element::Kind::CHARACTER: {
                bool const breakPlace = e.length > 1 || !std::isalnum(static_cast<unsigned char>(text[pos]));
                if (breakPlace) {
                    breakAt = i;
                    wordWidth = 0;
                }
                int const w = widths.glyphWidth(e.code);
                remaining -= w;
                wordWidth += w;
                break;
            }
        }
        if (remaining <= lineHeight) {
            // Never break inside a code (a text may begin with one); and only a
            // real space element turns into the break, not a code byte of 0x20.
            Element const at = elementHolding(text, breakAt);
            if (at.kind == Element::Kind::ICON || at.kind == Element::Kind::COLOUR) breakAt = at.last(text.size());
            if (at.kind == Element::Kind::SPACE && at.start == breakAt) {
                text[breakAt] = LINE_BREAK;
            } else {
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(breakAt + 1), LINE_BREAK);
                if (breakAt + 1 <= i) ++i;
            }
            remaining = maxWidth - wordWidth;
            breakAt = i;
            wordWidth = 0;
        }
        pos = i + 1;
    }
    return text;
}

}  // namespace vorrak::graphics::text
