// Creature operations whose rules are still being written. Each definition here
// goes when its rule lands in its own file.
#include "creatures/creature.h"

namespace vorrak::Creatures {

// --- Effects, damage and drawing (creature_effects.cpp, creature_damage.cpp,
//     creature_drawing.cpp; being written) ---

void Creature::playSound() {}
void Creature::takeTurn() {}
void Creature::setPosition(Position2D<short> const& p, uint16_t levelId) {
    drawPosition = {float(p.x), float(p.y)};
    GameObject::setPosition(p, levelId);
}
void Creature::render(Renderer&, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) {}
void Creature::addSpellEffect(vorrak::ability::SpellID::Enum, int, bool, std::vector<AttributeModifier> const&) {}
void Creature::addLightEffect(vorrak::ability::SpellID::Enum, int, uint8_t, vorrak::graphics::Colour const&) {}
bool Creature::removeSpellEffect(vorrak::ability::SpellID::Enum) { return false; }
bool Creature::fallAsleep(bool) { return false; }
void Creature::wakeUp() {}
void Creature::heal(int) {}
bool Creature::sneakPast(Creature&) { return false; }
void Creature::inflictDisease(int, int) {}
bool Creature::inflictBleeding(int) { return false; }
bool Creature::inflictPoison(int) { return false; }
bool Creature::inflictBlindness(int) { return false; }
void Creature::inflictParalysis(int) {}
bool Creature::countDownSpellEffect(SpellEffect&) const { return false; }
void Creature::spreadInsectSwarm() {}
float Creature::getResistance(DamageType::Enum) const { return 0; }
int Creature::takeDamage(Creature*, std::string const&, int, DamageType::Enum, bool, bool) { return 0; }
void Creature::die(std::string const&, Creature*) {}
void Creature::takeCriticalHit(Creature&, std::string const&) {}
void Creature::dropTreasure() {}
void Creature::moveTo(Position2D<short> const&) {}

}  // namespace vorrak::Creatures
