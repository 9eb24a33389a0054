// The spell profile base and the spell registry with its loader.
#include "ability/spell_profile.h"

#include <fmt/format.h>

#include "ability/spell_effect.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "graphics/texture.h"

namespace vorrak::ability {

// This vector owns every profile, while lookups hand out bare pointers into it. Such a pointer
// dies when its slot is stored again or initializeSpells clears the registry, so anything
// long-lived should keep the SpellID and ask again.
std::vector<std::unique_ptr<SpellProfile>> SpellProfile::spellProfiles;
std::vector<SpellID::Enum> SpellProfile::curses;
std::vector<SpellProfile::ItemSpell> SpellProfile::itemSpells;

// Both text keys and the icon path come from the id's entry in spellIDNames, so renaming an entry
// moves all three: FIREBALL gives "[SPELL_FIREBALL]" and "[SPELL_FIREBALL_DESCRIPTION]". The
// texture is looked up here, once, so the resource manager must be able to answer before any
// profile is built.
SpellProfile::SpellProfile(SpellID::Enum id, uint8_t level, SpellSchool const& school,
                           SpellTargetType::Enum targetType, AbilityDuration::Enum duration,
                           uint8_t manaCost, bool crystalRequired)
    : id(id),
      nameKey(fmt::format("[SPELL_{}]", spellIDNames[id])),
      descriptionKey(fmt::format("[SPELL_{}_DESCRIPTION]", spellIDNames[id])),
      level(level),
      manaCost(manaCost),
      crystalRequired(crystalRequired),
      school(school),
      targetType(targetType),
      duration(duration),
      icon(ResourceManager::getTexture(ResourceManager::getTextureID(iconPath(id, school)))) {}

SpellProfile::~SpellProfile() = default;

std::filesystem::path SpellProfile::iconPath(SpellID::Enum id, SpellSchool const& school) {
    return std::filesystem::path("spells") / fmt::format("SPELL_SCHOOL_{}", school.getEnumName()) /
           fmt::format("SPELL_{}.png", spellIDNames[id]);
}

// The text is looked up on each call and only the key is stored, so profiles need no rebuild when
// the language changes.
std::string const& SpellProfile::getName() const {
    return ResourceManager::getString(nameKey);
}

std::string const& SpellProfile::getDescription() const {
    return ResourceManager::getString(descriptionKey);
}

std::string const& SpellProfile::getTargetTypeName() const {
    return ResourceManager::getString(
        StringID(fmt::format("[TARGET_TYPE_{}]", spellTargetTypeNames[targetType])));
}

// At power 10 the classes from FLEETING to LONG give 5, 6, 9 and 15 turns; at power 0 they give 3,
// 3, 4 and 5.
int SpellProfile::calculateDuration(AbilityDuration::Enum duration, int power) {
    // Integer division truncates toward zero, also for a negative power.
    switch (duration) {
        case AbilityDuration::FLEETING: return power / 5 + 3;
        case AbilityDuration::SHORT: return power / 3 + 3;
        case AbilityDuration::MEDIUM: return power / 2 + 4;
        case AbilityDuration::LONG: return power + 5;
        // The power plays no part here: the result is a marker value, not a count worked out from
        // it.
        case AbilityDuration::PERMANENT: return SpellEffect::PERMANENT;
        // These classes have no formula. A spell of such a class whose effect needs turns gets
        // them from its turnsRule, which effectTurns asks first.
        case AbilityDuration::NOT_APPLICABLE:
        case AbilityDuration::SPECIAL:
        default: return 0;
    }
}

// The order of the steps matters, since each works on the result of the one before. Base 8 with
// all three traits: 7 after ELDER_MAGIC, 10 after WEAVE_MAGIC (7 / 2 = 3), 7 after MANA_WELL (10 /
// 3 = 3). Base 1 drops to 0, then still pays the surcharge and ends at 2.
int SpellProfile::calculateManaCost(int baseCost, CasterManaTraits const& caster) {
    int cost = baseCost;
    if (caster.elderMagic && cost >= 1) cost -= 1;
    // The weave surcharge looks at the unreduced cost: a free spell stays free.
    if (baseCost != 0 && caster.weaveMagic) cost += cost <= 3 ? 2 : cost / 2;
    // The third is rounded down, so a cost of 1 or 2 gets no discount.
    if (caster.manaWell) cost -= cost / 3;
    return cost;
}

int SpellProfile::getManaCost(CasterManaTraits const& caster) const {
    return calculateManaCost(manaCost, caster);
}

// The size test also covers calls made before the first load, when the vector is still empty.
SpellProfile* SpellProfile::getSpellProfile(SpellID::Enum id) {
    return id < spellProfiles.size() ? spellProfiles[id].get() : nullptr;
}

void SpellProfile::collectCurses() {
    curses.clear();
    for (uint16_t id = 0; id < spellProfiles.size(); ++id) {
        if (spellProfiles[id] && spellProfiles[id]->getSchool() == SpellSchool::CURSE) {
            curses.push_back(static_cast<SpellID::Enum>(id));
        }
    }
}

void SpellProfile::collectItemSpells() {
    itemSpells.clear();
    for (uint16_t id = 0; id < spellProfiles.size(); ++id) {
        SpellProfile const* profile = spellProfiles[id].get();
        if (!profile) continue;
        SpellSchool const school = profile->getSchool();
        // NR_OF_PLAYER_TRAITS as the required trait marks a school that no trait opens.
        // Placeholders are judged by their school like finished spells.
        if (school.getRequiredTrait() == TraitID::NR_OF_PLAYER_TRAITS || school == SpellSchool::SPELLSONGS) continue;
        itemSpells.push_back({static_cast<SpellID::Enum>(id), profile->getLevel()});
    }
}

namespace {

// Lets the language files name spells in macros ("\\SPELL_FIREBALL") and have
// every spell's name and description checked after each language load.
void registerTextSources() {
    using namespace vorrak::text_sources;
    // The lambda captures nothing and asks the registry at each call, so it stays valid after a
    // reload. An unknown name and an empty slot both give nullopt.
    setSpellLookup([](std::string const& enumName) -> std::optional<NameAndIcon> {
        auto id = spellIDNames.find(enumName);
        SpellProfile const* profile = id ? SpellProfile::getSpellProfile(static_cast<SpellID::Enum>(*id)) : nullptr;
        if (!profile) return std::nullopt;
        return NameAndIcon{profile->getName(), profile->getIcon() ? profile->getIcon()->toTextCode() : ""};
    });
    setKeyCheck(KeyCheck::SPELLS, [] {
        for (auto const& profile : SpellProfile::spellProfiles) {
            if (!profile) continue;
            // The returned text is dropped on purpose: the lookup itself is the check.
            profile->getName();
            profile->getDescription();
        }
    });
}

}  // namespace

void SpellProfile::initializeSpells() {
    writeLogf(LogLevel::INFO, "Loading {} spells and abilities", SpellID::COUNT);
    // Start from empty slots, so that a second load builds every profile anew.
    spellProfiles.clear();
    spellProfiles.resize(SpellID::COUNT);
    curses.clear();

    // A later store into the same slot replaces the earlier profile, whereas installPlaceholders
    // fills only empty slots, so real definitions win over placeholders in either order.
    initializeArcaneMagic();
    initializeBlackMagic();
    initializeStarMagic();
    initializeAirMagic();
    initializeEarthMagic();
    initializeFireMagic();
    initializeWaterMagic();
    initializeWhiteMagic();
    initializeDruidMagic();
    initializeIllusionMagic();
    initializeTimeMagic();
    initializeWarlockMagic();
    initializeHighMagic();
    initializeSpellsongs();
    initializeWitchcaftMagic();
    initializeSpecialMagic();
    initializeCombatStances();
    initializeConsumables();
    initializeMonsterAbilities();
    initializeCurses();
    initializeDivineMagic();
    initializeArcheryAbilities();

    // This copies ids and levels out of the registry, so it must follow every definition function;
    // a profile stored afterwards would be absent from the list.
    collectItemSpells();
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        if (!spellProfiles[id]) {
            // The load carries on and the slot stays null, so users of getSpellProfile must expect
            // null. A placeholder counts as filled.
            writeLogf(LogLevel::ERROR, "Spell is not initialized: {}", spellIDNames[id]);
        }
    }
    registerTextSources();
}

}  // namespace vorrak::ability
