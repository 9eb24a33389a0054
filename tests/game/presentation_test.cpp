// The presentation seam: the quiet one answers at once and records, the game's
// one paces the game thread with the frame lock let go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"

// Exercises two ways of presenting the game: one that records its calls and finishes effects at
// once, and one that works on the running game and the frame lock. The first is installed for a
// scope behind the global accessor, and its recorded lists are then compared. The second is called
// directly, without a renderer. In the threading test the main thread holds the frame lock, so the
// helper threads get on only while a pause or a wait gives it up.
TEST(presentation, theQuietOneIsTheDefaultAndRecordsEverything) {
    vorrak::Presentation* const before = &vorrak::presentation();
    {
        vorrak::ScopedQuietPresentation quiet;
        EXPECT_EQ(&vorrak::presentation(), &quiet);
        quiet.pause(std::chrono::milliseconds(300));
        quiet.playSound(SOUND_SUCCESS);
        quiet.playRandomBlowSound();
        quiet.addLogMessage("hello", {1, 2, 3});
        quiet.setCamera({4.5f, 6.0f});
        EXPECT_FALSE(quiet.isInView({0, 0}));
        vorrak::graphics::ParticleProperties glow;
        glow.position = Position2D<float>{2, 3};
        auto particle = quiet.spawnParticle(glow);
        ASSERT_TRUE(particle);
        EXPECT_TRUE(particle->isAlive());
        quiet.waitForParticle(particle);  // finished at once, nothing waits
        EXPECT_FALSE(particle->isAlive());

        EXPECT_EQ(quiet.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(300)});
        // The random blow is recorded under one fixed id, so the list can be compared exactly.
        EXPECT_EQ(quiet.sounds, (std::vector<SoundID>{SOUND_SUCCESS, vorrak::QuietPresentation::BLOW_SOUND}));
        ASSERT_EQ(quiet.messages.size(), 1u);
        EXPECT_EQ(quiet.messages[0].text, "hello");
        EXPECT_EQ(quiet.particleWaits, 1u);
        EXPECT_EQ(quiet.camera, (Position2D<float>{4.5f, 6.0f}));
    }
    EXPECT_EQ(&vorrak::presentation(), before);
}

TEST(presentation, theGamesMessagesGoToTheRunningGamesLog) {
    vorrak::SdlPresentation game;
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    game.addLogMessage("The rat bites.", {255, 0, 0});
    auto const lines = SaveGame::getCurrent()->getLogMessages();
    // Dropped before the first ASSERT, which returns on failure and would leave this game current
    // for later tests. The entries in lines must outlive the game.
    SaveGame::setCurrent(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->getText(), "The rat bites.");
    EXPECT_EQ(lines[0]->getColour(), vorrak::graphics::Colour(255, 0, 0));
}

TEST(presentation, theGamesPausesAndWaitsLetTheFrameLockGo) {
    vorrak::SdlPresentation game;
    EXPECT_FALSE(game.isInView({0, 0})) << "no renderer, nothing in view";
    game.setCamera({1, 1});  // without a renderer: nothing happens

    std::atomic<bool> framed{false};
    std::lock_guard held(vorrak::frameLock());  // as the game thread holds it
    // Blocks until the main thread lets go, so a pause that kept the lock would leave the loop
    // below spinning forever.
    std::thread frame([&] {
        std::lock_guard lock(vorrak::frameLock());
        framed = true;
    });
    while (!framed) game.pause(std::chrono::milliseconds(1));
    frame.join();

    // A particle that another thread finishes: the wait gives up the lock meanwhile.
    vorrak::QuietPresentation maker;
    auto particle = maker.spawnParticle({});
    std::thread finisher([&] {
        std::lock_guard lock(vorrak::frameLock());
        particle->kill();
    });
    game.waitForParticle(particle);
    EXPECT_FALSE(particle->isAlive()) << "the wait ended before the particle";
    finisher.join();
    // The wait must take the lock back before it returns, or held would unlock a mutex this thread
    // does not own.
    EXPECT_TRUE(vorrak::frameLock().heldByCurrentThread());
}
