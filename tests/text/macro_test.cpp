// Text macros: fixed names, prefixes with arguments, registered spells and
// traits, and expansion that always ends.
#include <gtest/gtest.h>

#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "graphics/texture.h"
#include "text_test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::WorkingFolder;
namespace sources = vorrak::text_sources;

namespace {

// Takes the key with its square brackets, as the language file writes it, and reads whatever the
// latest language load left in the table, so a load must come first.
std::string stringOf(char const* key) { return ResourceManager::getString(StringID(key)); }

// Asks the resource manager for the picture's text code instead of spelling it out, so the
// expected texts hold whatever ID the picture was given.
std::string icon(std::string const& relative) {
    return ResourceManager::getTexture(ResourceManager::getTextureID(relative))->toTextCode();
}

// A spell table of two spells and a trait table of one trait.
class MacroTest : public ::testing::Test {
protected:
    // Runs before the test body, so both lookups are in place by the time load() is called. They
    // receive the argument alone: \SPELL_FIREBALL asks for "FIREBALL".
    void SetUp() override {
        sources::setSpellLookup([](std::string const& name) -> std::optional<sources::NameAndIcon> {
            if (name == "FIREBALL") return sources::NameAndIcon{"Fireball", "<fireball icon>"};
            // The name holds its own macro on purpose: if replacements were scanned again, this
            // one would never come to an end.
            if (name == "ICE_BOLT") return sources::NameAndIcon{"Ice bolt \\SPELL_ICE_BOLT", "<ice icon>"};
            return std::nullopt;
        });
        sources::setTraitLookup([](std::string const& name) -> std::optional<sources::TraitText> {
            // The colour 200, 10, 10 comes back as the bytes C8 0A 0A in the expected trait text.
            if (name == "BERSERKER") return sources::TraitText{{200, 10, 10}, "Berserker", "<trait icon>"};
            // The marker answers too, as a table with a row there would: the macro refuses it itself.
            if (name == "NR_OF_PLAYER_TRAITS") return sources::TraitText{{1, 2, 3}, "Marker", "<marker icon>"};
            return std::nullopt;
        });
    }
    // The lookups are not part of the fixture and would outlast it, so they are emptied here to
    // keep them from later tests in the same process.
    void TearDown() override {
        sources::setSpellLookup({});
        sources::setTraitLookup({});
    }

    // Loads English from one file of the given lines.
    void load(std::string const& lines) {
        // The two names are written ahead of every caller's lines, so a test that defines these
        // keys itself must write its own file instead.
        folder.language("english", "language.txt",
                        "[ATTRIBUTE_STRENGTH]: \"Strength\"\n[ATTRIBUTE_SPELL_POWER]: \"Spell power\"\n" + lines);
        ResourceManager::loadLanguage("english");
    }

    // Built before SetUp and destroyed after TearDown; its destructor empties the resource tables,
    // so no text passes from one test to the next.
    WorkingFolder folder;
};

}  // namespace

TEST_F(MacroTest, FixedMacrosBecomeNameAndIcon) {
    // The doubled backslash is C++ escaping; the file holds a single one, as in \STRENGTH.
    load("[PLAIN]: \"Nothing to see.\"\n[TWICE]: \"\\STRENGTH and \\STRENGTH\"\n"
         "[POWER]: \"\\SPELL_POWER_STRIKE\"\n[DAMAGE]: \"\\DAMAGE_FIRE\"\n");
    std::string const strength = "Strength " + icon("icons/ATTRIBUTE_STRENGTH.png");
    EXPECT_EQ(stringOf("[PLAIN]"), "Nothing to see.");
    EXPECT_EQ(stringOf("[TWICE]"), strength + " and " + strength);
    // A fixed macro needs no word end after it: \SPELL_POWER is replaced and the rest, "_STRIKE",
    // stays as plain text.
    EXPECT_EQ(stringOf("[POWER]"), "Spell power " + icon("icons/ATTRIBUTE_SPELL_POWER.png") + "_STRIKE")
        << "the attribute macro wins over a spell named POWER_STRIKE";
    EXPECT_EQ(stringOf("[DAMAGE]"), "[DAMAGE_TYPE_FIRE] " + icon("icons/ATTRIBUTE_FIRE_RESISTANCE.png"))
        << "a missing name key shows as itself";
}

// Every fixed macro names its own object: the attribute, damage kind or tile
// kind's name key and picture, one row each.
TEST_F(MacroTest, EachFixedMacroNamesItsObject) {
    struct Row { char const* macro; char const* key; char const* icon; };
    // The key cannot be derived from the macro: HEALTH reads MAX_HEALTH, RESISTANCE_FIRE swaps its
    // words and NEXUS shows the pentagram. Damage kinds other than DAMAGE_TRUE share their picture
    // with the matching resistance, so only the name tells those rows apart. Keys must stay
    // distinct, since each gets its own name line.
    Row const rows[] = {
        {"ATTACK", "[ATTRIBUTE_ATTACK]", "icons/ATTRIBUTE_ATTACK.png"},
        {"STRENGTH", "[ATTRIBUTE_STRENGTH]", "icons/ATTRIBUTE_STRENGTH.png"},
        {"DEXTERITY", "[ATTRIBUTE_DEXTERITY]", "icons/ATTRIBUTE_DEXTERITY.png"},
        {"PERCEPTION", "[ATTRIBUTE_PERCEPTION]", "icons/ATTRIBUTE_PERCEPTION.png"},
        {"LUCK", "[ATTRIBUTE_LUCK]", "icons/ATTRIBUTE_LUCK.png"},
        {"SPELL_POWER", "[ATTRIBUTE_SPELL_POWER]", "icons/ATTRIBUTE_SPELL_POWER.png"},
        {"HEALTH", "[ATTRIBUTE_MAX_HEALTH]", "icons/ATTRIBUTE_MAX_HEALTH.png"},
        {"ENERGY", "[ATTRIBUTE_MAX_ENERGY]", "icons/ATTRIBUTE_MAX_ENERGY.png"},
        {"MANA", "[ATTRIBUTE_MAX_MANA]", "icons/ATTRIBUTE_MAX_MANA.png"},
        {"ARMOUR", "[ATTRIBUTE_ARMOUR]", "icons/ATTRIBUTE_ARMOUR.png"},
        {"RESISTANCE_FIRE", "[ATTRIBUTE_FIRE_RESISTANCE]", "icons/ATTRIBUTE_FIRE_RESISTANCE.png"},
        {"RESISTANCE_COLD", "[ATTRIBUTE_COLD_RESISTANCE]", "icons/ATTRIBUTE_COLD_RESISTANCE.png"},
        {"RESISTANCE_POISON", "[ATTRIBUTE_POISON_RESISTANCE]", "icons/ATTRIBUTE_POISON_RESISTANCE.png"},
        {"RESISTANCE_LIGHTNING", "[ATTRIBUTE_LIGHTNING_RESISTANCE]", "icons/ATTRIBUTE_LIGHTNING_RESISTANCE.png"},
        {"RESISTANCE_PHYSICAL", "[ATTRIBUTE_PHYSICAL_RESISTANCE]", "icons/ATTRIBUTE_PHYSICAL_RESISTANCE.png"},
        {"RESISTANCE_MAGIC", "[ATTRIBUTE_MAGIC_RESISTANCE]", "icons/ATTRIBUTE_MAGIC_RESISTANCE.png"},
        {"DAMAGE_PHYSICAL", "[DAMAGE_TYPE_PHYSICAL]", "icons/ATTRIBUTE_PHYSICAL_RESISTANCE.png"},
        {"DAMAGE_FIRE", "[DAMAGE_TYPE_FIRE]", "icons/ATTRIBUTE_FIRE_RESISTANCE.png"},
        {"DAMAGE_COLD", "[DAMAGE_TYPE_COLD]", "icons/ATTRIBUTE_COLD_RESISTANCE.png"},
        {"DAMAGE_LIGHTNING", "[DAMAGE_TYPE_LIGHTNING]", "icons/ATTRIBUTE_LIGHTNING_RESISTANCE.png"},
        {"DAMAGE_POISON", "[DAMAGE_TYPE_POISON]", "icons/ATTRIBUTE_POISON_RESISTANCE.png"},
        {"DAMAGE_MAGIC", "[DAMAGE_TYPE_MAGIC]", "icons/ATTRIBUTE_MAGIC_RESISTANCE.png"},
        {"DAMAGE_TRUE", "[DAMAGE_TYPE_TRUE]", "icons/DAMAGETYPE_TRUE.png"},
        {"SANCTUM", "[FOREGROUND_SANCTUM]", "foreground/FOREGROUND_SANCTUM.png"},
        {"NEXUS", "[FOREGROUND_PENTAGRAM]", "foreground/FOREGROUND_PENTAGRAM.png"},
    };
    // Pins the number of rows, so a row lost or added by accident stops the build.
    static_assert(std::size(rows) == 25);
    // Each object gets a name of its own, so a row that names another object shows.
    std::string lines;
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Row 0 gives [ATTRIBUTE_ATTACK]: "Name 0" and [USE_0]: "\ATTACK", which must then read
        // "Name 0 " and the attack icon.
        lines += fmt::format("{}: \"Name {}\"\n[USE_{}]: \"\\{}\"\n", rows[i].key, i, i, rows[i].macro);
    }
    // Written directly, because load() would define the strength and spell power names a second
    // time.
    folder.language("english", "language.txt", lines);
    ResourceManager::loadLanguage("english");
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(stringOf(fmt::format("[USE_{}]", i).c_str()), fmt::format("Name {} ", i) + icon(rows[i].icon))
            << rows[i].macro;
    }
}

// Capital letters, digits and underscores belong to the argument, and the first other byte ends it
// and stays in the text. The log capture starts ahead of load(), so warnings from the load onward
// are counted.
TEST_F(MacroTest, PrefixArgumentsEndAtLowerCasePunctuationAndBlanks) {
    LogCapture log;
    load("[A]: \"\\SPELL_FIREBALL.\"\n[B]: \"\\SPELL_FIREBALL burns\"\n[C]: \"\\SPELL_FIREBALLs\"\n"
         "[D]: \"\\SPELL_FIREBALL2\"\n[E]: \"\\SPELL_FIREBALLX and \\SPELL_FIREBALLX\"\n[F]: \"at the end \\SPELL_\"\n"
         "[G]: \"\\SPELL_ICON_FIREBALL\"\n[H]: \"\\SPELL_FIREBALL\xC3\xA9\"\n");
    EXPECT_EQ(stringOf("[A]"), "Fireball <fireball icon>.");
    EXPECT_EQ(stringOf("[B]"), "Fireball <fireball icon> burns");
    EXPECT_EQ(stringOf("[C]"), "Fireball <fireball icon>s");
    // The digit is part of the argument, so the table is asked for "FIREBALL2" and the whole macro
    // is replaced, leaving no stray "2".
    EXPECT_EQ(stringOf("[D]"), "[INVALID_SPELL]");
    EXPECT_EQ(stringOf("[E]"), "[INVALID_SPELL] and [INVALID_SPELL]");
    EXPECT_EQ(stringOf("[F]"), "at the end [INVALID_SPELL]");
    // \SPELL_ICON_ gives the icon without the name. It has to win over \SPELL_, which would
    // otherwise look for a spell called "ICON_FIREBALL".
    EXPECT_EQ(stringOf("[G]"), "<fireball icon>");
    EXPECT_EQ(stringOf("[H]"), "Fireball <fireball icon>\xC3\xA9") << "a byte of 0x80 or above ends the argument";
    auto const warnings = log.texts(LogLevel::WARNING);
    // One warning for each occurrence, even when the same bad name stands twice in one text.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to deduce \\SPELL_* macro for FIREBALLX"), 2);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to deduce \\SPELL_* macro for FIREBALL2"), 1);
    // This one comes from [F]: the empty argument leaves nothing after "for ".
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to deduce \\SPELL_* macro for "), 1);
}

TEST_F(MacroTest, ItemsSpritesSchoolsAndTraits) {
    using namespace std::string_literals;
    LogCapture log;
    load("[ITEM_SWORD]: \"Sword\"\n[SPELL_SCHOOL_FIRE_MAGIC]: \"Fire magic\"\n"
         "[I]: \"\\ITEM_SWORD\"\n[EMPTY]: \"\\ITEM_\"\n[S]: \"\\SCHOOL_FIRE_MAGIC\"\n[BADS]: \"\\SCHOOL_COOKING\"\n"
         "[T]: \"\\TRAIT_BERSERKER\"\n[MARK]: \"\\TRAIT_NR_OF_PLAYER_TRAITS\"\n[F]: \"\\FOREGROUND_WELL\"\n"
         "[B]: \"\\BACKGROUND_LAVA\"\n");
    EXPECT_EQ(stringOf("[I]"), "Sword " + icon("items/SWORD.png"));
    // Unlike a spell, an item's argument is not refused when empty; it simply goes into the key
    // and the picture path.
    EXPECT_EQ(stringOf("[EMPTY]"), "[ITEM_] " + icon("items/.png"));
    EXPECT_EQ(stringOf("[S]"), "Fire magic " + icon("spells/SPELL_SCHOOL_FIRE_MAGIC.png"));
    EXPECT_EQ(stringOf("[BADS]"), "[INVALID_SPELL_SCHOOL]");
    // 0x1F and three colour bytes open the coloured text and 0x1D closes it. The literal is split
    // before "Berserker" because "B" and "e" are hex digits and would be read as part of \x0A.
    EXPECT_EQ(stringOf("[T]"), "\x1F\xC8\x0A\x0A" "Berserker <trait icon>\x1D"s);
    EXPECT_EQ(stringOf("[MARK]"), "[INVALID_TRAIT]");
    // Foreground and background macros give the picture alone, with no name before it.
    EXPECT_EQ(stringOf("[F]"), icon("foreground/FOREGROUND_WELL.png"));
    EXPECT_EQ(stringOf("[B]"), icon("background/BACKGROUND_LAVA.png"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to deduce \\SCHOOL* macro for COOKING"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to deduce \\TRAIT* macro for NR_OF_PLAYER_TRAITS"));
}

TEST_F(MacroTest, ExpansionEndsAndVisitsEveryTextOnce) {
    // A replacement that names its own macro is not expanded again; texts whose
    // expansion adds keys to the table are each expanded exactly once.
    std::string lines = "[ATTRIBUTE_LUCK]: \"Luck \\LUCK\"\n[SELF]: \"\\LUCK\"\n[SPELL]: \"\\SPELL_ICE_BOLT\"\n";
    // None of these item names is in the file, so each text asks for a missing key. A text skipped
    // while the table grows would still show its raw macro below.
    for (int i = 0; i < 200; ++i) lines += fmt::format("[T{}]: \"\\ITEM_THING{}\"\n", i, i);
    load(lines);
    // [ATTRIBUTE_LUCK] holds a macro too, so the name must be inserted as the file has it. Taking
    // its expanded form would give "Luck" twice and two icons, and a second pass over [SELF] would
    // replace the \LUCK left here.
    std::string const luck = "Luck \\LUCK " + icon("icons/ATTRIBUTE_LUCK.png");
    EXPECT_EQ(stringOf("[SELF]"), luck);
    EXPECT_EQ(stringOf("[SPELL]"), "Ice bolt \\SPELL_ICE_BOLT <ice icon>");
    for (int i = 0; i < 200; ++i) {
        std::string const key = fmt::format("[T{}]", i);
        EXPECT_EQ(ResourceManager::getString(StringID(key)),
                  fmt::format("[ITEM_THING{}] ", i) + icon(fmt::format("items/THING{}.png", i)));
    }
}

// [GIFT] exists only in English, while the other language renames strength to "Kraft". The
// fallback must keep "Strength", which shows that its macro was expanded with the English names
// and not with those of the language loaded last.
TEST_F(MacroTest, EnglishFallbacksArriveExpanded) {
    load("[GIFT]: \"\\STRENGTH\"\n");
    folder.language("other", "language.txt", "[ATTRIBUTE_STRENGTH]: \"Kraft\"\n");
    ResourceManager::loadLanguage("other");
    EXPECT_EQ(stringOf("[GIFT]"), "Strength " + icon("icons/ATTRIBUTE_STRENGTH.png"));
}
