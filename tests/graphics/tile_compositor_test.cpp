// The tile compositor draws the same picture as SDL's software renderer: every
// tile pass (backgrounds, foregrounds over them, the light that tints both) is
// drawn once by SDL and once by each of the compositor's loops, and the frames
// are compared pixel by pixel.
#include "graphics/tile_compositor.h"

#include <cmath>
#include <functional>
#include <vector>

#include "graphics/texture.h"
#include "graphics_fixture.h"

namespace vorrak::testing {
namespace {

using vorrak::graphics::Colour;
using vorrak::graphics::PixelLoops;
using vorrak::graphics::PreparedSprite;
using vorrak::graphics::TileCompositor;

// Lists the loops that the tests run on this machine. SCALAR has to stay first: the value test
// keeps the first picture it gets as the reference, so another order would compare the loops
// against a vector loop.
std::vector<PixelLoops> loopsHere() {
    std::vector<PixelLoops> loops{PixelLoops::SCALAR, PixelLoops::SSE2};
    // AVX2 is added only when setLoops() accepts it. The question goes to a temporary compositor,
    // so the one under test keeps its own setting.
    if (TileCompositor().setLoops(PixelLoops::AVX2)) loops.push_back(PixelLoops::AVX2);
    return loops;
}

// The vector loops must give exactly what the plain loop gives, for every
// channel value, light value and alpha (the plain loop is SDL's arithmetic).
TEST(TileCompositorLoops, VectorLoopsEqualThePlainLoopForEveryValue) {
    PreparedSprite sprite;
    // One column for each channel value v. Red is v, green is 255 - v and blue is v ^ 0x5A, so
    // each channel runs through all 256 values across the row, in a different order.
    sprite.width = 256;
    sprite.height = 1;
    for (int alpha : {255, 0, 1, 77, 128, 254}) {
        sprite.pixels.clear();
        for (int v = 0; v < 256; ++v)
            sprite.pixels.push_back(uint32_t(alpha) << 24 | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v ^ 0x5A));
        // The pixels have just been replaced, so the sprite must be classified again before it is
        // drawn. Otherwise what was worked out for the previous alpha would still apply.
        sprite.classify();
        for (uint8_t const spriteAlpha : {uint8_t(255), uint8_t(128)}) {
            // Starts empty for each pair of pixel alpha and sprite alpha, so every pair gets its
            // own reference from the plain loop.
            std::vector<uint32_t> expected;
            for (PixelLoops loops : loopsHere()) {
                std::vector<uint32_t> picture(256 * 256);
                TileCompositor compositor;
                ASSERT_TRUE(compositor.setLoops(loops));
                // The pitch is in bytes, four to a pixel. Begun like this, the picture is set to
                // opaque black, which is why each row's background is painted after this call and
                // not before it.
                compositor.begin(picture.data(), 256 * 4, 256, 256);
                for (int row = 0; row < 256; ++row) {
                    // A background under each row, so that blending has something to mix with.
                    for (int x = 0; x < 256; ++x) picture[size_t(row) * 256 + size_t(x)] = 0xFF000000u | uint32_t(x * 0x010203);
                    // Each light channel also takes all 256 values over the rows, since 7 is odd
                    // and row * 7 wraps without repeating. Row 100 gives (100, 155, 188), as 700
                    // wraps to 188. Together with the columns, every channel value meets every
                    // light value.
                    Colour const light(uint8_t(row), uint8_t(255 - row), uint8_t(row * 7));
                    compositor.draw(sprite, 0, row, light, spriteAlpha);
                }
                compositor.end();
                // A finished picture has 65536 entries, so an empty vector can only mean that this
                // is the first loop of the list.
                if (expected.empty())
                    expected = picture;
                else
                    ASSERT_EQ(picture, expected) << vorrak::graphics::pixelLoopsName(loops) << " alpha " << alpha;
            }
        }
    }
}

// A blended fill gives SDL's bytes for every alpha over every channel value
// (the in-game menu's veil covers the window with one): each row of a picture
// of every value is filled with its own alpha, by SDL's software renderer and
// by the compositor, with odd widths so the vector loop's leftover runs too.
TEST(TileCompositorLoops, BlendedFillsAreSDLsForEveryValue) {
    constexpr int size = 256;
    std::vector<uint32_t> expected(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            expected[size_t(y) * size + size_t(x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | uint32_t(x ^ y);
    // Copied before SDL draws anything, because SDL writes straight into expected. Both sides
    // therefore start from the same picture.
    std::vector<uint32_t> picture = expected;
    // The surface uses the vector's own memory and copies nothing, so SDL's fills land in
    // expected. The vector must outlive the surface and must not be resized meanwhile;
    // SDL_FreeSurface leaves such pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(expected.data(), size, size, 32, size * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    // A new SDL renderer fills without blending, which would overwrite the row and ignore its
    // alpha.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    TileCompositor compositor;
    // The last argument keeps the picture that is already in the buffer. With the default it would
    // be cleared to black, and the fills would have nothing in common with SDL's starting picture.
    compositor.begin(picture.data(), size * 4, size, size, false);
    for (int y = 0; y < size; ++y) {
        // The row number is also the alpha, so row 0 must change nothing and row 255 must replace
        // the colour. Row 100 fills with (44, 155, 188) at alpha 100.
        Colour const colour(uint8_t(y * 3), uint8_t(255 - y), uint8_t(y * 7));
        // Widths go from 256 down to 252, so row 3 fills 253 pixels. The columns to the right of a
        // shorter row are compared too, which shows a fill that runs past its width.
        int const width = size - (y % 5);
        SDL_Rect const row{0, y, width, 1};
        SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, uint8_t(y));
        SDL_RenderFillRect(sdl, &row);
        compositor.fill(0, y, width, 1, colour, uint8_t(y));
    }
    compositor.end();
    // SDL may queue its draws. Flushing puts the fills into the surface's pixels before the
    // renderer is destroyed and the pictures are compared.
    SDL_RenderFlush(sdl);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            ASSERT_EQ(picture[size_t(y) * size + size_t(x)], expected[size_t(y) * size + size_t(x)])
                << "alpha " << y << " at " << x;
}

TEST(TileCompositorLoops, ClipsAtEveryEdge) {
    PreparedSprite sprite;
    // The sprite is larger than the 2 x 2 corners that stay visible, so each clipped draw has to
    // skip source pixels as well as shorten its rows.
    sprite.width = sprite.height = 8;
    sprite.pixels.assign(64, 0xFFFFFFFFu);
    sprite.classify();
    EXPECT_TRUE(sprite.opaque);
    std::vector<uint32_t> picture(10 * 10);
    TileCompositor compositor;
    compositor.begin(picture.data(), 40, 10, 10);
    compositor.draw(sprite, -6, -6, {255, 255, 255});  // 2 x 2 at the top left
    compositor.draw(sprite, 8, 8, {255, 255, 255});    // 2 x 2 at the bottom right
    // Column 10 is the first one past the right edge, and the next draw covers rows -8 to -1,
    // ending just above the picture. These are the nearest positions at which nothing may be
    // drawn.
    compositor.draw(sprite, 10, 0, {255, 255, 255});   // wholly outside
    compositor.draw(sprite, 0, -8, {255, 255, 255});   // wholly outside
    compositor.end();
    // Four pixels in each of two corners make 8. Counting the whole picture also catches a row
    // that spills over into the next one.
    int white = 0;
    for (uint32_t p : picture) white += p == 0xFFFFFFFFu;
    EXPECT_EQ(white, 8);
    EXPECT_EQ(picture[0], 0xFFFFFFFFu);
    EXPECT_EQ(picture[99], 0xFFFFFFFFu);
    // The first pixel to the right of the top left corner. The vector started at zero, so opaque
    // black here also shows that begin() cleared the picture.
    EXPECT_EQ(picture[2], 0xFF000000u);
}

// The smallest drawing size without a logical size (which would scale the frame).
constexpr int frameWidth = 800;
constexpr int frameHeight = 600;

// One square tile draw: size serves as both width and height. The sprite name leaves out the
// "graphics/" folder under which the image is written.
struct Draw {
    char const* sprite;
    int x, y, size;
    Colour light;
    uint8_t alpha = 255;
};

// Draws are made in the order of the list, so a later one lies over an earlier one at the same
// place. The name only appears in failure messages.
struct Pass {
    char const* name;
    std::vector<Draw> draws;
};

// Sprites like the game's: opaque floors and walls at tile size or smaller,
// foregrounds with keyed-out black and soft edges.
void writeSprites() {
    writeImage("graphics/floor.png", 32, 32, [](int x, int y) { return Pixel{x * 8, y * 8, (x ^ y) * 8, 255}; });
    writeImage("graphics/wall.png", 64, 64, [](int x, int y) { return Pixel{200 - x, 60 + y * 2, 40 + (x * y) % 90, 255}; });
    writeImage("graphics/torch.png", 32, 32, [](int x, int y) {
        // The disc reaches about 12 pixels from the centre, as 150 is a little over 12 squared.
        // The black outside it is what gets keyed out, so the tile below must show there.
        if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 150) return Pixel{0, 0, 0, 255};  // keyed out
        return Pixel{250, 120 + y * 4, x * 3, 255};
    });
    // Alpha climbs from 40 in the left column to 235 in the right one, so every pixel is blended
    // and none is fully opaque or fully transparent.
    writeImage("graphics/glass.png", 16, 16, [](int x, int y) { return Pixel{40 + x * 10, 200, 255 - y * 9, 40 + x * 13}; });
}

std::vector<Pass> passes() {
    Colour const white{255, 255, 255};
    std::vector<Draw> backgrounds;
    std::vector<Draw> lit;
    // Counts on across the rows. With 13 columns to a row, the walls, one tile in three, shift
    // from row to row instead of lining up.
    int i = 0;
    // A grid that runs off every edge of the frame.
    for (int y = -40; y < frameHeight; y += 64)
        for (int x = -25; x < frameWidth; x += 64, ++i) {
            char const* sprite = i % 3 == 0 ? "wall.png" : "floor.png";
            backgrounds.push_back({sprite, x, y, 64, white});
            // The products wrap at 256 to give each tile its own light: tile 10 gets (114, 145,
            // 51).
            lit.push_back({sprite, x, y, 64, Colour(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5 + 1))});
        }
    std::vector<Draw> foregrounds = lit;
    // Walks over lit, because foregrounds grows inside the loop. Each overlay takes the place and
    // light of its background, and all backgrounds are drawn before the first overlay.
    for (std::size_t k = 0; k < lit.size(); ++k) {
        Draw over = lit[k];
        over.sprite = k % 2 ? "torch.png" : "glass.png";
        foregrounds.push_back(over);
    }
    std::vector<Draw> translucent = foregrounds;
    for (Draw& draw : translucent) draw.alpha = 128;
    std::vector<Draw> zoomed;  // another zoom: 48-pixel tiles, smaller than some sprites
    for (Draw draw : foregrounds) {
        // Only the size changes. The positions stay 64 apart, so black gaps of 16 pixels remain,
        // and the tiles cover 599 x 440 = 263560 pixels, still above the 240000 that the test
        // wants lit.
        draw.size = 48;
        zoomed.push_back(draw);
    }
    return {{"backgrounds", backgrounds},
            {"backgrounds in light", lit},
            {"foregrounds over lit backgrounds", foregrounds},
            {"translucent", translucent},
            {"zoomed", zoomed}};
}

// Returns the frame as tightly packed ARGB pixels, row after row, so that index k is the pixel at
// (k % width, k / width). Call it before endFrame(), as SDL does not promise the contents of the
// frame once it has been presented.
std::vector<uint32_t> readFrame(Renderer& renderer) {
    std::vector<uint32_t> frame(size_t(renderer.getWidth()) * size_t(renderer.getHeight()));
    SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                         renderer.getWidth() * 4);
    return frame;
}

// Draws one pass as a single tile batch and returns the frame. The calls are the same with the
// compositor on or off, so a difference between two frames comes from who drew the tiles. The
// frame is read after endTiles(), when the batch is complete.
std::vector<uint32_t> drawPass(Renderer& renderer, Pass const& pass) {
    renderer.beginFrame();
    renderer.beginTiles();
    for (Draw const& draw : pass.draws) {
        Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID(draw.sprite));
        renderer.drawTile(texture, draw.x, draw.y, draw.size, draw.size, draw.light, draw.alpha);
    }
    renderer.endTiles();
    std::vector<uint32_t> frame = readFrame(renderer);
    renderer.endFrame();
    return frame;
}

// The parameter is SDL's scaling quality. The plain TEST_F on this fixture runs without a
// parameter and must not call GetParam().
class TileCompositorPicture : public GraphicsTest, public ::testing::WithParamInterface<char const*> {};

TEST_P(TileCompositorPicture, EveryTilePassLooksAsSDLDrawsIt) {
    // SDL looks at this hint when a texture is created, so it has to be set before the sprites are
    // loaded.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, GetParam(), SDL_HINT_OVERRIDE);
    writeSprites();
    Renderer& renderer = makeRenderer(frameWidth, frameHeight);
    // With the compositor off, both frames would be SDL's and the comparison would prove nothing.
    ASSERT_TRUE(renderer.isTileCompositorEnabled()) << "the software renderer composites its tiles";
    for (Pass const& pass : passes()) {
        renderer.setTileCompositorEnabled(false);
        std::vector<uint32_t> const expected = drawPass(renderer, pass);
        int lit = 0;
        for (uint32_t p : expected) lit += (p & 0xFFFFFF) != 0;
        // Two black frames would match perfectly, so more than half of SDL's 480000 pixels must
        // have some colour before the comparison counts.
        ASSERT_GT(lit, frameWidth * frameHeight / 2) << pass.name << ": SDL drew next to nothing";

        renderer.setTileCompositorEnabled(true);
        for (PixelLoops loops : loopsHere()) {
            ASSERT_TRUE(renderer.getTileCompositor().setLoops(loops));
            std::vector<uint32_t> const frame = drawPass(renderer, pass);
            int worst = 0;
            int worstAt = -1;
            for (std::size_t k = 0; k < frame.size(); ++k)
                for (int shift : {0, 8, 16}) {
                    // The shifts pick blue, green and red in turn; alpha is not compared.
                    int const difference = std::abs(int((frame[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF));
                    // Only a larger difference replaces the record, so the message names the first
                    // pixel with the worst one. Index 1650 is reported as (50, 2).
                    if (difference > worst) {
                        worst = difference;
                        worstAt = int(k);
                    }
                }
            // Each channel may be off by one from SDL. This is looser than the value test above,
            // where the loops must agree with each other exactly.
            EXPECT_LE(worst, 1) << pass.name << ", " << vorrak::graphics::pixelLoopsName(loops) << ", scaling "
                                << GetParam() << ": at (" << worstAt % frameWidth << ", " << worstAt / frameWidth << ") "
                                << std::hex << frame[size_t(std::max(worstAt, 0))] << " instead of "
                                << expected[size_t(std::max(worstAt, 0))];
        }
    }
    // The hint holds for the whole process, so it is put back for the tests that follow.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
}

INSTANTIATE_TEST_SUITE_P(Scaling, TileCompositorPicture, ::testing::Values("nearest", "best"));

// A frame drawn in two tile batches keeps only the second: a batch comes first.
// What is drawn after a batch stays on top of it.
TEST_F(TileCompositorPicture, DrawingAfterTheBatchGoesOnTop) {
    writeSprites();
    Renderer& renderer = makeRenderer(frameWidth, frameHeight);
    Texture* wall = ResourceManager::getTexture(ResourceManager::getTextureID("wall.png"));
    renderer.beginFrame();
    renderer.beginTiles();
    renderer.drawTile(wall, 0, 0, 64, 64, {255, 255, 255});
    renderer.endTiles();
    // Covers pixels 10 to 13 both ways, inside the wall tile, so (11, 11) has to change from wall
    // to green.
    renderer.fillRect(SDL_Rect{10, 10, 4, 4}, 0, 255, 0, 255);
    EXPECT_EQ(readPixel(renderer, 11, 11), (Pixel{0, 255, 0, 255}));
    // The wall is drawn at its own size in white light, so its first pixel must arrive unchanged:
    // 200 - 0, 60 + 0, 40 + 0.
    EXPECT_EQ(readPixel(renderer, 0, 0), (Pixel{200, 60, 40, 255}));
    EXPECT_EQ(readPixel(renderer, 100, 100), (Pixel{0, 0, 0, 255}));
    renderer.endFrame();
}

// Creatures, items and their bars go through the compositor while the level's
// batch is open: every kind of draw they make looks as SDL draws it, and a draw
// the compositor does not make itself (text, a turned sprite, the tile cursor)
// still lands in order, under what follows it.
struct FrameSpriteCase {
    // The function runs once for SDL and again for each loop, on the same renderer. It must draw
    // the same thing each time and undo any renderer state it changes.
    char const* name;
    std::function<void(Renderer&)> draw;
};

void writeFrameCreatureSprites() {
    // A creature with keyed-out black around it and a soft rim.
    writeImage("graphics/creature.png", 32, 32, [](int x, int y) {
        int const d = (x - 16) * (x - 16) + (y - 14) * (y - 14);
        if (d > 196) return Pixel{0, 0, 0, 255};
        // Beyond a squared distance of 120 the alpha falls by 3 a step: 150 gives 255 - 90 = 165,
        // and the last ring, at 196, gives 27.
        return Pixel{90 + x * 5, 200 - y * 4, 30 + (x * y) % 150, d > 120 ? 255 - (d - 120) * 3 : 255};
    });
    // A character sheet: eight frames of 24 x 24 in a row.
    writeImage("graphics/sheet.png", 192, 24, [](int x, int y) {
        if ((x % 24 - 12) * (x % 24 - 12) + (y - 12) * (y - 12) > 110) return Pixel{0, 0, 0, 255};
        // Blue rises by 30 from one frame to the next and red with every column, so a draw that
        // takes the wrong frame or is shifted by a column differs in colour.
        return Pixel{x, 255 - y * 7, (x / 24) * 30, 255};
    });
    writeImage("graphics/icon.png", 16, 16, [](int x, int y) { return Pixel{250, x * 16, y * 16, 128 + x * 8}; });
}

std::vector<FrameSpriteCase> frameSpriteCases() {
    // Looks a texture up by name when a case draws, not when the list is built. The cases capture
    // this helper and the colours by value, so they stay valid after this function returns.
    auto texture = [](char const* name) { return ResourceManager::getTexture(ResourceManager::getTextureID(name)); };
    Colour const white{255, 255, 255};
    Colour const dusk{150, 120, 200};
    return {
        {"whole sprites in light, white and faded",
         [=](Renderer& r) {
             // The two remainders are independent, so white and tinted light each occur both solid
             // and faded: sprite 0 is white and faded, 3 white and solid, 4 tinted and faded, 1
             // tinted and solid.
             for (int i = 0; i < 12; ++i)
                 r.drawTexture(texture("creature.png"), float(30 + i * 61), float(40 + i * 37), 64.0f, 64.0f,
                               i % 3 == 0 ? white : dusk, uint8_t(i % 4 == 0 ? 85 : 255), 0.0f);
         }},
        {"sprites off every edge and at other sizes",
         [=](Renderer& r) {
             r.drawTexture(texture("creature.png"), -20.0f, -30.0f, 64.0f, 64.0f, dusk, 255, 0.0f);
             r.drawTexture(texture("creature.png"), 770.0f, 560.0f, 64.0f, 64.0f, white, 255, 0.0f);
             // 16 pixels stretched to 21 is not a whole factor, and the left edge is cut as well,
             // so the source column for each pixel has to be worked out from the unclipped
             // position.
             r.drawTexture(texture("icon.png"), -5.0f, 300.0f, 21.0f, 21.0f, white, 255, 0.0f);
             r.drawTexture(texture("icon.png"), 100.0f, 300.0f, 32.0f, 32.0f, dusk, 200, 0.0f);
             r.drawTexture(texture("creature.png"), 300.0f, 300.0f, 48.0f, 48.0f, dusk, 255, 0.0f);
         }},
        {"frames of a sheet, whole and half sunk",
         [=](Renderer& r) {
             for (int frame = 0; frame < 8; ++frame) {
                 r.drawTexturePart(texture("sheet.png"), frame * 24, 0, 24, 24, 40 + frame * 70, 100, 64, 64, dusk, 255);
                 r.drawTexturePart(texture("sheet.png"), frame * 24, 0, 24, 12, 40 + frame * 70, 200, 64, 32, white, 255);
                 // The lower half starts at 232, exactly where the 32 rows of the upper half end,
                 // so a gap or an overlap between the halves would show.
                 r.drawTexturePart(texture("sheet.png"), frame * 24, 12, 24, 12, 40 + frame * 70, 232, 64, 32, white, 127);
             }
         }},
        {"greyscale frames, then the same sprites in colour at a new size",
         [=](Renderer& r) {
             r.setGreyscale(true);
             r.drawTexturePart(texture("sheet.png"), 24, 0, 24, 24, 100, 100, 64, 64, dusk, 255);
             r.drawTexturePart(texture("creature.png"), 0, 0, 32, 32, 200, 100, 64, 64, white, 255);
             // The renderer goes on to later draws and cases, which would come out grey if this
             // stayed on.
             r.setGreyscale(false);
             r.drawTexturePart(texture("sheet.png"), 24, 0, 24, 24, 100, 200, 40, 40, dusk, 255);
             r.drawTexture(texture("creature.png"), 200.0f, 200.0f, 40.0f, 40.0f, white, 255, 0.0f);
         }},
        {"health and armour bars over sprites",
         [=](Renderer& r) {
             for (int i = 0; i < 6; ++i) {
                 float const x = float(60 + i * 100);
                 r.drawTexture(texture("creature.png"), x, 300.0f, 64.0f, 64.0f, dusk, 255, 0.0f);
                 r.fillRectF(x, 300.0f, 64.0f, 4.0f, Colour(64, 64, 64) * 0.7f, 128);
                 // The bar is cut down to whole pixels: i = 3 gives floor(38.4) = 38, i = 5 the
                 // full 64, and i = 0 a width of zero, which must draw nothing.
                 r.fillRectF(x, 300.0f, std::floor(64.0f * float(i) / 5.0f), 4.0f, Colour(178, 34, 34), 128);
                 r.fillRectF(x, 304.0f, 0.0f, 4.0f, Colour(150, 150, 150), 128);  // nothing left
             }
             r.fillRect(SDL_Rect{700, 500, 30, 20}, 0, 200, 100, 255);
             // Fractional edges have to be rounded as SDL rounds them. The bar starts left of the
             // green box and ends inside it, so it blends over both the wall and the box.
             r.fillRectF(690.5f, 510.5f, 30.7f, 5.2f, Colour(255, 255, 0), 90);
         }},
        {"text, a turned sprite and the tile cursor in the middle of the batch",
         [=](Renderer& r) {
             r.drawTexture(texture("creature.png"), 100.0f, 100.0f, 64.0f, 64.0f, dusk, 255, 0.0f);
             // The digit lies between two overlapping creatures: over the first and under the
             // second. Drawn out of order, it would be missing or on top.
             r.drawText("3", 140, 130, 3, dusk, 255);
             r.drawTexture(texture("creature.png"), 120.0f, 110.0f, 64.0f, 64.0f, white, 255, 0.0f);
             r.drawTexture(texture("creature.png"), 300.0f, 100.0f, 64.0f, 64.0f, white, 255, 30.0f);
             r.drawTileCursor({3, 3}, Colour(255, 255, 0), 128);
             // Overlaps the turned creature drawn at (300, 100), so it must end up above it.
             r.drawTexture(texture("icon.png"), 310.0f, 110.0f, 32.0f, 32.0f, white, 255, 0.0f);
         }},
    };
}

// Tiles the whole frame with walls and then runs the case before endTiles(), so its draws are made
// while the batch is open and blend over a ground that is not black.
std::vector<uint32_t> drawFrameSpriteCase(Renderer& renderer, FrameSpriteCase const& drawing) {
    renderer.beginFrame();
    renderer.beginTiles();
    Texture* wall = ResourceManager::getTexture(ResourceManager::getTextureID("wall.png"));
    for (int y = 0; y < frameHeight; y += 64)
        for (int x = 0; x < frameWidth; x += 64) renderer.drawTile(wall, x, y, 64, 64, Colour(120, 110, 100));
    drawing.draw(renderer);
    renderer.endTiles();
    std::vector<uint32_t> frame = readFrame(renderer);
    renderer.endFrame();
    return frame;
}

class FrameCompositorSprites : public GraphicsTest, public ::testing::WithParamInterface<char const*> {};

TEST_P(FrameCompositorSprites, CreatureAndItemDrawsLookAsSDLDrawsThem) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, GetParam(), SDL_HINT_OVERRIDE);
    writeSprites();
    writeFrameCreatureSprites();
    Renderer& renderer = makeRenderer(frameWidth, frameHeight);
    // One of the cases draws text, so a font is loaded before they run.
    renderer.loadFont("");
    ASSERT_TRUE(renderer.isTileCompositorEnabled());
    for (FrameSpriteCase const& drawing : frameSpriteCases()) {
        renderer.setTileCompositorEnabled(false);
        std::vector<uint32_t> const expected = drawFrameSpriteCase(renderer, drawing);
        renderer.setTileCompositorEnabled(true);
        for (PixelLoops loops : loopsHere()) {
            ASSERT_TRUE(renderer.getTileCompositor().setLoops(loops));
            std::vector<uint32_t> const frame = drawFrameSpriteCase(renderer, drawing);
            int worst = 0;
            // Starts at 0, so it is a valid index for the message even when no pixel differs.
            int worstAt = 0;
            int changed = 0;
            for (std::size_t k = 0; k < frame.size(); ++k) {
                for (int shift : {0, 8, 16}) {
                    int const difference =
                        std::abs(int((frame[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF));
                    if (difference > worst) {
                        worst = difference;
                        worstAt = int(k);
                    }
                }
            }
            for (uint32_t p : expected) changed += (p & 0xFFFFFF) != 0;
            ASSERT_GT(changed, frameWidth * frameHeight / 2) << drawing.name << ": SDL drew next to nothing";
            EXPECT_LE(worst, 1) << drawing.name << ", " << vorrak::graphics::pixelLoopsName(loops) << ", scaling "
                                << GetParam() << ": at (" << worstAt % frameWidth << ", " << worstAt / frameWidth
                                << ") " << std::hex << frame[size_t(worstAt)] << " instead of "
                                << expected[size_t(worstAt)];
        }
    }
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
}

INSTANTIATE_TEST_SUITE_P(Scaling, FrameCompositorSprites, ::testing::Values("nearest", "best"));

}  // namespace
}  // namespace vorrak::testing
