// The rules of spending trait points: costs, flaws, opposite traits, the random
// filling, clearing, templates and the group filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "creatures/trait_table.h"
#include "screens/trait_choice.h"

using vorrak::TraitChoice;
using vorrak::TraitList;
using Result = TraitChoice::ClickResult;

namespace {

class TraitChoiceRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initializeTraits(); }

    // The invariants every operation keeps.
    static void expectConsistent(TraitChoice const& c) {
        int32_t spent = 0;
        for (TraitID::Enum t : c.getChosen()) spent += traitDefinitions[t].getCost();
        EXPECT_EQ(c.getPoints(), 14 - spent);
        TraitList sorted = c.getChosen();
        vorrak::sortTraits(sorted);
        for (size_t i = 0; i < sorted.size(); ++i) {
            // Equal keys may come either way; compare by key, not by id.
            EXPECT_FALSE(vorrak::traitOrderLess(c.getChosen()[i], sorted[i]) ||
                         vorrak::traitOrderLess(sorted[i], c.getChosen()[i]));
        }
        for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
            auto const t = static_cast<TraitID::Enum>(id);
            size_t expected = 0;
            for (TraitID::Enum chosen : c.getChosen()) {
                auto const& ex = traitDefinitions[chosen].getExclusions();
                expected += static_cast<size_t>(std::count(ex.begin(), ex.end(), id));
            }
            auto const& locks = c.getLockingTraits(t);
            EXPECT_EQ(static_cast<size_t>(std::distance(locks.begin(), locks.end())), expected) << int(id);
        }
    }
};

TEST_F(TraitChoiceRules, ClicksFollowTheBudgetAndTheLocks) {
    TraitChoice c;
    EXPECT_EQ(c.getPoints(), 14);
    EXPECT_FALSE(c.canClear());
    EXPECT_TRUE(c.canRandomize());

    // A flaw of cost -2 raises the points; giving it up needs 2 points left.
    EXPECT_EQ(c.click(TraitID::WEAK), Result::CHOSEN);
    EXPECT_EQ(c.getPoints(), 16);
    // STRONG is an opposite of WEAK: locked, the click changes nothing.
    EXPECT_TRUE(c.isLocked(TraitID::STRONG));
    EXPECT_EQ(c.click(TraitID::STRONG), Result::LOCKED);
    EXPECT_FALSE(c.isChosen(TraitID::STRONG));
    // Spend down to 1 point: 7 traits of cost 2 and one of cost 1.
    for (TraitID::Enum t : {TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN, TraitID::STURDY,
                            TraitID::HEIRLOOM, TraitID::FIRE_MAGIC, TraitID::FAST_LEARNER})
        EXPECT_EQ(c.click(t), Result::CHOSEN) << int(t);
    EXPECT_EQ(c.getPoints(), 1);
    EXPECT_EQ(c.click(TraitID::GOD_OF_MAGIC), Result::TOO_EXPENSIVE);
    EXPECT_EQ(c.click(TraitID::WEAK), Result::CANNOT_GIVE_UP);
    EXPECT_TRUE(c.isChosen(TraitID::WEAK));
    // One more point (give up FAST_LEARNER) and the flaw may go.
    EXPECT_EQ(c.click(TraitID::FAST_LEARNER), Result::GIVEN_UP);
    EXPECT_EQ(c.getPoints(), 2);
    EXPECT_EQ(c.click(TraitID::WEAK), Result::GIVEN_UP);
    EXPECT_EQ(c.getPoints(), 0);
    EXPECT_FALSE(c.isLocked(TraitID::STRONG));
    EXPECT_FALSE(c.canRandomize());
    // The last points buy a trait that costs exactly that much, and a point more is too dear.
    EXPECT_EQ(c.click(TraitID::FIRE_MAGIC), Result::GIVEN_UP);
    EXPECT_EQ(c.getPoints(), 2);
    EXPECT_EQ(c.click(TraitID::FIRE_MAGIC), Result::CHOSEN);
    EXPECT_EQ(c.getPoints(), 0);
    EXPECT_EQ(c.click(TraitID::FAST_LEARNER), Result::TOO_EXPENSIVE);
    expectConsistent(c);
}

TEST_F(TraitChoiceRules, ALockStaysWhileAnotherChosenTraitStillExcludes) {
    TraitChoice c;
    // FRAIL and CLUMSY exclude different traits; CRIPPLED and CLUMSY both exclude AGILE.
    ASSERT_EQ(c.click(TraitID::CLUMSY), Result::CHOSEN);
    ASSERT_EQ(c.click(TraitID::CRIPPLED), Result::CHOSEN);
    ASSERT_TRUE(c.isLocked(TraitID::AGILE));
    EXPECT_EQ(c.getLockingTraits(TraitID::AGILE).front(), TraitID::CRIPPLED);  // newest first
    ASSERT_EQ(c.click(TraitID::CLUMSY), Result::GIVEN_UP);
    EXPECT_TRUE(c.isLocked(TraitID::AGILE));
    ASSERT_EQ(c.click(TraitID::CRIPPLED), Result::GIVEN_UP);
    EXPECT_FALSE(c.isLocked(TraitID::AGILE));
    expectConsistent(c);
}

TEST_F(TraitChoiceRules, RandomFillingPicksOnlyAffordablePositiveUnlockedTraits) {
    for (uint64_t seed : {1u, 2u, 3u, 77u, 2026u}) {
        Xoshiro256StarStar random;
        random.seed(seed);
        TraitChoice c;
        c.click(TraitID::NO_MAGIC);  // locks every magic trait
        c.fillRandomly(random);
        expectConsistent(c);
        EXPECT_GE(c.getPoints(), 0);
        for (TraitID::Enum t : c.getChosen()) {
            if (t == TraitID::NO_MAGIC) continue;
            EXPECT_GE(traitDefinitions[t].getCost(), 1) << int(t);
            EXPECT_NE(traitDefinitions[t].getType(), TraitType::WAY_OF_MAGIC) << int(t);
        }
        // It stops only when nothing is left to pick.
        bool eligible = false;
        for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
            auto const t = static_cast<TraitID::Enum>(id);
            int32_t const cost = traitDefinitions[t].getCost();
            eligible |= cost >= 1 && cost <= c.getPoints() && !c.isLocked(t) && !c.isChosen(t);
        }
        EXPECT_FALSE(eligible && c.getPoints() > 0) << seed;
    }
}

TEST_F(TraitChoiceRules, ClearAndLoadRestoreTheInvariants) {
    TraitChoice c;
    c.click(TraitID::WEAK);
    c.click(TraitID::NO_MAGIC);
    c.click(TraitID::AGILE);
    c.clear();
    EXPECT_EQ(c.getPoints(), 14);
    EXPECT_TRUE(c.getChosen().empty());
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) EXPECT_FALSE(c.isLocked(static_cast<TraitID::Enum>(id)));

    // An unvalidated template may overspend; the points go negative.
    c.load({TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN, TraitID::STURDY,
            TraitID::HEIRLOOM, TraitID::FAST_LEARNER});
    EXPECT_EQ(c.getPoints(), -1);
    expectConsistent(c);
    c.load({TraitID::WEAK, TraitID::FRAIL});
    EXPECT_EQ(c.getPoints(), 18);
    expectConsistent(c);
}

TEST_F(TraitChoiceRules, FilterShowsUnchosenTraitsOfTheGroupInTraitOrder) {
    TraitChoice c;
    c.click(TraitID::STRONG);
    c.click(TraitID::CLUMSY);  // AGILE is locked now, and stays listed
    TraitList const all = c.available(TraitChoice::ALL_GROUPS);
    EXPECT_EQ(all.size(), 138u);
    EXPECT_EQ(std::count(all.begin(), all.end(), TraitID::STRONG), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), TraitID::AGILE), 1);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(vorrak::traitOrderLess(all[i], all[i - 1]));
    for (uint8_t group = 0; group < TraitType::ANY; ++group) {
        for (TraitID::Enum t : c.available(group)) EXPECT_EQ(traitDefinitions[t].getType(), group);
    }
    TraitList const flaws = c.available(TraitType::FLAW);
    EXPECT_EQ(std::count(flaws.begin(), flaws.end(), TraitID::CLUMSY), 0);
    EXPECT_EQ(std::count(flaws.begin(), flaws.end(), TraitID::WEAK), 1);
    EXPECT_EQ(TraitChoice::groupIcon(8), TraitID::UNOBSERVANT);
    EXPECT_EQ(TraitChoice::groupIcon(10), TraitID::FAST_LEARNER);
}

TEST_F(TraitChoiceRules, EachGroupShowsTheIconOfItsOwnTrait) {
    struct Case {
        uint8_t group;
        TraitID::Enum icon;
    } const cases[] = {
        {TraitType::WAY_OF_THE_WARRIOR, TraitID::STRONG},      {TraitType::WAY_OF_THE_ADVENTURER, TraitID::SURVIVALIST},
        {TraitType::WAY_OF_THE_SHADOW, TraitID::STEALTHY},     {TraitType::WAY_OF_THE_MARKSMAN, TraitID::ARCHERY},
        {TraitType::WAY_OF_MAGIC, TraitID::MAGIC_TALENT},      {TraitType::WAY_OF_THE_GODS, TraitID::ACOLYTE},
        {TraitType::RACIAL, TraitID::ELF_BLOOD},               {TraitType::PROFICIENCY, TraitID::ALCHEMY},
        {TraitType::FLAW, TraitID::UNOBSERVANT},               {TraitType::ANY, TraitID::FAST_LEARNER},
        {TraitChoice::ALL_GROUPS, TraitID::FAST_LEARNER},
    };
    for (Case const& c : cases) EXPECT_EQ(TraitChoice::groupIcon(c.group), c.icon) << int(c.group);
}

}  // namespace
