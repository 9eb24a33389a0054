/*
 * Puts a hero through the rules for its saved record, its hit points, mana and energy, its lore,
 * spells, curses and exploring. A test sets the hero's fields directly, calls a method and then
 * checks the fields together with the messages, hints and particles that the shown and running
 * members collected. These collections grow within a test, so they are cleared before a step whose
 * output is counted. Spell, item and language tables are loaded by the tests that need them. The
 * record tests share one record written by hand and patch it at offsets counted from its parts, so
 * the layout and those offsets have to change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "../ability/ability_game.h"
#include "character_fixture.h"
#include "creatures/perk_id.h"
#include "creatures/trait_id.h"
#include "creatures/character_world.h"
#include "creatures/creature_attributes.h"
#include "engine/resource_manager.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"

namespace vorrak::testing {
using vorrak::Creatures::PlayableCharacter;
using A = AttributeID;

namespace {

// The record of a character at (3, 4) on no level, written out by hand.
std::string handWrittenRecord() {
    // The part shared by all creatures takes 13 bytes: 6 for the place, 1 for hostile, 4 for hit
    // points and armour and 2 for the effect count. The size check and the facing patch below both
    // start from this 13.
    std::vector<int> b{0, 0, 3, 0, 4, 0,  // level id, x, y
                       0,                 // hostile
                       12, 0, 5, 0,       // hit points, armour
                       0, 0};             // no effects
    // Nine two-byte values, 18 bytes in all, low byte first: 0xfe, 0xff is 0xfffe, which is -2 as
    // a signed number.
    std::vector<int> const base{0xfe, 0xff, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0};  // ATTACK -2, then 2..9
    b.insert(b.end(), base.begin(), base.end());
    // One byte for each spell, placed by its id, so the length of the record follows
    // SpellID::COUNT.
    std::vector<int> spells(SpellID::COUNT, 0);
    spells[SpellID::ARCANE_BOLT] = 50;
    spells[SpellID::STATUS_SHAPESHIFT] = 100;
    b.insert(b.end(), spells.begin(), spells.end());
    // Ten bytes with the facing in the last one, at index 9. The facing patch below counts on
    // that.
    std::vector<int> const middle{20, 0,  // energy
                                  7, 0,   // mana
                                  2,      // miss streak
                                  11, 0,  // hit points last turn
                                  3, 0,   // pickpockets left, reserved byte
                                  1};     // facing RIGHT
    b.insert(b.end(), middle.begin(), middle.end());
    std::vector<int> traits(TraitID::COUNT, 0);
    traits[TraitID::STRONG] = 1;
    traits[TraitID::ELEMENTAL_MASTERY] = 2;
    b.insert(b.end(), traits.begin(), traits.end());
    // A two-byte count and then two bytes for each id. The high byte of SPARK is written as 0,
    // which is right only while its id is below 256.
    std::vector<int> const cast{1, 0, SpellID::SPARK, 0};  // one spell cast this level
    b.insert(b.end(), cast.begin(), cast.end());
    return bytes(b);
}

}  // namespace

TEST_F(CharacterTest, RecordReadsAndWritesTheFixedLayout) {
    std::string const record = handWrittenRecord();
    // 13 bytes of the creature part, the fixed character part, and 4 for the list with its single
    // spell. If a table grows and the size constant does not, this stops the test before any field
    // is compared.
    ASSERT_EQ(record.size(), 13u + PlayableCharacter::FIXED_RECORD_SIZE + 4u);
    auto stream = FileInputStream::fromBytes(record);
    TestCharacter read;
    read.deserialize(*stream);
    // A reader that takes more bytes than the record holds could still fill the fields compared
    // below, so this is checked apart from them.
    EXPECT_FALSE(stream->hasReadPastEnd());
    EXPECT_EQ(read.getPosition(), (Position2D<short>{3, 4}));
    EXPECT_EQ(read.getHitPoints(), 12);
    EXPECT_EQ(read.baseAttributes[A::ATTACK], -2);
    EXPECT_EQ(read.baseAttributes[A::MAX_MANA], 9);
    EXPECT_EQ(read.getSpellLevel(SpellID::ARCANE_BOLT), 50);
    EXPECT_EQ(read.getSpellLevel(SpellID::STATUS_SHAPESHIFT), 100);
    EXPECT_EQ(read.energy, 20);
    EXPECT_EQ(read.getMana(), 7);
    EXPECT_EQ(read.getMissStreak(), 2);
    EXPECT_EQ(read.hitPointsLastTurn, 11);
    EXPECT_EQ(read.getPickpocketsLeft(), 3);
    EXPECT_EQ(read.getFacing(), Direction(Direction::RIGHT));
    EXPECT_EQ(read.getTraitLevel(TraitID::STRONG), 1);
    EXPECT_EQ(read.spellsCastThisLevel, (std::unordered_set<uint16_t>{SpellID::SPARK}));
    // The draw position has no bytes of its own in the record. Reading has to set it from the
    // tile, or the hero would be drawn elsewhere after loading.
    EXPECT_EQ(read.getDrawPosition(), (Position2D<float>{3, 4}));

    std::string const written = recordBytes([&](auto& out) { read.serialize(out); });
    // Writing back what was read must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(hex(written), hex(record));
}

// The spells cast this level go to the record in ascending order, whatever
// order they were cast or read in: a game read back writes the same bytes.
TEST_F(CharacterTest, SpellsCastThisLevelAreWrittenInAscendingOrder) {
    std::string const record = handWrittenRecord();
    // Cuts off the count and the one id, 4 bytes, so that tail() can put a list of its own behind
    // the same head.
    std::string const head = record.substr(0, record.size() - 4);
    // The expected bytes are built from this order, so the ids have to rise from left to right as
    // listed.
    std::vector<uint16_t> const ascending{SpellID::SPARK, SpellID::SECOND_WIND, SpellID::BLESSING_OF_WAR,
                                          SpellID::BLESSING_OF_WISDOM};
    auto tail = [](std::vector<uint16_t> const& ids) {
        std::vector<int> b{int(ids.size()), 0};
        // Low byte first, as the record has it: id 300 would be written as 44, 1.
        for (uint16_t id : ids) b.insert(b.end(), {id & 0xff, id >> 8});
        return bytes(b);
    };
    // The list forwards, backwards and mixed. The first would also pass without any sorting; the
    // other two show that the writer sorts.
    for (std::vector<uint16_t> order : {ascending, std::vector<uint16_t>(ascending.rbegin(), ascending.rend()),
                                        std::vector<uint16_t>{ascending[2], ascending[0], ascending[3], ascending[1]}}) {
        auto stream = FileInputStream::fromBytes(head + tail(order));
        TestCharacter read;
        read.deserialize(*stream);
        // Cast again in this order after the read, as a level's play adds them.
        read.spellsCastThisLevel.clear();
        // The spells are kept in an unordered_set, whose order of iteration may depend on the
        // order of insertion. The writer therefore cannot simply walk the set.
        for (uint16_t id : order) read.spellsCastThisLevel.insert(id);
        EXPECT_EQ(hex(recordBytes([&](auto& out) { read.serialize(out); })), hex(head + tail(ascending)));
    }
}

TEST_F(CharacterTest, HostileRecordsAreRefused) {
    std::string const record = handWrittenRecord();
    struct Case {
        char const* what;
        std::string bytes;
    };
    std::string badSpell = record;
    // The record ends with the low and high byte of its only spell id, so these two positions
    // reach it.
    badSpell[badSpell.size() - 2] = char(SpellID::COUNT & 0xff);  // the first id past the table
    badSpell[badSpell.size() - 1] = char(SpellID::COUNT >> 8);
    // The count claims 65535 ids, which would need 131070 bytes, while 2 follow. The reader has to
    // notice this and not accept a shortened list.
    std::string hugeCount = record.substr(0, record.size() - 4) + bytes({0xff, 0xff, 44, 0});
    std::string badFacing = record;
    // The facing lies behind 13 bytes of the creature part, 18 of base attributes, one for each
    // spell, and 9 of the middle part.
    badFacing[13 + 18 + SpellID::COUNT + 9] = char(7);
    for (auto const& c : {Case{"spell id past the table", badSpell}, Case{"count the bytes cannot hold", hugeCount},
                          Case{"facing past NONE", badFacing}}) {
        SCOPED_TRACE(c.what);
        auto stream = FileInputStream::fromBytes(c.bytes);
        TestCharacter read;
        // Any standard exception counts as a refusal here; the test does not ask for one
        // particular type.
        EXPECT_THROW(read.deserialize(*stream), std::exception);
    }
}

TEST_F(CharacterTest, ElementalMasteryStandsInForTheElementSchools) {
    // The element schools are never set themselves. Their level is taken from the mastery when it
    // is asked for, so it falls back to 0 as soon as the mastery is removed.
    hero->setTrait(TraitID::ELEMENTAL_MASTERY, 2);
    EXPECT_EQ(hero->getTraitLevel(TraitID::FIRE_MAGIC), 2);
    EXPECT_EQ(hero->getTraitLevel(TraitID::AIR_MAGIC), 2);
    EXPECT_EQ(hero->getTraitLevel(TraitID::BLACK_MAGIC), 0);
    hero->setTrait(TraitID::ELEMENTAL_MASTERY, 0);
    EXPECT_EQ(hero->getTraitLevel(TraitID::FIRE_MAGIC), 0);
}

TEST_F(CharacterTest, ManaStaysWithinItsBoundsAndHintsAtLosses) {
    hero->baseAttributes[A::MAX_MANA] = 10;
    hero->mana = 5;
    // Spending a negative amount gives mana back, held at the maximum: 5 + 20 ends at 10.
    hero->spendMana(-20);
    EXPECT_EQ(hero->getMana(), 10);
    // Neither the gain before nor a spending of 0 is a loss, so no hint has been given up to here.
    hero->spendMana(0);
    EXPECT_TRUE(running.hints.empty());
    // 10 - 15 is held at 0. Mana did go down, so this call gives the one hint expected.
    hero->spendMana(15);
    EXPECT_EQ(hero->getMana(), 0);
    EXPECT_EQ(running.hints, std::vector<uint8_t>{2});

    // The line names what was regained, as the heal line does: near full mana
    // the maximum takes the rest.
    {
        vorrak::testing::LogCapture quiet;
        // The messages below are compared word for word, which needs the English texts in place of
        // the text keys.
        ResourceManager::loadLanguageFile(std::filesystem::path(VORRAK_SOURCE_DIR) /
                                          "data/languages/english/language.txt");
    }
    struct Row {
        int16_t before;
        int amount;
        int16_t after;
        char const* line;
    };
    // The line tells what was really gained, not what was asked for: from 5 with 10 offered only 5
    // fit below the maximum of 10, and from a full 10 the gain is 0 but is still announced. The
    // row with 3 and 7 fills the pool exactly.
    for (Row const& row : {Row{5, 10, 10, "Hero regains 5 mana."}, Row{2, 7, 9, "Hero regains 7 mana."},
                           Row{3, 7, 10, "Hero regains 7 mana."}, Row{10, 4, 10, "Hero regains 0 mana."}}) {
        SCOPED_TRACE(row.line);
        shown.clear();
        hero->mana = row.before;
        hero->restoreMana(row.amount);
        EXPECT_EQ(hero->getMana(), row.after);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].text, row.line);
        EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{32, 32, 255}));
    }
    // Other tests look for text keys such as CHARACTER_FINDS_ITEM in the messages, so the loaded
    // texts must not outlive this part.
    ResourceManager::cleanUpTexts();
    shown.clear();

    hero->addEffect(SpellID::CURSE_OF_FRIGG);
    // Leaves room for the whole 5, so it must be the curse that stops the gain and not the
    // maximum.
    hero->mana = 1;
    hero->restoreMana(5);
    EXPECT_EQ(hero->getMana(), 1);
    EXPECT_TRUE(shown.messages.empty()) << "the curse restores nothing and says nothing";
}

TEST_F(CharacterTest, EnergyEndsOnlyWhenItMay) {
    hero->energy = 10;
    hero->addEffect(SpellID::FUTURE_SIGHT);
    // Asked twice to show that the effect is not used up: both calls keep the 10 and both give a
    // message.
    hero->loseRemainingEnergy(true);
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(hero->getEnergy(), 10);
    EXPECT_EQ(shown.messages.size(), 2u);
    // With false nothing can save the energy, even though future sight is still active.
    hero->loseRemainingEnergy(false);
    EXPECT_EQ(hero->getEnergy(), 0);
    // Energy can be overdrawn. Ending the turn lifts it back to 0, and since nothing is left to
    // keep, no message is given although the effect is active.
    hero->energy = -4;
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(hero->energy, 0);
    EXPECT_EQ(shown.messages.size(), 2u) << "nothing to save: no message";
    hero->energy = 0;
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(shown.messages.size(), 2u) << "no energy left to save at 0";
    // One point is the smallest amount that can be saved, the other side of the limit tested with
    // 0 just before.
    hero->energy = 1;
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(hero->getEnergy(), 1) << "the last point is saved";

    // With both, future sight is named; the trait alone saves the turn too.
    hero->setTrait(TraitID::DANGER_SENSE);
    // Cleared so that the two messages counted below are the one given with both protections and
    // the one given with the trait alone.
    shown.clear();
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(hero->getEnergy(), 1);
    // Without the effect only the trait is left to save the energy, so the second message has to
    // name the trait.
    hero->removeSpellEffect(SpellID::FUTURE_SIGHT);
    hero->loseRemainingEnergy(true);
    EXPECT_EQ(hero->getEnergy(), 1);
    ASSERT_EQ(shown.messages.size(), 2u);
    EXPECT_NE(shown.messages[0].text, shown.messages[1].text) << "each names what saved the turn";
    EXPECT_EQ(shown.messages[1].text, traitDefinitions[TraitID::DANGER_SENSE].getName() + "!");

    // A full-looking value is set first, so the 0 read afterwards can only come from the
    // petrification.
    hero->energy = 12;
    hero->addEffect(SpellID::PETRIFY);
    EXPECT_EQ(hero->getEnergy(), 0);
    EXPECT_TRUE(hero->spendEnergy(1)) << "a petrified character's turn is always used up";
}

TEST_F(CharacterTest, FacesTowardsATargetXFirst) {
    struct Case {
        Position2D<short> target;
        uint8_t expected;
    };
    // The hero stands at (10, 10). A diagonal target shows which side wins: up and left gives
    // LEFT, up and right gives RIGHT, but down and left gives DOWN, so below goes before left. A
    // target on the hero's own tile ends in UP.
    for (auto [target, expected] : {Case{{9, 9}, Direction::LEFT}, Case{{9, 11}, Direction::DOWN},
                                    Case{{11, 9}, Direction::RIGHT}, Case{{10, 9}, Direction::UP},
                                    Case{{10, 10}, Direction::UP}}) {
        hero->faceTowards(target);
        EXPECT_EQ(hero->getFacing().getValue(), expected) << target.x << "," << target.y;
    }
}

TEST_F(CharacterTest, KnowsCreaturesBySideLevelOrLore) {
    TestMonster dragon;
    dragon.types = {CreatureType::DRAGON};
    // Far enough above the starting hero that the level rule cannot apply, so the perk alone
    // decides the next two checks.
    dragon.level = 12;
    EXPECT_FALSE(hero->knowsCreature(dragon));
    hero->perks = {PerkID::DRACONIC_LORE};
    EXPECT_TRUE(hero->knowsCreature(dragon));
    hero->perks.clear();
    // By level: half the hero's level above the creature's, or a creature of
    // level 3 or less.
    struct Case {
        int hero;
        int creature;
        bool known;
    };
    // Half the level is taken in whole numbers and has to be greater, not equal: 26 / 2 = 13 is
    // above 12, while 25 / 2 = 12 is not. For small creatures, 3 is known at level 1, 4 is not,
    // and it takes 10 / 2 = 5 to know it.
    for (Case c : {Case{26, 12, true}, Case{25, 12, false}, Case{24, 12, false}, Case{27, 13, false},
                   Case{28, 13, true}, Case{1, 3, true}, Case{1, 4, false}, Case{9, 4, false}, Case{10, 4, true}}) {
        hero->level = c.hero;
        dragon.level = c.creature;
        EXPECT_EQ(hero->knowsCreature(dragon), c.known) << "hero " << c.hero << ", creature " << c.creature;
    }
    // Back at level 1 the level rule covers nothing above creature level 3, so the creatures of
    // level 10 and 12 below can be known only through lore.
    hero->level = 1;

    TestMonster orc;
    orc.types = {CreatureType::HUMANOID, CreatureType::GOBLINOID};
    orc.level = 10;
    hero->perks = {PerkID::FOLKLORE};
    EXPECT_TRUE(hero->knowsCreature(orc));
    TestMonster devil;
    // Both this creature and the one before are humanoid. The second type alone takes this one out
    // of what folklore covers.
    devil.types = {CreatureType::HUMANOID, CreatureType::DEMON};
    devil.level = 10;
    EXPECT_FALSE(hero->knowsCreature(devil)) << "folklore does not cover demons";
    hero->perks.clear();

    // Each lore covers its own kinds of creature, and only with the lore.
    namespace C = CreatureType;
    // A row names either a trait or a perk and leaves the other empty. The label below reads the
    // perk whenever there is no trait, so a row with neither would read an empty optional.
    struct Lore {
        std::set<CreatureType::Enum> types;
        std::optional<TraitID::Enum> trait;
        std::optional<PerkID::Enum> perk;
        bool known;
    };
    // The rows with false pair a lore with a creature that it does not cover. Two of them are
    // humanoids whose second type, celestial or dragon, excludes them from folklore just as demon
    // does above.
    Lore const lores[] = {
        {{C::SPIRIT}, TraitID::GHOST_HUNTER, {}, true},
        {{C::ANIMAL}, TraitID::GHOST_HUNTER, {}, false},
        {{C::GOLEM}, {}, PerkID::GOLEM_CONSTRUCTION, true},
        {{C::ANIMAL}, {}, PerkID::BEAST_LORE, true},
        {{C::PLANT}, {}, PerkID::BOTANIC_LORE, true},
        {{C::UNDEAD}, {}, PerkID::NECROLOGY, true},
        {{C::CELESTIAL}, {}, PerkID::CELESTIAL_LORE, true},
        {{C::DEMON}, {}, PerkID::CELESTIAL_LORE, true},
        {{C::HUMANOID, C::CELESTIAL}, {}, PerkID::FOLKLORE, false},
        {{C::HUMANOID, C::DRAGON}, {}, PerkID::FOLKLORE, false},
        {{C::SPIRIT}, {}, PerkID::NECROLOGY, false},
    };
    for (Lore const& lore : lores) {
        TestMonster stranger;
        stranger.types = lore.types;
        stranger.level = 12;
        SCOPED_TRACE(std::string(lore.trait ? traitIDNames[*lore.trait] : perkNames[*lore.perk]) + " on " +
                     std::to_string(int(*lore.types.begin())));
        // Checked before the lore is given. Otherwise a creature known for some other reason would
        // make the check after it meaningless.
        EXPECT_FALSE(hero->knowsCreature(stranger)) << "without the lore";
        if (lore.trait) hero->setTrait(*lore.trait);
        if (lore.perk) hero->perks = {*lore.perk};
        EXPECT_EQ(hero->knowsCreature(stranger), lore.known);
        // The trait and the perks are removed again, so that the next row starts without any lore.
        if (lore.trait) hero->setTrait(*lore.trait, 0);
        hero->perks.clear();
    }
}

TEST_F(CharacterTest, ChangeAttributeFollowUps) {
    hero->baseAttributes[A::MAX_HEALTH] = 20;
    hero->hitPoints = 8;
    // The hit points fall with the maximum, 8 - 10 = -2, but are held at 1: losing maximum health
    // does not kill.
    hero->changeAttribute(A::MAX_HEALTH, -10, false);
    EXPECT_EQ(hero->baseAttributes[A::MAX_HEALTH], 10);
    EXPECT_EQ(hero->getHitPoints(), 1);

    // A message is asked for, yet an attribute number of 12 gives none.
    hero->changeAttribute(A::Enum(12), 5, true);
    EXPECT_TRUE(shown.messages.empty());

    hero->baseAttributes[A::MAX_MANA] = 10;
    hero->mana = 10;
    // Mana is full, so lowering the maximum to 8 takes 2 points with it. This counts as a loss of
    // mana and gives the same hint as spending does.
    hero->changeAttribute(A::MAX_MANA, -2, true);
    EXPECT_EQ(hero->getMana(), 8);
    EXPECT_EQ(running.hints, std::vector<uint8_t>{2});
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{255, 0, 0}));
    EXPECT_NE(shown.messages[0].text.find("PLAYER_LOSES_ATTRIBUTE"), std::string::npos);

    hero->baseAttributes[A::MAX_ENERGY] = 30;
    hero->energy = 25;
    // Energy moves by the same amount as its maximum, in both directions: 25 + 10 = 35, then 35 -
    // 4 = 31.
    hero->changeAttribute(A::MAX_ENERGY, 10, false);
    EXPECT_EQ(hero->energy, 35);
    hero->changeAttribute(A::MAX_ENERGY, -4, false);
    EXPECT_EQ(hero->energy, 31);

    // A sturdy hero's health follows its strength down: 10 + 20 / 2 falls to 10 + 10 / 2.
    hero->setTrait(TraitID::STURDY);
    hero->baseAttributes[A::STRENGTH] = 20;
    hero->hitPoints = 20;
    hero->changeAttribute(A::STRENGTH, -10, false);
    // The maximum falls from 20 to 15 although MAX_HEALTH itself was not changed, so a change of
    // strength has to bring the hit points back within the limit as well.
    EXPECT_EQ(hero->getHitPoints(), 15);
    // Taken off so that it has no part in the step that follows.
    hero->setTrait(TraitID::STURDY, 0);

    hero->setTrait(TraitID::NO_MAGIC);
    hero->changeAttribute(A::SPELL_POWER, 5, true);
    // Without magic the 5 points are not added at all, and the base stays at its starting 0.
    EXPECT_EQ(hero->baseAttributes[A::SPELL_POWER], 0);
}

TEST_F(CharacterTest, AttributesComeFromTheRulesAndTheEffects) {
    hero->baseAttributes[A::DEXTERITY] = 10;
    hero->addEffect(SpellID::AGILE, {{A::DEXTERITY, 4}});
    hero->setTrait(TraitID::DRAGON_BLOOD);
    std::string breakdown;
    // 10 from the base and 4 from the effect leave 5 for dragon blood. The call with a breakdown
    // and the one without have to agree, since both are used for the same number.
    EXPECT_EQ(hero->getAttribute(A::DEXTERITY, &breakdown), 19);
    EXPECT_EQ(hero->getAttribute(A::DEXTERITY), 19);
    // The effect gets its own line with its name and amount, so the 4 can be told apart from the
    // other parts of the sum.
    EXPECT_NE(breakdown.find(hero->getSpellEffects()[0].getName() + ": 4\n"), std::string::npos) << breakdown;
    EXPECT_EQ(hero->getAttribute(A::FIND_TRAPS), 20 + 5 * 2) << "base 20 and the perception of dragon blood";

    // The depth of the level stood on costs trap finding.
    SaveGame::getCurrent()->addLevel(std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, 20, 6));
    hero->place({5, 5}, 2);
    // The new level is built with 6 as its last argument, and standing on it costs 5 of the 30
    // found above.
    EXPECT_EQ(hero->getAttribute(A::FIND_TRAPS), 25);
}

TEST_F(CharacterTest, LearnsTheOpenSpellsUpToItsSpellPower) {
    vorrak::ability::SpellProfile::initializeSpells();
    // 14 / 5 gives 2 in whole numbers, so spells up to level 2 are open and the 4 points left over
    // do nothing.
    hero->baseAttributes[A::SPELL_POWER] = 14;
    // Set before learning, at a value that learning would be seen to overwrite.
    hero->spellLevels[SpellID::MOONLIGHT] = 80;
    hero->learnAvailableSpells();
    EXPECT_EQ(hero->getSpellLevel(SpellID::MOONLIGHT), 80) << "a known spell is never changed";
    int learned = 0;
    for (uint16_t id = 1; id < SpellID::COUNT; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        // Exactly the basic spells of level 2 or less have to be known, and no others. MOONLIGHT,
        // known from the start, has to pass this test too.
        bool const open = profile && profile->getSchool().getValue() == vorrak::ability::SpellSchool::BASIC_MAGIC &&
                          profile->getLevel() <= 2;
        EXPECT_EQ(hero->knowsSpell(SpellID::Enum(id)), open) << id;
        learned += open;
    }
    // If no spell were open, the loop would have compared nothing but absences.
    EXPECT_GT(learned, 0);

    // Raising the base to a multiple of 5 teaches the next level.
    TestCharacter talent;
    talent.setTrait(TraitID::MAGIC_TALENT);
    talent.baseAttributes[A::SPELL_POWER] = 9;
    // Raises the base from 9 to 10, a multiple of 5. The trait is set beforehand because its 2
    // extra levels have to count in this very call.
    talent.changeAttribute(A::SPELL_POWER, 1, false);
    // Returns how many spells the character knows and the highest level among them. The profile is
    // read only for known spells, so an id without a profile is skipped before it is used.
    auto const known = [&talent] {
        int count = 0, highest = 0;
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            if (!talent.knowsSpell(SpellID::Enum(id))) continue;
            ++count;
            highest = std::max(highest, int(vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id))->getLevel()));
        }
        return std::pair(count, highest);
    };
    auto const atTen = known();
    EXPECT_EQ(atTen.second, 4) << "10 / 5 + 2 for the talent";
    // A base that is no multiple of 5 teaches nothing, not even what it would allow.
    talent.spellLevels.fill(0);
    // From 10 to 11. All spells were forgotten just before, so even one that was open at 10 would
    // show up if it were taught again.
    talent.changeAttribute(A::SPELL_POWER, 1, false);
    EXPECT_EQ(known().first, 0);
}

TEST_F(CharacterTest, PlacingExploresAroundAndCentresTheCamera) {
    // The level is 20 wide and the hero goes to its left edge, where the neighbour at -1 is column
    // 19.
    hero->setPosition({0, 5}, 1);
    // The camera is empty until a placing has set it, so the next line may read it only if this
    // holds.
    ASSERT_TRUE(shown.camera);
    EXPECT_EQ(*shown.camera, (Position2D<float>{0, 5}));
    EXPECT_NE(level().getExplored({0, 5}), 0);
    EXPECT_NE(level().getExplored({19, 5}), 0) << "neighbours wrap around the edge";
    EXPECT_NE(level().getExplored({1, 6}), 0);
    // Two tiles away is outside the ring of eight neighbours.
    EXPECT_EQ(level().getExplored({2, 5}), 0);

    // The tile stepped onto is explored fully, each of its eight neighbours
    // dimly, and nothing beyond them.
    hero->setPosition({10, 10}, 1);
    EXPECT_EQ(level().getExplored({10, 10}), 255);
    // Walks the 5 by 5 square around (10, 10): the inner ring has to be at 128 and the outer ring
    // still at 0. The middle is skipped, having been checked as 255.
    for (short dx = -2; dx <= 2; ++dx) {
        for (short dy = -2; dy <= 2; ++dy) {
            if (dx == 0 && dy == 0) continue;
            bool const near = std::abs(dx) <= 1 && std::abs(dy) <= 1;
            EXPECT_EQ(level().getExplored({short(10 + dx), short(10 + dy)}), near ? 128 : 0) << dx << ", " << dy;
        }
    }

    hero->addEffect(SpellID::CURSE_OF_KVASIR);
    // Far enough from (10, 10) that the earlier step has explored nothing here, so the 0 shows
    // that under this curse not even the hero's own tile is revealed.
    hero->setPosition({15, 15}, 1);
    EXPECT_EQ(level().getExplored({15, 15}), 0);
}

TEST_F(CharacterTest, SelfCastChickenCurseBypassesTheEnemyRule) {
    // Keeps the power it was called with. The -1 stands for not called yet and is also what keeps
    // the drawing loop going.
    struct Chicken : vorrak::Creatures::QuietCharacterWorld {
        int power = -1;
        void turnIntoChicken(PlayableCharacter&, int p) override { power = p; }
    } world;
    vorrak::Creatures::CharacterWorld::install(&world);
    vorrak::ability::SpellProfile::initializeSpells();
    auto const& curses = vorrak::ability::SpellProfile::getCurses();
    // An empty list of curses would leave the drawing loop with nothing to find.
    ASSERT_FALSE(curses.empty());
    // Draw curses until the chicken comes up; every other curse becomes an effect.
    for (int i = 0; i < 500 && world.power < 0; ++i) hero->receiveRandomCurse(5);
    // The installed pointer leads to a local object, so it has to be taken out before that object
    // goes out of scope.
    vorrak::Creatures::CharacterWorld::install(nullptr);
    // The curse was asked for with 5 and arrives as a power of 50. Had the chicken not come up in
    // 500 draws, this would still be -1 and the test would fail.
    EXPECT_EQ(world.power, 50);
}

TEST_F(CharacterTest, AdjacentEnemiesCountTheTileAndItsFourNeighbours) {
    // The hero stands at (10, 10), so this one and the next are direct neighbours, above and to
    // the right.
    monsterAt({10, 9});
    monsterAt({11, 10});
    monsterAt({11, 11});  // diagonal: not counted
    EXPECT_EQ(hero->countAdjacentEnemies(), 2);
    monsterAt({10, 10});  // on the hero's own tile, as under a sneaking hero
    EXPECT_EQ(hero->countAdjacentEnemies(), 3);
    // Across the level's edge, which the count takes modulo the size.
    hero->place({0, 5});
    // Left of column 0 is -1, which becomes 19 on a level 20 wide. The monsters placed earlier are
    // too far away to count, so the result is 1.
    monsterAt({19, 5});
    EXPECT_EQ(hero->countAdjacentEnemies(), 1);
}

// Hit points and mana change places with the two base maxima; a hero without
// mana keeps one hit point.
TEST_F(CharacterTest, ASwapWithoutManaLeavesOneHitPoint) {
    hero->baseAttributes[A::MAX_HEALTH] = 30;
    hero->baseAttributes[A::MAX_MANA] = 40;
    hero->hitPoints = 25;
    hero->mana = 0;
    // The 0 mana would become 0 hit points and is raised to 1. The 25 hit points become mana
    // unchanged, since they fit below the new maximum of 30.
    hero->swapHealthAndMana();
    EXPECT_EQ(hero->getHitPoints(), 1);
    EXPECT_EQ(hero->getMana(), 25);
    EXPECT_EQ(hero->getBaseAttribute(A::MAX_HEALTH), 40);
    EXPECT_EQ(hero->getBaseAttribute(A::MAX_MANA), 30);
}

TEST_F(CharacterTest, CursesLastLongerForTheCursedAndShorterForTheBlessed) {
    vorrak::ability::SpellProfile::initializeSpells();
    struct Case {
        TraitID::Enum trait;
        int turns;
    };
    // The curse is asked for with 5 turns: doubled to 10 for the cursed, halved to 2 in whole
    // numbers for the blessed, and left at 5 without either. With the extra turn the durations
    // read are 11, 3 and 6. NR_OF_PLAYER_TRAITS stands for no trait here.
    for (auto [trait, turns] : {Case{TraitID::CURSED, 10}, Case{TraitID::BLESSED, 2}, Case{TraitID::NR_OF_PLAYER_TRAITS, 5}}) {
        // A new character for each case, so that the first effect is the curse just drawn. The
        // draw is repeated while there is no effect, because the chicken curse does not become
        // one.
        TestCharacter character;
        // The count at the end of the enum is not a trait and must not reach setTrait().
        if (trait != TraitID::NR_OF_PLAYER_TRAITS) character.setTrait(trait);
        while (character.spellEffects.empty()) character.receiveRandomCurse(5);
        // Effects keep one turn more than asked (the turn they were applied in).
        EXPECT_EQ(character.spellEffects[0].getDuration(), turns + 1) << int(trait);
        EXPECT_EQ(vorrak::ability::SpellProfile::getSpellProfile(character.spellEffects[0].getSpellID())
                      ->getSchool()
                      .getValue(),
                  vorrak::ability::SpellSchool::CURSE);
    }
}

TEST_F(CharacterTest, AFoundItemIsAnnouncedAndShown) {
    initializeItems();
    auto const dagger = std::make_shared<Item>(ItemID(ItemKind::WEAPON_DAGGER));
    // The result is false with and without the announcement. The flag decides only whether there
    // is a message and a particle.
    EXPECT_FALSE(hero->pickUpItem(dagger, false));
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_TRUE(shown.particles.empty());

    EXPECT_FALSE(hero->pickUpItem(dagger, true));
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_NE(shown.messages[0].text.find("CHARACTER_FINDS_ITEM"), std::string::npos);
    EXPECT_EQ(shown.particles.size(), 1u);
    EXPECT_EQ(shown.particleWaits, 0u) << "one character: no wait";

    // A second character in the running game is what turns the wait on; the item, the hero and the
    // flag are the same as before.
    running.characters.push_back(std::make_shared<TestCharacter>());
    hero->pickUpItem(dagger, true);
    EXPECT_EQ(shown.particleWaits, 1u) << "several characters wait for the find to fade";
}

// The mystic power swaps hit points with mana and the two base maxima; the
// bonuses of traits stay with their own maximum, so a swapped value above its
// new maximum is cut to it (at least 1 hit point stays).
class CharacterInPlay : public AbilityGame {};

TEST_F(CharacterInPlay, TheMysticPowersSwapStaysWithinTheSwappedMaxima) {
    struct Row {
        char const* name;
        TraitID::Enum trait;
    };
    // Elf blood raises the mana maximum (the swapped hit points outgrow theirs);
    // a constitution raises the health maximum (the swapped mana outgrows its own).
    for (Row const& row : {Row{"elf blood", TraitID::ELF_BLOOD}, Row{"constitution", TraitID::CONSTITUTION}}) {
        SCOPED_TRACE(row.name);
        // The trait goes on before the pools are filled, so that they are filled up to the maximum
        // it has raised.
        hero->addTrait(row.trait);
        // Both pools start full, which makes the swapped values as large as they can be and brings
        // out the cut.
        hero->setHitPoints(hero->getAttribute(A::MAX_HEALTH));
        hero->setMana(hero->getAttribute(A::MAX_MANA));
        // Kept from before the cast, because afterwards the two values have changed places.
        int const hitPoints = hero->getHitPoints(), mana = hero->getMana();
        auto* power = vorrak::ability::SpellProfile::getSpellProfile(SpellID::MYSTIC_POWER);
        ASSERT_NE(power, nullptr);
        ASSERT_TRUE(hero->castAtTarget(*power, 0, hero->getPosition(), nullptr, false));
        // Read after the cast: the base maxima have been swapped by then, while the trait's bonus
        // has stayed with its own attribute.
        int const maxHealth = hero->getAttribute(A::MAX_HEALTH), maxMana = hero->getAttribute(A::MAX_MANA);
        // If neither value outgrew its maximum, both std::min() checks below would pass without
        // anything having been cut.
        EXPECT_TRUE(mana > maxHealth || hitPoints > maxMana) << "a swapped value outgrows its maximum";
        EXPECT_EQ(int(hero->getHitPoints()), std::min(mana, maxHealth));
        EXPECT_EQ(int(hero->getMana()), std::min(hitPoints, maxMana));
        // Swapping again restores the bases only. The trait stays on, so the second row runs with
        // both traits.
        hero->swapHealthAndMana();  // the base maxima back in place for the next row
    }
}

}  // namespace vorrak::testing

namespace vorrak::testing {

// A raised or lowered attribute is told in English with the hero's name, the
// signed amount and the attribute's name, and the pool it bounds follows within
// its new limits: health at least 1 and at most the maximum, mana within 0 and
// the maximum, energy gained up to the maximum.
TEST_F(CharacterTest, AnAnnouncedAttributeChangeNamesItAndKeepsThePoolWithinItsLimits) {
    auto const english = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    // The rows compare whole English sentences, so the texts have to be loaded before the first
    // change.
    ResourceManager::loadLanguageFile(english / "language.txt");
    struct Row {
        A::Enum attribute;
        int16_t base, pool, amount;
        int pool2;  // the pool afterwards (-1: the attribute bounds none)
        char const* message;
    };
    vorrak::graphics::Colour const green{0, 255, 0}, red{255, 0, 0};
    // The pool moves by the amount and is then held within its limits. Health 30 + 5 = 35 is cut
    // to the new maximum of 25, and 8 - 10 is raised to 1. Mana 2 - 4 is raised to 0. Energy 38 +
    // 10 = 48 is cut to 40. Strength and luck bound no pool.
    for (Row const row : {Row{A::STRENGTH, 10, 0, 3, -1, "Hero grows stronger: +3 Strength."},
                          Row{A::LUCK, 10, 0, -4, -1, "Hero is weakened: -4 Luck."},
                          Row{A::MAX_HEALTH, 20, 12, 5, 17, "Hero grows stronger: +5 Health."},
                          Row{A::MAX_HEALTH, 20, 30, 5, 25, "Hero grows stronger: +5 Health."},
                          Row{A::MAX_HEALTH, 20, 8, -10, 1, "Hero is weakened: -10 Health."},
                          Row{A::MAX_MANA, 10, 6, 5, 11, "Hero grows stronger: +5 Mana."},
                          Row{A::MAX_MANA, 10, 2, -4, 0, "Hero is weakened: -4 Mana."},
                          Row{A::MAX_MANA, 10, 10, -4, 6, "Hero is weakened: -4 Mana."},
                          Row{A::MAX_ENERGY, 30, 25, 10, 35, "Hero grows stronger: +10 Energy."},
                          Row{A::MAX_ENERGY, 30, 38, 10, 40, "Hero grows stronger: +10 Energy."},
                          Row{A::MAX_ENERGY, 30, 25, -4, 21, "Hero is weakened: -4 Energy."}}) {
        SCOPED_TRACE(row.message);
        hero->baseAttributes[row.attribute] = row.base;
        // Points at the field that the attribute bounds. Strength and luck also end up at energy,
        // which is why their rows do not use the pointer and check energy separately.
        int16_t* pool = row.attribute == A::MAX_HEALTH ? &hero->hitPoints
                        : row.attribute == A::MAX_MANA ? &hero->mana
                                                       : &hero->energy;
        int16_t const untouched = 7;
        // For an attribute that bounds no pool, energy gets a known value that has to be the same
        // after the change.
        if (row.pool2 < 0) hero->energy = untouched;
        else *pool = row.pool;
        shown.clear();
        hero->changeAttribute(row.attribute, row.amount, true);
        EXPECT_EQ(hero->baseAttributes[row.attribute], row.base + row.amount);
        if (row.pool2 >= 0) EXPECT_EQ(*pool, row.pool2);
        else EXPECT_EQ(hero->energy, untouched);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].text, row.message);
        // The colour follows the sign of the amount, not whether the pool really moved.
        EXPECT_EQ(shown.messages[0].colour, row.amount >= 0 ? green : red);
        // Put back so that a base changed in one row cannot influence the limits in the next.
        hero->baseAttributes[row.attribute] = row.base;
    }
    // Quiet: the same change without a word.
    shown.clear();
    // Strength is back at 10 here, so this is a real change and the silence comes from the flag.
    hero->changeAttribute(A::STRENGTH, 2, false);
    EXPECT_TRUE(shown.messages.empty());
    // Drops the loaded texts, so that tests run afterwards find the text keys in their messages
    // again.
    ResourceManager::cleanUp();
}

}  // namespace vorrak::testing
