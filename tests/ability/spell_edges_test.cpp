// Spells at the edges of their ranges: POISON too weak to poison, and the
// rain of RAINFALL in windows of other shapes than the usual one.
#include <filesystem>

#include "engine/game_engine.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "school_fixture.h"

namespace {

using vorrak::ability::SpellID;

class SpellEdges : public vorrak::testing::SkySchoolTest {};

// n = power / 5 and, when above 0, U[n, 6n]; the poison lasts n / 2 turns, so
// it takes hold only from n = 2 on. The damage taken is n (no armour, no resistance).
TEST_F(SpellEdges, PoisonTakesHoldOnlyForAtLeastOneTurn) {
    int weak = 0, strong = 0;
    for (int power : {0, 4, 5, 9}) {
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE("power " + std::to_string(power) + ", round " + std::to_string(round));
            startGame(uint64_t(100 + round));
            auto target = monster(12, 10);
            ASSERT_TRUE(target);
            int const before = target->getHitPoints();
            ASSERT_TRUE(cast(SpellID::POISON, power, {12, 10}));
            int const n = before - target->getHitPoints();
            EXPECT_LE(n, 6 * (power / 5));
            EXPECT_EQ(target->hasSpellEffect(SpellID::STATUS_POISONED), n / 2 > 0) << "n = " << n;
            (n / 2 > 0 ? strong : weak) += 1;
        }
    }
    EXPECT_GT(strong, 0);
    EXPECT_GT(weak, 32) << "every cast below power 5, and some above";
}

// The drops fall through the view as the window shows it: down to its last
// row, never a tile below it, whatever the window's shape.
class RainInAWindow : public SpellEdges, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        auto const [w, h] = GetParam();
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(w);
        preferences.resolutionHeight = uint32_t(h);
        gameEngine = std::make_unique<GameEngine>(preferences);
        ASSERT_TRUE(gameEngine->isUsable());
        SpellEdges::SetUp();
    }
    void TearDown() override {
        SpellEdges::TearDown();
        if (gameEngine) gameEngine->clearStates();
        gameEngine.reset();
        std::filesystem::current_path(previous);
    }

    vorrak::testing::TempDir folder;
    std::filesystem::path previous;
};

TEST_P(RainInAWindow, TheDropsFallToTheBottomOfTheViewAndNoFurther) {
    Renderer const& renderer = *gameEngine->getRenderer();
    float const top = renderer.getViewTop();
    float const bottom = top + renderer.getViewHeightInTiles();
    ASSERT_TRUE(cast(SpellID::RAINFALL, 0));
    std::vector<std::shared_ptr<Particle>> drops;
    for (auto const& particle : shown.particles)
        if (particle->getSize() == 0.1f) drops.push_back(particle);
    ASSERT_EQ(drops.size(), 250u);
    // The slowest drop and the fastest (0.25 and 0.8725 tiles an update).
    for (auto const& drop : {drops.front(), drops.back()}) {
        float lowest = top;
        for (int update = 0; update < 400; ++update) {
            drop->update();
            ASSERT_GE(drop->getPosition().y, top);
            lowest = std::max(lowest, drop->getPosition().y);
        }
        EXPECT_LT(lowest, bottom) << "a drop below the view";
        EXPECT_GT(lowest, bottom - 0.9f) << "a dry strip at the bottom of the view";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RainInAWindow,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{1280, 1024}));

}  // namespace
