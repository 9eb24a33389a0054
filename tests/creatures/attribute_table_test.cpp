/*
 * Checks the global attribute table after initializeAttributes has filled it: ids, text keys,
 * icons, percentage flags, colours and printed values. The fixture fills the table before a test
 * body runs and keeps a log capture, so errors reported while filling can be asserted on.
 * Expectations are written out here rather than taken from the table, so a deliberate change to
 * the table needs the matching change in these sets and maps.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "creatures/attribute_table.h"
#include "graphics/texture.h"
#include "support/test_support.h"

using vorrak::graphics::Colour;
using vorrak::testing::LogCapture;

namespace {

// The rule as the table's owners state it, written out independently of the table.
std::set<int> const percentIds{12, 15, 17, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 39};
// An id missing here must have a null icon. The two sets are independent: 17 and 39 are in both,
// while 12 is a percentage without an icon.
std::set<int> const iconIds{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 38, 39};

class AttributeTableTest : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so log already exists when the table is filled.
    void SetUp() override { initializeAttributes(); }
    LogCapture log;
};

}  // namespace

TEST_F(AttributeTableTest, EveryRecordHasItsIdKeysAndFormat) {
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
    for (int i = 0; i < AttributeID::COUNT; ++i) {
        SCOPED_TRACE(i);
        AttributeDefinition const& record = attributeDefinitions[i];
        EXPECT_EQ(record.id, i);
        EXPECT_EQ(record.isPercentage, percentIds.count(i) ? 1 : 0);
        // The entry for id 9 carries placeholder texts instead of keys built from its name, so the
        // loop leaves it before the name checks.
        if (i == AttributeID::NO_ATTRIBUTE) {
            EXPECT_EQ(record.name.view(), "[UNINITIALIZED_STRING]");
            EXPECT_EQ(record.description.view(), "[UNINITIALIZED_STRING]");
            EXPECT_EQ(record.icon, nullptr);
            continue;
        }
        std::string name(attributeIDNames[i]);
        // Fatal, because an empty name could let the key comparisons below pass on a meaningless
        // [ATTRIBUTE_].
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(record.name.view(), "[ATTRIBUTE_" + name + "]");
        EXPECT_EQ(record.description.view(), "[ATTRIBUTE_" + name + "_DESCRIPTION]");
        // The text alone does not prove the stored hash, which is compared with one computed
        // afresh from the same key.
        EXPECT_EQ(record.name.hash, StringID("[ATTRIBUTE_" + name + "]").hash);
        if (iconIds.count(i)) {
            ASSERT_NE(record.icon, nullptr);
            EXPECT_TRUE(record.icon->getPath().ends_with("graphics/icons/ATTRIBUTE_" + name + ".png"))
                << record.icon->getPath();
        } else {
            EXPECT_EQ(record.icon, nullptr);
        }
    }
}

TEST_F(AttributeTableTest, IdsAndSpellingsAreThoseOfTheSavedData) {
    struct Case {
        AttributeID::Enum id;
        int value;
        char const* name;
    };
    for (auto [id, value, name] : {Case{AttributeID::ATTACK, 0, "ATTACK"},
                                   Case{AttributeID::MAX_MANA, 8, "MAX_MANA"},
                                   Case{AttributeID::MELEE_DAMAGE_BONUS, 10, "MELEE_DAMAGE_BONUS"},
                                   Case{AttributeID::FIRE_RESISTANCE, 19, "FIRE_RESISTANCE"},
                                   Case{AttributeID::MAGIC_RESISTANCE, 24, "MAGIC_RESISTANCE"},
                                   Case{AttributeID::ENCUMBERANCE, 32, "ENCUMBERANCE"},
                                   Case{AttributeID::LORE_GAIN, 39, "LORE_GAIN"}}) {
        // ENCUMBERANCE is compared letter by letter, so respelling it in the name table fails
        // here.
        EXPECT_EQ(id, value);
        EXPECT_EQ(attributeIDNames[id], name);
    }
}

TEST_F(AttributeTableTest, ColoursFollowTheAttribute) {
    Colour const white{255, 255, 255};
    std::map<int, Colour> const coloured{
        {AttributeID::MAX_HEALTH, {255, 0, 0}},           {AttributeID::FIRE_RESISTANCE, {255, 0, 0}},
        {AttributeID::MAX_ENERGY, {0, 100, 0}},           {AttributeID::MAX_MANA, {255, 0, 255}},
        {AttributeID::MAGIC_RESISTANCE, {255, 0, 255}},   {AttributeID::ARMOUR, {150, 150, 150}},
        {AttributeID::PHYSICAL_RESISTANCE, {150, 150, 150}}, {AttributeID::COLD_RESISTANCE, {0, 255, 255}},
        {AttributeID::POISON_RESISTANCE, {0, 255, 0}},    {AttributeID::LIGHTNING_RESISTANCE, {255, 255, 0}},
    };
    for (int i = 0; i < AttributeID::COUNT; ++i) {
        auto it = coloured.find(i);
        // An id absent from the map must be white, so a newly coloured attribute fails until it is
        // listed.
        EXPECT_EQ(attributeDefinitions[i].getColour(), it == coloured.end() ? white : it->second) << i;
    }
    EXPECT_EQ(AttributeDefinition{}.getColour(), white);
}

TEST_F(AttributeTableTest, ValuesPrintAsPercentOrPlain) {
    EXPECT_EQ(attributeDefinitions[AttributeID::MELEE_CRITICAL_CHANCE].formatValue(5), "5%");
    EXPECT_EQ(attributeDefinitions[AttributeID::LORE_GAIN].formatValue(-10), "-10%");
    EXPECT_EQ(attributeDefinitions[AttributeID::ARMOUR].formatValue(-3), "-3");
    EXPECT_EQ(attributeDefinitions[AttributeID::MAX_HEALTH].formatValue(120), "120");
}

TEST_F(AttributeTableTest, FillingTwiceGivesTheSameTable) {
    // SetUp has already filled the table once, so this call is the second.
    initializeAttributes();
    EXPECT_EQ(attributeDefinitions[AttributeID::STRENGTH].name.view(), "[ATTRIBUTE_STRENGTH]");
    EXPECT_EQ(attributeDefinitions[AttributeID::NO_ATTRIBUTE].id, 9);
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
}
