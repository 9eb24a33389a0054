// A few spells of the Time, Earth, Witchcraft and Illusion schools in play,
// with the game's pictures: their particles go into the running game's
// particle engine and the play screen is drawn while they show. With
// VORRAK_SCREENSHOT_DIR set the frames are kept for a look.
#include <gtest/gtest.h>

#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "graphics/particle.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "gui/game_state.h"
#include "screen_support.h"
#include "screens/spell_book_screen.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

// Quiet, but its particles go into the running game's engine and stay there
// while the frames are drawn.
struct CountingPresentation : vorrak::QuietPresentation {
    // Registers the object itself, so it serves as the presentation for exactly as long as it
    // lives; the destructor hands over nullptr, and no pointer to a dead local stays behind.
    CountingPresentation() { vorrak::setPresentation(this); }
    ~CountingPresentation() override { vorrak::setPresentation(nullptr); }
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        // One particle goes three ways: into the engine, into the particles list and back to the
        // caller.
        auto particle = vorrak::graphics::spawnParticle(properties);
        particles.push_back(particle);
        return particle;
    }
    // Counts the wait and returns at once, so a spell cast under the frame lock goes on without
    // waiting for its particle to end.
    void waitForParticle(std::shared_ptr<Particle> const&) override { ++particleWaits; }
};

// Adds nothing to its base; a type of its own gives the suite a name to instantiate with window
// sizes.
class EarthSchoolsGallery : public vorrak::testing::RealAssetsTest {};

TEST_P(EarthSchoolsGallery, SpellsInPlay) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Mirela")});
    ASSERT_TRUE(hero);
    // Has to exist before the first spell is cast, as the particles reach the engine through it.
    CountingPresentation showing;
    Level& level = *hero->getCurrentLevel();
    Position2D<short> const at = hero->getPosition();
    // Free floor around the hero so every effect has room.
    {
        std::lock_guard frame(vorrak::frameLock());
        // Reach 4 covers every cell used below, which lie 2 or 3 away: a hero at x = 10 gets
        // columns 6 to 14 cleared, before wrapping.
        for (int dx = -4; dx <= 4; ++dx) {
            for (int dy = -4; dy <= 4; ++dy) {
                Position2D<short> const p = level.wrap(Position2D<short>{short(at.x + dx), short(at.y + dy)});
                // Compared after wrapping, so an offset that wraps back onto the hero is skipped
                // too and the hero keeps tile and grid slot.
                if (p == at) continue;
                level.getTile(p) = Tile(level.getFloorKind(), fg::EMPTY);
                level.getMonsterGrid()[p.x][p.y].reset();
            }
        }
    }
    // The cast gives null for a spell of another kind, and the callers use the result unchecked:
    // pass only ids of tile-target spells here, and of creature-target spells to the next helper.
    auto tileSpell = [](SpellID::Enum id) {
        return dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(id));
    };
    auto creatureSpell = [](SpellID::Enum id) {
        return dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(id));
    };

    {
        std::lock_guard frame(vorrak::frameLock());
        // With the hero at (10, 10) the spells land on (10, 13), (13, 10), (8, 10) and (10, 8), so
        // no two share a cell.
        Position2D<short> const south = level.wrap(Position2D<short>{at.x, short(at.y + 3)});
        auto ogre = level.spawnMonster(south.x, south.y, vorrak::Creatures::MonsterID::TWO_HEADEDOGRE, false);
        ASSERT_TRUE(ogre);
        ogre->setHitPoints(500);
        tileSpell(SpellID::CLOUD_OF_DEATH)->effect(*hero, 40, south);
        Position2D<short> const east = level.wrap(Position2D<short>{short(at.x + 3), at.y});
        // A second two-headed ogre, whatever the variable is called.
        auto goblin = level.spawnMonster(east.x, east.y, vorrak::Creatures::MonsterID::TWO_HEADEDOGRE, false);
        goblin->setHitPoints(500);
        creatureSpell(SpellID::STASIS)->applyEffect(*hero, 40, *goblin);
        tileSpell(SpellID::WILL_O_WISPS)->effect(*hero, 40, level.wrap(Position2D<short>{short(at.x - 2), at.y}));
        Position2D<short> const north = level.wrap(Position2D<short>{at.x, short(at.y - 2)});
        tileSpell(SpellID::DEMI_PLANE)->effect(*hero, 40, north);
        auto* game = SaveGame::getCurrent();
        game->invalidateLightMap();
    }
    show("spells_cloud_stasis_wisp_portal", 200);

    {
        std::lock_guard frame(vorrak::frameLock());
        // One cell beyond the wisps, as the effects of the first picture are not cleared away.
        Position2D<short> const west = level.wrap(Position2D<short>{short(at.x - 3), at.y});
        auto target = level.spawnMonster(west.x, west.y, vorrak::Creatures::MonsterID::TWO_HEADEDOGRE, false);
        target->setHitPoints(500);
        creatureSpell(SpellID::GEM_BLAST)->applyEffect(*hero, 40, *target);
        // This spell takes no target, only the caster, hence a cast to a third profile type.
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::TIME_STOP))
            ->cast(*hero, 40);
    }
    show("spells_gem_blast_time_stop", 200);

    // The book shows a new spell of each school with its description.
    {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->pushState(std::make_shared<SpellBookScreen>(
            *hero, std::vector<SpellID::Enum>{SpellID::CLOUD_OF_DEATH, SpellID::ALTERNATE_TIMELINE,
                                              SpellID::ENERGY_OF_THE_STONES, SpellID::TELEKINESIS}));
    }
    show("spells_new_in_the_book", 200, true);
}

// Each size runs the whole test again with a newly started game.
INSTANTIATE_TEST_SUITE_P(Sizes, EarthSchoolsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
