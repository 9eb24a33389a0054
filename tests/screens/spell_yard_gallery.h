// What the galleries of spells and skills in play share: a running game with
// an open yard of floor around its hero (no monsters, inside the level), the
// camera on the hero, 60 mana, and a presentation that puts every particle into
// the running game's engine at once and never holds the game, so each frame
// shows the particles at their start.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "screen_support.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

// Shows every particle in the running game at once and never holds the game.
struct SpellYardShowAtOnce : vorrak::QuietPresentation {
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        return vorrak::graphics::spawnParticle(properties);
    }
    void waitForParticle(std::shared_ptr<Particle> const&) override { ++particleWaits; }
};

class SpellYardGallery : public RealAssetsTest {
protected:
    void SetUp() override {
        RealAssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hero = startRunningGame({newHero("Ann")});
        ASSERT_TRUE(hero);
        level = hero->getCurrentLevel();
        // An open yard around the hero, inside the level, without monsters.
        Position2D<short> const p = hero->getPosition();
        int const size = level->getSize();
        int const r = 3;  // a first level is small
        ASSERT_GE(size, 2 * r + 3);
        centre = {short(std::clamp<int>(p.x, r + 1, size - r - 2)), short(std::clamp<int>(p.y, r + 1, size - r - 2))};
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                Position2D<short> const q = at(dx, dy);
                if (auto monster = level->getMonsterGrid()[q.x][q.y]) level->removeMonster(*monster);
                level->getTile(q) = Tile(vorrak::level::tiles::bg::FLOOR_DIRT, vorrak::level::tiles::fg::EMPTY);
            }
        hero->setPosition(centre, hero->getLevelId());
        {
            std::lock_guard frame(vorrak::frameLock());
            gameEngine->getRenderer()->setCameraPosition(hero->getDrawPosition());
        }
        hero->changeAttribute(AttributeID::MAX_MANA, 60, false);
        hero->setMana(60);
        vorrak::setPresentation(&showing);
    }
    void TearDown() override {
        vorrak::setPresentation(&quiet);
        RealAssetsTest::TearDown();
    }

    Position2D<short> at(int dx, int dy) const { return {short(centre.x + dx), short(centre.y + dy)}; }
    size_t liveParticles() {
        auto& engine = SaveGame::getCurrent()->getParticleEngine();
        return engine.getActiveCount() + engine.getPendingCount();
    }

    SpellYardShowAtOnce showing;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* level = nullptr;
    Position2D<short> centre;
};

}  // namespace vorrak::testing
