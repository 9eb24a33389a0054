// Kept pictures of pieces drawn over the frame: they look as the pieces drawn
// directly (translucent fills, soft-edged and tinted sprites, text, a turned
// sprite, over a busy background), a piece is drawn again only when one of its
// draws changed, and taking a fingerprint draws nothing.
#include "graphics/cached_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"

namespace vorrak::testing {
namespace {

using vorrak::graphics::CachedLayer;
using vorrak::graphics::Colour;

constexpr int layerWidth = 800;
constexpr int layerHeight = 600;

class HudCachedLayer : public GraphicsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initFreeType()); }
    static void TearDownTestSuite() { shutdownFreeType(); }
    void SetUp() override {
        GraphicsTest::SetUp();
        // A soft round badge with every alpha from its rim to its middle.
        writeImage("graphics/badge.png", 24, 24, [](int x, int y) {
            int const d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
            return Pixel{40 + x * 8, 220 - y * 6, 90 + x * y % 120, d >= 144 ? 0 : 255 - d * 255 / 144};
        });
        Renderer& r = makeRenderer(layerWidth, layerHeight);
        r.loadFont("");
        ASSERT_NE(r.getFont(), nullptr);
        badge = ResourceManager::getTexture(ResourceManager::getTextureID("badge.png"));
    }

    // The busy background the pieces are drawn over: stripes of every colour.
    void background() {
        for (int y = 0; y < layerHeight; y += 6)
            renderer->fillRect(SDL_Rect{0, y, layerWidth, 6}, uint8_t(y * 7), uint8_t(255 - y / 3), uint8_t(y * 3 + 40),
                               255);
    }

    std::vector<uint32_t> readFrame() {
        std::vector<uint32_t> pixels(size_t(layerWidth) * layerHeight);
        SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             layerWidth * 4);
        return pixels;
    }

    // One frame: the background, then the pieces, with the layer or without.
    std::vector<uint32_t> frame(CachedLayer* layer) {
        renderer->beginFrame();
        background();
        auto const draw = [&](Renderer& r, size_t i) { pieces[i](r); };
        if (layer) {
            layer->draw(*renderer, pieces.size(), draw);
        } else {
            for (size_t i = 0; i < pieces.size(); ++i) draw(*renderer, i);
        }
        auto pixels = readFrame();
        renderer->endFrame();
        return pixels;
    }

    // The largest difference of a channel between two frames.
    static int largestDifference(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b) {
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        return largest;
    }

    Texture* badge = nullptr;
    Colour tint{255, 200, 120};
    std::vector<std::function<void(Renderer&)>> pieces = {
        [](Renderer& r) {
            // A translucent panel of an odd width with a lighter inner panel.
            r.fillRect(SDL_Rect{13, 400, 441, 129}, 20, 20, 20, 128);
            r.fillRectF(21.5f, 408.5f, 425.0f, 113.0f, Colour(20, 20, 20), 128);
        },
        [this](Renderer& r) {
            for (int i = 0; i < 9; ++i)
                r.drawTexture(badge, float(30 + i * 37), float(420 + (i % 3) * 20), float(24 + i * 3),
                              float(24 + i * 3), i % 2 ? tint : Colour(255, 255, 255), uint8_t(255 - i * 20), 0.0f);
        },
        [](Renderer& r) {
            r.drawText("Kept pictures look as drawn: 0123456789 ,.;!?", 40, 470, 2, Colour(255, 64, 64), 255);
            r.drawTextCentered("Centred and faded", 400, 40, 0, Colour(200, 255, 200), 150);
        },
        [this](Renderer& r) { r.drawTexture(badge, 600.0f, 200.0f, 70.0f, 50.0f, tint, 230, 33.0f); },
        [](Renderer& r) {
            // An opaque plate (its long runs are copied) between translucent
            // edges on its rows, and short opaque runs inside translucent ones.
            r.fillRect(SDL_Rect{480, 300, 120, 40}, 30, 160, 90, 255);
            r.fillRect(SDL_Rect{462, 310, 20, 20}, 200, 40, 40, 100);
            r.fillRect(SDL_Rect{598, 305, 30, 20}, 200, 200, 40, 100);
            for (int i = 0; i < 6; ++i) r.fillRect(SDL_Rect{470 + i * 25, 350, 5 + i * 3, 6}, 250, 250, 250, 255);
            r.fillRect(SDL_Rect{460, 352, 180, 8}, 40, 40, 200, 90);
        },
        [](Renderer&) {},  // a piece that draws nothing
    };
};

// Waiting for steady pieces: the first frame draws every piece directly (no
// picture made), the second makes the pictures of those that drew the same,
// and a piece that changes every frame is drawn directly every time. Each
// frame looks as drawn without the layer.
TEST_F(HudCachedLayer, AWaitingLayerMakesPicturesOnlyOfPiecesThatStoodStill) {
    frame(nullptr);  // loads the pictures and glyphs
    auto const direct = frame(nullptr);
    CachedLayer layer;
    layer.setSteadyPiecesOnly(true);
    auto const first = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), 0u) << "the first frame makes no picture";
    EXPECT_LE(largestDifference(first, direct), 3);
    auto const second = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), pieces.size()) << "each piece that drew the same";
    EXPECT_LE(largestDifference(second, direct), 3);
    auto const third = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), pieces.size()) << "nothing changed";
    EXPECT_EQ(third, second);

    // A piece that moves every frame, between two kept ones: drawn directly in
    // its place in the order, never made into a picture.
    int shift = 0;
    pieces.insert(pieces.begin() + 1, [&shift](Renderer& r) {
        r.fillRect(SDL_Rect{20 + shift, 410, 300, 60}, 250, 120, 30, 160);
    });
    for (int step = 0; step < 3; ++step) {
        shift = 7 * step;
        uint64_t const before = layer.getRedrawCount();
        auto const kept = frame(&layer);
        auto const fresh = frame(nullptr);
        EXPECT_LE(largestDifference(kept, fresh), 3) << step;
        // The pieces after the inserted one moved up a place: each is new in
        // its place once, and made the frame after.
        EXPECT_EQ(layer.getRedrawCount() - before, step == 1 ? pieces.size() - 2 : 0u) << step;
    }
}

TEST_F(HudCachedLayer, KeptPiecesLookAsDrawnDirectlyAndAreNotDrawnAgainUnchanged) {
    renderer->beginFrame();
    ASSERT_NE(renderer->getWindowPicture(), nullptr) << "the software renderer draws into the window's picture";
    renderer->endFrame();
    frame(nullptr);  // loads the pictures and glyphs
    auto const direct = frame(nullptr);
    CachedLayer layer;
    auto const first = frame(&layer);
    uint64_t const drawn = layer.getRedrawCount();
    EXPECT_EQ(drawn, pieces.size());
    auto const kept = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), drawn) << "nothing changed";
    EXPECT_LE(largestDifference(first, direct), 3);
    EXPECT_LE(largestDifference(kept, direct), 3);
    EXPECT_EQ(kept, first);
    // The pieces did draw: the layer is not simply the background.
    pieces.clear();
    EXPECT_GT(largestDifference(frame(nullptr), direct), 50);
}

// A frame that keeps the one before and repaints only some rectangles puts
// the kept pictures into those rectangles only: the rest already shows them,
// and blending them there again would darken every translucent pixel.
TEST_F(HudCachedLayer, AClippedDrawPutsThePicturesIntoTheRepaintedPartsOnly) {
    CachedLayer layer;
    frame(&layer);
    // Two parts whose edges cut through the opaque plate, the translucent
    // panel, the badges and the text.
    std::vector<SDL_Rect> const parts{{500, 290, 100, 80}, {40, 430, 128, 64}};
    auto const repaint = [&] {
        for (SDL_Rect const& part : parts) renderer->fillRect(part, 200, 120, 30, 255);
    };
    uint64_t const before = renderer->getFrameNumber();
    renderer->beginFrame();
    ASSERT_TRUE(renderer->keepPreviousFrame(before));
    repaint();
    layer.clipNextDraw(parts);
    layer.draw(*renderer, pieces.size(), [&](Renderer& r, size_t i) { pieces[i](r); });
    auto const clipped = readFrame();
    renderer->endFrame();
    // The same picture drawn whole: the background, the new parts, all of the pictures.
    renderer->beginFrame();
    background();
    repaint();
    layer.draw(*renderer, pieces.size(), [&](Renderer& r, size_t i) { pieces[i](r); });
    auto const whole = readFrame();
    renderer->endFrame();
    EXPECT_EQ(clipped, whole);
}

TEST_F(HudCachedLayer, OnlyAChangedPieceIsDrawnAgain) {
    CachedLayer layer;
    frame(&layer);
    uint64_t const drawn = layer.getRedrawCount();
    tint = Colour(90, 255, 255);  // pieces 1 and 3 draw in it
    auto const kept = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), drawn + 2);
    EXPECT_LE(largestDifference(kept, frame(nullptr)), 3);
    layer.forget();
    frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), drawn + 2 + pieces.size());
}

// Pictures reloaded from their files (a change of the picture quality) may
// look different under the same names: every piece is drawn again, and the
// frame shows the new pictures.
TEST_F(HudCachedLayer, ReloadedPicturesDrawEveryPieceAgain) {
    CachedLayer layer;
    frame(&layer);
    uint64_t const drawn = layer.getRedrawCount();
    writeImage("graphics/badge.png", 24, 24, [](int x, int) { return Pixel{250, 250 - x * 5, 20, 255}; });
    renderer->setReloadTextures();
    auto const kept = frame(&layer);
    EXPECT_EQ(layer.getRedrawCount(), drawn + pieces.size());
    EXPECT_LE(largestDifference(kept, frame(nullptr)), 3);
}

TEST_F(HudCachedLayer, AFingerprintDrawsNothingAndAnswersAsTheDraw) {
    renderer->beginFrame();
    background();
    auto const before = readFrame();
    DrawFingerprint print;
    renderer->beginFingerprint(print);
    for (auto const& piece : pieces) piece(*renderer);
    renderer->endFingerprint();
    // Every piece lies inside the bounds reported: from the panel's left edge
    // and the centred text's top to the turned badge's right and the panel's bottom.
    EXPECT_LE(print.bounds.x, 13);
    EXPECT_LE(print.bounds.y, 40 - renderer->measureText("Centred and faded", 0).height / 2);
    EXPECT_GE(print.bounds.x + print.bounds.w, 600 + 70);
    EXPECT_GE(print.bounds.y + print.bounds.h, 400 + 129);
    DrawFingerprint text;
    renderer->beginFingerprint(text);
    int const height = renderer->drawText("Two\nlines", 10, 10, 2, Colour(255, 255, 255), 255, 300);
    renderer->endFingerprint();
    EXPECT_EQ(height, renderer->measureText("Two\nlines", 2, 300).height);
    EXPECT_NE(text.hash, print.hash);
    EXPECT_EQ(readFrame(), before) << "a fingerprint draws nothing";
    renderer->endFrame();
}

// A screen's stretched picture made ahead on another thread (the death
// screen's over the whole window, the menu's logo inside it) goes into the
// frame with the same bytes as the layer's own drawing of it, at either
// scaling, and spares the layer that drawing; a tinted stretch is drawn.
TEST_F(HudCachedLayer, APictureMadeAheadLooksAsTheStretchTheLayerDraws) {
    // Keyed black, translucent and opaque pixels, every one different.
    writeImage("graphics/screen.png", 80, 66, [](int x, int y) {
        if ((x + y) % 9 == 0) return Pixel{0, 0, 0, 255};
        return Pixel{x * 3, 255 - y * 3, (x * y) % 256, y < 20 ? 40 + x * 2 : 255};
    });
    Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID("screen.png"));
    for (char const* scaling : {"nearest", "best"}) {
        for (SDL_Rect const area : {SDL_Rect{0, 0, layerWidth, layerHeight}, SDL_Rect{37, 20, 528, 200}}) {
            SCOPED_TRACE(std::string(scaling) + " at " + std::to_string(area.w) + "x" + std::to_string(area.h));
            SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, scaling, SDL_HINT_OVERRIDE);
            picture->release();  // its texture is made again with this scaling
            pieces = {[&](Renderer& r) { r.drawTextureRect(picture, area, 255, 255, 255, 255); }};
            CachedLayer drawing;
            auto const drawn = frame(&drawing);
            ASSERT_EQ(drawing.getRedrawCount(), 1u);

            picture->makeKeptPicture(area.w, area.h, Texture::scalingNow());
            ASSERT_NE(picture->getKeptPicture(area.w, area.h), nullptr);
            CachedLayer ahead;
            EXPECT_EQ(frame(&ahead), drawn);
            EXPECT_EQ(ahead.getRedrawCount(), 0u) << "the picture made ahead stands in for the drawing";

            pieces = {[&](Renderer& r) { r.drawTextureRect(picture, area, 255, 200, 255, 255); }};
            CachedLayer tinted;
            frame(&tinted);
            EXPECT_EQ(tinted.getRedrawCount(), 1u) << "a tinted stretch is not the picture made ahead";
        }
    }
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
}

// An opaque picture over the whole window goes in as one block where its rows
// follow one another: the same bytes as the picture drawn directly, with a row
// of translucent pixels, a fully transparent row and an opaque row that ends
// early breaking the block.
TEST_F(HudCachedLayer, AnOpaqueFullWindowPictureGoesInWithTheBytesOfItsDrawing) {
    writeImage("graphics/backdrop.png", layerWidth, layerHeight, [](int x, int y) {
        if (y == 200) return Pixel{x % 256, 90, 30, 128};
        if (y == 300) return Pixel{0, 0, 0, 0};
        if (y == 400 && x >= 700) return Pixel{0, 0, 0, 0};
        return Pixel{(x * 3 + y) % 256, (255 - y) % 256, (x ^ y) % 256 | 1, 255};
    });
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
    Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID("backdrop.png"));
    SDL_Rect const area{0, 0, layerWidth, layerHeight};
    pieces = {[&](Renderer& r) { r.drawTextureRect(picture, area, 255, 255, 255, 255); }};
    auto const drawn = frame(nullptr);
    picture->makeKeptPicture(area.w, area.h, Texture::scalingNow());
    ASSERT_NE(picture->getKeptPicture(area.w, area.h), nullptr);
    CachedLayer ahead;
    auto const shown = frame(&ahead);
    EXPECT_EQ(ahead.getRedrawCount(), 0u);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != shown[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(shown[size_t(300) * layerWidth + 5], shown[size_t(299) * layerWidth + 5]) << "the background shows through";
}

// An opaque picture at the window's left edge but narrower than the window:
// its rows do not follow one another in the frame, so each goes to its own
// row, and the window right of it keeps what was drawn there.
TEST_F(HudCachedLayer, AnOpaquePictureNarrowerThanTheWindowGoesInRowByRow) {
    writeImage("graphics/narrow.png", 500, 300,
               [](int x, int y) { return Pixel{(x * 3 + y) % 256, (255 - y) % 256, (x ^ y) % 256 | 1, 255}; });
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
    Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID("narrow.png"));
    SDL_Rect const area{0, 0, 500, 300};
    pieces = {[&](Renderer& r) { r.drawTextureRect(picture, area, 255, 255, 255, 255); }};
    auto const drawn = frame(nullptr);
    picture->makeKeptPicture(area.w, area.h, Texture::scalingNow());
    ASSERT_NE(picture->getKeptPicture(area.w, area.h), nullptr);
    CachedLayer ahead;
    auto const shown = frame(&ahead);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != shown[i];
    EXPECT_EQ(differing, 0u);
}

// The same picture through a repaint of a few parts: its whole rows go into
// the parts alone, and the frame kept from before stays everywhere else (here
// a band that the repaint does not cover, changed since that frame).
TEST_F(HudCachedLayer, AnOpaqueFullWindowPictureThroughAClippedRepaintGoesIntoTheRepaintedPartsOnly) {
    writeImage("graphics/backdrop.png", layerWidth, layerHeight, [](int x, int y) {
        if (y == 200) return Pixel{x % 256, 90, 30, 128};
        return Pixel{(x * 3 + y) % 256, (255 - y) % 256, (x ^ y) % 256 | 1, 255};
    });
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
    Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID("backdrop.png"));
    SDL_Rect const area{0, 0, layerWidth, layerHeight};
    pieces = {[&](Renderer& r) { r.drawTextureRect(picture, area, 255, 255, 255, 255); }};
    picture->makeKeptPicture(area.w, area.h, Texture::scalingNow());
    ASSERT_NE(picture->getKeptPicture(area.w, area.h), nullptr);
    CachedLayer ahead;
    auto const shown = frame(&ahead);

    // Whole rows of the window, and a part of a few rows.
    std::vector<SDL_Rect> const parts{{0, 100, layerWidth, 90}, {300, 420, 200, 50}};
    SDL_Rect const band{0, 500, layerWidth, 40};
    uint64_t const before = renderer->getFrameNumber();
    renderer->beginFrame();
    ASSERT_TRUE(renderer->keepPreviousFrame(before));
    renderer->fillRect(band, 10, 220, 240, 255);
    for (SDL_Rect const& part : parts) renderer->fillRect(part, 200, 120, 30, 255);
    ahead.clipNextDraw(parts);
    ahead.draw(*renderer, pieces.size(), [&](Renderer& r, size_t i) { pieces[i](r); });
    auto const repainted = readFrame();
    renderer->endFrame();

    size_t differing = 0;
    size_t bandLost = 0;
    for (int y = 0; y < layerHeight; ++y) {
        for (int x = 0; x < layerWidth; ++x) {
            size_t const i = size_t(y) * layerWidth + size_t(x);
            if (y >= band.y && y < band.y + band.h)
                bandLost += repainted[i] != 0xFF0ADCF0u;
            else
                differing += repainted[i] != shown[i];
        }
    }
    EXPECT_EQ(bandLost, 0u) << "the picture went over the band outside the repainted parts";
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace vorrak::testing
