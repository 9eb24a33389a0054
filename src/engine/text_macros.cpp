// Text macros: after a language's files are read, names of game objects written
// as macros ("\STRENGTH", "\SPELL_FIREBALL", "\ITEM_...") become the translated
// name and an inline icon, once, so that drawing never parses anything.
#include <array>
#include <cctype>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "engine/text_tables.h"
#include "graphics/texture.h"

namespace {

using vorrak::detail::textTables;

// The icon code of a picture relative to the graphics folder: 0x1E and the
// texture id, lowest byte first. The picture is registered whether it exists or not.
std::string iconCode(std::string const& relativePath) {
    uint32_t const id = ResourceManager::getTextureID(relativePath);
    if (Texture* texture = ResourceManager::getTexture(id)) return texture->toTextCode();
    return std::string{'\x1E', static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                       static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF)};
}

std::string nameAndIcon(std::string const& key, std::string const& iconPath) {
    return ResourceManager::getString(StringID(key)) + " " + iconCode(iconPath);
}

// The fixed macros and the object each names. No name contains another.
struct AttributeMacro {
    char const* macro;
    char const* attribute;  // enumerator name: key "[ATTRIBUTE_x]", icon "icons/ATTRIBUTE_x.png"
};
constexpr std::array<AttributeMacro, 16> attributeMacros{{
    {"\\ATTACK", "ATTACK"},
    {"\\STRENGTH", "STRENGTH"},
    {"\\DEXTERITY", "DEXTERITY"},
    {"\\PERCEPTION", "PERCEPTION"},
    {"\\LUCK", "LUCK"},
    {"\\SPELL_POWER", "SPELL_POWER"},
    {"\\HEALTH", "MAX_HEALTH"},
    {"\\ENERGY", "MAX_ENERGY"},
    {"\\MANA", "MAX_MANA"},
    {"\\ARMOUR", "ARMOUR"},
    {"\\RESISTANCE_FIRE", "FIRE_RESISTANCE"},
    {"\\RESISTANCE_COLD", "COLD_RESISTANCE"},
    {"\\RESISTANCE_POISON", "POISON_RESISTANCE"},
    {"\\RESISTANCE_LIGHTNING", "LIGHTNING_RESISTANCE"},
    {"\\RESISTANCE_PHYSICAL", "PHYSICAL_RESISTANCE"},
    {"\\RESISTANCE_MAGIC", "MAGIC_RESISTANCE"},
}};

struct IconMacro {
    char const* macro;
    char const* key;
    char const* icon;
};
constexpr std::array<IconMacro, 9> iconMacros{{
    {"\\DAMAGE_PHYSICAL", "[DAMAGE_TYPE_PHYSICAL]", "icons/ATTRIBUTE_PHYSICAL_RESISTANCE.png"},
    {"\\DAMAGE_FIRE", "[DAMAGE_TYPE_FIRE]", "icons/ATTRIBUTE_FIRE_RESISTANCE.png"},
    {"\\DAMAGE_COLD", "[DAMAGE_TYPE_COLD]", "icons/ATTRIBUTE_COLD_RESISTANCE.png"},
    {"\\DAMAGE_LIGHTNING", "[DAMAGE_TYPE_LIGHTNING]", "icons/ATTRIBUTE_LIGHTNING_RESISTANCE.png"},
    {"\\DAMAGE_POISON", "[DAMAGE_TYPE_POISON]", "icons/ATTRIBUTE_POISON_RESISTANCE.png"},
    {"\\DAMAGE_MAGIC", "[DAMAGE_TYPE_MAGIC]", "icons/ATTRIBUTE_MAGIC_RESISTANCE.png"},
    {"\\DAMAGE_TRUE", "[DAMAGE_TYPE_TRUE]", "icons/DAMAGETYPE_TRUE.png"},
    // The sanctum and pentagram foreground kinds: their name keys and sprites.
    {"\\SANCTUM", "[FOREGROUND_SANCTUM]", "foreground/FOREGROUND_SANCTUM.png"},
    {"\\NEXUS", "[FOREGROUND_PENTAGRAM]", "foreground/FOREGROUND_PENTAGRAM.png"},
}};
static_assert(attributeMacros.size() + iconMacros.size() == 25, "there are 25 fixed macros");

constexpr std::array<char const*, 19> spellSchools{
    "BASIC_MAGIC", "AIR_MAGIC",    "EARTH_MAGIC",  "FIRE_MAGIC", "WATER_MAGIC", "ILLUSION",   "STAR_MAGIC",
    "WHITE_MAGIC", "BLACK_MAGIC",  "DRUID_MAGIC",  "TIME_MAGIC", "WARLOCK",     "HIGH_MAGIC", "SPELLSONGS",
    "WITCHCRAFT",  "DIVINE_MAGIC", "CURSE",        "COMBAT_STYLE", "SPECIAL"};

// Bytes that continue a prefix macro's argument: "_", and below 0x80 anything
// that is not a lower-case letter, punctuation or white space (plain ASCII classes).
bool argumentByte(unsigned char c) {
    if (c == '_') return true;
    if (c >= 0x80) return false;
    return !std::islower(c) && !std::ispunct(c) && !std::isspace(c);
}

// Replaces every occurrence of `name`; the search resumes behind each
// replacement, so a replacement that contains its own macro is not expanded again.
void replaceFixed(std::string& text, std::string_view name, std::string const& replacement) {
    size_t from = 0;
    while ((from = text.find(name, from)) != std::string::npos) {
        text.replace(from, name.size(), replacement);
        from += replacement.size();
    }
}

using PrefixFunction = std::function<std::string(std::string const&)>;

std::string invalid(fmt::format_string<std::string const&> warning, std::string const& argument,
                    char const* fallback) {
    std::string const shown = logExcerpt(argument);
    writeLogf(LogLevel::WARNING, warning, shown);
    return fallback;
}

std::vector<std::pair<std::string_view, PrefixFunction>> prefixMacros() {
    using vorrak::text_sources::NameAndIcon;
    auto spells = vorrak::text_sources::spellLookup();
    auto traits = vorrak::text_sources::traitLookup();
    std::vector<std::pair<std::string_view, PrefixFunction>> macros;
    macros.emplace_back("\\SPELL_ICON_", [spells](std::string const& argument) {
        if (auto spell = spells ? spells(argument) : std::nullopt) return spell->iconCode;
        return invalid("Unable to deduce \\SPELL_ICON_* macro for {}", argument, "[INVALID_SPELL]");
    });
    macros.emplace_back("\\SPELL_", [spells](std::string const& argument) {
        if (auto spell = spells ? spells(argument) : std::nullopt) return spell->name + " " + spell->iconCode;
        return invalid("Unable to deduce \\SPELL_* macro for {}", argument, "[INVALID_SPELL]");
    });
    macros.emplace_back("\\FOREGROUND_", [](std::string const& argument) {
        return iconCode("foreground/FOREGROUND_" + argument + ".png");
    });
    macros.emplace_back("\\BACKGROUND_", [](std::string const& argument) {
        return iconCode("background/BACKGROUND_" + argument + ".png");
    });
    macros.emplace_back("\\ITEM_", [](std::string const& argument) {
        std::string const icon = iconCode("items/" + argument + ".png");
        return ResourceManager::getString(StringID("[ITEM_" + argument + "]")) + " " + icon;
    });
    macros.emplace_back("\\SCHOOL_", [](std::string const& argument) {
        for (char const* school : spellSchools)
            if (argument == school)
                return nameAndIcon(fmt::format("[SPELL_SCHOOL_{}]", school),
                                   fmt::format("spells/SPELL_SCHOOL_{}.png", school));
        return invalid("Unable to deduce \\SCHOOL* macro for {}", argument, "[INVALID_SPELL_SCHOOL]");
    });
    macros.emplace_back("\\TRAIT_", [traits](std::string const& argument) {
        if (argument != "NR_OF_PLAYER_TRAITS")
            if (auto trait = traits ? traits(argument) : std::nullopt)
                return fmt::format("{}{} {}{}", trait->colour.toTextCode(), trait->name, trait->iconCode, '\x1D');
        return invalid("Unable to deduce \\TRAIT* macro for {}", argument, "[INVALID_TRAIT]");
    });
    return macros;
}

}  // namespace

void ResourceManager::replacePrefixMacro(std::string& text, std::string_view prefix,
                                         std::function<std::string(std::string const&)> const& replacement) {
    size_t from = 0;
    while ((from = text.find(prefix, from)) != std::string::npos) {
        size_t end = from + prefix.size();
        while (end < text.size() && argumentByte(static_cast<unsigned char>(text[end]))) ++end;
        std::string const argument = text.substr(from + prefix.size(), end - from - prefix.size());
        std::string const inserted = replacement(argument);
        text.replace(from, end - from, inserted);
        from += inserted.size();
    }
}

void ResourceManager::parseMacros() {
    // Fixed replacements are worked out once per load, in the current language.
    std::vector<std::pair<std::string_view, std::string>> fixed;
    for (auto const& m : attributeMacros)
        fixed.emplace_back(m.macro, nameAndIcon(fmt::format("[ATTRIBUTE_{}]", m.attribute),
                                                fmt::format("icons/ATTRIBUTE_{}.png", m.attribute)));
    for (auto const& m : iconMacros) fixed.emplace_back(m.macro, nameAndIcon(m.key, m.icon));
    auto const prefixes = prefixMacros();

    // Walk a copy of the keys: lookups made by the replacements may add keys.
    auto& tables = textTables();
    std::vector<StringID> keys;
    {
        std::shared_lock lock(tables.mutex);
        keys.reserve(tables.strings.size());
        for (auto const& entry : tables.strings) keys.push_back(entry.first);
    }
    for (StringID const& key : keys) {
        std::string text;
        {
            std::shared_lock lock(tables.mutex);
            auto found = tables.strings.find(key);
            if (found == tables.strings.end()) continue;
            text = found->second;
        }
        if (text.find('\\') == std::string::npos) continue;
        for (auto const& [name, replacement] : fixed) replaceFixed(text, name, replacement);
        for (auto const& [prefix, function] : prefixes) replacePrefixMacro(text, prefix, function);
        std::unique_lock lock(tables.mutex);
        tables.strings[key] = std::move(text);
    }
}
