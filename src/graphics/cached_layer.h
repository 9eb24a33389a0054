// Pictures kept from one frame to the next for a run of pieces that are drawn
// on top of the frame (the widgets of the play screen): each piece is drawn
// through SDL only when what it would draw changed, into a picture of its own
// with premultiplied alpha, and every frame puts the pictures into the window's
// picture in order. Whether a piece changed is told by its draw itself, run for
// a fingerprint (Renderer::beginFingerprint): every texture, rectangle, colour
// and text it would draw. A piece is thus never shown stale, whatever it reads.
//
// A piece that only stretches a picture over its bounds takes the picture's
// kept form when one was made ahead at that size (Texture::getKeptPicture),
// instead of drawing it: the same pixels, without the scaling on this thread.
//
// Only where the frame is drawn straight into the window's picture (the
// software renderer, unscaled); elsewhere the pieces are simply drawn.
// Main thread, inside a frame.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/non_copyable.h"
#include "graphics/kept_picture.h"

class Renderer;
struct DrawFingerprint;

namespace vorrak::graphics {

class CachedLayer : vorrak::NonCopyable {
public:

    // Draws pieces 0 .. count-1 in order; drawPiece(renderer, i) draws piece i
    // as it would without a cache (it is called for the fingerprint every frame
    // and once more when the piece changed, so it must draw the same twice).
    void draw(Renderer& renderer, size_t count, std::function<void(Renderer&, size_t)> const& drawPiece);

    // With `on`, a piece's picture is made only once it drew the same in two
    // frames running: a piece seen for the first time, or changed, is drawn
    // directly in that frame. Making a picture costs about twice drawing the
    // piece, so a screen of many widgets keeps its first frame (and the frames
    // of a widget that changes all the time) as cheap as without the layer,
    // and the frames of it standing idle as cheap as with it. Without a clip
    // only: a clipped draw makes the pictures at once.
    void setSteadyPiecesOnly(bool on) { steadyOnly = on; }

    // How many pieces were drawn through SDL again since the layer was made.
    uint64_t getRedrawCount() const { return redraws; }
    // Drops every kept picture: the next frame draws all pieces again.
    void forget();
    // For the next draw only: the kept pictures go into the frame only inside
    // these rectangles, which must not overlap (a view that repainted only
    // those parts of the picture beneath, the rest still showing the last
    // frame with the pictures on it). Without it (the default) everywhere.
    void clipNextDraw(std::vector<SDL_Rect> parts) { nextClip = std::move(parts); clipSet = true; }

private:
    struct Piece {
        bool valid = false;
        // Drawn directly last frame with this hash and these bounds (steady mode).
        bool seen = false;
        uint64_t hash = 0;
        SDL_Rect bounds{0, 0, 0, 0};
        // bounds.w x bounds.h; shared when it is a picture made ahead (never
        // written then: a redraw makes a picture of its own).
        std::shared_ptr<KeptPicture> picture;
    };

    bool redrawPieces(Renderer& renderer, std::vector<size_t> const& changed,
                      std::function<void(Renderer&, size_t)> const& drawPiece);
    // The picture made ahead for a piece with this fingerprint, when the piece
    // only stretches one picture over its bounds and one was made at that size.
    static std::shared_ptr<KeptPicture> madeAhead(Renderer& renderer, DrawFingerprint const& print);
    static void blend(Piece const& piece, SDL_Surface& target, std::vector<SDL_Rect> const* clip);
    // Puts the pieces into the frame in order: the kept ones blended into the
    // window's picture, those in `direct` drawn through SDL. False when the
    // window's picture could not be had.
    bool putPieces(Renderer& renderer, std::vector<bool> const& direct, std::vector<SDL_Rect> const* clip,
                   std::function<void(Renderer&, size_t)> const& drawPiece);

    std::vector<Piece> pieces;
    std::vector<SDL_Rect> nextClip;
    bool clipSet = false;
    bool steadyOnly = false;
    uint64_t redraws = 0;
};

}  // namespace vorrak::graphics
