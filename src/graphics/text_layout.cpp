#include "graphics/text_layout.h"

#include <algorithm>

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

// A line may break after a hyphen, a slash or a dash as well as at a space: the
// words on both sides stay whole. Other punctuation belongs to its word (the
// apostrophe of "foe's", the comma of "1,000").
bool breaksAfter(Element const& e) {
    if (e.kind != Element::Kind::CHARACTER) return false;
    switch (e.code) {
        case '-':
        case '/':
        case 0x9380E2:  // en dash
        case 0x9480E2:  // em dash
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string wrapText(std::string text, int lineHeight, int maxWidth, TextSink& widths) {
    if (maxWidth <= 0) return text;
    int const limit = maxWidth - lineHeight;
    int used = 0;                           // width of the line so far
    size_t breakAt = std::string::npos;     // the line's last break place: a space, or the last byte of a dash
    int afterBreak = 0;                     // width of what follows that place on the line
    for (size_t pos = 0; pos < text.size();) {
        Element const e = readElement(text, pos);
        size_t i = e.last(text.size());
        int w = 0;
        switch (e.kind) {
            case Element::Kind::LINE_BREAK:
                used = 0;
                breakAt = std::string::npos;
                afterBreak = 0;
                break;
            case Element::Kind::RESTORE:
            case Element::Kind::COLOUR:
                break;
            case Element::Kind::SPACE:
                // A space never pushes itself onto the next line: it is where
                // the line breaks when the next word does not fit.
                used += widths.glyphWidth(e.code);
                breakAt = i;
                afterBreak = 0;
                break;
            case Element::Kind::ICON:
                w = lineHeight;
                break;
            case Element::Kind::CHARACTER:
                w = widths.glyphWidth(e.code);
                break;
        }
        if (e.kind == Element::Kind::ICON || e.kind == Element::Kind::CHARACTER) {
            used += w;
            afterBreak += w;
            if (used >= limit) {
                if (breakAt != std::string::npos) {
                    // The word that crossed the limit moves whole to the next line.
                    if (text[breakAt] == ' ') {
                        text[breakAt] = LINE_BREAK;
                    } else {
                        text.insert(text.begin() + static_cast<std::ptrdiff_t>(breakAt + 1), LINE_BREAK);
                        ++i;
                    }
                    used = afterBreak;
                } else if (used > w) {
                    // A word longer than the line: the only break inside a word.
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(e.start), LINE_BREAK);
                    ++i;
                    used = w;
                }
                breakAt = std::string::npos;
                afterBreak = used;
            }
            if (breaksAfter(e)) {
                breakAt = i;
                afterBreak = 0;
            }
        }
        pos = i + 1;
    }
    return text;
}

}  // namespace vorrak::graphics::text
