// A deadly gaze meets a hero: the gazer and the victim side by side, then, line
// by line, the chance of survival and what makes it up, then the roll's result.
// A failed roll costs half the victim's maximum health. No buttons; the scene
// closes itself when it is done.
//
// Threads: the chance and the roll are taken, and the damage is dealt, by
// `update` on the game thread, under the frame lock like every other rule. The
// worker only paces the scene: it adds the lines (under the frame lock, one
// step at a time), fades the picture, plays the sounds and sleeps with the lock
// released. It is started by the first `update` and joined by the destructor,
// which runs on the game thread and gives the lock up for the join.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gui/game_state.h"

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::GameStates {

class DeathGaze : public GameState {
public:
    DeathGaze(std::shared_ptr<Creatures::Creature> const& gazer, std::shared_ptr<Creatures::Creature> const& victim);
    ~DeathGaze() override;

    void update() override;

    // The worker's body: the lines of the scene, paced.
    void run();

    // What the first update decided (tests): the chance in per cent and the roll in [0, 100).
    float getChance() const { return chance; }
    float getRoll() const { return roll; }
    bool isStarted() const { return started; }
    bool isFinished() const { return finished; }

private:
    void line(std::shared_ptr<GUIComponent> const& component, int height, int sound);
    void wait(std::chrono::milliseconds duration) const;

    std::shared_ptr<Creatures::Creature> gazer;
    std::shared_ptr<Creatures::Creature> victim;
    std::chrono::steady_clock::time_point const shownSince = std::chrono::steady_clock::now();
    int y = 0;
    // Decided on the game thread before the worker starts; the worker only reads them.
    float luckBonus = 0.0f;
    bool blessed = false;
    float blessingBonus = 0.0f;
    float chance = 0.0f;
    float roll = 0.0f;
    bool started = false;
    bool damageDealt = false;
    std::thread worker;
    std::atomic<bool> finished{false};
};

}  // namespace vorrak::GameStates
