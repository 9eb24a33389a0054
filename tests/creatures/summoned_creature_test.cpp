#include <gtest/gtest.h>

#include "creatures/summoned_creature.h"
#include "graphics/particle.h"
#include "player_fixture.h"
#include "items/item_ids.h"
#include "support/record_support.h"
#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace vorrak::testing {
using vorrak::Creatures::SummonedCreature;
using vorrak::Creatures::SummonType;
using A = AttributeID;

TEST(SummonStats, RollStatRanges) {
    globalRandom.seed(7);
    struct Case {
        int power, grade, low, high;
    };
    for (Case c : {Case{48, 1, 6, 9}, Case{40, 5, 30, 41}, Case{40, 0, 0, 0}, Case{12, 2, 2, 3}, Case{30, 3, 9, 13},
                   Case{30, 4, 19, 26}, Case{30, 9, 0, 0}}) {
        int lowest = 1000, highest = -1000;
        for (int i = 0; i < 400; ++i) {
            int const value = SummonedCreature::rollStat(c.power, c.grade);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_EQ(lowest, c.low) << "power " << c.power << " grade " << c.grade;
        EXPECT_EQ(highest, c.high) << "power " << c.power << " grade " << c.grade;
    }
}

TEST_F(PlayerTest, SkeletonAlly) {
    shown.particles.clear();
    SummonedCreature skeleton(SummonType::SKELETON, 12, {6, 5}, 1);
    EXPECT_EQ(skeleton.getLevel(), 4);
    EXPECT_EQ(skeleton.getBaseAttribute(A::MAX_ENERGY), 32);
    EXPECT_EQ(skeleton.getBaseAttribute(A::POISON_RESISTANCE), 100);
    EXPECT_TRUE(skeleton.isCreatureType(CreatureType::UNDEAD));
    for (auto trait : {TraitID::NO_MAGIC, TraitID::NIGHT_VISION, TraitID::FORSAKEN}) {
        EXPECT_EQ(skeleton.getTraitLevel(trait), 1) << int(trait);
    }
    // power / 2 + 6 turns, held as every new effect is: with one more for the
    // end of the turn it began in.
    EXPECT_EQ(skeleton.getSpellEffectDuration(SpellID::STATUS_SUMMONED), 12 + 1);
    EXPECT_EQ(skeleton.getHitPoints(), skeleton.getAttribute(A::MAX_HEALTH));
    EXPECT_EQ(skeleton.getEnergy(), skeleton.getAttribute(A::MAX_ENERGY));
    EXPECT_EQ(skeleton.getSpellLevel(SpellID::DISMISS_SUMMON), 100);
    for (size_t slot = 0; slot < 10; ++slot) EXPECT_TRUE(skeleton.getQuickBar()->getSlot(slot).isEmpty());
    EXPECT_FALSE(skeleton.getOwner());
    EXPECT_EQ(skeleton.getRangedDamage(nullptr), skeleton.getMeleeDamage(nullptr));
    ASSERT_EQ(shown.particles.size(), 1u) << "the summon particle";
    EXPECT_EQ(shown.particles.front()->getAlpha(), 255);

    auto sword = meleeWeapon(1);
    EXPECT_FALSE(skeleton.pickUpItem(sword, false));
    EXPECT_EQ(sword->getPosition(), skeleton.getPosition());

    // The summon lasts power / 2 + 6 turns, the half rounded down, whatever it is.
    for (auto [power, turns] : {std::pair{13, 12}, std::pair{30, 21}, std::pair{1, 6}}) {
        SummonedCreature wolf(SummonType::WOLF, power, {8, 5}, 1);
        EXPECT_EQ(wolf.getSpellEffectDuration(SpellID::STATUS_SUMMONED), turns + 1) << "power " << power;
    }

    // Health is the health roll x 1.5 + 3: a skeleton's roll at power 12 is 2 or
    // 3, so its health is 6 or 7 (7.5 truncated).
    int lowest = 1000, highest = 0;
    for (int i = 0; i < 40; ++i) {
        SummonedCreature bones(SummonType::SKELETON, 12, {8, 5}, 1);
        lowest = std::min<int>(lowest, bones.getBaseAttribute(A::MAX_HEALTH));
        highest = std::max<int>(highest, bones.getBaseAttribute(A::MAX_HEALTH));
    }
    EXPECT_EQ(lowest, 6);
    EXPECT_EQ(highest, 7);
}

// Every kind as an ally: its creature type, its resistances (PHYSICAL, MAGIC,
// FIRE, POISON, LIGHTNING, COLD), how many spells it knows besides dismissing
// itself, whether it flies or sneaks, whether it stays forsaken, its luck, armour and energy.
TEST_F(PlayerTest, EveryKindOfAllyIsMadeAsItsRowSays) {
    struct Row {
        SummonType::Enum kind;
        CreatureType::Enum type;
        std::array<int, 6> resistances;
        int spells;
        bool flies, sneaks, forsaken;
        int armourGrade;
    };
    using ST = SummonType;
    namespace C = CreatureType;
    Row const rows[] = {
        {ST::SKELETON, C::UNDEAD, {0, 0, 0, 100, 0, 0}, 0, false, false, true, 0},
        {ST::DAEMON, C::DEMON, {0, 50, 100, 50, 0, 0}, 3, true, false, true, 4},
        {ST::GOLEM, C::GOLEM, {0, 100, 0, 0, 50, 0}, 0, false, false, true, 4},
        {ST::ANGEL, C::CELESTIAL, {0, 0, 0, 100, 0, 0}, 8, true, false, false, 2},
        {ST::DJINN, C::MAGICAL, {0, 0, 0, 0, 100, 0}, 8, true, false, false, 1},
        {ST::ELDER_FAY, C::HUMANOID, {20, 20, 0, 50, 0, 0}, 8, true, false, false, 3},
        {ST::SATYR, C::HUMANOID, {0, 20, 0, 0, 0, 0}, 3, false, false, false, 0},
        {ST::CROW, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, true, true, true, 0},
        {ST::MUMMY, C::UNDEAD, {0, 0, -100, 100, 0, 0}, 4, false, false, true, 0},
        {ST::DEATH_KNIGHT, C::UNDEAD, {0, 0, 0, 100, 0, 0}, 0, false, false, true, 3},
        {ST::HOMUNCULUS, C::GOLEM, {0, 20, 0, 100, 0, 0}, 0, false, false, true, 0},
        {ST::WATER_ELEMENTAL, C::MAGICAL, {0, 0, 0, 0, -100, 200}, 4, false, false, true, 1},
        {ST::SPIDER, C::SPIDER, {0, 0, 0, 100, 0, 0}, 0, false, false, true, 1},
        {ST::TIGER, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, false, true, true, 2},
        {ST::STAR_FAERIE, C::CELESTIAL, {0, 0, 50, 0, 200, 0}, 4, true, false, false, 2},
        {ST::CHICKEN, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, false, false, true, 0},
        {ST::DRAGON, C::DRAGON, {0, 0, 200, 0, 0, 0}, 1, true, false, true, 3},
        {ST::CAT, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, false, true, true, 0},
        {ST::WOLF, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, false, false, true, 0},
        {ST::BAT, C::ANIMAL, {0, 0, 0, 0, 0, 0}, 0, true, true, true, 0},
    };
    static_assert(std::size(rows) == SummonType::COUNT);
    A::Enum const resistances[] = {A::PHYSICAL_RESISTANCE, A::MAGIC_RESISTANCE, A::FIRE_RESISTANCE,
                                   A::POISON_RESISTANCE, A::LIGHTNING_RESISTANCE, A::COLD_RESISTANCE};
    // Half of what each grade rolls at power 30: 0; 4..6; 5..7; 9..13; 19..26; 27..36.
    std::pair<int, int> const armourAtPower30[] = {{0, 0}, {2, 3}, {2, 3}, {4, 6}, {9, 13}, {13, 18}};
    for (Row const& row : rows) {
        SummonedCreature ally(row.kind, 30, {6, 5}, 1);
        SCOPED_TRACE(ally.getName());
        EXPECT_EQ(ally.getSummonType(), row.kind);
        EXPECT_TRUE(ally.isCreatureType(row.type));
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ally.getBaseAttribute(resistances[i]), row.resistances[i]) << i;
        int known = 0;
        for (uint16_t id = 0; id < SpellID::COUNT; ++id)
            if (id != SpellID::DISMISS_SUMMON && ally.getSpellLevel(SpellID::Enum(id)) != 0) ++known;
        EXPECT_EQ(known, row.spells);
        // A kind that casts has its NO_MAGIC switched off; one that does not keeps it.
        EXPECT_EQ(ally.getTraitLevel(TraitID::NO_MAGIC), row.spells == 0 ? 1 : 0);
        EXPECT_EQ(ally.getTraitLevel(TraitID::NIGHT_VISION), 1);
        EXPECT_EQ(ally.getTraitLevel(TraitID::MONSTER_FLYING) != 0, row.flies);
        EXPECT_EQ(ally.getTraitLevel(TraitID::STEALTHY) != 0, row.sneaks);
        EXPECT_EQ(ally.getTraitLevel(TraitID::FORSAKEN) != 0, row.forsaken);
        // LUCK is rolled with grade 1 (4..6 at power 30); the two fay folk roll it
        // again with grade 4 (19..26).
        bool const lucky = row.kind == ST::ELDER_FAY || row.kind == ST::SATYR;
        EXPECT_GE(ally.getBaseAttribute(A::LUCK), lucky ? 19 : 4);
        EXPECT_LE(ally.getBaseAttribute(A::LUCK), lucky ? 26 : 6);
        // Half the armour roll of its grade.
        auto const [fewest, most] = armourAtPower30[row.armourGrade];
        EXPECT_GE(ally.getBaseAttribute(A::ARMOUR), fewest);
        EXPECT_LE(ally.getBaseAttribute(A::ARMOUR), most);
        // power / 5 + 30, halved for the golem.
        EXPECT_EQ(ally.getBaseAttribute(A::MAX_ENERGY), row.kind == ST::GOLEM ? 18 : 36);
    }
}

TEST_F(PlayerTest, AngelKeepsItsMagicAndFillsTheQuickBar) {
    SummonedCreature angel(SummonType::ANGEL, 30, {6, 5}, 1);
    EXPECT_EQ(angel.getTraitLevel(TraitID::FORSAKEN), 0);
    EXPECT_EQ(angel.getTraitLevel(TraitID::NO_MAGIC), 0);
    SpellID::Enum previous = SpellID::Enum(0);
    for (size_t slot = 0; slot < 8; ++slot) {
        auto const spell = angel.getQuickBar()->getSlot(slot).getSpell();
        ASSERT_TRUE(spell) << slot;
        EXPECT_GT(*spell, previous);
        previous = *spell;
    }
    EXPECT_TRUE(angel.getQuickBar()->getSlot(8).isEmpty());
}

TEST_F(PlayerTest, BatAndChickenForms) {
    player->setTrait(TraitID::SWORD_MASTER);
    player->baseAttributes[A::LUCK] = 17;
    player->baseAttributes[A::SPELL_POWER] = 23;
    player->baseAttributes[A::PERCEPTION] = 99;
    player->gainLevel();
    auto bat = std::make_shared<SummonedCreature>(SummonType::BAT, 30, player);
    EXPECT_EQ(bat->getQuickBar()->getSlot(0).getSpell(), SpellID::STEALTH);
    bool endsShape = false;
    for (size_t slot = 1; slot < 10; ++slot) endsShape |= bat->getQuickBar()->getSlot(slot).getSpell() == SpellID::END_SHAPESHIFT;
    EXPECT_TRUE(endsShape);
    EXPECT_EQ(bat->getTraitLevel(TraitID::SWORD_MASTER), 1);
    EXPECT_EQ(bat->getTraitLevel(TraitID::NO_MAGIC), 1);
    EXPECT_EQ(bat->getBaseAttribute(A::LUCK), 17);
    EXPECT_EQ(bat->getBaseAttribute(A::SPELL_POWER), 23);
    EXPECT_EQ(bat->getBaseAttribute(A::PERCEPTION), 99);
    EXPECT_EQ(bat->getLevel(), 2);
    EXPECT_EQ(bat->getEnergy(), 0);
    EXPECT_EQ(bat->getPosition(), player->getPosition());

    // A form made from a form stands in for the hero.
    SummonedCreature wolf(SummonType::WOLF, 30, bat);
    EXPECT_EQ(wolf.getOwner(), player);

    // The higher perception: the form's own roll (9..13 for a bat at power 30)
    // when its owner sees less.
    player->baseAttributes[A::PERCEPTION] = 1;
    SummonedCreature keenBat(SummonType::BAT, 30, player);
    EXPECT_GE(keenBat.getBaseAttribute(A::PERCEPTION), 9);
    EXPECT_LE(keenBat.getBaseAttribute(A::PERCEPTION), 13);

    // power / 2 + 4 turns, held with the extra turn every new effect has;
    // cumulative for the chicken only.
    auto const shape = [](SummonedCreature const& form) {
        auto const& list = form.getSpellEffects();
        return std::find(list.begin(), list.end(), SpellID::STATUS_SHAPESHIFT);
    };
    EXPECT_EQ(bat->getSpellEffectDuration(SpellID::STATUS_SHAPESHIFT), 30 / 2 + 4 + 1);
    EXPECT_FALSE(shape(*bat)->isCumulative());

    player->setHitPoints(7);
    SummonedCreature chicken(SummonType::CHICKEN, 100, player);
    EXPECT_TRUE(shape(chicken)->isCumulative());
    EXPECT_LE(chicken.getHitPoints(), 7);
    EXPECT_EQ(chicken.getMana(), 0);
    EXPECT_EQ(chicken.getArmour(), 0);

    // A form hands what it finds to its owner.
    auto sword = meleeWeapon(1);
    EXPECT_TRUE(chicken.pickUpItem(sword, false));
    EXPECT_TRUE(player->getInventory().contains(sword));
}

TEST_F(PlayerTest, FormRecordRestoresItsOwner) {
    auto const potion = std::make_shared<Item>(ItemID(ItemKind::POTION));
    player->getInventory().addItem(potion);
    player->getQuestLog().addToCounter(vorrak::QuestLog::STEPS_TAKEN, 42);
    SummonedCreature bat(SummonType::BAT, 30, player);
    std::string const record = recordBytes([&](auto& out) { bat.serialize(out); });

    SummonedCreature read;
    auto stream = FileInputStream::fromBytes(record);
    read.deserialize(*stream);
    EXPECT_EQ(stream->bytesLeft(), 0u);
    EXPECT_EQ(hex(recordBytes([&](auto& out) { read.serialize(out); })), hex(record));
    auto const owner = std::dynamic_pointer_cast<vorrak::Creatures::Player>(read.getOwner());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->getName(), "Alda");
    EXPECT_EQ(owner->getQuestLog().getCounter(vorrak::QuestLog::STEPS_TAKEN), 42u);
    EXPECT_NE(owner->findItemById(ItemKind::POTION), nullptr);
    EXPECT_EQ(read.getSummonType(), SummonType::BAT);

    // An owner record that carries an owner of its own, a kind past the table,
    // and a cut record are refused.
    std::string const ally = recordBytes([&](auto& out) {
        SummonedCreature(SummonType::WOLF, 10, {6, 5}, 1).serialize(out);
    });
    // Build "form -> form -> player" by hand: a form record whose owner byte says
    // SummonedCreature and whose owner record is the bat record above.
    std::string const formPart = ally.substr(0, ally.size() - 1);  // without its "no owner" byte
    std::string const doubled = formPart + std::string("\x01\x03", 2) + record;
    std::string badKind = ally;
    size_t const kindAt = ally.size() - 1 - 14 - 2 - 4 - 1 - 1;
    ASSERT_EQ(uint8_t(badKind[kindAt]), SummonType::WOLF);
    badKind[kindAt] = char(20);
    struct Case {
        char const* what;
        std::string bytes;
    };
    for (Case const& c : {Case{"owner inside an owner", doubled}, Case{"summon type 20", badKind},
                          Case{"cut short", record.substr(0, record.size() - 5)}}) {
        SummonedCreature target;
        auto in = FileInputStream::fromBytes(c.bytes);
        EXPECT_THROW(target.deserialize(*in), vorrak::serialization::CorruptFileError) << c.what;
    }
}

TEST_F(PlayerTest, AllyDiesWhenItsTimeRunsOut) {
    auto ally = std::make_shared<SummonedCreature>(SummonType::WOLF, 0, Position2D<short>{6, 5}, 1);
    int const lasts = ally->getSpellEffectDuration(SpellID::STATUS_SUMMONED);
    int turns = 0;
    for (; turns < 20 && ally->isAlive(); ++turns) ally->takeTurn();
    EXPECT_FALSE(ally->isAlive());
    EXPECT_EQ(turns, lasts) << "it lives out its time, to the last turn";

    // A form lasts while its shape holds, and ends with it.
    auto bat = std::make_shared<SummonedCreature>(SummonType::BAT, 30, player);
    int const shaped = bat->getSpellEffectDuration(SpellID::STATUS_SHAPESHIFT);
    turns = 0;
    for (; turns < 40 && bat->isAlive(); ++turns) bat->takeTurn();
    EXPECT_FALSE(bat->isAlive());
    EXPECT_EQ(turns, shaped);
}

TEST(SummonGraphics, MissingSpritesAreReported) {
    TempDir folder;
    auto const previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directories("graphics/creatures");
    std::ofstream("graphics/creatures/SKELETON.png") << "x";
    std::vector<std::string> warnings;
    {
        LogCapture capture;
        SummonedCreature::checkGraphics();
        warnings = capture.texts(LogLevel::WARNING);
    }
    std::filesystem::current_path(previous);
    size_t missing = 0;
    for (auto const& text : warnings) {
        if (!text.starts_with("Creature type [")) continue;  // also: the names are not loaded here
        ++missing;
        EXPECT_EQ(text.find("[SKELETON]"), std::string::npos);
    }
    EXPECT_EQ(missing, 19u);
}

}  // namespace vorrak::testing
