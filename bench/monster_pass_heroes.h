// The heroes that monster passes are run among, outside a running game (the
// monster benchmarks, the level hash tool): sturdy stand-ins of the players
// (30,000 hit points, armour 12, 30% dodge, level 10) and the seam that names
// them to the monsters.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/creature.h"
#include "creatures/running_game_seam.h"

namespace vorrak::bench {

struct MonsterPassHero : vorrak::Creatures::Creature {
    // withEffects: whether the spell effects the monsters put on the hero
    // change its attributes (the level hashes were taken without).
    explicit MonsterPassHero(bool withEffects = true) : Creature(GameObject::PLAYER, 0), withEffects(withEffects) {}
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {1, 4}; }
    int16_t getAttribute(AttributeID::Enum attribute, std::string* = nullptr) const override {
        int value = getBaseAttribute(attribute);
        if (withEffects) {
            for (auto const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
        }
        return int16_t(value);
    }
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override {
        switch (attribute) {
            case AttributeID::MAX_HEALTH: return 30000;
            case AttributeID::ARMOUR: return 12;
            case AttributeID::DODGE_CHANCE: return 30;
            default: return 0;
        }
    }
    void drawSprite(Renderer&, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) override {}
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum type) const override {
        return type == vorrak::Creatures::CreatureType::HUMANOID;
    }
    std::string const& getName() const override { return name; }
    uint8_t getTraitLevel(TraitID::Enum) const override { return 0; }
    uint8_t getLevel() const override { return 10; }
    std::string name = "Hero";
    bool withEffects;
};

struct MonsterPassHeroes : vorrak::Creatures::RunningGameSeam {
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override { return list; }
    std::optional<vorrak::ability::SpellID::Enum> getActiveSpellsong() const override { return std::nullopt; }
    void setActiveSpellsong(std::optional<vorrak::ability::SpellID::Enum>) override {}
    void triggerHint(uint8_t) override {}
    void triggerHintAbout(uint8_t, vorrak::Creatures::Creature const&) override {}
    void showDeathScreen(vorrak::Creatures::Creature&) override {}
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> list;
};

}  // namespace vorrak::bench
