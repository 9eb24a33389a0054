// A few spells of the Arcane, Divine and Fire schools in play, drawn by the
// play screen at two window sizes: bolts in flight, the prismatic burst, the
// fireball's flame cursor and explosion, the firestorm and the mystic bolt.
// The particles go into the running game's engine as the game's presentation
// puts them there, but nothing waits, so each frame shows them at their start.
#include <gtest/gtest.h>

#include "ability/school_arcane_bolts.h"
#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "screen_support.h"
#include "screens/playing_state.h"
#include "world/level.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

namespace {

// Shows every particle in the running game at once and never holds the game.
struct ShowAtOnce : vorrak::QuietPresentation {
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        return vorrak::graphics::spawnParticle(properties);
    }
    void waitForParticle(std::shared_ptr<Particle> const&) override { ++particleWaits; }
};

class ArcaneSchoolsGallery : public vorrak::testing::RealAssetsTest {
protected:
    void SetUp() override {
        RealAssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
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
                level->getTile(q) = Tile(16, 0);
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
    std::shared_ptr<vorrak::Creatures::Monster> monsterAt(int dx, int dy, MonsterID::Enum id) {
        auto monster = level->spawnMonsterAt(at(dx, dy), id, false);
        monster->setHitPoints(1000);
        return monster;
    }
    bool cast(SpellID::Enum id, int power, Position2D<short> target) {
        return hero->castAtTarget(*SpellProfile::getSpellProfile(id), power, target, nullptr, false);
    }
    size_t liveParticles() {
        auto& engine = SaveGame::getCurrent()->getParticleEngine();
        return engine.getActiveCount() + engine.getPendingCount();
    }

    ShowAtOnce showing;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* level = nullptr;
    Position2D<short> centre;
};

}  // namespace

TEST_P(ArcaneSchoolsGallery, ArcaneBoltsAndThePrismaticBurst) {
    auto ogre = monsterAt(3, 2, MonsterID::TWO_HEADEDOGRE);
    monsterAt(-2, -3, MonsterID::KOBOLD);
    auto bolts = vorrak::ability::spawnArcaneBolt(*hero, *ogre, 3, 1.0f);
    ASSERT_EQ(bolts.size(), 3u);
    show("spell_arcane_bolts");
    EXPECT_TRUE(cast(SpellID::PRISMATIC_SPRAY, 20, hero->getPosition()));
    EXPECT_GT(liveParticles(), 50u);
    show("spell_prismatic_spray");
}

TEST_P(ArcaneSchoolsGallery, FlameCursorFireballAndFirestorm) {
    monsterAt(0, 3, MonsterID::TWO_HEADEDOGRE);
    hero->prepareSpell(SpellID::FIREBALL, nullptr);
    ASSERT_EQ(hero->getPreparedSpell(), SpellID::FIREBALL);
    auto play = vorrak::testing::current<PlayingState>();
    ASSERT_TRUE(play);
    play->moveTarget(*level, 0, 3);  // from the hero, as the arrow keys move it
    show("spell_fireball_cursor");
    hero->clearPreparedSpell();
    EXPECT_TRUE(cast(SpellID::FIREBALL, 20, at(0, 3)));
    show("spell_fireball_explosion");
    EXPECT_TRUE(cast(SpellID::ARMAGEDDON, 20, hero->getPosition()));
    show("spell_armageddon");
    monsterAt(-3, 0, MonsterID::KOBOLD);
    EXPECT_TRUE(cast(SpellID::MYSTIC_ATTACK, 0, at(-3, 0)));
    show("spell_mystic_attack");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArcaneSchoolsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));
