// What changes with time and without the frame lock asks for the frame that
// shows it: the caret's blink, a tooltip's delay, living particles. Without the
// request an idle screen would never show them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/text_input_field.h"
#include "gui/tooltip.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::FrameRequests;
using vorrak::frameRequests;
using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;

namespace {

constexpr int64_t ms = 1'000'000;

class IdleFrameRequests : public ::testing::Test {
protected:
    void SetUp() override { frameRequests().takeRequests(); }
    void TearDown() override { frameRequests().takeRequests(); }
    // What was asked since the last call, relative to the clock now.
    static int64_t takeAsked() {
        int64_t const asked = frameRequests().getRequestedTime();
        frameRequests().takeRequests();
        return asked;
    }

    FakeClock clock;
    GuiEnvironment env;
};

TEST_F(IdleFrameRequests, TheCaretAsksForTheFrameThatTurnsIt) {
    vorrak::GUI::TextInputField field("Ab");
    field.setPosition(10, 10);
    field.setSize(200.0f, 30.0f);
    env.frame([&](Renderer& r) { field.draw(r); });
    ASSERT_TRUE(field.isCaretShown());
    int64_t const turn = FakeClock::now + vorrak::GUI::TextInputField::caretPeriodNanoseconds;
    EXPECT_EQ(takeAsked(), turn);
    // Drawn again before it turns (something else changed): it asks again.
    clock.advanceMilliseconds(300);
    env.frame([&](Renderer& r) { field.draw(r); });
    EXPECT_EQ(takeAsked(), turn);
    EXPECT_TRUE(field.isCaretShown());
    // The asked frame turns it and asks for the next turn.
    FakeClock::now = turn + 1;
    env.frame([&](Renderer& r) { field.draw(r); });
    EXPECT_FALSE(field.isCaretShown());
    EXPECT_EQ(takeAsked(), turn + 1 + vorrak::GUI::TextInputField::caretPeriodNanoseconds);
}

class TipScreen : public GameState {
public:
    TipScreen() {
        button = std::make_shared<Button>("Apply", SDLK_RETURN);
        button->setPosition(100, 160);
        button->setSize(200.0f, 40.0f);
        button->setImage(static_cast<Texture*>(nullptr));
        button->setTooltipText("Stores the choices");
        addComponent(button);
    }
    std::shared_ptr<Button> button;
};

TEST_F(IdleFrameRequests, AHoverAsksForTheFrameThatOpensItsTooltipAndThatShowsIt) {
    auto screen = std::make_shared<TipScreen>();
    gameEngine->setState(screen);
    gameEngine->renderFrame();
    EXPECT_EQ(takeAsked(), FrameRequests::never) << "nothing hovered, nothing to wait for";

    env.movePointer(150, 180);
    screen->handleMouseMotion(150, 180);
    int64_t const due = FakeClock::now + ComponentContainer::tooltipDelayNanoseconds;
    gameEngine->renderFrame();
    EXPECT_EQ(takeAsked(), due);
    EXPECT_EQ(screen->getOverlay(), nullptr);

    // The asked frame makes the tooltip after drawing: the next frame shows it.
    FakeClock::now = due;
    gameEngine->renderFrame();
    ASSERT_NE(std::dynamic_pointer_cast<Tooltip>(screen->getOverlay()), nullptr);
    EXPECT_EQ(takeAsked(), 0);
    gameEngine->renderFrame();
    EXPECT_EQ(takeAsked(), FrameRequests::never) << "an open tooltip stands still";
    gameEngine->clearStates();
}

class Spark : public vorrak::graphics::AbstractParticle {
public:
    void draw(Renderer&, Position2D<float> const&) override {}
};

TEST_F(IdleFrameRequests, ParticlesAskForAFrameEachStepWhileAnyLivesAndOnceAfterTheLast) {
    ParticleEngine particles{ParticleEngine::ManualSteps{}};
    particles.step();
    EXPECT_EQ(takeAsked(), FrameRequests::never) << "no particles";
    auto spark = std::make_shared<Spark>();
    particles.addParticle(spark);
    for (int step = 0; step < 3; ++step) {
        particles.step();
        EXPECT_EQ(takeAsked(), 0) << "step " << step;
    }
    spark->kill();
    particles.step();  // drops it: the frame without it is asked for
    EXPECT_EQ(takeAsked(), 0);
    EXPECT_EQ(particles.getActiveCount(), 0u);
    particles.step();
    EXPECT_EQ(takeAsked(), FrameRequests::never);
}

}  // namespace
