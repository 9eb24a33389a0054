// Spells aimed at a cell a living creature holds (one living creature per
// cell): a servant comes up on the nearest free floor instead, and so does a
// teleporting caster; the creature on the cell stays where it is.
#include "school_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "items/item_creation.h"
#include "items/item_ids.h"

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::Creatures::SummonedCreature;
using S = SpellID;

namespace {

class SummonCell : public vorrak::testing::SchoolGame {};

}  // namespace

TEST_F(SummonCell, AServantAimedAtAHeldCellComesUpBesideIt) {
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    Position2D<short> const held{10, 13};
    // What the spell needs on its cell besides the monster standing there.
    auto onCell = [&](uint8_t foreground) {
        return [&, foreground] {
            tile(held.x, held.y).foreground = foreground;
            foe = spawn(held.x, held.y, CreatureType::ANIMAL);
            return held;
        };
    };
    auto besideIt = [&] {
        int servants = 0;
        for (auto const& member : game().getPlayableCharacters()) {
            if (!dynamic_cast<SummonedCreature const*>(member.get())) continue;
            ++servants;
            Position2D<short> const at = member->getPosition();
            EXPECT_EQ(std::max(std::abs(at.x - held.x), std::abs(at.y - held.y)), 1) << member->getName();
        }
        EXPECT_EQ(servants, 1);
        EXPECT_TRUE(foe->isAlive());
        EXPECT_EQ(foe->getPosition(), held);
    };
    std::vector<SpellRow> rows;
    for (auto [spell, foreground] : {std::pair{S::SUMMON_BIRD, fg::EMPTY}, std::pair{S::SUMMON_HOMUNCULUS, fg::EMPTY},
                                     std::pair{S::SUMMON_STAR_FAERIE, fg::EMPTY}, std::pair{S::SUMMON_ANGEL, fg::SANCTUM},
                                     std::pair{S::CONJURE_WATER_ELEMENTAL, fg::WATERDROPS},
                                     std::pair{S::SUMMON_TIGER, fg::EMPTY}, std::pair{S::SUMMON_DAEMON, fg::PENTAGRAM},
                                     std::pair{S::ANIMATE_SKELETON, fg::BONES_0}})
        rows.push_back({spell, 20, onCell(foreground), besideIt});
    runSpellRows(rows);
}

// A teleport aimed at a monster's cell lands on the nearest free floor beside
// it; the monster is not moved.
TEST_F(SummonCell, ATeleportOntoAMonsterLandsBesideIt) {
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    Position2D<short> const held{10, 12};
    runSpellRows({{S::TELEPORT, 40, [&] {
                       foe = spawn(held.x, held.y, CreatureType::ANIMAL);
                       return held;
                   },
                   [&] {
                       Position2D<short> const at = hero->getPosition();
                       EXPECT_EQ(std::max(std::abs(at.x - held.x), std::abs(at.y - held.y)), 1);
                       EXPECT_TRUE(foe->isAlive());
                       EXPECT_EQ(foe->getPosition(), held);
                   }}});
}

// A dimensional swap brings its target to the caster's cell: with a friend
// standing there too, there is no room for it and nothing moves.
TEST_F(SummonCell, ADimensionalSwapNeedsTheCastersCellToItself) {
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    std::shared_ptr<SummonedCreature> friendly;
    Position2D<short> const east{13, 10}, home{10, 10};
    for (bool const shared : {false, true}) {
        SCOPED_TRACE(shared ? "a friend on the caster's cell" : "the caster alone");
        runSpellRows({{S::DIMENSIONAL_SWAP, 20,
                       [&] {
                           if (shared) {
                               friendly = std::make_shared<SummonedCreature>(SummonType::SKELETON, 10,
                                                                             hero->getPosition(), hero->getLevelId());
                               game().addSummonedCreature(*hero, friendly);
                           }
                           foe = spawn(east.x, east.y, CreatureType::ANIMAL);
                           return east;
                       },
                       [&] {
                           EXPECT_EQ(hero->getPosition(), shared ? home : east);
                           EXPECT_EQ(foe->getPosition(), shared ? east : home);
                       },
                       !shared}});
    }
}

// A form takes no other shape: a shape change cast by a form does not take
// place, and the owner stays out of the turn list until its own form ends.
TEST_F(SummonCell, AFormTakesNoOtherShape) {
    for (S::Enum const second : {S::BAT_SHAPE, S::DRAGONSHAPE, S::CAT_SHAPE, S::WOLF_SHAPE}) {
        SCOPED_TRACE(spellIDNames[second]);
        startGame(SEED);
        ASSERT_TRUE(cast(S::CAT_SHAPE, 20, hero->getPosition(), nullptr));
        auto const party = game().getPlayableCharacters();
        ASSERT_EQ(party.size(), 1u);
        auto const form = party.front();
        ASSERT_EQ(form->getOwner(), hero);
        auto* profile = SpellProfile::getSpellProfile(second);
        ASSERT_TRUE(profile);
        EXPECT_FALSE(form->castAtTarget(*profile, 20, form->getPosition(), nullptr, false));
        // Nor the hero while its form plays in its place, nor the form whose
        // shape change was ended, which plays on until its turn ends.
        EXPECT_FALSE(hero->castAtTarget(*profile, 20, hero->getPosition(), nullptr, false));
        auto* end = SpellProfile::getSpellProfile(S::END_SHAPESHIFT);
        ASSERT_TRUE(end);
        ASSERT_TRUE(form->castAtTarget(*end, 0, form->getPosition(), nullptr, false));
        EXPECT_FALSE(form->castAtTarget(*profile, 20, form->getPosition(), nullptr, false));
        auto const after = game().getPlayableCharacters();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.front(), form);
        TearDown();
    }
}

// A shape change cast twice at once (a scroll read under FORK_MAGIC) makes one
// form: the second cast finds the hero's form already playing in its place,
// and the fork is kept for a cast that takes place.
TEST_F(SummonCell, AForkedShapeChangeMakesOneForm) {
    startGame(SEED);
    hero->addSpellEffect(S::FORK_MAGIC, 10, false, {});
    auto const scroll = createItem(ItemKind::SPELL_SCROLL, 1);
    ASSERT_TRUE(scroll);
    hero->prepareSpell(S::WOLF_SHAPE, scroll);
    hero->castSpell(S::WOLF_SHAPE, hero->getPosition(), nullptr);
    auto const party = game().getPlayableCharacters();
    ASSERT_EQ(party.size(), 1u);
    EXPECT_EQ(party.front()->getOwner(), hero);
    EXPECT_TRUE(hero->hasSpellEffect(S::FORK_MAGIC));
}

}  // namespace vorrak::ability
