// Particles and the particle engine: lifecycle, repairs, waiting, bolts, threads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "creatures/damage_type.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "graphics/texture.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "support/test_support.h"
#include "view_fakes.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

using vorrak::graphics::BoltParticle;
using vorrak::graphics::Colour;
using vorrak::graphics::ParticleProperties;
using vorrak::testing::FakeGame;
using vorrak::testing::LogCapture;

namespace {

// Makes a particle with a null sprite, enough wherever a test never draws it. By default its
// update function is empty, and update() has to cope with that, since several tests step such
// particles hundreds of times.
std::shared_ptr<Particle> plainParticle(Particle::UpdateFunction f = {}) {
    return std::make_shared<Particle>(nullptr, std::move(f));
}

TEST(particle, fadesEachUpdateAndStillRunsItsUpdateWhenItDies) {
    int calls = 0;
    auto p = plainParticle([&](Particle&) { ++calls; });
    // Alpha starts at 255, which is 5 x 51: four updates leave 204, 153, 102 and 51, and the fifth
    // lands exactly on 0 and ends the particle.
    p->setFadeSpeed(51);
    for (int expected : {204, 153, 102, 51}) {
        p->update();
        EXPECT_EQ(p->getAlpha(), expected);
        EXPECT_TRUE(p->isAlive());
    }
    p->update();
    EXPECT_EQ(p->getAlpha(), 0);
    EXPECT_FALSE(p->isAlive());
    // The fifth call comes from the very update that killed the particle, so fading happens before
    // the update function runs and does not cut it off.
    EXPECT_EQ(calls, 5);
    p->update();  // dead: nothing more
    EXPECT_EQ(calls, 5);
}

TEST(particle, lifetimeAndAZeroFadeStep) {
    int calls = 0;
    auto expired = plainParticle([&](Particle&) { ++calls; });
    expired->setFadeSpeed(10);
    expired->setLifetime(1);
    // Read after setLifetime, so the particle's own start cannot be later than this; two ticks on,
    // a lifetime of 1 is surely over.
    Uint32 const set = SDL_GetTicks();
    // Past its end: two ticks of the clock it reads, however long that takes.
    while (SDL_GetTicks() < set + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    expired->update();
    // Expiry is checked before anything else in the update: alpha is still 255 despite the fade
    // step of 10, and the function was not called. Death by fading differs, as there the function
    // still runs.
    EXPECT_FALSE(expired->isAlive());
    EXPECT_EQ(expired->getAlpha(), 255);
    EXPECT_EQ(calls, 0);

    auto lasting = plainParticle();
    lasting->setLifetime(60000);
    // 300 updates are more than the 255 levels of alpha, so even a default fade step of 1 would
    // have ended this particle.
    for (int i = 0; i < 300; ++i) lasting->update();
    EXPECT_TRUE(lasting->isAlive());
    EXPECT_EQ(lasting->getAlpha(), 255);

    auto faded = plainParticle();
    // fade() works at once, without an update: 255 - 100 = 155, and taking off the remaining 155
    // reaches 0 and kills.
    faded->fade(100);
    EXPECT_EQ(faded->getAlpha(), 155);
    faded->fade(155);
    EXPECT_FALSE(faded->isAlive());
}

TEST(particle, settersClampAndSizeKeepsTheCentre) {
    auto p = plainParticle();
    // The setter takes more than a byte holds and clamps it; plain narrowing would turn 300 into
    // 44 and -5 into 251.
    for (auto [in, out] : {std::pair{300, 255}, {-5, 0}, {128, 128}}) {
        p->setAlpha(in);
        EXPECT_EQ(p->getAlpha(), out) << in;
    }
    p->setPosition({3.0f, 4.0f});
    // Sizes of zero or less are ignored, so the size stays 1 and the position stays (3, 4) for the
    // step below.
    p->setSize(0.0f);
    p->setSize(-1.0f);
    EXPECT_EQ(p->getSize(), 1.0f);
    // At size 1 the centre is (3.5, 4.5); half of the new size is 0.25, which puts the top-left at
    // (3.25, 4.25).
    p->setSize(0.5f);
    EXPECT_EQ(p->getPosition(), Position2D<float>(3.25f, 4.25f));

    auto shrinking = plainParticle();
    shrinking->setSize(0.2f);
    // 0.2 - 0.3 would be below zero, so each growth step is skipped whole: the size neither
    // changes nor is clamped, and the particle lives on.
    shrinking->setGrowth(-0.3f);
    for (int i = 0; i < 5; ++i) shrinking->update();
    EXPECT_FLOAT_EQ(shrinking->getSize(), 0.2f);
    EXPECT_TRUE(shrinking->isAlive());
    // A step to exactly 0 is skipped too.
    auto vanishing = plainParticle();
    vanishing->setSize(0.5f);
    vanishing->setGrowth(-0.5f);
    vanishing->update();
    EXPECT_FLOAT_EQ(vanishing->getSize(), 0.5f);

    auto growing = plainParticle();
    // Three steps take the size from 1 to 4 about the centre (0.5, 0.5), so the top-left ends at
    // 0.5 - 2 = -1.5 on both axes.
    growing->setGrowth(1.0f);
    growing->setRotationSpeed(10.0f);
    for (int i = 0; i < 3; ++i) growing->update();
    EXPECT_FLOAT_EQ(growing->getSize(), 4.0f);
    EXPECT_EQ(growing->getPosition(), Position2D<float>(-1.5f, -1.5f));
    EXPECT_DOUBLE_EQ(growing->getAngle(), 30.0);
}

// Every property of the record reaches the particle: what it starts with, and
// what each step adds (growing, turning, fading).
TEST(particle, makingOneHandsItEveryProperty) {
    int unused = 0;
    ParticleProperties properties;
    // The address only has to be non-null. This holds as long as makeParticle stores the pointer
    // without reading the texture behind it.
    properties.sprite = reinterpret_cast<Texture*>(&unused);  // never drawn here
    properties.position = Position2D<float>{3.0f, 4.0f};
    properties.alpha = 200;
    properties.fadeSpeed = 20;
    properties.growth = 0.5f;
    properties.angle = 15.0;
    properties.rotationSpeed = 10.0f;
    properties.colour = Colour(10, 20, 30);
    properties.flip = vorrak::graphics::ParticleFlip::HORIZONTAL;
    auto const p = vorrak::graphics::makeParticle(properties);
    EXPECT_EQ(p->getPosition(), Position2D<float>(3.0f, 4.0f));
    EXPECT_EQ(p->getAlpha(), 200);
    EXPECT_EQ(p->getColour(), Colour(10, 20, 30));
    EXPECT_EQ(p->getFlip(), vorrak::graphics::ParticleFlip::HORIZONTAL);
    EXPECT_DOUBLE_EQ(p->getAngle(), 15.0);
    // One step applies everything together: alpha 200 - 20, size 1 + 0.5, angle 15 + 10, and the
    // top-left moves back by half the growth, 0.25, to keep the centre.
    p->update();
    EXPECT_EQ(p->getAlpha(), 180);
    EXPECT_FLOAT_EQ(p->getSize(), 1.5f);
    EXPECT_EQ(p->getPosition(), Position2D<float>(2.75f, 3.75f));
    EXPECT_DOUBLE_EQ(p->getAngle(), 25.0);
}

TEST(particle, spawningRepairsBadPropertiesWithAWarning) {
    FakeGame game;
    // Each case spoils one property of an otherwise good record, then checks both the record,
    // which spawnParticle repairs in place, and the particle made from it.
    struct Case {
        char const* warning;
        void (*spoil)(ParticleProperties&);
        void (*check)(ParticleProperties const&, Particle const&);
    };
    Case const cases[] = {
        {"Trying to spawn particle with no sprite", [](ParticleProperties& p) { p.sprite = nullptr; },
         [](ParticleProperties const&, Particle const&) {}},
        {"Trying to spawn particle with missing position", [](ParticleProperties& p) { p.position.reset(); },
         [](ParticleProperties const& p, Particle const& particle) {
             EXPECT_EQ(particle.getPosition(), Position2D<float>(0, 0));
             EXPECT_TRUE(p.position.has_value());
         }},
        {"Trying to spawn particle with negative size", [](ParticleProperties& p) { p.size = -2.0f; },
         [](ParticleProperties const& p, Particle const& particle) {
             // The two sizes differ on purpose: the record is repaired to 0, and a size of 0
             // leaves the particle at its starting size of 1.
             EXPECT_EQ(particle.getSize(), 1.0f);
             EXPECT_EQ(p.size, 0.0f);
         }},
        {"Trying to spawn particle with zero or less duration", [](ParticleProperties& p) { p.duration = 0; },
         [](ParticleProperties const& p, Particle const&) { EXPECT_FALSE(p.duration.has_value()); }},
    };
    for (auto const& c : cases) {
        // A fresh capture for each case, so that the count of one below covers this case alone and
        // shows that no other property was reported.
        LogCapture log;
        ParticleProperties properties;
        properties.sprite = reinterpret_cast<Texture*>(&game);  // never drawn here
        properties.position = Position2D<float>{1, 1};
        c.spoil(properties);
        auto particle = vorrak::graphics::spawnParticle(properties);
        EXPECT_TRUE(log.contains(LogLevel::WARNING, c.warning)) << c.warning;
        EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u) << c.warning;
        c.check(properties, *particle);
    }
    // A faulty record still yields a particle handed to the game's engine. Nothing steps that
    // engine here, so all four are still waiting to be adopted.
    EXPECT_EQ(game.particles->getPendingCount(), 4u);

    // A size of exactly 0 is no fault: no warning, and the particle keeps size 1.
    {
        LogCapture quiet;
        ParticleProperties zero;
        zero.sprite = reinterpret_cast<Texture*>(&game);
        zero.position = Position2D<float>{1, 1};
        zero.size = 0.0f;
        EXPECT_EQ(vorrak::graphics::spawnParticle(zero)->getSize(), 1.0f);
        EXPECT_TRUE(quiet.texts(LogLevel::WARNING).empty());
    }

    // A const record is repaired in a copy and stays as it was.
    LogCapture log;
    // This record lacks a sprite as well as a position, so the check below looks for the
    // position's warning without counting warnings.
    ParticleProperties const untouched{};
    auto particle = vorrak::graphics::spawnParticle(untouched);
    EXPECT_FALSE(untouched.position.has_value());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Trying to spawn particle with missing position"));
}

TEST(particle, aSpawnedSpriteIsCentredOnItsTile) {
    FakeGame game;
    ParticleProperties properties;
    properties.position = Position2D<float>{10, 7};
    properties.size = 0.5f;
    properties.alpha = 90;
    properties.fadeSpeed = 3;
    properties.colour = {1, 2, 3};
    properties.duration = 60000;
    auto p = vorrak::graphics::spawnParticle(properties);
    // At size 0.5 the sprite's top-left is (10.25, 7.25) in tiles, or (656, 464) in pixels of 64
    // to a tile; half of its 32 pixels more gives the centre (672, 480).
    SDL_Rect const r = p->screenRect({0, 0}, 64, 64);
    EXPECT_EQ(r.x + r.w / 2, 672);  // centre of tile 10
    EXPECT_EQ(r.y + r.h / 2, 480);  // centre of tile 7
    EXPECT_EQ(r.w, 32);
    EXPECT_EQ(p->getAlpha(), 90);
    EXPECT_EQ(p->getColour(), Colour(1, 2, 3));
    p->update();
    EXPECT_EQ(p->getAlpha(), 87);
    // Rounded to the nearest pixel, halves away from zero.
    p->setPosition({-0.5f / 64, 1.5f / 64});
    // -0.5 tells this rounding apart from rounding to even, which would give 0, and 1.5 tells it
    // apart from truncation, which would give 1.
    EXPECT_EQ(p->screenRect({0, 0}, 64, 64).x, -1);
    EXPECT_EQ(p->screenRect({0, 0}, 64, 64).y, 2);
}

TEST(particle, killingReleasesEveryWaiter) {
    auto dead = plainParticle();
    dead->kill();
    dead->waitUntilFinished();  // returns at once

    auto p = plainParticle();
    std::atomic<int> released{0};
    // The kill may come before or after either thread starts to wait. Both orders must end the
    // wait, so the test needs no sleep; a lost wake-up would show as a join that hangs.
    std::thread a([&] { p->waitUntilFinished(); ++released; });
    std::thread b([&] { p->waitUntilFinished(); ++released; });
    p->kill();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(particle, damageNumbersHaveASpritePerKind) {
    LogCapture quiet;  // no sprite files here
    struct Case {
        uint8_t type;
        char const* sprite;
    };
    // The values 7 and 255 in the last rows match no kind and fall back to the physical sprite, so
    // the lookup must not index a table with the raw byte.
    Case const cases[] = {{DamageType::PHYSICAL, "damage_physical.png"}, {DamageType::MAGIC, "damage_magic.png"},
                          {DamageType::FIRE, "damage_fire.png"},         {DamageType::POISON, "damage_poison.png"},
                          {DamageType::LIGHTNING, "damage_lightning.png"}, {DamageType::COLD, "damage_cold.png"},
                          {DamageType::TRUE, "damage_true.png"},         {7, "damage_physical.png"},
                          {255, "damage_physical.png"}};
    for (auto const& c : cases) {
        Texture* texture = DamageType::getParticleTexture(c.type);
        // A texture comes back even though its file is absent, which is what lets the test compare
        // paths. Only file name and directory are checked, so the asset root may lie anywhere.
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::filesystem::path(texture->getPath()).filename(), c.sprite) << int(c.type);
        EXPECT_EQ(std::filesystem::path(texture->getPath()).parent_path().filename(), "particles");
    }
}

TEST(particle, waitingGivesUpTheFrameLockMeanwhile) {
    auto p = plainParticle();
    std::atomic<bool> holdsAgain{false};
    std::atomic<bool> locked{false};
    std::thread logic([&] {
        std::lock_guard frame(vorrak::frameLock());
        // Set only once the frame lock is held, so the main thread cannot take the lock first; its
        // try_lock can then succeed only after the wait has given the lock up.
        locked = true;
        p->waitUntilFinished();
        holdsAgain = vorrak::frameLock().heldByCurrentThread();
    });
    {
        // The "main thread" gets a frame while the logic waits, and ends the wait.
        while (!locked) std::this_thread::yield();
        // A limit, so that a wait which keeps the lock fails the test with a message instead of
        // spinning forever.
        auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool gotFrame = false;
        while (!(gotFrame = vorrak::frameLock().try_lock()) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        EXPECT_TRUE(gotFrame) << "the waiting thread kept the frame lock";
        // Done whether or not the lock was obtained, as the logic thread could otherwise never be
        // joined.
        p->kill();
        // Must come before the join: the waiting thread takes the frame lock again before
        // waitUntilFinished returns, and would block on it here.
        if (gotFrame) vorrak::frameLock().unlock();
    }
    logic.join();
    EXPECT_TRUE(holdsAgain);
}

TEST(particleEngine, adoptsUpdatesAndDropsInOrder) {
    // With ManualSteps the particles advance only when step() is called, which makes the order and
    // counts below exact.
    ParticleEngine engine{ParticleEngine::ManualSteps{}};
    std::vector<std::string> order;
    std::shared_ptr<Particle> child;
    auto parent = plainParticle([&](Particle&) {
        order.push_back("parent");
        if (!child) {
            child = plainParticle([&](Particle&) { order.push_back("child"); });
            // A particle added during the pass goes to the pending list, so the list being walked
            // does not change. The child is adopted by the next step and runs after its parent.
            engine.addParticle(child);  // from inside the update pass
        }
    });
    engine.addParticle(parent);
    EXPECT_EQ(engine.getActiveCount(), 0u);
    engine.step();
    EXPECT_EQ(order, (std::vector<std::string>{"parent"}));
    EXPECT_EQ(engine.getPendingCount(), 1u);
    engine.step();
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "parent", "child"}));
    parent->kill();
    engine.step();
    EXPECT_EQ(engine.getActiveCount(), 1u);
    // The one reference left is the test's own.
    EXPECT_EQ(parent.use_count(), 1);  // the engine let go of the dead one
}

TEST(particleEngine, theThreadRunsParticlesUntilTheyDie) {
    FakeGame game(true);
    ParticleProperties properties;
    properties.position = Position2D<float>{0, 0};
    // 255 falls to 155, then 55, and the third step must stop at 0 rather than wrap around.
    properties.fadeSpeed = 100;
    auto p = vorrak::graphics::spawnParticle(properties);
    p->waitUntilFinished();
    EXPECT_EQ(p->getAlpha(), 0);
    // The wait can end before the engine has dropped the dead particle, so the counts are polled
    // until a later pass has cleared it.
    while (game.particles->getActiveCount() + game.particles->getPendingCount() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(particleEngine, destroyingTheEngineReleasesWaiters) {
    auto engine = std::make_unique<ParticleEngine>();
    // It neither fades nor expires, so only the engine's destruction can end it. If the waiter
    // starts after the reset, it finds a dead particle and returns at once.
    auto forever = plainParticle();
    engine->addParticle(forever);
    std::thread waiter([&] { forever->waitUntilFinished(); });
    engine.reset();
    waiter.join();
    EXPECT_FALSE(forever->isAlive());
}

// Game logic, the particle thread and the light-map rebuild touch the same
// particles at once; run under ThreadSanitizer this shows the locking is sound,
// and in every build that each particle was updated, moved and ended.
TEST(particleEngine, logicUpdatesAndLightRebuildsShareParticlesSafely) {
    FakeGame game(true);
    vorrak::testing::FakeCreature viewer;
    std::atomic<bool> stop{false};
    std::atomic<int> updates{0};
    std::vector<std::shared_ptr<Particle>> spawned;
    std::thread logic([&] {
        for (int i = 0; i < 12; ++i) {
            ParticleProperties properties;
            properties.position = Position2D<float>{float(i % 16), 3};
            // 255 falls to 127 and then 0, so each particle gets two updates, and its function
            // also runs in the one that kills it.
            properties.fadeSpeed = 128;
            properties.onUpdate = [&game, &updates](Particle& p) {
                p.move(0.1f, 0.0f);
                // Marks the map stale so that the main thread's loop really rebuilds; a clean map
                // would skip the work and never read the particles.
                game.getLightMap().invalidate();
                ++updates;
            };
            auto p = vorrak::graphics::spawnParticle(properties);
            spawned.push_back(p);
            game.getLightMap().addLightSource(p, 2, {255, 255, 255}, {0, 0});
            {
                // Changes made outside an update need the engine's lock, because the particle
                // thread may be stepping this same particle. The update function above runs within
                // the step and takes no lock.
                auto lock = game.particles->lock();
                p->setText("hit");
                p->move(0.0f, 0.5f);
            }
            // Each particle is finished before the next one starts, so no update function still
            // refers to the test's locals when the logic thread ends.
            p->waitUntilFinished();
        }
        stop = true;
    });
    // The least a tile must offer for the light map to read it: an open floor that blocks nothing
    // and gives no light.
    struct Floor {
        bool blocksSight() const { return false; }
        bool isBlocking() const { return false; }
        bool hasFlag(uint32_t) const { return false; }
        bool emitsLight() const { return false; }
        uint8_t foreground = fg::EMPTY;
        struct L {
            uint8_t radius = 0;
            Colour colour;
        };
        L getLightSource() const { return {}; }
    };
    std::vector<std::vector<Floor>> level(16, std::vector<Floor>(16));
    int rebuilds = 0;
    // At least one rebuild, however soon the logic ends on a busy machine.
    do {
        game.getLightMap().recalculate({10, 10, 10}, viewer, level, false, {0, 0});
        (void)game.getLightMap().getLight({3, 3});
        ++rebuilds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!stop);
    logic.join();
    EXPECT_GT(rebuilds, 0);
    EXPECT_GE(updates, 12);
    // The vector has no mutex of its own: the logic thread alone fills it, and it is read only
    // after the join.
    ASSERT_EQ(spawned.size(), 12u);
    for (size_t i = 0; i < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(spawned[i]->isAlive());
        // The logic's own move and at least one update's.
        EXPECT_FLOAT_EQ(spawned[i]->getPosition().y, 3.5f);
        EXPECT_GT(spawned[i]->getPosition().x, float(i % 16));
    }
}

// The update function of a particle that fades out still runs after the kill,
// so its waiters go only when the particle thread's step is over: a waiter let
// go at the kill would read the particle while the step still changes it. The
// step after the kill gives such a waiter many turns of the processor to show
// itself (with the waiters held, it just takes them all).
TEST(particleEngine, WaitersOfAParticleKilledInItsStepGoWhenTheStepIsOver) {
    FakeGame game(true);
    std::atomic<bool> waiterGone{false};
    bool waiterGoneDuringTheStep = false;
    int updatesAfterTheKill = 0;
    ParticleProperties properties;
    properties.fadeSpeed = 255;  // dies at its first update
    properties.onUpdate = [&](Particle& p) {
        // A step of 255 takes alpha to 0 before the function is called, so the first call already
        // sees a dead particle and goes on past this line.
        if (p.isAlive()) return;
        // Bounded, because with the waiters properly held the flag cannot change during the step
        // and the loop has to run out.
        for (int turn = 0; turn < 20000 && !waiterGone; ++turn) std::this_thread::yield();
        waiterGoneDuringTheStep = waiterGone;
        p.move(1.0f, 0.0f);
        ++updatesAfterTheKill;
    };
    auto particle = vorrak::graphics::spawnParticle(properties);
    ASSERT_TRUE(particle);
    std::thread waiter([&] {
        particle->waitUntilFinished();
        waiterGone = true;
    });
    // The main thread waits too, so it reads the plain variables below only after the step that
    // writes them.
    particle->waitUntilFinished();
    waiter.join();
    EXPECT_EQ(updatesAfterTheKill, 1);
    EXPECT_FALSE(waiterGoneDuringTheStep);
}

TEST(particleBolt, pathWandersBesideTheLineBetweenTheTileCentres) {
    globalRandom.seed(7);
    BoltParticle down({5, 2}, {5, 3});
    auto const& p = down.getPoints();
    // One tile gives 3.03 steps, truncated to 3: the start, two wandering points 0.33 apart, and
    // the end, set exactly on the target's centre.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(down.isVertical());
    EXPECT_EQ(p.front(), Position2D<float>(5.5f, 2.5f));
    EXPECT_EQ(p.back(), Position2D<float>(5.5f, 3.5f));
    EXPECT_NEAR(p[1].y, 2.83f, 1e-5);
    EXPECT_NEAR(p[2].y, 3.16f, 1e-5);
    for (int i : {1, 2}) {
        EXPECT_GE(p[size_t(i)].x, 4.5f);
        EXPECT_LE(p[size_t(i)].x, 5.5f);
    }

    // No distance means no steps, leaving just the two ends at the same centre.
    BoltParticle same({4, 4}, {4, 4});
    EXPECT_EQ(same.getPoints(), (std::vector<Position2D<float>>{{4.5f, 4.5f}, {4.5f, 4.5f}}));

    // The columns differ, so the bolt counts as horizontal: the 3 columns set the number of steps,
    // and the 5 rows are crossed only by the last segment, which jumps to the target's centre.
    BoltParticle left({8, 1}, {5, 6});  // neither straight: wanders along row 1
    auto const& q = left.getPoints();
    ASSERT_EQ(q.size(), 10u);  // 3 x 3.030303 = 9 steps
    EXPECT_FALSE(left.isVertical());
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        EXPECT_NEAR(q[i].x, 8.5f - 0.33f * float(i), 1e-4);
        EXPECT_GE(q[i].y, 0.5f);
        EXPECT_LE(q[i].y, 1.5f);
    }
    EXPECT_EQ(q.back(), Position2D<float>(5.5f, 6.5f));
    EXPECT_EQ(left.getColour(), Colour(255, 255, 0));
}


// The sideways wander, replayed from the same draws: each point moves by
// -0.25 + 0.5 r from the one before and is held to the start tile's
// coordinate +- 0.5 (not its centre's), so long bolts lean toward lower
// coordinates and press against the lower bound.
TEST(particleBolt, eachPointWandersAQuarterEitherWayWithinTheStartTile) {
    struct Case {
        Position2D<short> from, to;
        // For 38 tiles: 38 x 3.030303 = 115.15, so 115 steps and 116 points.
        size_t points;  // 3.030303 steps a tile, truncated, and the two ends
    };
    for (Case const c : {Case{{2, 3}, {40, 3}, 116}, Case{{7, 40}, {7, 2}, 116}}) {
        globalRandom.seed(11);
        BoltParticle const bolt(c.from, c.to);
        bool const vertical = c.from.x == c.to.x;
        float const base = vertical ? float(c.from.x) : float(c.from.y);
        // The same seed again, so the loop draws the numbers the constructor drew. This holds only
        // while the constructor takes one draw for each inner point and no others.
        globalRandom.seed(11);
        // The start tile's centre is also the upper bound, so a bolt can at first only stay or
        // move lower.
        float side = base + 0.5f;
        bool touchedLower = false;
        auto const& points = bolt.getPoints();
        ASSERT_EQ(points.size(), c.points);
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            // With base 3, a draw of 0.2 moves 3.5 to 3.35, while a draw of 0.9 would give 3.65
            // and is held at 3.5. The held value, not the raw one, is what the next point starts
            // from.
            side = std::clamp(side - 0.25f + 0.5f * globalRandom.uniformReal(0.0f, 1.0f), base - 0.5f, base + 0.5f);
            // Exact comparison works here because clamp returns the bound itself.
            touchedLower |= side == base - 0.5f;
            EXPECT_FLOAT_EQ(vertical ? points[i].x : points[i].y, side) << i;
        }
        EXPECT_TRUE(touchedLower);
    }
}

}  // namespace
