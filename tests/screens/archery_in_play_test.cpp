// A shot and a breath in the game as the menus start it: the fire key spends
// one arrow, the arrow flies and hits, and both look right on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../gui/gui_environment.h"
#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::ability::SpellID;
using vorrak::Creatures::MonsterID;
using vorrak::testing::current;

// Clears the floor around the hero and puts a monster three tiles away along
// the row; the hero faces it with a bow and a quiver of arrows.
std::shared_ptr<vorrak::Creatures::Monster> setUpRange(vorrak::Creatures::Player& hero, MonsterID::Enum id) {
    Level& level = *hero.getCurrentLevel();
    Position2D<short> const at = hero.getPosition();
    // The square is eleven tiles on a side, the hero's own tile included, so the monster three
    // tiles away stands well inside it.
    for (int x = at.x - 5; x <= at.x + 5; ++x) {
        for (int y = at.y - 5; y <= at.y + 5; ++y) {
            // The outermost ring of the map is left as it is, and so is whatever would fall
            // outside the grid: with the hero at x = 3 the loop starts at -2, and columns -2 to 0
            // are skipped.
            if (x < 1 || y < 1 || x >= level.getSize() - 1 || y >= level.getSize() - 1) continue;
            // The monster is looked up and taken off the level before its tile is replaced, so
            // nothing but the hero is left between shooter and target.
            if (auto monster = level.getMonsterGrid()[x][y]) level.removeMonster(*monster);
            level.getTileXY(x, y) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        }
    }
    // The target goes towards the farther side of the map, which keeps it off the near edge. On a
    // level of size 40, a hero at x = 10 gets it at 13, and a hero at x = 30 gets it at 27.
    int const dx = at.x < level.getSize() / 2 ? 3 : -3;
    auto monster = level.spawnMonster(short(at.x + dx), at.y, id, false);
    monster->setHitPoints(monster->getAttribute(AttributeID::MAX_HEALTH));
    auto bow = createItem(ItemKind::RANGED_LONGBOW_MUNDANE, 1);
    hero.getInventory().equip(bow, false);
    hero.getInventory().addItem(createItem(ItemKind::AMMO_ARROW_NORMAL, 12));
    return monster;
}

// The setup runs under the frame lock, the key taps run without it so that the game can act on
// them, and the lock is taken again to read the results.
TEST(ArcheryInPlay, TheFireKeySpendsOneArrowThatFliesAndHits) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::initializeGameTables();
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    ASSERT_TRUE(hero);
    std::shared_ptr<vorrak::Creatures::Monster> target;
    std::shared_ptr<Item> quiver;
    {
        std::lock_guard frame(vorrak::frameLock());
        target = setUpRange(*hero, MonsterID::ICEGIANT);
        // This shared pointer is kept for the whole test, and the shot is recognised by the count
        // it reports. Exactly 12 here also shows that the hero had no other arrows in that stack.
        quiver = hero->findItemById(ItemKind::AMMO_ARROW_NORMAL);
        ASSERT_TRUE(quiver);
        ASSERT_EQ(quiver->getCount(), 12);
        // Whatever the setup showed is dropped, so the checks below see only what came after it.
        shown.clear();
    }
    {
        vorrak::testing::InputThread input;
        // Tapped, not held: a held key repeats, and a slow machine would fire twice.
        bool shot = false;
        // Each round is one tap and a bounded wait for the count to fall; the loop ends with the
        // first arrow spent, since a further tap would spend another and break the count of 11.
        for (int attempt = 0; attempt < vorrak::testing::attempts && !shot; ++attempt) {
            vorrak::testing::pushAndPump(vorrak::testing::keyEvent(SDLK_r, true));
            vorrak::testing::pushAndPump(vorrak::testing::keyEvent(SDLK_r, false));
            shot = vorrak::testing::eventually([&] { return quiver->getCount() < 12; },
                                               vorrak::testing::attemptMilliseconds);
        }
        ASSERT_TRUE(shot);
        vorrak::testing::settle();
        input.stop();
    }
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(quiver->getCount(), 11) << "one piece per shot";
    EXPECT_FALSE(shown.particles.empty()) << "the arrow flies";
    EXPECT_NE(std::find(shown.sounds.begin(), shown.sounds.end(), 16), shown.sounds.end()) << "the bow twangs";
    // A hit shows its damage as a floating number, even when armour takes it all;
    // a miss, a block or a critical hit (which kills outright) says so in the log.
    bool reported = std::any_of(shown.particles.begin(), shown.particles.end(),
                                [](auto const& particle) { return particle && !particle->getText().empty(); });
    // The result is only ever added to: a floating number found above stays enough, whatever the
    // log says.
    for (auto const& message : shown.messages) reported |= message.text.find("misses") != std::string::npos ||
                                                          message.text.find("blocks") != std::string::npos ||
                                                          message.text.find("deadly blow") != std::string::npos;
    std::string log;
    for (auto const& message : shown.messages) log += message.text + "\n";
    EXPECT_TRUE(reported) << "the shot hits, or the log says why not; the log:\n" << log;
    // The test lets go of its own references first, so they do not keep these objects alive past
    // the end of the game.
    target.reset();
    quiver.reset();
    hero.reset();
    vorrak::testing::endRunningGame();
}

// Particles go into the running game's engine, as in play, but nothing waits.
class ShowingPresentation : public vorrak::QuietPresentation {
public:
    // The particle is both handed to the engine, which draws it, and recorded in the list the base
    // class keeps.
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        auto particle = vorrak::graphics::spawnParticle(properties);
        particles.push_back(particle);
        return particle;
    }
    // Returning at once lets the spell call finish while its particle is still on its way, which
    // is what the pictures need.
    void waitForParticle(std::shared_ptr<Particle> const&) override {}
};

class ArcheryGallery : public vorrak::testing::RealAssetsTest {};

TEST_P(ArcheryGallery, AShotAndABreathInFlight) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Wren")}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);
    ShowingPresentation showing;
    vorrak::setPresentation(&showing);
    // To be called with the frame lock held: it is given up for the sleep, so frames can go on
    // meanwhile, and is held again on return.
    auto const settleFor = [](int ms) {
        vorrak::FrameLock::Unlocked unlocked(vorrak::frameLock());
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    {
        std::lock_guard frame(vorrak::frameLock());
        auto target = setUpRange(*hero, MonsterID::ICEGIANT);
        hero->getSpellEffects().clear();
        // The pointer form of the cast gives null when the profile is of another kind, which the
        // assertion then reports instead of a crash.
        auto const* arrow = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(
            vorrak::ability::SpellProfile::getSpellProfile(SpellID::SHOOT_ARROW));
        ASSERT_NE(arrow, nullptr);
        arrow->applyToTarget(*hero, 0, target);
        // A short pause moves the arrow on from the bow before the picture is taken.
        settleFor(60);
    }
    show("archery_shot");
    {
        std::lock_guard frame(vorrak::frameLock());
        Level& level = *hero->getCurrentLevel();
        for (auto const& creature : level.getAllCreatures())
            if (creature->getType() == GameObject::MONSTER) level.removeMonster(*creature);
        // The same choice of side as in setUpRange, so the dragon stands on the row cleared there.
        int const dx = hero->getX() < level.getSize() / 2 ? 3 : -3;
        auto dragon = level.spawnMonster(short(hero->getX() + dx), hero->getY(), MonsterID::REDDRAGON, false);
        ASSERT_TRUE(dragon);
        auto const* breath = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(
            vorrak::ability::SpellProfile::getSpellProfile(SpellID::FIRE_BREATH));
        ASSERT_NE(breath, nullptr);
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        // The roles are turned round here: the dragon is the caster and the hero the target, at
        // full health from the line above.
        breath->applyToTarget(*dragon, 0, hero);
        settleFor(150);
    }
    show("fire_breath");
    // The presentation is a local of this test, so the game must stop pointing to it before it
    // goes out of scope.
    vorrak::setPresentation(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArcheryGallery,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
