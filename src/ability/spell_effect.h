// One active effect on one creature (a buff, a status, a curse, a toggled skill
// or a carried light) and the attribute changes it brings. Creatures keep their
// effects by value in the order they were added; the rules for adding,
// lengthening and counting down belong to the creature (creatures/creature.h).
//
// Record, little-endian, 13 + 3 n bytes: spell id u16, turns i32, cumulative
// byte, n u16, n x (attribute u8, value i16), light radius u8, colour r g b.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "game/serialization.h"
#include "graphics/colour.h"

// An amount added to a creature's effective value of one attribute while the
// effect that carries it lasts.
struct AttributeModifier {
    AttributeID::Enum attribute = AttributeID::ATTACK;
    int16_t value = 0;

    bool operator==(AttributeModifier const&) const = default;
};

class SpellEffect : public vorrak::serialization::Serializable {
public:
    // Requested turns 32767 mean permanent: stored as 32768, the first countdown
    // brings it to 32767, which is never counted down again.
    static constexpr int PERMANENT = 32767;

    // The constructors store one turn more than asked, so that an effect lasts
    // the full number of turns after the turn it was applied in.
    SpellEffect(vorrak::ability::SpellID::Enum id, int turns, bool cumulative,
                std::vector<AttributeModifier> const& modifiers);
    // A carried light: not cumulative, one modifier LIGHT_LEVEL = light.
    SpellEffect(vorrak::ability::SpellID::Enum id, int turns, uint8_t light, vorrak::graphics::Colour const& colour);
    // Read from a record (hostile: the spell id and every attribute id are checked).
    explicit SpellEffect(FileInputStream& stream);

    SpellEffect(SpellEffect const&) = default;
    SpellEffect(SpellEffect&&) noexcept = default;
    SpellEffect& operator=(SpellEffect const&) = default;
    SpellEffect& operator=(SpellEffect&&) noexcept = default;
    ~SpellEffect() override = default;

    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    // Reads the record into this effect; the stored turns are used as they are.
    // An id past the spell table or an attribute past the attribute table makes
    // the record corrupt (CorruptFileError), as does a count the bytes left cannot hold.
    void deserialize(FileInputStream& stream) override;

    vorrak::ability::SpellID::Enum getSpellID() const { return spellId; }
    int getDuration() const { return turns; }
    // Stores the value as given (no extra turn).
    void setDuration(int value) { turns = value; }
    bool isCumulative() const { return cumulative; }
    // The translated name of the effect's spell.
    std::string const& getName() const;
    bool operator==(vorrak::ability::SpellID::Enum id) const { return spellId == id; }

    // The value of the first modifier of that attribute; 0 without one.
    int getAttributeModifier(AttributeID::Enum attribute) const;
    // Sets the first modifier of that attribute, or appends one.
    void setAttributeModifier(AttributeID::Enum attribute, int16_t value);
    void setAttributeModifiers(std::vector<AttributeModifier> const& modifiers);
    std::vector<AttributeModifier> const& getAttributeModifiers() const { return attributeModifiers; }

    uint8_t getLightRadius() const { return lightRadius; }
    vorrak::graphics::Colour const& getLightColour() const { return lightColour; }

private:
    vorrak::ability::SpellID::Enum spellId = vorrak::ability::SpellID::Enum(0);
    int32_t turns = 0;
    bool cumulative = false;
    std::vector<AttributeModifier> attributeModifiers;
    uint8_t lightRadius = 0;
    vorrak::graphics::Colour lightColour{255, 255, 255};
};
