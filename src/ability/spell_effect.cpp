/*
 * Builds, saves, loads and edits a single spell effect. Writing and reading must keep the same
 * field order, because the record carries no field names. Reading checks ids before they become
 * enum values and the modifier count before the list is resized. The modifier functions treat the
 * list as a small table searched from the front, so the first entry of an attribute is the one
 * that counts.
 */
#include "ability/spell_effect.h"

#include <algorithm>

#include "ability/spell_profile.h"

using vorrak::ability::SpellID;

// In the initializer turns + 1 reads the parameter, not the member: 10 requested turns are stored
// as 11.
SpellEffect::SpellEffect(SpellID::Enum id, int turns, bool cumulative, std::vector<AttributeModifier> const& modifiers)
    : spellId(id), turns(turns + 1), cumulative(cumulative), attributeModifiers(modifiers) {}

// The light value is kept twice: a light of 5 gives a LIGHT_LEVEL modifier of 5 and a lightRadius
// of 5.
SpellEffect::SpellEffect(SpellID::Enum id, int turns, uint8_t light, vorrak::graphics::Colour const& colour)
    : spellId(id), turns(turns + 1), cumulative(false),
      attributeModifiers{{AttributeID::LIGHT_LEVEL, int16_t(light)}}, lightRadius(light), lightColour(colour) {}

SpellEffect::SpellEffect(FileInputStream& stream) { deserialize(stream); }

void SpellEffect::serialize(vorrak::serialization::FileOutputStream& stream) const {
    // These fields and the count take 9 bytes and the light 4, so an effect with two modifiers
    // fills 13 + 6 = 19.
    stream.writeNumbers(uint16_t(spellId), uint32_t(turns), bool(cumulative));
    stream.writeU16(uint16_t(attributeModifiers.size()));
    for (AttributeModifier const& modifier : attributeModifiers) {
        stream.writeNumbers(uint8_t(modifier.attribute), int16_t(modifier.value));
    }
    stream.writeNumbers(uint8_t(lightRadius), uint8_t(lightColour.r), uint8_t(lightColour.g), uint8_t(lightColour.b));
}

void SpellEffect::deserialize(FileInputStream& stream) {
    uint16_t const id = stream.readU16();
    if (id >= SpellID::COUNT) stream.corrupt("effect of spell " + std::to_string(id));
    spellId = SpellID::Enum(id);
    // Written as unsigned, so the cast back restores a negative number of turns.
    turns = int32_t(stream.readU32());
    cumulative = stream.readBool();
    uint16_t const count = stream.readU16();
    // Each modifier takes 3 bytes and the light 4 more: refuse before allocating.
    if (auto left = stream.bytesLeft(); left && *left < uint64_t(count) * 3 + 4)
        stream.corrupt("effect record cut short");
    // The creature's list holds the effect itself, 13 bytes of record each.
    stream.holdMemory(sizeof(SpellEffect) + (count > 0 ? 32 + count * sizeof(AttributeModifier) : 0));
    attributeModifiers.resize(count);
    for (AttributeModifier& modifier : attributeModifiers) {
        uint8_t const attribute = stream.readU8();
        if (attribute >= AttributeID::COUNT) stream.corrupt("effect modifier of attribute " + std::to_string(attribute));
        modifier.attribute = AttributeID::Enum(attribute);
        modifier.value = stream.readI16();
    }
    lightRadius = stream.readU8();
    lightColour = stream.readColour();
}

std::string const& SpellEffect::getName() const {
    // The function returns a reference, so the empty name for a spell without a profile has to
    // outlive the call.
    static std::string const none;
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(spellId);
    return profile ? profile->getName() : none;
}

int SpellEffect::getAttributeModifier(AttributeID::Enum attribute) const {
    auto const it = std::find_if(attributeModifiers.begin(), attributeModifiers.end(),
                                 [&](AttributeModifier const& m) { return m.attribute == attribute; });
    return it == attributeModifiers.end() ? 0 : it->value;
}

void SpellEffect::setAttributeModifier(AttributeID::Enum attribute, int16_t value) {
    auto const it = std::find_if(attributeModifiers.begin(), attributeModifiers.end(),
                                 [&](AttributeModifier const& m) { return m.attribute == attribute; });
    if (it == attributeModifiers.end())
        attributeModifiers.push_back({attribute, value});
    else
        it->value = value;
}

void SpellEffect::setAttributeModifiers(std::vector<AttributeModifier> const& modifiers) {
    // A caller may pass this effect's own list, obtained from getAttributeModifiers; it is then
    // left as it is.
    if (&modifiers != &attributeModifiers) attributeModifiers = modifiers;
}
