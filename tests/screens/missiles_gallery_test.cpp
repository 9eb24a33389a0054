// Missiles on screen, in the game as the menus start it: a fire bolt and an
// arcane bolt at a monster across the edge of a level that wraps cross the
// edge beside the hero, the bolt of ELDERITCH_BLAST points up at a monster
// above, and RAINFALL's drops fill the view to its bottom row.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "screen_support.h"
#include "screens/screen_links.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::ability::SpellID;
using vorrak::Creatures::MonsterID;

// Particles go into the running game's engine, as in play, but nothing waits.
struct ShowAtOnce : vorrak::QuietPresentation {
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        return vorrak::graphics::spawnParticle(properties);
    }
    void waitForParticle(std::shared_ptr<Particle> const&) override { ++particleWaits; }
};

class MissilesGallery : public vorrak::testing::RealAssetsTest {
protected:
    static void settleFor(int ms) {
        vorrak::FrameLock::Unlocked unlocked(vorrak::frameLock());
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // An open band of floor across the level's left edge on the hero's row,
    // no monsters in it, the hero on (1, row) and the camera on him.
    void openTheEdge(vorrak::Creatures::Player& hero, Level& level, short row) {
        int const size = level.getSize();
        for (int x = -5; x <= 5; ++x)
            for (int y = row - 4; y <= row + 4; ++y) {
                Position2D<short> const q{level.wrap(x), level.wrap(y)};
                if (auto monster = level.getMonsterGrid()[q.x][q.y]) level.removeMonster(*monster);
                level.getTile(q) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
            }
        ASSERT_GE(size, 8) << "a level too small to show the edge";
        hero.setPosition({1, row}, hero.getLevelId());
        gameEngine->getRenderer()->setCameraPosition(hero.getDrawPosition());
    }
    static void castAt(SpellID::Enum id, vorrak::Creatures::Creature& caster, std::shared_ptr<vorrak::Creatures::Monster> const& target) {
        auto const* spell = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(
            vorrak::ability::SpellProfile::getSpellProfile(id));
        ASSERT_NE(spell, nullptr);
        ASSERT_TRUE(target);
        target->setHitPoints(500);
        spell->applyToTarget(caster, 10, target);
    }
};

TEST_P(MissilesGallery, BoltsAcrossAWrappedEdgeTurnedBoltsAndRain) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Wren")}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);
    ShowAtOnce showing;
    vorrak::setPresentation(&showing);
    Level& level = *hero->getCurrentLevel();
    short const row = short(level.getSize() / 2);
    for (SpellID::Enum id : {SpellID::FIRE_BOLT, SpellID::ARCANE_BOLT}) {
        {
            std::lock_guard frame(vorrak::frameLock());
            level.setWrapping(true);
            openTheEdge(*hero, level, row);
            auto monster = level.spawnMonster(short(level.getSize() - 2), row, MonsterID::ICEGIANT, false);
            castAt(id, *hero, monster);
            settleFor(id == SpellID::FIRE_BOLT ? 130 : 330);
        }
        show("missile_across_edge_" + std::string(vorrak::ability::spellIDNames[id]));
        std::lock_guard frame(vorrak::frameLock());
        for (auto const& creature : level.getAllCreatures())
            if (creature->getType() == GameObject::MONSTER) level.removeMonster(*creature);
        settleFor(800);
    }
    {
        std::lock_guard frame(vorrak::frameLock());
        auto monster = level.spawnMonster(1, short(row - 3), MonsterID::ICEGIANT, false);
        castAt(SpellID::ELDERITCH_BLAST, *hero, monster);
        settleFor(60);
    }
    show("elderitch_blast_upwards");
    {
        std::lock_guard frame(vorrak::frameLock());
        for (auto const& creature : level.getAllCreatures())
            if (creature->getType() == GameObject::MONSTER) level.removeMonster(*creature);
        settleFor(600);
        auto const* rain = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(
            vorrak::ability::SpellProfile::getSpellProfile(SpellID::RAINFALL));
        ASSERT_NE(rain, nullptr);
        rain->cast(*hero, 0);
        settleFor(500);
    }
    show("rainfall");
    vorrak::setPresentation(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MissilesGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
