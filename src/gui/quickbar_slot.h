// One quick-bar entry, or the object dragged with the pointer: empty, an item
// held weakly, or a spell. A value type, empty by default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "ability/spell_id.h"
#include "graphics/colour.h"

class Item;
class Renderer;

namespace vorrak::Creatures {
class PlayableCharacter;
}

class QuickBarSlot {
public:
    QuickBarSlot() = default;

    void setItem(std::shared_ptr<Item> const& item) { entry = std::weak_ptr<Item>(item); }
    void setSpell(vorrak::ability::SpellID::Enum spell) { entry = spell; }
    void clear() { entry = std::monostate{}; }

    // Also true for an item entry whose item no longer exists.
    bool isEmpty() const;
    std::shared_ptr<Item> getItem() const;
    std::optional<vorrak::ability::SpellID::Enum> getSpell() const;

    // Same spell, or the same item object (two expired items are equal); an
    // empty entry equals nothing.
    bool operator==(QuickBarSlot const& other) const;

    // Draws the entry's icon into the rectangle.
    // Uses the entry for that character: a backpack item is used, a spell prepared.
    void activate(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& character);
    void draw(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& tint) const;

private:
    std::variant<std::monostate, std::weak_ptr<Item>, vorrak::ability::SpellID::Enum> entry;
};
