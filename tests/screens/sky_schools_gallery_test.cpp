// A few spells of the High, Star, Warlock and Air schools in play, drawn with
// the game's own pictures at both window sizes (kept as PNG files when
// VORRAK_SCREENSHOT_DIR is set): the hurricane's tornadoes, starfire's sparks,
// the aurora's veil, the disintegration field's cursor, and the map star sight
// opens through the screens the running game installs.
#include <gtest/gtest.h>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "gui/hud_game.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

using SpellID = vorrak::ability::SpellID;
using vorrak::Creatures::MonsterID;

namespace bg = vorrak::level::tiles::bg;

namespace {

// Particles go into the running game and fly, but nothing waits for them, so a
// frame can be taken while they are on screen.
struct FlyingParticles : vorrak::QuietPresentation {
    FlyingParticles() { vorrak::setPresentation(this); }
    ~FlyingParticles() override { vorrak::setPresentation(nullptr); }
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        return vorrak::graphics::spawnParticle(properties);
    }
};

class SkySchoolsGallery : public vorrak::testing::RealAssetsTest {
protected:
    void cast(SpellID::Enum id, int power, Position2D<short> target) {
        std::lock_guard frame(vorrak::frameLock());
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(hero->castAtTarget(*profile, power, target, nullptr, false));
    }
    std::shared_ptr<vorrak::Creatures::Player> hero;
};

}  // namespace

TEST_P(SkySchoolsGallery, SpellsInPlay) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ann", {TraitID::STRONG})}, 1, 1));
    hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);
    Level& level = *hero->getCurrentLevel();
    Position2D<short> const at = hero->getPosition();
    // A side of the hero with room for the storm (the new level may start near its edge).
    Position2D<short> side{3, 0};
    for (Position2D<short> d : {Position2D<short>{3, 0}, {-3, 0}, {0, 3}, {0, -3}}) {
        if (level.isInBounds(at + d)) {
            side = d;
            break;
        }
    }
    {
        // An open room of 9 x 9 around the hero, two goblins and a chest in it.
        std::lock_guard frame(vorrak::frameLock());
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                Position2D<short> const p = level.wrap(at + Position2D<short>{short(dx), short(dy)});
                if (auto monster = level.getMonsterGrid()[size_t(p.x)][size_t(p.y)]) level.removeMonster(*monster);
                level.getTile(p) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
                level.markExplored(p, true);
            }
        level.getTile(level.wrap(at + side + Position2D<short>{short(side.y != 0), short(side.x != 0)})).foreground = fg::CHEST;
        // The tests' quiet presentation leaves the camera alone: centre it on the hero.
        vorrak::SdlPresentation().setCamera(Position2D<float>{float(at.x), float(at.y)});
        SaveGame::getCurrent()->invalidateLightMap();
    }
    level.spawnMonsterAt(level.wrap(at + side), MonsterID::GOBLINPEON, false);
    show("spell_room");

    FlyingParticles flying;
    cast(SpellID::HURRICANE, 60, at + side);
    show("spell_hurricane");
    cast(SpellID::STARFIRE, 40, at);
    show("spell_starfire");
    cast(SpellID::AURORA, 30, at);
    show("spell_aurora");

    {
        // Aiming the disintegration field: the cursor covers the nine tiles it unmakes.
        std::lock_guard frame(vorrak::frameLock());
        hero->changeAttribute(AttributeID::MAX_MANA, 100, false);
        hero->setMana(200);
        hero->pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 1), false);
        hero->prepareSpell(SpellID::DISINTEGRATION_FIELD, nullptr);
        auto play = vorrak::testing::current<PlayingState>();
        ASSERT_TRUE(play);
        play->update();  // the play screen picks a target for the prepared spell
    }
    show("spell_disintegration_field_aim");
    {
        std::lock_guard frame(vorrak::frameLock());
        vorrak::GUI::HudGame::getCurrent()->clearPreparedSpell(*hero);
    }

    // Star sight opens the map of the whole level through the game's own screens.
    cast(SpellID::STAR_SIGHT, 10, at);
    ASSERT_TRUE(vorrak::testing::current<vorrak::GameStates::AutoMapState>());
    show("spell_star_sight");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkySchoolsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));
