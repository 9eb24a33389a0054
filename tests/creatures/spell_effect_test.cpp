// The active effect value and its record.
#include <gtest/gtest.h>

#include "ability/spell_effect.h"
#include "support/record_support.h"

using vorrak::ability::SpellID;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::recordBytes;

namespace {

// One positive and one negative value, so the record has to keep the sign: 25 is 19 00 and -25 is
// E7 FF.
std::vector<AttributeModifier> const wet{{AttributeID::FIRE_RESISTANCE, 25}, {AttributeID::LIGHTNING_RESISTANCE, -25}};

std::string written(SpellEffect const& effect) {
    return recordBytes([&](auto& stream) { effect.serialize(stream); });
}

SpellEffect read(std::string const& record) {
    auto stream = FileInputStream::fromBytes(record);
    return SpellEffect(*stream);
}

}  // namespace

TEST(spellEffect, theWetStatusIsNineteenBytes) {
    // Two bytes of spell id, four of duration, one for cumulative and two for the modifier count.
    // Each modifier takes three, its attribute and a two-byte value; then come the light radius
    // and three colour bytes: 2 + 4 + 1 + 2 + 6 + 1 + 3 = 19.
    std::string const fixture = bytes({0x5F, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x13, 0x19, 0x00, 0x16,
                                       0xE7, 0xFF, 0x00, 0xFF, 0xFF, 0xFF});
    SpellEffect effect(SpellID::STATUS_WET, 9, false, wet);  // stores one turn more: 10
    EXPECT_EQ(hex(written(effect)), hex(fixture));

    SpellEffect const back = read(fixture);
    EXPECT_EQ(back.getSpellID(), SpellID::STATUS_WET);
    EXPECT_EQ(back.getDuration(), 10);  // used as stored, no extra turn
    EXPECT_FALSE(back.isCumulative());
    EXPECT_EQ(back.getAttributeModifiers(), wet);
    EXPECT_EQ(back.getLightRadius(), 0);
    EXPECT_EQ(back.getLightColour(), vorrak::graphics::Colour(255, 255, 255));
    EXPECT_EQ(written(back), fixture);
}

TEST(spellEffect, recordsOfEffectsWithoutModifiersAndWithLight) {
    // Without the two modifiers of three bytes each, 19 - 6 = 13 bytes remain.
    EXPECT_EQ(written(SpellEffect(SpellID::SLEEP, 3, true, {})).size(), 13u);

    // The constructor with a light radius also adds a LIGHT_LEVEL modifier of the same size, here
    // 4.
    SpellEffect const torch(SpellID::TORCH, 20, 4, {255, 200, 100});
    EXPECT_FALSE(torch.isCumulative());
    EXPECT_EQ(torch.getDuration(), 21);
    EXPECT_EQ(torch.getLightRadius(), 4);
    EXPECT_EQ(torch.getAttributeModifiers(), (std::vector<AttributeModifier>{{AttributeID::LIGHT_LEVEL, 4}}));
    SpellEffect const back = read(written(torch));
    EXPECT_EQ(back.getLightColour(), vorrak::graphics::Colour(255, 200, 100));
    EXPECT_EQ(back.getAttributeModifiers(), torch.getAttributeModifiers());

    // A cumulative byte other than 0 and 1 reads as cumulative and is written as 1.
    std::string odd = written(SpellEffect(SpellID::SLEEP, 3, true, {}));
    // Byte 6 follows the two bytes of the id and the four of the duration.
    odd[6] = 2;
    SpellEffect const cumulative = read(odd);
    EXPECT_TRUE(cumulative.isCumulative());
    EXPECT_EQ(written(cumulative)[6], 1);
}

TEST(spellEffect, modifiersAreSetInPlaceOrAppended) {
    SpellEffect effect(SpellID::MAGE_ARMOUR, 5, false, {{AttributeID::ARMOUR, 2}});
    // Replaces the value already there: 2 becomes 5, not 7, and the list keeps one entry.
    // DODGE_CHANCE, not yet in the list, is appended instead.
    effect.setAttributeModifier(AttributeID::ARMOUR, 5);
    EXPECT_EQ(effect.getAttributeModifiers(), (std::vector<AttributeModifier>{{AttributeID::ARMOUR, 5}}));
    effect.setAttributeModifier(AttributeID::DODGE_CHANCE, -3);
    EXPECT_EQ(effect.getAttributeModifier(AttributeID::DODGE_CHANCE), -3);
    EXPECT_EQ(effect.getAttributeModifier(AttributeID::LUCK), 0);
    effect.setAttributeModifiers(effect.getAttributeModifiers());  // onto itself: unchanged
    EXPECT_EQ(effect.getAttributeModifiers().size(), 2u);
    // Comparing an effect with a SpellID looks at its spell, whatever its modifiers are.
    EXPECT_TRUE(effect == SpellID::MAGE_ARMOUR);
    EXPECT_FALSE(effect == SpellID::SLEEP);
}

TEST(spellEffect, aHostileRecordIsRefused) {
    std::string const good = written(SpellEffect(SpellID::STATUS_WET, 9, false, wet));
    struct Case {
        char const* name;
        std::string record;
    };
    std::string badSpell = good;
    badSpell[0] = char(SpellID::COUNT & 0xff);  // one past the last spell
    badSpell[1] = char(SpellID::COUNT >> 8);
    std::string badAttribute = good;
    // Byte 9 is the attribute of the first modifier, right after the count.
    badAttribute[9] = char(AttributeID::COUNT);  // one past the last attribute
    std::string hugeCount = good;
    // Claims 65535 modifiers in a record that holds two.
    hugeCount[7] = char(0xFF);
    hugeCount[8] = char(0xFF);
    // Twelve bytes end just after the first modifier, though the count promises a second.
    for (Case const& c : {Case{"spell id", badSpell}, Case{"attribute", badAttribute}, Case{"count", hugeCount},
                          Case{"cut short", good.substr(0, 12)}}) {
        EXPECT_THROW(read(c.record), vorrak::serialization::CorruptFileError) << c.name;
    }
}
