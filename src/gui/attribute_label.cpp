#include "gui/attribute_label.h"

#include <cmath>

#include <fmt/format.h>

#include "creatures/attribute_table.h"
#include "creatures/creature.h"
#include "creatures/damage_type.h"
#include "engine/resource_manager.h"

namespace {

// The damage type of each resistance attribute, FIRE_RESISTANCE to MAGIC_RESISTANCE.
constexpr DamageType::Enum resistanceTypes[] = {DamageType::FIRE, DamageType::COLD, DamageType::POISON,
                                                DamageType::LIGHTNING, DamageType::PHYSICAL, DamageType::MAGIC};
constexpr uint8_t firstResistance = 19;

}  // namespace

AttributeLabel::AttributeLabel(uint8_t id, vorrak::Creatures::Creature* shown, FontSize size)
    : attribute(&attributeDefinitions.at(id)), creature(shown), fontSize(size), nameColour(attribute->getColour()) {
    int const height = gameRenderer ? gameRenderer->getFontHeight(fontSize) : 32;
    setSize(200.0f, static_cast<float>(height));
    refresh();
}

void AttributeLabel::refresh() {
    if (!creature) return;
    auto const id = static_cast<AttributeID::Enum>(attribute->id);
    std::string breakdown;
    int16_t const value = creature->getAttribute(id, &breakdown);
    std::string const text = attribute->formatValue(value);
    if (id >= firstResistance && id < firstResistance + std::size(resistanceTypes)) {
        float const resistance = creature->getResistance(resistanceTypes[id - firstResistance]);
        breakdown += fmt::format("\n{}: {}%", ResourceManager::getString(StringID("[DAMAGE_REDUCTION]")),
                                 static_cast<long>(std::lround(resistance)));
    }
    {
        std::lock_guard lock(textMutex);
        valueText = text;
    }
    setTooltipText(attribute->getDescription() + "\n\n" + breakdown);
}

void AttributeLabel::setColour(vorrak::graphics::Colour const& colour) {
    std::lock_guard lock(textMutex);
    nameColour = colour;
}

std::string AttributeLabel::getValueText() const {
    std::lock_guard lock(textMutex);
    return valueText;
}

vorrak::graphics::Colour AttributeLabel::getValueColour() const {
    std::lock_guard lock(textMutex);
    return valueColour;
}

void AttributeLabel::draw(Renderer& renderer) {
    std::string text;
    vorrak::graphics::Colour name;
    vorrak::graphics::Colour value;
    {
        std::lock_guard lock(textMutex);
        text = valueText;
        name = nameColour;
        value = valueColour;
    }
    int nameX = bounds.x;
    if (attribute->icon) {
        renderer.drawTexture(attribute->icon, float(bounds.x), float(bounds.y), float(bounds.h), float(bounds.h), name,
                             255, 0.0f);
        nameX = bounds.x + bounds.h + 16;
    }
    renderer.drawText(attribute->getName(), nameX, bounds.y, fontSize, name, 255, 0);
    renderer.drawText(text, bounds.x + bounds.w - 32, bounds.y, fontSize, value, 255, 0);
}

namespace vorrak::GUI {

DamageRangeLabel::DamageRangeLabel(bool isMelee, vorrak::Creatures::Creature* shown, FontSize size)
    : melee(isMelee),
      caption(ResourceManager::getString(StringID(isMelee ? "[MELEE_DAMAGE]" : "[RANGED_DAMAGE]"))),
      creature(shown),
      fontSize(size) {}

std::string DamageRangeLabel::getRangeText() const {
    if (!creature) return {};
    auto const [low, high] = melee ? creature->getMeleeDamage(nullptr) : creature->getRangedDamage(nullptr);
    return fmt::format("{}-{}", low, high);
}

bool DamageRangeLabel::handleMouseMotion(int x, int y) {
    if (!contains(x, y) || !creature) return false;
    std::string text = fmt::format("--{}--\n", caption);
    if (melee) creature->getMeleeDamage(&text);
    else creature->getRangedDamage(&text);
    setTooltipText(text);
    return false;
}

void DamageRangeLabel::draw(Renderer& renderer) {
    vorrak::graphics::Colour const white{255, 255, 255};
    renderer.drawText(caption, bounds.x, bounds.y, fontSize, white, 255, 0);
    renderer.drawText(getRangeText(), bounds.x + bounds.w - 32, bounds.y, fontSize, white, 255, 0);
}

}  // namespace vorrak::GUI
