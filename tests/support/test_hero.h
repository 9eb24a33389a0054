// A playable character for tests that need a hero without the game's player:
// fixed hit points, energy and attributes, a name the test gives, one point of
// melee damage and nothing equipped. Tests derive from it for what they record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "creatures/playable_character.h"
#include "items/item.h"

namespace vorrak::testing {

struct TestHero : vorrak::Creatures::PlayableCharacter {
    // A hero (kind 2), or a summoned creature or form (kind 3).
    explicit TestHero(std::string name = "Hero", uint8_t kind = GameObject::PLAYER)
        : PlayableCharacter(kind), name(std::move(name)) {
        hitPoints = 20;
        energy = 10;
        baseAttributes.fill(10);
    }
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 1}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return 1; }
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }

    std::string name;
};

}  // namespace vorrak::testing
