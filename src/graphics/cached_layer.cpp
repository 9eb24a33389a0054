#include "graphics/cached_layer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace vorrak::graphics {

void CachedLayer::forget() { pieces.clear(); }

void CachedLayer::draw(Renderer& renderer, size_t count, std::function<void(Renderer&, size_t)> const& drawPiece) {
    std::vector<SDL_Rect> clip;
    bool const clipped = std::exchange(clipSet, false);
    clip.swap(nextClip);
    SDL_Surface* picture = renderer.getWindowPicture();
    if (!picture) {
        for (size_t i = 0; i < count; ++i) drawPiece(renderer, i);
        return;
    }
    pieces.resize(count);
    bool const waitForSteady = steadyOnly && !clipped;
    std::vector<size_t> changed;
    std::vector<bool> direct(count, false);
    for (size_t i = 0; i < count; ++i) {
        DrawFingerprint print;
        renderer.beginFingerprint(print);
        drawPiece(renderer, i);
        renderer.endFingerprint();
        Piece& piece = pieces[i];
        bool const same = piece.hash == print.hash && SDL_RectEquals(&piece.bounds, &print.bounds);
        if (piece.valid && same) continue;
        bool const steady = same && piece.seen;
        piece.valid = false;
        piece.seen = false;
        piece.hash = print.hash;
        piece.bounds = print.bounds;
        if (auto ahead = madeAhead(renderer, print)) {
            piece.picture = std::move(ahead);
            piece.valid = true;
            continue;
        }
        if (waitForSteady && !steady) {
            piece.seen = true;
            direct[i] = true;
            continue;
        }
        changed.push_back(i);
    }
    if (!changed.empty() && !redrawPieces(renderer, changed, drawPiece)) {
        // No off-screen picture to be had: this frame draws them all directly.
        pieces.clear();
        for (size_t i = 0; i < count; ++i) drawPiece(renderer, i);
        return;
    }
    if (!putPieces(renderer, direct, clipped ? &clip : nullptr, drawPiece)) {
        pieces.clear();
        for (size_t i = 0; i < count; ++i) drawPiece(renderer, i);
    }
}

bool CachedLayer::putPieces(Renderer& renderer, std::vector<bool> const& direct, std::vector<SDL_Rect> const* clip,
                            std::function<void(Renderer&, size_t)> const& drawPiece) {
    size_t i = 0;
    while (i < pieces.size()) {
        if (direct[i]) {
            drawPiece(renderer, i++);
            continue;
        }
        // What SDL has queued (redraws, pieces drawn directly) lands before the direct writes.
        SDL_Surface* picture = renderer.getWindowPicture();
        if (!picture || (SDL_MUSTLOCK(picture) && SDL_LockSurface(picture) != 0)) {
            // Only before anything was put: a later piece would cover what came first.
            if (i == 0) return false;
            for (; i < pieces.size(); ++i) drawPiece(renderer, i);
            return true;
        }
        for (; i < pieces.size() && !direct[i]; ++i) blend(pieces[i], *picture, clip);
        if (SDL_MUSTLOCK(picture)) SDL_UnlockSurface(picture);
    }
    return true;
}

std::shared_ptr<KeptPicture> CachedLayer::madeAhead(Renderer& renderer, DrawFingerprint const& print) {
    Texture* const stretched = print.stretched;
    SDL_Rect const& area = print.stretchedArea;
    // The picture covers the bounds exactly only when it lies wholly on the screen.
    if (!stretched || !SDL_RectEquals(&area, &print.bounds)) return nullptr;
    auto picture = stretched->getKeptPicture(area.w, area.h);
    if (!picture) return nullptr;
    // Nothing else drawn: the piece's print is that of the one stretch.
    DrawFingerprint alone;
    renderer.beginFingerprint(alone);
    renderer.drawTextureRect(stretched, area, 255, 255, 255, 255);
    renderer.endFingerprint();
    if (!(alone == print)) return nullptr;
    return std::const_pointer_cast<KeptPicture>(picture);
}

bool CachedLayer::redrawPieces(Renderer& renderer, std::vector<size_t> const& changed,
                               std::function<void(Renderer&, size_t)> const& drawPiece) {
    SDL_Texture* scratch = renderer.getScratchTarget();
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    if (!scratch || SDL_SetRenderTarget(sdl, scratch) != 0) return false;
    bool read = true;
    for (size_t i : changed) {
        Piece& piece = pieces[i];
        ++redraws;
        // Its own picture is reused; one made ahead is shared and stays as it is.
        if (!piece.picture || piece.picture.use_count() > 1) piece.picture = std::make_shared<KeptPicture>();
        KeptPicture& picture = *piece.picture;
        picture.width = piece.bounds.w;
        picture.height = piece.bounds.h;
        picture.pixels.assign(size_t(piece.bounds.w) * size_t(piece.bounds.h), 0);
        picture.spans.clear();
        if (SDL_RectEmpty(&piece.bounds)) {
            piece.valid = true;
            continue;
        }
        // Drawn over transparent black, SDL's blending leaves premultiplied colours.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderFillRect(sdl, &piece.bounds);
        drawPiece(renderer, i);
        if (SDL_RenderReadPixels(sdl, &piece.bounds, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(),
                                 piece.bounds.w * 4) != 0) {
            read = false;
            break;
        }
        picture.findSpans();
        piece.valid = true;
    }
    SDL_SetRenderTarget(sdl, nullptr);
    return read;
}

namespace {

// Premultiplied "over" of one pixel: source + destination * (1 - alpha), each
// channel divided by 255 with rounding and kept within a byte.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t const keep = 255 - (s >> 24);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t t = ((d >> shift) & 0xFFu) * keep + 128u;
        t = ((t + (t >> 8)) >> 8) + ((s >> shift) & 0xFFu);
        out |= (t > 255u ? 255u : t) << shift;
    }
    return out;
}

// The same for two pixels widened to 16-bit lanes: the same rounding, so
// either path gives the same bytes.
inline __m128i overHalf(__m128i s, __m128i d) {
    // Each pixel's alpha into all four of its lanes.
    __m128i a = _mm_shufflelo_epi16(s, 0xFF);
    a = _mm_shufflehi_epi16(a, 0xFF);
    __m128i const keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return t;
}

void blendSpan(uint32_t* to, uint32_t const* from, int length) {
    int k = 0;
    __m128i const zero = _mm_setzero_si128();
    __m128i const opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; k + 4 <= length; k += 4) {
        __m128i const s = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from + k));
        __m128i const d = _mm_loadu_si128(reinterpret_cast<__m128i const*>(to + k));
        __m128i const low = overHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i const high = overHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i const kept = _mm_packus_epi16(low, high);
        __m128i const out = _mm_or_si128(_mm_adds_epu8(s, kept), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), out);
    }
    for (; k < length; ++k) to[k] = over(from[k], to[k]);
}

}  // namespace

void CachedLayer::blend(Piece const& piece, SDL_Surface& target, std::vector<SDL_Rect> const* clip) {
    if (!piece.picture) return;
    using Span = KeptPicture::Span;
    KeptPicture const& picture = *piece.picture;
    auto* base = static_cast<uint8_t*>(target.pixels);
    int const w = piece.bounds.w;
    auto put = [&](Span const& span, int from, int to) {
        uint32_t const* source = picture.pixels.data() + size_t(span.y) * size_t(w) + size_t(from);
        auto* destination = reinterpret_cast<uint32_t*>(base + size_t(piece.bounds.y + span.y) * size_t(target.pitch)) +
                            piece.bounds.x + from;
        if (span.opaque)
            std::memcpy(destination, source, size_t(to - from) * 4);
        else
            blendSpan(destination, source, to - from);
    };
    // Whole opaque rows that lie one after another in both pictures (a
    // full-screen picture) are copied as one block: a copy that large is made
    // without reading the frame's old bytes first, which a row at a time does.
    bool const rowsJoin = !clip && piece.bounds.x == 0 && size_t(target.pitch) == size_t(w) * 4;
    auto const wholeRow = [w](Span const& span) { return span.opaque && span.x == 0 && span.length == w; };
    auto const& spans = picture.spans;
    for (size_t i = 0; i < spans.size(); ++i) {
        Span const& span = spans[i];
        if (rowsJoin && wholeRow(span)) {
            size_t last = i;
            while (last + 1 < spans.size() && wholeRow(spans[last + 1]) && spans[last + 1].y == spans[last].y + 1) ++last;
            if (last > i) {
                std::memcpy(base + size_t(piece.bounds.y + span.y) * size_t(target.pitch),
                            picture.pixels.data() + size_t(span.y) * size_t(w),
                            (last - i + 1) * size_t(w) * 4);
                i = last;
                continue;
            }
        }
        if (!clip) {
            put(span, span.x, span.x + span.length);
            continue;
        }
        // The parts of the span inside each rectangle (in the piece's own coordinates).
        int const y = piece.bounds.y + span.y;
        for (SDL_Rect const& part : *clip) {
            if (y < part.y || y >= part.y + part.h) continue;
            int const from = std::max(span.x, part.x - piece.bounds.x);
            int const to = std::min(span.x + span.length, part.x + part.w - piece.bounds.x);
            if (from < to) put(span, from, to);
        }
    }
}

}  // namespace vorrak::graphics
