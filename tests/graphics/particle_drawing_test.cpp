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
    for (int y = 256; y < 320; ++y)
        for (int x = 256; x < 320; ++x) lit += readPixel(*renderer, x, y) != Pixel{0, 0, 0, 255};
    EXPECT_GT(lit, 20);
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
            EXPECT_TRUE(near(readPixel(*renderer, 160 + dx, 160), {c.inner, c.inner, 0, 255}, 1))
                << int(c.alpha) << " " << readPixel(*renderer, 160 + dx, 160);
        for (int dx : {-2, 2})
            EXPECT_TRUE(near(readPixel(*renderer, 160 + dx, 160), {c.outer, c.outer, 0, 255}, 1))
                << int(c.alpha) << " " << readPixel(*renderer, 160 + dx, 160);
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
