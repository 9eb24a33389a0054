// The English language folder must define every text key that the attribute,
// trait and spell tables name, and the macros inside those texts must name
// real attributes, spells, schools and traits.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "items/item_kinds.h"
#include "support/test_support.h"
#include "text/text_test_support.h"
#include "world/tile_kind.h"

namespace vorrak::ability {

namespace {

struct Definition {
    std::string file;
    std::string text;
};

// Reads the eight files the way the language loader does: the key runs up to
// the first colon, the text sits between the next two double quotes.
std::multimap<std::string, Definition> readEnglish() {
    std::multimap<std::string, Definition> keys;
    std::filesystem::path folder = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    for (char const* name : {"language.txt", "monsters.txt", "traits.txt", "items.txt", "spells.txt",
                             "tiles.txt", "rooms.txt", "perks.txt"}) {
        std::ifstream in(folder / name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            size_t colon = line.find(':');
            size_t open = colon == std::string::npos ? colon : line.find('"', colon + 1);
            size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos) {
                keys.emplace(line.substr(0, colon), Definition{name, line.substr(open + 1, close - open - 1)});
            } else {
                ADD_FAILURE() << name << ": malformed line: " << line;
            }
        }
    }
    return keys;
}

std::vector<std::string> keysOfTheTables() {
    initializeAttributes();
    initializeTraits();
    SpellProfile::initializeSpells();
    std::vector<std::string> keys;
    for (AttributeDefinition const& attribute : attributeDefinitions) {
        if (attribute.id == AttributeID::NO_ATTRIBUTE) continue;
        keys.push_back(attribute.name.str());
        keys.push_back(attribute.description.str());
    }
    for (int id = 0; id < TraitID::COUNT; ++id) {
        if (id == TraitID::NR_OF_PLAYER_TRAITS) continue;
        keys.push_back(traitDefinitions[id].name.str());
        keys.push_back(traitDefinitions[id].description.str());
    }
    for (int type = 0; type < TraitType::COUNT; ++type) {
        keys.push_back("[TRAIT_TYPE_" + std::string(traitTypeNames[type]) + "]");
    }
    for (auto const& profile : SpellProfile::spellProfiles) {
        keys.push_back(profile->getNameKey().str());
        keys.push_back(profile->getDescriptionKey().str());
    }
    for (int school = 0; school < SpellSchool::COUNT; ++school) {
        keys.push_back("[SPELL_SCHOOL_" + std::string(spellSchoolNames[school]) + "]");
    }
    for (int target = 0; target < SpellTargetType::COUNT; ++target) {
        keys.push_back("[TARGET_TYPE_" + std::string(spellTargetTypeNames[target]) + "]");
    }
    return keys;
}

}  // namespace

TEST(EnglishTexts, EveryTableKeyHasOneNonEmptyText) {
    auto english = readEnglish();
    auto keys = keysOfTheTables();
    // Two texts per attribute but the empty one, per trait but the players' end
    // marker and per spell; one per trait type, school and target type.
    EXPECT_EQ(keys.size(), 2u * (AttributeID::COUNT - 1) + 2u * (TraitID::COUNT - 1) + TraitType::COUNT +
                               2u * SpellID::COUNT + SpellSchool::COUNT + SpellTargetType::COUNT);
    std::set<std::string> shownNames;
    for (std::string const& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_EQ(english.count(key), 1u) << "defined " << english.count(key) << " times";
        Definition const& definition = english.find(key)->second;
        EXPECT_FALSE(definition.text.empty());
        // Descriptions are shown as they are: no placeholders to fill.
        EXPECT_EQ(definition.text.find('{'), std::string::npos);
    }
    // Two spells or traits with one shown name would be told apart by nobody.
    std::map<std::string, std::string> spellNames;
    for (int id = 0; id < SpellID::COUNT; ++id) {
        std::string key = "[SPELL_" + std::string(spellIDNames[id]) + "]";
        auto [it, fresh] = spellNames.emplace(english.find(key)->second.text, key);
        EXPECT_TRUE(fresh) << key << " and " << it->second << " share a name";
    }
}

TEST(EnglishTexts, MacrosNameRealObjects) {
    auto english = readEnglish();
    std::set<std::string> const fixed{
        "ATTACK", "STRENGTH", "DEXTERITY", "PERCEPTION", "LUCK", "SPELL_POWER", "HEALTH", "ENERGY",
        "MANA", "ARMOUR", "RESISTANCE_FIRE", "RESISTANCE_COLD", "RESISTANCE_POISON",
        "RESISTANCE_LIGHTNING", "RESISTANCE_PHYSICAL", "RESISTANCE_MAGIC", "DAMAGE_PHYSICAL",
        "DAMAGE_FIRE", "DAMAGE_COLD", "DAMAGE_LIGHTNING", "DAMAGE_POISON", "DAMAGE_MAGIC", "DAMAGE_TRUE",
        "SANCTUM", "NEXUS"};
    for (auto const& [key, definition] : english) {
        if (definition.file != "traits.txt" && definition.file != "spells.txt" &&
            key.rfind("[ATTRIBUTE_", 0) != 0) {
            continue;
        }
        std::string const& text = definition.text;
        for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
            // The argument of a macro: capitals, digits and underscores.
            size_t end = at + 1;
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                         std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                ++end;
            }
            std::string word = text.substr(at + 1, end - at - 1);
            SCOPED_TRACE(key + ": \\" + word);
            if (fixed.count(word)) continue;
            if (word.rfind("SPELL_", 0) == 0) {
                EXPECT_TRUE(spellIDNames.find(word.substr(6)).has_value());
            } else if (word.rfind("SCHOOL_", 0) == 0) {
                EXPECT_TRUE(spellSchoolNames.find(word.substr(7)).has_value());
            } else if (word.rfind("TRAIT_", 0) == 0) {
                auto id = traitIDNames.find(word.substr(6));
                EXPECT_TRUE(id.has_value() && *id != TraitID::NR_OF_PLAYER_TRAITS);
            } else {
                ADD_FAILURE() << "unknown macro";
            }
        }
    }
}

// Loaded through the game's own loader, after the tables have registered their
// texts: the tables' keys are all found, and the macros can name spells and traits.
TEST(EnglishTexts, LoadWithTheTablesRegistered) {
    {
        vorrak::testing::WorkingFolder folder;
        std::filesystem::copy(std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages",
                              folder.path() / "languages", std::filesystem::copy_options::recursive);
        initializeAttributes();
        initializeTraits();
        SpellProfile::initializeSpells();

        vorrak::testing::LogCapture log;
        ResourceManager::loadLanguage("english");
        for (std::string const& line : log.texts(LogLevel::WARNING)) {
            EXPECT_FALSE(line.starts_with("String not loaded: [SPELL") || line.starts_with("String not loaded: [TRAIT") ||
                         line.starts_with("String not loaded: [ATTRIBUTE") || line.starts_with("Unable to deduce"))
                << line;
        }
        EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());

        auto spell = vorrak::text_sources::spellLookup()("CURSE_OF_THE_LEPERCHAUN");
        ASSERT_TRUE(spell.has_value());
        EXPECT_EQ(spell->name, SpellProfile::getSpellProfile(SpellID::CURSE_OF_THE_LEPERCHAUN)->getName());
        EXPECT_NE(spell->name, "[SPELL_CURSE_OF_THE_LEPERCHAUN]");
        EXPECT_FALSE(vorrak::text_sources::spellLookup()("CURSE_OF_THE_LEPRECHAUN").has_value());

        auto trait = vorrak::text_sources::traitLookup()("STRONG");
        ASSERT_TRUE(trait.has_value());
        EXPECT_EQ(trait->colour, (vorrak::graphics::Colour{255, 0, 0}));
        EXPECT_EQ(trait->name, traitDefinitions[TraitID::STRONG].getName());
        EXPECT_FALSE(trait->iconCode.empty());
        EXPECT_FALSE(vorrak::text_sources::traitLookup()("NR_OF_PLAYER_TRAITS").has_value());
        EXPECT_TRUE(vorrak::text_sources::traitLookup()("MONSTER_FLYING")->iconCode.empty());
    }
    // The folder took its textures with it: the tables register their icons
    // and sprites again, so that no later test reads a spell's, trait's,
    // tile's, item's or monster's freed picture.
    vorrak::testing::LogCapture quiet;
    vorrak::testing::buildPictureTables();
}

// Where a key borrows a name that belongs to another work of fiction, the name
// shown to the player is our own; the key itself stays as saved games know it.
TEST(EnglishTexts, ShownNamesAreOurOwn) {
    auto const keys = readEnglish();
    for (char const* borrowed : {"Green Hornet", "Horned Rat"}) {
        for (auto const& [key, definition] : keys) EXPECT_NE(definition.text, borrowed) << key;
    }
    for (char const* key : {"[MONSTER_GREENHORNET]", "[MONSTER_HORNEDRAT]"}) EXPECT_EQ(keys.count(key), 1u) << key;
}

}  // namespace vorrak::ability
