// Particles on screen: sprites with colour, alpha and mirroring, floating texts,
// lightning bolts, and the engine drawing only what lives.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "graphics/font.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "graphics_fixture.h"

using vorrak::graphics::BoltParticle;
using vorrak::graphics::Colour;
using vorrak::graphics::ParticleProperties;
using vorrak::testing::Pixel;
using vorrak::testing::readPixel;

namespace {

class particleDrawing : public vorrak::testing::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A 16 x 16 star: the left half white, the right half transparent.
        vorrak::testing::writeImage("graphics/particles/star.png", 16, 16, [](int x, int) {
            return x < 8 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 0};
        });
        makeRenderer(800, 600);
    }
    std::shared_ptr<Particle> star(Position2D<float> at, Colour colour, uint8_t alpha) {
        ParticleProperties properties;
        vorrak::graphics::loadParticleTexture(properties, "star.png").position = at;
        properties.colour = colour;
        properties.alpha = alpha;
        return vorrak::graphics::makeParticle(properties);
    }
};

TEST_F(particleDrawing, spritesTakeColourAlphaAndMirroring) {
    Renderer& r = *renderer;
    star({2, 3}, {255, 0, 0}, 255)->draw(r, {0, 0});  // tile (2, 3): (128, 192) to (191, 255)
    EXPECT_EQ(readPixel(r, 140, 200), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(r, 180, 200), (Pixel{0, 0, 0, 255}));  // transparent half
    EXPECT_EQ(readPixel(r, 127, 200), (Pixel{0, 0, 0, 255}));

    star({5, 3}, {0, 255, 0}, 128)->draw(r, {1, 0});  // the origin shifts it one tile left
    EXPECT_TRUE(near(readPixel(r, 270, 200), {0, 128, 0, 255})) << readPixel(r, 270, 200);

    auto mirrored = star({6, 5}, {255, 255, 255}, 255);
    mirrored->setFlip(vorrak::graphics::ParticleFlip::HORIZONTAL);
    mirrored->draw(r, {0, 0});  // (384, 320)
    EXPECT_EQ(readPixel(r, 390, 330), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(r, 440, 330), (Pixel{255, 255, 255, 255}));
}

TEST_F(particleDrawing, aTextFloatsOverTheParticle) {
    ASSERT_TRUE(initFreeType());
    renderer->loadFont("english");
    auto number = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
    number->setPosition({4, 4});
    number->setText("88");
    number->draw(*renderer, {0, 0});
    int lit = 0;
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 224; y < 352; ++y)
        for (int x = 224; x < 352; ++x)
            if (readPixel(*renderer, x, y) != Pixel{0, 0, 0, 255}) {
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(lit, 20);
    // In the largest size class, centred on the particle's square.
    EXPECT_GT(right - left + 1, renderer->measureText("88", 5).width);
    EXPECT_LE(right - left + 1, renderer->measureText("88", 6).width);
    EXPECT_NEAR((left + right) / 2.0, 288.0, 3.0);
    // Digits stand on the line's baseline, a little above the middle of its height.
    EXPECT_NEAR((top + bottom) / 2.0, 288.0, 8.0) << top << ".." << bottom;
    renderer.reset();
    shutdownFreeType();
}

TEST_F(particleDrawing, boltLinesFadeOutwards) {
    // A bolt within one tile is a single point at the tile's centre, with yellow
    // beside it: alpha / 1 + 1 next to it and alpha / 2 + 1 one pixel further.
    struct Case {
        uint8_t alpha;
        int inner, outer;
    };
    for (Case c : {Case{255, 255, 128}, Case{10, 11, 6}}) {
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
        BoltParticle bolt({2, 2}, {2, 2});
        bolt.setAlpha(c.alpha);
        bolt.draw(*renderer, {0, 0});
        EXPECT_TRUE(near(readPixel(*renderer, 160, 160), {c.alpha, c.alpha, c.alpha, 255}, 1)) << int(c.alpha);
        for (int dx : {-1, 1})
            EXPECT_EQ(readPixel(*renderer, 160 + dx, 160), (Pixel{c.inner, c.inner, 0, 255})) << int(c.alpha);
        for (int dx : {-2, 2})
            EXPECT_EQ(readPixel(*renderer, 160 + dx, 160), (Pixel{c.outer, c.outer, 0, 255})) << int(c.alpha);
        EXPECT_EQ(readPixel(*renderer, 160, 161), (Pixel{0, 0, 0, 255}));
    }
}

TEST_F(particleDrawing, theEngineDrawsLivingParticlesAroundTheCamera) {
    ParticleEngine engine{ParticleEngine::ManualSteps{}};
    auto living = star({1, 1}, {255, 255, 255}, 255);
    auto dead = star({3, 1}, {255, 255, 255}, 255);
    engine.addParticle(living);
    engine.addParticle(dead);
    engine.step();
    dead->kill();
    // 800 x 600 at 64 pixels: 12.5 x 9.375 tiles; this camera puts the origin at (0, 0).
    engine.draw(*renderer, {6.25f, 4.6875f});
    EXPECT_EQ(readPixel(*renderer, 70, 70), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(*renderer, 200, 70), (Pixel{0, 0, 0, 255}));
}

// The engine draws unturned sprites through the tile compositor, over what the
// frame shows: the picture is SDL's (within one step of a channel, as for every
// compositor draw), in the order the particles come, across turned and mirrored
// sprites, texts and bolts that SDL draws in between; nothing under them is lost.
TEST_F(particleDrawing, theEnginesPictureIsSDLsWithTheCompositor) {
    using vorrak::graphics::PixelLoops;
    // Soft edges and every shade: colour from the position, alpha rising across.
    vorrak::testing::writeImage("graphics/particles/glow.png", 16, 16, [](int x, int y) {
        return Pixel{40 + x * 13, 250 - y * 15, 90 + (x * y) % 120, x * 17};
    });
    ASSERT_TRUE(initFreeType());
    renderer->loadFont("english");
    ASSERT_TRUE(renderer->isTileCompositorEnabled()) << "the software renderer composites";
    ParticleEngine engine{ParticleEngine::ManualSteps{}};
    auto const glow = [](Position2D<float> at, Colour colour, uint8_t alpha, float size = 1.0f) {
        ParticleProperties properties;
        vorrak::graphics::loadParticleTexture(properties, "glow.png").position = at;
        properties.colour = colour;
        properties.alpha = alpha;
        properties.size = size;
        return vorrak::graphics::makeParticle(properties);
    };
    engine.addParticle(glow({-0.4f, -0.3f}, {255, 255, 255}, 255, 1.5f));  // cut by the frame's corner
    engine.addParticle(glow({2, 1}, {200, 150, 100}, 180, 2.0f));
    auto turned = glow({2.5f, 1.5f}, {255, 255, 255}, 255, 2.0f);
    turned->setAngle(30.0);
    engine.addParticle(turned);
    engine.addParticle(glow({3, 2}, {90, 255, 120}, 230, 1.5f));  // over the turned one
    auto mirrored = star({5, 1}, {255, 255, 255}, 255);
    mirrored->setFlip(vorrak::graphics::ParticleFlip::HORIZONTAL);
    engine.addParticle(mirrored);
    engine.addParticle(star({5.25f, 1.25f}, {255, 60, 60}, 200));  // over the mirrored one
    auto number = glow({7, 2}, {255, 255, 255}, 255, 1.5f);
    number->setText("88");
    engine.addParticle(number);
    engine.addParticle(glow({7.4f, 2.4f}, {60, 60, 255}, 255));  // over the text
    engine.addParticle(std::make_shared<BoltParticle>(Position2D<short>{2, 4}, Position2D<short>{10, 4}));
    engine.addParticle(glow({4, 3.6f}, {255, 255, 0}, 255));  // over the bolt
    engine.addParticle(glow({11.8f, 8.9f}, {255, 255, 255}, 100, 1.5f));  // cut by the far corner
    engine.step();

    auto const frame = [&] {
        Renderer& r = *renderer;
        r.beginFrame();
        r.fillRect(nullptr, 70, 40, 110, 255);  // the level under the particles
        engine.draw(r, {6.25f, 4.6875f});       // the view's top-left corner at (0, 0)
        std::vector<uint32_t> pixels(size_t(r.getWidth()) * size_t(r.getHeight()));
        SDL_RenderReadPixels(r.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), r.getWidth() * 4);
        r.endFrame();
        return pixels;
    };
    renderer->setTileCompositorEnabled(false);
    std::vector<uint32_t> const expected = frame();
    int changed = 0;
    for (uint32_t p : expected) changed += (p & 0xFFFFFF) != 0x46286E;
    ASSERT_GT(changed, 6000) << "SDL drew the particles";
    renderer->setTileCompositorEnabled(true);
    std::vector<PixelLoops> loops{PixelLoops::SCALAR, PixelLoops::SSE2, PixelLoops::AVX2};
    for (PixelLoops loop : loops) {
        if (!renderer->getTileCompositor().setLoops(loop)) continue;
        std::vector<uint32_t> const pixels = frame();
        int worst = 0;
        size_t worstAt = 0;
        for (size_t k = 0; k < pixels.size(); ++k)
            for (int shift : {0, 8, 16}) {
                int const difference = std::abs(int((pixels[k] >> shift) & 0xFF) - int((expected[k] >> shift) & 0xFF));
                if (difference > worst) {
                    worst = difference;
                    worstAt = k;
                }
            }
        EXPECT_LE(worst, 1) << vorrak::graphics::pixelLoopsName(loop) << " at (" << worstAt % 800 << ", "
                            << worstAt / 800 << "): " << std::hex << pixels[worstAt] << " instead of "
                            << expected[worstAt];
    }
    renderer.reset();
    shutdownFreeType();
}

// The main thread draws while the particle thread updates and game logic spawns,
// moves and waits: under ThreadSanitizer this shows drawing and updating never
// meet; in every build, the frames show the stars and every particle ends.
TEST_F(particleDrawing, drawingWhileTheThreadUpdates) {
    ParticleEngine engine;
    std::atomic<bool> done{false};
    std::vector<std::shared_ptr<Particle>> spawned;
    std::mutex spawnedMutex;
    std::thread logic([&] {
        for (int i = 0; i < 8; ++i) {
            auto p = star({float(i), 2}, {255, 255, 255}, 255);
            {
                std::lock_guard lock(spawnedMutex);
                spawned.push_back(p);
            }
            p->setFadeSpeed(90);
            engine.addParticle(p);
            {
                auto lock = engine.lock();
                p->move(0.5f, 0.5f);
                p->setText("");
            }
            auto bolt = std::make_shared<BoltParticle>(Position2D<short>{1, 1}, Position2D<short>{1, 4});
            bolt->setFadeSpeed(128);
            engine.addParticle(bolt);
            p->waitUntilFinished();
            bolt->waitUntilFinished();
        }
        done = true;
    });
    int frames = 0;
    bool sawStar = false;
    while (!done) {
        engine.draw(*renderer, {6.25f, 4.6875f});
        ++frames;
        // Each star's white half covers one of these points, before or after its move.
        for (int i = 0; i < 8 && !sawStar; ++i) {
            for (int x : {64 * i + 20, 64 * i + 40}) sawStar = sawStar || readPixel(*renderer, x, 170).r > 0;
        }
    }
    logic.join();
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(sawStar);
    ASSERT_EQ(spawned.size(), 8u);
    for (auto const& p : spawned) EXPECT_FALSE(p->isAlive());
}

}  // namespace
