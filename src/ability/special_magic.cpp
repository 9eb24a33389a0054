// The special skills: the characters' non-magical abilities, used like spells
// but never miscast. Examining a tile and picking pockets are defined here,
// the others by the skill files (creatures, crafts, items, tiles).
#include "ability/special_skills.h"

#include <memory>

#include "ability/spell_kinds.h"
#include "ability/spell_screens.h"
#include "creatures/creature.h"

namespace vorrak::ability {

bool examineTile(Creatures::Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    SpellScreens::current().openLoreScreen(*level, tile);
    return true;
}

void SpellProfile::initializeSpecialMagic() {
    // Looking costs nothing: examining a tile leaves the turn as it was.
    auto& examine = store(std::make_unique<TileTargetSpell>(SpellID::EXAMINE_TILE, 0, SpellSchool::SPECIAL, 0, false,
                                                            std::initializer_list<TargetingBits::Enum>{TargetingBits::ALLOW_DIAGONAL},
                                                            examineTile));
    examine.turnConsuming = false;
    store(std::make_unique<CreatureTargetSpell>(
        SpellID::PICK_POCKETS, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY, AbilityDuration::NOT_APPLICABLE, 0,
        false, true, std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT},
        Creatures::CreatureType::HUMANOID,
        [](Creatures::Creature& caster, int, Creatures::Creature& target) { return pickPocket(caster, target, 0); }));
    defineCreatureSkills([](std::unique_ptr<SpellProfile> profile) { store(std::move(profile)); });
    defineCraftingSkills([](std::unique_ptr<SpellProfile> profile) { store(std::move(profile)); });
    defineItemSkills([](std::unique_ptr<SpellProfile> profile) { store(std::move(profile)); });
    defineTileSkills([](std::unique_ptr<SpellProfile> profile) { store(std::move(profile)); });
}

}  // namespace vorrak::ability
