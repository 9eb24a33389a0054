// Theft in a seeded game as the menus start it: a hero's pick-pocketing of
// monsters with its limits, and a monster's hand in the hero's backpack.
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "items/item.h"

namespace {

using vorrak::ability::CreatureTargetSpell;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

class PickPockets : public vorrak::testing::AbilityGame {
public:
    bool steal(vorrak::Creatures::Creature& thief, std::shared_ptr<vorrak::Creatures::Creature> const& victim,
               SpellID::Enum id = SpellID::PICK_POCKETS) {
        auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(id));
        EXPECT_NE(spell, nullptr);
        return spell && spell->applyToTarget(thief, 0, victim);
    }
    size_t backpackCount() const {
        size_t count = 0;
        for (auto const& item : hero->getInventory().getBackpack()) count += item ? item->getCount() : 0;
        return count;
    }
};

TEST_F(PickPockets, AHeroStealsOnceFromEachMonsterAndThreeTimesALevel) {
    hero->addSpellEffect(SpellID::LUCK, 100, false, {{AttributeID::PICK_POCKETS, 500}});
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>> marks;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (!marks.empty()) level->removeMonster(*marks.back());
        auto mark = place(MonsterID::KOBOLD, besideHero(1));
        ASSERT_TRUE(mark);
        marks.push_back(mark);
        size_t const before = backpackCount();
        shown.clear();
        bool const took = steal(*hero, mark);
        if (i < 3) {
            EXPECT_TRUE(took);
            EXPECT_TRUE(mark->wasStolenFrom());
            EXPECT_TRUE(logged("[ITEM_WAS_STOLEN]")) << "the loot is named";
            (void)before;
            EXPECT_FALSE(steal(*hero, mark)) << "a robbed monster has nothing more";
            EXPECT_TRUE(logged("[CREATURE_ALREADY_STOLEN_FROM]"));
        } else {
            EXPECT_FALSE(took) << "the fourth theft of the level is refused";
            EXPECT_TRUE(logged("[PICKPOCKET_LIMIT]"));
            EXPECT_EQ(shown.sounds.back(), 26);
        }
    }
}

TEST_F(PickPockets, AClumsyThiefIsCaughtAndTheMarkWakesUp) {
    hero->addSpellEffect(SpellID::LUCK, 100, false, {{AttributeID::PICK_POCKETS, -500}});
    auto mark = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(mark);
    int const left = hero->getPickpocketsLeft();
    EXPECT_TRUE(steal(*hero, mark)) << "a failed attempt still takes the turn";
    EXPECT_TRUE(logged("[CREATURE_RESIST_THIEVERY]"));
    EXPECT_FALSE(mark->wasStolenFrom());
    EXPECT_EQ(hero->getPickpocketsLeft(), left) << "a failed attempt is not counted";
}

TEST_F(PickPockets, AMonsterRobsTheHerosBackpackButNotAnEmptyOne) {
    auto thief = place(MonsterID::LOROCYPROCA, besideHero(3));
    ASSERT_TRUE(thief);
    for (auto& item : hero->getInventory().getBackpack()) item.reset();
    EXPECT_FALSE(steal(*thief, hero, SpellID::PILFERING_HAND)) << "nothing to take, not even gold";
    ASSERT_TRUE(hero->getInventory().addItem(createItem(158, 20)));
    int robbed = 0;
    for (int i = 0; i < 30 && robbed == 0; ++i) {
        size_t const before = backpackCount();
        int const gold = hero->getGold();
        steal(*thief, hero, SpellID::PILFERING_HAND);
        robbed += backpackCount() < before || hero->getGold() < gold;
    }
    EXPECT_EQ(robbed, 1);
}

}  // namespace
