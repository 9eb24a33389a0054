// The Divine school (DIVINE_MAGIC, ids 302 to 309): the six blessings that the
// god traits grant and the two mystic abilities. None costs mana or needs a
// crystal; every one but the mystic attack can be used once on each level.
// The blessings last level / 2 + 30 turns, whatever their duration class says.
#include <memory>

#include "ability/school_helpers.h"
#include "ability/spell_kinds.h"
#include "creatures/playable_character.h"
#include "creatures/player.h"
#include "engine/sound_ids.h"

namespace vorrak::ability {

using Creatures::Creature;

namespace school {
namespace {

using S = SpellID;
using D = AbilityDuration;
using A = AttributeID;

constexpr graphics::Colour DIVINE_CYAN{0, 255, 255};

// The lasting blessings last by the caster's level, whatever the power.
int blessingTurns(Creature const& caster, int) { return caster.getLevel() / 2 + 30; }

// The lasting blessings: a sparkle, the god's sound, then the bonus.
CasterEffect lastingBlessing(SpellID::Enum id, SoundID godSound,
                             std::function<std::vector<AttributeModifier>(Creature const&)> modifiers) {
    return [id, godSound, modifiers = std::move(modifiers)](Creature& caster, int power) {
        drawStarEffect(caster.getPosition(), DIVINE_CYAN);
        sound(godSound);
        pause(500);
        SpellProfile const& profile = own(id);
        profile.applyEffect(caster, profile.effectTurns(caster, power), false, modifiers(caster));
        return true;
    };
}

std::vector<AttributeModifier> warBonus(Creature const& caster) {
    int16_t const damage = int16_t(caster.getLevel() / 5 + 5);
    return {AttributeModifier{A::ATTACK, 25}, AttributeModifier{A::MELEE_DAMAGE_BONUS, damage},
            AttributeModifier{A::RANGED_DAMAGE_BONUS, damage}};
}

bool blessingOfHealth(Creature& caster, int) {
    logKey(graphics::Colour{255, 255, 255}, "[CHARACTER_RESTORE_ALL_LIFE]", caster.getName());
    Creatures::drawHealEffect(caster.getPosition());
    pause(250);
    caster.setHitPoints(caster.getAttribute(A::MAX_HEALTH));
    return true;
}

bool blessingOfMagic(Creature& caster, int) {
    // Counts as used (and spends the level's use) without touching a caster who has no magic.
    if (caster.getTraitLevel(TraitID::NO_MAGIC) != 0) return true;
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) player->setMana(player->getAttribute(A::MAX_MANA));
    drawStarEffect(caster.getPosition(), graphics::Colour{100, 100, 255});
    sound(SOUND_HARP);
    logKey(graphics::Colour{32, 32, 255}, "[CHARACTER_RESTORE_ALL_MANA]", caster.getName());
    pause(500);
    return true;
}

// A blow that costs its user 2 hit points, never stopped by counterspell or resistance.
bool mysticAttack(Creature& caster, int, Creature& target) {
    std::string const& name = Creatures::spellName(S::MYSTIC_ATTACK);
    caster.takeDamage(&caster, name, 2, DamageType::TRUE, false, false);
    waitFor(Creatures::spawnProjectile(caster, target.getPosition(), "mystic_bolt.png", SOUND_EXORCISM, true));
    int const level = caster.getLevel();
    target.takeDamage(&caster, name, roll(level + 3, 2 * (level + 3)), DamageType::TRUE, false, false);
    return true;
}

bool mysticPower(Creature& caster, int) {
    auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster);
    if (!character) return false;
    drawStarEffect(caster.getPosition(), DIVINE_CYAN);
    sound(SOUND_CHAOS);
    pause(500);
    character->swapHealthAndMana();
    return true;
}

}  // namespace
}  // namespace school

void SpellProfile::initializeDivineMagic() {
    using namespace school;
    auto blessing = [](SpellID::Enum id, AbilityDuration::Enum duration, CasterEffect effect) {
        store(std::make_unique<CasterTargetSpell>(id, 0, SpellSchool::DIVINE_MAGIC,
                                                  duration, 0, false, std::move(effect)))
            .oncePerLevel = true;
    };
    blessing(S::BLESSING_OF_HEALTH, D::NOT_APPLICABLE, blessingOfHealth);
    blessing(S::BLESSING_OF_WAR, D::SPECIAL, lastingBlessing(S::BLESSING_OF_WAR, SOUND_EXORCISM, warBonus));
    blessing(S::BLESSING_OF_WEALTH, D::SPECIAL, lastingBlessing(S::BLESSING_OF_WEALTH, SOUND_BUY, [](Creature const&) {
                 return std::vector<AttributeModifier>{AttributeModifier{A::GOLD_FIND, 100}};
             }));
    blessing(S::BLESSING_OF_SECRETS, D::SPECIAL,
             lastingBlessing(S::BLESSING_OF_SECRETS, SOUND_PAGE_FLIP, [](Creature const&) {
                 return std::vector<AttributeModifier>{AttributeModifier{A::FIND_SECRETS, 50},
                                                       AttributeModifier{A::FIND_TRAPS, 50}};
             }));
    blessing(S::BLESSING_OF_MAGIC, D::NOT_APPLICABLE, blessingOfMagic);
    // Works through Player::hasPerk, which counts every perk as held while it lasts.
    blessing(S::BLESSING_OF_WISDOM, D::SPECIAL, lastingBlessing(S::BLESSING_OF_WISDOM, SOUND_HARP, [](Creature const&) {
                 return std::vector<AttributeModifier>{};
             }));
    store(std::make_unique<CreatureTargetSpell>(S::MYSTIC_ATTACK, 0, SpellSchool::DIVINE_MAGIC, SpellTargetType::ENEMY,
                                                D::NOT_APPLICABLE, 0, false, true,
                                                std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE},
                                                Creatures::CreatureType::NONE, mysticAttack));
    // PERMANENT is only the class shown; the swap adds no effect.
    blessing(S::MYSTIC_POWER, D::PERMANENT, mysticPower);
    for (SpellID::Enum id : {S::BLESSING_OF_WAR, S::BLESSING_OF_WEALTH, S::BLESSING_OF_SECRETS, S::BLESSING_OF_WISDOM})
        spellProfiles[id]->turnsRule = blessingTurns;
}

}  // namespace vorrak::ability
