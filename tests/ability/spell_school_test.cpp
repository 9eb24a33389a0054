/*
 * Compares every SpellSchool value with a hand-written row of colour, required trait, name and
 * icon, then checks the fallback for numbers that are no school.
 */
#include <gtest/gtest.h>

#include "ability/spell_school.h"
#include "graphics/texture.h"

using vorrak::ability::SpellSchool;
using vorrak::graphics::Colour;

TEST(SpellSchool, EachSchoolHasItsColourTraitNameAndIcon) {
    struct Case {
        SpellSchool::Enum school;
        char const* name;
        Colour colour;
        int trait;
    };
    // Rows follow the enumeration's order, because the loop uses the row index as the expected
    // value. A trait of 140 stands for no required trait, as with BASIC_MAGIC and CURSE.
    Case const cases[] = {
        {SpellSchool::BASIC_MAGIC, "BASIC_MAGIC", {255, 0, 255}, 140},
        {SpellSchool::AIR_MAGIC, "AIR_MAGIC", {170, 170, 255}, 71},
        {SpellSchool::EARTH_MAGIC, "EARTH_MAGIC", {130, 69, 19}, 72},
        {SpellSchool::FIRE_MAGIC, "FIRE_MAGIC", {255, 0, 0}, 73},
        {SpellSchool::WATER_MAGIC, "WATER_MAGIC", {150, 150, 255}, 74},
        {SpellSchool::ILLUSION, "ILLUSION", {0, 191, 255}, 78},
        {SpellSchool::STAR_MAGIC, "STAR_MAGIC", {255, 255, 0}, 79},
        {SpellSchool::WHITE_MAGIC, "WHITE_MAGIC", {200, 200, 200}, 77},
        {SpellSchool::BLACK_MAGIC, "BLACK_MAGIC", {80, 80, 80}, 76},
        {SpellSchool::DRUID_MAGIC, "DRUID_MAGIC", {50, 200, 50}, 80},
        {SpellSchool::TIME_MAGIC, "TIME_MAGIC", {255, 20, 147}, 81},
        {SpellSchool::WARLOCK, "WARLOCK", {72, 61, 139}, 84},
        {SpellSchool::HIGH_MAGIC, "HIGH_MAGIC", {255, 215, 0}, 86},
        {SpellSchool::SPELLSONGS, "SPELLSONGS", {60, 179, 113}, 85},
        {SpellSchool::WITCHCRAFT, "WITCHCRAFT", {127, 255, 0}, 87},
        {SpellSchool::DIVINE_MAGIC, "DIVINE_MAGIC", {0, 255, 255}, 140},
        {SpellSchool::CURSE, "CURSE", {150, 150, 150}, 140},
        {SpellSchool::COMBAT_STYLE, "COMBAT_STYLE", {150, 150, 150}, 140},
        {SpellSchool::SPECIAL, "SPECIAL", {150, 150, 150}, 140},
    };
    // Stops the test if a school was added without a row, before the loop could index past the
    // table.
    ASSERT_EQ(std::size(cases), SpellSchool::COUNT);
    for (int i = 0; i < SpellSchool::COUNT; ++i) {
        auto const& [value, name, colour, trait] = cases[i];
        SCOPED_TRACE(name);
        SpellSchool school(value);
        EXPECT_EQ(school.getValue(), i);
        EXPECT_EQ(school.getEnumName(), name);
        EXPECT_EQ(school.getColour(), colour);
        EXPECT_EQ(school.getRequiredTrait(), trait);
        // No language is loaded here, so the name shows as its key.
        EXPECT_EQ(school.getName(), std::string("[SPELL_SCHOOL_") + name + "]");
        Texture* icon = school.getIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->getPath().ends_with(std::string("graphics/spells/SPELL_SCHOOL_") + name + ".png"));
        // A second call must return the same pointer, so asking again does not create another
        // texture.
        EXPECT_EQ(school.getIcon(), icon);
    }
}

TEST(SpellSchool, ValuesThatAreNoSchoolGiveWhiteAndNoTrait) {
    // With 19 schools numbered from 0, 19 is the first number past the last one. These values must
    // reach the fallback: white, and the trait value that means none.
    for (int value : {19, 100, 255}) {
        SpellSchool school(static_cast<SpellSchool::Enum>(value));
        EXPECT_EQ(school.getColour(), (Colour{255, 255, 255}));
        EXPECT_EQ(school.getRequiredTrait(), TraitID::NR_OF_PLAYER_TRAITS);
    }
}
