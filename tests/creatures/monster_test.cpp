// The monster class: attributes from its profile, damage, record, moving and drawing geometry.
#include <gtest/gtest.h>

#include <memory>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "gui/tile_description_tooltip.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::monsterProfiles;
using vorrak::serialization::CorruptFileError;

namespace {

// A kind whose profile the tests shape freely; restored afterwards.
constexpr MonsterID::Enum SUBJECT_KIND = MonsterID::KOBOLD;

// Every test gets a new current game holding one 10 by 10 level with id 1, and one entry of the
// global profile table that it may rewrite. Monsters from make() read that entry whenever they are
// asked, so a test can change the profile before or after making one and see the effect either
// way.
class monster : public ::testing::Test {
protected:
    // The three tables are filled once for the suite, before the first SetUp(), which already
    // copies from the profile table.
    static void SetUpTestSuite() {
        vorrak::ability::SpellProfile::initializeSpells();
        vorrak::Creatures::initializeMonsters();
        TileKind::initializeTiles();
    }
    void SetUp() override {
        // This copy must be taken before the test body runs: the table is global, and TearDown()
        // can only undo a test's changes from it. Without the pair, a changed profile would carry
        // over into the next test.
        saved = monsterProfiles[SUBJECT_KIND];
        auto game = std::make_unique<SaveGame>();
        auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 10, 1);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) made->getTileXY(x, y).background = bg::FLOOR_DIRT;
        // The pointer is taken before std::move leaves made empty. The game owns the level from
        // then on, so level is only borrowed and must not be used once the game is gone.
        level = made.get();
        game->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(game));
    }
    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        monsterProfiles[SUBJECT_KIND] = saved;
    }
    // Returns a reference into the shared table, not into the saved copy, so a write reaches
    // monsters of this kind that exist already.
    vorrak::Creatures::MonsterProfile::Record& profile() { return monsterProfiles[SUBJECT_KIND]; }
    // Monsters that are to be placed need a shared owner: setPosition() throws std::bad_weak_ptr
    // for one that no shared_ptr holds.
    std::shared_ptr<Monster> make() { return std::make_shared<Monster>(SUBJECT_KIND); }

    // Collects what the code under test would play, so that the voice test can compare
    // shown.sounds afterwards.
    vorrak::ScopedQuietPresentation shown;
    vorrak::Creatures::MonsterProfile::Record saved;
    Level* level = nullptr;
};

}  // namespace

// Hit and dodge are ratings that melee sets against each other: a sleeping
// bat's dodge rating is -180. The creature panel shows, to the hero looking,
// the chances the melee rules use between the two, never a rating as a percentage.
TEST_F(monster, theCreaturePanelShowsTheChancesTheRulesUse) {
    using vorrak::GUI::TileDescriptionTooltip;
    auto const bat = std::make_shared<Monster>(MonsterID::BAT);
    auto const viewer = make();
    // Awake has to come first: nothing wakes the bat again, and the check after the loop relies on
    // it still being asleep.
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        if (asleep) {
            ASSERT_TRUE(bat->fallAsleep(true));
        }
        auto const figures = TileDescriptionTooltip::combatFigures(*bat, viewer.get());
        EXPECT_TRUE(figures.chances);
        EXPECT_EQ(figures.hit, bat->getHitChance(*viewer, false));
        // The panel's dodge figure is the complement of the viewer's chance to hit. If the viewer
        // hit 70 times in 100, it would show 30.
        EXPECT_EQ(figures.dodge, 100 - viewer->getHitChance(*bat, false));
        EXPECT_GE(figures.dodge, 0);
        EXPECT_LE(figures.dodge, 100);
    }
    // 20 is the awake rating and sleep takes 200 from it. The result goes far below zero, which is
    // why the figures above are held to 0 to 100 while the rating is not.
    EXPECT_EQ(bat->getAttribute(AttributeID::DODGE_CHANCE), 20 - 200);
    // With no viewer there is no second rating to set against the bat's, so chances is false and
    // the bare rating comes through.
    auto const alone = TileDescriptionTooltip::combatFigures(*bat, nullptr);
    EXPECT_FALSE(alone.chances);
    EXPECT_EQ(alone.dodge, -180);
}

TEST_F(monster, baseAttributesComeFromTheProfile) {
    profile().dexterity = 7;
    profile().attack = 30;
    profile().level = 12;
    profile().maxHealth = 44;
    profile().armour = 6;
    profile().resistances[DamageType::FIRE] = -50;
    profile().resistances[DamageType::COLD] = 25;
    auto m = make();
    // Dexterity, attack and level count twice: 7 gives 14 for dexterity and dodge, 30 gives 60 for
    // both hit ratings, and 12 gives 24 for finding secrets and resisting theft.
    EXPECT_EQ(m->getAttribute(AttributeID::DEXTERITY), 14);
    EXPECT_EQ(m->getAttribute(AttributeID::DODGE_CHANCE), 14);
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_HIT_CHANCE), 60);
    EXPECT_EQ(m->getAttribute(AttributeID::RANGED_HIT_CHANCE), 60);
    EXPECT_EQ(m->getAttribute(AttributeID::FIND_SECRETS), 24);
    EXPECT_EQ(m->getAttribute(AttributeID::THEFT_RESISTANCE), 24);
    EXPECT_EQ(m->getAttribute(AttributeID::PICK_POCKETS), 116);
    // Resistances are passed on as they stand, neither doubled nor held above zero: -50 stays -50.
    EXPECT_EQ(m->getAttribute(AttributeID::FIRE_RESISTANCE), -50);
    EXPECT_EQ(m->getAttribute(AttributeID::COLD_RESISTANCE), 25);
    EXPECT_EQ(m->getAttribute(AttributeID::SPELL_CAST_CHANCE), 100);
    EXPECT_EQ(m->getAttribute(AttributeID::ARMOUR_REGENERATION), 10);
    EXPECT_EQ(m->getAttribute(AttributeID::LUCK), 0);
    EXPECT_EQ(m->getHitPoints(), 44);
    EXPECT_EQ(m->getArmour(), 6);
    EXPECT_EQ(m->getLevel(), 12);

    // The monster made earlier follows the change at once, and a negative value is doubled like
    // any other: -3 gives -6.
    profile().dexterity = -3;
    EXPECT_EQ(m->getAttribute(AttributeID::DEXTERITY), -6);
    EXPECT_EQ(m->getAttribute(AttributeID::DODGE_CHANCE), -6);

    // An effect on ATTACK counts twice in the hit chances.
    m->addSpellEffect(SpellID::POWER, 5, false, {{AttributeID::ATTACK, 5}});
    // 2 * 30 from the profile and 2 * 5 from the effect make 70.
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_HIT_CHANCE), 70);
}

TEST_F(monster, leadersOfTheSubtypeOnTheLevelHelp) {
    profile().attack = 30;
    profile().baseType = CreatureType::RODENT;
    profile().subtype = CreatureType::ANIMAL;
    auto m = make();
    // A leader helps only through the level it shares with the monster, so both have to be placed
    // on level 1 before the bonuses are asked for.
    m->setPosition({2, 2}, 1);
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_DAMAGE_BONUS), 0);

    // A leader of the base type only does not count; one of the subtype does.
    auto spiderLeader = std::make_shared<Monster>(MonsterID::SPIDERQUEEN);
    spiderLeader->setPosition({5, 5}, 1);
    // Still 2 * 30: the spider leader on the same level has added nothing.
    EXPECT_EQ(m->getAttribute(AttributeID::RANGED_HIT_CHANCE), 60);
    auto ratKing = std::make_shared<Monster>(MonsterID::KINGRAT);  // rodent and animal, leads
    ratKing->setPosition({6, 6}, 1);
    EXPECT_EQ(level->getLeaderCount(CreatureType::ANIMAL), 1);
    // One leader that counts adds 20 to each hit rating, 60 to 80, and 2 to each damage bonus.
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_HIT_CHANCE), 80);
    EXPECT_EQ(m->getAttribute(AttributeID::RANGED_HIT_CHANCE), 80);
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_DAMAGE_BONUS), 2);
    EXPECT_EQ(m->getAttribute(AttributeID::RANGED_DAMAGE_BONUS), 2);

    // Leaving the level takes the leader's help away.
    ratKing->setPosition({0, 0}, 0);
    // setPosition() keeps the level's leader count in step: moving the leader to level id 0 lowers
    // the count from 1 to 0, and the bonus goes with it.
    EXPECT_EQ(level->getLeaderCount(CreatureType::ANIMAL), 0);
    EXPECT_EQ(m->getAttribute(AttributeID::MELEE_DAMAGE_BONUS), 0);
}

TEST_F(monster, damageRangeAndBreakdown) {
    profile().strength = 14;
    auto m = make();
    // With null only the range is returned and no breakdown is written.
    EXPECT_EQ(m->getMeleeDamage(nullptr), std::make_pair(1, 3));
    m->addSpellEffect(SpellID::WEAKNESS, 5, false, {{AttributeID::MELEE_DAMAGE_BONUS, -2}});
    std::string breakdown;
    // The -2 moves both ends of 1-3, giving -1 to 1. The lower end is not raised to zero, and the
    // effect on the melee bonus reaches the ranged damage too.
    EXPECT_EQ(m->getRangedDamage(&breakdown), std::make_pair(-1, 1));
    // The searches start at the colon and end at the line break, so they pin the base range, the
    // modifier and the total without depending on the label texts.
    EXPECT_NE(breakdown.find(": 1-3\n"), std::string::npos) << breakdown;
    EXPECT_NE(breakdown.find(": -2\n"), std::string::npos) << breakdown;
    EXPECT_NE(breakdown.find(vorrak::graphics::Colour(255, 255, 0).toTextCode()), std::string::npos);
    EXPECT_NE(breakdown.find(": -1-1\n"), std::string::npos) << breakdown;
}

TEST_F(monster, typesTraitsAndRangedAttack) {
    profile().baseType = CreatureType::GOBLINOID;
    profile().subtype = CreatureType::NONE;
    profile().abilities = {SpellID::FIREBALL};
    profile().perception = 10;
    auto m = make();
    EXPECT_TRUE(m->isCreatureType(CreatureType::GOBLINOID));
    EXPECT_TRUE(m->isCreatureType(CreatureType::NONE)) << "a monster without subtype";
    EXPECT_FALSE(m->isCreatureType(CreatureType::UNDEAD));
    EXPECT_TRUE(m->hasRangedAttack());
    // The limit lies between 9 and 10: the same monster, with the same fireball, loses its ranged
    // attack when one point of perception goes. The answer follows the profile and is not kept
    // from the first call.
    profile().perception = 9;
    EXPECT_FALSE(m->hasRangedAttack());
    EXPECT_EQ(std::make_shared<Monster>(MonsterID::KINGRAT)->getTraitLevel(TraitID::MONSTER_LEADER), 1);
    EXPECT_EQ(m->getTraitLevel(TraitID::MONSTER_LEADER), 0);
}

TEST_F(monster, movingKeepsTheGridAndRefusesAMonsterNobodyOwns) {
    auto m = make();
    // Placing stores the monster's shared pointer in the grid under [x][y], so the grid and
    // getPosition() must always change together.
    m->setPosition({2, 3}, 1);
    EXPECT_EQ(level->getMonsterGrid()[2][3], m);
    m->setPosition({4, 3}, 1);
    EXPECT_TRUE(level->isMonsterCellEmpty(2, 3));
    EXPECT_EQ(level->getMonsterGrid()[4][3], m);
    // The draw position jumps along with the move.
    EXPECT_EQ(m->getDrawPosition(), (Position2D<float>{4, 3}));
    // A cell held by another living monster refuses the move: both stay.
    auto other = make();
    other->setPosition({6, 3}, 1);
    {
        vorrak::testing::LogCapture log;
        // The refusal has to come before anything is changed. If the old cell were cleared first,
        // the monster would be in no cell while its position still said (4, 3).
        m->setPosition({6, 3}, 1);
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Monster placed on another monster at (6, 3)"));
    }
    EXPECT_EQ(m->getPosition(), (Position2D<short>{4, 3}));
    EXPECT_EQ(level->getMonsterGrid()[4][3], m);
    EXPECT_EQ(level->getMonsterGrid()[6][3], other);
    m->setPosition({0, 0}, 0);  // off every level
    EXPECT_TRUE(level->isMonsterCellEmpty(4, 3));

    // A monster on the stack has no shared owner, so there is no shared pointer that the grid
    // could be given.
    Monster loose(SUBJECT_KIND);
    EXPECT_THROW(loose.setPosition({1, 1}, 1), std::bad_weak_ptr);
}

TEST_F(monster, aMonsterOutOfTheGridNeverTakesAnotherWithIt) {
    // A monster taken out of play keeps its old place; whoever stands there now stays.
    auto banished = make();
    banished->setPosition({3, 3}, 1);
    // Clears the cell behind the monster's back: its own position still says (3, 3), which is the
    // mismatch this test needs.
    level->getMonsterGrid()[3][3].reset();
    auto newcomer = make();
    newcomer->setPosition({3, 3}, 1);
    // The move may clear the old cell only if that cell still holds the mover itself. Clearing by
    // position alone would remove the newcomer from (3, 3).
    banished->setPosition({5, 5}, 1);
    EXPECT_EQ(level->getMonsterGrid()[3][3], newcomer);
    EXPECT_EQ(level->getMonsterGrid()[5][5], banished);
}

namespace {
// The record of a SUBJECT_KIND monster on level 1 at (2, 3): 17 hit points, 4 armour,
// one effect, then MonsterID, stolen-from and backup.
std::string monsterRecord(int id, int robbed, int backup) {
    // The id is stored in two bytes, low byte first: 300 would become 0x2c, 0x01.
    int const idLow = id & 0xFF;
    int const idHigh = id >> 8;
    // Place, state and effect count fill offsets 0 to 12, the effect 13 to 25 and the last four
    // fields 26 to 29. The corrupt records below are cut and patched at these offsets, so a change
    // to the layout has to be made there as well.
    return vorrak::testing::bytes({0x01, 0x00, 0x02, 0x00, 0x03, 0x00,  // level 1, (2, 3)
                                   0x01, 0x11, 0x00, 0x04, 0x00,        // hostile, 17 hp, 4 armour
                                   0x01, 0x00,                          // one effect
                                   76, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // SLEEP
                                   idLow, idHigh, robbed, backup});
}
}  // namespace

TEST_F(monster, recordReadsAndWritesBackTheSameBytes) {
    std::string const record = monsterRecord(SUBJECT_KIND, 1, 0);
    auto stream = FileInputStream::fromBytes(record);
    auto read = std::make_shared<Monster>(*stream);
    EXPECT_EQ(read->getMonsterID(), SUBJECT_KIND);
    EXPECT_EQ(read->getHitPoints(), 17);
    EXPECT_EQ(read->getArmour(), 4);
    EXPECT_TRUE(read->hasSpellEffect(SpellID::SLEEP));
    EXPECT_TRUE(read->wasStolenFrom());
    EXPECT_FALSE(read->canCallBackup);
    // The record has no field for the appearing, so a monster that is read starts fully risen.
    EXPECT_EQ(read->getAppearProgress(), 1.0f);
    EXPECT_EQ(vorrak::testing::hex(vorrak::testing::recordBytes([&](auto& s) { read->serialize(s); })),
              vorrak::testing::hex(record));

    // Any non-zero flag byte reads as set.
    auto loose = FileInputStream::fromBytes(monsterRecord(SUBJECT_KIND, 7, 200));
    Monster flags(*loose);
    EXPECT_TRUE(flags.wasStolenFrom());
    EXPECT_TRUE(flags.canCallBackup);

    // A saved and reloaded monster keeps its state and is fully shown.
    auto hurt = make();
    hurt->setAppearProgress(0.25f);
    hurt->setHitPoints(3);
    hurt->setStolenFrom(true);
    hurt->canCallBackup = false;
    hurt->addSpellEffect(SpellID::POWER, 4, false, {{AttributeID::ATTACK, 2}});
    auto again = FileInputStream::fromBytes(vorrak::testing::recordBytes([&](auto& s) { hurt->serialize(s); }));
    Monster back(*again);
    EXPECT_EQ(back.getHitPoints(), 3);
    ASSERT_EQ(back.getSpellEffects().size(), 1u);
    EXPECT_EQ(back.getSpellEffects()[0].getSpellID(), SpellID::POWER);
    EXPECT_EQ(back.getSpellEffects()[0].getAttributeModifier(AttributeID::ATTACK), 2);
    EXPECT_TRUE(back.wasStolenFrom());
    EXPECT_FALSE(back.canCallBackup);
    EXPECT_EQ(back.getAppearProgress(), 1.0f);
}

TEST_F(monster, corruptRecordsAreRefused) {
    struct Case {
        char const* what;
        std::string bytes;
    };
    std::string const good = monsterRecord(SUBJECT_KIND, 0, 1);
    std::string badSpell = good;
    // Offset 13 follows 6 bytes of place, 5 of state and 2 of effect count. The id's high byte is
    // the next one.
    badSpell[13] = char(SpellID::COUNT & 0xff);  // one past the last spell
    badSpell[14] = char(SpellID::COUNT >> 8);
    // The last record swaps the 13-byte effect for one of 16 bytes and keeps everything before
    // offset 13 and from 26 on, so only the effect can be the reason for the refusal.
    Case const cases[] = {
        {"MonsterID past the table", monsterRecord(MonsterID::COUNT, 0, 1)},
        {"MonsterID 65535", monsterRecord(65535, 0, 1)},
        {"backup byte missing", good.substr(0, good.size() - 1)},
        {"flags missing", good.substr(0, good.size() - 2)},
        {"effect of an unknown spell", badSpell},
        {"effect changing an unknown attribute",
         good.substr(0, 13) + vorrak::testing::bytes({76, 0, 5, 0, 0, 0, 0, 1, 0, 40, 1, 0, 0, 0, 0, 0}) +
             good.substr(26)},
    };
    for (Case const& c : cases) {
        auto stream = FileInputStream::fromBytes(c.bytes);
        // Reading happens in the constructor, so a refused record leaves no half-filled monster
        // behind.
        EXPECT_THROW(Monster{*stream}, CorruptFileError) << c.what;
    }
}

TEST_F(monster, spriteRisesFromTheGroundAndSinksInWater) {
    auto m = make();
    using Part = Monster::SpritePart;
    // Copies the four numbers into a std::array, because built-in arrays cannot be compared by
    // value.
    auto const rect = [](int const (&r)[4]) { return std::array<int, 4>{r[0], r[1], r[2], r[3]}; };

    m->setAppearProgress(0.0f);
    // The sprite grows from its bottom edge, 200 + 64 = 264. At progress 0 it has height 0 and
    // starts there.
    std::vector<Part> parts = m->spriteParts(32, 32, 100, 200, 64, 64, 128, false);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(rect(parts[0].destination), (std::array<int, 4>{100, 264, 64, 0}));
    EXPECT_EQ(parts[0].alpha, 255);

    m->setAppearProgress(0.5f);
    // At half progress 32 of the 64 rows are shown, so the top is at 264 - 32 = 232, filled from
    // the upper 16 of the 32 source rows.
    parts = m->spriteParts(32, 32, 100, 200, 64, 64, 128, true);
    ASSERT_EQ(parts.size(), 1u) << "rising wins over sinking";
    EXPECT_EQ(rect(parts[0].source), (std::array<int, 4>{0, 0, 32, 16}));
    EXPECT_EQ(rect(parts[0].destination), (std::array<int, 4>{100, 232, 64, 32}));

    m->setAppearProgress(1.0f);
    // A sunk sprite is cut in two halves that meet at 200 + 32 = 232. The upper one keeps the
    // given alpha of 128 and the lower one, under water, gets half of it, 64.
    parts = m->spriteParts(48, 32, 100, 200, 64, 64, 128, true);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(rect(parts[0].source), (std::array<int, 4>{0, 0, 32, 16})) << "square source of the height";
    EXPECT_EQ(rect(parts[0].destination), (std::array<int, 4>{100, 200, 64, 32}));
    EXPECT_EQ(parts[0].alpha, 128);
    EXPECT_EQ(rect(parts[1].source), (std::array<int, 4>{0, 16, 32, 16}));
    EXPECT_EQ(rect(parts[1].destination), (std::array<int, 4>{100, 232, 64, 32}));
    EXPECT_EQ(parts[1].alpha, 64);

    parts = m->spriteParts(48, 32, 100, 200, 64, 64, 128, false);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].whole);
}

TEST_F(monster, sinksOnlyWhereItNeitherFliesNorWalksOnWater) {
    auto m = make();
    m->setPosition({2, 2}, 1);
    EXPECT_FALSE(m->isSunk());
    uint8_t water = bg::EMPTY;
    // Looks for a background that is water and can be entered, so that the test names no
    // particular tile. If several fit, the last one found is used.
    for (size_t id = 0; id < TileKind::backgroundCount; ++id)
        if (TileKind::backgroundKinds[id].getFlags() & TileFlag::WATER && !(TileKind::backgroundKinds[id].getFlags() & TileFlag::BLOCKS_MOVEMENT))
            water = uint8_t(id);
    // EMPTY still standing here means that no such tile exists, and the checks below would prove
    // nothing.
    ASSERT_NE(water, bg::EMPTY);
    // The tile changes under the standing monster, so isSunk() must look at the tile each time and
    // not only when the monster moves.
    level->getTileXY(2, 2).background = water;
    EXPECT_TRUE(m->isSunk());
    m->addSpellEffect(SpellID::WALK_ON_WATER, 3, false, {});
    EXPECT_FALSE(m->isSunk());
    // Taken off first, so that levitation alone has to keep the monster up.
    m->removeSpellEffect(SpellID::WALK_ON_WATER);
    m->addSpellEffect(SpellID::LEVITATE, 3, false, {});
    EXPECT_FALSE(m->isSunk());
}

TEST_F(monster, voiceFromTheProfileOrTheBlowSound) {
    profile().sound = SOUND_GUST;
    auto m = make();
    m->playSound();
    // Without a sound of its own the same monster falls back to the blow sound on its next call.
    profile().sound.reset();
    m->playSound();
    EXPECT_EQ(shown.sounds, (std::vector<SoundID>{SOUND_GUST, vorrak::QuietPresentation::BLOW_SOUND}));
}
