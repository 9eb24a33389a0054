// The Arcane school (BASIC_MAGIC, ids 0 to 14): light, sight, heals, armour,
// traps, food from a weapon, identification, a charm, repairs, the recall and
// the three attacks of school_arcane_bolts.cpp. Every character can learn these
// as its spell power grows; no school trait is needed.
#include <memory>
#include <mutex>

#include "ability/school_arcane_bolts.h"
#include "ability/school_helpers.h"
#include "ability/spell_kinds.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/quest_log.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace fg = vorrak::level::tiles::fg;

using Creatures::Creature;

namespace school {
namespace {

using S = SpellID;
using D = AbilityDuration;
using TB = TargetingBits;


constexpr graphics::Colour YELLOW{255, 255, 0};

SpellProfile const& profileOf(SpellID::Enum id) { return *SpellProfile::getSpellProfile(id); }

// The spell's effect on the caster for the turns its rule gives at the power, not cumulative.
void applyOwn(SpellID::Enum id, Creature& target, int power, std::vector<AttributeModifier> const& modifiers = {}) {
    SpellProfile const& profile = profileOf(id);
    profile.applyEffect(target, profile.effectTurns(target, power), false, modifiers);
}

// The spell's icon rising from the caster's tile (not waited for).
graphics::ParticleProperties iconOn(SpellID::Enum id, Position2D<short> const& tile) {
    graphics::ParticleProperties icon = particleOn("star.png", tile);
    icon.sprite = profileOf(id).getIcon();
    icon.alpha = 150;
    icon.fadeSpeed = 4;
    return icon;
}

bool moonlight(Creature& caster, int power) {
    sound(SOUND_LIGHT_LESSER);
    drawStarEffectForSpell(caster.getPosition(), S::MOONLIGHT);
    // As many turns as the power itself, not the LONG class (its turns rule).
    SpellProfile const& profile = profileOf(S::MOONLIGHT);
    profile.applyLightEffect(caster, profile.effectTurns(caster, power), 4, graphics::Colour{132, 112, 255});
    return true;
}

bool viewInvisible(Creature& caster, int power) {
    spawn(iconOn(S::VIEW_INVISIBLE, caster.getPosition()));
    drawStarEffectForSpell(caster.getPosition(), S::VIEW_INVISIBLE);
    sound(SOUND_JINGLE);
    pause(500);
    // Works through Creature::canSeeInvisible, which looks for the effect.
    applyOwn(S::VIEW_INVISIBLE, caster, power);
    return true;
}

bool healWounds(Creature&, int power, Creature& target) {
    Creatures::drawHealEffect(target.getPosition());
    target.heal(power / 4 + roll(2, 5));
    return true;
}

bool mageArmour(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::MAGE_ARMOUR);
    sound(SOUND_DING);
    pause(500);
    int const bonus = roll(2, 4) + power / 8;
    applyOwn(S::MAGE_ARMOUR, caster, power, {AttributeModifier{AttributeID::MAGIC_ARMOUR, int16_t(bonus)}});
    caster.setArmour(caster.getArmour() + bonus);
    return true;
}

bool revealTraps(Creature& caster, int power) {
    drawStarEffect(caster.getPosition(), graphics::Colour{0, 0, 200});
    graphics::ParticleProperties icon = iconOn(S::REVEAL_TRAPS, caster.getPosition());
    icon.onUpdate = [](Particle& p) { p.setSize(p.getSize() + 0.375f); };  // widens around its centre
    spawn(icon);
    sound(SOUND_DING);
    pause(500);
    applyOwn(S::REVEAL_TRAPS, caster, power,
             {AttributeModifier{AttributeID::FIND_TRAPS, int16_t(power / 2 + 25)}});
    return true;
}

bool magicBandage(Creature& caster, int, Creature& target) {
    sound(SOUND_DING);
    drawStarEffectForSpell(caster.getPosition(), S::MAGIC_BANDAGE);
    target.heal(1);
    target.removeSpellEffect(S::STATUS_BLEEDING);
    return true;
}

bool removeTrap(Creature& caster, int, Position2D<short> const& aimed) {
    Level* level = caster.getCurrentLevel();
    Position2D<short> const tile = level ? level->wrap(aimed) : aimed;
    if (!level || !level->isInGrid(tile.x, tile.y) || !level->getTile(tile).isTrap() ||
        level->getTile(tile).state == 0) {
        showInvalidTargetMessage();  // no trap, or one not found yet
        return false;
    }
    drawStarEffect(tile, YELLOW);
    sound(SOUND_LOCK_PICK);
    pause(250);
    uint8_t const trap = level->getTile(tile).foreground;
    logKey(YELLOW, "[CHARACTER_REMOVES_TRAP]", caster.getName(), TileKind::foregroundKinds[trap].getName());
    {
        std::lock_guard frame(frameLock());
        level->getTile(tile).foreground = fg::EMPTY;
    }
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster))
        player->getQuestLog().addToCounter(QuestLog::TRAPS_DISARMED, 1);
    return true;
}

bool isPloughshareWeapon(Item const& item) {
    return item.getType() == ItemType::MELEE_WEAPON && item.getProperty(ItemProperty::CONJURED_TURNS) == 0;
}

bool swordToPloughshare(Creatures::Player& player, int power, std::shared_ptr<Item> const& weapon) {
    if (!weapon) return false;
    int const budget = 2 * (weapon->getPrice() / 4 + power);
    // The most nourishing food the budget buys; among equals each later kind
    // takes the place with even odds, and the bread stands from the start.
    ItemID chosen = ItemKind::FOOD_BREAD;
    int best = 0;
    for (ItemID food : getItemIdsOfType(ItemType::FOOD)) {
        int const value = getItemDefinition(food).getProperty(ItemProperty::NUTRITION);
        if (value < best || value > budget) continue;
        if (value == best && Creatures::uniformReal() < 0.5f) continue;
        chosen = food;
        best = value;
    }
    std::string const weaponName = weapon->getName();
    player.removeOneItem(weapon);
    auto meal = createItem(chosen, 1);
    std::string const mealName = meal->getName();
    player.pickUpItem(meal, false);
    logKey(graphics::Colour{255, 140, 0}, "[SPELL_TRANSFORMED]", player.getName(), weaponName, mealName);
    return true;
}

bool identify(Creature& caster, int) {
    drawStarEffect(caster.getPosition(), profileOf(S::IDENTIFY).getSchool().getColour());
    sound(SOUND_JINGLE);
    pause(500);
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) player->getInventory().identifyAll();
    return true;
}

// The chosen friend only has to pass the target rules: the charm is the caster's.
bool protectiveCharm(Creature& caster, int power, Creature&) {
    sound(SOUND_DING);
    drawStarEffectForSpell(caster.getPosition(), S::PROTECTIVE_CHARM);
    pause(500);
    applyOwn(S::PROTECTIVE_CHARM, caster, power, {AttributeModifier{AttributeID::AMBUSH_REDUCTION, 30}});
    return true;
}

bool isRepairable(Item const& item) {
    return item.getDurability() < item.getProperty(ItemProperty::MAX_DURABILITY) &&
           item.getProperty(ItemProperty::REPAIRABLE) != 0;
}

bool repairItem(Creatures::Player& player, int power, std::shared_ptr<Item> const& item) {
    if (!item) return false;
    graphics::ParticleProperties picture = particleOn("star.png", player.getPosition());
    picture.sprite = item->getTexture();
    picture.fadeSpeed = 6;
    spawn(picture);
    drawStarEffectForSpell(player.getPosition(), S::REPAIR_ITEM);
    sound(SOUND_METAL);
    item->setDurability(item->getDurability() + 3 * power);
    return true;
}

std::shared_ptr<Particle> portalAt(Position2D<short> const& tile, float size, float growth) {
    graphics::ParticleProperties portal = particleOn("portal.png", tile);
    portal.size = size;
    portal.growth = growth;
    portal.alpha = 150;
    portal.fadeSpeed = 4;
    return spawn(portal);
}

// Back to the entrance of the level the caster stands on. A monster that has
// walked onto the entrance steps aside, as for a hero coming down the stairs,
// and beside a hero standing there.
bool runeOfRecall(Creature& caster, int) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    sound(SOUND_JINGLE);
    waitFor(portalAt(caster.getPosition(), 1.0f, 0.3f));
    // With no room at the entrance or beside it the rune carries no one.
    if (!level->placeCreature(caster, level->getEntrance(), Level::Landing::ARRIVAL)) return true;
    logKey(YELLOW, "[CHARACTER_TELEPORTED_TO_ENTRANCE]", caster.getName());
    sound(SOUND_JINGLE);
    waitFor(portalAt(caster.getPosition(), 4.0f, -0.3f));
    return true;
}

}  // namespace
}  // namespace school

void SpellProfile::initializeArcaneMagic() {
    using namespace school;
    auto const basic = SpellSchool::BASIC_MAGIC;
    auto const anyCreature = Creatures::CreatureType::NONE;
    // The creature spells aim at any creature type; targeting: 0 in line, 2 adjacent.
    store(std::make_unique<CasterTargetSpell>(S::MOONLIGHT, 1, basic, D::LONG, 2, false, moonlight)).turnsRule = powerAsTurns;
    store(std::make_unique<CasterTargetSpell>(S::MAGE_ARMOUR, 2, basic, D::MEDIUM, 4, false, mageArmour));
    store(std::make_unique<CreatureTargetSpell>(S::HEAL_WOUNDS, 3, basic, SpellTargetType::FRIENDLY,
                                                D::NOT_APPLICABLE, 4, true, false,
                                                std::initializer_list<TargetingBits::Enum>{TB::STRAIGHT_LINE}, anyCreature, healWounds));
    store(std::make_unique<CasterTargetSpell>(S::VIEW_INVISIBLE, 4, basic, D::LONG, 3, false, viewInvisible));
    store(std::make_unique<CasterTargetSpell>(S::REVEAL_TRAPS, 5, basic, D::FLEETING, 4, false, revealTraps));
    store(std::make_unique<CreatureTargetSpell>(S::ARCANE_BOLT, 6, basic, SpellTargetType::ENEMY, D::NOT_APPLICABLE,
                                                3, false, false, std::initializer_list<TB::Enum>{}, anyCreature,
                                                castArcaneBolt));
    store(std::make_unique<CreatureTargetSpell>(S::MAGIC_BANDAGE, 6, basic, SpellTargetType::FRIENDLY,
                                                D::NOT_APPLICABLE, 2, false, false,
                                                std::initializer_list<TargetingBits::Enum>{TB::ADJACENT}, anyCreature, magicBandage));
    store(std::make_unique<TileTargetSpell>(S::REMOVE_TRAP, 8, basic, 5, false,
                                            std::initializer_list<TargetingBits::Enum>{TB::STRAIGHT_LINE}, removeTrap));
    store(std::make_unique<ItemTargetSpell>(S::SWORD_TO_PLOUGHSHARE, 9, basic, 16, false, isPloughshareWeapon,
                                            swordToPloughshare));
    store(std::make_unique<CasterTargetSpell>(S::ARCANE_STORM, 10, basic, D::NOT_APPLICABLE, 8, false,
                                              castArcaneStorm));
    store(std::make_unique<CasterTargetSpell>(S::IDENTIFY, 11, basic, D::NOT_APPLICABLE, 10, false, identify));
    store(std::make_unique<CreatureTargetSpell>(S::PROTECTIVE_CHARM, 12, basic, SpellTargetType::FRIENDLY, D::LONG,
                                                5, false, false, std::initializer_list<TargetingBits::Enum>{TB::STRAIGHT_LINE},
                                                anyCreature, protectiveCharm));
    store(std::make_unique<ItemTargetSpell>(S::REPAIR_ITEM, 13, basic, 2, true, isRepairable, repairItem));
    store(std::make_unique<CasterTargetSpell>(S::RUNE_OF_RECALL, 14, basic, D::NOT_APPLICABLE, 10, true,
                                              runeOfRecall));
    store(std::make_unique<CasterTargetSpell>(S::PRISMATIC_SPRAY, 15, basic, D::NOT_APPLICABLE, 12, false,
                                              castPrismaticSpray));
}

}  // namespace vorrak::ability
