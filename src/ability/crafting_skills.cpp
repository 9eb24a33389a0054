// The skills that open a crafting dialog: mixing potions, branding a weapon
// with a gem, buying a monster's peace and writing scrolls. The effects only
// open the dialog; what is made, spent or agreed is the dialog's.
#include <memory>

#include "ability/special_skills.h"
#include "ability/spell_kinds.h"
#include "ability/spell_screens.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "items/item.h"
#include "items/item_ids.h"

namespace vorrak::ability {

namespace {

bool mixPotions(Creatures::Player& player, int, std::shared_ptr<Item> const& potion) {
    SpellScreens::current().mixPotions(player, potion);
    return true;
}

bool enchantWeapon(Creatures::Player& player, int, std::shared_ptr<Item> const& gem) {
    SpellScreens::current().enchantWeapon(player, gem);
    return true;
}

// Only a hero talks, and only a monster listens; anyone else is told the
// target will not do and spends nothing.
bool diplomacy(Creatures::Creature& caster, int, Creatures::Creature& target) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    auto* monster = dynamic_cast<Creatures::Monster*>(&target);
    if (!player || !monster) {
        showInvalidTargetMessage();
        return false;
    }
    SpellScreens::current().talkTo(*player, *monster);
    return true;
}

bool scribeScroll(Creatures::Creature& caster, int) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!player) {
        showInvalidTargetMessage();
        return false;
    }
    SpellScreens::current().scribeScroll(*player);
    return true;
}

}  // namespace

void defineCraftingSkills(ProfileStore const& store) {
    auto scribe = std::make_unique<CasterTargetSpell>(SpellID::SCRIBE_SCROLL, 0, SpellSchool::SPECIAL,
                                                      AbilityDuration::NOT_APPLICABLE, 0, false, scribeScroll);
    scribe->turnConsuming = false;
    store(std::move(scribe));

    store(std::make_unique<ItemTargetSpell>(SpellID::MIX_POTIONS, 0, SpellSchool::SPECIAL, 0, false,
                                            ItemFilter([](Item const& item) { return item.getId() == ItemKind::POTION; }),
                                            mixPotions));

    // Talking costs no turn; whether it buys peace is the dialog's.
    auto talk = std::make_unique<CreatureTargetSpell>(
        SpellID::DIPLOMACY, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY, AbilityDuration::PERMANENT, 0, false, true,
        std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT},
        Creatures::CreatureType::NONE, diplomacy);
    talk->turnConsuming = false;
    store(std::move(talk));

    // The dialog ends the turn when the weapon is branded, not the choice of the gem.
    auto enchant = std::make_unique<ItemTargetSpell>(
        SpellID::ENCHANT_WEAPON, 0, SpellSchool::SPECIAL, 0, false,
        ItemFilter([](Item const& item) { return item.getType() == ItemType::GEM; }), enchantWeapon);
    enchant->turnConsuming = false;
    store(std::move(enchant));
}

}  // namespace vorrak::ability
