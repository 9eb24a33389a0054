// The renderer: drawing size, camera and view, drawing read back as pixels,
// screenshots and render-to-disk pictures decoded from their files.
#include "graphics/renderer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/thread_pool.h"
#include "game/record_writer.h"
#include "engine/startup.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"

namespace vorrak::testing {
namespace {

class RendererTest : public GraphicsTest {};

TEST_F(RendererTest, DrawingSizeFollowsTheOutputWidth) {
    struct {
        int w, h, expectedW, expectedH;
    } const cases[] = {
        {799, 600, 800, 600}, {640, 480, 800, 600}, {800, 500, 800, 500},
        {1920, 1200, 1920, 1200}, {1921, 900, 1920, 1080}, {2560, 1440, 1920, 1080},
    };
    for (auto const& c : cases) {
        Renderer& r = makeRenderer(c.w, c.h);
        EXPECT_EQ(r.getWidth(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(r.getHeight(), c.expectedH) << c.w << "x" << c.h;
        EXPECT_EQ(gameRenderer, &r);
    }
    renderer.reset();
    EXPECT_EQ(gameRenderer, nullptr);
}

TEST_F(RendererTest, CameraAndView) {
    Renderer& r = makeRenderer(1280, 720);
    r.setCamera(10, 10);
    EXPECT_EQ(r.getCamera(), (Position2D<float>{10.5f, 10.5f}));
    EXPECT_FLOAT_EQ(r.getViewLeft(), 0.5f);
    EXPECT_FLOAT_EQ(r.getViewTop(), 4.875f);
    struct {
        int x, y;
        bool inView;
    } const cases[] = {{0, 10, false}, {20, 10, true}, {10, 16, true}, {21, 10, false}, {10, 17, false}, {1, 5, true}};
    for (auto const& c : cases) EXPECT_EQ(r.isInView(c.x, c.y), c.inView) << c.x << "," << c.y;
    // Both ends of the view count: with 40-pixel tiles and the camera at (16, 9) it spans 0..32 by 0..18.
    r.setTileSize(40);
    r.setCamera(15.5f, 8.5f);
    struct {
        int x, y;
        bool inView;
    } const edges[] = {{0, 0, true}, {32, 18, true}, {-1, 0, false}, {0, -1, false}, {33, 18, false}, {32, 19, false}};
    for (auto const& c : edges) EXPECT_EQ(r.isInView(c.x, c.y), c.inView) << c.x << "," << c.y;

    r.setCamera(10, 10);
    r.setTileSize(32);
    EXPECT_EQ(r.getTileWidth(), 32);
    EXPECT_FLOAT_EQ(r.getViewWidthInTiles(), 40.0f);
    EXPECT_FLOAT_EQ(r.getViewLeft(), -9.5f);
}

TEST_F(RendererTest, TileCursorLandsOnTheTileUnderTheCamera) {
    writeImage("graphics/cursor.png", 32, 32, [](int, int) { return Pixel{255, 255, 255, 255}; });
    Renderer& r = makeRenderer(800, 600);
    r.setCamera(10, 10);  // left 4.25, top 5.8125: tile (10, 10) starts at (368, 268)
    r.beginFrame();
    r.drawTileCursor({10, 10}, {0, 255, 0}, 255);
    EXPECT_EQ(readPixel(r, 368, 268), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(r, 368 + 63, 268 + 63), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(r, 367, 268), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(r, 368 + 64, 268 + 63), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(r, 368, 268 + 64), (Pixel{0, 0, 0, 255}));
    r.endFrame();
}

// The tile cursor is SDL's unturned copy of the cursor picture, soft edges,
// colour and alpha as the turning copy draws them, over what lies below.
TEST_F(RendererTest, TileCursorIsTheTurningCopysPicture) {
    writeImage("graphics/cursor.png", 32, 32, [](int x, int y) {
        return Pixel{40 + x * 6, 250 - y * 7, 90 + (x * y) % 120, (x * 8 + y * 3) % 256};
    });
    Renderer& r = makeRenderer(800, 600);
    SDL_Renderer* sdl = r.getSDLRenderer();
    Texture* cursor = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
    ASSERT_NE(cursor, nullptr);
    r.setCamera(10, 10);  // tile (10, 10) starts at (368, 268)
    struct Case {
        vorrak::graphics::Colour colour;
        uint8_t alpha;
    };
    for (Case c : {Case{{255, 255, 255}, 255}, Case{{0, 255, 0}, 255}, Case{{255, 200, 40}, 128}, Case{{90, 30, 200}, 30}}) {
        auto const frame = [&](bool turning) {
            r.beginFrame();
            r.getDirectDrawingRenderer();  // the frame's own clear first
            SDL_SetRenderDrawColor(sdl, 70, 110, 150, 255);
            SDL_RenderClear(sdl);
            if (turning) {
                SDL_Texture* image = cursor->getSDLTexture();
                SDL_SetTextureAlphaMod(image, c.alpha);
                SDL_SetTextureColorMod(image, c.colour.r, c.colour.g, c.colour.b);
                SDL_FRect const at{368.0f, 268.0f, 64.0f, 64.0f};
                SDL_RenderCopyExF(sdl, image, nullptr, &at, 0.0, nullptr, SDL_FLIP_NONE);
            } else {
                r.drawTileCursor({10, 10}, c.colour, c.alpha);
            }
            std::vector<uint32_t> pixels(800 * 600);
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
            r.endFrame();
            return pixels;
        };
        std::vector<uint32_t> const expected = frame(true), drawn = frame(false);
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            for (int shift : {0, 8, 16})
                differing += std::abs(int(expected[i] >> shift & 255) - int(drawn[i] >> shift & 255)) > 1;
        EXPECT_EQ(differing, 0) << int(c.alpha);
        EXPECT_NE(expected[290 * 800 + 392], 0xff466e96u) << "the cursor is in the picture";
    }
}

// A picture scaled once ahead and copied unscaled gives the pixels of SDL's
// own scaled draw: every size (grown, shrunk, odd), tint and translucency,
// the sprites' keyed-out black, positions between pixels, a draw the clip
// rectangle (on all sides, or on one alone) or the window's edge cuts, through
// both ways of drawing a texture.
TEST_F(RendererTest, AScaledDrawLooksAsSDLScalesItInTheDraw) {
    writeImage("graphics/icon.png", 32, 24, [](int x, int y) {
        if ((x + y) % 7 == 0) return Pixel{0, 0, 0, 255};  // keyed out
        return Pixel{30 + x * 7, 240 - y * 9, 60 + (x * y) % 180, (x * 11 + y * 5) % 256};
    });
    for (char const* quality : {"linear", "best"}) {
        SCOPED_TRACE(quality);
        ResourceManager::releaseAllTextures();  // those of the renderer before
        Renderer& r = makeRenderer(800, 600);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, quality, SDL_HINT_OVERRIDE);
        SDL_Renderer* sdl = r.getSDLRenderer();
        Texture* icon = ResourceManager::getTexture(ResourceManager::getTextureID("icon.png"));
        ASSERT_NE(icon, nullptr);
        struct Case {
            SDL_FRect at;
            vorrak::graphics::Colour colour;
            uint8_t alpha;
            SDL_Rect clip;  // w == 0: none
        };
        Case const cases[] = {
            {{100.0f, 80.0f, 48.0f, 48.0f}, {255, 255, 255}, 255, {}},
            {{10.7f, 20.2f, 20.0f, 37.9f}, {255, 200, 40}, 128, {}},
            {{300.0f, 200.0f, 128.0f, 64.0f}, {90, 30, 200}, 30, {}},
            {{500.5f, 400.5f, 33.0f, 33.0f}, {0, 255, 0}, 255, {}},
            {{780.0f, 590.0f, 48.0f, 48.0f}, {255, 255, 255}, 200, {}},
            {{100.0f, 80.0f, 96.0f, 96.0f}, {255, 255, 255}, 255, {120, 100, 50, 60}},
            // Cut by one edge of the clip rectangle alone: the bottom, the top, the left, the right.
            {{300.0f, 456.0f, 45.0f, 45.0f}, {255, 255, 255}, 255, {100, 100, 600, 400}},
            {{300.0f, 95.0f, 45.0f, 45.0f}, {255, 255, 255}, 255, {100, 100, 600, 400}},
            {{95.0f, 300.0f, 45.0f, 45.0f}, {255, 255, 255}, 255, {100, 100, 600, 400}},
            {{660.0f, 300.0f, 45.0f, 45.0f}, {255, 255, 255}, 255, {100, 100, 600, 400}},
        };
        // The frame without the icon.
        auto const empty = [&] {
            r.beginFrame();
            r.getDirectDrawingRenderer();
            SDL_SetRenderDrawColor(sdl, 70, 110, 150, 255);
            SDL_RenderClear(sdl);
            SDL_SetRenderDrawColor(sdl, 200, 40, 90, 255);
            SDL_Rect const band{0, 100, 800, 60};
            SDL_RenderFillRect(sdl, &band);
            std::vector<uint32_t> pixels(800 * 600);
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
            r.endFrame();
            return pixels;
        };
        size_t shown = 0;
        for (Case const& c : cases) {
            SCOPED_TRACE(int(c.at.w));
            for (bool asRect : {false, true}) {
                auto const frame = [&](bool bySDL) {
                    r.beginFrame();
                    r.getDirectDrawingRenderer();  // the frame's own clear first
                    SDL_SetRenderDrawColor(sdl, 70, 110, 150, 255);
                    SDL_RenderClear(sdl);
                    SDL_SetRenderDrawColor(sdl, 200, 40, 90, 255);
                    SDL_Rect const band{0, 100, 800, 60};
                    SDL_RenderFillRect(sdl, &band);
                    if (c.clip.w > 0) SDL_RenderSetClipRect(sdl, &c.clip);
                    SDL_Rect const whole{int(c.at.x), int(c.at.y), int(c.at.w), int(c.at.h)};
                    if (bySDL) {
                        SDL_Texture* image = icon->getSDLTexture();
                        SDL_SetTextureAlphaMod(image, c.alpha);
                        SDL_SetTextureColorMod(image, c.colour.r, c.colour.g, c.colour.b);
                        if (asRect)
                            SDL_RenderCopy(sdl, image, nullptr, &whole);
                        else
                            SDL_RenderCopyF(sdl, image, nullptr, &c.at);
                    } else if (asRect) {
                        r.drawTextureRect(icon, &whole, c.colour.r, c.colour.g, c.colour.b, c.alpha);
                    } else {
                        r.drawTexture(icon, c.at.x, c.at.y, c.at.w, c.at.h, c.colour, c.alpha, 0.0f);
                    }
                    SDL_RenderSetClipRect(sdl, nullptr);
                    std::vector<uint32_t> pixels(800 * 600);
                    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
                    r.endFrame();
                    return pixels;
                };
                // The first draw at a size is SDL's own; the picture is scaled for the second.
                std::vector<uint32_t> const expected = frame(true), first = frame(false), drawn = frame(false);
                size_t differing = 0;
                for (size_t i = 0; i < expected.size(); ++i) differing += (expected[i] != drawn[i]) + (expected[i] != first[i]);
                EXPECT_EQ(differing, 0u) << (asRect ? "drawn as a rectangle" : "drawn at a place");
                if (!asRect) shown += differing == 0 && expected != empty();
            }
        }
        EXPECT_EQ(shown, std::size(cases)) << "an icon was not in the picture";
        // Each size drawn more than once is kept (the cut draws were left to SDL);
        // a size asked for once is not scaled yet unless asked for at once.
        size_t const kept = icon->getScaledCount();
        EXPECT_NE(icon->getScaledTexture(20, 37, false), nullptr);
        EXPECT_EQ(icon->getScaledCount(), kept);
        EXPECT_EQ(icon->getScaledTexture(50, 50, false), nullptr);
        EXPECT_NE(icon->getScaledTexture(50, 50, false), nullptr);
        EXPECT_NE(icon->getScaledTexture(51, 51, true), nullptr);
    }
    // Nearest scaling is cheap in the draw itself: nothing is scaled ahead.
    ResourceManager::releaseAllTextures();
    makeRenderer(800, 600);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
    EXPECT_EQ(ResourceManager::getTexture(ResourceManager::getTextureID("icon.png"))->getScaledTexture(48, 48, true), nullptr);
    SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

// A texture keeps a few scaled sizes: one asked for beyond them lets go of
// the size used least lately, not of the one made first.
TEST_F(RendererTest, OneScaledSizeTooManyLetsTheLeastRecentlyUsedGo) {
    writeImage("graphics/icon.png", 32, 24, [](int x, int y) { return Pixel{x * 7, y * 9, 90, 255}; });
    ResourceManager::releaseAllTextures();
    makeRenderer(800, 600);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "linear", SDL_HINT_OVERRIDE);
    Texture* icon = ResourceManager::getTexture(ResourceManager::getTextureID("icon.png"));
    ASSERT_NE(icon, nullptr);
    std::vector<SDL_Texture*> made;
    for (int side : {40, 41, 42, 43}) made.push_back(icon->getScaledTexture(side, side, true));
    ASSERT_EQ(std::count(made.begin(), made.end(), nullptr), 0);
    EXPECT_EQ(icon->getScaledCount(), 4u);
    // The first made is used again; the second made is now the least recent.
    EXPECT_EQ(icon->getScaledTexture(40, 40, false), made[0]);
    EXPECT_NE(icon->getScaledTexture(44, 44, true), nullptr);
    EXPECT_EQ(icon->getScaledCount(), 4u);
    EXPECT_EQ(icon->getScaledTexture(40, 40, false), made[0]) << "the first made went, although used lately";
    EXPECT_EQ(icon->getScaledTexture(42, 42, false), made[2]);
    EXPECT_EQ(icon->getScaledTexture(43, 43, false), made[3]);
    EXPECT_EQ(icon->getScaledTexture(41, 41, false), nullptr) << "the least recently used stayed";
    SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

TEST_F(RendererTest, TilesFromSmallTexturesWithLightColours) {
    writeImage("graphics/floor.png", 32, 32, [](int x, int) { return x < 16 ? Pixel{255, 255, 255, 255} : Pixel{100, 100, 100, 255}; });
    Renderer& r = makeRenderer(800, 600);
    Texture* floor = ResourceManager::getTexture(ResourceManager::getTextureID("floor.png"));
    vorrak::graphics::Colour const lights[] = {{255, 255, 255}, {255, 128, 0}, {0, 0, 0}};
    r.beginFrame();
    for (int i = 0; i < 3; ++i) r.drawTexture(floor, static_cast<float>(i * 64), 0, 64, 64, lights[i], 255);
    EXPECT_EQ(readPixel(r, 10, 10), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(r, 50, 10), (Pixel{100, 100, 100, 255}));
    EXPECT_TRUE(near(readPixel(r, 64 + 10, 10), {255, 128, 0, 255})) << readPixel(r, 74, 10);
    EXPECT_TRUE(near(readPixel(r, 64 + 50, 10), {100, 50, 0, 255})) << readPixel(r, 114, 10);
    EXPECT_EQ(readPixel(r, 128 + 10, 10), (Pixel{0, 0, 0, 255})) << "an unlit tile is black";
    r.endFrame();
}

TEST_F(RendererTest, RectanglesBlendAndNullTexturesDrawNothing) {
    Renderer& r = makeRenderer();
    r.beginFrame();
    EXPECT_TRUE(vorrak::frameLock().heldByCurrentThread());
    r.fillRect(nullptr, 255, 255, 255, 255);
    SDL_Rect const half{10, 10, 20, 20};
    r.fillRect(half, 255, 0, 0, 128);
    r.fillRectF(40.0f, 10.0f, 20.0f, 20.0f, {0, 0, 255}, 255);
    r.drawTextureRect(nullptr, &half, 0, 0, 0, 255);
    EXPECT_TRUE(near(readPixel(r, 15, 15), {255, 127, 127, 255})) << readPixel(r, 15, 15);
    EXPECT_EQ(readPixel(r, 45, 15), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(r, 5, 5), (Pixel{255, 255, 255, 255}));
    r.endFrame();
    EXPECT_FALSE(vorrak::frameLock().heldByCurrentThread());
}

SDL_Surface* decodedColourAt(std::filesystem::path const& path, int x, int y, Pixel& out) {
    SDL_Surface* s = loadPNG(path);
    if (!s) return nullptr;
    Uint32 raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(raw, s->format, &r, &g, &b, &a);
    out = {r, g, b, a};
    return s;
}

TEST_F(RendererTest, ScreenshotStoresThePresentedFrameAtTheLastRequestedPath) {
    Renderer& r = makeRenderer();
    r.takeScreenshot("first.png");
    r.takeScreenshot("second.png");
    r.beginFrame();
    SDL_Rect const box{100, 50, 10, 10};
    r.fillRect(box, 10, 200, 30, 255);
    r.endFrame();

    EXPECT_FALSE(std::filesystem::exists("first.png"));
    Pixel inside{}, outside{};
    SDL_Surface* shot = decodedColourAt("second.png", 105, 55, inside);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 800);
    EXPECT_EQ(shot->h, 600);
    SDL_FreeSurface(shot);
    SDL_FreeSurface(decodedColourAt("second.png", 99, 55, outside));
    EXPECT_EQ(inside, (Pixel{10, 200, 30, 255}));
    EXPECT_EQ(outside, (Pixel{0, 0, 0, 255}));

    // The request was consumed: the next frame stores nothing new.
    std::filesystem::remove("second.png");
    r.beginFrame();
    r.endFrame();
    EXPECT_FALSE(std::filesystem::exists("second.png"));
}

// The player was told "Screenshot saved": a file that cannot be written must at
// least leave a line in the log naming it, for screenshots and render-to-disk alike.
TEST_F(RendererTest, AFailedScreenshotOrRenderToDiskIsLoggedWithItsFile) {
    Renderer& r = makeRenderer();
    LogCapture log;
    std::string const shot = (std::filesystem::current_path() / "missing" / "shot.png").string();
    std::string const thumb = (std::filesystem::current_path() / "missing" / "screen.png").string();
    r.takeScreenshot(shot);
    r.queueRenderToDisk(thumb, [](Renderer& target) { target.fillRect(nullptr, 1, 2, 3, 255); });
    r.beginFrame();
    r.endFrame();
    for (auto const& path : {shot, thumb}) {
        bool named = false;
        for (auto const& line : log.texts(LogLevel::WARNING)) named = named || line.find(path) != std::string::npos;
        EXPECT_TRUE(named) << path;
    }
}

// Screenshots of one path asked in a row, written by the record writer on a
// many-worker pool: the file holds the last one asked for.
TEST_F(RendererTest, PicturesOfOnePathLandInRequestOrder) {
    Renderer& r = makeRenderer();
    vorrak::ThreadPool pool(4);
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    for (int i = 1; i <= 20; ++i) {
        r.takeScreenshot("ordered.png");
        r.beginFrame();
        SDL_Rect const box{0, 0, 10, 10};
        r.fillRect(box, Uint8(i * 10), 0, 0, 255);
        r.endFrame();
    }
    writer.waitUntilIdle();
    vorrak::serialization::RecordWriter::setActive(nullptr);
    Pixel last{};
    SDL_FreeSurface(decodedColourAt("ordered.png", 5, 5, last));
    EXPECT_EQ(last, (Pixel{200, 0, 0, 255}));
}

TEST_F(RendererTest, RenderToDiskRunsRequestsQueuedWhileTheQueueIsWorked) {
    Renderer& r = makeRenderer();
    r.queueRenderToDisk("outer.png", [](Renderer& target) {
        SDL_Rect const box{0, 0, 40, 40};
        target.fillRect(box, 200, 100, 50, 255);
        target.queueRenderToDisk("inner.png", [](Renderer& again) { again.fillRect(nullptr, 1, 2, 3, 255); });
    });
    r.beginFrame();
    r.fillRect(nullptr, 255, 255, 255, 255);  // the screen's picture does not leak into the files
    r.endFrame();

    Pixel drawn{}, cleared{}, inner{};
    SDL_Surface* outer = decodedColourAt("outer.png", 20, 20, drawn);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->w, 800);
    SDL_FreeSurface(outer);
    SDL_FreeSurface(decodedColourAt("outer.png", 60, 60, cleared));
    SDL_FreeSurface(decodedColourAt("inner.png", 5, 5, inner));
    EXPECT_EQ(drawn, (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(cleared, (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(inner, (Pixel{1, 2, 3, 255}));
}

// A save's thumbnail is the picture its drawing gives on the screen, pixel for
// pixel and fully opaque, whatever the window and the previous picture showed.
// Off-screen, tile batches draw into the stored memory and SDL into the kept
// target, the picture moving between them as the kind of drawing changes: a
// batch alone, SDL over a batch, a batch over SDL, a batch that paints every
// pixel itself, and nothing drawn at all.
TEST_F(RendererTest, RenderToDiskStoresWhatTheDrawingShowsOnTheScreen) {
    writeImage("graphics/floor.png", 32, 32, [](int x, int y) { return Pixel{x * 8, y * 8, 90, (x + y) % 5 ? 255 : 120}; });
    Renderer& r = makeRenderer(800, 600);
    ASSERT_TRUE(r.isRenderToTextureSupported());
    ASSERT_TRUE(r.isTileCompositorEnabled());
    Texture* floor = ResourceManager::getTexture(ResourceManager::getTextureID("floor.png"));
    auto const tiles = [&](Renderer& target, int shift) {
        for (int i = 0; i < 9; ++i)
            target.drawTile(floor, i * 64 + 10 + shift, i * 30 + shift, 64, 64, {255, Uint8(120 + i * 15), 200});
    };
    // Drawn by SDL directly without blending: the colour goes in with its
    // alpha, which the window has no room for and the file must not keep.
    auto const direct = [](Renderer& target, int x) {
        SDL_Renderer* sdl = target.getDirectDrawingRenderer();
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 10, 120, 30, 40);
        SDL_Rect const rect{x, 100, 50, 30};
        SDL_RenderFillRect(sdl, &rect);
    };
    // The panel and a translucent tile as SDL draws them over a batch: the
    // compositor must give the same picture when they go into its batch.
    auto const panelBySDL = [&](Renderer& target) {
        target.beginTiles();
        tiles(target, 0);
        target.endTiles();
        target.fillRectF(0.0f, 0.0f, 200.0f, 600.0f, {64, 64, 64}, 200);
        target.drawTexture(floor, 300.0f, 400.0f, 64.0f, 64.0f, {255, 255, 255}, 160);
    };
    struct {
        char const* name;
        std::function<void(Renderer&)> draw;
        std::function<void(Renderer&)> shownAs;  // drawn on the screen instead, where set
    } const cases[] = {
        {"a batch, then SDL's panel, tile and fill over it",
         [&](Renderer& target) {
             target.beginTiles();
             tiles(target, 0);
             target.endTiles();
             target.fillRectF(0.0f, 0.0f, 200.0f, 600.0f, {64, 64, 64}, 200);
             target.drawTexture(floor, 300.0f, 400.0f, 64.0f, 64.0f, {255, 255, 255}, 160);
             direct(target, 500);
         },
         {}},
        {"two batches, the second with the panel and a translucent tile",
         [&](Renderer& target) {
             target.beginTiles();
             tiles(target, 0);
             target.endTiles();
             target.beginTiles();
             target.fillRectF(0.0f, 0.0f, 200.0f, 600.0f, {64, 64, 64}, 200);
             target.drawTexture(floor, 300.0f, 400.0f, 64.0f, 64.0f, {255, 255, 255}, 160);
             target.endTiles();
         },
         panelBySDL},
        {"SDL first, a batch over it, SDL again",
         [&](Renderer& target) {
             target.fillRectF(0.0f, 0.0f, 800.0f, 300.0f, {200, 30, 30}, 255);
             direct(target, 500);
             target.beginTiles();
             tiles(target, 7);
             target.fillRectF(0.0f, 0.0f, 200.0f, 600.0f, {64, 64, 64}, 200);
             target.endTiles();
             direct(target, 100);
         },
         {}},
        {"a batch that paints every pixel itself",
         [&](Renderer& target) {
             bool const owed = target.beginTiles(true);
             if (owed) target.fillRectF(nullptr, {0, 0, 0}, 255);
             tiles(target, 3);
             target.endTiles();
         },
         {}},
        // On the screen the confinement does nothing: these draws stay inside
        // its areas, so the pictures must agree.
        {"SDL confined to a band over a batch, then lifted",
         [&](Renderer& target) {
             target.beginTiles();
             tiles(target, 0);
             target.endTiles();
             SDL_Rect const band{100, 20, 600, 150};
             target.confineDiskDrawing(&band);
             target.fillRectF(120.0f, 30.0f, 300.0f, 100.0f, {64, 200, 64}, 150);
             target.drawTexture(floor, 500.0f, 40.0f, 64.0f, 64.0f, {255, 255, 255}, 160);
             target.confineDiskDrawing(nullptr);
             direct(target, 500);
         },
         {}},
        {"SDL confined before anything is drawn",
         [&](Renderer& target) {
             SDL_Rect const band{0, 300, 800, 100};
             target.confineDiskDrawing(&band);
             target.fillRectF(10.0f, 310.0f, 300.0f, 60.0f, {200, 64, 64}, 150);
         },
         {}},
        {"SDL first, then a batch that paints every pixel",
         [&](Renderer& target) {
             target.fillRectF(0.0f, 0.0f, 800.0f, 300.0f, {200, 30, 30}, 255);
             bool const owed = target.beginTiles(true);
             if (owed) target.fillRectF(nullptr, {0, 0, 0}, 255);
             tiles(target, 3);
             target.endTiles();
         },
         {}},
        {"nothing", [](Renderer&) {}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> shown(800 * 600);
        r.beginFrame();
        (c.shownAs ? c.shownAs : c.draw)(r);
        SDL_RenderReadPixels(r.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, shown.data(), 800 * 4);
        r.endFrame();

        for (char const* file : {"first.png", "second.png"}) {
            r.queueRenderToDisk(file, c.draw);
            r.beginFrame();
            r.fillRect(nullptr, 255, 255, 255, 255);  // the screen's picture does not leak into the file
            r.endFrame();
            // Something else drawn off-screen in between, through both the
            // target and the batch's memory.
            r.queueRenderToDisk("other.png", [&](Renderer& target) {
                target.fillRect(nullptr, 9, 9, 9, 128);
                target.beginTiles();
                tiles(target, 40);
                target.endTiles();
            });
            r.beginFrame();
            r.endFrame();
        }
        for (char const* file : {"first.png", "second.png"}) {
            SDL_Surface* stored = loadPNG(file);
            ASSERT_NE(stored, nullptr) << file;
            SDL_Surface* read = SDL_ConvertSurfaceFormat(stored, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(stored);
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->w, 800);
            ASSERT_EQ(read->h, 600);
            size_t differing = 0;
            for (int y = 0; y < 600; ++y) {
                auto const* row = reinterpret_cast<uint32_t const*>(static_cast<uint8_t const*>(read->pixels) + y * read->pitch);
                for (int x = 0; x < 800; ++x) differing += row[x] != (shown[size_t(y) * 800 + size_t(x)] | 0xFF000000u);
            }
            SDL_FreeSurface(read);
            EXPECT_EQ(differing, 0u) << file;
        }
    }
    // SDL's draws beyond the area are cut off in the file (only the area goes
    // to SDL and back), whatever SDL itself clips.
    r.queueRenderToDisk("confined.png", [&](Renderer& target) {
        SDL_Rect const band{0, 100, 800, 100};
        target.confineDiskDrawing(&band);
        target.fillRect(nullptr, 200, 100, 50, 255);
    });
    r.beginFrame();
    r.endFrame();
    struct {
        int x, y;
        bool inside;
    } const spots[] = {{400, 150, true}, {400, 99, false}, {400, 200, false}, {5, 101, true}, {799, 199, true}};
    for (auto const& spot : spots) {
        Pixel seen{};
        SDL_FreeSurface(decodedColourAt("confined.png", spot.x, spot.y, seen));
        EXPECT_EQ(seen, spot.inside ? (Pixel{200, 100, 50, 255}) : (Pixel{0, 0, 0, 255})) << spot.x << "," << spot.y;
    }
    // After drawing for the disk the window's frame is itself again: its clear
    // and its batch go to the window, unclipped.
    r.beginFrame();
    r.beginTiles();
    tiles(r, 0);
    r.endTiles();
    EXPECT_EQ(readPixel(r, 790, 590), (Pixel{0, 0, 0, 255}));
    EXPECT_NE(readPixel(r, 40, 40), (Pixel{0, 0, 0, 255}));
    r.fillRect(SDL_Rect{700, 500, 20, 20}, 1, 2, 3, 255);
    EXPECT_EQ(readPixel(r, 710, 510), (Pixel{1, 2, 3, 255}));
    r.endFrame();
}

// SDL's allocations of at least half a picture, counted while a test wants.
std::atomic<int> pictureSizedAllocations{0};
size_t pictureSizedBytes = 0;
SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;
void* countingMalloc(size_t bytes) {
    if (bytes >= pictureSizedBytes) ++pictureSizedAllocations;
    return sdlMalloc(bytes);
}
void* countingCalloc(size_t count, size_t bytes) {
    if (count * bytes >= pictureSizedBytes) ++pictureSizedAllocations;
    return sdlCalloc(count, bytes);
}
void* countingRealloc(void* block, size_t bytes) {
    if (bytes >= pictureSizedBytes) ++pictureSizedAllocations;
    return sdlRealloc(block, bytes);
}

// A save's thumbnail is drawn after every turn. Fresh memory costs a fault per
// page at its first write (the first thumbnails of a walk stalled their frames
// for tens of milliseconds), so the picture's memory and the off-screen target
// are made and written when the drawing size is set, and kept from one picture
// to the next, stored inline or by the record writer's pool.
TEST_F(RendererTest, PicturesForTheDiskUseMemoryMadeWhenTheSizeWasSet) {
    writeImage("graphics/floor.png", 32, 32, [](int x, int y) { return Pixel{x * 8, y * 8, 90, 255}; });
    Renderer& r = makeRenderer(800, 600);
    ASSERT_TRUE(r.isRenderToTextureSupported());
    Texture* floor = ResourceManager::getTexture(ResourceManager::getTextureID("floor.png"));
    auto const thumbnail = [&](Renderer& target) {
        target.beginTiles();
        for (int i = 0; i < 9; ++i) target.drawTile(floor, i * 64, i * 30, 64, 64, {255, 200, 200});
        target.endTiles();
        SDL_Rect const band{0, 0, 800, 144};
        target.confineDiskDrawing(&band);
        target.fillRectF(10.0f, 10.0f, 300.0f, 60.0f, {200, 64, 64}, 150);
    };
    SDL_GetMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
    pictureSizedBytes = size_t(800) * 600 * 4 / 2;
    pictureSizedAllocations = 0;
    SDL_SetMemoryFunctions(countingMalloc, countingCalloc, countingRealloc, sdlFree);
    for (int turn = 0; turn < 3; ++turn) {
        r.queueRenderToDisk("screen.png", thumbnail);
        r.beginFrame();
        r.endFrame();
    }
    {
        vorrak::ThreadPool pool(2);
        vorrak::serialization::RecordWriter writer(pool);
        vorrak::serialization::RecordWriter::setActive(&writer);
        for (int turn = 0; turn < 3; ++turn) {
            r.queueRenderToDisk("screen.png", thumbnail);
            r.beginFrame();
            r.endFrame();
            writer.waitUntilIdle();  // the next turn comes after the picture was stored
        }
        vorrak::serialization::RecordWriter::setActive(nullptr);
    }
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
    EXPECT_EQ(pictureSizedAllocations, 0);
    Pixel seen{};
    SDL_FreeSurface(decodedColourAt("screen.png", 700, 500, seen));
    EXPECT_EQ(seen, (Pixel{0, 0, 0, 255})) << "the kept memory's last picture does not show through";
}

TEST_F(RendererTest, VideoModeAskedFromAnotherThreadAppliesBeforeTheNextFrame) {
    Renderer& r = makeRenderer(1024, 768);
    std::thread other([&] { r.setVideoMode(700, 500, false); });
    other.join();
    EXPECT_EQ(r.getWidth(), 1024) << "not applied off the main thread";
    r.beginFrame();
    EXPECT_EQ(r.getWidth(), 800);
    EXPECT_EQ(r.getHeight(), 600);
    r.endFrame();
}

}  // namespace

namespace {

class LoadingBarTest : public GraphicsTest {};

TEST_F(LoadingBarTest, BoxAndBarFollowTheDrawingSizeAndShare) {
    Renderer& r = makeRenderer(800, 600);
    SDL_SetRenderDrawColor(r.getSDLRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(r.getSDLRenderer());
    vorrak::drawLoadingBar(r, 50.0f);
    // Box 640 x 75 at (80, 263); bar from (82, 265), 318 wide, 71 high.
    struct {
        int x, y;
        Pixel expected;
    } const cases[] = {
        {79, 300, {0, 0, 0, 255}},          {80, 263, {64, 64, 64, 255}},   {81, 300, {64, 64, 64, 255}},
        {82, 265, {255, 255, 255, 255}},    {399, 335, {255, 255, 255, 255}}, {400, 300, {64, 64, 64, 255}},
        {719, 337, {64, 64, 64, 255}},      {720, 300, {0, 0, 0, 255}},     {300, 338, {0, 0, 0, 255}},
    };
    for (auto const& c : cases) EXPECT_EQ(readPixel(r, c.x, c.y), c.expected) << c.x << "," << c.y;
}

}  // namespace

namespace {

// Opaque fills are stored without blending (a whole-window one is a clear);
// the picture is the one a blended fill gives.
TEST_F(RendererTest, OpaqueFillsReplaceAndTranslucentFillsBlend) {
    using vorrak::testing::Pixel;
    Renderer& r = makeRenderer(800, 600);
    r.beginFrame();
    r.fillRect(SDL_Rect{0, 0, 800, 600}, 10, 20, 30, 255);
    EXPECT_EQ(vorrak::testing::readPixel(r, 799, 599), (Pixel{10, 20, 30, 255}));
    r.fillRect(SDL_Rect{100, 100, 10, 10}, 200, 0, 0, 255);
    EXPECT_EQ(vorrak::testing::readPixel(r, 105, 105), (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(vorrak::testing::readPixel(r, 110, 105), (Pixel{10, 20, 30, 255}));
    r.fillRectF(100.0f, 100.0f, 10.0f, 10.0f, {0, 0, 255}, 128);
    EXPECT_TRUE(vorrak::testing::near(vorrak::testing::readPixel(r, 105, 105), Pixel{99, 0, 128, 255}))
        << vorrak::testing::readPixel(r, 105, 105);
    r.fillRectF(-5.0f, -5.0f, 900.0f, 700.0f, {1, 2, 3}, 255);
    EXPECT_EQ(vorrak::testing::readPixel(r, 105, 105), (Pixel{1, 2, 3, 255}));
    r.endFrame();
}

// A batch over the frame opens only where the compositor draws straight into the
// window's picture, and keeps what the frame shows: off-screen (a save's
// thumbnail) or without the compositor the draws go through SDL, in order.
TEST_F(RendererTest, ABatchOverTheFrameDrawsIntoTheWindowsPictureOnly) {
    using vorrak::testing::Pixel;
    writeImage("graphics/dot.png", 8, 8, [](int, int) { return Pixel{250, 200, 100, 255}; });
    Renderer& r = makeRenderer(800, 600);
    Texture* dot = ResourceManager::getTexture(ResourceManager::getTextureID("dot.png"));
    struct Case {
        char const* name;
        bool compositor, offScreen, opens;
    } const cases[] = {{"window", true, false, true}, {"no compositor", false, false, false},
                       {"off-screen", true, true, false}};
    for (Case const& c : cases) {
        r.setTileCompositorEnabled(c.compositor);
        r.beginFrame();
        SDL_Texture* target = nullptr;
        if (c.offScreen) {
            target = SDL_CreateTexture(r.getSDLRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600);
            ASSERT_NE(target, nullptr);
            SDL_SetRenderTarget(r.getSDLRenderer(), target);
        }
        r.fillRect(nullptr, 10, 20, 30, 255);
        EXPECT_EQ(r.beginTilesOver(), c.opens) << c.name;
        EXPECT_EQ(r.beginTilesOver(), c.opens) << c.name << ", asked again";
        r.drawTexture(dot, 100.0f, 100.0f, 16.0f, 16.0f, {255, 255, 255}, 255);
        SDL_Renderer* sdl = r.getDirectDrawingRenderer();  // closes the batch: over the dot
        SDL_SetRenderDrawColor(sdl, 0, 0, 255, 255);
        SDL_Rect const over{108, 108, 20, 20};
        SDL_RenderFillRect(sdl, &over);
        EXPECT_EQ(readPixel(r, 300, 300), (Pixel{10, 20, 30, 255})) << c.name;
        EXPECT_EQ(readPixel(r, 104, 104), (Pixel{250, 200, 100, 255})) << c.name;
        EXPECT_EQ(readPixel(r, 110, 110), (Pixel{0, 0, 255, 255})) << c.name;
        if (target) {
            SDL_SetRenderTarget(r.getSDLRenderer(), nullptr);
            SDL_DestroyTexture(target);
        }
        r.endFrame();
    }
}

}  // namespace
}  // namespace vorrak::testing
