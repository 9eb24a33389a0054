// The special attacks of monsters: webs, curses, the death gaze, petrification,
// sending a hero back to the entrance, summoning, draining mana, dispelling,
// charging and the three breaths. A monster's turn picks one and aims it
// through the ordinary kind operations, with the monster as caster.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ability/skill_screens.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/monster_id.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace fg = vorrak::level::tiles::fg;

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {

constexpr graphics::Colour MONSTER_ABILITIES_BLACK{0, 0, 0};
constexpr uint32_t WATER_OR_LAVA = TileFlag::WATER | TileFlag::LAVA;

// A uniform draw from low to high, or low when the range is empty.
int monsterAbilitiesRollBetween(int low, int high) { return low < high ? Creatures::rollRange(low, high) : low; }

void log(graphics::Colour const& colour, std::string const& text) { Creatures::logMessage(text, colour); }

void monsterAbilitiesPause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// --- The abilities ---

bool web(Creature& caster, int, Creature& target) {
    // Webs the tile the target stands on. All refusals come before the projectile flies, so a
    // false return has shown and changed nothing.
    Level* level = target.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const at = target.getPosition();
    Tile const& tile = level->getTile(at);
    if (tile.foreground != fg::EMPTY || tile.hasFlag(WATER_OR_LAVA)) return false;
    // Waits until the projectile has landed; otherwise the web would lie on the tile while it is
    // still in the air.
    presentation().waitForParticle(Creatures::spawnProjectile(caster, at, "web.png", SOUND_EVASION));
    // Taken only now, after the wait, and held just for the change of the tile. The other
    // abilities here follow the same order: waits and pauses first, then the lock.
    std::lock_guard frame(frameLock());
    level->getTile(at).foreground = fg::WEB;
    return true;
}

// Only a PlayableCharacter can carry a random curse; any other target is refused before anything
// is drawn or heard.
bool curse(Creature& caster, int power, Creature& target) {
    auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&target);
    if (!character) return false;
    drawStarEffect(caster.getPosition(), colours::RED);
    drawStarEffect(target.getPosition(), MONSTER_ABILITIES_BLACK);
    presentation().playSound(SOUND_DARKNESS);
    monsterAbilitiesPause(1000);
    SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::CURSE);
    // The length comes from the stored CURSE entry, which is MEDIUM in the table below. Without a
    // profile it is power / 2 + 4, so 9 for a power of 10.
    character->receiveRandomCurse(profile ? profile->calculateDuration(power) : power / 2 + 4);
    return true;
}

// Splits by target. A player is handed to the skill screen and the effect ends there; any other
// creature dies without a roll or a resistance check.
bool deathGaze(Creature& caster, int, Creature& target) {
    if (target.getType() == GameObject::PLAYER) {
        // The screen decides the hero's fate; the gaze itself harms nobody.
        requestSkillScreen({SkillScreenRequest::Kind::DEATH_GAZE, caster.getSharedPtr(), target.getSharedPtr(),
                            SpellID::DEATH_GAZE});
        return true;
    }
    presentation().playSound(SOUND_WITHER);
    graphics::ParticleProperties gaze;
    SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::DEATH_GAZE);
    // The gaze shows the ability's own icon; with no profile the sprite stays null.
    gaze.sprite = profile ? profile->getIcon() : nullptr;
    gaze.position = Position2D<float>{float(target.getX()), float(target.getY())};
    gaze.alpha = 255;
    gaze.fadeSpeed = 8;
    gaze.size = 1.0f;
    // The death waits for the particle to finish, so the victim is still standing while the gaze
    // is shown on it.
    presentation().waitForParticle(presentation().spawnParticle(gaze));
    target.die(Creatures::spellName(SpellID::DEATH_GAZE), &caster);
    return true;
}

// Three outcomes after the dust cloud: a protected target is unharmed, one already turned to stone
// is cracked for damage, and any other rolls to resist. The attempt reports true in each case.
bool petrify(Creature& caster, int power, Creature& target) {
    spawnBreathAttack(caster.getPosition(), target.getPosition(), "cloud_dust.png", SOUND_SAND);
    if (target.hasSpellEffect(SpellID::PROTECTION_FROM_PETRIFICTATION)) {
        log(colours::WHITE, formatTranslated("[CREATURE_IMMUNE_TO_PETRIFICATION]", target.getName()));
        presentation().playSound(SOUND_ABSORB);
    } else if (target.hasSpellEffect(SpellID::PETRIFY)) {
        // A power of 20 gives 4 to 8. Stone is hit with TRUE damage rather than a physical blow,
        // and its PETRIFY effect is not renewed here.
        int const amount = monsterAbilitiesRollBetween(power / 10 + 2, power / 5 + 4);
        target.takeDamage(&caster, Creatures::spellName(SpellID::PETRIFY), amount, DamageType::TRUE, false, false);
        presentation().playSound(SOUND_CRACKING);
    } else {
        int const luck = target.getAttribute(AttributeID::LUCK);
        // Half the luck, held at 90 from a luck of 180 on, so luck alone leaves at least a 10 in
        // 100 chance of turning to stone. A luck of 100 resists 50 rolls in 100.
        int resistance = luck > 179 ? 90 : luck / 2;
        // Added after the limit of 90, so the perk can make a target immune: a luck of 140 gives
        // 70 + 30 = 100, and no roll of 1 to 100 is higher.
        if (target.hasPerk(PerkID::MYTHS_OF_THE_MEDUSA)) resistance += 30;
        if (Creatures::rollRange(1, 100) > resistance) {
            presentation().playSound(SOUND_EARTH);
            // Two to five turns. The stone body resists more, lightning above all, while the -500
            // on dodge and block outweighs any ordinary bonus, so that it hardly evades a blow.
            target.addSpellEffect(SpellID::PETRIFY, Creatures::rollRange(2, 5), true,
                                  {AttributeModifier{AttributeID::PHYSICAL_RESISTANCE, 50},
                                   AttributeModifier{AttributeID::LIGHTNING_RESISTANCE, 100},
                                   AttributeModifier{AttributeID::DODGE_CHANCE, -500},
                                   AttributeModifier{AttributeID::BLOCK_CHANCE, -500}});
        } else {
            presentation().playSound(SOUND_EVASION);
            showResistEffectMessage(target, SpellID::PETRIFY);
        }
    }
    return true;
}

// Sends the target to the entrance of the caster's level. A TELEPORT_SHIELD stops it with a
// message and no effects, and still counts as a completed attempt.
bool teleportToEntrance(Creature& caster, int, Creature& target) {
    if (target.hasSpellEffect(SpellID::TELEPORT_SHIELD)) {
        log(colours::BLUE, formatTranslated("[CREATURE_PROTECTED_FROM_TELEPORT]", target.getName()));
        return true;
    }
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    drawStarEffect(target.getPosition(), colours::BLUE);
    presentation().playSound(SOUND_DARKNESS);
    monsterAbilitiesPause(1000);
    {
        // The lock covers the placing alone: the pause above runs without it, and the block closes
        // before the message is logged. When no room is found, the function leaves without that
        // message.
        std::lock_guard frame(frameLock());
        // A monster on the entrance steps aside, as for a hero coming down the
        // stairs; whoever is sent there never lands on a hero standing on it,
        // but on the nearest free floor; with no room the target stays where
        // it is.
        if (!level->placeCreature(target, level->getEntrance(), Level::Landing::ARRIVAL)) return true;
    }
    log(colours::BLUE, formatTranslated("[CHARACTER_TELEPORTED_TO_ENTRANCE]", target.getName()));
    return true;
}

// Calls one monster onto the chosen tile. The show comes first and the tile is checked after it,
// so a failed summons looks the same up to that point and also returns true.
bool summonMonster(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    // The tile may lie beyond the edge of the level; everything below uses the wrapped position.
    Position2D<short> const at = level->wrap(tile);
    drawStarEffect(caster.getPosition(), colours::GREEN);
    presentation().playSound(SOUND_CHAOS);
    monsterAbilitiesPause(200);
    graphics::ParticleProperties swirl;
    graphics::loadParticleTexture(swirl, "summon_monster.png");
    swirl.position = Position2D<float>{float(at.x), float(at.y)};
    swirl.alpha = 255;
    swirl.fadeSpeed = 6;
    // The swirl begins almost as a point and grows while it turns and fades.
    swirl.size = 0.05f;
    swirl.growth = 0.02f;
    swirl.rotationSpeed = 32.0f;
    presentation().waitForParticle(presentation().spawnParticle(swirl));
    // A cell holds one creature: a summons onto a wall or a taken tile calls nobody.
    if (level->getTile(at).isBlocking() || !level->isUnoccupied(at.x, at.y)) return true;
    // Drawn from the land monsters with the caster's level, so the summoner's level has a say in
    // what appears.
    auto const id = Creatures::randomMonsterId(0, caster.getLevel(), Creatures::MonsterList::LAND);
    std::lock_guard frame(frameLock());
    level->spawnMonster(at.x, at.y, id, false);
    return true;
}

// Takes mana from a character and gives none of it to the caster. A target without mana is refused
// before any sound or star.
bool drainMana(Creature& caster, int power, Creature& target) {
    auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&target);
    if (!character || character->getMana() <= 0) return false;
    presentation().playSound(SOUND_DARKNESS);
    drawStarEffect(caster.getPosition(), colours::YELLOW);
    drawStarEffect(target.getPosition(), colours::BLUE);
    // Below a power of 5 the loss is a flat 2, since power / 5 would leave nothing to roll. A
    // power of 20 takes 2 to 6.
    int const amount = power < 5 ? 2 : 2 + Creatures::rollRange(0, power / 5);
    character->spendMana(amount);
    return true;
}

bool dispel(Creature& caster, int, Creature& target) {
    presentation().playSound(SOUND_JINGLE);
    drawStarEffect(caster.getPosition(), colours::YELLOW);
    drawStarEffect(target.getPosition(), colours::YELLOW);
    // The ids are gathered first and lifted in a second loop, because removing an effect while
    // walking the target's own list would disturb the walk.
    std::vector<SpellID::Enum> lifted;
    for (SpellEffect const& effect : target.getSpellEffects()) {
        // Cumulative effects stay, and so do those whose duration has reached PERMANENT. Helpful
        // and harmful effects are treated alike.
        if (!effect.isCumulative() && effect.getDuration() <= SpellEffect::PERMANENT - 1) {
            lifted.push_back(effect.getSpellID());
        }
    }
    for (SpellID::Enum id : lifted) target.removeSpellEffect(id);
    log(colours::BLUE, formatTranslated("[CREATURE_DISPELLED]", target.getName(), caster.getName()));
    return true;
}

// Moves the caster to the tile just before the target and strikes at once. All refusals come
// before the message and the move, so they leave the caster where it was.
bool charge(Creature& caster, int, Creature& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const from = caster.getPosition(), to = target.getPosition();
    int const dx = wrappedAxisDistance(level, from.x, to.x), dy = wrappedAxisDistance(level, from.y, to.y);
    // A target one step away along an axis leaves no run-up and is refused.
    if (dx + dy <= 1) return false;
    int const sx = (to.x > from.x) - (to.x < from.x), sy = (to.y > from.y) - (to.y < from.y);
    // One step back from the target towards the caster. From (2,5) to (6,5) the signs are 1 and 0,
    // so the caster lands on (5,5); from (2,2) to (5,5) it lands on (4,4).
    Position2D<short> const destination = level->wrap(Position2D<short>{short(to.x - sx), short(to.y - sy)});
    if (!level->isUnoccupied(destination.x, destination.y)) return false;
    log(colours::GREY, formatTranslated("[CREATURE_CHARGES]", caster.getName(), target.getName()));
    presentation().playSound(SOUND_CHARGE);
    caster.moveTo(destination);
    // The caster has already moved when the stance is checked, so the target can strike it from
    // beside. That blow replaces the caster's own attack, and the function returns false.
    if (target.getCombatStance() == CombatStance::DEFENSIVE_STANCE) {
        target.meleeAttack(caster, true, false);
        return false;
    }
    caster.meleeAttack(target, false, false);
    return true;
}

// The three breaths: a blocking effect, the cloud, and the damage of its type.
CreatureEffect breath(SpellID::Enum id, std::optional<SpellID::Enum> blockedBy, char const* sprite, SoundID sound,
                      DamageType::Enum type) {
    // The sprite is captured as a bare pointer and must live as long as the table; the callers
    // pass string literals.
    return [=](Creature& caster, int, Creature& target) {
        // With nullopt there is no blocking effect, as for POISON_BREATH. A blocked breath shows
        // neither cloud nor damage but still returns true.
        if (blockedBy && target.hasSpellEffect(*blockedBy)) {
            showResistMagicMessage(target);
            return true;
        }
        spawnBreathAttack(caster.getPosition(), target.getPosition(), sprite, sound);
        // The strength comes from the monster's ranged damage with no weapon passed; the power is
        // not used.
        auto const [low, high] = caster.getRangedDamage(nullptr);
        int const base = monsterAbilitiesRollBetween(low, high);
        // Rolls again between two thirds of the base and the base. A base of 10 gives 6 to 10, and
        // the 1 added below makes it 7 to 11; it also keeps a base of 0 from dealing nothing.
        int const amount = monsterAbilitiesRollBetween(2 * base / 3, base);
        target.takeDamage(&caster, Creatures::spellName(id), amount + 1, type, false, false);
        // The poison goes by the base roll, not by the damage dealt: a base of 10 adds 5 to 10.
        if (id == SpellID::POISON_BREATH) target.inflictPoison(monsterAbilitiesRollBetween(base / 2, base));
        return true;
    };
}

}  // namespace

// Stores the entries a monster's turn chooses from. They are aimed at enemies in a straight line,
// except SUMMON_MONSTER, which takes a tile.
void SpellProfile::initializeMonsterAbilities() {
    using D = AbilityDuration;
    // Covers the common shape, with no limit on the creature type of the target. PILFERING_HAND is
    // stored by hand because it needs such a limit.
    auto const storeCreatureAbility = [](SpellID::Enum id, uint8_t level, AbilityDuration::Enum duration,
                                         uint8_t mana, bool physical, CreatureEffect effect) {
        store(std::make_unique<CreatureTargetSpell>(id, level, SpellSchool::SPECIAL, SpellTargetType::ENEMY, duration,
                                                    mana, false, physical,
                                                    std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE},
                                                    Creatures::CreatureType::NONE, std::move(effect)));
    };
    storeCreatureAbility(SpellID::WEB, 0, D::NOT_APPLICABLE, 0, true, web);
    storeCreatureAbility(SpellID::CURSE, 0, D::MEDIUM, 0, false, curse);
    storeCreatureAbility(SpellID::DEATH_GAZE, 0, D::NOT_APPLICABLE, 0, true, deathGaze);
    storeCreatureAbility(SpellID::PETRIFY, 0, D::NOT_APPLICABLE, 0, true, petrify);
    storeCreatureAbility(SpellID::TELEPORT_TARGET_BACK_TO_ENTRANCE, 0, D::NOT_APPLICABLE, 0, false,
                         teleportToEntrance);
    // Takes a tile instead of a creature and sets no targeting bits; summonMonster itself checks
    // whether the tile can hold a monster.
    store(std::make_unique<TileTargetSpell>(SpellID::SUMMON_MONSTER, 0, SpellSchool::SPECIAL, 0, false,
                                            std::initializer_list<TargetingBits::Enum>{}, summonMonster));
    storeCreatureAbility(SpellID::DRAIN_MANA, 3, D::NOT_APPLICABLE, 0, false, drainMana);
    storeCreatureAbility(SpellID::DISPEL, 3, D::NOT_APPLICABLE, 0, false, dispel);
    storeCreatureAbility(SpellID::CHARGE, 0, D::NOT_APPLICABLE, 0, true, charge);
    // Works on humanoids alone. Half the power becomes the thief's bonus, so a power of 20 adds 10
    // to the chance. A power of 0 or 1 gives a bonus of 0, for which pickPocket shows the icon
    // instead of the star.
    store(std::make_unique<CreatureTargetSpell>(
        SpellID::PILFERING_HAND, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 0, false, false,
        std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE}, Creatures::CreatureType::HUMANOID,
        [](Creature& caster, int power, Creature& target) { return pickPocket(caster, target, power / 2); }));
    storeCreatureAbility(SpellID::POISON_BREATH, 0, D::NOT_APPLICABLE, 5, true,
                         breath(SpellID::POISON_BREATH, std::nullopt, "poison_breath.png", SOUND_DOUSE,
                                DamageType::POISON));
    // The two elemental breaths are blocked by the opposite element: frost by AURA_OF_FIRE, fire
    // by BREATH_OF_WINTER.
    storeCreatureAbility(SpellID::FROST_BREATH, 0, D::NOT_APPLICABLE, 0, true,
                         breath(SpellID::FROST_BREATH, SpellID::AURA_OF_FIRE, "frost_breath.png", SOUND_ICE,
                                DamageType::COLD));
    storeCreatureAbility(SpellID::FIRE_BREATH, 0, D::NOT_APPLICABLE, 5, true,
                         breath(SpellID::FIRE_BREATH, SpellID::BREATH_OF_WINTER, "flame.png", SOUND_FLAME,
                                DamageType::FIRE));
}

}  // namespace vorrak::ability
