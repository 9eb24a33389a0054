// A monster's construction, record, attributes, damage range, moving and drawing.
#include "creatures/monster.h"

#include <utility>

#include <fmt/format.h>

#include "creatures/attribute_table.h"
#include "creatures/creature_rules.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;

namespace {
// Tile flags under which a monster that neither flies nor walks on water is half sunk.
constexpr uint32_t SINKING_TILE_FLAGS = TileFlag::WATER | TileFlag::LAVA;
}  // namespace

Monster::Monster(MonsterID::Enum id) : Creature(GameObject::MONSTER, 1), monsterID(id) {
    // No effects yet, so the base values are the effective ones.
    hitPoints = int16_t(uint16_t(getBaseAttribute(AttributeID::MAX_HEALTH)));
    armourPoints = int16_t(uint16_t(getBaseAttribute(AttributeID::ARMOUR)));
}

// Any kind will do: the record names the monster's own.
Monster::Monster(FileInputStream& stream) : Monster(MonsterID::ELDERORCTHIEF) { deserialize(stream); }

// --- Record ---

void Monster::serialize(serialization::FileOutputStream& stream) const {
    Creature::serialize(stream);
    stream.writeNumbers(uint16_t(monsterID), uint8_t(stolenFrom ? 1 : 0), uint8_t(canCallBackup ? 1 : 0));
}

void Monster::deserialize(FileInputStream& stream) {
    Creature::deserialize(stream);
    uint16_t const id = stream.readU16();
    // The id indexes the monster table: anything past it is a damaged file.
    if (id >= MonsterID::COUNT) stream.corrupt("monster id " + std::to_string(id));
    // Any non-zero byte counts as set, as the flags were always written 0 or 1.
    bool const robbed = stream.readU8() != 0;
    bool const backup = stream.readU8() != 0;
    if (stream.hasReadPastEnd()) stream.corrupt("monster record cut short");
    monsterID = MonsterID::Enum(id);
    stolenFrom = robbed;
    canCallBackup = backup;
    appearProgress = 1.0f;
}

// --- Moving ---

void Monster::setPosition(Position2D<short> const& newPosition, uint16_t newLevelId) {
    // The grids hold shared pointers; a monster nobody owns cannot be placed.
    setPosition(newPosition, newLevelId, std::static_pointer_cast<Monster>(getSharedPtr()));
}

void Monster::setPosition(Position2D<short> const& newPosition, uint16_t newLevelId,
                          std::shared_ptr<Monster> const& self) {
    std::lock_guard lock(frameLock());
    // The low-level move (loading and the level's door use it): a cell held
    // by another living monster is refused here too, so no monster is ever
    // lost from the grid under another; the monster stays where it was.
    if (Level* target = levelWithId(newLevelId); target && target->isInGrid(newPosition.x, newPosition.y)) {
        auto const& there = std::as_const(*target).getMonsterGrid()[size_t(newPosition.x)][size_t(newPosition.y)];
        if (there && there != self && there->isAlive()) {
            writeLogf(LogLevel::WARNING, "Monster placed on another monster at ({}, {})", newPosition.x, newPosition.y);
            return;
        }
    }
    if (Level* old = getCurrentLevel()) old->removeMonster(*this);
    Creature::setPosition(newPosition, newLevelId);
    if (Level* now = getCurrentLevel()) now->placeMonster(newPosition, self);
}

// --- Attributes ---

int16_t Monster::getBaseAttribute(AttributeID::Enum attribute) const {
    MonsterProfile const profile = getProfile();
    auto const resistance = [&](DamageType::Enum type) { return int16_t(profile.getResistance(type)); };
    switch (attribute) {
        case AttributeID::ATTACK: return int16_t(profile.getAttack());
        case AttributeID::STRENGTH: return int16_t(profile.getStrength());
        case AttributeID::DEXTERITY:
        case AttributeID::DODGE_CHANCE: return int16_t(2 * profile.getDexterity());
        case AttributeID::PERCEPTION: return int16_t(profile.getPerception());
        case AttributeID::SPELL_POWER: return int16_t(profile.getSpellPower());
        case AttributeID::MAX_HEALTH: return int16_t(profile.getMaxHealth());
        case AttributeID::BLOCK_CHANCE: return int16_t(profile.getBlockChance());
        case AttributeID::ARMOUR: return int16_t(profile.getArmour());
        case AttributeID::FIRE_RESISTANCE: return resistance(DamageType::FIRE);
        case AttributeID::COLD_RESISTANCE: return resistance(DamageType::COLD);
        case AttributeID::POISON_RESISTANCE: return resistance(DamageType::POISON);
        case AttributeID::LIGHTNING_RESISTANCE: return resistance(DamageType::LIGHTNING);
        case AttributeID::PHYSICAL_RESISTANCE: return resistance(DamageType::PHYSICAL);
        case AttributeID::MAGIC_RESISTANCE: return resistance(DamageType::MAGIC);
        case AttributeID::ARMOUR_REGENERATION: return 10;
        case AttributeID::PICK_POCKETS: return 80;
        case AttributeID::SPELL_CAST_CHANCE: return 100;
        default: return 0;
    }
}

int16_t Monster::getAttribute(AttributeID::Enum attribute, std::string*) const {
    int16_t value = getBaseAttribute(attribute);
    for (SpellEffect const& effect : spellEffects) value = int16_t(value + effect.getAttributeModifier(attribute));
    // Monsters fight better while a leader of their kind (by subtype) is on the level.
    auto const led = [this] {
        Level const* level = getCurrentLevel();
        return level && level->getLeaderCount(getSubtype()) > 0;
    };
    switch (attribute) {
        case AttributeID::MELEE_DAMAGE_BONUS:
        case AttributeID::RANGED_DAMAGE_BONUS: return led() ? int16_t(value + 2) : value;
        case AttributeID::MELEE_HIT_CHANCE:
        case AttributeID::RANGED_HIT_CHANCE:
            value = int16_t(value + 2 * getAttribute(AttributeID::ATTACK));
            return led() ? int16_t(value + 20) : value;
        case AttributeID::FIND_SECRETS:
        case AttributeID::THEFT_RESISTANCE: return int16_t(value + 2 * getLevel());
        case AttributeID::PICK_POCKETS: return int16_t(value + 3 * getLevel());
        default: return value;
    }
}

bool Monster::hasRangedAttack() const {
    return !getProfile().getAbilities().empty() && getAttribute(AttributeID::PERCEPTION) > 9;
}

std::pair<int, int> Monster::getMeleeDamage(std::string* breakdown) const {
    int const strength = getProfile().getStrength();
    int const minimum = strength / 15 + 1;
    int const maximum = strength / 5 + 1;
    int const bonus = getAttribute(AttributeID::MELEE_DAMAGE_BONUS);
    if (breakdown) {
        *breakdown += fmt::format("{}: {}-{}\n", translate("[STAT_BASE]"), minimum, maximum);
        *breakdown += fmt::format("{}: {:+}\n", attributeDefinitions[AttributeID::MELEE_DAMAGE_BONUS].getName(), bonus);
        *breakdown += fmt::format("{}{}: {}-{}\n", graphics::Colour(255, 255, 0).toTextCode(), translate("[STAT_TOTAL]"),
                                  minimum + bonus, maximum + bonus);
    }
    return {minimum + bonus, maximum + bonus};
}

// --- Sound and drawing ---

void Monster::playSound() {
    if (auto const sound = getProfile().getSound())
        presentation().playSound(*sound);
    else
        Creature::playSound();
}

bool Monster::isSunk() const {
    Level const* level = getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return false;
    if ((level->getTileConst(position).getFlags() & SINKING_TILE_FLAGS) == 0) return false;
    return !hasSpellEffect(SpellID::WALK_ON_WATER) && !isFlying();
}

std::vector<Monster::SpritePart> Monster::spriteParts(int tw, int th, int x, int y, int width, int height,
                                                      uint8_t alpha, bool sunk) const {
    float const p = appearProgress;
    if (p < 1.0f) {
        // Grows out of the bottom of its cell as it rises.
        return {{{0, 0, tw, int(float(th) * p)},
                 {x, int(float(y) + (1.0f - p) * float(height)), width, int(p * float(height))},
                 255,
                 false}};
    }
    if (sunk) {
        // Both halves take the texture's height as their width: sprites are square.
        return {{{0, 0, th, th / 2}, {x, y, width, height / 2}, alpha, false},
                {{0, th / 2, th, th / 2}, {x, y + height / 2, width, height / 2}, uint8_t(alpha / 2), false}};
    }
    return {{{0, 0, tw, th}, {x, y, width, height}, alpha, true}};
}

void Monster::drawSprite(Renderer& renderer, int x, int y, int width, int height, graphics::Colour const& light,
                         uint8_t alpha) {
    Texture* const sprite = getProfile().getSprite();
    if (!sprite) return;
    int const tw = sprite->getWidth();
    int const th = sprite->getHeight();
    for (SpritePart const& part : spriteParts(tw, th, x, y, width, height, alpha, isSunk())) {
        if (part.whole) {
            renderer.drawTexture(sprite, float(x), float(y), float(width), float(height), light, part.alpha, 0.0f);
        } else {
            auto const& s = part.source;
            auto const& d = part.destination;
            renderer.drawTexturePart(sprite, s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], light, part.alpha);
        }
    }
}

}  // namespace vorrak::Creatures
