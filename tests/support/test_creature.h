// A real creature for tests: its attributes, traits, types and perks are set
// by the test, its effects are real, and it records how it is drawn.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "creatures/creature.h"
#include "items/item.h"

namespace vorrak::testing {

// A real creature whose attributes, traits and types a test sets; it records
// how it is drawn. Its effects are real effects (setEffects, addLight).
struct TestCreature : vorrak::Creatures::Creature {
    TestCreature() : Creature(GameObject::PLAYER, 0) { levelId = 1; }

    using GameObject::levelId;
    using GameObject::position;
    using GameObject::type;

    std::map<uint8_t, int16_t> attributes;
    std::map<uint8_t, uint8_t> traits;
    std::set<uint8_t> creatureTypes;
    std::vector<std::shared_ptr<Item>> equipped;
    std::vector<vorrak::graphics::Colour> drawnWith;
    std::vector<std::pair<int, int>> drawnAt;
    std::vector<TestCreature const*>* drawOrder = nullptr;  // shared by creatures drawn in one pass

    // Replaces the effects by permanent ones of these spells.
    void setEffects(std::set<uint16_t> const& spells) {
        spellEffects.clear();
        for (uint16_t spell : spells)
            spellEffects.emplace_back(vorrak::ability::SpellID::Enum(spell), 32767, false,
                                      std::vector<AttributeModifier>{});
    }
    // Sees invisible creatures through the effect VIEW_INVISIBLE.
    void setSeesInvisible(bool sees) {
        removeSpellEffectNamed(vorrak::ability::SpellID::VIEW_INVISIBLE);
        if (sees)
            spellEffects.emplace_back(vorrak::ability::SpellID::VIEW_INVISIBLE, 32767, false,
                                      std::vector<AttributeModifier>{});
    }
    // A light-giving effect.
    void addLight(uint8_t radius, vorrak::graphics::Colour colour) {
        spellEffects.emplace_back(vorrak::ability::SpellID::TORCH, 10, radius, colour);
    }

    std::pair<int, int> getMeleeDamage(std::string*) const override { return {0, 0}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    int16_t getAttribute(AttributeID::Enum attribute, std::string* = nullptr) const override {
        auto it = attributes.find(attribute);
        int value = it == attributes.end() ? 0 : it->second;
        for (auto const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
        return int16_t(value);
    }
    int16_t getBaseAttribute(AttributeID::Enum) const override { return 0; }
    void drawSprite(Renderer&, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) override {}
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum t) const override {
        return creatureTypes.count(t) != 0;
    }
    std::string const& getName() const override { return name; }
    uint8_t getTraitLevel(TraitID::Enum trait) const override {
        auto it = traits.find(trait);
        return it == traits.end() ? 0 : it->second;
    }
    uint8_t getLevel() const override { return 1; }
    std::vector<std::shared_ptr<Item>> getEquippedItems() const override { return equipped; }
    void render(Renderer&, int x, int y, int, int, vorrak::graphics::Colour const& light, uint8_t) override {
        drawnWith.push_back(light);
        drawnAt.emplace_back(x, y);
        if (drawOrder) drawOrder->push_back(this);
    }

    std::string name = "Fake";

private:
    void removeSpellEffectNamed(vorrak::ability::SpellID::Enum id) {
        std::erase_if(spellEffects, [&](SpellEffect const& e) { return e == id; });
    }
};

}  // namespace vorrak::testing
