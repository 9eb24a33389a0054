// A few special skills in play, drawn by the play screen at two window sizes:
// the flame cursor over a web, the webs burning away, a potion brewed, and the
// hero turned into a bat. The particles go into the running game's engine as
// the game's presentation puts them there, but nothing waits, so each frame
// shows them at their start.
#include <gtest/gtest.h>

#include <algorithm>

#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "screen_support.h"
#include "screens/playing_state.h"
#include "world/level.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

namespace {

// Shows every particle in the running game at once and never holds the game.
struct SkillGalleryShowAtOnce : vorrak::QuietPresentation {
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        return vorrak::graphics::spawnParticle(properties);
    }
    void waitForParticle(std::shared_ptr<Particle> const&) override { ++particleWaits; }
};

class SpecialSkillsGallery : public vorrak::testing::RealAssetsTest {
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
        int const r = 3;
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
    size_t liveParticles() {
        auto& engine = SaveGame::getCurrent()->getParticleEngine();
        return engine.getActiveCount() + engine.getPendingCount();
    }

    SkillGalleryShowAtOnce showing;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* level = nullptr;
    Position2D<short> centre;
};

}  // namespace

TEST_P(SpecialSkillsGallery, BurningWebsWithTheFlameCursor) {
    // A web running east from the hero and turning south.
    for (int dx = 1; dx <= 3; ++dx) level->getTile(at(dx, 0)).foreground = 55;
    for (int dy = 1; dy <= 2; ++dy) level->getTile(at(3, dy)).foreground = 55;
    hero->getInventory().equip(createItem(2, 1), false);  // a torch in hand
    hero->prepareSpell(SpellID::BURN_SPIDERWEBS, nullptr);
    ASSERT_EQ(hero->getPreparedSpell(), SpellID::BURN_SPIDERWEBS);
    auto play = vorrak::testing::current<PlayingState>();
    ASSERT_TRUE(play);
    play->moveTarget(*level, 1, 0);
    show("skill_burn_webs_cursor");
    hero->clearPreparedSpell();
    hero->castSpell(SpellID::BURN_SPIDERWEBS, at(1, 0), nullptr);
    EXPECT_EQ(level->getTile(at(3, 2)).foreground, 0);
    EXPECT_GE(liveParticles(), 10u);
    show("skill_burn_webs");
}

TEST_P(SpecialSkillsGallery, ABrewedPotionAndTheBatShape) {
    auto mushroom = createItem(317, 1);
    ASSERT_TRUE(hero->getInventory().addItem(mushroom));
    hero->castSpell(SpellID::BREW_POTION, hero->getPosition(), mushroom);
    EXPECT_TRUE(hero->findItemById(296));
    show("skill_brew_potion");

    hero->castSpell(SpellID::BAT_SHAPE, hero->getPosition(), nullptr);
    auto const current = SaveGame::getCurrent()->getCurrentPlayer();
    auto const bat = std::dynamic_pointer_cast<vorrak::Creatures::SummonedCreature>(current);
    ASSERT_TRUE(bat) << "the bat takes the hero's turn";
    EXPECT_EQ(bat->getSummonType(), vorrak::Creatures::SummonType::BAT);
    show("skill_bat_shape");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpecialSkillsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));
