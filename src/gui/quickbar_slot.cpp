#include "gui/quickbar_slot.h"

bool QuickBarSlot::isEmpty() const {
    if (std::holds_alternative<std::monostate>(entry)) return true;
    if (auto const* item = std::get_if<std::weak_ptr<Item>>(&entry)) return item->expired();
    return false;
}

std::shared_ptr<Item> QuickBarSlot::getItem() const {
    if (auto const* item = std::get_if<std::weak_ptr<Item>>(&entry)) return item->lock();
    return nullptr;
}

std::optional<vorrak::ability::SpellID::Enum> QuickBarSlot::getSpell() const {
    if (auto const* spell = std::get_if<vorrak::ability::SpellID::Enum>(&entry)) return *spell;
    return std::nullopt;
}

bool QuickBarSlot::operator==(QuickBarSlot const& other) const {
    if (auto spell = getSpell()) return other.getSpell() == spell;
    if (std::holds_alternative<std::weak_ptr<Item>>(entry) && std::holds_alternative<std::weak_ptr<Item>>(other.entry)) {
        return getItem() == other.getItem();
    }
    return false;
}

void QuickBarSlot::draw(Renderer&, int, int, int, int, vorrak::graphics::Colour const&) const {
    // The icons of items and spells belong to their own subsystems, which draw
    // the entry here once they exist; until then an entry has no picture.
}
