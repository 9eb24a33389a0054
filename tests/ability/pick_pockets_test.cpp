// Theft in a seeded game as the menus start it: a hero's pick-pocketing of
// monsters with its limits, and a monster's hand in the hero's backpack.
#include <filesystem>
#include <optional>
#include <vector>

#include "ability_game.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/colour.h"
#include "graphics/particle.h"
#include "items/item_ids.h"
#include "support/scripted_draws.h"
#include "support/test_support.h"
#include "items/item_definition.h"
#include "creatures/monster_id.h"
#include "items/item.h"

namespace {

using vorrak::ability::CreatureTargetSpell;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;

// The game's English texts for the holder's life, so that the numbers a
// message carries show in its line; the texts are unloaded again after.
struct EnglishTexts {
    EnglishTexts() {
        vorrak::testing::LogCapture quiet;
        ResourceManager::loadLanguageFile(std::filesystem::path(VORRAK_GAME_DIR) / "languages/english/language.txt");
    }
    ~EnglishTexts() { ResourceManager::cleanUpTexts(); }
    EnglishTexts(EnglishTexts const&) = delete;
    EnglishTexts& operator=(EnglishTexts const&) = delete;
};

class PickPockets : public vorrak::testing::AbilityGame {
public:
    bool steal(vorrak::Creatures::Creature& thief, std::shared_ptr<vorrak::Creatures::Creature> const& victim,
               SpellID::Enum id = SpellID::PICK_POCKETS, int power = 0) {
        auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(id));
        EXPECT_NE(spell, nullptr);
        return spell && spell->applyToTarget(thief, power, victim);
    }
    // A humanoid, not unique, beside the hero, carrying exactly the one
    // treasure trait given (or none).
    std::shared_ptr<vorrak::Creatures::Monster> placeMarkWith(std::optional<TraitID::Enum> treasure) {
        for (int id = 1; id < MonsterID::COUNT; ++id) {
            auto const profile = vorrak::Creatures::MonsterProfile::get(MonsterID::Enum(id));
            bool const mundane = profile.hasTrait(TraitID::MONSTER_DROP_MUNDANE_TREASURE);
            bool const uncommon = profile.hasTrait(TraitID::MONSTER_DROP_UNCOMMON_TREASURE);
            bool const fits = treasure ? profile.hasTrait(*treasure) && (mundane != uncommon) : !mundane && !uncommon;
            if (fits && !profile.hasTrait(TraitID::MONSTER_UNIQUE) &&
                profile.isCreatureType(vorrak::Creatures::CreatureType::HUMANOID))
                return place(MonsterID::Enum(id), besideHero(1));
        }
        return nullptr;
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
            EXPECT_EQ(backpackCount(), before + 1) << "the loot goes into the thief's pack";
            EXPECT_TRUE(logged("[ITEM_WAS_STOLEN]")) << "the loot is named";
            EXPECT_EQ(hero->getPickpocketsLeft(), 2 - i);
            EXPECT_FALSE(steal(*hero, mark)) << "a robbed monster has nothing more";
            EXPECT_TRUE(logged("[CREATURE_ALREADY_STOLEN_FROM]"));
        } else {
            EXPECT_FALSE(took) << "the fourth theft of the level is refused";
            EXPECT_TRUE(logged("[PICKPOCKET_LIMIT]"));
            EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
        }
    }
}

TEST_F(PickPockets, AClumsyThiefIsCaughtAndTheMarkWakesUp) {
    hero->addSpellEffect(SpellID::LUCK, 100, false, {{AttributeID::PICK_POCKETS, -500}});
    // A hand reaches only next door.
    auto away = place(MonsterID::KOBOLD, besideHero(2));
    ASSERT_TRUE(away);
    EXPECT_FALSE(steal(*hero, away));
    EXPECT_TRUE(logged("[SPELL_INVALID_TARGET]"));
    level->removeMonster(*away);
    shown.clear();
    auto mark = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(mark);
    int const left = hero->getPickpocketsLeft();
    int const skill = hero->getAttribute(AttributeID::PICK_POCKETS) - mark->getAttribute(AttributeID::THEFT_RESISTANCE);
    int const resistance = mark->getAttribute(AttributeID::THEFT_RESISTANCE);
    size_t const before = backpackCount();
    EnglishTexts const texts;
    ASSERT_NE(vorrak::Creatures::translate("[CREATURE_RESIST_THIEVERY]"), "[CREATURE_RESIST_THIEVERY]");
    ASSERT_LT(skill, 0);
    EXPECT_TRUE(steal(*hero, mark)) << "a failed attempt still takes the turn";
    // The chance to be caught: a skill below 0 is caught as surely as one of 0.
    EXPECT_EQ(shown.messages.back().text,
              vorrak::formatTranslated("[CREATURE_RESIST_THIEVERY]", mark->getName(), hero->getName(), 100));
    EXPECT_NE(shown.messages.back().text.find("(100%"), std::string::npos);
    EXPECT_EQ(shown.sounds.back(), SOUND_MISSED);
    EXPECT_FALSE(mark->wasStolenFrom());
    EXPECT_EQ(backpackCount(), before);
    EXPECT_GT(mark->getAttribute(AttributeID::THEFT_RESISTANCE), resistance) << "the mark is alert now";
    EXPECT_EQ(hero->getPickpocketsLeft(), left) << "a failed attempt is not counted";

    // A monster's hand adds half its power to its skill: at power 30, 15. The
    // hero's resistance leaves it a skill of 40, caught by a roll of 100 (the
    // hand, a spell, first rolls against the hero's magic resistance).
    auto thief = place(MonsterID::LOROCYPROCA, besideHero(3));
    ASSERT_TRUE(thief);
    hero->addSpellEffect(SpellID::GUIDANCE, 100, false,
                         {{AttributeID::THEFT_RESISTANCE,
                           int16_t(thief->getAttribute(AttributeID::PICK_POCKETS) + 15 - 40 -
                                   hero->getAttribute(AttributeID::THEFT_RESISTANCE))}});
    int const handSkill = thief->getAttribute(AttributeID::PICK_POCKETS) + 15 -
                          hero->getAttribute(AttributeID::THEFT_RESISTANCE);
    ASSERT_EQ(handSkill, 40);
    auto const seed = vorrak::testing::seedForDraws(
        {vorrak::testing::rollOf(1, 100, 1, 100), vorrak::testing::rollOf(1, 100, 100)});
    ASSERT_TRUE(seed);
    globalRandom.seed(seed->first);
    shown.clear();
    EXPECT_TRUE(steal(*thief, hero, SpellID::PILFERING_HAND, 30));
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back().text, vorrak::formatTranslated("[CREATURE_RESIST_THIEVERY]", hero->getName(),
                                                                   thief->getName(), 100 - handSkill));
}

// The thief's skill less the mark's resistance is the chance in a hundred.
TEST_F(PickPockets, ASkillOfThirtySucceedsInThirtyAttemptsOfAHundred) {
    auto mark = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(mark);
    int const needed = 30 - hero->getAttribute(AttributeID::PICK_POCKETS) + mark->getAttribute(AttributeID::THEFT_RESISTANCE);
    hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::PICK_POCKETS, int16_t(needed)}});
    int successes = 0;
    int const tries = 400;
    for (int i = 0; i < tries; ++i) {
        mark->removeSpellEffect(SpellID::STATUS_ALERT);
        mark->setStolenFrom(false);
        hero->resetLevelLimits();
        ASSERT_EQ(hero->getAttribute(AttributeID::PICK_POCKETS) - mark->getAttribute(AttributeID::THEFT_RESISTANCE), 30);
        ASSERT_TRUE(steal(*hero, mark));
        successes += mark->wasStolenFrom();
    }
    EXPECT_NEAR(double(successes) / tries, 0.30, 0.05);
}

// An attempt fails only when the roll of 1 to 100 is above the skill: a skill
// of 100 never fails, one of 1 succeeds on a roll of 1 alone, 0 never succeeds.
TEST_F(PickPockets, AnAttemptSucceedsWhenTheRollIsAtMostTheSkill) {
    auto mark = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(mark);
    struct Row {
        int skill, tries, least, most;
    };
    Row const rows[] = {{100, 400, 400, 400}, {1, 1000, 1, 25}, {0, 400, 0, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.skill);
        hero->removeSpellEffect(SpellID::LUCK);
        mark->removeSpellEffect(SpellID::STATUS_ALERT);
        int const needed =
            row.skill - hero->getAttribute(AttributeID::PICK_POCKETS) + mark->getAttribute(AttributeID::THEFT_RESISTANCE);
        hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::PICK_POCKETS, int16_t(needed)}});
        int successes = 0;
        for (int i = 0; i < row.tries; ++i) {
            for (auto& item : hero->getInventory().getBackpack()) item.reset();
            mark->removeSpellEffect(SpellID::STATUS_ALERT);
            mark->setStolenFrom(false);
            hero->resetLevelLimits();
            ASSERT_EQ(hero->getAttribute(AttributeID::PICK_POCKETS) - mark->getAttribute(AttributeID::THEFT_RESISTANCE),
                      row.skill);
            ASSERT_TRUE(steal(*hero, mark));
            successes += mark->wasStolenFrom();
        }
        EXPECT_GE(successes, row.least);
        EXPECT_LE(successes, row.most);
    }
}

// The line of a caught thief tells the chance to be caught as the roll of 1
// to 100 treats the skill: 100 less the skill, the skill within 0 to 100. A
// skill of 0 or less is caught by every roll (100 %), one of 100 or more by
// none, so the line never shows more than 100.
TEST_F(PickPockets, TheCaughtLineShowsTheChanceTheRollUses) {
    EnglishTexts const texts;
    auto mark = place(MonsterID::KOBOLD, besideHero(1));
    ASSERT_TRUE(mark);
    struct Row {
        int skill, roll;
        std::optional<int> caught;  // the chance the line shows; none when the theft succeeds
    };
    Row const rows[] = {{101, 100, std::nullopt}, {100, 100, std::nullopt}, {99, 100, 1}, {99, 99, std::nullopt},
                        {1, 2, 99},          {1, 1, std::nullopt},        {0, 1, 100}, {-1, 1, 100},
                        {-30, 100, 100}};
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << "skill " << row.skill << ", roll " << row.roll);
        hero->removeSpellEffect(SpellID::LUCK);
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        mark->removeSpellEffect(SpellID::STATUS_ALERT);
        mark->setStolenFrom(false);
        hero->resetLevelLimits();
        int const needed =
            row.skill - hero->getAttribute(AttributeID::PICK_POCKETS) + mark->getAttribute(AttributeID::THEFT_RESISTANCE);
        hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::PICK_POCKETS, int16_t(needed)}});
        ASSERT_EQ(hero->getAttribute(AttributeID::PICK_POCKETS) - mark->getAttribute(AttributeID::THEFT_RESISTANCE),
                  row.skill);
        globalRandom.seed(vorrak::testing::seedWhoseFirstRollIs(row.roll));
        shown.clear();
        ASSERT_TRUE(steal(*hero, mark));
        EXPECT_EQ(mark->wasStolenFrom(), !row.caught);
        if (row.caught) {
            ASSERT_FALSE(shown.messages.empty());
            EXPECT_EQ(shown.messages.back().text, vorrak::formatTranslated("[CREATURE_RESIST_THIEVERY]", mark->getName(),
                                                                           hero->getName(), *row.caught));
        } else {
            EXPECT_FALSE(logged("[CREATURE_RESIST_THIEVERY]"));
        }
    }
}

// The loot's rarity by its rolls, at and beside each bound: with mundane
// treasure UNCOMMON on 1-20; with uncommon treasure RARE on 1-10, else a
// second roll, UNCOMMON on 1-40. The theft's own roll comes first.
TEST_F(PickPockets, TheLootsRarityByItsRolls) {
    using vorrak::testing::rollOf;
    struct Case {
        TraitID::Enum trait;
        std::vector<vorrak::testing::ScriptedDraw> rolls;
        ItemRarity rarity;
        char const* what;
    };
    Case const cases[] = {
        {TraitID::MONSTER_DROP_MUNDANE_TREASURE, {rollOf(1, 100, 20)}, ItemRarity::UNCOMMON, "mundane, 20"},
        {TraitID::MONSTER_DROP_MUNDANE_TREASURE, {rollOf(1, 100, 21)}, ItemRarity::MUNDANE, "mundane, 21"},
        {TraitID::MONSTER_DROP_UNCOMMON_TREASURE, {rollOf(1, 100, 10)}, ItemRarity::RARE, "uncommon, 10"},
        {TraitID::MONSTER_DROP_UNCOMMON_TREASURE, {rollOf(1, 100, 11), rollOf(1, 100, 40)}, ItemRarity::UNCOMMON,
         "uncommon, 11 then 40"},
        {TraitID::MONSTER_DROP_UNCOMMON_TREASURE, {rollOf(1, 100, 11), rollOf(1, 100, 41)}, ItemRarity::MUNDANE,
         "uncommon, 11 then 41"},
    };
    hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::PICK_POCKETS, 1000}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const mark = placeMarkWith(c.trait);
        ASSERT_TRUE(mark);
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        hero->resetLevelLimits();
        std::vector<vorrak::testing::ScriptedDraw> script{rollOf(1, 100, 1, 100)};
        script.insert(script.end(), c.rolls.begin(), c.rolls.end());
        auto const seed = vorrak::testing::seedForDraws(script);
        ASSERT_TRUE(seed);
        globalRandom.seed(seed->first);
        ASSERT_TRUE(steal(*hero, mark));
        std::shared_ptr<Item> loot;
        for (auto const& item : hero->getInventory().getBackpack())
            if (item) loot = item;
        ASSERT_TRUE(loot);
        EXPECT_EQ(loot->getDefinition().getRarity(), c.rarity);
        level->removeMonster(*mark);
    }
}

// What a robbed monster's pockets hold follows its treasure trait.
TEST_F(PickPockets, TheLootsRarityFollowsTheMarksTreasure) {
    struct Row {
        char const* what;
        std::optional<TraitID::Enum> trait;
        double rare, uncommon;
    };
    Row const rows[] = {
        {"mundane treasure", TraitID::MONSTER_DROP_MUNDANE_TREASURE, 0.0, 0.20},
        {"uncommon treasure", TraitID::MONSTER_DROP_UNCOMMON_TREASURE, 0.10, 0.36},
        {"no treasure", std::nullopt, 0.0, 0.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        auto const mark = placeMarkWith(row.trait);
        ASSERT_TRUE(mark);
        hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::PICK_POCKETS, 1000}});
        int rare = 0, uncommon = 0;
        int const thefts = 500;
        for (int i = 0; i < thefts; ++i) {
            for (auto& item : hero->getInventory().getBackpack()) item.reset();
            mark->setStolenFrom(false);
            hero->resetLevelLimits();
            ASSERT_TRUE(steal(*hero, mark));
            std::shared_ptr<Item> loot;
            for (auto const& item : hero->getInventory().getBackpack())
                if (item) loot = item;
            ASSERT_TRUE(loot);
            rare += loot->getDefinition().getRarity() == ItemRarity::RARE;
            uncommon += loot->getDefinition().getRarity() == ItemRarity::UNCOMMON;
        }
        EXPECT_NEAR(double(rare) / thefts, row.rare, 0.04);
        EXPECT_NEAR(double(uncommon) / thefts, row.uncommon, 0.06);
        level->removeMonster(*mark);
    }
}

// A monster's hand takes gold in a quarter of its thefts: 15 % of the purse,
// give or take; otherwise a piece from the pack, or water from a full skin.
TEST_F(PickPockets, AMonsterTakesAShareOfTheGoldOrWaterOrAPiece) {
    auto thief = place(MonsterID::LOROCYPROCA, besideHero(3));
    ASSERT_TRUE(thief);
    hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::THEFT_RESISTANCE, -1000}});
    struct Row {
        int gold;
        int least, most;
    };
    for (Row const row : {Row{100, 8, 18}, Row{10, 1, 4}}) {
        SCOPED_TRACE(row.gold);
        int goldThefts = 0, least = 1000, most = 0;
        int const thefts = 400;
        for (int i = 0; i < thefts; ++i) {
            for (auto& item : hero->getInventory().getBackpack()) item.reset();
            ASSERT_TRUE(hero->getInventory().addItem(createItem(ItemKind::AMMO_ARROW_NORMAL, 20)));
            hero->removeGold(hero->getGold());
            hero->addGold(row.gold, false);
            ASSERT_TRUE(steal(*thief, hero, SpellID::PILFERING_HAND));
            int const lost = row.gold - hero->getGold();
            if (lost == 0) {
                EXPECT_EQ(backpackCount(), 19u) << "one arrow goes";
                continue;
            }
            EXPECT_EQ(backpackCount(), 20u);
            ++goldThefts;
            least = std::min(least, lost);
            most = std::max(most, lost);
        }
        EXPECT_NEAR(double(goldThefts) / thefts, 0.25, 0.05);
        EXPECT_EQ(least, row.least);
        EXPECT_EQ(most, row.most);
    }
    // Water from a skin that holds some; an empty skin goes itself.
    hero->removeGold(hero->getGold());
    for (int water : {10, 0}) {
        SCOPED_TRACE(water);
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        auto skin = createItem(ItemKind::TOOL_WATERSKIN, 1);
        ASSERT_TRUE(skin);
        skin->setDurability(water);
        int const held = skin->getDurability();
        ASSERT_TRUE(hero->getInventory().addItem(skin));
        ASSERT_TRUE(steal(*thief, hero, SpellID::PILFERING_HAND));
        if (water > 0) {
            EXPECT_EQ(backpackCount(), 1u);
            EXPECT_GE(held - skin->getDurability(), 1);
            EXPECT_LE(held - skin->getDurability(), 3);
            EXPECT_TRUE(logged("[WATER_WAS_STOLEN]"));
        } else {
            EXPECT_EQ(backpackCount(), 0u);
        }
    }
}

TEST_F(PickPockets, AMonsterRobsTheHerosBackpackButNotAnEmptyOne) {
    auto thief = place(MonsterID::LOROCYPROCA, besideHero(3));
    ASSERT_TRUE(thief);
    for (auto& item : hero->getInventory().getBackpack()) item.reset();
    EXPECT_FALSE(steal(*thief, hero, SpellID::PILFERING_HAND)) << "nothing to take, not even gold";
    ASSERT_TRUE(hero->getInventory().addItem(createItem(ItemKind::AMMO_ARROW_NORMAL, 20)));
    int robbed = 0;
    for (int i = 0; i < 30 && robbed == 0; ++i) {
        size_t const before = backpackCount();
        int const gold = hero->getGold();
        steal(*thief, hero, SpellID::PILFERING_HAND);
        robbed += backpackCount() < before || hero->getGold() < gold;
    }
    EXPECT_EQ(robbed, 1);
}

// A monster's hand in the backpack shows over the robbed hero: the skill's own
// pick-pocketing (which adds nothing to the thief's skill) by the skill's icon,
// a pilfering hand that adds half its power by a blue star; at power 1 the hand
// adds nothing and shows the icon too. The piece taken shows at the thief.
TEST_F(PickPockets, ARobbedHeroSeesTheSkillsIconOrTheStarOfAHandThatAddsPower) {
    auto thief = place(MonsterID::LOROCYPROCA, besideHero(1));
    ASSERT_TRUE(thief);
    hero->addSpellEffect(SpellID::LUCK, 10000, false, {{AttributeID::THEFT_RESISTANCE, -1000}});
    hero->removeGold(hero->getGold());  // no gold: a piece of the pack goes
    struct Row {
        SpellID::Enum id;
        int power;
        bool star;
    };
    for (Row const row : {Row{SpellID::PICK_POCKETS, 0, false}, Row{SpellID::PILFERING_HAND, 20, true},
                          Row{SpellID::PILFERING_HAND, 1, false}}) {
        SCOPED_TRACE(std::string(vorrak::ability::spellIDNames[row.id]) + " " + std::to_string(row.power));
        for (auto& item : hero->getInventory().getBackpack()) item.reset();
        ASSERT_TRUE(hero->getInventory().addItem(createItem(ItemKind::AMMO_ARROW_NORMAL, 20)));
        shown.clear();
        ASSERT_TRUE(steal(*thief, hero, row.id, row.power));
        ASSERT_EQ(backpackCount(), 19u) << "one arrow goes";
        Position2D<float> const robbed{float(hero->getX()), float(hero->getY())};
        size_t blue = 0, onTheHero = 0;
        for (auto const& particle : shown.particles) {
            blue += particle->getColour() == vorrak::graphics::Colour{50, 50, 200};
            onTheHero += particle->getPosition() == robbed;
        }
        EXPECT_EQ(blue, row.star ? 16u : 0u) << "the star";
        EXPECT_EQ(onTheHero, row.star ? 0u : 1u) << "the icon";
        EXPECT_EQ(shown.particles.size(), blue + onTheHero + 1) << "and the arrow at the thief, nothing else";
    }
}

}  // namespace
