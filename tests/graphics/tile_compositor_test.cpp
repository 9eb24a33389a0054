// The tile compositor draws the same picture as SDL's software renderer: every
// tile pass (backgrounds, foregrounds over them, the light that tints both) is
// drawn once by SDL and once by each of the compositor's loops, and the frames
// are compared pixel by pixel.
#include "graphics/tile_compositor.h"

#include <vector>

#include "graphics/texture.h"
#include "graphics_fixture.h"

namespace {

using namespace vorrak::testing;
using vorrak::graphics::Colour;
using vorrak::graphics::PixelLoops;
using vorrak::graphics::PreparedSprite;
using vorrak::graphics::TileCompositor;

std::vector<PixelLoops> loopsHere() {
    std::vector<PixelLoops> loops{PixelLoops::SCALAR, PixelLoops::SSE2};
    if (TileCompositor().setLoops(PixelLoops::AVX2)) loops.push_back(PixelLoops::AVX2);
    return loops;
}

// The vector loops must give exactly what the plain loop gives, for every
// channel value, light value and alpha (the plain loop is SDL's arithmetic).
TEST(TileCompositorLoops, VectorLoopsEqualThePlainLoopForEveryValue) {
    PreparedSprite sprite;
    sprite.width = 256;
    sprite.height = 1;
    for (int alpha : {255, 0, 1, 77, 128, 254}) {
        sprite.pixels.clear();
        for (int v = 0; v < 256; ++v)
            sprite.pixels.push_back(uint32_t(alpha) << 24 | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v ^ 0x5A));
        sprite.classify();
        for (uint8_t const spriteAlpha : {uint8_t(255), uint8_t(128)}) {
            std::vector<uint32_t> expected;
            for (PixelLoops loops : loopsHere()) {
                std::vector<uint32_t> picture(256 * 256);
                TileCompositor compositor;
                ASSERT_TRUE(compositor.setLoops(loops));
                compositor.begin(picture.data(), 256 * 4, 256, 256);
                for (int row = 0; row < 256; ++row) {
                    // A background under each row, so that blending has something to mix with.
                    for (int x = 0; x < 256; ++x) picture[size_t(row) * 256 + size_t(x)] = 0xFF000000u | uint32_t(x * 0x010203);
                    Colour const light(uint8_t(row), uint8_t(255 - row), uint8_t(row * 7));
                    compositor.draw(sprite, 0, row, light, spriteAlpha);
                }
                compositor.end();
                if (expected.empty())
                    expected = picture;
                else
                    ASSERT_EQ(picture, expected) << vorrak::graphics::pixelLoopsName(loops) << " alpha " << alpha;
            }
        }
    }
}

TEST(TileCompositorLoops, ClipsAtEveryEdge) {
    PreparedSprite sprite;
    sprite.width = sprite.height = 8;
    sprite.pixels.assign(64, 0xFFFFFFFFu);
    sprite.classify();
    EXPECT_TRUE(sprite.opaque);
    std::vector<uint32_t> picture(10 * 10);
    TileCompositor compositor;
    compositor.begin(picture.data(), 40, 10, 10);
    compositor.draw(sprite, -6, -6, {255, 255, 255});  // 2 x 2 at the top left
    compositor.draw(sprite, 8, 8, {255, 255, 255});    // 2 x 2 at the bottom right
    compositor.draw(sprite, 10, 0, {255, 255, 255});   // wholly outside
    compositor.draw(sprite, 0, -8, {255, 255, 255});   // wholly outside
    compositor.end();
    int white = 0;
    for (uint32_t p : picture) white += p == 0xFFFFFFFFu;
    EXPECT_EQ(white, 8);
    EXPECT_EQ(picture[0], 0xFFFFFFFFu);
    EXPECT_EQ(picture[99], 0xFFFFFFFFu);
    EXPECT_EQ(picture[2], 0xFF000000u);
}

// The smallest drawing size without a logical size (which would scale the frame).
constexpr int frameWidth = 800;
constexpr int frameHeight = 600;

struct Draw {
    char const* sprite;
    int x, y, size;
    Colour light;
    uint8_t alpha = 255;
};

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
        if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 150) return Pixel{0, 0, 0, 255};  // keyed out
        return Pixel{250, 120 + y * 4, x * 3, 255};
    });
    writeImage("graphics/glass.png", 16, 16, [](int x, int y) { return Pixel{40 + x * 10, 200, 255 - y * 9, 40 + x * 13}; });
}

std::vector<Pass> passes() {
    Colour const white{255, 255, 255};
    std::vector<Draw> backgrounds;
    std::vector<Draw> lit;
    int i = 0;
    // A grid that runs off every edge of the frame.
    for (int y = -40; y < frameHeight; y += 64)
        for (int x = -25; x < frameWidth; x += 64, ++i) {
            char const* sprite = i % 3 == 0 ? "wall.png" : "floor.png";
            backgrounds.push_back({sprite, x, y, 64, white});
            lit.push_back({sprite, x, y, 64, Colour(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5 + 1))});
        }
    std::vector<Draw> foregrounds = lit;
    for (std::size_t k = 0; k < lit.size(); ++k) {
        Draw over = lit[k];
        over.sprite = k % 2 ? "torch.png" : "glass.png";
        foregrounds.push_back(over);
    }
    std::vector<Draw> translucent = foregrounds;
    for (Draw& draw : translucent) draw.alpha = 128;
    std::vector<Draw> zoomed;  // another zoom: 48-pixel tiles, smaller than some sprites
    for (Draw draw : foregrounds) {
        draw.size = 48;
        zoomed.push_back(draw);
    }
    return {{"backgrounds", backgrounds},
            {"backgrounds in light", lit},
            {"foregrounds over lit backgrounds", foregrounds},
            {"translucent", translucent},
            {"zoomed", zoomed}};
}

std::vector<uint32_t> readFrame(Renderer& renderer) {
    std::vector<uint32_t> frame(size_t(renderer.getWidth()) * size_t(renderer.getHeight()));
    SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                         renderer.getWidth() * 4);
    return frame;
}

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

class TileCompositorPicture : public GraphicsTest, public ::testing::WithParamInterface<char const*> {};

TEST_P(TileCompositorPicture, EveryTilePassLooksAsSDLDrawsIt) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, GetParam(), SDL_HINT_OVERRIDE);
    writeSprites();
    Renderer& renderer = makeRenderer(frameWidth, frameHeight);
    ASSERT_TRUE(renderer.isTileCompositorEnabled()) << "the software renderer composites its tiles";
    for (Pass const& pass : passes()) {
        renderer.setTileCompositorEnabled(false);
        std::vector<uint32_t> const expected = drawPass(renderer, pass);
        int lit = 0;
        for (uint32_t p : expected) lit += (p & 0xFFFFFF) != 0;
        ASSERT_GT(lit, frameWidth * frameHeight / 2) << pass.name << ": SDL drew next to nothing";

        renderer.setTileCompositorEnabled(true);
        for (PixelLoops loops : loopsHere()) {
            ASSERT_TRUE(renderer.getTileCompositor().setLoops(loops));
            std::vector<uint32_t> const frame = drawPass(renderer, pass);
            int worst = 0;
            int worstAt = -1;
            for (std::size_t k = 0; k < frame.size(); ++k)
                for (int shift : {0, 8, 16}) {
                    int const difference = std::abs(int((frame[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF));
                    if (difference > worst) {
                        worst = difference;
                        worstAt = int(k);
                    }
                }
            EXPECT_LE(worst, 1) << pass.name << ", " << vorrak::graphics::pixelLoopsName(loops) << ", scaling "
                                << GetParam() << ": at (" << worstAt % frameWidth << ", " << worstAt / frameWidth << ") "
                                << std::hex << frame[size_t(std::max(worstAt, 0))] << " instead of "
                                << expected[size_t(std::max(worstAt, 0))];
        }
    }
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
    renderer.fillRect(SDL_Rect{10, 10, 4, 4}, 0, 255, 0, 255);
    EXPECT_EQ(readPixel(renderer, 11, 11), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(renderer, 0, 0), (Pixel{200, 60, 40, 255}));
    EXPECT_EQ(readPixel(renderer, 100, 100), (Pixel{0, 0, 0, 255}));
    renderer.endFrame();
}

}  // namespace
