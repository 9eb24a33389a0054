// A few spells of the Arcane, Divine and Fire schools in play, drawn by the
// play screen at two window sizes: bolts in flight, the prismatic burst, the
// fireball's flame cursor and explosion, the firestorm and the mystic bolt.
// The particles go into the running game's engine as the game's presentation
// puts them there, but nothing waits, so each frame shows them at their start.
#include <gtest/gtest.h>

#include "ability/school_arcane_bolts.h"
#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "screens/playing_state.h"
#include "spell_yard_gallery.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

namespace {

class ArcaneSchoolsGallery : public vorrak::testing::SpellYardGallery {
protected:
    std::shared_ptr<vorrak::Creatures::Monster> monsterAt(int dx, int dy, MonsterID::Enum id) {
        auto monster = level->spawnMonsterAt(at(dx, dy), id, false);
        monster->setHitPoints(1000);
        return monster;
    }
    bool cast(SpellID::Enum id, int power, Position2D<short> target) {
        return hero->castAtTarget(*SpellProfile::getSpellProfile(id), power, target, nullptr, false);
    }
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
