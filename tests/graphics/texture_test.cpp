// Textures (lazy load, transparency, greyscale, release) and colours.
#include "graphics/texture.h"

#include <string>
#include <vector>

#include "graphics/colour.h"
#include "graphics_fixture.h"

namespace vorrak::testing {
namespace {

using vorrak::graphics::Colour;

TEST(Colour, OperationsSaturateAndTruncate) {
    struct {
        char const* name;
        Colour start;
        // Each operation gets its own copy of the start colour, so operators that change a colour
        // in place cannot alter the table, and one signature serves both those and the ones that
        // return a new colour.
        std::function<Colour(Colour)> op;
        // The brighten rows fit adding 50 to a channel and then keeping it between 100 and 255: 30
        // gives 80, raised to 100; 160 gives 210; 206 gives 256, cut to 255. Fractions are
        // dropped, not rounded: 3 * 0.33 = 0.99 becomes 0, and 101 / 2 becomes 50.
        Colour expected;
    } const cases[] = {
        {"brighten", {30, 160, 240}, [](Colour c) { c.brighten(); return c; }, {100, 210, 255}},
        {"brighten black", {0, 0, 0}, [](Colour c) { c.brighten(); return c; }, {100, 100, 100}},
        {"brighten at 205 and 206", {205, 206, 60}, [](Colour c) { c.brighten(); return c; }, {255, 255, 110}},
        {"times 1.5", {200, 100, 50}, [](Colour c) { return c * 1.5f; }, {255, 150, 75}},
        {"times -1", {200, 100, 50}, [](Colour c) { return c * -1.0f; }, {0, 0, 0}},
        {"times 0.33 truncates", {100, 10, 3}, [](Colour c) { return c * 0.33f; }, {33, 3, 0}},
        {"plus saturates", {200, 100, 0}, [](Colour c) { return c += Colour{100, 100, 100}; }, {255, 200, 100}},
        {"divide", {200, 101, 7}, [](Colour c) { return c /= 2; }, {100, 50, 3}},
        {"divide by 0 leaves it", {200, 101, 7}, [](Colour c) { return c /= 0; }, {200, 101, 7}},
        {"divide by -2 clamps at 0", {200, 101, 7}, [](Colour c) { return c /= -2; }, {0, 0, 0}},
    };
    for (auto const& c : cases) {
        Colour const result = c.op(c.start);
        // The casts print the channels as numbers; an 8-bit channel streamed directly would come
        // out as a character.
        EXPECT_EQ(result, c.expected) << c.name << ": got " << int(result.r) << "," << int(result.g) << ","
                                      << int(result.b);
    }
}

TEST(Colour, TextCodes) {
    // The length is passed because the code holds a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(Colour(255, 128, 0).toTextCode(), std::string("\x1F\xFF\x80\x00", 4));
    // The id follows the marker byte as four bytes, lowest first: 258 is 0x0102, so 02 01 00 00.
    // The file need not exist, since the code is built without a picture.
    EXPECT_EQ(Texture("nowhere.png", 258).toTextCode(), std::string("\x1E\x02\x01\x00\x00", 5));
    EXPECT_EQ(Texture("nowhere.png", 0x0A0B0C0D).toTextCode(), std::string("\x1E\x0D\x0C\x0B\x0A", 5));
}

class TextureTest : public GraphicsTest {};

TEST_F(TextureTest, LoadsOnFirstUseAndAgainAfterRelease) {
    makeRenderer();
    // The sides differ so that a swapped width and height would show.
    writeImage("graphics/sprite.png", 32, 48, [](int, int) { return Pixel{10, 20, 30, 255}; });
    Texture texture(std::filesystem::absolute("graphics/sprite.png"), 0);
    EXPECT_FALSE(texture.isLoaded());
    // Asking for the size is what triggers the load here; nothing has been drawn yet.
    EXPECT_EQ(texture.getWidth(), 32);
    EXPECT_EQ(texture.getHeight(), 48);
    EXPECT_TRUE(texture.isLoaded());
    texture.release();
    EXPECT_FALSE(texture.isLoaded());
    // Release drops the loaded picture but not the record, so the same object can load again from
    // its path.
    EXPECT_EQ(texture.getWidth(), 32);
    EXPECT_TRUE(texture.isLoaded());
}

// (The registry warns about a missing file when it registers the path; the
// record itself warns when it is loaded.)
TEST_F(TextureTest, MissingFileWarnsAtLoadAndDrawsNothing) {
    Renderer& r = makeRenderer();
    LogCapture log;
    Texture texture("graphics/none.png", 3);
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
    // A picture that cannot be loaded reports 64 by 64. The second size query must not try and
    // warn again, which the count of one below checks.
    EXPECT_EQ(texture.getWidth(), 64);
    EXPECT_EQ(texture.getHeight(), 64);
    auto const warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 tests only the start of the message; the reason in the brackets is
    // left open.
    EXPECT_EQ(warnings[0].rfind("Unable to load texture graphics/none.png! (", 0), 0u) << warnings[0];

    r.beginFrame();
    // The white ground makes anything drawn for the missing picture visible at the pixel read
    // below.
    r.fillRect(nullptr, 255, 255, 255, 255);
    r.drawTexture(&texture, 0, 0, 64, 64, {255, 255, 255}, 255);
    EXPECT_EQ(readPixel(r, 10, 10), (Pixel{255, 255, 255, 255}));
    r.endFrame();
}

// Without a renderer no texture can be made: the plain one and the grey one
// each say so once, and neither is there to draw.
TEST_F(TextureTest, WithoutARendererEachTextureThatCannotBeMadeWarns) {
    // The test depends on makeRenderer() not having been called; with a renderer both textures
    // could be made and no warning would come.
    ASSERT_EQ(gameRenderer, nullptr);
    writeImage("graphics/unmade.png", 4, 4, [](int, int) { return Pixel{90, 60, 30, 255}; });
    Texture texture("graphics/unmade.png", 5);
    std::string const warning = "Unable to create texture from graphics/unmade.png! (No renderer)";
    LogCapture log;
    EXPECT_EQ(texture.getSDLTexture(), nullptr);
    EXPECT_EQ(log.texts(LogLevel::WARNING), std::vector<std::string>{warning});
    EXPECT_EQ(texture.getGreyscaleTexture(), nullptr);
    // The capture keeps earlier messages, so the list holds the plain texture's warning and
    // exactly one more for the grey one.
    EXPECT_EQ(log.texts(LogLevel::WARNING), (std::vector<std::string>{warning, warning}));
}

TEST_F(TextureTest, OpaqueBlackIsTransparentAndColourAndAlphaModulate) {
    Renderer& r = makeRenderer();
    // Left column opaque black, right column white, bottom row half-transparent white.
    writeImage("graphics/mask.png", 2, 2, [](int x, int y) {
        // This check comes first, so the bottom left pixel is half-transparent white too, not
        // black.
        if (y == 1) return Pixel{255, 255, 255, 128};
        return x == 0 ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 255, 255};
    });
    Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("mask.png"));
    ASSERT_NE(texture, nullptr);

    r.beginFrame();
    r.fillRect(nullptr, 0, 0, 200, 255);
    // Two pixels stretched over 20 give each a 10 by 10 block, so reading at 5 and 15 lands in the
    // middle of a block, away from its edges.
    r.drawTexture(texture, 0, 0, 20, 20, {128, 64, 255}, 255);
    EXPECT_EQ(readPixel(r, 5, 5), (Pixel{0, 0, 200, 255})) << "black is keyed out";
    EXPECT_TRUE(near(readPixel(r, 15, 5), {128, 64, 255, 255})) << readPixel(r, 15, 5);
    // Pixel alpha 128 over blue 200, light (128, 64, 255).
    EXPECT_TRUE(near(readPixel(r, 15, 15), {64, 32, 227, 255}, 3)) << readPixel(r, 15, 15);

    r.fillRect(nullptr, 0, 0, 0, 255);
    r.drawTexture(texture, 0, 0, 20, 20, {255, 255, 255}, 128);
    EXPECT_TRUE(near(readPixel(r, 15, 5), {128, 128, 128, 255})) << readPixel(r, 15, 5);
    r.endFrame();
}

TEST_F(TextureTest, GreyscaleOnlyForTexturePartsAndGreyZeroIsTransparent) {
    Renderer& r = makeRenderer();
    writeImage("graphics/colours.png", 3, 1, [](int x, int) {
        // The expected greys are the channel mean with the fraction dropped: 3 / 3 = 1, 2 / 3 = 0
        // and 180 / 3 = 60. The middle pixel is not black itself, yet its grey is 0 and so
        // vanishes.
        Pixel const row[] = {{3, 0, 0, 255}, {1, 1, 0, 255}, {90, 60, 30, 255}};
        return row[x];
    });
    Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("colours.png"));
    LogCapture log;

    r.beginFrame();
    r.fillRect(nullptr, 0, 0, 250, 255);
    r.setGreyscale(true);
    r.drawTexturePart(texture, 0, 0, 3, 1, 0, 0, 30, 10, {255, 255, 255}, 255);
    EXPECT_EQ(readPixel(r, 5, 5), (Pixel{1, 1, 1, 255}));
    EXPECT_EQ(readPixel(r, 15, 5), (Pixel{0, 0, 250, 255})) << "grey 0 is keyed out";
    EXPECT_EQ(readPixel(r, 25, 5), (Pixel{60, 60, 60, 255}));
    // The whole-texture operation ignores the flag.
    r.drawTexture(texture, 0, 20, 30, 10, {255, 255, 255}, 255);
    EXPECT_EQ(readPixel(r, 25, 25), (Pixel{90, 60, 30, 255}));
    r.setGreyscale(false);
    // With the flag off, the same texture shows its own colours again, so making the grey picture
    // has not replaced the plain one. Source column 2 is the third pixel.
    r.drawTexturePart(texture, 2, 0, 1, 1, 0, 40, 10, 10, {255, 255, 255}, 255);
    EXPECT_EQ(readPixel(r, 5, 45), (Pixel{90, 60, 30, 255}));
    r.endFrame();
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty()) << "a grey picture made as asked is no failure";
}

TEST_F(TextureTest, QualityChangeReleasesEveryTextureAtTheNextFrame) {
    Renderer& r = makeRenderer();
    writeImage("graphics/a.png", 8, 8, [](int, int) { return Pixel{200, 0, 0, 255}; });
    Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("a.png"));
    // The size query forces a load, so that there is something to release.
    EXPECT_EQ(texture->getWidth(), 8);
    ASSERT_TRUE(texture->isLoaded());

    // The request only takes effect in beginFrame(). The pointer stays good across it, and the
    // next draw loads the picture again.
    r.setReloadTextures();
    r.beginFrame();
    EXPECT_FALSE(texture->isLoaded());
    r.drawTexture(texture, 0, 0, 8, 8, {255, 255, 255}, 255);
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(readPixel(r, 4, 4), (Pixel{200, 0, 0, 255}));
    r.endFrame();
}

}  // namespace
// The texture is made from the decoded picture with its keyed-out black made
// alpha beforehand: it holds what SDL makes of the keyed picture itself.
TEST_F(TextureTest, ATextureHoldsWhatSDLMakesOfTheKeyedPicture) {
    Renderer& r = makeRenderer(200, 100);
    writeImage("graphics/keyed.png", 40, 30, [](int x, int y) {
        if ((x + y) % 5 == 0) return Pixel{0, 0, 0, 255};
        if (x == 3) return Pixel{0, 0, 0, 120};  // translucent black stays
        // Green never falls below 255 - 29 * 8 = 23, so no pixel from this line is black; only the
        // two lines above make black ones.
        return Pixel{x * 6, 255 - y * 8, (x * y * 5) % 256, x < 10 ? 50 + y * 6 : 255};
    });
    SDL_Surface* keyed = loadPNG("graphics/keyed.png");
    ASSERT_NE(keyed, nullptr);
    // The key must be set before the texture is created, because SDL turns it into alpha during
    // that conversion.
    SDL_SetColorKey(keyed, SDL_TRUE, SDL_MapRGB(keyed->format, 0, 0, 0));
    SDL_Texture* bySDL = SDL_CreateTextureFromSurface(r.getSDLRenderer(), keyed);
    SDL_FreeSurface(keyed);
    ASSERT_NE(bySDL, nullptr);
    Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("keyed.png"));
    // Both textures go through the same steps on the same ground, so the frames can be compared
    // exactly, without a tolerance.
    auto frame = [&](SDL_Texture* image) {
        r.beginFrame();
        // The ground changes every 4 rows, so a wrong alpha shows against many colours. The last
        // strip starts at 96, which keeps y * 2 and 250 - y within a byte.
        for (int y = 0; y < 100; y += 4) r.fillRect(SDL_Rect{0, y, 200, 4}, uint8_t(y * 2), uint8_t(250 - y), 90, 255);
        // The target has the picture's own size, so scaling plays no part in the comparison.
        SDL_Rect const at{20, 10, 40, 30};
        SDL_SetTextureAlphaMod(image, 200);
        SDL_RenderCopy(r.getSDLRenderer(), image, nullptr, &at);
        std::vector<uint32_t> pixels(200 * 100);
        // The pixels are read before the frame ends, since SDL does not promise the drawn content
        // after presenting. The last argument is the row length in bytes.
        SDL_RenderReadPixels(r.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 200 * 4);
        r.endFrame();
        return pixels;
    };
    std::vector<uint32_t> const expected = frame(bySDL);
    EXPECT_EQ(frame(texture->getSDLTexture()), expected);
    // This texture was created by the test and is freed here; the other belongs to its record.
    SDL_DestroyTexture(bySDL);
}

// A kept picture has a place only for a size with both sides; one size and
// scaling is reserved once.
TEST(TextureKept, ASizeWithoutBothSidesGetsNoPlace) {
    Texture texture("nowhere.png", 1);
    SDL_ScaleMode const scaling = SDL_ScaleModeNearest;
    EXPECT_FALSE(texture.reserveKeptPicture(0, 10, scaling));
    EXPECT_FALSE(texture.reserveKeptPicture(10, 0, scaling));
    EXPECT_FALSE(texture.reserveKeptPicture(-1, 10, scaling));
    EXPECT_TRUE(texture.reserveKeptPicture(1, 1, scaling));
    // The answer is true only for a new place, so repeating a size and scaling gives false, while
    // the same size with another scaling counts as new.
    EXPECT_FALSE(texture.reserveKeptPicture(1, 1, scaling));
    EXPECT_TRUE(texture.reserveKeptPicture(1, 1, SDL_ScaleModeLinear));
}

// A picture made ahead is scaled as SDL will scale the texture it stands in
// for: SDL reads the quality hint by its names or by its number.
TEST(TextureKept, TheScalingIsTheOneTheHintNames) {
    char const* const kept = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    // The text is copied because SDL owns the returned string and may free it when the hint is set
    // again.
    std::string const before = kept ? kept : "";
    struct Row {
        char const* hint;
        SDL_ScaleMode scaling;
    };
    for (Row const& row : {Row{"nearest", SDL_ScaleModeNearest}, Row{"NEAREST", SDL_ScaleModeNearest},
                           Row{"linear", SDL_ScaleModeLinear}, Row{"Linear", SDL_ScaleModeLinear},
                           Row{"best", SDL_ScaleModeBest}, Row{"0", SDL_ScaleModeNearest},
                           Row{"1", SDL_ScaleModeLinear}, Row{"2", SDL_ScaleModeBest}}) {
        // Override priority lets each row replace the one before it, and an environment setting
        // too.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, row.hint, SDL_HINT_OVERRIDE);
        EXPECT_EQ(Texture::scalingNow(), row.scaling) << row.hint;
    }
    // The hint is global to the process, so it is put back for later tests. The checks above are
    // EXPECTs, so a failing row still reaches this line.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, before.empty() ? nullptr : before.c_str(), SDL_HINT_OVERRIDE);
}

}  // namespace vorrak::testing
